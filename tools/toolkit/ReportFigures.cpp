/*
 * Turns reviewed protocols into report rows and works out the figures from them. ReadProtocolRow
 * reads one row's facts, points, form fields, day and position reviews. ComputeReportFigures then
 * fills a single TReportFigures through CountRows, RankRows and TaskFigures, in that order,
 * because TaskFigures reads the Ranked and Third that RankRows leaves. Only rows that pass Counted
 * feed the bins, the dates, the ranking and the task figures. The other rows stay in Rows and are
 * counted as flagged.
 */
#include "ReportFigures.h"

#include <algorithm>

#include "delivery/MulDiv.h"
#include "delivery/SessionRecord.h"
#include "storage/Catalogue.h"

TProtocolRow ReadProtocolRow(const TReviewed& r) {
  TProtocolRow row;
  row.Name = r.Name;
  // A null store means the protocol did not open. The row keeps only its name, with Loaded false
  // and every figure at zero.
  if (r.Store == nullptr) return row;
  const TMemFile& s = *r.Store;
  row.Loaded = true;
  row.OtherTest = r.Audit.OtherTest;
  row.Disagreements = r.Audit.Count();
  row.Facts = ReadResultFacts(s);
  // Before the first task (or with a position no session records) there is
  // no finished task and no points.
  if (row.Facts.Clip > 0)
    row.Points = s.ReadInteger(ClipSection(row.Facts.Clip - 1), key::kOurB, 0);
  row.Fio = s.ReadString(sec::kFormular, key::kFio, "");
  row.Class = s.ReadString(sec::kFormular, "Class", "");
  row.School = s.ReadString(sec::kFormular, "Shkola", "");
  // substr(0, 10) keeps the "yyyy.mm.dd" date and drops anything after it. A shorter or empty
  // stamp is kept whole.
  row.Day = s.ReadString(StepSection(kStepOver), key::kLaunch, "").substr(0, 10);
  row.Positions = r.Audit.Positions;
  return row;
}

