// Running the picture into an output other than the screen: extent measuring, the pen plot
// (UGF file or printer), GEO and DXF.
//
// The store's BUF_SHOW acts by Store.OutputMode, and the exporters append their records to
// PictureOutput.File. Both are set only here, for the length of one run, and put back when it
// ends, so no output sees a mode or a file that another one left behind. The records go
// straight on to the file's disk (device/stream_file.h): an export needs no memory for its
// size, and one that would pass MostBytes stops there and is not saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/stream_file.h"

struct PictureOutputState {
  // The file the exporters' records go to during a run; none (records go nowhere) otherwise.
  StreamFile* File = nullptr;
  // The most bytes an export file may hold: a picture whose file would be larger is not
  // saved (lines of view-plane coordinates far out, or dashes and passes without end).
  std::uint64_t MostBytes = std::uint64_t{2} << 30;
};

// The one picture output.
extern PictureOutputState PictureOutput;

// Module start: no run, no file.
void PictureOutputStart();

// Sets the output mode and the file for as long as it lives, then puts back what was there
// before (the screen and no file, unless a run is nested in another).
class OutputRun {
 public:
  OutputRun(std::int32_t mode, StreamFile* file);
  ~OutputRun();
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;

 private:
  std::int32_t mode_;
  StreamFile* file_;
};

// Calls draw with the store in output mode and the records going to file (may be null); the
// mode and file are put back however draw ends.
template <typename Draw>
void RunInOutputMode(std::int32_t mode, StreamFile* file, Draw&& draw) {
  const OutputRun run(mode, file);
  draw();
}

// Runs the picture (the redraw chain's PictureHook) once in output mode into file. False when
// the store could not hold all of some panel (its overflow failed): the file is then failed
// with PictureCutReason, so that a cut picture is never saved as if it were complete.
bool RunPictureIn(std::int32_t mode, StreamFile* file = nullptr);

// Why an export of a cut picture is not saved (bilingual).
std::string PictureCutReason();

// Appends bytes to the file of the running output; nothing outside a run with a file.
void WriteOutput(std::string_view bytes);

// Whether the file of the running output has failed (its disk, or its size limit): what is
// left of the picture need not be written.
bool OutputStopped();
