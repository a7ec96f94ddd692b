// Export files: a file that is written whole or not at all.
//
// The bytes go into a temporary file created beside the target (same directory, a fresh
// name, never an existing file or link). Only when every byte is written, flushed to the disk
// and the file closed does it take the target's name, in one rename; an existing target keeps
// its permissions. A failed create or write leaves the target as it was and removes the
// temporary file, and the caller receives the reason as text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct ExportFile {
  std::FILE* stream = nullptr;  // the temporary file while it is open
  std::string target;           // the path the file takes when finished
  std::string temp;             // the temporary file's path
  int error = 0;                // errno of the first failed write; 0 while all went well
};

// Whether bytes written now go into a file.
inline bool IsExportFileOpen(const ExportFile& f) { return f.stream != nullptr; }

// Opens a temporary file beside `path` (a platform path, UTF-8). False with the reason when
// the directory does not take a new file.
bool CreateExportFile(ExportFile& f, const std::string& path, std::string& reason);

// Appends bytes. After the first failure nothing more is written; the failure is reported by
// FinishExportFile. A file that is not open takes nothing.
void WriteExport(ExportFile& f, std::string_view bytes);

// Flushes, syncs and closes the temporary file and renames it over the target. False with the
// reason (the target untouched, the temporary file removed) when any step failed.
bool FinishExportFile(ExportFile& f, std::string& reason);

// Closes and removes the temporary file; the target stays as it was.
void AbandonExportFile(ExportFile& f);
