// What the file routines do alike on every system, over TReadFile.

#include <filesystem>
#include <system_error>

#include "FileIo.h"
#include "FsPath.h"

// Opening through TReadFile refuses folders, pipes and devices, and the size is checked against
// limit before any byte is read, so an oversized file costs no memory.
bool ReadWholeFile(const std::string& path, std::string& out, std::uint64_t limit) {
  out.clear();
  TReadFile file(path);
  if (!file.IsOpen()) return false;
  const std::int64_t size = file.Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > limit) return false;
  // A file that shrank after Size() makes ReadAt come up short; out is cleared so the caller never
  // sees part of a file.
  if (!file.ReadAt(0, static_cast<std::size_t>(size), out)) {
    out.clear();
    return false;
  }
  return true;
}

// For file "a.p" and name "a.p.123.7.tmp", the middle is "123.7", giving pid 123; a second dot
// fails the digit test.
bool IsTemporaryOf(const std::string& name, const std::string& file, unsigned long& pid) {
  const std::string ending = ".tmp";
  if (name.size() <= file.size() + ending.size() + 1 || name.compare(0, file.size(), file) != 0 ||
      name[file.size()] != '.' ||
      name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
    return false;
  const std::string middle =
      name.substr(file.size() + 1, name.size() - file.size() - 1 - ending.size());
  const std::size_t dot = middle.find('.');
  // The dot must split a non-empty process number from a non-empty count.
  if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size()) return false;
  pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dot) continue;
    if (middle[i] < '0' || middle[i] > '9') return false;
    if (i < dot) pid = pid * 10 + static_cast<unsigned long>(middle[i] - '0');
  }
  return pid != 0;
}

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Only '/' separates: "/x" gives "/" and "a/b" gives "a".
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOfPath(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0
}

bool RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  const std::string file = NameOfPath(path);
  bool clean = true;
  for (const std::string& name : ListRegularFiles(folder)) {
    unsigned long pid = 0;
    if (!IsTemporaryOf(name, file, pid)) continue;
    if (ProcessRuns(pid)) {
      // Live temporaries of this process leave the result true; any other live writer makes it
      // false.
      clean = clean && pid == ThisProcess();
    } else {
      std::error_code error;
      // A failed removal is ignored and does not change the result.
      std::filesystem::remove(FsPath(folder + "/" + name), error);
    }
  }
  return clean;
}
