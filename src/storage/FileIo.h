#pragma once
// Whole-file and positioned file access for the storage code. Every routine
// reports success or failure and never throws. Paths are UTF-8 (on Windows
// they cross the system boundary as UTF-16: FileIoWin.cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the whole file into out. Fails when it cannot be opened or read, or
// when it is larger than limit bytes (out is then left empty).
bool ReadWholeFile(const std::string& path, std::string& out, std::uint64_t limit);

// Replaces the file at path by data so that the file on disk is always either
// the old one or the new one, whole: the bytes go to a temporary file in the
// same folder, are flushed to disk, and the temporary file is renamed over
// path, then the folder is flushed. On failure the old file is untouched and
// the temporary file is removed. A folder that may be written but not read
// (a drop box) is flushed through its file system instead; a folder flush
// that the file system does not offer counts as done.
bool WriteFileAtomically(const std::string& path, std::string_view data);

// Removes the temporary files that replacements of path left behind when
// their writer died in the middle (a program that ended while its share
// hung): those of processes that no longer run on this computer. False when
// one of a process that still runs is left (a writer that may yet die).
bool RemoveStaleTemporaries(const std::string& path);

// Whether name is that of a temporary file of a replacement of file (its
// name, a "." and the writer's process number, a "." and a count, ".tmp");
// pid gets the process number.
bool IsTemporaryOf(const std::string& name, const std::string& file, unsigned long& pid);

// Whether process pid runs on this computer (one that cannot be asked
// counts as running), and this process's number: each system's own.
bool ProcessRuns(unsigned long pid);
unsigned long ThisProcess();

// The folder of a path ("." for a bare name) and the name in it.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// Removes the file at path only when it is a regular file that holds no
// byte; true when it was removed.
bool RemoveIfEmpty(const std::string& path);

// Creates path as a new empty file; false when it exists or cannot be made.
bool CreateNewFile(const std::string& path);

// Names of the regular files in folder (or what a link there leads to);
// folders, devices and pipes are left out. Empty when it cannot be listed.
std::vector<std::string> ListRegularFiles(const std::string& folder);

// A regular file opened for reading at chosen positions; closed by the
// destructor. Anything else (a folder, a named pipe, a device) is not opened.
class TReadFile {
 public:
  explicit TReadFile(const std::string& path);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes, or -1 when it cannot be told.
  std::int64_t Size() const;
  // Reads exactly size bytes at offset into out; false when fewer come.
  bool ReadAt(std::int64_t offset, std::size_t size, std::string& out) const;

 private:
  int fd_ = -1;
};
