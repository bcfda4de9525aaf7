// Every system: the system facts in the form the protocol records them,
// whatever system measured them.
#pragma once

#include <cstdint>

// Total memory in bytes as the 32-bit field of the protocol holds it: the
// unsigned 32-bit count saturated at 4 GiB less one byte, written as a signed
// value. Stations of 2 to 4 GiB so read negative and larger ones -1, exactly
// as the protocols collected from 32-bit stations always did, so that the
// programs that process them read ours the same way.
std::int32_t SaturatedMemSize(std::uint64_t bytes);
