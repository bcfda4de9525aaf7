#pragma once
// The test that the station child walks through (Station.cpp) and that the
// crash tests check the protocol against: what the walk answers at every
// position is known in advance.

#include <cstdint>
#include <string>

#include "storage/Banker.h"

inline constexpr std::int32_t kWalkPassword = 6502;
inline constexpr std::int32_t kWalkTasks = 24;
inline constexpr std::int32_t kWalkHost = 5;
inline constexpr std::int32_t kWalkUser = 17;

// The bank's content for WriteBank: kWalkTasks tasks of one variant each,
// shown in bank order (Exchange 0), no time limit, with options, check boxes
// and a free answer in turn and small pictures. The key of a task at an
// even position is the walk's response to it, so "Mark" at position k is
// k / 2.
TBank WalkBank();

// The response the walk gives at position k to a variant of this kind:
// option (k mod n) + 1; boxes (k mod n) + 1 and ((k + 2) mod n) + 1; the
// free answer 37 k in digits.
std::string WalkResponse(std::int32_t sortId, std::int32_t typeId, std::int32_t k);
