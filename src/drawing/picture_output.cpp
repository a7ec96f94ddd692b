#include "drawing/picture_output.h"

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

void RunPictureIn(std::int32_t mode, StreamFile* file) {
  RunInOutputMode(mode, file, [] { RedrawChain.PictureHook(); });
}

void WriteOutput(std::string_view bytes) {
  if (PictureOutput.File != nullptr) StreamText(*PictureOutput.File, bytes);
}

bool OutputStopped() { return PictureOutput.File != nullptr && PictureOutput.File->failed; }
