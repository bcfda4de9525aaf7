// The parts of the test kit that use the system's own calls: Linux.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestKit.h"

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorkan-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // Folders a test made unlistable (drop boxes) are opened up to be removed.
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
    if (entry.is_directory(ec)) chmod(entry.path().c_str(), 0700);
  std::filesystem::remove_all(path_, ec);
}

bool TrueWithinMemory(std::size_t megabytes, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const rlimit limit{megabytes << 20, megabytes << 20};
    setrlimit(RLIMIT_AS, &limit);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

TOtherUser::TOtherUser() {
  if (geteuid() != 0) return;
  switched_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
  if (!switched_) ADD_FAILURE() << "cannot take another user's rights";
}

TOtherUser::~TOtherUser() {
  if (!switched_) return;
  if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
}

std::string MakeDropBox(const TTempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  const bool root = geteuid() == 0;
  // The other user must be able to pass through the test's own folder.
  if (root && chmod(dir.Path().c_str(), 0711) != 0) ADD_FAILURE() << "chmod " << dir.Path();
  if (mkdir(path.c_str(), 0700) != 0 || chmod(path.c_str(), root ? 0733 : 0333) != 0)
    ADD_FAILURE() << "cannot make " << path;
  return path;
}
