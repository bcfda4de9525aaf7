#pragma once
// The order in which a participant meets the tasks when the bank asks for an
// order of each participant's own ("Exchange" not 0). The order is a function
// of the subject code, the station and the participant, so a resumed session
// gets it again.

#include <cstdint>
#include <vector>

#include "storage/Banker.h"

// Who takes the test, as the task order and the variant choice see it.
struct TParticipant {
  std::int32_t Subject = 0;  // the bank's subject code
  std::int32_t Host = 0;     // station number
  std::int32_t User = 0;     // participant number
};

// The bank number (1..count) of the task shown at position 1..count. For
// every count up to 1024 the positions 1..count give every task once. 0 when
// count or position is below 1.
std::int32_t TaskForPosition(const TParticipant& p, std::int32_t count, std::int32_t position);

// The task that follows task previous in the same order: starting from the
// task for position 1 and applying this k − 1 times gives the task for
// position k. 0 when count is below 1.
std::int32_t NextTask(const TParticipant& p, std::int32_t count, std::int32_t previous);

// The bank number of the task shown at position: the participant's own order
// when the bank's Exchange is not 0, bank order otherwise.
std::int32_t ShownTask(const TBank& bank, const TParticipant& p, std::int32_t position);

// ShownTask of every position 1..Counter (element k − 1 for position k), in
// one pass of the order, for readers of whole protocols.
std::vector<std::int32_t> ShownTasks(const TBank& bank, const TParticipant& p);
