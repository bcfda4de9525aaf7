/*
 * Implements the reliability-test helpers declared in the header: child processes with their
 * output on a pipe, folders that can run out of space, zlib streams that inflate to far more than
 * they weigh, bitmap headers, and key=value output parsing. A TChild is read through Drain, which
 * empties its non-blocking pipe into output_, and Reap, which records how the child ended and sets
 * pid_ to -1 so that Kill and the destructor become no-ops. TFullDisk has two private
 * implementations picked by MakeFullDisk: a TSmallTmpfs or a TFileSizeLimit that is made by Fill
 * and dropped by Free. EscapeValue and OutputValues are inverses for values passed through child
 * output.
 */
#include "ReliabilityKit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/TestKit.h"

namespace {

// Stores the low size bytes of value at bytes[at], least significant first: 0x1234 with size 2
// gives 0x34 then 0x12. The caller must have sized bytes to hold them.
void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Feeds in to deflate with the given flush and returns all it put out.
std::string DeflateStep(z_stream& zs, const std::string& in, int flush) {
  std::string out;
  unsigned char buffer[1 << 16];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  // Loops while deflate filled the whole buffer or input is left, so no pending output stays
  // inside zs. Z_BUF_ERROR only means no progress was possible on that call, so it ends the loop
  // rather than failing.
  do {
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    const int result = deflate(&zs, flush);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      throw std::runtime_error("deflate failed");
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zs.avail_out);
  } while (zs.avail_out == 0 || zs.avail_in > 0);
  return out;
}

std::string TempBase() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorkan-disk-XXXXXX").string();
  // An empty result tells TSmallTmpfs that it has no folder to mount on.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

class TTmpfsDisk : public TFullDisk {
 public:
  // A 64 KiB tmpfs, so Fill needs only a few dozen 4 KiB writes.
  TTmpfsDisk() : fs_(64 << 10) {}
  // An empty folder when the mount failed, for example without root, which tells the test to skip
  // this kind.
  std::string Folder() const override { return fs_.Mounted() ? fs_.Path() : std::string(); }
  bool Fill() override { return fs_.Fill(); }
  void Free() override { fs_.Free(); }

 private:
  TSmallTmpfs fs_;
};

// No file of this process may grow past 0 bytes while "full": a temporary
// file can be made, but nothing can be written into it.
class TFileSizeDisk : public TFullDisk {
 public:
  std::string Folder() const override { return dir_.Path(); }
  bool Fill() override {
    // A zero soft limit: files can still be created, but any write that would grow one fails with
    // EFBIG.
    limit_ = std::make_unique<TFileSizeLimit>(0);
    return true;
  }
  void Free() override { limit_.reset(); }

 private:
  TTempDir dir_;
  std::unique_ptr<TFileSizeLimit> limit_;
};

}  // namespace

TChild::TChild(const std::vector<std::string>& argv, bool quiet) {
  int fds[2];
  // If the pipe cannot be made, pid_ stays -1 and Started() is false.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
    }
    ::execv(args[0], args.data());
    // Reached only when execv fails; _exit skips atexit handlers and static destructors inherited
    // from the test process.
    _exit(127);
  }
  ::close(fds[1]);
  // The parent keeps only the read end, so the read sees end-of-file once the child closes its
  // copy. The read end is non-blocking so Drain returns instead of waiting.
  out_ = fds[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
}

TChild::TChild(const std::function<void(int out)>& body) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  ::close(fds[1]);
  out_ = fds[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
}

// Kill reaps the child before the pipe is closed, so Drain can still gather its last output.
TChild::~TChild() {
  if (pid_ > 0) Kill();
  if (out_ >= 0) ::close(out_);
}

void TChild::Drain() {
  if (out_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    // A read of 0 (end-of-file) or EAGAIN (nothing pending yet) ends this call; only an
    // interrupted read is retried.
    if (n < 0 && errno == EINTR) continue;
    return;  // the end, or nothing more for now
  }
}

bool TChild::Reap(bool block) {
  int status = 0;
  rusage usage{};
  // With WNOHANG, wait4 returns 0 while the child runs, so the result differs from pid_ and
  // nothing is recorded.
  const pid_t done = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  if (done != pid_) return false;
  pid_ = -1;
  // ru_maxrss is in KiB on Linux.
  maxRssKiB_ = usage.ru_maxrss;
  exited_ = WIFEXITED(status);
  exitCode_ = exited_ ? WEXITSTATUS(status) : -1;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Drains once more after the child has ended so that output written just before its exit is not
  // lost.
  Drain();
  return true;
}

