#include "device/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dirs.h"

namespace fs = std::filesystem;

namespace {

// Every test runs in an empty working directory of its own, with an empty $TMPDIR of its own
// (where the private directory of the record files appears).
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dirs_.Enter("record_file_test"); }
  void TearDown() override {
    RemoveRecordFile(file_);
    RemoveRecordFiles();
    dirs_.Leave();
  }

  // What the working directory and $TMPDIR hold.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> out;
    for (const fs::path& dir : {dirs_.scratch, dirs_.tmp})
      for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
  }

  // Opens file_ as BUF.TMP with its records on disk from the first one.
  void CreateOnDisk(RecordFile& f, const char* name = "BUF.TMP") {
    CreateRecordFile(f, name);
    f.memoryLimit = 0;
  }

  ScratchDirs dirs_;
  RecordFile file_;
};

std::vector<unsigned char> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t PermissionsOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(RecordFileTest, RecordsLandLittleEndianAtTheirOffsetsInAPrivateFile) {
  CreateOnDisk(file_);
  const std::uint32_t values[3] = {0x04030201u, 0xA0B0C0D0u, 7u};
  WriteRecords(file_, 4, values, 3);

  const std::string dir = RecordFileDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(fs::path(dir).parent_path(), dirs_.tmp) << "lives in $TMPDIR";
  EXPECT_TRUE(fs::is_empty(dirs_.scratch)) << "nothing in the working directory";
  EXPECT_EQ(file_.path, dir + "/BUF.TMP");
  EXPECT_EQ(PermissionsOf(dir), 0700u);
  EXPECT_EQ(PermissionsOf(file_.path), 0600u);

  const std::vector<unsigned char> bytes = FileBytes(file_.path);
  ASSERT_GE(bytes.size(), 28u);
  const std::vector<unsigned char> expected = {1, 2, 3, 4, 0xD0, 0xC0, 0xB0, 0xA0, 7, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 16, bytes.begin() + 28), expected);

  std::uint32_t back[3] = {};
  ReadRecords(file_, 4, back, 3);
  EXPECT_EQ(back[0], values[0]);
  EXPECT_EQ(back[1], values[1]);
  EXPECT_EQ(back[2], values[2]);
}

// In memory throughout, on disk from the start, and moving to disk on the way: the same
// records come back.
TEST_F(RecordFileTest, GrowsFarBeyondOneStepAndIsNeverShortened) {
  struct Case {
    std::int64_t limit;
    bool onDisk;
    int notices;
  } cases[] = {{kRecordMemoryBytes, false, 0}, {0, true, 1}, {100000 * kRecordBytes, true, 1}};
  static int notices = 0;
  for (const Case& c : cases) {
    notices = 0;
    CreateRecordFile(file_, "BUF.TMP");
    file_.memoryLimit = c.limit;
    file_.BeforeDisk = [](const RecordFile&) { ++notices; };
    for (std::uint32_t r = 1; r <= 300000; ++r) ASSERT_TRUE(WriteRecords(file_, r, &r, 1));
    const std::uint32_t early = 99;
    WriteRecords(file_, 1, &early, 1);

    std::uint32_t v = 0;
    ReadRecords(file_, 300000, &v, 1);
    EXPECT_EQ(v, 300000u) << c.limit;
    ReadRecords(file_, 1, &v, 1);
    EXPECT_EQ(v, 99u) << c.limit;
    ReadRecords(file_, 123456, &v, 1);
    EXPECT_EQ(v, 123456u) << c.limit;
    EXPECT_EQ(IsRecordFileOnDisk(file_), c.onDisk) << c.limit;
    EXPECT_EQ(notices, c.notices) << c.limit;
    if (c.onDisk) {
      EXPECT_GE(fs::file_size(file_.path), 300001u * kRecordBytes);
      EXPECT_EQ(HeldBytes(file_), 0) << "the memory is given back";
      const std::vector<unsigned char> bytes = FileBytes(file_.path);
      EXPECT_EQ(bytes[123456 * kRecordBytes], 123456 & 0xFF);
    } else {
      EXPECT_TRUE(Entries().empty()) << "nothing on disk";
    }
    RemoveRecordFile(file_);
  }
}

