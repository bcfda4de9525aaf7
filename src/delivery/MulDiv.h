#pragma once
// Ratios of whole numbers rounded to the nearest whole number, halves away
// from zero: the rounding of every score and percentage of the test.

#include <cstdint>

// num ÷ den rounded to the nearest integer, halves away from zero. den must
// not be 0, and num must not be the least 64-bit value; callers hold
// products of 32-bit values, far inside that.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den);

// a × b ÷ c with the product in 64 bits, rounded as RoundDiv. Gives −1 when
// c is 0 or the result does not fit a 32-bit integer, as the Windows routine
// of that name does, so that stations on either platform record the same.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
