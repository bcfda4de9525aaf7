#pragma once
// The final score of a test for school leavers applying to a higher school
// (a bank whose comment holds "11 кл. (абитур.)"): the share of correct
// answers and the points are converted by the subject's row of a table.

#include <array>
#include <cstdint>

// One row per subject code 1..12, 100 thresholds each: non-decreasing,
// ending with 10000. The thresholds are on the key g × 100 + (b mod 100).
using TScoreRow = std::array<std::uint16_t, 100>;
const std::array<TScoreRow, 12>& FinalScoreTable();

// The final score 0..100 for subject code subject, g the percentage of
// correct answers and b the score out of 100: the count of the row's
// leading entries not greater than the key (a b of 100 adds 0, not 100).
// A subject without a row (outside 1..12) has no conversion scale: the score
// b is returned unchanged.
std::int32_t FinalScore(std::int32_t subject, std::int32_t g, std::int32_t b);
