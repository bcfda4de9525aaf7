// What the file routines do alike on every system, over TReadFile.

#include "FileIo.h"

bool ReadWholeFile(const std::string& path, std::string& out, std::uint64_t limit) {
  out.clear();
  TReadFile file(path);
  if (!file.IsOpen()) return false;
  const std::int64_t size = file.Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > limit) return false;
  if (!file.ReadAt(0, static_cast<std::size_t>(size), out)) {
    out.clear();
    return false;
  }
  return true;
}
