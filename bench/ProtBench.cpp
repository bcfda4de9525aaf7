// zorkan-prot-bench: the organisers' audit and report of a folder of
// protocols beside merely loading the same protocols.
//
//   zorkan-prot-bench [PROTOCOLS [TASKS]]     (default 1000 protocols, 300 tasks)
//
// ZORKAN_PROT_BENCH_KEEP=1 keeps the folder (its path is printed at the end).
//
// The protocols are those of whole sessions of a bank of TASKS tasks of two
// variants each (every answer kind, all three variant choices, both
// weights, the participant's own order), written with the program's own
// record store and protocol writer: each position records what the test
// window records, by the rules of src/delivery, and every tenth session
// stops half-way. The audit must find every protocol sound.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Floors.h"
#include "Timing.h"
#include "app/Master.h"
#include "app/Opening.h"
#include "delivery/Position.h"
#include "delivery/Scoring.h"
#include "delivery/SessionRecord.h"
#include "platform/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"
#include "toolkit/Audit.h"
#include "toolkit/ProtCommands.h"
#include "toolkit/Report.h"

namespace {

namespace fs = std::filesystem;
// The bank is packed with this key and loaded with it by every session, the audit and the report.
constexpr std::int32_t kKey = 2026;

// Converts a UTF-8 literal to the Windows-1251 bytes the bank and protocol texts are kept in; a
// text that cannot be converted fails the Check.
std::string Cp(std::string_view utf8) {
  std::string out;
  Check(Utf8ToCp1251(utf8, out), "a text in Windows-1251");
  return out;
}

// One compressed block of 64 'x' bytes serves as every variant's picture; each task gets Choice t
// % 3, Weight 1 + t % 2 and two variants.
std::string MakeBank(int tasks) {
  std::string data;
  const std::string picture(64, 'x');
  Check(Compress(picture.data(), picture.size(), data), "Compress");
  const auto block = static_cast<std::int32_t>(data.size());
  TBank b;
  b.Subject = 17;
  b.Comment = Cp("Физика, 9 кл., итоговый тест");
  b.Exchange = 1;
  b.Progress = 1;
  b.RawScore = 1;
  b.FinScore = 1;
  TMemFile h;
  WriteBankHeader(b, tasks, block, h);
  const struct {
    std::int32_t TypeID;
    const char* Answer;
  } kinds[] = {{4, "2"}, {0, "13"}, {4, "-12"}};
  for (int t = 1; t <= tasks; ++t) {
    h.WriteInteger(TaskSection(t), key::kChoice, t % 3);
    h.WriteInteger(TaskSection(t), key::kWeight, 1 + t % 2);
    h.WriteInteger(TaskSection(t), key::kNumber, 2);
    for (int v = 1; v <= 2; ++v) {
      const std::string q = QuesSection(t, v);
      const int sort = (t + v) % 3;
      h.WriteInteger(q, key::kSortID, sort);
      h.WriteInteger(q, key::kTypeID, kinds[sort].TypeID);
      h.WriteString(q, key::kAnswer, kinds[sort].Answer);
      // Spreads Param0 over 0 to 89: task 1, variant 1 gives (7 + 31) % 90 = 38.
      h.WriteInteger(q, key::kParam0, (t * 7 + v * 31) % 90);
      h.WriteInteger(q, key::kOffset, 0);
      h.WriteInteger(q, key::kLength, block);
    }
  }
  std::string out;
  Check(PackBankFile(h, data, kKey, out), "PackBankFile");
  return out;
}

// Carries seconds into minutes and minutes into hours but not into the day, and advances ticks in
// milliseconds; a 300-task session adds at most 300 × 79 s, about 6.6 hours, to its 9:00 start.
void Tick(FakePlatform& platform, int seconds) {
  TLocalTime& t = platform.now;
  t.Second += seconds;
  t.Minute += t.Second / 60;
  t.Second %= 60;
  t.Hour += t.Minute / 60;
  t.Minute %= 60;
  platform.ticks += static_cast<std::uint32_t>(seconds) * 1000;
}

// One session as the test window records it, position by position.
void WriteSession(const std::string& bankPath, const std::string& folder, std::int32_t host,
                  std::int32_t user) {
  FakePlatform platform;
  platform.now = {2026, 5, 20, 9, 0, 0};
  TMaster m(platform);
  m.BankFile = bankPath;
  Check(m.Bank.Load(bankPath, kKey), "TBank::Load");
  m.Host = host;
  m.User = user;
  m.ProtFile = ProtocolPath(folder, host, user);
  RecordNewSession(m, platform);
  m.LogStep(kStepOver, kStepRegistration);
  static const char* const kNames[] = {"Иванов Иван",     "Петрова Анна", "Сидоров Пётр",
                                       "Кузнецова Ольга", "Смирнов Олег", "Орлова Вера",
                                       "Волков Денис",    "Зайцева Мария"};
  // user % 8 picks the name and the appended number keeps names distinct: user 9 gets the second
  // name followed by " 9".
  m.Store.WriteString(sec::kFormular, key::kFio, Cp(kNames[user % 8]) + " " + std::to_string(user));
  m.Store.WriteString(sec::kFormular, "Class", Cp(user % 2 != 0 ? "9 А" : "9 Б"));
  m.LogStep(kStepRegistration, kStepTest);
  TMemFile& s = m.Store;
  const TParticipant p{m.Bank.Subject, host, user};
  const std::int32_t d = m.Bank.Counter;
  // Every tenth user stops at position d / 2 (150 of 300); the others get d + 1, which k never
  // reaches.
  const std::int32_t stop = user % 10 == 0 ? d / 2 : d + 1;
  const std::vector<std::int32_t> obtainable = ObtainableByPosition(m.Bank, p);
  s.WriteInteger(ClipSection(0), key::kAccess, 1);
  s.WriteString(ClipSection(0), key::kLaunch, m.TimeStamp());
  for (std::int32_t k = 1; k <= d; ++k) {
    s.WriteString(ClipSection(k - 1), key::kFinish, m.TimeStamp());
    s.WriteInteger(sec::kInfo, key::kClip, k);
    const std::string c = ClipSection(k);
    s.WriteInteger(c, key::kAccess, 1);
    s.WriteString(c, key::kLaunch, m.TimeStamp());
    // Read before this position's answer and score are written, so ShownAt and ScoreTask see only
    // the earlier positions.
    const TPositionBefore before = ReadPositionBefore(s, k);
    const TShown shown = ShownAt(m.Bank, p, k, before);
    const TTask& task = m.Bank.Tasks[static_cast<std::size_t>(shown.Task - 1)];
    const TQues& q = task.Variants[static_cast<std::size_t>(shown.Ques - 1)];
    RecordShownTask(s, c, {shown.Task, &task, shown.Ques, &q});
    // Time on a position is 20 to 79 seconds; position 1 of user 1 takes 20 + 8 = 28.
    Tick(platform, 20 + (k * 7 + user) % 60);
    // Written before the stop check, so a half-way session still records the time of the position
    // it stopped on, which is shown but never answered.
    s.WriteInteger(sec::kInfo, key::kTime, static_cast<std::int32_t>(platform.ticks));
    if (k == stop) break;
    // Position 1 of user 1 gives 48, not under 41, so it answers "9"; user 10 gives 1, under 50,
    // so it answers right.
    const bool right = (k * 31 + user * 17) % 100 < 40 + user % 50;
    s.WriteString(c, key::kResp, right ? q.Answer : "9");
    // The response is read back from the store, so the score is of what was recorded.
    const TScore score =
        ScoreTask(m.Bank, p, k, task, q, s.ReadString(c, key::kResp, ""), before.Totals,
                  {obtainable[static_cast<std::size_t>(k - 1)], obtainable.back()});
    RecordScore(s, c, score);
  }
  // A finished session closes its last clip, points Clip past the end and logs the end of the
  // test; only a stopped one calls SaveProtocol here.
  if (stop > d) {
    s.WriteString(ClipSection(d), key::kFinish, m.TimeStamp());
    s.WriteInteger(sec::kInfo, key::kClip, d + 1);
    m.LogStep(kStepTest, kStepOver);
  } else {
    Check(m.SaveProtocol(), "SaveProtocol");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int protocols = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int tasks = argc > 2 ? std::atoi(argv[2]) : 300;
  const char* tmp = std::getenv("TMPDIR");
  // The process id gives concurrent runs folders of their own.
  const fs::path root =
      fs::path(tmp != nullptr ? tmp : "/tmp") / ("zorkan-prot-bench-" + std::to_string(getpid()));
  const std::string folder = (root / "protocols").string();
  fs::create_directories(folder);
  const std::string bankPath = (root / "bank.tst").string();
  {
    const std::string bank = MakeBank(tasks);
    WriteAndSync(bankPath, bank.data(), bank.size());
  }
  const auto made = TBenchClock::now();
  // Session i goes to host 1 + i / 500, user 1 + i % 500, so i = 500 is host 2, user 1 and no two
  // sessions share a protocol path.
  for (int i = 0; i < protocols; ++i) WriteSession(bankPath, folder, 1 + i / 500, 1 + i % 500);
  std::printf("%d protocols of a %d-task bank written in %s\n", protocols, tasks,
              Duration(SecondsSince(made)).c_str());

  std::ostringstream out, err;
  // Every protocol must audit cleanly before anything is timed; this run's output is kept only for
  // its size.
  Check(AuditFolder(folder, bankPath, kKey, out, err) == 0, "every written protocol audits OK");
  const auto load = [&] {
    for (const std::string& name : ProtocolNames(folder)) {
      TMemFile store;
      Check(LoadProtocol(store, (fs::path(folder) / name).string(), ProtocolKey), "LoadProtocol");
    }
  };
  const auto audit = [&] {
    std::ostringstream o, e;
    AuditFolder(folder, bankPath, kKey, o, e);
  };
  const auto report = [&] {
    std::ostringstream o, e;
    WriteReport(folder, bankPath, kKey, o, e);
  };
  // The three take turns, each first in some runs: what one run leaves in
  // the heap and the caches falls on all three alike.
  std::vector<double> times[3];
  const std::function<void()> calls[3] = {load, audit, report};
  for (int run = 0; run < 9; ++run)
    for (int i = 0; i < 3; ++i) {
      // Run 0 goes load, audit, report, run 1 audit, report, load, run 2 report, load, audit; over
      // 9 runs each comes first three times.
      const int which = (run + i) % 3;
      times[which].push_back(TimeRun(calls[which], 1));
    }
  const std::vector<double>&loads = times[0], &audits = times[1], &reports = times[2];
  const double l = Median(loads), a = Median(audits), r = Median(reports);
  std::printf("| operation | median of 9 | against loading |\n|---|---|---|\n");
  std::printf("| load every protocol (LoadProtocol) | %s | 1.00 |\n", Duration(l).c_str());
  std::printf("| audit (bank load, load and audit of every protocol) | %s | %.2f |\n",
              Duration(a).c_str(), a / l);
  std::printf("| report (the same and the HTML page) | %s | %.2f |\n", Duration(r).c_str(), r / l);
  // The timed runs discard their output, so the report's size comes from one more run outside the
  // timing.
  std::printf("audit output: %zu bytes; report: %zu bytes\n", out.str().size(), [&] {
    std::ostringstream o, e;
    WriteReport(folder, bankPath, kKey, o, e);
    return o.str().size();
  }());
  // ZORKAN_PROT_BENCH_KEEP=1 keeps the bank (password 2026) and the protocols.
  if (std::getenv("ZORKAN_PROT_BENCH_KEEP") != nullptr)
    std::printf("kept: %s\n", root.string().c_str());
  else
    fs::remove_all(root);
  return 0;
}
