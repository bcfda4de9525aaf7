// Linux: the system facts that Linux itself gives (the kernel's release, the
// memory, and the mounts that hold files) and how the protocol records them.

#include "LinuxFacts.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "platform/Platform.h"
#include "platform/SystemFacts.h"

namespace {

// Reads the decimal digits at the front of text, then drops them and one dot after them, so
// successive calls walk "6.1.0-18-amd64" as 6, 1 and 0. Digits stop being taken once the value
// reaches 100000, which keeps it from overflowing an int. Text that does not start with a digit
// gives 0 and is left as it was.
int LeadingNumber(std::string_view& text) {
  int value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
    value = value * 10 + (text[i++] - '0');
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '.') text.remove_prefix(1);
  return value;
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Whether the block device major:minor (or its parent disk) is removable.
bool IsRemovableDevice(unsigned major, unsigned minor) {
  std::ostringstream base;
  base << "/sys/dev/block/" << major << ':' << minor;
  // The partition's own flag is tried first, then the parent disk's one directory up. The first
  // file that yields an integer decides, and a device with neither file counts as not removable.
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream in(base.str() + rel);
    int flag = 0;
    if (in >> flag) return flag == 1;
  }
  return false;
}

}  // namespace

// Example: "5.15.90" gives 5 | 15 << 8 | 90 << 16 = 0x005A0F05. The patch is masked to 15 bits, so
// the word's sign bit always stays clear.
std::int32_t PackVersionWord(std::string_view release) {
  const int major = LeadingNumber(release);
  const int minor = LeadingNumber(release);
  const int patch = LeadingNumber(release);
  const std::uint32_t word = static_cast<std::uint32_t>(major & 0xFF) |
                             static_cast<std::uint32_t>(minor & 0xFF) << 8 |
                             static_cast<std::uint32_t>(patch & 0x7FFF) << 16;
  return static_cast<std::int32_t>(word);
}

std::int32_t KernelVersionWord() {
  utsname u{};
  // A failing uname gives 0.
  if (uname(&u) != 0) return 0;
  return PackVersionWord(u.release);
}

std::int32_t TotalMemSize() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes. The product is taken in 64 bits, so 8 GiB does not
  // wrap before SaturatedMemSize records it.
  return SaturatedMemSize(static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
}

std::int32_t DriveTypeOf(std::string_view fsType, bool removable) {
  // The order matters: the known file system types decide first, and for them removable is
  // ignored. An empty type is unknown, and any other type is fixed or removable by its device's
  // flag.
  if (IsOneOf(fsType, {"tmpfs", "ramfs"})) return kDriveRamDisk;
  if (IsOneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs",
                       "ceph", "glusterfs"}))
    return kDriveRemote;
  if (IsOneOf(fsType, {"iso9660", "udf"})) return kDriveCdRom;
  if (fsType.empty()) return kDriveUnknown;
  return removable ? kDriveRemovable : kDriveFixed;
}

std::int32_t DriveTypeOfPath(const std::string& path) {
  struct stat st {};
  // A path that cannot be stat'ed gives kDriveUnknown.
  if (stat(path.c_str(), &st) != 0) return kDriveUnknown;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // id parent major:minor root mountpoint options [optional...] - fstype source super
    std::istringstream fields(line);
    std::string id, parent, devNo;
    fields >> id >> parent >> devNo;
    unsigned major = 0, minor = 0;
    // The mount whose major:minor equals the path's st_dev is taken, and the first such line
    // decides.
    if (std::sscanf(devNo.c_str(), "%u:%u", &major, &minor) != 2) continue;
    if (makedev(major, minor) != st.st_dev) continue;
    // The file system type follows " - ", because the optional fields before it vary in number.
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string fsType;
    tail >> fsType;
    return DriveTypeOf(fsType, IsRemovableDevice(major, minor));
  }
  // No matching mount gives kDriveUnknown.
  return kDriveUnknown;
}
