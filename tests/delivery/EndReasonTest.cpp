/*
 * Checks how a finished session's facts pick its end reason, the caption shown for each reason,
 * and how those facts are read back from a session store. DecideEndReason is driven with
 * hand-built TResultFacts. ReadResultFacts is driven through a TMemFile filled with the keys a
 * session writes.
 */
#include "delivery/EndReason.h"

#include <gtest/gtest.h>

namespace {

// Sets only the three counters the rules compare. Every other field keeps its default, so a case
// that needs a limit or precision setting changes it through with.
TResultFacts Facts(std::int32_t clip, std::int32_t counter, std::int32_t time) {
  TResultFacts f;
  f.Clip = clip;
  f.Counter = counter;
  f.Time = time;
  return f;
}

}  // namespace

TEST(EndReason, FirstRuleThatHoldsWins) {
  struct Case {
    const char* what;
    TResultFacts facts;
    TEndReason reason;
  };
  // Takes the facts by value, so each case edits its own copy and Facts stays a plain constructor.
  auto with = [](TResultFacts f, auto change) {
    change(f);
    return f;
  };
  const Case cases[] = {
      {"stopped before the first task", Facts(0, 40, 0), TEndReason::Interrupted},
      {"all 40 of 40 done", Facts(41, 40, 0), TEndReason::AllDone},
      {"time exactly at the limit", with(Facts(5, 40, 30 * 60000), [](auto& f) { f.MaxiTime = 30; }),
       TEndReason::Interrupted},
      {"one millisecond past the limit",
       with(Facts(5, 40, 30 * 60000 + 1), [](auto& f) { f.MaxiTime = 30; }), TEndReason::TimeOut},
      {"no limit", Facts(5, 40, 1000000000), TEndReason::Interrupted},
      {"precision comes first",
       with(Facts(41, 40, 99999999),
            [](auto& f) {
              // Here 41 of 40 are done and the time is far past a one-minute limit, yet the result
              // is Completed. So the precision rule is tried before AllDone and TimeOut.
              f.StdError = 10000;
              f.MiniTask = 10;
              f.MaxiTime = 1;
            }),
       TEndReason::Completed},
      {"precision needs more tasks than MiniTask",
       with(Facts(10, 40, 0),
            [](auto& f) {
              // Clip 10 with MiniTask 10 does not end on precision, so this case falls through to
              // Interrupted.
              f.StdError = 10000;
              f.MiniTask = 10;
            }),
       TEndReason::Interrupted},
      {"StdError 0 never ends on precision",
       with(Facts(41, 40, 0), [](auto& f) { f.StdE = -5; }), TEndReason::AllDone},
      {"a huge limit does not wrap round",
       with(Facts(5, 40, 2000000000), [](auto& f) { f.MaxiTime = 40000; }),
       TEndReason::Interrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecideEndReason(c.facts), c.reason);
  }
}

TEST(EndReason, TextsAreTheResultPageCaptions) {
  EXPECT_STREQ(EndReasonText(TEndReason::Completed), "Сеанс тестирования завершен");
  EXPECT_STREQ(EndReasonText(TEndReason::AllDone), "Выполнены все задания");
  EXPECT_STREQ(EndReasonText(TEndReason::TimeOut), "Исчерпан лимит времени");
  EXPECT_STREQ(EndReasonText(TEndReason::Interrupted), "Сеанс тестирования прерван");
}

TEST(ResultFacts, ReadsTheLastFinishedTaskAndDefaults) {
  TMemFile s;
  // An empty store already yields StdE 10000, a default rather than zero.
  EXPECT_EQ(ReadResultFacts(s).StdE, 10000);
  s.WriteInteger("Bank", "Counter", 40);
  s.WriteInteger("Info", "Clip", 13);
  s.WriteInteger("Info", "Time", 119999);
  // With Clip 13 the Mark and Ball come from Clip_012, the section one below Clip with a
  // three-digit number. The 99 under Clip_013 must be ignored.
  s.WriteInteger("Clip_012", "Mark", 9);
  s.WriteInteger("Clip_012", "Ball", 31);
  s.WriteInteger("Clip_013", "Mark", 99);
  const TResultFacts f = ReadResultFacts(s);
  EXPECT_EQ(f.Counter, 40);
  EXPECT_EQ(f.Clip, 13);
  EXPECT_EQ(f.Time, 119999);
  EXPECT_EQ(f.Mark, 9);
  EXPECT_EQ(f.Ball, 31);
  EXPECT_EQ(f.StdE, 10000);
}

TEST(ResultFacts, ClipOneLooksUpTheMissingRecordOfTaskZero) {
  TMemFile s;
  s.WriteInteger("Info", "Clip", 1);
  s.WriteInteger("Clip_001", "Mark", 5);
  s.WriteInteger("Clip_000", "Ball", 0);
  // Clip 1 points at Clip_000, which holds only Ball, so Mark falls back to 0 and the 5 in
  // Clip_001 stays unread.
  const TResultFacts f = ReadResultFacts(s);
  EXPECT_EQ(f.Mark, 0);
  EXPECT_EQ(f.Ball, 0);
}
