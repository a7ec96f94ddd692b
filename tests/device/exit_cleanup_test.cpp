#include "device/exit_cleanup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ExitCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/exit_cleanup_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Each signal removes what is registered, a directory after the files in it, and leaves what
// was dropped; the process ends with the signal.
TEST_F(ExitCleanupTest, ATerminatingSignalRemovesTheRegisteredPathsOnly) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    fs::create_directory(At("d"));
    std::ofstream(At("d/f")) << "f";
    std::ofstream(At("a")) << "a";
    std::ofstream(At("kept")) << "k";
    EXPECT_EXIT(
        {
          ExitCleanupStart();
          if (AddRemovalPath(At("d").c_str()) < 0) std::exit(1);
          if (AddRemovalPath(At("d/f").c_str()) < 0) std::exit(1);
          const int kept = AddRemovalPath(At("kept").c_str());
          if (AddRemovalPath(At("a").c_str()) < 0 || kept < 0) std::exit(1);
          DropRemovalPath(kept);
          std::raise(sig);
          std::exit(2);
        },
        ::testing::KilledBySignal(sig), "")
        << sig;
    EXPECT_FALSE(fs::exists(At("a"))) << sig;
    EXPECT_FALSE(fs::exists(At("d"))) << sig;
    EXPECT_TRUE(fs::exists(At("kept"))) << sig;
  }
}

// Started ignoring a signal (nohup), the program keeps ignoring it: nothing is removed.
TEST_F(ExitCleanupTest, ASignalIgnoredAtTheStartStaysIgnored) {
  std::ofstream(At("a")) << "a";
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        ExitCleanupStart();
        AddRemovalPath(At("a").c_str());
        std::raise(SIGHUP);
        std::exit(fs::exists(At("a")) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(At("a")));
}

// The table is fixed: beyond it a path is refused with -1, and a dropped slot is free again.
TEST_F(ExitCleanupTest, TheTableHoldsAFixedNumberOfPaths) {
  int slots[kMaxRemovalPaths];
  for (int& s : slots) {
    s = AddRemovalPath(At("x").c_str());
    EXPECT_GE(s, 0);
  }
  EXPECT_EQ(AddRemovalPath(At("y").c_str()), -1);
  EXPECT_EQ(AddRemovalPath(std::string(5000, 'p').c_str()), -1) << "longer than a path can be";
  DropRemovalPath(slots[3]);
  const int again = AddRemovalPath(At("y").c_str());
  EXPECT_EQ(again, slots[3]);
  DropRemovalPath(again);
  for (int s : slots) DropRemovalPath(s);
  DropRemovalPath(-1);  // ignored
}

}  // namespace
