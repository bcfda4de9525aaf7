/*
 * Builds the benchmark bank's bytes and writes whole-session protocols the way the test window
 * records them, through the program's own record store, position picker, scorer and protocol
 * writer. MakeProtBank's bytes must be written to a file before any session, because WriteSession
 * loads the bank from that path with kProtBankKey, the same key the bank was packed with. Each
 * WriteSession call has its own fake platform and master, so sessions share only the bank file and
 * the protocols folder. Sessions of users divisible by 10 stop half-way and are saved explicitly;
 * the rest run every position to the end.
 */
#include "ProtSessions.h"

#include "BenchData.h"
#include "Floors.h"
#include "app/Master.h"
#include "app/Opening.h"
#include "delivery/Position.h"
#include "delivery/Scoring.h"
#include "delivery/SessionRecord.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"

namespace {

// PackBankFile and TBank::Load both take this key, so a bank from MakeProtBank loads in
// WriteSession.
constexpr std::int32_t kKey = kProtBankKey;

}  // namespace

std::string MakeProtBank(int tasks) {
  std::string data;
  const std::string picture(64, 'x');
  Check(Compress(picture.data(), picture.size(), data), "Compress");
  // Every variant points at this one block (Offset 0, Length its size), so the bank holds a single
  // picture however many tasks it has.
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
    // Weights alternate by parity: task 1 gets 1 + 1 = 2, task 2 gets 1.
    h.WriteInteger(TaskSection(t), key::kWeight, 1 + t % 2);
    h.WriteInteger(TaskSection(t), key::kNumber, 2);
    for (int v = 1; v <= 2; ++v) {
      const std::string q = QuesSection(t, v);
      // (t + 1) % 3 and (t + 2) % 3 always differ, so a task's two variants take different answer
      // kinds; task 2 gets sorts 0 and 1.
      const int sort = (t + v) % 3;
      h.WriteInteger(q, key::kSortID, sort);
      h.WriteInteger(q, key::kTypeID, kinds[sort].TypeID);
      h.WriteString(q, key::kAnswer, kinds[sort].Answer);
      h.WriteInteger(q, key::kParam0, (t * 7 + v * 31) % 90);
      h.WriteInteger(q, key::kOffset, 0);
      h.WriteInteger(q, key::kLength, block);
    }
  }
  std::string out;
  Check(PackBankFile(h, data, kKey, out), "PackBankFile");
  return out;
}

// One session as the test window records it, position by position.
void WriteSession(const std::string& bankPath, const std::string& folder, std::int32_t host,
                  std::int32_t user) {
  TFakePlatform platform;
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
  m.Store.WriteString(sec::kFormular, key::kFio, Cp(kNames[user % 8]) + " " + std::to_string(user));
  m.Store.WriteString(sec::kFormular, "Class", Cp(user % 2 != 0 ? "9 А" : "9 Б"));
  m.LogStep(kStepRegistration, kStepTest);
  TMemFile& s = m.Store;
  const TParticipant p{m.Bank.Subject, host, user};
  const std::int32_t d = m.Bank.Counter;
  // With d = 300, user 20 stops at 150; d + 1 never equals k, so every other user answers all
  // positions.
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
    // Read before anything of position k is answered, so the variant picked and the score depend
    // only on earlier positions.
    const TPositionBefore before = ReadPositionBefore(s, k);
    const TShown shown = ShownAt(m.Bank, p, k, before);
    const TTask& task = m.Bank.Tasks[static_cast<std::size_t>(shown.Task - 1)];
    const TQues& q = task.Variants[static_cast<std::size_t>(shown.Ques - 1)];
    RecordShownTask(s, c, {shown.Task, &task, shown.Ques, &q});
    // After the pass, the fake platform's ticks are what is written as Info's elapsed time.
    platform.Pass(20 + (k * 7 + user) % 60);
    s.WriteInteger(sec::kInfo, key::kTime, static_cast<std::int32_t>(platform.ticks));
    if (k == stop) break;
    // User 2 at position 1: (31 + 34) % 100 = 65, not under 42, so it answers "9", which is none
    // of the bank's answers.
    const bool right = (k * 31 + user * 17) % 100 < 40 + user % 50;
    s.WriteString(c, key::kResp, right ? q.Answer : "9");
    const TScore score =
        ScoreTask(m.Bank, p, k, task, q, s.ReadString(c, key::kResp, ""), before.Totals,
                  {obtainable[static_cast<std::size_t>(k - 1)], obtainable.back()});
    RecordScore(s, c, score);
  }
  // Only finished sessions close their last clip and log the end of the test; a half-way one is
  // saved with SaveProtocol instead.
  if (stop > d) {
    s.WriteString(ClipSection(d), key::kFinish, m.TimeStamp());
    s.WriteInteger(sec::kInfo, key::kClip, d + 1);
    m.LogStep(kStepTest, kStepOver);
  } else {
    Check(m.SaveProtocol(), "SaveProtocol");
  }
}
