/*
 * Checks the text FormatFigure builds for a value out of a total: nothing when show is false, the
 * bare value, or value, total and percentage. Numbers are padded either with zeros or with tabs.
 * Each row of the table is one call, named by its value, total and mode in the failure trace.
 */
#include <gtest/gtest.h>

#include <limits>

#include "delivery/Figure.h"

TEST(FormatFigure, Texts) {
  struct Case {
    std::int32_t total, value;
    bool show, ratio, tabs;
    const char* want;
  };
  // kMax and kMin show the percentage is worked out beyond 32 bits: kMax of 1 prints
  // 214748364700%, and kMin of −1 gives a positive percentage.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {40, 12, false, true, true, ""},
      {40, 12, false, false, false, ""},
      {40, 12, true, true, false, "012 из 040  ( 030% )"},
      {40, 40, true, true, false, "040 из 040  ( 100% )"},
      {3, 1, true, true, false, "001 из 003  ( 033% )"},
      {3, 2, true, true, false, "002 из 003  ( 067% )"},
      {8, 1, true, true, false, "001 из 008  ( 013% )"},
      {8, -1, true, true, false, "-001 из 008  ( -013% )"},
      {0, 5, true, true, false, "005 из 000  ( 000% )"},
      {0, 0, true, true, false, "000 из 000  ( 000% )"},
      {30, 1, true, false, false, "001"},
      {30, -5, true, false, false, "-005"},
      {30, 12345, true, false, false, "12345"},
      {1, kMax, true, true, false, "2147483647 из 001  ( 214748364700% )"},
      {-1, kMin, true, true, false, "-2147483648 из -001  ( 214748364800% )"},
      {40, 12, true, true, true, "\t12\tиз\t\t40\t\t(\t\t30%\t)"},
      {100, 100, true, true, true, "100\tиз\t100\t\t(\t100%\t)"},
      {0, 0, true, false, true, "\t\t0"},
      {0, 100, true, false, true, "100"},
      {0, 10, true, false, true, "\t10"},
      {0, 1005, true, false, true, "1005"},
      {0, -5, true, false, true, "-\t\t5"},
      {0, 0, true, true, true, "\t\t0\tиз\t\t\t0\t\t(\t\t\t0%\t)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.total << (c.ratio ? " ratio" : "")
                                    << (c.tabs ? " tabs" : ""));
    // In tab mode each digit missing below three is written as a tab where zero mode writes 0. So
    // 12 becomes a tab then 12, 0 becomes two tabs then 0, and −5 keeps its sign before the tabs.
    EXPECT_EQ(FormatFigure(c.total, c.value, c.show, c.ratio, c.tabs), c.want);
  }
}
