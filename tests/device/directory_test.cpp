/*
 * Lists real scratch directories through FindFirstEntry and FindNextEntry, and checks the mask,
 * name-splitting and root rules on tables of cases. The listings depend on two pieces of
 * process-wide state, the current directory and DirectoryScope. The fixture restores both after
 * each test, and a test outside the fixture has to reset DirectoryScope itself.
 */
#include "device/directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/codepage.h"

namespace {

namespace fs = std::filesystem;

// Lists a scratch directory made current for the test; the old current directory comes back.
class Directory : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ =
        fs::temp_directory_path() /
        ("nozzle_directory_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name can repeat from one run to the next, so leftovers of a broken run go first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    DirectoryScopeStart();
    // The process must leave the directory before it is deleted, or later tests would start in a
    // directory that no longer exists.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  static void Touch(const std::string& utf8) { std::ofstream(fs::u8path(utf8)) << "x\n"; }

  // Every entry of a listing by name, with its attribute.
  static std::map<std::string, int> List(int mode, const std::string& mask) {
    // The map sorts by name, so the order in which the file system returns entries does not
    // matter.
    std::map<std::string, int> found;
    DirEntry e;
    for (bool ok = FindFirstEntry(mode, mask, e); ok; ok = FindNextEntry(e)) found[e.name] = e.attr;
    // The call that finds nothing more must also clear the entry, leaving attribute -1 and no
    // names.
    EXPECT_EQ(e.attr, -1);
    EXPECT_TRUE(e.name.empty() && e.base.empty() && e.ext.empty());
    return found;
  }

  fs::path home_, dir_;
};

TEST_F(Directory, FilesMatchTheMaskInEitherCase) {
  // Three names must stay out of the listing: .hidden.dxf because it is hidden, although its
  // ending fits, d.dxfx because a mask has to match to the end, and sub.dxf because mode 0 lists
  // no directories.
  for (const char* n : {"b.dxf", "A.DXF", "c.dxf", "notes.txt", ".hidden.dxf", "d.dxfx"}) Touch(n);
  fs::create_directory("sub.dxf");
  EXPECT_EQ(List(0, "*.DXF"),
            (std::map<std::string, int>{{"A.DXF", 0}, {"b.dxf", 0}, {"c.dxf", 0}}));
  EXPECT_EQ(List(0, "*.SOP").size(), 0u);
}

TEST_F(Directory, DirectoryListingHasEveryEntryWithItsAttributes) {
  Touch("a.sop");
  fs::create_directory("work");
  fs::create_directory(".cache");
  // Mode 1 does not apply the mask: .cache and work are listed under *.SOP. Attributes are bits,
  // so a hidden directory carries both.
  EXPECT_EQ(List(1, "*.SOP"), (std::map<std::string, int>{{".", kDirAttr},
                                                          {"..", kDirAttr},
                                                          {".cache", kDirAttr | kHiddenAttr},
                                                          {"a.sop", 0},
                                                          {"work", kDirAttr}}));
}

// A listing shows what another copy of the program saved just before: the directory is
// brought up to date once, before its first entry is read.
TEST_F(Directory, AListingIsBroughtUpToDateFirst) {
  // Being static, the counter can be used by a lambda without captures. It is set to 0 separately
  // so that a repeated run starts afresh.
  static int refreshes;
  refreshes = 0;
  DirectoryScope.Refresh = [] {
    ++refreshes;
    std::ofstream("theirs.sop") << "x\n";
  };
  Touch("mine.sop");
  EXPECT_EQ(List(0, "*.SOP"), (std::map<std::string, int>{{"mine.sop", 0}, {"theirs.sop", 0}}));
  EXPECT_EQ(refreshes, 1);
  // The reset drops the hook. The next listing therefore does not bring theirs.sop back, and the
  // count stays at 1.
  DirectoryScopeStart();
  fs::remove("theirs.sop");
  EXPECT_EQ(List(0, "*.SOP").size(), 1u);
  EXPECT_EQ(refreshes, 1);
}

// The root's listing has no way up; a sub-folder's has.
TEST_F(Directory, TheRootListsNoParent) {
  fs::create_directory("sub");
  LimitToCurrentDirectory();
  EXPECT_EQ(List(1, "*.*"), (std::map<std::string, int>{{".", kDirAttr}, {"sub", kDirAttr}}));
  fs::current_path("sub");
  EXPECT_EQ(List(1, "*.*"), (std::map<std::string, int>{{".", kDirAttr}, {"..", kDirAttr}}));
  // With the limit lifted, the former root shows its parent again.
  DirectoryScopeStart();
  fs::current_path("..");
  EXPECT_EQ(List(1, "*.*").count(".."), 1u);
}

TEST(DirectoryRoot, HoldsItselfAndWhatLiesBelowIt) {
  struct Case {
    const char* root;
    const char* path;
    bool inside;
  };
  // A plain prefix comparison would not do: "/nozzlex" begins with "/nozzle" but lies outside it.
  // The root "/" already ends in the separator, so "/tmp" lies inside.
  const Case cases[] = {{"/nozzle", "/nozzle", true},   {"/nozzle", "/nozzle/sub", true},
                        {"/nozzle", "/nozzlex", false}, {"/nozzle", "/", false},
                        {"/nozzle", "/tmp", false},     {"/", "/tmp", true},
                        {"", "/anywhere", true}};
  for (const Case& c : cases) {
    DirectoryScope.root = c.root;
    EXPECT_EQ(InsideRoot(c.path), c.inside) << c.root << " " << c.path;
  }
  DirectoryScopeStart();
}

TEST_F(Directory, NamesArriveInCodePage866WithTheirParts) {
  Touch("отчет.sop");
  DirEntry e;
  ASSERT_TRUE(FindFirstEntry(0, "*.SOP", e));
  // The name is UTF-8 on disk and code page 866 in the entry.
  EXPECT_EQ(e.name, "отчет.sop"_866);
  EXPECT_EQ(e.base, "отчет"_866);
  EXPECT_EQ(e.ext, ".sop");
  EXPECT_GT(e.time, 0);
  EXPECT_FALSE(FindNextEntry(e));
  EXPECT_FALSE(FindNextEntry(e));  // stays at the end
}

TEST(DirectoryMask, DosStyleMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // "*.*" and "NOZZLE.*" also match names without a dot, yet "*.SOP" does not match "sop". A
  // question mark stands for one character, so "a?" is too short for "abc".
  const Case cases[] = {
      {"a.sop", "*.SOP", true},     {"A.SOP", "*.sop", true}, {"a.sopx", "*.SOP", false},
      {"README", "*.*", true},      {"x.y.z", "*.*", true},   {"ab.c", "?b.*", true},
      {"abc", "a?", false},         {"abc", "a*c", true},     {"abc", "a*b", false},
      {"NOZZLE", "NOZZLE.*", true}, {"sop", "*.SOP", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
  EXPECT_TRUE(MatchesMask("отчет.sop"_866, "ОТЧЕТ.*"_866));
}

TEST(DirectoryMask, NamesSplitAtTheLastDot) {
  struct Case {
    const char* name;
    const char* base;
    const char* ext;
  };
  // A name without a dot gets "." as its extension. A path in front is dropped, and so are blanks
  // in the extension: "a. b c" gives "a" and ".bc".
  const Case cases[] = {{"NOZZLE12.SOP", "NOZZLE12", ".SOP"},
                        {"README", "README", "."},
                        {"x.y.z", "x.y", ".z"},
                        {"..", ".", "."},
                        {".", "", "."},
                        {"C:\\WORK\\A.DXF", "A", ".DXF"},
                        {"a. b c", "a", ".bc"}};
  for (const Case& c : cases) {
    std::string base, ext;
    SplitEntryName(c.name, base, ext);
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(ext, c.ext) << c.name;
  }
}

}  // namespace
