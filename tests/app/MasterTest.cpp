/*
 * Tests the protocol's time stamps and the step log of TMaster, using a fixed clock and a
 * temporary folder. Stamps are checked for their 19-character form, the round trip through
 * ParseTimeStamp, the refusal of malformed text, and second counts across month, year and leap-day
 * boundaries. The TMaster tests drive LogStep from step to step. They compare the store in memory
 * with the protocol reloaded by ProtocolKey, checking each step section's Access count and its
 * Launch and Finish times. They also check what a failed save leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "app/Master.h"
#include "base/ProgramError.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

// Now always returns the field now, which At moves, so every logged time is known in advance.
class TFixedClock : public TClock {
 public:
  TLocalTime Now() const override { return now; }
  std::uint32_t Ticks() const override { return 0; }
  TLocalTime now{2001, 3, 15, 9, 5, 7};
};

// The keys of a step section as one line, for compact comparisons.
std::string StepKeys(const TMemFile& s, const std::string& section) {
  // A missing key reads as '-', so an unfinished step shows its absent Finish.
  return s.ReadString(section, "Access", "-") + " | " + s.ReadString(section, "Launch", "-") +
         " | " + s.ReadString(section, "Finish", "-");
}

class MasterTest : public ::testing::Test {
 protected:
  // The protocol file lies in the test's own temporary folder.
  MasterTest() : master(clock) { master.ProtFile = dir.File("005-017.p"); }

  void At(int hour, int minute) { clock.now = TLocalTime{2001, 3, 15, hour, minute, 0}; }

  TTempDir dir;
  TFixedClock clock;
  TMaster master;
};

}  // namespace

TEST(TimeStamp, UsesDotsForTheDateAndTwoDigitFields) {
  EXPECT_EQ(FormatTimeStamp({2001, 3, 15, 9, 5, 7}), "2001.03.15 09:05:07");
  EXPECT_EQ(FormatTimeStamp({1999, 12, 31, 23, 59, 59}), "1999.12.31 23:59:59");
  // A year below 1000 is padded with zeros to four digits.
  EXPECT_EQ(FormatTimeStamp({987, 1, 2, 0, 0, 0}), "0987.01.02 00:00:00");
}

TEST(TimeStamp, ReadsBackWhatItWrites) {
  // The cases include a leap day and the years 0 and 9999, the ends of four digits.
  const TLocalTime cases[] = {{2001, 3, 15, 9, 5, 7}, {1999, 12, 31, 23, 59, 59},
                              {987, 1, 2, 0, 0, 0},   {2024, 2, 29, 12, 30, 1},
                              {0, 1, 1, 0, 0, 0},     {9999, 12, 31, 23, 59, 59}};
  for (const TLocalTime& c : cases) {
    const std::string stamp = FormatTimeStamp(c);
    SCOPED_TRACE(stamp);
    TLocalTime read;
    ASSERT_TRUE(ParseTimeStamp(stamp, read));
    EXPECT_EQ(FormatTimeStamp(read), stamp);
    EXPECT_EQ(LocalSeconds(read), LocalSeconds(c));
    EXPECT_EQ(std::tie(read.Year, read.Month, read.Day, read.Hour, read.Minute, read.Second),
              std::tie(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second));
  }
}

// A failed parse must leave the passed time untouched, checked by formatting it back to its start
// value.
TEST(TimeStamp, RefusesWhatIsNotAStampAndKeepsTheTime) {
  // Wrong separators, a leading blank or sign, a short or long field, a non-digit and an
  // out-of-range month, day, hour, minute or second each fail.
  const char* const cases[] = {
      "",
      "2001.03.15 09:05:0",
      "2001.03.15 09:05:077",
      "2001-03-15 09:05:07",
      "2001.03.15T09:05:07",
      "2001.03.15 09.05.07",
      " 001.03.15 09:05:07",
      "+001.03.15 09:05:07",
      "2001.03.15 09:-5:07",
      "2001.03.15 09:05:0x",
      "2001.00.15 09:05:07",
      "2001.13.15 09:05:07",
      "2001.03.00 09:05:07",
      "2001.03.32 09:05:07",
      "2001.03.15 24:05:07",
      "2001.03.15 09:60:07",
      "2001.03.15 09:05:60",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TLocalTime t{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(ParseTimeStamp(text, t));
    EXPECT_EQ(FormatTimeStamp(t), "0001.02.03 04:05:06");
  }
}

// The seconds between two stamps, worked out by the calendar.
TEST(TimeStamp, SecondsFollowTheCalendar) {
  // A day past the month's end counts on into the next month: 2026.02.31 is 2026.03.03, so that
  // pair differs by 0.
  const struct {
    const char *from, *to;
    std::int64_t seconds;
  } cases[] = {
      {"2001.03.15 09:05:07", "2001.03.15 09:05:08", 1},
      {"2001.03.15 09:05:07", "2001.03.15 10:06:09", 3600 + 60 + 2},
      {"2025.12.31 23:59:59", "2026.01.01 00:00:00", 1},
      {"2023.02.28 00:00:00", "2023.03.01 00:00:00", 86400},
      {"2024.02.28 00:00:00", "2024.03.01 00:00:00", 2 * 86400},  // a leap year
      {"1900.02.28 00:00:00", "1900.03.01 00:00:00", 86400},      // a century is not
      {"2000.02.28 00:00:00", "2000.03.01 00:00:00", 2 * 86400},  // but every fourth is
      {"2025.01.01 00:00:00", "2026.01.01 00:00:00", 365 * 86400},
      {"2024.01.01 00:00:00", "2025.01.01 00:00:00", 366 * 86400},
      {"2026.03.03 00:00:00", "2026.02.31 00:00:00", 0},  // past the month's end
      {"2026.05.20 10:00:00", "2026.05.20 09:00:00", -3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    TLocalTime from, to;
    ASSERT_TRUE(ParseTimeStamp(c.from, from));
    ASSERT_TRUE(ParseTimeStamp(c.to, to));
    EXPECT_EQ(LocalSeconds(to) - LocalSeconds(from), c.seconds);
  }
}

TEST(TimeStamp, SystemClockGivesAPlausibleStamp) {
  TSystemClock clock;
  const std::string stamp = FormatTimeStamp(clock.Now());
  // Only the layout and a year from 2020 on are checked, since the real time varies.
  ASSERT_EQ(stamp.size(), 19u);
  EXPECT_EQ(stamp[4], '.');
  EXPECT_EQ(stamp[7], '.');
  EXPECT_EQ(stamp[13], ':');
  EXPECT_GE(std::stoi(stamp.substr(0, 4)), 2020);
}

TEST_F(MasterTest, NewControllerIsEmpty) {
  EXPECT_EQ(master.Step, kStepOver);
  EXPECT_EQ(master.Host, 0);
  EXPECT_EQ(master.Clip, 0);
  EXPECT_EQ(master.Task, nullptr);
  EXPECT_EQ(master.Ques, nullptr);
  EXPECT_TRUE(master.Store.Sections().empty());
  EXPECT_EQ(master.Bank.Subject, 0);
}

// After every step the reloaded file must equal the store byte for byte. Each step section gets
// Access 1, Launch when entered and Finish when left; Step00 runs from 9:00 to 13:00.
TEST_F(MasterTest, WholeSessionLogsEveryStepAndSavesEachTime) {
  const struct {
    std::int32_t to;
    int hour;
  } steps[] = {{kStepRegistration, 9},
               {kStepQuestion1, 10},
               {kStepQuestion2, 11},
               {kStepTest, 12},
               {kStepOver, 13}};
  for (const auto& s : steps) {
    At(s.hour, 0);
    master.LogStep(master.Step, s.to);
    EXPECT_EQ(master.Step, s.to);
    TMemFile onDisk;
    ASSERT_TRUE(LoadProtocol(onDisk, master.ProtFile, ProtocolKey));
    std::string inMemory, saved;
    master.Store.SaveToStream(inMemory);
    onDisk.SaveToStream(saved);
    EXPECT_EQ(saved, inMemory) << "the protocol on disk lags behind step " << s.to;
  }
  const TMemFile& s = master.Store;
  EXPECT_EQ(StepKeys(s, "Step00"), "1 | 2001.03.15 09:00:00 | 2001.03.15 13:00:00");
  EXPECT_EQ(StepKeys(s, "Step11"), "1 | 2001.03.15 09:00:00 | 2001.03.15 10:00:00");
  EXPECT_EQ(StepKeys(s, "Step21"), "1 | 2001.03.15 10:00:00 | 2001.03.15 11:00:00");
  EXPECT_EQ(StepKeys(s, "Step22"), "1 | 2001.03.15 11:00:00 | 2001.03.15 12:00:00");
  EXPECT_EQ(StepKeys(s, "Step31"), "1 | 2001.03.15 12:00:00 | 2001.03.15 13:00:00");
  // Info Step keeps the last working step: moving to kStepOver does not store 0.
  EXPECT_EQ(s.ReadInteger("Info", "Step", 0), kStepTest);  // never 0
}

// Entering the stored step again raises Access of Step00 and of that step and keeps the first
// Launch; Finish stays missing until the step is left.
TEST_F(MasterTest, ResumptionCountsTheOpeningAndKeepsTheFirstLaunch) {
  At(9, 0);
  master.LogStep(kStepOver, kStepRegistration);
  At(9, 10);
  master.LogStep(kStepRegistration, kStepTest);
  // The session is broken off at the test: the step is set to 0 directly.
  master.Step = kStepOver;
  ASSERT_TRUE(master.SaveProtocol());

  TMaster again(clock);
  again.ProtFile = master.ProtFile;
  ASSERT_TRUE(again.LoadProtocol());
  const std::int32_t stored = again.Store.ReadInteger("Info", "Step", kStepRegistration);
  ASSERT_EQ(stored, kStepTest);
  At(11, 30);
  again.LogStep(kStepOver, stored);
  const TMemFile& s = again.Store;
  EXPECT_EQ(StepKeys(s, "Step00"), "2 | 2001.03.15 09:00:00 | -");
  EXPECT_EQ(StepKeys(s, "Step11"), "1 | 2001.03.15 09:00:00 | 2001.03.15 09:10:00");
  EXPECT_EQ(StepKeys(s, "Step31"), "2 | 2001.03.15 09:10:00 | -");

  // The last task done: the test ends through the log.
  At(11, 45);
  again.LogStep(kStepTest, kStepOver);
  EXPECT_EQ(StepKeys(s, "Step00"), "2 | 2001.03.15 09:00:00 | 2001.03.15 11:45:00");
  EXPECT_EQ(StepKeys(s, "Step31"), "2 | 2001.03.15 09:10:00 | 2001.03.15 11:45:00");

  // A finished session opened once more enters the test again and ends at once.
  At(12, 0);
  // Each new entry raises both Access counts, here to 3, and moves Finish to 12:00 while Launch is
  // kept.
  again.LogStep(kStepOver, kStepTest);
  again.LogStep(kStepTest, kStepOver);
  EXPECT_EQ(StepKeys(s, "Step00"), "3 | 2001.03.15 09:00:00 | 2001.03.15 12:00:00");
  EXPECT_EQ(StepKeys(s, "Step31"), "3 | 2001.03.15 09:10:00 | 2001.03.15 12:00:00");
}

// The reloaded file lists its sections alphabetically, not in the order they were written (Info,
// Bank, Test, then the steps), and entering registration stores Info Step 11.
TEST_F(MasterTest, NewSessionFileHoldsItsSectionsInOrder) {
  master.Store.WriteInteger("Info", "Host", 5);
  master.Store.WriteInteger("Bank", "Subject", 3);
  master.Store.WriteInteger("Test", "Formular", 0);
  master.LogStep(kStepOver, kStepRegistration);
  TMemFile onDisk;
  ASSERT_TRUE(LoadProtocol(onDisk, master.ProtFile, ProtocolKey));
  std::vector<std::string> names;
  for (const auto& section : onDisk.Sections()) names.push_back(section.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bank", "Info", "Step00", "Step11", "Test"}));
  EXPECT_EQ(onDisk.ReadInteger("Info", "Step", 0), 11);
  EXPECT_EQ(onDisk.ReadInteger("Step00", "Access", 0), 1);
  EXPECT_EQ(onDisk.ReadInteger("Step11", "Access", 0), 1);
}

// A save into a missing folder raises the error with the path, keeps Step at its old value and
// leaves the old file untouched. The counted writes stay in memory, so the retry gives Access 2.
TEST_F(MasterTest, FailedSaveRaisesTheErrorAndKeepsTheStep) {
  master.LogStep(kStepOver, kStepRegistration);
  const std::string before = ReadFileBytes(master.ProtFile);
  master.ProtFile = dir.File("gone/005-017.p");
  try {
    master.LogStep(kStepRegistration, kStepTest);
    FAIL() << "no error raised";
  } catch (const EProgramError& e) {
    EXPECT_EQ(std::string(e.what()), "Не удалось сохранить файл:\n" + master.ProtFile);
  }
  EXPECT_EQ(master.Step, kStepRegistration);
  // The writes stay in memory; the retry counts them again.
  EXPECT_EQ(master.Store.ReadInteger("Step31", "Access", 0), 1);
  master.ProtFile = dir.File("005-017.p");
  EXPECT_EQ(ReadFileBytes(master.ProtFile), before);
  master.LogStep(kStepRegistration, kStepTest);
  EXPECT_EQ(master.Step, kStepTest);
  EXPECT_EQ(master.Store.ReadInteger("Step31", "Access", 0), 2);
}
