// The organiser's core: the row of one protocol for every stage of a
// session, the stalled mark, and the looks at a folder that reread only the
// files that changed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"
#include "toolkit/ClassRow.h"
#include "toolkit/ClassWatch.h"
#include "toolkit/FolderScan.h"
#include "toolkit/FolderScanOutside.h"

namespace {

// row.Tasks is expected to equal this count in every case.
constexpr std::int32_t kTasks = 5;

// The bank uses subject 7, the subject Protocol writes, so rows built against this bank agree with
// the auditor.
TBank FiveTasks() {
  TBank bank = MakeSourceBank(kTasks, 1);
  bank.Subject = 7;
  return bank;
}

// A protocol of the five-task test at station 2, participant 9, as far as
// the session went: step and position, time used, the test's form kind and
// time limit.
TMemFile Protocol(std::int32_t step, std::int32_t clip, std::int32_t formular = 1,
                  std::int32_t maxiTime = 0, std::int32_t timeMs = 0) {
  // Step 0 leaves Info/Step unwritten, as in a file just made. Task k gets ball 20k for each k
  // below clip, so the last finished task's ball is the expected score: 40 at clip 3, 60 at clip 4
  // and 100 at clip 6.
  TMemFile s;
  s.WriteInteger(sec::kBank, key::kSubject, 7);
  s.WriteInteger(sec::kBank, key::kCounter, kTasks);
  s.WriteInteger(sec::kTest, key::kFormular, formular);
  s.WriteInteger(sec::kTest, key::kMaxiTime, maxiTime);
  s.WriteInteger(sec::kInfo, key::kHost, 2);
  s.WriteInteger(sec::kInfo, key::kUser, 9);
  if (step != 0) s.WriteInteger(sec::kInfo, key::kStep, step);
  s.WriteInteger(sec::kInfo, key::kClip, clip);
  s.WriteInteger(sec::kInfo, key::kTime, timeMs);
  s.WriteString(sec::kFormular, key::kFio, Cp("Орлова Вера"));
  s.WriteString(sec::kFormular, "Class", Cp("9 Б"));
  for (std::int32_t k = 1; k < clip && k <= kTasks; ++k)
    s.WriteInteger(ClipSection(k), key::kBall, 20 * k);
  return s;
}

TMemFile Ended(TMemFile s) {
  // Finish is written under StepSection(0).
  s.WriteString(StepSection(0), key::kFinish, "2026.05.20 10:00:00");
  return s;
}

// The full result page closed: its choices written.
TMemFile Closed(TMemFile s) {
  // Only this Visa key tells that the full page was closed.
  s.WriteInteger(sec::kResult, key::kVisa, 1);
  return s;
}

// A bank that ends on precision: its result page and report call any session
// past MiniTask completed.
TMemFile Precise(TMemFile s) {
  s.WriteInteger(sec::kTest, key::kStdError, 10000);
  s.WriteInteger(sec::kTest, key::kMiniTask, 2);
  return s;
}

TEST(ClassRowTest, EachStageOfASessionWithItsPositionTimeAndScore) {
  const TBank bank = FiveTasks();
  const TAuditor auditor(bank);
  struct Case {
    const char* what;
    TMemFile store;
    TStage stage;
    const char* text;
    std::int32_t score;
    std::int32_t task = 0;  // the task shown in the "Ход" column
  };
  // Step codes: 11 is registration, 21 and 22 are the questionnaire pages, and 31 is the test. At
  // step 31, clip 0 is the instruction and clip k is task k, while clip 6 of 5 tasks means all are
  // done. Formular 0 is the full result page, open until Visa is written. With a 1-minute limit,
  // 60001 ms is over and 60000 ms is still within. Score stays -1 while the session can still go
  // on.
  const Case cases[] = {
      {"a file just made", Protocol(0, 0), TStage::kRegistration, "регистрация", -1},
      {"the registration form", Protocol(11, 0), TStage::kRegistration, "регистрация", -1},
      {"questionnaire page 1", Protocol(21, 0), TStage::kQuestionnaire, "анкета", -1},
      {"questionnaire page 2", Protocol(22, 0), TStage::kQuestionnaire, "анкета", -1},
      {"the instruction page", Protocol(31, 0), TStage::kInstruction, "инструкция", -1},
      {"the first task", Protocol(31, 1), TStage::kTask, "задание 1 из 5", -1, 1},
      {"task 3 after two answers", Protocol(31, 3), TStage::kTask, "задание 3 из 5", -1, 3},
      {"all done, full result page open", Ended(Protocol(31, 6, 0)), TStage::kResultPage,
       "страница результата", 100},
      {"all done, full result page closed", Closed(Ended(Protocol(31, 6, 0))), TStage::kFinished,
       "завершил", 100},
      {"all done, short result page", Ended(Protocol(31, 6, 2)), TStage::kFinished, "завершил",
       100},
      {"time up on task 4", Protocol(31, 4, 1, 1, 60001), TStage::kTimeUp, "время вышло", 60},
      {"time up, full page open", Protocol(31, 4, 0, 1, 60001), TStage::kResultPage,
       "страница результата", 60},
      {"the last millisecond of the limit", Protocol(31, 4, 1, 1, 60000), TStage::kTask,
       "задание 4 из 5", -1, 4},
      // "Выход" saves the file as it stands; only the full page's close tells it.
      {"left on task 3, full page open", Protocol(31, 3, 0), TStage::kTask, "задание 3 из 5", -1,
       3},
      {"left on task 3, full page closed", Closed(Protocol(31, 3, 0)), TStage::kInterrupted,
       "прерван", 40, 3},
      {"left on task 3, short page", Protocol(31, 3, 2), TStage::kTask, "задание 3 из 5", -1, 3},
      {"left on the instruction page, full page closed", Closed(Protocol(31, 0, 0)),
       TStage::kInterrupted, "прерван", 0},
      {"left on the registration form, full page closed", Closed(Protocol(11, 0, 0)),
       TStage::kInterrupted, "прерван", 0},
      {"left on the questionnaire, full page closed", Closed(Protocol(22, 0, 0)),
       TStage::kInterrupted, "прерван", 0},
      {"time up, full page closed", Closed(Protocol(31, 4, 0, 1, 60001)), TStage::kTimeUp,
       "время вышло", 60},
      {"left on task 4 of a test that ends on precision", Closed(Precise(Protocol(31, 4, 0))),
       TStage::kFinished, "завершил", 60},
  };
  for (const Case& c : cases) {
    // The last argument is the row's time, from which IsStalled counts the silence.
    const TClassRow row = MakeClassRow("002-009.p", &c.store, auditor, 1000);
    EXPECT_EQ(row.Stage, c.stage) << c.what;
    EXPECT_EQ(StageText(row), c.text) << c.what;
    EXPECT_EQ(row.Score, c.score) << c.what;
    EXPECT_EQ(row.Task, c.task) << c.what;
    EXPECT_EQ(row.Tasks, kTasks) << c.what;
    EXPECT_EQ(row.Host, 2) << c.what;
    EXPECT_EQ(row.User, 9) << c.what;
    EXPECT_EQ(row.Fio, "Орлова Вера") << c.what;
    EXPECT_EQ(row.Class, "9 Б") << c.what;
  }
}

TEST(ClassRowTest, TimeUsedAndLeftWithAndWithoutALimit) {
  const TBank bank = FiveTasks();
  const TAuditor auditor(bank);
  struct Case {
    std::int32_t maxiTime, timeMs, used, left;
  };
  // Used seconds are whole seconds of the time: 12 * 60000 + 999 ms gives 720. Left is the limit
  // in seconds minus that, 1800 - 720 = 1080, never below 0. Without a limit, left is -1.
  const Case cases[] = {
      {30, 12 * 60000 + 999, 720, 1080},  // part of a second does not count
      {30, 0, 0, 1800},
      {1, 60500, 60, 0},
      {1, 61000, 61, 0},  // never below 0 once the time is up
      {0, 100 * 3600000, 360000, -1},
  };
  for (const Case& c : cases) {
    const TMemFile store = Protocol(31, 2, 1, c.maxiTime, c.timeMs);
    const TClassRow row = MakeClassRow("002-009.p", &store, auditor, 0);
    EXPECT_EQ(row.UsedSeconds, c.used) << c.maxiTime << " " << c.timeMs;
    EXPECT_EQ(row.LeftSeconds, c.left) << c.maxiTime << " " << c.timeMs;
  }
}

TEST(ClassRowTest, StalledOnlyOnATaskAndOnlyPastTheBound) {
  const TBank bank = FiveTasks();
  const TAuditor auditor(bank);
  const TMemFile onTask = Protocol(31, 3), intro = Protocol(31, 0), done = Ended(Protocol(31, 6));
  const TMemFile registration = Protocol(11, 0), left = Closed(Protocol(31, 3, 0));
  struct Case {
    const char* what;
    const TMemFile& store;
    std::int64_t silent;
    bool stalled;
  };
  // The bound is strict: 90 silent seconds are not stalled and 91 are. No stage other than a task
  // is ever stalled.
  const Case cases[] = {
      {"task, 89 s", onTask, 89, false},
      {"task, 90 s", onTask, 90, false},
      {"task, 91 s", onTask, 91, true},
      {"instruction, 600 s", intro, 600, false},
      {"registration, 600 s", registration, 600, false},
      {"finished, 600 s", done, 600, false},
      {"interrupted, 600 s", left, 600, false},
  };
  for (const Case& c : cases) {
    const TClassRow row = MakeClassRow("002-009.p", &c.store, auditor, 5000);
    // Each row is made at time 5000, so the silence is the now given minus 5000.
    EXPECT_EQ(IsStalled(row, 5000 + c.silent, 90), c.stalled) << c.what;
  }
}

TEST(ClassRowTest, VerdictOfAProtocolOfAnotherTestAndOfAFileThatDoesNotLoad) {
  const TBank bank = FiveTasks();
  const TAuditor auditor(bank);
  TMemFile other = Protocol(31, 2);
  // A different subject makes the row disagree, and the verdict names the section, the key and
  // both values.
  other.WriteInteger(sec::kBank, key::kSubject, 8);
  const TClassRow row = MakeClassRow("002-009.p", &other, auditor, 0);
  EXPECT_FALSE(row.Agrees);
  EXPECT_EQ(row.Verdict, "протокол другого теста: Bank/Subject: записано 8, в тесте 7");

  // A null store stands for a file that did not load.
  const TClassRow broken = MakeClassRow("002-010.p", nullptr, auditor, 0);
  EXPECT_EQ(broken.Stage, TStage::kUnreadable);
  EXPECT_FALSE(broken.Agrees);
  EXPECT_EQ(broken.Verdict, "не удалось открыть файл");
}

// A folder with protocols and other files.
class FolderTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const TMemFile& store) {
    // Writes the protocol packed with ProtocolKey, the same bytes a session file holds.
    WriteFileBytes(dir_.File(name), PackProtocol(store, ProtocolKey));
  }
  // Moves the file's time of change on, as a save a second later would.
  void Touch(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path p = PathOf(dir_.File(name));
    // The added second makes the time differ from the first look's even when the rewrite lands in
    // the same second.
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
  }
  TTempDir dir_;
};

