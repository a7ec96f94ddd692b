// Files of fixed 4-byte records: what overflows the drawing store's memory goes here.
//
// The files live in a private directory that the process creates in the current directory
// (a fresh name per process, mode 0700), so two programs started in one directory never share
// a file, and no file or link that already exists under a record file's name is ever opened.
// Files are created with mode 0600. Each file is mapped into memory and grows in large steps,
// so reading or writing a record is a copy into the mapping, not a system call; the records
// are nevertheless in the file, at their offsets, all the time.
//
// The private directory and every file in it are removed by RemoveRecordFiles, which is also
// registered to run when the process exits (a confirmed window close ends through exit()), and
// by SIGTERM, SIGINT and SIGHUP, which then end the process as they would have (a signal that
// is ignored or handled by someone else when the directory is made is left alone).
#pragma once

#include <cstdint>
#include <string>

// Bytes per record.
inline constexpr int kRecordBytes = 4;

// One open (or closed) record file.
struct RecordFile {
  int fd = -1;                     // descriptor, -1 while the file is not open
  unsigned char* bytes = nullptr;  // shared mapping of the file's first `mapped` bytes
  std::int64_t mapped = 0;         // bytes mapped; the file on disk is this long
  std::int64_t written = 0;        // end of the highest record ever written, in bytes
  std::string path;                // full path inside the private directory
  std::string error;               // why the last creation or growth failed (the system's text)
};

// Whether the file is open.
inline bool IsRecordFileOpen(const RecordFile& f) { return f.fd >= 0; }

// Creates the record file `name` in the private directory (an earlier file of that name there
// is truncated) and opens it for reading and writing. False, with the reason in f.error, when
// the directory or the file cannot be made (a read-only or vanished directory, no free
// inodes, a working directory whose path is too long); a private directory made for it alone
// is removed again.
bool CreateRecordFile(RecordFile& f, const std::string& name);

// Writes `count` consecutive 32-bit records (little-endian) from record number `first` on
// (records are numbered from 0); the file grows as needed and is never shortened. False, with
// the reason in f.error and nothing written, when the file cannot grow (a full disk, a file
// size limit); what was written before stays readable.
bool WriteRecords(RecordFile& f, std::int64_t first, const std::uint32_t* values, int count);

// Reads `count` consecutive records. Reading beyond the end of what was ever written ends the
// program with an input/output error, as reading past the end of a file does.
void ReadRecords(const RecordFile& f, std::int64_t first, std::uint32_t* values, int count);

// Closes the file and deletes it; nothing happens to a file that is not open.
void RemoveRecordFile(RecordFile& f);

// Deletes every record file left in the private directory and the directory itself. Open
// record files stay usable until they are closed, but their names are gone.
void RemoveRecordFiles();

// Path of the private directory; empty while it does not exist.
std::string RecordFileDirectory();

// Ends the program with the run time's input/output error `code` (100 read, 101 write,
// 2 file not found, ...): a line on standard error, then exit(code) so that exit handlers run.
[[noreturn]] void EndWithIoError(int code);
