/*
 * Checks the table that turns a score into a final score, and the lookup over it. Each of the
 * twelve subject rows holds 100 non-decreasing thresholds ending in 10000. FinalScore builds a key
 * from its two scores and counts how many thresholds of the subject's row do not exceed that key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "delivery/FinalScore.h"

namespace {

// Copies n entries starting at index from, so part of a row can be compared with a short expected
// list.
std::vector<std::uint16_t> Slice(const TScoreRow& row, std::size_t from, std::size_t n) {
  return {row.begin() + from, row.begin() + from + n};
}

}  // namespace

TEST(FinalScoreTable, RowsAreNonDecreasingScalesEndingInTenThousand) {
  const auto& table = FinalScoreTable();
  for (std::size_t s = 0; s < table.size(); ++s) {
    SCOPED_TRACE(testing::Message() << "subject " << s + 1);
    EXPECT_GT(table[s][0], 0);
    // ASSERT ends the test at the first step down instead of reporting every later entry as well.
    for (std::size_t i = 1; i < table[s].size(); ++i) ASSERT_LE(table[s][i - 1], table[s][i]) << i;
    EXPECT_EQ(table[s].back(), 10000);
  }
}

TEST(FinalScoreTable, KnownRows) {
  const auto& table = FinalScoreTable();
  for (std::size_t s : {9u, 10u})
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(table[s][i], 100 * (i + 1));
  EXPECT_EQ(Slice(table[0], 0, 10),
            (std::vector<std::uint16_t>{67, 134, 201, 201, 201, 402, 403, 703, 703, 703}));
  EXPECT_EQ(Slice(table[0], 95, 5), (std::vector<std::uint16_t>{9694, 9695, 9897, 9898, 10000}));
  EXPECT_EQ(Slice(table[11], 0, 10),
            (std::vector<std::uint16_t>{118, 236, 355, 473, 591, 709, 827, 945, 1064, 1182}));
  EXPECT_EQ(Slice(table[11], 95, 5), (std::vector<std::uint16_t>{9696, 9796, 9897, 9949, 10000}));
}

TEST(FinalScore, CountsTheThresholdsUpToTheKey) {
  struct Case {
    std::int32_t subject, g, b, want;
  };
  // The key is 100 g plus b, with a b of 100 adding 0. For subject 1 with g 2 and b 1 the key is
  // 201, and row 1 holds five thresholds up to 201 (67, 134, 201, 201, 201), so the result is 5.
  // Rows 10 and 11 step by 100, so there the result is g.
  const Case cases[] = {
      {10, 33, 33, 33}, {11, 67, 67, 67},  {10, 0, 0, 0},      {10, 0, 99, 0}, {10, 1, 0, 1},
      {1, 33, 33, 42},  {1, 50, 50, 51},   {1, 100, 100, 100}, {1, 0, 66, 0},  {1, 0, 67, 1},
      {1, 2, 1, 5},     {1, 99, 97, 99},   {12, 0, 17, 0},     {12, 1, 18, 1}, {12, 99, 49, 99},
      {12, 99, 48, 98}, {10, 33, 100, 33},  // a score of 100 adds 0 to the key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "subject " << c.subject << ", g " << c.g << ", b " << c.b);
    EXPECT_EQ(FinalScore(c.subject, c.g, c.b), c.want);
  }
}

TEST(FinalScore, AllRightGivesHundredInEveryRow) {
  for (std::int32_t s = 1; s <= 12; ++s)
    for (std::int32_t b : {0, 37, 99, 100}) EXPECT_EQ(FinalScore(s, 100, b), 100) << s << " " << b;
}

TEST(FinalScore, SubjectWithoutARowKeepsTheScore) {
  // Outside subjects 1 to 12 there is no row and b comes back unchanged: 50 and 71 give 71.
  for (std::int32_t s : {0, -1, 13, 1000}) {
    EXPECT_EQ(FinalScore(s, 33, 33), 33);
    EXPECT_EQ(FinalScore(s, 100, 100), 100);
    EXPECT_EQ(FinalScore(s, 50, 71), 71);
  }
}
