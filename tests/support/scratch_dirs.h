// Test support for code that writes temporary files: an empty working directory and an empty
// $TMPDIR of the test's own, so that a test sees exactly what was written where.
#pragma once

#include <filesystem>
#include <string>

struct ScratchDirs {
  std::filesystem::path scratch;  // the working directory while the test runs
  std::filesystem::path tmp;      // $TMPDIR while the test runs

  // Makes both under /tmp (names beginning with prefix), enters scratch and points $TMPDIR at
  // tmp.
  void Enter(const std::string& prefix);
  // Goes back to the old working directory and $TMPDIR and removes both with what they hold.
  void Leave();
  // Whether neither holds anything.
  bool Empty() const;

 private:
  std::filesystem::path home_;
  std::string oldTmp_;
};