namespace {

// The counts of the rows, the dates and the distribution of the counted
// scores.
void CountRows(TReportFigures& f) {
  for (std::size_t i = 0; i < f.Rows.size(); ++i) {
    const TProtocolRow& r = f.Rows[i];
    // The flag conditions add 0 or 1. This counts every row that Counted rejects, including those
    // of another test.
    f.Flagged += !r.Loaded || r.OtherTest || r.Disagreements > 0;
    if (!r.Loaded || r.OtherTest) continue;
    ++f.Ours;
    // Done also counts rows of this test that have disagreements, because it is decided before the
    // Counted check.
    f.Done += DecideEndReason(r.Facts) != TEndReason::Interrupted;
    if (!r.Counted()) {  // its stamps are not to be trusted either
      f.LeftOut.push_back(i);
      continue;
    }
    // Dates compare correctly as strings because their fields run year, month, day at a fixed
    // width. An empty day never changes either bound.
    if (!r.Day.empty() && (f.FirstDay.empty() || r.Day < f.FirstDay)) f.FirstDay = r.Day;
    if (r.Day > f.LastDay) f.LastDay = r.Day;
    // A score is clamped to 0..100 and divided by 10, and a score of 100 or more is moved down one
    // so it lands in the last bin. For example, 37 goes to bin 3, -5 to bin 0, and 100 to 10 - 1 =
    // 9.
    ++f.Bins[static_cast<std::size_t>(std::clamp(r.Facts.Ball, 0, 100) / 10 -
                                      (r.Facts.Ball >= 100))];
  }
}

void RankRows(TReportFigures& f) {
  for (std::size_t i = 0; i < f.Rows.size(); ++i)
    if (f.Rows[i].Counted()) f.Ranked.push_back(i);
  // The stable sort keeps equal scores in row order. Third is rounded down: 7 ranked rows give 2,
  // and 2 ranked rows give 0, in which case there are no thirds.
  std::stable_sort(f.Ranked.begin(), f.Ranked.end(), [&](std::size_t a, std::size_t b) {
    return f.Rows[a].Facts.Ball > f.Rows[b].Facts.Ball;
  });
  f.Third = f.Ranked.size() / 3;
}

// One task's counts as they are gathered.
struct TTaskCounts {
  TTaskFigures Figures;
  // The time sum and its count are kept apart from the figures until the average is taken.
  std::int64_t Seconds = 0;
  int Timed = 0;
};

void CountPosition(TTaskCounts& t, const TPositionReview& p, bool strong, bool weak) {
  TTaskFigures& s = t.Figures;
  // Seen counts every position that showed the task, answered or not. The tallies below count only
  // answered positions.
  ++s.Seen;
  if (!p.Answered) return;
  const auto tally = [&](TTally& c) {
    ++c.Answered;
    c.Right += p.Comp;
  };
  tally(s.All);
  // operator[] creates a variant's tally the first time an answer to that variant is met.
  tally(s.Variants[p.Ques]);
  if (strong) tally(s.Strong);
  if (weak) tally(s.Weak);
  // Only positions with a non-negative Seconds enter the time average.
  if (p.Seconds >= 0) {
    t.Seconds += p.Seconds;
    ++t.Timed;
  }
}

// This is called only when Answered is above zero, as checked before the Discrimination is taken.
double Share(const TTally& t) { return static_cast<double>(t.Right) / t.Answered; }

std::vector<TTaskFigures> TaskFigures(std::int32_t taskCount, const TReportFigures& f) {
  // A negative task count gives no tasks.
  std::vector<TTaskCounts> counts(static_cast<std::size_t>(std::max(taskCount, 0)));
  for (std::size_t t = 0; t < counts.size(); ++t)
    counts[t].Figures.Task = static_cast<std::int32_t>(t + 1);
  const std::size_t n = f.Ranked.size();
  // Positions whose task number is outside 1..taskCount are skipped. With n = 7 and Third = 2,
  // ranks 0 and 1 count as strong and ranks 5 and 6 as weak.
  for (std::size_t i = 0; i < n; ++i)
    for (const TPositionReview& p : f.Rows[f.Ranked[i]].Positions)
      if (p.Task >= 1 && p.Task <= taskCount)
        CountPosition(counts[static_cast<std::size_t>(p.Task - 1)], p, i < f.Third,
                      i >= n - f.Third && f.Third > 0);
  std::vector<TTaskFigures> tasks;
  for (TTaskCounts& c : counts) {
    TTaskFigures& s = c.Figures;
    // The time sum is divided by the number of timed positions, for example RoundDiv(250, 3).
    if (c.Timed > 0) s.AverageSeconds = RoundDiv(c.Seconds, c.Timed);
    if (s.Strong.Answered > 0 && s.Weak.Answered > 0)
      s.Discrimination = Share(s.Strong) - Share(s.Weak);
    tasks.push_back(std::move(s));
  }
  // The hardest first: the least share right; tasks nobody answered last.
  std::stable_sort(tasks.begin(), tasks.end(), [](const TTaskFigures& a, const TTaskFigures& b) {
    // Tasks nobody answered go after all the others. The remaining tasks compare shares by
    // cross-multiplying in 64 bits: 1 of 4 against 2 of 5 gives 5 < 8, so the first is harder. Two
    // unanswered tasks give 0 < 0, which is false, so they keep task order.
    if ((a.All.Answered == 0) != (b.All.Answered == 0)) return b.All.Answered == 0;
    return std::int64_t{a.All.Right} * b.All.Answered < std::int64_t{b.All.Right} * a.All.Answered;
  });
  return tasks;
}

}  // namespace

TReportFigures ComputeReportFigures(std::int32_t taskCount, std::vector<TProtocolRow> rows) {
  TReportFigures f;
  f.Rows = std::move(rows);
  CountRows(f);
  RankRows(f);
  f.Tasks = TaskFigures(taskCount, f);
  return f;
}
