#pragma once
// Which variant of a task a participant gets: by participant, the same
// number as the task before, or adaptive to the correct answers so far. Every
// choice is a function of the participant and the answers, so a resumed
// session gets the same variants again.

#include <cstdint>

#include "TaskOrder.h"
#include "storage/Banker.h"

// |sin x| of x radians in 80-bit extended precision. On x86-64 it is the
// FPU's own sine instruction, so that every x86 station makes the same
// choice bit for bit (a library sine differs from it by up to about 1e-11
// for x near 2^32, which moves a choice when w × n lies that close to a
// whole number); elsewhere the library's long double sine.
long double AbsSine(std::uint32_t x);

// A number 1..count for the task with bank number task; neighbouring
// participants get different numbers. 0 when count is below 1.
std::int32_t VariantByParticipant(const TParticipant& p, std::int32_t count, std::int32_t task);

// The variant (1..number of variants) of a task whose Choice is 2 whose
// difficulty (100 − Param0) best fits the share of correct answers: mark
// correct answers before the task at position. taskNo is the task's bank
// number. 0 when the task has no variants.
std::int32_t AdaptiveVariant(const TParticipant& p, std::int32_t mark, std::int32_t position,
                             std::int32_t taskNo, const TTask& task);

// The variant shown for the task with bank number taskNo at position, by the
// task's Choice: 1 keeps previousQues, the variant number of the task shown
// before (0 when none), when the task has such a variant; 2 is adaptive with
// previousMark, the correct answers before; otherwise by participant. 0 when
// the task has no variants.
std::int32_t ShownVariant(const TParticipant& p, std::int32_t taskNo, const TTask& task,
                          std::int32_t position, std::int32_t previousQues,
                          std::int32_t previousMark);
