/*
 * Rounds a quotient to the nearest integer by working on unsigned magnitudes and then restoring
 * the sign; MulDiv adds the zero and 32-bit range checks.
 */
#include "MulDiv.h"

#include <limits>

namespace {

std::uint64_t Magnitude(std::int64_t x) {
  // Negating in unsigned arithmetic avoids signed overflow.
  return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
}

}  // namespace

std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
  const std::uint64_t n = Magnitude(num);
  const std::uint64_t d = Magnitude(den);
  std::uint64_t q = n / d;
  const std::uint64_t r = n % d;
  // r ≥ d − r means 2r ≥ d without overflowing 2r: 7 / 2 gives q 3, r 1, so 4, and −7 / 2 gives
  // −4.
  if (r >= d - r) ++q;  // at least half way to the next: away from zero
  const auto result = static_cast<std::int64_t>(q);
  return (num < 0) != (den < 0) ? -result : result;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  // Checked here because RoundDiv must not get 0.
  if (c == 0) return -1;
  const std::int64_t r = RoundDiv(std::int64_t{a} * b, c);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return -1;
  return static_cast<std::int32_t>(r);
}
