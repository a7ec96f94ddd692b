/*
 * Exercises the life of an export file: CreateExportFile opens a temporary file, WriteExport fills
 * it, and FinishExportFile puts it in the target's place or AbandonExportFile discards it. Each
 * test then looks at the directory itself, since a failure must leave neither a changed target nor
 * a stray temporary file.
 */
#include "device/export_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/export_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Entries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.exists() ? 1 : 0;
    return n;
  }
  fs::path dir_;
};

TEST_F(ExportFileTest, FinishedFileReplacesTheTargetAndKeepsItsMode) {
  const fs::path target = dir_ / "a.dxf";
  std::ofstream(target) << "old contents";
  // With the usual umask a new file would not get 0640, so finding it later shows that the mode
  // was carried over from the old target.
  chmod(target.c_str(), 0640);
  ExportFile f;
  std::string reason;
  ASSERT_TRUE(CreateExportFile(f, target.string(), reason)) << reason;
  WriteExport(f, "new ");
  // Until it is finished the target is the old file.
  EXPECT_EQ(Slurp(target), "old contents");
  WriteExport(f, "contents");
  ASSERT_TRUE(FinishExportFile(f, reason)) << reason;
  EXPECT_EQ(Slurp(target), "new contents");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);
  EXPECT_FALSE(IsExportFileOpen(f));
}

TEST_F(ExportFileTest, MissingDirectoryIsACreateFailure) {
  ExportFile f;
  std::string reason;
  EXPECT_FALSE(CreateExportFile(f, (dir_ / "no" / "a.dxf").string(), reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(IsExportFileOpen(f));
  // Writing to a file that was never opened must do nothing.
  WriteExport(f, "ignored");
}

// The failures after writing: a rename onto a directory, and a disk that takes no byte.
TEST_F(ExportFileTest, FailureAfterWritingLeavesTheTargetAndNoTemporaryFile) {
  const fs::path taken = dir_ / "taken.ugf";
  fs::create_directory(taken);
  ExportFile f;
  std::string reason;
  // Creation succeeds because only the temporary file is opened here. The directory in the way is
  // met when the file is finished.
  ASSERT_TRUE(CreateExportFile(f, taken.string(), reason));
  WriteExport(f, "records");
  EXPECT_FALSE(FinishExportFile(f, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(Entries(), 1);

  const fs::path target = dir_ / "b.ugf";
  std::ofstream(target) << "kept";
  ASSERT_TRUE(CreateExportFile(f, target.string(), reason));
  // The name is copied now because it is needed after FinishExportFile has dealt with f.
  const std::string temp = f.temp;
  std::fclose(f.stream);
  // Each write to /dev/full fails with "No space left on device", which stands in for a full disk.
  f.stream = std::fopen("/dev/full", "wb");
  ASSERT_NE(f.stream, nullptr);
  // These 131072 bytes exceed the usual stream buffer, so the error arises during the write and
  // FinishExportFile has to report it afterwards.
  WriteExport(f, std::string(1 << 17, 'x'));
  EXPECT_FALSE(FinishExportFile(f, reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(Slurp(target), "kept");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(ExportFileTest, AbandonedFileLeavesNothing) {
  ExportFile f;
  std::string reason;
  ASSERT_TRUE(CreateExportFile(f, (dir_ / "a.geo").string(), reason));
  WriteExport(f, "half");
  AbandonExportFile(f);
  EXPECT_EQ(Entries(), 0);
}

}  // namespace
