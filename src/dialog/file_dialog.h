// The file selection dialog in the text area, and the file-name routines that go with it.
//
// The files of the current directory that match a mask are listed two to a row, each with the
// first line of the file beside its name as a comment, three rows at a time. The arrows move a
// bracket marker, Tab switches between the files and the subdirectories, Enter on a directory
// changes into it and Enter on a file returns its name without extension; Esc returns nothing.
// The listing comes from the device table's FindFirstEntry/FindNextEntry, so the dialog does
// not depend on the platform's directory functions.
//
// Names are shown as bases in capitals, but each entry keeps its name on disk: the file opened
// afterwards is the one that was listed, whatever the case of its name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMostEntries = 100;

// Entry kinds of a listing.
inline constexpr std::int32_t kListFiles = 0;
inline constexpr std::int32_t kListDirectories = 1;

struct FileDialogState {
  // Bases in capitals, indices 1..EntryCount in ascending byte order; the places after the
  // last are empty.
  std::array<std::string, kMostEntries + 1> DirEntries;
  // The name on disk of each entry (".." for the parent directory).
  std::array<std::string, kMostEntries + 1> DiskNames;
  std::int32_t EntryCount = 0;
  std::int32_t ListKind = kListFiles;
  std::string ListExt;         // the extension of the first entry found by the last listing
  bool MoreEntries = false;    // the last listing stopped at kMostEntries with more left
  std::string ChosenDiskName;  // the name on disk of the file SelectFile returned last
};

// The one file dialog state.
extern FileDialogState FileDialog;

// Module start: an empty listing.
void FileDialogStart();

// ext: the last "." and what follows it (blanks and zero bytes left out), "." for a name
// without a dot; base: the part before the dot, back to the last "/", "\" or ":".
void SplitName(std::string_view name, std::string& base, std::string& ext);

// SplitName, with name cut to its first 8 characters and ext (dot included) to its first 4.
void SplitPath(std::string_view path, std::string& name, std::string& ext);

// Fills the listing for the current ListKind: the files matching mask, or the subdirectories
// with ".." for the parent (hidden ones and the current directory are not listed).
void BuildList(std::string_view mask);

// Draws the header and the rows firstRow .. firstRow + 2 of the listing; rowCount receives the
// number of rows. With withComments > 0 two columns, each file with its first line beside it;
// otherwise eight columns of names. Names and comments are cut to their places, a cell short
// of what follows them; a cut name ends with an ellipsis.
void ShowList(int withComments, int& firstRow, int& rowCount);

// Runs the dialog on the files matching mask; name receives the chosen file's base in capitals
// (FileDialog.ChosenDiskName its name on disk), or an empty text when nothing was chosen. The
// current directory stays where the user went.
void SelectFile(int withComments, std::string_view mask, std::string& name);

// Draws the listing and the marker again when the dialog waits for a key (a window that changed
// size has an empty text area); nothing otherwise.
void RepaintFileDialog();