bool TChild::Wait(int timeoutMs) {
  if (pid_ <= 0) return false;
  // For example, timeoutMs 2000 gives a deadline two seconds from now on the monotonic clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Drain();
    if (Reap(false)) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut_ = true;
      Kill();
      // Returns true on a timeout as well, because Kill has reaped the child; callers check
      // TimedOut().
      return true;
    }
    // Sleeps until the pipe has data or 5 ms pass, so the loop neither spins nor misses an exit
    // for long.
    pollfd p{out_, POLLIN, 0};
    ::poll(&p, 1, 5);
  }
}

void TChild::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

void WriteOut(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A failed or zero-byte write gives up silently, for example EPIPE once the reader has gone.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

TMemoryDir::TMemoryDir() {
  std::string pattern = "/dev/shm/zorkan-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    pattern = (std::filesystem::temp_directory_path() / "zorkan-XXXXXX").string();
    // ADD_FAILURE records a non-fatal test failure and lets the test go on.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  }
  path_ = pattern;
}

TMemoryDir::~TMemoryDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code form, a missing or unreadable folder yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ZeroBomb(std::string_view prefix, std::uint64_t zeros) {
  constexpr std::uint64_t kChunk = 1 << 20;
  if (zeros % kChunk != 0) throw std::invalid_argument("zeros must be whole MiB");
  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  // The full flush resets deflate's history, so later zero chunks cannot refer back into the
  // prefix. It also byte-aligns the output, so chunks can be concatenated.
  std::string stream = DeflateStep(zs, std::string(prefix), Z_FULL_FLUSH);
  if (zeros > 0) {
    const std::string chunk(kChunk, '\0');
    const std::string first = DeflateStep(zs, chunk, Z_FULL_FLUSH);
    const std::string again = DeflateStep(zs, chunk, Z_FULL_FLUSH);
    // Repeating first is valid only if a flushed chunk codes the same regardless of what came
    // before. Comparing two consecutive codings confirms this.
    if (first != again) throw std::logic_error("a flushed chunk of zeros coded differently");
    for (std::uint64_t i = 0; i < zeros / kChunk; ++i) stream += first;
  }
  // The zlib header and block output come first; Z_FINISH adds the final block and a 4-byte
  // trailer.
  std::string tail = DeflateStep(zs, std::string(), Z_FINISH);
  deflateEnd(&zs);
  tail.resize(tail.size() - 4);  // deflate's own checksum covers what it saw, not what we claim
  stream += tail;
  // Adler-32 of prefix, then zeros: A stays, B grows by A for every zero.
  const uLong start =
      adler32(1, reinterpret_cast<const Bytef*>(prefix.data()), static_cast<uInt>(prefix.size()));
  const std::uint64_t a = start & 0xFFFF;
  // For zeros of 1 MiB after an empty prefix, start is 1, so a is 1 and b is 1048576 mod 65521,
  // which is 240. The checksum is then 0x00F00001.
  const std::uint64_t b = ((start >> 16) + (zeros % 65521) * a) % 65521;
  const std::uint32_t adler = static_cast<std::uint32_t>(b << 16 | a);
  // The Adler-32 trailer is big-endian, unlike the bitmap fields.
  for (int shift = 24; shift >= 0; shift -= 8) stream += static_cast<char>(adler >> shift);
  return stream;
}

std::string BitmapHeader(std::int32_t width, std::int32_t height, int bits, std::uint32_t dataSize,
                         std::uint32_t compression) {
  // Bit depths up to 8 carry a palette of 2^bits entries. An 8-bit header has 256 entries, so
  // offset is 54 + 1024 = 1078; at 24 bits there is none and offset is 54.
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const std::uint32_t offset = 54 + 4 * colours;
  std::string bmp(offset, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLe(bmp, 2, offset + dataSize, 4);
  PutLe(bmp, 10, offset, 4);
  PutLe(bmp, 14, 40, 4);
  PutLe(bmp, 18, static_cast<std::uint32_t>(width), 4);
  PutLe(bmp, 22, static_cast<std::uint32_t>(height), 4);
  PutLe(bmp, 26, 1, 2);
  PutLe(bmp, 28, static_cast<std::uint32_t>(bits), 2);
  PutLe(bmp, 30, compression, 4);
  PutLe(bmp, 34, dataSize, 4);
  PutLe(bmp, 46, colours, 4);
  // A grey ramp: entry i has blue, green and red all equal to i.
  for (std::uint32_t i = 0; i < colours; ++i) PutLe(bmp, 54 + 4 * i, i * 0x010101u, 4);
  return bmp;
}

TSmallTmpfs::TSmallTmpfs(std::size_t bytes) : base_(TempBase()) {
  if (base_.empty()) return;
  path_ = base_ + "/disk";
  if (::mkdir(path_.c_str(), 0777) != 0) return;
  // mode=0777 lets any user write into the mounted root.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TSmallTmpfs::~TSmallTmpfs() {
  // MNT_DETACH unmounts even while files on the mount are still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ec;
  if (!base_.empty()) std::filesystem::remove_all(base_, ec);
}

bool TSmallTmpfs::Fill() {
  if (!mounted_) return false;
  const int fd =
      ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  bool full = false;
  // The cap of 100000 blocks, about 400 MB, bounds the loop. An error other than ENOSPC stops it
  // with full left false.
  for (int i = 0; i < 100000 && !full; ++i) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    full = n < 0 && errno == ENOSPC;
    if (n < 0 && !full) break;
  }
  // A last partial page: write byte by byte until not one more fits.
  while (full && ::write(fd, "f", 1) == 1) {
  }
  ::close(fd);
  return full;
}

void TSmallTmpfs::Free() { ::unlink((path_ + "/filler").c_str()); }

bool TSmallTmpfs::SetReadOnly(bool readOnly) {
  if (!mounted_) return false;
  // Without MS_RDONLY, a remount makes the file system writable again.
  const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
  return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
}

TFileSizeLimit::TFileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  old_ = limit.rlim_cur;
  // With SIGXFSZ ignored, a write over the limit fails with EFBIG instead of killing the process.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes; the hard limit read back is passed unchanged.
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = old_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // The limit is restored before the handler, so no write can raise SIGXFSZ while the default
  // handler is back.
  std::signal(SIGXFSZ, oldHandler_);
}

