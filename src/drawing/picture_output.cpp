/*
 * Holds the single output mode and target file in force while the picture is replayed, which
 * OutputRun swaps in and restores as it leaves scope. Exporters reach the file through WriteOutput
 * and poll OutputStopped to quit early.
 */
#include "drawing/picture_output.h"

#include "base/codepage.h"
#include "drawing/drawing_store.h"
#include "view/redraw.h"

PictureOutputState PictureOutput;

void PictureOutputStart() { PictureOutput = PictureOutputState{}; }

OutputRun::OutputRun(std::int32_t mode, StreamFile* file)
    : mode_(Store.OutputMode), file_(PictureOutput.File) {
  Store.OutputMode = mode;
  PictureOutput.File = file;
}

OutputRun::~OutputRun() {
  Store.OutputMode = mode_;
  PictureOutput.File = file_;
}

bool RunPictureIn(std::int32_t mode, StreamFile* file) {
  // The cut count is compared across the run, so 3 before and 3 after means nothing was lost.
  const std::int32_t cutBefore = Store.CutPanels;
  RunInOutputMode(mode, file, [] { RedrawChain.PictureHook(); });
  if (Store.CutPanels == cutBefore) return true;
  if (file != nullptr) FailStreamFile(*file, PictureCutReason());
  return false;
}

std::string PictureCutReason() {
  return std::string("рисунок неполон: хранилище чертежа не вместило его;"_866) +
         "the picture is incomplete: the drawing store could not hold all of it";
}

void WriteOutput(std::string_view bytes) {
  if (PictureOutput.File != nullptr) StreamText(*PictureOutput.File, bytes);
}

bool OutputStopped() { return PictureOutput.File != nullptr && PictureOutput.File->failed; }
