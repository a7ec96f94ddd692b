/*
 * Checks the golden file comparisons against references made on the spot. The fixture points
 * NOZZLE_SOURCE at a temporary tree, which GoldenPath then uses, and removes the tree afterwards.
 * Within each test the steps build on one another: a later check relies on the reference or
 * .actual file an earlier one left.
 */
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/framebuffer.h"
#include "device/platform/png_file.h"

namespace {

namespace fs = std::filesystem;

// A source tree of its own in a temporary directory, so the checks write their .actual files
// there and not beside the real references.
class GoldenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nozzle-golden-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern must be a writable array and holds the real
    // path only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root + "/tests/golden");
    const char* old = std::getenv("NOZZLE_SOURCE");
    saved = old ? old : "";
    setenv("NOZZLE_SOURCE", root.c_str(), 1);
  }
  void TearDown() override {
    setenv("NOZZLE_SOURCE", saved.c_str(), 1);
    fs::remove_all(root);
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string root, saved;
};

TEST_F(GoldenFileTest, TextMatchesOrLeavesTheActualOutput) {
  EXPECT_FALSE(MatchesGoldenText("report.txt", "a\n")) << "no reference yet";
  EXPECT_EQ(Read(GoldenPath("report.txt") + ".actual"), "a\n");
  fs::rename(GoldenPath("report.txt") + ".actual", GoldenPath("report.txt"));  // accepted
  EXPECT_TRUE(MatchesGoldenText("report.txt", "a\n"));
  // The rename took the earlier .actual away, so its absence shows that a match writes none.
  EXPECT_FALSE(fs::exists(GoldenPath("report.txt") + ".actual"));
  // Line ends are not normalised: one added carriage return is a mismatch.
  EXPECT_FALSE(MatchesGoldenText("report.txt", "a\r\n"));
  EXPECT_EQ(Read(GoldenPath("report.txt") + ".actual"), "a\r\n");
}

TEST_F(GoldenFileTest, PicturesCompareByPixels) {
  Framebuffer fb;
  fb.Resize(3, 2);
  fb.At(1, 1) = 0x123456;
  ASSERT_TRUE(WritePng(fb, GoldenPath("pic.png")));
  const std::string shot = root + "/shot.png";
  ASSERT_TRUE(WritePng(fb, shot));
  EXPECT_TRUE(MatchesGoldenPng("pic.png", shot));

  fb.At(2, 0) = 0x010000;  // one pixel, one step of red
  ASSERT_TRUE(WritePng(fb, shot));
  const auto differs = MatchesGoldenPng("pic.png", shot);
  EXPECT_FALSE(differs);
  EXPECT_NE(std::string(differs.message()).find("(2, 0)"), std::string::npos) << differs.message();
  // The saved copy is the PNG file itself, byte for byte, although the comparison went by pixels.
  EXPECT_EQ(Read(GoldenPath("pic.png") + ".actual"), Read(shot));

  // The reference is still 3 x 2, so the size check fails before any pixel is compared.
  fb.Resize(3, 3);
  ASSERT_TRUE(WritePng(fb, shot));
  EXPECT_FALSE(MatchesGoldenPng("pic.png", shot)) << "another size";
  EXPECT_FALSE(MatchesGoldenPng("pic.png", root + "/missing.png"));
}

}  // namespace
