/*
 * Checks the session clock built on a 32-bit millisecond tick count. The time used is the tick now
 * minus a base, so it survives the counter wrapping. ClockTick combines the time used with the
 * limit to give the caption, whether time is up and whether an autosave is due. A limit in minutes
 * counts down, while zero or a negative limit counts up.
 */
#include <gtest/gtest.h>

#include "delivery/SessionClock.h"

namespace {

constexpr std::uint32_t kMinute = 60000;

}  // namespace

TEST(ClockCaption, HoursMinutesSecondsWithoutWrappingHours) {
  struct Case {
    std::int64_t shown;
    const char* want;
  };
  // The caption truncates to whole seconds and lets hours pass 24 and 99: 4294967295 ms is 1193 h
  // 2 min 47 s.
  const Case cases[] = {
      {0, "Время 00:00:00"},
      {999, "Время 00:00:00"},
      {1000, "Время 00:00:01"},
      {30 * std::int64_t{kMinute}, "Время 00:30:00"},
      {3599999, "Время 00:59:59"},
      {3600000, "Время 01:00:00"},
      {86400000, "Время 24:00:00"},
      {100 * 3600000LL, "Время 100:00:00"},
      {4294967295LL, "Время 1193:02:47"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClockCaption(c.shown), c.want) << c.shown;
}

TEST(ShownTime, CountsDownWithALimitAndUpWithout) {
  struct Case {
    std::uint32_t used;
    std::int32_t maxiTime;
    std::int64_t want;
  };
  // 100000 minutes is 6000000000 ms, past 32 bits, so the shown time is 64-bit. Past the limit the
  // countdown stops at 0 instead of going negative.
  const Case cases[] = {
      {0, 30, 30 * kMinute},
      {12 * kMinute, 30, 18 * kMinute},
      {29 * kMinute + 59500, 30, 500},
      {30 * kMinute, 30, 0},
      {30 * kMinute + 1, 30, 0},
      {4000000000u, 30, 0},
      {0, 0, 0},
      {12 * kMinute, 0, 12 * kMinute},
      {4000000000u, 0, 4000000000LL},
      {5000, -10, 5000},  // a negative limit is no limit: count up
      {5000, 100000, 100000LL * kMinute - 5000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShownTime(c.used, c.maxiTime), c.want) << c.used << " of " << c.maxiTime;
}

TEST(TimeIsUp, OnlyPastALimit) {
  struct Case {
    std::uint32_t used;
    std::int32_t maxiTime;
    bool want;
  };
  // Time is up only strictly past the limit, so exactly 30 minutes is not yet over.
  const Case cases[] = {
      {30 * kMinute, 30, false},   {30 * kMinute + 1, 30, true}, {4294967295u, 30, true},
      {4294967295u, 0, false},     {4294967295u, -5, false},     {0, 1, false},
      {2000000000u, 40000, false},  // 40000 minutes must not wrap round to a small limit
      {2400000001u, 40000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeIsUp(c.used, c.maxiTime), c.want) << c.used << " of " << c.maxiTime;
}

TEST(SessionClock, TickCountWrapIsAbsorbed) {
  const std::uint32_t nearTop = 4294967000u;
  // Unsigned subtraction wraps: 704 − 4294967000 is 1000 modulo 2 to the 32.
  EXPECT_EQ(UsedTime(704, nearTop), 1000u);
  // Resumed with 12 minutes used, 100 ms after the tick count wrapped.
  const std::uint32_t base = ClockBase(100, 12 * kMinute);
  // The base itself wraps below zero, so subtracting it from the tick count restores 12 minutes.
  EXPECT_EQ(base, 100u - 12 * kMinute);
  EXPECT_EQ(UsedTime(100, base), 12 * kMinute);
  EXPECT_EQ(UsedTime(1100, base), 12 * kMinute + 1000);
  EXPECT_EQ(ClockBase(5000, 0), 5000u);
  EXPECT_EQ(ClockBase(5000, -300), 5000u);  // a damaged negative time counts as none
}

TEST(AutosaveDue, AfterMoreThanAMinute) {
  // Exactly 60000 ms since the last save is not enough; 60001 is.
  EXPECT_FALSE(AutosaveDue(70000, 10000));
  EXPECT_TRUE(AutosaveDue(70001, 10000));
  EXPECT_FALSE(AutosaveDue(59000, 4294967000u));  // 59296 ms across the wrap
  EXPECT_TRUE(AutosaveDue(61000, 4294967000u));
}

TEST(ClockTick, ShowsWritesAndDecides) {
  // Resumed at 12 minutes of 30.
  const std::uint32_t now = 5000;
  const std::uint32_t base = ClockBase(now, 12 * kMinute);
  TClockTick t = ClockTick(now, base, now, 30);
  EXPECT_EQ(t.Used, 12 * kMinute);
  EXPECT_EQ(t.Caption, "Время 00:18:00");
  EXPECT_FALSE(t.TimeUp);
  EXPECT_FALSE(t.Autosave);

  // One minute and 1 ms later, 13:00.001 is used and 16:59.999 remain, which the caption truncates
  // to 16:59.
  t = ClockTick(now + kMinute + 1, base, now, 30);
  EXPECT_EQ(t.Caption, "Время 00:16:59");
  EXPECT_TRUE(t.Autosave);

  // Past the limit the test ends; the save that goes with it replaces the autosave.
  t = ClockTick(base + 30 * kMinute + 1, base, now, 30);
  EXPECT_EQ(t.Caption, "Время 00:00:00");
  EXPECT_TRUE(t.TimeUp);
  EXPECT_FALSE(t.Autosave);

  // Without a limit the clock counts up and time is never up, and the autosave falls due because
  // the last save was at base.
  t = ClockTick(base + 100 * 60 * kMinute, base, base, 0);
  EXPECT_EQ(t.Caption, "Время 100:00:00");
  EXPECT_FALSE(t.TimeUp);
  EXPECT_TRUE(t.Autosave);
}
