/*
 * Gives a test its own working directory and TMPDIR; Enter remembers the previous ones and Leave,
 * called after it, restores them.
 */
#include "support/scratch_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

fs::path MakeDirectory(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + ".XXXXXX";
  EXPECT_NE(mkdtemp(name.data()), nullptr) << name;
  return name;
}

}  // namespace

void ScratchDirs::Enter(const std::string& prefix) {
  scratch = MakeDirectory(prefix);
  tmp = MakeDirectory(prefix + "_tmp");
  const char* old = std::getenv("TMPDIR");
  oldTmp_ = old != nullptr ? old : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  home_ = fs::current_path();
  fs::current_path(scratch);
}

void ScratchDirs::Leave() {
  // Leaves scratch before it is deleted, so the process never stands in a removed directory.
  fs::current_path(home_);
  fs::remove_all(scratch);
  fs::remove_all(tmp);
  // Empty stands for a TMPDIR that was not set.
  if (oldTmp_.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", oldTmp_.c_str(), 1);
  }
}

bool ScratchDirs::Empty() const { return fs::is_empty(scratch) && fs::is_empty(tmp); }
