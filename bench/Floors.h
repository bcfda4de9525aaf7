#pragma once
// The plain calls that floors are made of: raw zlib into ready buffers and a
// file written and flushed to disk with no more than open, write and fsync
// (on Windows CreateFileW, WriteFile and FlushFileBuffers).

#include <cstddef>
#include <string>
#include <vector>

// Stops the program with exit status 3 when ok is false.
void Check(bool ok, const char* what);

#ifndef _WIN32
// A file descriptor closed when the object goes.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd();
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};
#endif

// Writes size bytes of data to path (created or truncated), then fsync.
void WriteAndSync(const std::string& path, const void* data, std::size_t size);

// The bare steps of replacing path safely: size bytes written to a new
// file next to it and flushed, renamed over path, the folder flushed (on
// Windows the rename is MoveFileExW writing through, and no folder flush).
void WriteRenameAndSync(const std::string& path, const void* data, std::size_t size);

// uncompress of the zlib stream in into out, whose size is the known inflated size.
void RawUncompress(const std::string& in, std::vector<unsigned char>& out);

// compress2 at the default level (the stream parameters of Compress) of
// size bytes at data into out, which is resized to compressBound first;
// returns the packed size.
std::size_t RawCompress(const void* data, std::size_t size, std::vector<unsigned char>& out);
