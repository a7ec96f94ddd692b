// Directory listing of the current directory for the file dialog, behind the device table so
// that nothing above the device layer touches the platform's directory functions. Names are
// UTF-8 on disk and code page 866 inside the program; they are converted here.
#pragma once

#include <string>
#include <string_view>

#include "device/device_table.h"

// Where the program's directory may go and what others change in it. A platform that keeps
// the program's files in one folder (the web page's folder in the browser's storage) makes it
// the root: a change of directory stays inside it, its sub-folders allowed, and its listing
// has no "..". A platform whose folder is shared with other running copies of the program
// (the site's other tabs) fills Refresh, which brings the current directory up to date with
// their changes; the listing and every lookup of a name call it first, so a listing shows what
// others saved and a save asks before it replaces their file.
struct DirectoryScopeState {
  std::string root;  // absolute, as the system names the directory; empty: no limit
  void (*Refresh)() = [] {};
};

extern DirectoryScopeState DirectoryScope;

// Module start: no root, nothing shared.
void DirectoryScopeStart();

// Makes the current directory the root.
void LimitToCurrentDirectory();

// Whether an absolute path is the root or lies inside it; every path does when there is none.
bool InsideRoot(std::string_view path);

// Attribute bit of entries that are hidden (names beginning with a dot, "." and ".." aside).
inline constexpr int kHiddenAttr = 0x02;

// Starts a listing. Mode 0: ordinary files matching the DOS-style mask ("*.SOP"; hidden files
// and directories left out). Mode 1: every entry, directories included, the mask ignored, but
// for ".." in the root.
// Fills entry with the first one; false (attr -1, names empty) when there is none. The
// directory is brought up to date first (DirectoryScope.Refresh).
bool FindFirstEntry(int mode, const std::string& mask, DirEntry& entry);

// The next entry of the listing started last; false (attr -1, names empty) at its end.
bool FindNextEntry(DirEntry& entry);

// Whether a name matches a DOS-style mask: "*" any run, "?" any one character, letters of
// either case alike, and "NAME.*" also matching a name without an extension.
bool MatchesMask(std::string_view name, std::string_view mask);

// Whether two code page 866 names differ at most in the case of their Latin and Cyrillic
// letters.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Splits a name at its last dot: base before it, ext the dot and what follows without blanks
// or zero bytes; a name without a dot gets the extension ".".
void SplitEntryName(const std::string& name, std::string& base, std::string& ext);
