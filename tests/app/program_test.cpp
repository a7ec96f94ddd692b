/*
 * Checks the command line at two levels: a refused argument makes RunProgram return 2, and
 * ReadCommandLine leaves the parameter count and the split first parameter in the shared
 * ProgramStart.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include "app/program_start.h"

namespace {

TEST(RunProgramTest, UsageErrorsExitWithTwo) {
  char name[] = "nozzle", bogus[] = "--bogus", set[] = "--set", bad[] = "NozzleLength=-1";
  char* unknown[] = {name, bogus};
  EXPECT_EQ(RunProgram(2, unknown), 2);
  char* refused[] = {name, set, bad};
  EXPECT_EQ(RunProgram(3, refused), 2);
}

// The directory goes first, whether its separator is a slash or a backslash; then the last dot
// splits the rest. "longername.SOPX" is cut to 8 characters, "longerna", and to a dot with 3 more,
// ".SOP".
TEST(CommandLineTest, FirstParameterSplitsIntoNameAndExtension) {
  struct Case {
    const char* parameter;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"NOZZLE12.SOP", "NOZZLE12", ".SOP"},
      {"/work/dir.d/nozzle.set.sop", "nozzle.s", ".sop"},  // the last dot, the name cut to 8
      {"C:\\WORK\\README", "README", ""},                  // no dot: "." is not kept
      {"longername.SOPX", "longerna", ".SOP"},
      {"run.", "run", ""},
      {"dir/.SOP", "", ".SOP"},  // an empty name part
      {"dir/", "", ""},
      {"a.b c", "a", ".bc"},  // blanks are left out of the extension
  };
  for (const Case& c : cases) {
    ReadCommandLine({c.parameter, "second"});
    EXPECT_EQ(ProgramStart.parameterCount, 2) << c.parameter;
    EXPECT_EQ(ProgramStart.parameterName, c.name) << c.parameter;
    EXPECT_EQ(ProgramStart.parameterExt, c.ext) << c.parameter;
  }
  // An empty command line must also clear the name "a" left by the loop's last case.
  ReadCommandLine({});
  EXPECT_EQ(ProgramStart.parameterCount, 0);
  EXPECT_EQ(ProgramStart.parameterName, "");
}

}  // namespace
