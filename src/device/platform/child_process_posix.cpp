// Child processes on POSIX: posix_spawn with a pipe for the standard output, poll for the time
// limit, SIGKILL for a child that overruns it.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <utility>

#include "device/child_process.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the child gets
// this process's environment.
extern char** environ;

namespace {

// Output beyond this many bytes is still read but dropped, so a talkative child does not block on
// a full pipe.
constexpr std::size_t kMostOutput = 64 * 1024;

// Leaves the stat result in st, whose device and inode FindOnPath compares. The regular-file test
// is needed because directories can carry execute permission too.
bool IsExecutableFile(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Reads what the child writes until it closes its end or the deadline passes; false on the
// deadline.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
  char buffer[4096];
  for (;;) {
    // Worked out anew each round, so neither interrupts nor a slow trickle of output extends the
    // limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready == 0 ? false : true;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    // With 65000 bytes held and 4096 read, only the first 536 are added, which makes exactly
    // 65536.
    if (out.size() < kMostOutput)
      out.append(buffer, std::min(static_cast<std::size_t>(n), kMostOutput - out.size()));
  }
}

// Blocks until the child ends and reaps it. Death by a signal gives 128 plus its number, as in a
// shell: SIGTERM, 15, gives 143.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The child's file actions: empty standard input, the pipe as standard output, no standard
// error.
bool PrepareActions(posix_spawn_file_actions_t& actions, int writeEnd) {
  return posix_spawn_file_actions_init(&actions) == 0 &&
         posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, writeEnd, 1) == 0 &&
         posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
}

}  // namespace

bool ChildProcessesAvailable() { return true; }

std::vector<std::string> FindOnPath(const std::string& name) {
  std::vector<std::string> found;
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return found;
  std::set<std::pair<dev_t, ino_t>> seen;
  const std::string dirs = path;
  // The <= lets a trailing colon count as an empty entry: "/bin:" has size 5, and the second round
  // starts at 5.
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    // An empty entry is the current directory, as a shell takes it.
    const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    // Two entries can reach one file through links; device and inode identify it, and the path
    // found first is kept.
    if (IsExecutableFile(candidate, st) && seen.insert({st.st_dev, st.st_ino}).second)
      found.push_back(candidate);
    from = to + 1;
  }
  return found;
}

ChildResult RunChildProcess(const std::vector<std::string>& argv, int timeLimitMs) {
  ChildResult result;
  result.outcome = ChildOutcome::kNotStarted;
  if (argv.empty()) return result;
  int pipeEnds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that dup2
  // makes as descriptor 1 stays open there.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  pid_t pid = 0;
  const bool prepared = PrepareActions(actions, pipeEnds[1]);
  const bool started =
      prepared && posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  if (prepared) posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or end of file would never arrive and
  // every run would last until the deadline.
  close(pipeEnds[1]);
  if (!started) {
    close(pipeEnds[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  const bool closed = ReadUntilClosed(pipeEnds[0], deadline, result.output);
  close(pipeEnds[0]);
  // Killing comes before the wait, which would otherwise block on a child still running. The
  // output read so far stays in the result.
  if (!closed) kill(pid, SIGKILL);
  const int status = WaitFor(pid);
  result.outcome = closed ? ChildOutcome::kExited : ChildOutcome::kTimedOut;
  result.exitCode = closed ? status : -1;
  return result;
}

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string file(path, static_cast<std::size_t>(n));
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}
