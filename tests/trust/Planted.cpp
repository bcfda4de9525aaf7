// A library planted in the folder a program starts from, under the names of
// the libraries the program needs. Loaded, it leaves a mark beside itself: a
// line with the process's name in "planted-ran", so that a test can tell that
// the loader searched that folder. Only the C library is used (the file may
// stand in for the C++ library itself).

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

__attribute__((constructor)) void LeaveMark() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LeaveMark), &self) == 0 || self.dli_fname == nullptr) return;
  const char* slash = std::strrchr(self.dli_fname, '/');
  const int folder = slash == nullptr ? 1 : static_cast<int>(slash - self.dli_fname);
  char mark[4096];
  std::snprintf(mark, sizeof mark, "%.*s/planted-ran", folder,
                slash == nullptr ? "." : self.dli_fname);
  char name[64] = "?\n";
  const int comm = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  if (comm >= 0) {
    const ssize_t n = read(comm, name, sizeof name - 1);
    if (n > 0) name[n] = '\0';
    close(comm);
  }
  const int out = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return;
  const ssize_t written = write(out, name, std::strlen(name));
  (void)written;
  close(out);
}

}  // namespace
