#pragma once
// What a task position of the test window depends on in the protocol: the
// variant shown at the position before and the running totals recorded
// there. The test window reads them from the protocol it is writing; the
// organisers' audit reads them from a protocol it checks, so that both apply
// the same rules to the same values.

#include <cstdint>

#include "Scoring.h"
#include "TaskOrder.h"
#include "storage/Banker.h"
#include "storage/Header.h"

// "Ques", "Mark" and "OurB" of "Clip_%.3d" of position − 1, each 0 when
// absent (the instruction page's section never holds them).
struct TPositionBefore {
  std::int32_t Ques = 0;
  TTotals Totals;
};
TPositionBefore ReadPositionBefore(const TMemFile& store, std::int32_t position);

// The bank number of the task shown at position (1..Counter) and the number
// of its variant, chosen by the task's Choice from what the position before
// recorded. Ques is 0 when the task has no variants.
struct TShown {
  std::int32_t Task = 0;
  std::int32_t Ques = 0;
};
TShown ShownAt(const TBank& bank, const TParticipant& p, std::int32_t position,
               const TPositionBefore& before);

// The same when the task of the position is known already (ShownTasks).
TShown ShownAt(const TBank& bank, const TParticipant& p, std::int32_t position, std::int32_t task,
               const TPositionBefore& before);
