// The file menu's screens as its users see them, against committed references: the File menu
// with a file name in its title, and the Printer/Export submenu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/golden_file.h"

namespace {

TEST(FileMenuScreens, FileMenuAndExportSubmenu) {
  const char* bin = std::getenv("NOZZLE_BIN");
  ASSERT_NE(bin, nullptr) << "NOZZLE_BIN names the program under test";
  char pattern[] = "/tmp/nozzle-file-menu-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Saved as "nozzle" first, so that the title names the file.
  const std::string command = "cd '" + dir + "' && '" + bin +
                              "' --headless --keys '{Esc}11nozzle{Enter}{Enter}"
                              "{Snap menu.png}5{Snap export.png}{Esc}q~'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(MatchesGoldenPng("file-menu-1024x768.png", dir + "/menu.png"));
  EXPECT_TRUE(MatchesGoldenPng("file-export-1024x768.png", dir + "/export.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
