// Every system: the system facts in the protocol's form.

#include "SystemFacts.h"

std::int32_t SaturatedMemSize(std::uint64_t bytes) {
  const std::uint32_t saturated =
      bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
  return static_cast<std::int32_t>(saturated);
}