std::unique_ptr<TFullDisk> MakeFullDisk(const std::string& kind) {
  if (kind == "tmpfs") return std::make_unique<TTmpfsDisk>();
  // Any kind other than "tmpfs" gives the file-size limit.
  return std::make_unique<TFileSizeDisk>();
}

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (const char c : value) {
    // Backslashes are doubled first so that an escaped newline cannot be confused with a literal
    // backslash followed by n. For example, "a\nb" becomes a, backslash, n, b.
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> OutputValues(const std::string& output, std::string_view key) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string_view line(output.data() + start, end - start);
    // The key must be followed directly by '=', so "keyx=1" does not match key. "key=" matches
    // with an empty value.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      std::string value;
      const std::string_view raw = line.substr(key.size() + 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash followed by n yields a newline, and a backslash before any other character
        // yields that character. A lone trailing backslash is kept as it is.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          value += raw[i + 1] == 'n' ? '\n' : raw[i + 1];
          ++i;
        } else {
          value += raw[i];
        }
      }
      values.push_back(value);
    }
    // When the last line has no newline, end is output.size(), so this step leaves the loop.
    start = end + 1;
  }
  return values;
}

std::string OutputValue(const std::string& output, std::string_view key) {
  const std::vector<std::string> values = OutputValues(output, key);
  return values.empty() ? "?" : values.back();
}

void ReportFigure(const std::string& name, double value, const std::string& unit) {
  char text[64];
  // One decimal place: 12.345 becomes "12.3".
  std::snprintf(text, sizeof text, "%.1f", value);
  std::printf("[ measured ] %s: %s %s\n", name.c_str(), text, unit.c_str());
  // Flushing keeps the line in order with output from the test framework.
  std::fflush(stdout);
  ::testing::Test::RecordProperty("measured " + name, std::string(text) + " " + unit);
}

// The path is fixed when the tests are compiled, from ZORKAN_STATION_PATH.
std::string StationPath() { return ZORKAN_STATION_PATH; }