// The records cannot move to disk ($TMPDIR is missing): the write fails with the reason, what
// memory holds stays readable, and nothing is left behind.
TEST_F(RecordFileTest, AFailedMoveToDiskKeepsTheRecordsInMemory) {
  setenv("TMPDIR", (dirs_.tmp / "missing").c_str(), 1);
  CreateRecordFile(file_, "BUF.TMP");
  file_.memoryLimit = 1000 * kRecordBytes;
  for (std::uint32_t r = 0; r < 1000; ++r) ASSERT_TRUE(WriteRecords(file_, r, &r, 1));
  const std::uint32_t more = 7;
  EXPECT_FALSE(WriteRecords(file_, 1000, &more, 1));
  EXPECT_EQ(file_.error, "No such file or directory");
  EXPECT_FALSE(IsRecordFileOnDisk(file_));
  std::uint32_t v = 0;
  ReadRecords(file_, 999, &v, 1);
  EXPECT_EQ(v, 999u);
  EXPECT_TRUE(RecordFileDirectory().empty());
  EXPECT_TRUE(Entries().empty());
}

// A relative $TMPDIR is taken from the working directory when the directory is made.
TEST_F(RecordFileTest, ARelativeTmpdirIsTakenFromTheWorkingDirectory) {
  fs::create_directory("spill");
  setenv("TMPDIR", "spill", 1);
  CreateOnDisk(file_);
  const std::uint32_t v = 1;
  ASSERT_TRUE(WriteRecords(file_, 0, &v, 1));
  EXPECT_EQ(fs::path(RecordFileDirectory()).parent_path(), dirs_.scratch / "spill");
}

TEST_F(RecordFileTest, ReadingBeyondWhatWasWrittenIsAnInputOutputError) {
  CreateRecordFile(file_, "BUF.TMP");
  const std::uint32_t v = 1;
  WriteRecords(file_, 3, &v, 1);
  std::uint32_t out = 0;
  EXPECT_EXIT(ReadRecords(file_, 4, &out, 1), ::testing::ExitedWithCode(100), "Runtime error 100");
  RecordFile closed;
  EXPECT_EXIT(ReadRecords(closed, 0, &out, 1), ::testing::ExitedWithCode(103), "Runtime error 103");
}

TEST_F(RecordFileTest, AnExistingLinkAtTheNameIsNotFollowed) {
  std::ofstream("victim") << "keep";
  fs::create_symlink("victim", "BUF.TMP");
  CreateOnDisk(file_);
  const std::uint32_t v = 0xFFFFFFFFu;
  WriteRecords(file_, 0, &v, 1);

  EXPECT_TRUE(fs::is_symlink("BUF.TMP"));
  const std::vector<unsigned char> victim = FileBytes("victim");
  EXPECT_EQ(std::string(victim.begin(), victim.end()), "keep");
  EXPECT_NE(fs::path(file_.path).parent_path(), fs::current_path());
}

TEST_F(RecordFileTest, RemovingDeletesTheFilesAndTheDirectory) {
  CreateOnDisk(file_);
  RecordFile other;
  CreateOnDisk(other, "BUFN.TMP");
  const std::uint32_t v = 5;
  WriteRecords(file_, 0, &v, 1);
  WriteRecords(other, 0, &v, 1);
  const std::string dir = RecordFileDirectory();

  RemoveRecordFile(file_);
  EXPECT_FALSE(IsRecordFileOpen(file_));
  EXPECT_FALSE(fs::exists(dir + "/BUF.TMP"));
  EXPECT_TRUE(fs::exists(dir + "/BUFN.TMP"));

  RemoveRecordFiles();  // "BUFN.TMP" is still open: its name goes all the same
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(RecordFileDirectory().empty());
  RemoveRecordFile(other);
  EXPECT_TRUE(Entries().empty());
}

// Two programs in one directory: each gets its own files, and a process that ends through
// exit() removes its own directory but not the other's.
TEST_F(RecordFileTest, TwoProcessesNeverShareAFileAndExitRemovesTheirOwn) {
  CreateOnDisk(file_);
  const std::uint32_t mine = 1;
  WriteRecords(file_, 1, &mine, 1);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RecordFile theirs;
    CreateOnDisk(theirs);
    const std::uint32_t value = 2;
    WriteRecords(theirs, 1, &value, 1);
    const std::string dir = RecordFileDirectory() + "\n";
    if (write(pipeEnds[1], dir.data(), dir.size()) < 0) _exit(3);
    std::exit(0);  // the exit handler deletes the child's directory
  }
  close(pipeEnds[1]);
  std::string childDir;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') childDir += c;
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_FALSE(childDir.empty());
  EXPECT_NE(childDir, RecordFileDirectory());
  EXPECT_FALSE(fs::exists(childDir));
  EXPECT_TRUE(fs::exists(file_.path));
  std::uint32_t v = 0;
  ReadRecords(file_, 1, &v, 1);
  EXPECT_EQ(v, 1u);
}

}  // namespace