TEST_F(FolderTest, ALookReadsOnlyNewAndChangedProtocols) {
  Put("001-001.p", Protocol(11, 0));
  Put("001-002.P", Protocol(31, 2));
  WriteFileBytes(dir_.File("readme.txt"), "x");
  WriteFileBytes(dir_.File("001-003.p.1234.1.tmp"), "x");
  // readme.txt and the temporary file beside a protocol are not listed, while the upper-case .P
  // is. Files come sorted by name.
  TListing first = ScanFolder(dir_.Path(), {});
  ASSERT_TRUE(first.Listed);
  ASSERT_EQ(first.Files.size(), 2u);
  EXPECT_EQ(first.Files[0].Name, "001-001.p");
  EXPECT_EQ(first.Files[1].Name, "001-002.P");
  EXPECT_TRUE(first.Files[0].Read && first.Files[1].Read);

  // Passing the first look's marks makes the second look read only the file whose mark changed.
  // The unchanged file is listed with Read false and no bytes.
  std::map<std::string, TFileMark> known;
  for (const TScannedFile& f : first.Files) known[f.Name] = f.Mark;
  Put("001-002.P", Protocol(31, 3));
  Touch("001-002.P");
  const TListing second = ScanFolder(dir_.Path(), known);
  ASSERT_EQ(second.Files.size(), 2u);
  EXPECT_FALSE(second.Files[0].Read);
  EXPECT_TRUE(second.Files[0].Bytes.empty());
  EXPECT_TRUE(second.Files[1].Read);
  TMemFile store;
  ASSERT_TRUE(UnpackProtocol(store, second.Files[1].Bytes, ProtocolKey));
  EXPECT_EQ(store.ReadInteger(sec::kInfo, key::kClip, 0), 3);

  // A missing folder gives Listed false rather than an empty listing.
  EXPECT_FALSE(ScanFolder(dir_.File("нет такой"), {}).Listed);
}

