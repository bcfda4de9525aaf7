// Linux: the system facts of a Linux station, in the form the protocol
// records them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kernel's release ("6.1.0-18-amd64") packed as a version word: low byte
// major, next byte minor, high word the patch level.
std::int32_t PackVersionWord(std::string_view release);
std::int32_t KernelVersionWord();

// Total memory in bytes, as SaturatedMemSize (SystemFacts.h) records it.
std::int32_t TotalMemSize();

// Drive type of a mount, from its file system type and whether its block
// device is removable.
std::int32_t DriveTypeOf(std::string_view fsType, bool removable);
// Drive type of the mount that holds path (0 when it cannot be told).
std::int32_t DriveTypeOfPath(const std::string& path);
