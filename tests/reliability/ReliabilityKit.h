#pragma once
// Helpers for the reliability tests: child processes that are killed at
// random or measured, folders that run out of space or refuse writes, and
// zlib streams that inflate to far more than they weigh.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A child process with its standard output on a pipe to us. Either a
// program (argv) or a function of this process run after fork; the
// function gets the pipe's write end and the child ends with _exit(0)
// when it returns. A child still running when the object goes is killed.
class TChild {
 public:
  explicit TChild(const std::vector<std::string>& argv, bool quiet = false);
  explicit TChild(const std::function<void(int out)>& body);
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }

  // Waits for the child's end at most timeoutMs, killing it when the time
  // is up (TimedOut() tells). Gathers all it wrote. False if it never ran.
  bool Wait(int timeoutMs);
  // SIGKILL now, then waits for its end and gathers its output.
  void Kill();

  bool TimedOut() const { return timedOut_; }
  bool Exited() const { return exited_; }
  int ExitCode() const { return exitCode_; }
  int Signal() const { return signal_; }
  const std::string& Output() const { return output_; }
  // Peak resident memory of the child in KiB (ru_maxrss of wait4).
  long MaxRssKiB() const { return maxRssKiB_; }

 private:
  void Drain();
  bool Reap(bool block);

  pid_t pid_ = -1;
  int out_ = -1;
  bool timedOut_ = false;
  bool exited_ = false;
  int exitCode_ = -1;
  int signal_ = 0;
  long maxRssKiB_ = 0;
  std::string output_;
};

// Writes all of bytes to fd (a pipe), ignoring a reader that went away.
void WriteOut(int fd, std::string_view bytes);

// A fresh folder in memory (/dev/shm) when there is one, else in the
// temporary folder; removed with its content at the end.
class TMemoryDir {
 public:
  TMemoryDir();
  ~TMemoryDir();
  TMemoryDir(const TMemoryDir&) = delete;
  TMemoryDir& operator=(const TMemoryDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Names in folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);

// A zlib stream that inflates to prefix followed by zeros zero bytes
// (zeros a multiple of 1 MiB). Made without deflating all of it: after a
// full flush deflate starts afresh, so every further MiB of zeros codes to
// the same bytes, which are repeated; the Adler-32 is worked out directly.
// Two GiB cost about 2 MB and a few milliseconds.
std::string ZeroBomb(std::string_view prefix, std::uint64_t zeros);

// The 54-byte header of a Windows bitmap file (BITMAPINFOHEADER) that
// declares width x height at bits per pixel, no compression, and pixel data
// of dataSize bytes right after it (which the caller may or may not add).
std::string BitmapHeader(std::int32_t width, std::int32_t height, int bits,
                         std::uint32_t dataSize = 0, std::uint32_t compression = 0);

// A tmpfs of a given size mounted on a fresh folder: a disk that can be
// filled up and made read-only. Needs the right to mount (root); Mounted()
// tells whether it worked. Unmounted by the destructor, also when a test
// fails half-way.
class TSmallTmpfs {
 public:
  explicit TSmallTmpfs(std::size_t bytes);
  ~TSmallTmpfs();
  TSmallTmpfs(const TSmallTmpfs&) = delete;
  TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return path_; }
  // Writes a filler file until the file system has no room left; true when
  // it is full.
  bool Fill();
  // Removes the filler file.
  void Free();
  bool SetReadOnly(bool readOnly);

 private:
  std::string base_, path_;
  bool mounted_ = false;
};

// While it lives, a file of this process cannot grow beyond bytes
// (RLIMIT_FSIZE) and such a write fails with EFBIG instead of raising
// SIGXFSZ. The soft limit only: the old one is put back at the end.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  std::uint64_t old_ = 0;
  void (*oldHandler_)(int) = nullptr;
};

// A folder whose disk can be filled and emptied again, by one of two means:
// a small tmpfs of its own (root only), or a file-size limit of this
// process (anyone). Tests run with both where they can.
class TFullDisk {
 public:
  virtual ~TFullDisk() = default;
  // "" when this means cannot be used here (the test is then skipped).
  virtual std::string Folder() const = 0;
  virtual bool Fill() = 0;
  virtual void Free() = 0;
};

// kind: "tmpfs" or "fsize".
std::unique_ptr<TFullDisk> MakeFullDisk(const std::string& kind);

// Value of the last "key=value" line of output with this key, newlines
// given back ("\n" in the value is written as a backslash and n); "?" when
// there is none.
std::string OutputValue(const std::string& output, std::string_view key);
// Every value of lines with this key, in order.
std::vector<std::string> OutputValues(const std::string& output, std::string_view key);
// The value as a station child prints it: newlines as backslash-n.
std::string EscapeValue(std::string_view value);

// Prints one measured figure to the test's output and records it as a
// property of the test: "[ measured ] name: value unit".
void ReportFigure(const std::string& name, double value, const std::string& unit);

// The station program built next to the tests (see Station.cpp).
std::string StationPath();