TEST_F(FolderTest, TheListingSurvivesItsBytesAndBytesCutShortAreRefused) {
  Put("005-017.p", Protocol(31, 2));
  const TListing listing = ScanFolder(dir_.Path(), {});
  const std::string packed = PackListing(listing);
  TListing back;
  ASSERT_TRUE(UnpackListing(packed, back));
  EXPECT_TRUE(back.Listed);
  ASSERT_EQ(back.Files.size(), 1u);
  EXPECT_EQ(back.Files[0].Name, "005-017.p");
  EXPECT_EQ(back.Files[0].Mark, listing.Files[0].Mark);
  EXPECT_EQ(back.Files[0].Bytes, listing.Files[0].Bytes);
  // Every cut is refused, from empty to one byte short, and so is one extra byte at the end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, packed.size() / 2, packed.size() - 1})
    EXPECT_FALSE(UnpackListing(std::string_view(packed).substr(0, cut), back)) << cut;
  EXPECT_FALSE(UnpackListing(packed + "x", back));
}

TEST_F(FolderTest, ALookOutsideTheProgramGivesWhatALookHereGives) {
  Put("005-017.p", Protocol(31, 2));
  const std::optional<TListing> outside =
      ScanFolderOutside(dir_.Path(), {}, std::chrono::milliseconds(5000));
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(PackListing(*outside), PackListing(ScanFolder(dir_.Path(), {})));
  // A missing folder still gives a value, with Listed false, so no value at all means the look
  // gave no answer.
  const std::optional<TListing> gone =
      ScanFolderOutside(dir_.File("нет такой"), {}, std::chrono::milliseconds(5000));
  ASSERT_TRUE(gone.has_value());
  EXPECT_FALSE(gone->Listed);
}

