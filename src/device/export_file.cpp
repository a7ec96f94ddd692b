#include "device/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Large writes: a spilled picture exports millions of short lines.
constexpr std::size_t kStreamBuffer = 1 << 16;

std::string Reason(int error) { return std::strerror(error); }

// The directory part of path with its slash ("" for the current directory).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The mode a new file gets: an existing target's, otherwise 0666 less the umask.
mode_t TargetMode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void Forget(ExportFile& f) {
  f.stream = nullptr;
  f.temp.clear();
  f.error = 0;
}

}  // namespace

bool CreateExportFile(ExportFile& f, const std::string& path, std::string& reason) {
  AbandonExportFile(f);
  f.target = path;
  std::string pattern = DirectoryOf(path) + ".nozzle-export.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    reason = Reason(errno);
    return false;
  }
  f.temp = name.data();
  if (fchmod(fd, TargetMode(path)) != 0 || (f.stream = fdopen(fd, "wb")) == nullptr) {
    reason = Reason(errno);
    close(fd);
    unlink(f.temp.c_str());
    Forget(f);
    return false;
  }
  setvbuf(f.stream, nullptr, _IOFBF, kStreamBuffer);
  f.error = 0;
  return true;
}

void WriteExport(ExportFile& f, std::string_view bytes) {
  if (f.stream == nullptr || f.error != 0 || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.stream) != bytes.size())
    f.error = errno != 0 ? errno : EIO;
}

bool FinishExportFile(ExportFile& f, std::string& reason) {
  if (f.stream == nullptr) {
    reason = Reason(EBADF);
    return false;
  }
  int error = f.error;
  if (error == 0 && std::fflush(f.stream) != 0) error = errno;
  if (error == 0 && fsync(fileno(f.stream)) != 0) error = errno;
  if (std::fclose(f.stream) != 0 && error == 0) error = errno;
  f.stream = nullptr;
  if (error == 0 && std::rename(f.temp.c_str(), f.target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(f.temp.c_str());
    reason = Reason(error);
    Forget(f);
    return false;
  }
  Forget(f);
  return true;
}

void AbandonExportFile(ExportFile& f) {
  if (f.stream != nullptr) {
    std::fclose(f.stream);
    unlink(f.temp.c_str());
  }
  Forget(f);
}
