#include "SystemFacts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Platform.h"

namespace {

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

}  // namespace

std::int32_t PackVersionWord(std::string_view release) {
  const int major = LeadingNumber(release);
  const int minor = LeadingNumber(release);
  const int patch = LeadingNumber(release);
  const std::uint32_t word = static_cast<std::uint32_t>(major & 0xFF) |
                             static_cast<std::uint32_t>(minor & 0xFF) << 8 |
                             static_cast<std::uint32_t>(patch & 0x7FFF) << 16;
  return static_cast<std::int32_t>(word);
}

std::int32_t SaturatedMemSize(std::uint64_t bytes) {
  const std::uint32_t saturated = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
  return static_cast<std::int32_t>(saturated);
}

std::int32_t DriveTypeOf(std::string_view fsType, bool removable) {
  if (IsOneOf(fsType, {"tmpfs", "ramfs"})) return kDriveRamDisk;
  if (IsOneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p",
                       "afs", "ceph", "glusterfs"}))
    return kDriveRemote;
  if (IsOneOf(fsType, {"iso9660", "udf"})) return kDriveCdRom;
  if (fsType.empty()) return kDriveUnknown;
  return removable ? kDriveRemovable : kDriveFixed;
}
