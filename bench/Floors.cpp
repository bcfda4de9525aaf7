/*
 * Holds the plain steps that floors are made of: a stop with status 3 on failure, a file write
 * flushed to disk, a replacement by write, rename and flush, and raw zlib calls into caller-owned
 * buffers. Windows uses CreateFileW, WriteFile, FlushFileBuffers and MoveFileExW; elsewhere POSIX
 * open, write, fsync and rename are used, with TFd closing descriptors.
 */
#include "Floors.h"

#include <zlib.h>
#ifdef _WIN32
#include <windows.h>

#include "storage/WinPath.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "zorkan-bench: %s failed\n", what);
  std::exit(3);
}

#ifdef _WIN32
void WriteAndSync(const std::string& path, const void* data, std::size_t size) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
  DWORD written = 0;
  // A short write counts as a failure. The handle is closed before Check can end the program.
  const bool ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) &&
                  written == size && FlushFileBuffers(file);
  CloseHandle(file);
  Check(ok, "WriteFile and FlushFileBuffers");
}

void WriteRenameAndSync(const std::string& path, const void* data, std::size_t size) {
  const std::string temp = path + ".tmp";
  WriteAndSync(temp, data, size);
  // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
  Check(MoveFileExW(WidePath(temp).c_str(), WidePath(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
        "MoveFileExW");
}

#else
TFd::~TFd() {
  // A negative descriptor from a failed open is never closed.
  if (fd_ >= 0) ::close(fd_);
}

void WriteAndSync(const std::string& path, const void* data, std::size_t size) {
  TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  // && stops at the first failed step, so write and fsync are not tried after a failed open.
  Check(fd.Get() >= 0 && ::write(fd.Get(), data, size) == static_cast<ssize_t>(size) &&
            ::fsync(fd.Get()) == 0,
        "write and fsync");
}

void WriteRenameAndSync(const std::string& path, const void* data, std::size_t size) {
  const std::string temp = path + ".tmp";
  WriteAndSync(temp, data, size);
  Check(::rename(temp.c_str(), path.c_str()) == 0, "rename");
  // The folder is everything up to the last slash: "a/b.p" gives "a/", and a bare name gives ".".
  // Flushing it with fsync makes the rename itself durable.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Check(dir.Get() >= 0 && ::fsync(dir.Get()) == 0, "folder fsync");
}

#endif

void RawUncompress(const std::string& in, std::vector<unsigned char>& out) {
  uLongf size = static_cast<uLongf>(out.size());
  const auto* src = reinterpret_cast<const Bytef*>(in.data());
  // size enters as the buffer length and comes back as the bytes produced. Anything but the exact
  // size of out fails.
  Check(uncompress(out.data(), &size, src, in.size()) == Z_OK && size == out.size(), "uncompress");
}

std::size_t RawCompress(const void* data, std::size_t size, std::vector<unsigned char>& out) {
  // Grows the buffer only when it is below compressBound, so a reused buffer is allocated once and
  // compress2 always has room.
  if (out.size() < compressBound(size)) out.resize(compressBound(size));
  uLongf packed = static_cast<uLongf>(out.size());
  Check(compress2(out.data(), &packed, static_cast<const Bytef*>(data), size,
                  Z_DEFAULT_COMPRESSION) == Z_OK,
        "compress2");
  return packed;
}
