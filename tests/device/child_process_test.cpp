/*
 * Runs short shell scripts through RunChildProcess and looks names up with FindOnPath. The scripts
 * are written to a scratch directory that is made anew for each test. The tests change PATH for
 * the whole process, so the fixture saves it before each test and puts it back afterwards.
 */
#include "device/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A scratch directory with executables of its own, and PATH pointed at it for the test.
class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/nozzle-child.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text, bool executable) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement. The text is then complete, and the
    // script can be executed without a "text file busy" error.
    std::ofstream(path) << text;
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }
  std::string dir, oldPath;
};

TEST_F(ChildProcessTest, OnlyExecutableFilesAlongPathAreFoundEachOnce) {
  std::filesystem::create_directory(dir + "/sub");
  const std::string tool = Write("tool", "#!/bin/sh\n", true);
  Write("sub/tool", "#!/bin/sh\n", false);  // not executable
  std::filesystem::create_directory(dir + "/sub/tool2");
  setenv("PATH", (dir + "/sub:" + dir + ":" + dir + "/.:" + dir).c_str(), 1);
  EXPECT_EQ(FindOnPath("tool"), std::vector<std::string>{tool});
  EXPECT_TRUE(FindOnPath("tool2").empty());  // a directory is no program
  EXPECT_TRUE(FindOnPath("sub/tool").empty());
  setenv("PATH", "", 1);
  EXPECT_TRUE(FindOnPath("tool").empty());
}

TEST_F(ChildProcessTest, OutputStatusAndAnEmptyStandardInput) {
  const std::string script = Write(
      "answer", "#!/bin/sh\nread line; echo \"[$line] $1 $2\"; echo oops >&2; exit 3\n", true);
  // The script's read meets end of file at once, so the brackets print empty.
  const ChildResult r = RunChildProcess({script, "a b", "$HOME;"}, 5000);
  EXPECT_EQ(r.outcome, ChildOutcome::kExited);
  EXPECT_EQ(r.exitCode, 3);
  // The arguments arrive as they stand, with no shell between; standard error is not read.
  EXPECT_EQ(r.output, "[] a b $HOME;\n");
}

TEST_F(ChildProcessTest, AChildBeyondItsTimeLimitIsKilled) {
  // With exec, sleep takes the place of the shell, so the kill hits the process that is waiting.
  const std::string script = Write("slow", "#!/bin/sh\necho started\nexec sleep 30\n", true);
  const auto start = std::chrono::steady_clock::now();
  const ChildResult r = RunChildProcess({script}, 300);
  EXPECT_EQ(r.outcome, ChildOutcome::kTimedOut);
  EXPECT_EQ(r.output, "started\n");
  // The bound leaves room for a slow machine but stays below the 30 seconds of sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(ChildProcessTest, AProgramThatCannotStartSaysSo) {
  EXPECT_EQ(RunChildProcess({dir + "/missing"}, 1000).outcome, ChildOutcome::kNotStarted);
  const std::string plain = Write("plain", "not a program\n", false);
  EXPECT_EQ(RunChildProcess({plain}, 1000).outcome, ChildOutcome::kNotStarted);
  EXPECT_EQ(RunChildProcess({}, 1000).outcome, ChildOutcome::kNotStarted);
  EXPECT_TRUE(ChildProcessesAvailable());
}

}  // namespace
