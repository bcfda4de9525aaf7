#pragma once
// The measured operations. A case is one of our storage operations and,
// where zlib can do the same work alone, its floor: the least that work
// costs with raw zlib and plain file calls. The ratio of the two is the
// price of our own code.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TCase {
  std::string Name;
  std::function<void()> Ours;
  std::function<void()> Floor{};  // empty for the record store's operations
  std::int64_t Items = 1;         // items handled by one call (keys for the store)
  std::int64_t Bytes = 0;         // bytes handled by one call, 0 when not telling
  std::vector<std::pair<std::string, double>> Sizes{};  // shown beside the times
};

// Every case, built on first use over BenchData().
const std::vector<TCase>& Cases();
