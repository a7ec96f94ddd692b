// The web page starts no other programs: a browser has no processes to start.
#include "device/child_process.h"

bool ChildProcessesAvailable() { return false; }

std::vector<std::string> FindOnPath(const std::string&) { return {}; }

ChildResult RunChildProcess(const std::vector<std::string>&, int) { return {}; }

std::string ProgramFolder() { return {}; }
