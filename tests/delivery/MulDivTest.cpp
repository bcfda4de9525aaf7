/*
 * Checks MulDiv, which forms a times b in 64 bits, divides by c and rounds halves away from zero.
 * RoundDiv applies the same rounding to a 64-bit numerator. A zero divisor or a result outside 32
 * bits yields −1.
 */
#include <gtest/gtest.h>

#include <limits>

#include "delivery/MulDiv.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

}  // namespace

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    std::int32_t a, b, c, want;
  };
  // Signs follow the usual rule and halves go outward: 7 over −2 is −3.5 and gives −4, while 99
  // over 200 is 0.495 and gives 0.
  const Case cases[] = {
      {100, 1, 3, 33},   {100, 2, 3, 67},    {100, 1, 8, 13},   {-100, 1, 8, -13},
      {100, -1, 8, -13}, {-100, -1, 8, 13},  {100, 1, -8, -13}, {1, 1, 2, 1},
      {-1, 1, 2, -1},    {7, 1, -2, -4},     {5, 1, 4, 1},      {100, 3, 3, 100},
      {0, 12345, 7, 0},  {100, 33, 100, 33}, {3, 5, 1, 15},     {99, 1, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want);
  }
}

TEST(MulDiv, ProductDoesNotOverflow) {
  EXPECT_EQ(MulDiv(kMax, kMax, kMax), kMax);
  EXPECT_EQ(MulDiv(kMin, kMin, kMin), kMin);
  EXPECT_EQ(MulDiv(100, 2000000000, 1000000000), 200);
  EXPECT_EQ(MulDiv(kMax, 2, 4), 1073741824);  // 1073741823.5 rounds up
}

TEST(MulDiv, DivisorZeroOrResultBeyond32BitsGivesMinusOne) {
  EXPECT_EQ(MulDiv(100, 5, 0), -1);
  EXPECT_EQ(MulDiv(0, 0, 0), -1);
  // kMax times 2 and kMin times −1 fall outside 32 bits, yet kMin times 1 fits and comes back as
  // itself.
  EXPECT_EQ(MulDiv(kMax, 2, 1), -1);
  EXPECT_EQ(MulDiv(kMin, -1, 1), -1);
  EXPECT_EQ(MulDiv(kMin, 1, 1), kMin);
}

TEST(RoundDiv, HandlesProductsOf32BitValues) {
  const std::int64_t big = std::int64_t{kMax} * kMax;
  EXPECT_EQ(RoundDiv(big, kMax), kMax);
  EXPECT_EQ(RoundDiv(-big, kMax), -std::int64_t{kMax});
  EXPECT_EQ(RoundDiv(big, 2), big / 2 + 1);  // big is odd: a half, rounded up
  EXPECT_EQ(RoundDiv(-big, 2), -(big / 2 + 1));
  // kMin squared is 2 to the 62, which fits in 64 bits, so dividing it by −1 stays exact.
  EXPECT_EQ(RoundDiv(std::int64_t{kMin} * kMin, -1), -(std::int64_t{1} << 62));
}
