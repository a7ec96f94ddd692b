// Running the picture into an output other than the screen: extent measuring, the pen plot
// (UGF file or printer), GEO and DXF.
//
// The store's BUF_SHOW acts by Store.OutputMode, and the exporters append their records to
// PictureOutput.File. Both are set only here, for the length of one run, and put back when it
// ends, so no output sees a mode or a file that another one left behind.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/text_file.h"

struct PictureOutputState {
  // The file the exporters' records go to during a run; none (records go nowhere) otherwise.
  TextFile* File = nullptr;
};

// The one picture output.
extern PictureOutputState PictureOutput;

// Module start: no run, no file.
void PictureOutputStart();

// Sets the output mode and the file for as long as it lives, then puts back what was there
// before (the screen and no file, unless a run is nested in another).
class OutputRun {
 public:
  OutputRun(std::int32_t mode, TextFile* file);
  ~OutputRun();
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;

 private:
  std::int32_t mode_;
  TextFile* file_;
};

// Calls draw with the store in output mode and the records going to file (may be null); the
// mode and file are put back however draw ends.
template <typename Draw>
void RunInOutputMode(std::int32_t mode, TextFile* file, Draw&& draw) {
  const OutputRun run(mode, file);
  draw();
}

// Runs the picture (the redraw chain's PictureHook) once in output mode into file.
void RunPictureIn(std::int32_t mode, TextFile* file = nullptr);

// Appends bytes to the file of the running output; nothing outside a run with a file.
void WriteOutput(std::string_view bytes);
