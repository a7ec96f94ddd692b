/*
 * Lists the current directory one entry at a time and matches names against wildcard masks.
 * FindFirstEntry stores the mode and mask and opens the stream; FindNextEntry goes on from that
 * shared state, so one listing runs at a time. The stream is closed when the entries run out or a
 * new listing begins. DirectoryScope holds the root that InsideRoot tests paths against and at
 * which a listing drops "..".
 */
#include "device/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "base/codepage.h"

DirectoryScopeState DirectoryScope;

void DirectoryScopeStart() { DirectoryScope = DirectoryScopeState{}; }

// When getcwd fails, the previous root stays in force.
void LimitToCurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) != nullptr) DirectoryScope.root = buffer;
}

bool InsideRoot(std::string_view path) {
  const std::string& root = DirectoryScope.root;
  if (root.empty() || path == root) return true;
  // The root "/" holds every absolute path; any other holds what follows it after a slash.
  const std::string_view prefix = root == "/" ? std::string_view() : std::string_view(root);
  // The slash after the prefix keeps siblings out: with root /home/a, /home/a/b is inside but
  // /home/ab is not.
  return path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
         path[prefix.size()] == '/';
}

namespace {

// The listing in progress: one open directory stream at a time.
struct DirectoryState {
  DIR* stream = nullptr;
  int mode = 0;
  std::string mask;     // code page 866
  bool atRoot = false;  // the directory listed is the root: its ".." is left out
};

DirectoryState Directory;

void CloseListing() {
  if (Directory.stream != nullptr) closedir(Directory.stream);
  Directory.stream = nullptr;
}

void ClearEntry(DirEntry& entry) {
  entry = DirEntry{};
  // No described entry has a negative attr, so -1 marks the end of the listing.
  entry.attr = -1;
}

bool IsHiddenName(std::string_view name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

bool MatchesGlob(std::string_view name, std::string_view mask) {
  // Iterative wildcard match; star remembers where the last "*" may be stretched.
  std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || cp::CapitalLetter(static_cast<unsigned char>(mask[m])) ==
                                      cp::CapitalLetter(static_cast<unsigned char>(name[n])))) {
      ++m, ++n;
    } else if (starMask != std::string_view::npos) {
      // Lets the last star swallow one more character and retries behind it. For "AAB" and "*AB",
      // the B of the mask fails on the second A; the star then takes the first A and "AB" matches.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Fills entry from the directory entry on disk; false when the listing leaves it out.
bool Describe(const char* diskName, DirEntry& entry) {
  if (Directory.atRoot && std::string_view(diskName) == "..") return false;
  struct stat info {};
  // stat resolves the bare name against the current directory, so that must not change during a
  // listing. It follows links, and a link without a target is left out.
  if (stat(diskName, &info) != 0) return false;
  const std::string name = cp::Utf8ToCp866(diskName);
  const bool directory = S_ISDIR(info.st_mode);
  const int attr = (directory ? kDirAttr : 0) | (IsHiddenName(name) ? kHiddenAttr : 0);
  // Mode 1 lets everything through, directories and hidden names included, and ignores the mask.
  // Other modes keep visible regular files that match it.
  if (Directory.mode != 1 &&
      (attr != 0 || !S_ISREG(info.st_mode) || !MatchesMask(name, Directory.mask)))
    return false;
  entry.name = name;
  entry.diskName = diskName;
  SplitEntryName(name, entry.base, entry.ext);
  entry.attr = attr;
  entry.time = static_cast<std::int64_t>(info.st_mtime);
  return true;
}

bool ReadEntry(DirEntry& entry) {
  // Skips entries that Describe rejects. A failed opendir or a finished listing leaves the stream
  // null, so further calls clear the entry and return false.
  while (Directory.stream != nullptr) {
    const dirent* d = readdir(Directory.stream);
    if (d == nullptr) break;
    if (Describe(d->d_name, entry)) return true;
  }
  CloseListing();
  ClearEntry(entry);
  return false;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cp::CapitalLetter(static_cast<unsigned char>(a[i])) !=
        cp::CapitalLetter(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (MatchesGlob(name, mask)) return true;
  // Lets "*.*" match a name without a dot: "README" fails the whole mask, then matches "*" once
  // ".*" is cut off.
  const bool anyExtension = mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*";
  return anyExtension && name.find('.') == std::string_view::npos &&
         MatchesGlob(name, mask.substr(0, mask.size() - 2));
}

void SplitEntryName(const std::string& name, std::string& base, std::string& ext) {
  const std::size_t slash = name.find_last_of("\\:");
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "A.B\README" gives base "README" and ext
  // ".". Setting dot to the end also makes the loop below add nothing.
  if (dot == std::string::npos || dot < from) dot = name.size();
  base = name.substr(from, dot - from);
  ext.assign(1, '.');
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] != ' ' && name[i] != '\0') ext += name[i];
}

bool FindFirstEntry(int mode, const std::string& mask, DirEntry& entry) {
  CloseListing();
  DirectoryScope.Refresh();
  Directory.mode = mode;
  Directory.mask = mask;
  char here[PATH_MAX];
  Directory.atRoot = !DirectoryScope.root.empty() && getcwd(here, sizeof here) != nullptr &&
                     DirectoryScope.root == here;
  Directory.stream = opendir(".");
  return ReadEntry(entry);
}

bool FindNextEntry(DirEntry& entry) { return ReadEntry(entry); }
