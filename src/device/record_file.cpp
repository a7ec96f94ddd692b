#include "device/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The private directory of this process and the record files made in it.
struct RecordDirectoryState {
  std::string path;                // absolute path; empty while the directory does not exist
  pid_t owner = 0;                 // the process that made it: a forked child leaves it alone
  std::vector<std::string> names;  // record files created in it and not yet deleted
  bool exitHandlerSet = false;     // RemoveRecordFiles is registered with atexit
};

RecordDirectoryState RecordDirectory;

// Record files have short names ("BUFN.TMP"); this bounds the name a directory path must leave
// room for.
constexpr std::size_t kLongestFileName = 32;

// Files grow by doubling from this size, so a store that spills maps a handful of times.
constexpr std::int64_t kFirstMapBytes = 64 * 1024;

// Run-time error numbers of the failures below.
constexpr int kReadError = 100;
constexpr int kWriteError = 101;
constexpr int kFileNotOpen = 103;

std::uint32_t LittleEndian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(v);
  return v;
}

void RemoveAtExit() { RemoveRecordFiles(); }

// [Removal on a terminating signal]
//
// SIGTERM, SIGINT and SIGHUP end the process without running exit handlers, so the files would
// be left behind. The handler may only make async-signal-safe calls: it unlinks the paths kept
// here, ready-made, and removes the directory, then ends the process as the signal would.

constexpr int kRemovalSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kMaxSignalPaths = 4;  // the store keeps two files

struct SignalPaths {
  char files[kMaxSignalPaths][PATH_MAX];
  int fileCount;
  char directory[PATH_MAX];
  pid_t owner;  // a forked child that gets the signal leaves its parent's files alone
  bool handlersSet;
};

SignalPaths Signaled{};

void RemoveOnSignal(int sig) {
  if (Signaled.owner == getpid()) {
    for (int i = 0; i < Signaled.fileCount; ++i) unlink(Signaled.files[i]);
    if (Signaled.directory[0] != '\0') rmdir(Signaled.directory);
  }
  raise(sig);  // the handler was reset: on return the signal ends the process
}

void CopyPath(char* to, const std::string& from) {
  const std::size_t n = std::min(from.size(), static_cast<std::size_t>(PATH_MAX - 1));
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Brings the handler's paths up to date with the directory state, with the signals held back so
// that the handler never sees half a path.
void UpdateSignalPaths() {
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kRemovalSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  const RecordDirectoryState& d = RecordDirectory;
  const bool mine = !d.path.empty() && d.owner == getpid();
  CopyPath(Signaled.directory, mine ? d.path : std::string());
  Signaled.owner = getpid();
  Signaled.fileCount = 0;
  for (const std::string& name : d.names)
    if (mine && Signaled.fileCount < kMaxSignalPaths)
      CopyPath(Signaled.files[Signaled.fileCount++], d.path + "/" + name);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A signal that is ignored (nohup) or already handled by someone else (a window library that
// turns it into a close request, which ends through exit()) is left as it is.
void SetSignalHandlers() {
  if (Signaled.handlersSet) return;
  Signaled.handlersSet = true;
  for (int sig : kRemovalSignals) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction removal {};
    removal.sa_handler = RemoveOnSignal;
    sigemptyset(&removal.sa_mask);
    for (int other : kRemovalSignals) sigaddset(&removal.sa_mask, other);
    removal.sa_flags = SA_RESETHAND;
    sigaction(sig, &removal, nullptr);
  }
}

// Makes the private directory on first use; false with the reason when it cannot be made.
// mkdtemp picks a name nobody holds and creates it with mode 0700 in one step, so nothing
// inside it can be prepared by another user or program.
bool MakePrivateDirectory(std::string& error) {
  RecordDirectoryState& d = RecordDirectory;
  if (!d.path.empty() && d.owner == getpid()) return true;
  char name[] = "nozzle-store.XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // Absolute, because the file dialog may change the current directory while files are open.
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) {
    error = std::strerror(errno);
    rmdir(name);
    return false;
  }
  const std::string path = std::string(cwd) + "/" + name;
  std::free(cwd);
  // The files are reached by their absolute names; a path the system cannot name would make
  // every one of them fail, and the directory could not be removed by its name either.
  if (path.size() + 1 + kLongestFileName >= PATH_MAX) {
    error = std::strerror(ENAMETOOLONG);
    rmdir(name);
    return false;
  }
  d.path = path;
  d.owner = getpid();
  d.names.clear();
  if (!d.exitHandlerSet) d.exitHandlerSet = std::atexit(RemoveAtExit) == 0;
  SetSignalHandlers();
  UpdateSignalPaths();
  return true;
}

void Unmap(RecordFile& f) {
  if (f.bytes != nullptr) munmap(f.bytes, static_cast<std::size_t>(f.mapped));
  f.bytes = nullptr;
  f.mapped = 0;
}

void CloseRecordFile(RecordFile& f) {
  Unmap(f);
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  f.written = 0;
}

// Extends the file and its mapping to at least `needed` bytes; false with the reason when it
// cannot. The space is allocated on disk first, so a full disk shows here instead of as a
// fault on a later store.
bool Grow(RecordFile& f, std::int64_t needed) {
  std::int64_t size = std::max(f.mapped * 2, kFirstMapBytes);
  while (size < needed) size *= 2;
  if (const int e = posix_fallocate(f.fd, f.mapped, size - f.mapped); e != 0) {
    f.error = std::strerror(e);
    return false;
  }
  void* p = f.bytes == nullptr ? mmap(nullptr, static_cast<std::size_t>(size),
                                      PROT_READ | PROT_WRITE, MAP_SHARED, f.fd, 0)
                               : mremap(f.bytes, static_cast<std::size_t>(f.mapped),
                                        static_cast<std::size_t>(size), MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    f.error = std::strerror(errno);
    return false;
  }
  f.bytes = static_cast<unsigned char*>(p);
  f.mapped = size;
  return true;
}

}  // namespace

