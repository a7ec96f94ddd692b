// Other programs run as child processes: found along PATH, started without a shell (so no
// argument is ever read as shell syntax), their standard output read back as text, and ended
// when they overrun a time limit.
//
// The desktop program has them (POSIX); the web page has none, and there every run reports
// kUnavailable.
#pragma once

#include <string>
#include <vector>

// How a child process ended.
enum class ChildOutcome {
  kExited,       // ended by itself: exitCode holds its status
  kNotStarted,   // the program could not be started
  kTimedOut,     // overran its time limit and was killed
  kUnavailable,  // this build runs no child processes
};

struct ChildResult {
  ChildOutcome outcome = ChildOutcome::kUnavailable;
  int exitCode = -1;   // kExited only; a child ended by a signal gives 128 + the signal
  std::string output;  // what it wrote on its standard output (at most 64 KB is kept)
};

// Whether this build runs child processes at all.
bool ChildProcessesAvailable();

// The folder of the running program's own file (its real path), empty where it cannot be
// told: installed helpers are found beside it.
std::string ProgramFolder();

// Every executable file called name in the directories of PATH, in PATH's order, each once
// (two directories that are one, such as /bin and /usr/bin, give it once). Empty when PATH
// has none.
std::vector<std::string> FindOnPath(const std::string& name);

// Runs argv[0] (a path) with the arguments argv[1 ...]: standard input is empty, standard
// error is discarded, standard output is returned. Waits at most timeLimitMs milliseconds of
// real time; a child still running then is killed.
ChildResult RunChildProcess(const std::vector<std::string>& argv, int timeLimitMs);
