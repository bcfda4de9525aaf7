#pragma once
// System facts of a Linux station, in the form the protocol records them.

#include <cstdint>
#include <string>
#include <string_view>

// The kernel's release ("6.1.0-18-amd64") packed as a version word: low byte
// major, next byte minor, high word the patch level.
std::int32_t PackVersionWord(std::string_view release);
std::int32_t KernelVersionWord();

// Total memory in bytes as the 32-bit field of the protocol holds it: the
// unsigned 32-bit count saturated at 4 GiB less one byte, written as a signed
// value. Stations of 2 to 4 GiB so read negative and larger ones -1, exactly
// as the protocols collected from 32-bit stations always did, so that the
// programs that process them read ours the same way.
std::int32_t SaturatedMemSize(std::uint64_t bytes);
std::int32_t TotalMemSize();

// Drive type of a mount, from its file system type and whether its block
// device is removable.
std::int32_t DriveTypeOf(std::string_view fsType, bool removable);
// Drive type of the mount that holds path (0 when it cannot be told).
std::int32_t DriveTypeOfPath(const std::string& path);
