// The file routines of FileIo.h on POSIX systems (Linux): paths are UTF-8
// bytes, passed to the system as they are.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "FileIo.h"

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Opens a new file next to path under a name no other writer uses; it keeps
// the protocol's name as a prefix but never its ".p" ending.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()),
                  counter.fetch_add(1));
    tempPath = path + suffix;
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the folder of path, so that a rename in it survives a power cut.
// A folder that cannot be opened for that because of its rights (write and
// search but no read, as drop-box shares are set up so that participants
// cannot see each other's files) has its file system flushed through file,
// an open file of the same file system, instead; a file system that cannot
// flush folders leaves it to the system. Neither is a failure: the data of
// the file itself is on disk already.
bool SyncFolder(const std::string& path, int file) {
  const int fd = ::open(FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != EACCES && errno != EPERM) return false;
    ::syncfs(file);
    return true;
  }
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == EOPNOTSUPP;
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data) {
  std::string tempPath;
  const int fd = CreateTemporary(path, tempPath);
  if (fd < 0) return false;
  const bool ok =
      WriteAll(fd, data) && ::fsync(fd) == 0 && ::rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return false;
  }
  // The new file is in place: from here on only the folder's flush remains.
  const bool synced = SyncFolder(path, fd);
  ::close(fd);
  return synced;
}

// Whether process pid runs (a zombie has ended: only its parent has not yet
// taken note of it).
bool ProcessRuns(unsigned long pid) {
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat, 4096)) return false;
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

unsigned long ThisProcess() { return static_cast<unsigned long>(::getpid()); }

bool RemoveIfEmpty(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return false;
  return ::unlink(path.c_str()) == 0;
}

bool CreateNewFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::vector<std::string> ListRegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::string path = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    const std::string name = entry->d_name;
    if (::stat((path + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Opened without blocking: a named pipe (or a device) under a bank's or a
// protocol's name would otherwise keep open() waiting for a writer for good.
// Only regular files are kept, and they read as ever once the flag is off.
TReadFile::TReadFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
                   ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0)) {
    ::close(fd_);
    fd_ = -1;
  }
}

TReadFile::~TReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TReadFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool TReadFile::ReadAt(std::int64_t offset, std::size_t size, std::string& out) const {
  if (fd_ < 0 || offset < 0) return false;
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, out.data() + done, size - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == size) return true;
  out.resize(done);
  return false;
}
