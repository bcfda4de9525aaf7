#pragma once
// What "Далее" on a task records: whether the response was right, the
// running count of correct answers, the points earned and obtainable, and
// the score out of 100. All totals run over positions 1 to the current one.

#include <cstdint>
#include <string_view>
#include <vector>

#include "TaskOrder.h"
#include "storage/Banker.h"

// Points a right answer to a variant of task is worth by the task's Weight:
// 1 one point, 2 the variant's difficulty 100 − Param0, any other none.
// ques may be null (no such variant): then a Weight 2 task is worth nothing.
std::int64_t TaskWorth(const TTask& task, const TQues* ques);

// Points obtainable over the whole order of the participant's tasks, with
// each task's variant chosen as if every earlier task had been answered
// right (MaxB), and over positions 1 to position only (TopB).
struct TMaximum {
  std::int32_t TopB = 0;
  std::int32_t MaxB = 0;
};
TMaximum MaximumPoints(const TBank& bank, const TParticipant& p, std::int32_t position);

// The same for every position at once: element i − 1 is the TopB of position
// i (1..Counter), so the last is the MaxB. One pass over the order, for
// readers of whole protocols that need every position's figure.
std::vector<std::int32_t> ObtainableByPosition(const TBank& bank, const TParticipant& p);

// Whether the bank's comment asks for the final score of school leavers
// ("11 кл. (абитур.)", Windows-1251 bytes, case-sensitive).
bool ConvertsToFinalScore(std::string_view comment);

// The running totals recorded for the task before ("Mark" and "OurB" of
// "Clip_%.3d" of position − 1; 0 when absent).
struct TTotals {
  std::int32_t Mark = 0;
  std::int32_t OurB = 0;
};

// The figures recorded for a task, in the order they are written.
struct TScore {
  std::int32_t Comp = 0;  // 1 when the response matched the key
  std::int32_t Mark = 0;  // correct answers
  std::int32_t OurB = 0;  // points earned
  std::int32_t TopB = 0;  // points obtainable up to this position
  std::int32_t MaxB = 0;  // points obtainable in the whole test
  std::int32_t Ball = 0;  // score out of 100, or the final score
};

// Evaluates response to variant ques of task, shown at position (1..Counter),
// given the totals of the task before. Totals saturate at the bounds of a
// 32-bit integer instead of wrapping.
TScore EvaluateTask(const TBank& bank, const TParticipant& p, std::int32_t position,
                    const TTask& task, const TQues& ques, std::string_view response,
                    const TTotals& before);

// The same with the points obtainable (TopB and MaxB of position) already
// known, as MaximumPoints gives them.
TScore ScoreTask(const TBank& bank, const TParticipant& p, std::int32_t position,
                 const TTask& task, const TQues& ques, std::string_view response,
                 const TTotals& before, const TMaximum& maximum);
