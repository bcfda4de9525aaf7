// The system facts that Linux itself gives: the kernel's release, the
// memory, and the mounts that hold files.

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "Platform.h"
#include "SystemFacts.h"

namespace {

// Whether the block device major:minor (or its parent disk) is removable.
bool IsRemovableDevice(unsigned major, unsigned minor) {
  std::ostringstream base;
  base << "/sys/dev/block/" << major << ':' << minor;
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream in(base.str() + rel);
    int flag = 0;
    if (in >> flag) return flag == 1;
  }
  return false;
}

}  // namespace

std::int32_t KernelVersionWord() {
  utsname u{};
  if (uname(&u) != 0) return 0;
  return PackVersionWord(u.release);
}

std::int32_t TotalMemSize() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  return SaturatedMemSize(static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
}

std::int32_t DriveTypeOfPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return kDriveUnknown;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // id parent major:minor root mountpoint options [optional...] - fstype source super
    std::istringstream fields(line);
    std::string id, parent, devNo;
    fields >> id >> parent >> devNo;
    unsigned major = 0, minor = 0;
    if (std::sscanf(devNo.c_str(), "%u:%u", &major, &minor) != 2) continue;
    if (makedev(major, minor) != st.st_dev) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string fsType;
    tail >> fsType;
    return DriveTypeOf(fsType, IsRemovableDevice(major, minor));
  }
  return kDriveUnknown;
}