TEST_F(FolderTest, TheWatchReportsChangedAndGoneRowsAndRereadsABrokenFile) {
  const TBank bank = FiveTasks();
  int looks = 0;
  std::optional<TListing> silence;
  // The look counts its calls and returns no answer while silence is set.
  TClassWatch watch(bank, dir_.Path(),
                    [&](const std::string& folder,
                        const std::map<std::string, TFileMark>& known) -> std::optional<TListing> {
                      ++looks;
                      if (silence) return std::nullopt;
                      return ScanFolder(folder, known);
                    });
  Put("001-001.p", Protocol(11, 0));
  Put("001-002.p", Protocol(31, 2));
  WriteFileBytes(dir_.File("001-003.p"), "not a protocol");
  // The first refresh reports all three files. The one that does not unpack is kUnreadable.
  TClassUpdate u = watch.Refresh(100);
  EXPECT_EQ(u.State, TFolderState::kAnswers);
  ASSERT_EQ(u.Changed.size(), 3u);
  EXPECT_EQ(u.Changed[2].Stage, TStage::kUnreadable);

  Put("001-001.p", Protocol(31, 1));
  Touch("001-001.p");
  std::filesystem::remove(PathOf(dir_.File("001-002.p")));
  // The refresh time becomes the changed row's Written.
  u = watch.Refresh(200);
  // The changed file and the broken one (read again: a share may have failed
  // just then), and the removed one gone.
  ASSERT_EQ(u.Changed.size(), 2u);
  EXPECT_EQ(u.Changed[0].Name, "001-001.p");
  EXPECT_EQ(u.Changed[0].Stage, TStage::kTask);
  EXPECT_EQ(u.Changed[0].Written, 200);
  EXPECT_EQ(u.Changed[1].Name, "001-003.p");
  EXPECT_EQ(u.Gone, std::vector<std::string>{"001-002.p"});
  EXPECT_EQ(watch.Rows().size(), 2u);

  // Once silence is set, the refresh still counts a look but reports kSilent and keeps the rows
  // read before.
  silence = TListing{};
  u = watch.Refresh(300);
  EXPECT_EQ(u.State, TFolderState::kSilent);
  EXPECT_TRUE(u.Changed.empty() && u.Gone.empty());
  EXPECT_EQ(watch.Rows().size(), 2u);  // what was read stays
  EXPECT_EQ(looks, 3);
}

}  // namespace
