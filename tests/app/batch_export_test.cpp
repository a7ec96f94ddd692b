// The exports of the real program (--export) against committed references: the DXF, UGF and GEO
// bytes of the start-up picture and of the over-expanded nozzle. The menus write the same bytes
// (dxf_reader_test.sh compares the two), so these references pin both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/golden_file.h"

namespace {

class BatchExport : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("NOZZLE_BIN");
    ASSERT_NE(bin, nullptr) << "NOZZLE_BIN names the program under test";
    program = bin;
    char pattern[] = "/tmp/nozzle-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the program with options in the scratch folder; its exit status.
  int Run(const std::string& options) {
    const std::string command = "cd '" + dir + "' && '" + program + "' " + options;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string program;
  std::string dir;
};

// Each picture's three files from one run, as a script would ask for them.
TEST_F(BatchExport, FilesMatchTheirReferences) {
  struct Case {
    const char* name;
    const char* options;
  };
  for (const Case& c :
       {Case{"default", ""}, Case{"over-expanded", "--set AmbientPressure=200000"}}) {
    const std::string n = c.name;
    ASSERT_EQ(Run(std::string(c.options) + " --export " + n + ".DXF --export " + n +
                  ".UGF --export " + n + ".GEO"),
              0)
        << n;
    for (const char* ext : {".DXF", ".UGF", ".GEO"})
      EXPECT_TRUE(MatchesGoldenText("export/" + n + ext, Read(n + ext)));
  }
}

}  // namespace
