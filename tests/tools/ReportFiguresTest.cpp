// The report's figures from small hand-made days of protocols; every
// expected figure is worked out by hand in the comments beside it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/ReportFigures.h"

namespace {

// A position as the audit reviews it: task, variant, left with "Далее"
// (answered), right, seconds (-1 when seen more than once).
TPositionReview At(std::int32_t task, std::int32_t ques, bool answered, bool right = false,
                   std::int32_t seconds = -1) {
  TPositionReview p;
  p.Task = task;
  p.Ques = ques;
  p.Answered = answered;
  p.Comp = right ? 1 : 0;
  p.Seconds = seconds;
  return p;
}

constexpr std::int32_t kTasks = 4;

// A loaded protocol of this test, without disagreements: all kTasks done
// when done, else stopped at the third position with no time limit.
TProtocolRow Row(const std::string& name, std::int32_t ball, std::vector<TPositionReview> seen,
                 const std::string& day = "", bool done = true) {
  TProtocolRow r;
  r.Name = name;
  r.Loaded = true;
  r.Facts.Counter = kTasks;
  r.Facts.Clip = done ? kTasks + 1 : 3;
  r.Facts.Ball = ball;
  r.Day = day;
  r.Positions = std::move(seen);
  return r;
}

// A day of eight protocols of a test of four tasks. Counted: A, B, C, D, H.
// E disagrees with its bank, F did not load, G is of another test: their
// figures (E's 90 on 2026.05.01, its right answer to task 1) count nowhere.
std::vector<TProtocolRow> Day() {
  TProtocolRow e = Row("E", 90, {At(1, 1, true, true, 5)}, "2026.05.01");
  e.Disagreements = 2;
  TProtocolRow f;
  f.Name = "F";
  TProtocolRow g = Row("G", 80, {At(1, 1, true, true, 5)}, "2026.05.02");
  g.OtherTest = true;
  return {
      Row("A", 100, {At(1, 1, true, true, 30), At(2, 1, true, true, 40), At(3, 2, true, true, 50)},
          "2026.05.20"),
      Row("B", 67, {At(2, 2, true, true, 20), At(1, 1, true, false, 35), At(3, 1, true, true)},
          "2026.05.21"),
      Row("C", 33, {At(1, 2, true, true, 25), At(3, 1, true, false, 60), At(2, 1, true, false, 45)},
          "2026.05.20"),
      Row("D", 0, {At(3, 2, true, false, 10), At(1, 1, true, false, 20), At(2, 1, false)},
          "2026.05.19", false),
      e,
      f,
      g,
      // Ties with C and comes after it; a task no bank has is not counted.
      Row("H", 33, {At(1, 1, true, true, 31), At(2, 1, false), At(9, 1, true, true, 7)}, "", false),
  };
}

TEST(ReportFigures, RowsAreCountedAndLeftOutByTheirAudit) {
  const TReportFigures f = ComputeReportFigures(kTasks, Day());
  ASSERT_EQ(f.Rows.size(), 8u);
  EXPECT_EQ(f.Rows[5].Name, "F");                       // in the order given
  EXPECT_EQ(f.Ours, 6);                                 // A B C D E H
  EXPECT_EQ(f.Done, 4);                                 // A B C E; D and H stopped
  EXPECT_EQ(f.Flagged, 3);                              // E F G
  EXPECT_EQ(f.LeftOut, (std::vector<std::size_t>{4}));  // E
  EXPECT_EQ(f.FirstDay, "2026.05.19");                  // D; E's earlier day is not counted
  EXPECT_EQ(f.LastDay, "2026.05.21");                   // B
  // A 100 and D 0 at the ends, C and H 33, B 67; E's 90 is not there.
  EXPECT_EQ(f.Bins, (std::array<int, 10>{1, 0, 0, 2, 0, 0, 1, 0, 0, 1}));
  // By score, C before H as they came: A B C H D; a third of five is one.
  EXPECT_EQ(f.Ranked, (std::vector<std::size_t>{0, 1, 2, 7, 3}));
  EXPECT_EQ(f.Third, 1u);
}

TEST(ReportFigures, TasksAreCountedByVariantAndTheHardestComesFirst) {
  const TReportFigures f = ComputeReportFigures(kTasks, Day());
  const struct {
    std::int32_t task;
    int seen;
    TTally all;
    std::map<std::int32_t, std::pair<int, int>> variants;  // right, answered
    std::optional<std::int64_t> average;
    TTally strong, weak;  // A and D
    std::optional<double> discrimination;
  } want[] = {
      // 2 right of 4: A v2 right, B v1 right, C v1 wrong, D v2 wrong; B's
      // time is unknown: (50 + 60 + 10) / 3 = 40.
      {3, 4, {4, 2}, {{1, {1, 2}}, {2, {1, 2}}}, 40, {1, 1}, {1, 0}, 1.0},
      // 3 right of 5 (A, C, H); (30 + 35 + 25 + 20 + 31) / 5 = 28.2.
      {1, 5, {5, 3}, {{1, {2, 4}}, {2, {1, 1}}}, 28, {1, 1}, {1, 0}, 1.0},
      // 2 right of 3, D and H saw it only; (40 + 20 + 45) / 3 = 35. D did
      // not answer it: no share for the weakest third.
      {2, 5, {3, 2}, {{1, {1, 2}}, {2, {1, 1}}}, 35, {1, 1}, {0, 0}, std::nullopt},
      // Nobody saw it: last.
      {4, 0, {0, 0}, {}, std::nullopt, {0, 0}, {0, 0}, std::nullopt},
  };
  ASSERT_EQ(f.Tasks.size(), std::size(want));
  for (std::size_t i = 0; i < f.Tasks.size(); ++i) {
    const TTaskFigures& got = f.Tasks[i];
    const auto& w = want[i];
    SCOPED_TRACE("place " + std::to_string(i) + ", task " + std::to_string(w.task));
    EXPECT_EQ(got.Task, w.task);
    EXPECT_EQ(got.Seen, w.seen);
    EXPECT_EQ(got.All.Answered, w.all.Answered);
    EXPECT_EQ(got.All.Right, w.all.Right);
    std::map<std::int32_t, std::pair<int, int>> variants;
    for (const auto& [v, t] : got.Variants) variants[v] = {t.Right, t.Answered};
    EXPECT_EQ(variants, w.variants);
    EXPECT_EQ(got.AverageSeconds, w.average);
    EXPECT_EQ(got.Strong.Answered, w.strong.Answered);
    EXPECT_EQ(got.Strong.Right, w.strong.Right);
    EXPECT_EQ(got.Weak.Answered, w.weak.Answered);
    EXPECT_EQ(got.Weak.Right, w.weak.Right);
    EXPECT_EQ(got.Discrimination, w.discrimination);
  }
}

// One task answered by every participant of a day, each with a score and
// a right or wrong answer ('-' seen only): who forms the strongest and
// weakest thirds, and the difference of their shares right.
TEST(ReportFigures, DiscriminationComparesTheStrongestThirdWithTheWeakest) {
  const struct {
    const char* what;
    std::vector<std::pair<std::int32_t, char>> day;  // score, 'R' right, 'W' wrong, '-' seen
    std::size_t third;
    std::optional<double> discrimination;
  } cases[] = {
      {"two: no third", {{100, 'R'}, {0, 'W'}}, 0, std::nullopt},
      {"three, out of order", {{10, 'W'}, {90, 'R'}, {50, 'R'}}, 1, 1.0},
      {"six, half right at either end",
       {{80, 'R'}, {70, 'W'}, {60, 'R'}, {50, 'W'}, {40, 'R'}, {30, 'W'}},
       2,
       0.0},
      {"six, the strong half right, the weak none",
       {{80, 'R'}, {70, 'W'}, {60, 'R'}, {50, 'R'}, {40, 'W'}, {30, 'W'}},
       2,
       0.5},
      {"seven, the weak better",
       {{90, 'W'}, {80, 'W'}, {70, 'R'}, {60, 'R'}, {50, 'R'}, {40, 'R'}, {30, 'W'}},
       2,
       -0.5},
      {"equal scores keep their order", {{50, 'R'}, {50, 'W'}, {50, 'W'}, {50, 'W'}}, 1, 1.0},
      {"the strongest only saw it", {{90, '-'}, {50, 'R'}, {10, 'W'}}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TProtocolRow> rows;
    for (const auto& [ball, answer] : c.day)
      rows.push_back(Row("P" + std::to_string(rows.size()), ball,
                         {At(1, 1, answer != '-', answer == 'R', 10)}));
    const TReportFigures f = ComputeReportFigures(1, rows);
    EXPECT_EQ(f.Third, c.third);
    ASSERT_EQ(f.Tasks.size(), 1u);
    EXPECT_EQ(f.Tasks[0].Discrimination, c.discrimination);
  }
}

TEST(ReportFigures, EachScoreFallsInItsTenth) {
  const struct {
    std::int32_t ball;
    std::size_t bin;
  } cases[] = {{-5, 0}, {0, 0},  {9, 0},  {10, 1},  {55, 5},
               {89, 8}, {90, 9}, {99, 9}, {100, 9}, {150, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ball);
    const TReportFigures f = ComputeReportFigures(1, {Row("P", c.ball, {})});
    std::array<int, 10> want{};
    want[c.bin] = 1;
    EXPECT_EQ(f.Bins, want);
  }
}

// Halves of a second round away from zero: (30 + 31) / 2 = 30.5 gives 31,
// (30 + 30 + 31) / 3 = 30.33 gives 30; positions seen more than once
// have no time and do not count.
TEST(ReportFigures, TheAverageTimeIsRoundedToTheSecond) {
  const struct {
    std::vector<std::int32_t> seconds;
    std::optional<std::int64_t> average;
  } cases[] = {{{30, 31}, 31}, {{30, 30, 31}, 30}, {{30, -1, 31}, 31}, {{-1}, std::nullopt}};
  for (const auto& c : cases) {
    std::vector<TProtocolRow> rows;
    for (std::int32_t s : c.seconds) rows.push_back(Row("P", 50, {At(1, 1, true, true, s)}));
    const TReportFigures f = ComputeReportFigures(1, rows);
    ASSERT_EQ(f.Tasks.size(), 1u);
    EXPECT_EQ(f.Tasks[0].AverageSeconds, c.average) << c.seconds.size();
  }
}

}  // namespace