bool CreateRecordFile(RecordFile& f, const std::string& name) {
  CloseRecordFile(f);
  f.error.clear();
  if (!MakePrivateDirectory(f.error)) return false;
  f.path = RecordDirectory.path + "/" + name;
  // O_NOFOLLOW as a second guard: the directory is ours alone, but a link is never followed.
  f.fd = open(f.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::vector<std::string>& names = RecordDirectory.names;
  if (f.fd < 0) {
    f.error = std::strerror(errno);
    // An empty private directory would only be left behind.
    if (names.empty()) RemoveRecordFiles();
    return false;
  }
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  UpdateSignalPaths();
  return true;
}

bool WriteRecords(RecordFile& f, std::int64_t first, const std::uint32_t* values, int count) {
  if (!IsRecordFileOpen(f)) EndWithIoError(kFileNotOpen);
  if (first < 0) EndWithIoError(kWriteError);
  const std::int64_t end = (first + count) * kRecordBytes;
  if (end > f.mapped && !Grow(f, end)) return false;
  unsigned char* at = f.bytes + first * kRecordBytes;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t v = LittleEndian(values[i]);
    std::memcpy(at + i * kRecordBytes, &v, kRecordBytes);
  }
  f.written = std::max(f.written, end);
  return true;
}

void ReadRecords(const RecordFile& f, std::int64_t first, std::uint32_t* values, int count) {
  if (!IsRecordFileOpen(f)) EndWithIoError(kFileNotOpen);
  if (first < 0 || (first + count) * kRecordBytes > f.written) EndWithIoError(kReadError);
  const unsigned char* at = f.bytes + first * kRecordBytes;
  for (int i = 0; i < count; ++i) {
    std::uint32_t v;
    std::memcpy(&v, at + i * kRecordBytes, kRecordBytes);
    values[i] = LittleEndian(v);
  }
}

void RemoveRecordFile(RecordFile& f) {
  if (!IsRecordFileOpen(f)) return;
  CloseRecordFile(f);
  unlink(f.path.c_str());
  std::vector<std::string>& names = RecordDirectory.names;
  const std::string name = f.path.substr(f.path.rfind('/') + 1);
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  UpdateSignalPaths();
}

void RemoveRecordFiles() {
  RecordDirectoryState& d = RecordDirectory;
  if (d.path.empty() || d.owner != getpid()) return;
  for (const std::string& name : d.names) unlink((d.path + "/" + name).c_str());
  rmdir(d.path.c_str());
  d.path.clear();
  d.names.clear();
  UpdateSignalPaths();
}

std::string RecordFileDirectory() {
  return RecordDirectory.owner == getpid() ? RecordDirectory.path : std::string();
}

void EndWithIoError(int code) {
  std::fprintf(stderr, "Runtime error %d: %s\n", code,
               code == kReadError    ? "disk read error"
               : code == kWriteError ? "disk write error"
                                     : "file not open");
  std::exit(code);
}
