#pragma once
// The figures of a testing day's report, worked out from the audited
// protocols alone: the participants' rows, the distribution of scores, the
// strongest and weakest thirds, and for each task how many saw it and
// answered it, how many right (by variant too), the average time and how
// well it tells the strong from the weak. Only protocols that passed the
// audit count in the figures; the others keep their row and are named.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Audit.h"
#include "delivery/EndReason.h"

// One protocol as the report shows it. Its texts are as the file holds
// them (Windows-1251).
struct TProtocolRow {
  std::string Name;
  bool Loaded = false;
  bool OtherTest = false;
  std::size_t Disagreements = 0;
  TResultFacts Facts;
  std::int32_t Points = 0;  // "OurB" of the last finished task
  std::string Fio, Class, School;
  std::string Day;  // date of the first opening, "yyyy.mm.dd"
  std::vector<TPositionReview> Positions;
  // Loaded, of this test, and without disagreements.
  bool Counted() const { return Loaded && !OtherTest && Disagreements == 0; }
};

// The row of one reviewed protocol (ReviewFolder).
TProtocolRow ReadProtocolRow(const TReviewed& reviewed);

// Answers to one task, or to one of its variants.
struct TTally {
  int Answered = 0;
  int Right = 0;
};

struct TTaskFigures {
  std::int32_t Task = 0;
  int Seen = 0;  // positions that showed it
  TTally All;    // of those left with "Далее"
  std::map<std::int32_t, TTally> Variants;
  std::optional<std::int64_t> AverageSeconds;  // over the positions seen once
  TTally Strong, Weak;                         // of the strongest and weakest thirds
  // The share right of the strongest third less that of the weakest, when
  // both answered it.
  std::optional<double> Discrimination;
};

struct TReportFigures {
  std::vector<TProtocolRow> Rows;    // in the order given
  int Ours = 0;                      // loaded and of this test
  int Done = 0;                      // of those, not interrupted
  int Flagged = 0;                   // not loaded, of another test or with disagreements
  std::vector<std::size_t> LeftOut;  // rows of this test not counted for their disagreements
  std::string FirstDay, LastDay;     // of the counted rows; empty when none has one
  std::array<int, 10> Bins{};        // counted scores in 0–9, 10–19, …, 90–100
  // Counted rows by score, best first (equal scores in their order): the
  // first Third are the strongest third, the last Third the weakest.
  std::vector<std::size_t> Ranked;
  std::size_t Third = 0;
  std::vector<TTaskFigures> Tasks;  // tasks 1..count, the hardest first
};

// The figures of rows, for a test of taskCount tasks.
TReportFigures ComputeReportFigures(std::int32_t taskCount, std::vector<TProtocolRow> rows);
