// The command-line options that choose and configure the window's backend, and the choice
// itself: a real SDL window, or with --headless the key-script backend.
//   --headless  --size WxH  --keys SCRIPT  --keys-file FILE  --screenshot FILE.png
#pragma once

#include <string>

// The largest key script file read (16 MiB): far more than any session types, and a bound on
// what a mistaken --keys-file (/dev/zero, a log file) makes the program read.
inline constexpr long kMaxKeyScriptBytes = 16L * 1024 * 1024;

struct BackendOptions {
  bool headless = false;
  int width = 1024;  // --size, headless only
  int height = 768;
  bool sizeGiven = false;
  bool keysGiven = false;  // --keys
  std::string keys;        // the script of --keys (UTF-8)
  std::string keysFile;    // --keys-file
  std::string screenshot;  // --screenshot
};

// Messages are one line without the program's name; the caller prefixes it.
// If argv[i] is a backend option, takes it and its value and returns how many arguments it
// used; 0 when it is not one; -1 with a one-line message in error when its value is missing
// or malformed.
int ParseBackendOption(int argc, char** argv, int i, BackendOptions& options, std::string& error);
// The help lines of these options, in the layout of the program's --help.
std::string BackendOptionsHelp();
// Installs the backend the options ask for (call after StartModules). Returns 0 when the
// program may start, else the exit status with a one-line message in error: 1 when no display
// can be opened (the message names --headless), 2 for a wrong combination of options, an
// unreadable script file or a script error (with its position).
// When the environment variable NOZZLE_KEY_LOG names a file, every enqueued key code is
// written to it.
int SelectBackend(const BackendOptions& options, std::string& error);
