// zorkan-prot audit and report on protocols left by whole sessions of the
// real test window (offscreen): every answer kind, every variant choice
// rule and weight, the participant's own task order. The sessions answer by
// a plan, so which answers were right, which task and variant each position
// showed and how long each took are known here independently of the tool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "ToolTestKit.h"
#include "app/Opening.h"
#include "delivery/AnswerMatch.h"
#include "delivery/Scoring.h"
#include "forms/Leader.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/TestKit.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kPassword = 4242;
constexpr std::int32_t kHost = 3;

struct TVariantPlan {
  std::int32_t sort, type, param0;
  const char* key;  // UTF-8
};
struct TTaskPlan {
  std::int32_t choice, weight;
  std::vector<TVariantPlan> variants;
};

// Six tasks: one option, a set of options, typed digits and typed words;
// variants by participant, the same as before and adaptive; weights 0, 1, 2.
const std::vector<TTaskPlan> kTasks = {
    {0, 1, {{0, 2, 0, "1"}, {0, 2, 0, "2"}, {0, 2, 0, "3"}}},
    {1, 2, {{1, 0, 10, "135"}, {1, 0, 20, "24"}, {1, 0, 30, "12"}}},
    {2, 2, {{2, 4, 90, "-12"}, {2, 4, 50, "7"}, {2, 4, 10, "42"}}},
    {0, 0, {{2, 0, 0, "Москва=москва"}, {2, 0, 0, "три=3==3"}}},
    {2, 1, {{0, 4, 20, "4"}, {0, 4, 70, "1"}}},
    {1, 2, {{1, 0, 0, "23"}, {1, 0, 40, "145"}}},
};

TBank PlannedBank() {
  TBank bank = MakeSourceBank(static_cast<int>(kTasks.size()), 1);
  bank.Subject = 7;
  bank.Comment = Cp("Математика, 9 кл.");
  bank.Formular = 1;
  bank.Question = 0;
  bank.Exchange = 1;
  bank.Progress = 1;
  bank.MaxiTime = 30;
  bank.RawScore = 1;
  bank.FinScore = 1;
  for (std::size_t t = 0; t < kTasks.size(); ++t) {
    TTask& task = bank.Tasks[t];
    task.Choice = kTasks[t].choice;
    task.Weight = kTasks[t].weight;
    const TQues model = task.Variants[0];
    task.Variants.clear();
    for (const TVariantPlan& v : kTasks[t].variants) {
      TQues q = model;
      q.SortID = v.sort;
      q.TypeID = v.type;
      q.Param0 = v.param0;
      q.Answer = Cp(v.key);
      task.Variants.push_back(q);
    }
  }
  return bank;
}

// What one position of a session showed and got, as the test knows it.
struct TSeen {
  std::int32_t task = 0, ques = 0;
  bool answered = false, right = false;
  int seconds = 0;
};

struct TSessionPlan {
  std::int32_t user;
  const char* fio;
  const char* klass;
  std::function<bool(int k)> right;  // answer position k right?
  int stopAfter = 0;                 // "Выход" after this many tasks; 0: all
  bool resume = false;               // then opened again and finished
};

// The first accepted answer of a key, or something no key of the bank accepts.
std::string RightAnswer(const TQues& q) {
  const std::string all = AcceptedAnswers(q.Answer);
  return all.substr(0, all.find('\n'));
}

void AnswerOn(TFM_Leader& form, const TQues& q, bool right) {
  const std::string key = RightAnswer(q);
  if (q.SortID == 0) {
    const int digit = right ? key[0] - '0' : (key[0] - '0') % OptionCount(q.TypeID) + 1;
    form.findChild<QRadioButton*>(QString("RB_Ans%1").arg(digit))->click();
  } else if (q.SortID == 1) {
    const std::string boxes = right ? key : key.substr(0, 1);  // one box short is wrong
    for (char c : boxes) form.findChild<QCheckBox*>(QString("CB_Ans%1").arg(c))->click();
  } else {
    auto* edit = form.findChild<QLineEdit*>("ET_Answ");
    const QString text = right ? QString::fromStdString(Cp1251ToUtf8(key)) : QString("0");
    edit->setText(text);
    emit edit->textEdited(text);
  }
}

// Runs a session of plan through the opening's records, the step log and
// the real test window; returns what each position showed.
std::vector<TSeen> RunPlannedSession(const std::string& bankPath, const std::string& folder,
                                     const TSessionPlan& plan) {
  TFakePlatform platform;
  TScriptedMessages messages;
  messages.answers = {kResultYes};  // "Прервать сеанс тестирования?"
  TMaster master(platform);
  master.BankFile = bankPath;
  EXPECT_TRUE(master.Bank.Load(bankPath, kPassword));
  master.Host = kHost;
  master.User = plan.user;
  master.ProtFile = ProtocolPath(folder, kHost, plan.user);
  platform.now = {2026, 5, 20, 9, plan.user, 0};
  RecordNewSession(master, platform);
  master.LogStep(kStepOver, kStepRegistration);
  master.Store.WriteString(sec::kFormular, key::kFio, Cp(plan.fio));
  master.Store.WriteString(sec::kFormular, "Class", Cp(plan.klass));
  master.LogStep(kStepRegistration, kStepTest);

  std::vector<TSeen> seen;
  auto form = std::make_unique<TFM_Leader>(master, messages);
  form->show();  // options count only when they are visible
  QApplication::processEvents();
  form->findChild<QPushButton*>("BN_Jump")->click();  // the instruction page
  for (int k = 1; !form->Finished(); ++k) {
    const TTask* task = master.Task;
    const TQues* q = master.Ques;
    EXPECT_NE(q, nullptr);
    if (q == nullptr) break;
    TSeen s;
    s.task = static_cast<std::int32_t>(task - master.Bank.Tasks.data()) + 1;
    s.ques = static_cast<std::int32_t>(q - task->Variants.data()) + 1;
    s.seconds = 10 + 7 * k + plan.user;
    platform.Pass(s.seconds);
    if (plan.stopAfter != 0 && k == plan.stopAfter + 1) {
      form->findChild<QPushButton*>("BN_Exit")->click();
      if (!plan.resume) {
        seen.push_back(s);
        break;
      }
      // Opened again as the opening form resumes a session: the same
      // position comes back, seen twice, so its time cannot be told.
      messages.answers = {kResultYes};
      form.reset();
      ++platform.now.Hour;
      EXPECT_TRUE(master.LoadProtocol());
      master.LogStep(kStepOver, kStepTest);
      form = std::make_unique<TFM_Leader>(master, messages);
      form->show();
      QApplication::processEvents();
      s.seconds = -1;
    }
    s.answered = true;
    s.right = plan.right(k);
    AnswerOn(*form, *q, s.right);
    seen.push_back(s);
    form->findChild<QPushButton*>("BN_Jump")->click();
  }
  return seen;
}

std::string RunProt(const std::vector<std::string>& args, int& status) {
  const TToolRun run = RunTool(kProtTool, args);
  status = run.Status;
  return run.Out + run.Err;
}

// The sessions every test here starts from, made once.
class SessionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TTempDir;
    bankPath_ = dir_->File("Математика.tst");
    std::string bytes;
    ASSERT_TRUE(WriteBank(PlannedBank(), kPassword, bytes));
    WriteFileBytes(bankPath_, bytes);
    fs::create_directory(Folder());
    const TSessionPlan plans[] = {
        {1, "Иванов Иван", "9 А", [](int) { return true; }},
        {2, "Петрова Анна", "9 А", [](int k) { return k % 2 == 1; }},
        {3, "Сидоров Пётр", "9 Б", [](int) { return false; }},
        {4, "Кузнецова Ольга", "9 Б", [](int k) { return k != 3; }},
        {5, "Смирнов Олег", "9 А", [](int k) { return k <= 2; }},
        {6, "Орлова Вера", "9 Б", [](int k) { return k == 1; }, 3},
        {7, "Волков Денис", "9 А", [](int k) { return k % 3 != 0; }, 2, true},
    };
    for (const TSessionPlan& p : plans) {
      seen_[p.user] = RunPlannedSession(bankPath_, Folder(), p);
      fios_[p.user] = p.fio;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Folder() { return dir_->File("protocols"); }
  static std::string Protocol(std::int32_t user) { return ProtocolPath(Folder(), kHost, user); }

  static TTempDir* dir_;
  static std::string bankPath_;
  static std::map<std::int32_t, std::vector<TSeen>> seen_;
  static std::map<std::int32_t, std::string> fios_;
};

TTempDir* SessionsTest::dir_ = nullptr;
std::string SessionsTest::bankPath_;
std::map<std::int32_t, std::vector<TSeen>> SessionsTest::seen_;
std::map<std::int32_t, std::string> SessionsTest::fios_;

// A copy of store without the section named drop.
TMemFile Without(const TMemFile& store, const std::string& drop) {
  TMemFile out;
  for (const TMemFile::TSection& s : store.Sections()) {
    if (s.Name == drop) continue;
    for (const std::string& line : s.Lines) {
      const std::size_t eq = line.find('=');
      out.WriteString(s.Name, line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return out;
}

std::string Lines(const std::string& text, const std::string& prefix) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace

TEST_F(SessionsTest, EveryProtocolOfTheRealWindowAgrees) {
  // The sessions met every answer kind and every variant of the adaptive tasks.
  std::map<std::int32_t, std::set<std::int32_t>> variants;
  for (const auto& [user, seen] : seen_)
    for (const TSeen& s : seen) variants[s.task].insert(s.ques);
  EXPECT_EQ(variants.size(), kTasks.size());
  EXPECT_GE(variants[3].size(), 2u) << "the adaptive task showed one variant only";
  for (const auto& [user, seen] : seen_)
    EXPECT_EQ(seen.size(), user == 6 ? 4u : kTasks.size()) << user;
  TMemFile resumed;  // participant 7 came back once
  ASSERT_TRUE(LoadProtocol(resumed, Protocol(7), ProtocolKey));
  EXPECT_EQ(resumed.ReadInteger("Step00", "Access", 0), 2);
  EXPECT_EQ(resumed.ReadInteger("Clip_003", "Access", 0), 2);

  int status = -1;
  const std::string out =
      RunProt({"audit", Folder(), bankPath_, std::to_string(kPassword)}, status);
  EXPECT_EQ(status, 0) << out;
  for (std::int32_t user = 1; user <= 7; ++user)
    EXPECT_NE(out.find(ProtocolFileName(kHost, user) + ": OK\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Протоколов: 7, без расхождений: 7, с расхождениями: 0."), std::string::npos);
}

TEST_F(SessionsTest, EachTamperingIsCaughtWithItsLine) {
  // Participant 2 answered the odd positions right and the even ones wrong.
  const std::vector<TSeen>& seen = seen_.at(2);
  ASSERT_FALSE(seen[1].right);
  TMemFile original;
  ASSERT_TRUE(LoadProtocol(original, Protocol(2), ProtocolKey));
  const std::int32_t mark3 = original.ReadInteger("Clip_003", "Mark", -1);
  const TQues& other = PlannedBank()
                           .Tasks[static_cast<std::size_t>(seen[3].task - 1)]
                           .Variants[static_cast<std::size_t>(seen[3].ques % 2)];
  struct Case {
    const char* what;
    std::string file;  // under which name the tampered protocol lies
    std::function<TMemFile(TMemFile)> tamper;
    std::string line;  // what the audit must say about it
  };
  const std::string name = ProtocolFileName(kHost, 2);
  const Case cases[] = {
      {"a changed Mark", name,
       [&](TMemFile s) {
         s.WriteInteger("Clip_003", "Mark", mark3 + 1);
         return s;
       },
       "Clip_003/Mark: записано " + std::to_string(mark3 + 1) + ", по пересчёту " +
           std::to_string(mark3)},
      {"a changed Resp, the figures left", name,
       [&](TMemFile s) {
         s.WriteString("Clip_002", "Resp", s.ReadString("Clip_002", "Answer", ""));
         return s;
       },
       "Clip_002/Comp: записано 0, по пересчёту 1"},
      {"a deleted section", name, [](TMemFile s) { return Without(s, "Clip_004"); },
       "Clip_004: записано раздела нет, по пересчёту задание " + std::to_string(seen[3].task) +
           ", вариант " + std::to_string(seen[3].ques)},
      {"a swapped variant, its keys copied", name,
       [&](TMemFile s) {
         s.WriteInteger("Clip_004", "Ques", seen[3].ques % 2 + 1);
         s.WriteInteger("Clip_004", "Param0", other.Param0);
         s.WriteString("Clip_004", "Answer", other.Answer);
         return s;
       },
       "Clip_004/Ques: записано " + std::to_string(seen[3].ques % 2 + 1) + ", по пересчёту " +
           std::to_string(seen[3].ques)},
      {"another participant's protocol renamed", ProtocolFileName(kHost, 9),
       [](TMemFile s) { return s; }, "Info/User: записано 2, по пересчёту 9"},
      {"another subject", name,
       [](TMemFile s) {
         s.WriteInteger("Bank", "Subject", 8);
         return s;
       },
       name + ": протокол другого теста: Bank/Subject: записано 8, в тесте 7\n"},
      {"a stamp put back", name,
       [](TMemFile s) {
         s.WriteString("Clip_003", "Launch", "2026.05.20 08:00:00");
         return s;
       },
       "Clip_003/Launch: записано 2026.05.20 08:00:00, по пересчёту не раньше " +
           original.ReadString("Clip_002", "Launch", "")},
      {"a visit counter zeroed", name,
       [](TMemFile s) {
         s.WriteInteger("Clip_005", "Access", 0);
         return s;
       },
       "Clip_005/Access: записано 0, по пересчёту 1 и больше"},
      {"a step log entry removed", name, [](TMemFile s) { return Without(s, "Step11"); },
       "Step11: записано раздела нет, по пересчёту раздел шага"},
      {"a stamp that rewrites the terminal's line", name,
       [](TMemFile s) {
         s.WriteString("Clip_003", "Launch", "\x1b[2K\r003-002.p: OK");
         return s;
       },
       "Clip_003/Launch: записано \\x1B[2K\\r003-002.p: OK, по пересчёту отметка времени"},
      {"a clock gone back", name,
       [](TMemFile s) {
         s.WriteInteger("Info", "Time", -5000);
         return s;
       },
       "Info/Time: записано -5000, по пересчёту от 0 до 1860000"},  // 30 minutes and one
      {"a clock past the limit", name,
       [](TMemFile s) {
         s.WriteInteger("Info", "Time", 2147483647);
         return s;
       },
       "Info/Time: записано 2147483647, по пересчёту от 0 до 1860000"},
      {"a clock that is no number", name,
       [](TMemFile s) {
         s.WriteString("Info", "Time", "\x1b[1A");
         return s;
       },
       "Info/Time: записано \\x1B[1A, по пересчёту от 0 до 1860000"},
      {"a hundred sections of positions never reached: twenty listed", name,
       [](TMemFile s) {
         for (int k = 100; k < 200; ++k) s.WriteInteger(ClipSection(k), "Access", 1);
         return s;
       },
       "Clip_119: записано раздел есть, по пересчёту раздела нет (Info/Clip 7); "
       "и ещё расхождений: 80\n"},
      {"a protocol named with a capital P is audited too", "003-009.P",
       [](TMemFile s) { return s; }, "003-009.P: Info/User: записано 2, по пересчёту 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir folder;
    // A sound protocol beside the tampered one stays OK.
    fs::copy_file(Protocol(1), folder.File(ProtocolFileName(kHost, 1)));
    ASSERT_TRUE(SaveProtocol(c.tamper(original), folder.File(c.file), ProtocolKey));
    int status = -1;
    const std::string out =
        RunProt({"audit", folder.Path(), bankPath_, std::to_string(kPassword)}, status);
    EXPECT_EQ(status, 1) << out;
    const std::string line = Lines(out, c.file + ":") + "\n";
    EXPECT_NE(line.find(c.line), std::string::npos) << out;
    EXPECT_NE(out.find(ProtocolFileName(kHost, 1) + ": OK\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;  // OK, the protocol, the sum
    for (char ch : out)
      EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F))
          << "control byte " << int(ch) << " printed";
  }
}

// The clock may count up to the limit and the minute in which it finds the
// time up (30 minutes here), never less than nothing.
TEST_F(SessionsTest, TheClockIsCheckedAgainstTheTimeLimit) {
  TMemFile original;
  ASSERT_TRUE(LoadProtocol(original, Protocol(1), ProtocolKey));
  const struct {
    std::int32_t time;
    bool agrees;
  } cases[] = {{0, true}, {1860000, true}, {1860001, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    TTempDir folder;
    TMemFile s = original;
    s.WriteInteger("Info", "Time", c.time);
    ASSERT_TRUE(SaveProtocol(s, folder.File(ProtocolFileName(kHost, 1)), ProtocolKey));
    int status = -1;
    const std::string out =
        RunProt({"audit", folder.Path(), bankPath_, std::to_string(kPassword)}, status);
    EXPECT_EQ(status, c.agrees ? 0 : 1) << out;
    EXPECT_EQ(out.find("Info/Time") == std::string::npos, c.agrees) << out;
  }
}

TEST_F(SessionsTest, WrongCommandLinesAndBanks) {
  int status = -1;
  RunProt({"audit", Folder(), bankPath_}, status);
  EXPECT_EQ(status, 2);
  std::string out = RunProt({"report", Folder(), bankPath_, "пароль"}, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Пароль должен быть целым числом"), std::string::npos) << out;
  out = RunProt({"audit", Folder(), bankPath_, "4243"}, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Неправильный пароль."), std::string::npos) << out;
  out = RunProt({"audit", Folder(), dir_->File("нет.tst"), "4242"}, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Не удалось открыть тест:"), std::string::npos) << out;
}

namespace {

// The text of the cell of class cls in the table row that starts with open.
std::string Cell(const std::string& html, const std::string& open, const std::string& cls) {
  const std::size_t row = html.find(open);
  if (row == std::string::npos) return "<no row " + open + ">";
  const std::size_t end = html.find("</tr>", row);
  const std::string tag = "<td class=\"" + cls + "\">";
  const std::size_t at = html.find(tag, row);
  if (at == std::string::npos || at > end) return "<no cell " + cls + ">";
  const std::size_t from = at + tag.size();
  return html.substr(from, html.find("</td>", from) - from);
}

std::string MinSec(int seconds) {
  return QString::asprintf("%d:%02d", seconds / 60, seconds % 60).toStdString();
}

struct TKnown {
  int answered = 0, right = 0;
};

}  // namespace

TEST_F(SessionsTest, ReportFiguresAreThoseOfTheSessions) {
  int status = -1;
  const TToolRun run =
      RunTool(kProtTool, {"report", Folder(), bankPath_, std::to_string(kPassword)});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string& html = run.Out;
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http://www.w3.org/2000/svg\" width") == std::string::npos, false);
  const TBank bank = PlannedBank();

  // Participants: right answers and points from the plan.
  std::map<std::int32_t, int> ball;
  for (const auto& [user, seen] : seen_) {
    SCOPED_TRACE(user);
    const std::string row = "<tr data-file=\"" + ProtocolFileName(kHost, user) + "\">";
    int right = 0;
    std::int64_t points = 0;
    for (const TSeen& s : seen) {
      if (!s.right) continue;
      ++right;
      const TTask& task = bank.Tasks[static_cast<std::size_t>(s.task - 1)];
      points += TaskWorth(task, &task.Variants[static_cast<std::size_t>(s.ques - 1)]);
    }
    EXPECT_EQ(Cell(html, row, "fio"), fios_[user]);
    EXPECT_EQ(Cell(html, row, "mark"), std::to_string(right));
    EXPECT_EQ(Cell(html, row, "points"), std::to_string(points));
    EXPECT_EQ(Cell(html, row, "audit"), "OK");
    EXPECT_EQ(Cell(html, row, "reason"),
              user == 6 ? "Сеанс тестирования прерван" : "Выполнены все задания");
    ball[user] = std::stoi(Cell(html, row, "ball"));
  }
  EXPECT_EQ(ball[1], 100);
  EXPECT_EQ(ball[3], 0);

  // The histogram counts every participant once, in the bin of their score.
  int counted = 0;
  std::map<int, int> bins;
  for (const auto& [user, b] : ball) ++bins[std::min(b / 10, 9)];
  const QRegularExpression bar("data-bin=\"(\\d+)\" data-count=\"(\\d+)\"");
  for (auto it = bar.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    const auto m = it.next();
    counted += m.captured(2).toInt();
    EXPECT_EQ(m.captured(2).toInt(), bins[m.captured(1).toInt()])
        << "bin " << m.captured(1).toInt();
  }
  EXPECT_EQ(counted, 7);

  // Tasks: seen, answered, right by variant, average time, discrimination
  // (the strongest two of seven by score against the weakest two).
  std::vector<std::int32_t> ranked;
  for (const auto& [user, b] : ball) ranked.push_back(user);
  std::stable_sort(ranked.begin(), ranked.end(), [&](auto a, auto b) { return ball[a] > ball[b]; });
  for (std::int32_t t = 1; t <= static_cast<std::int32_t>(kTasks.size()); ++t) {
    SCOPED_TRACE(t);
    int seenBy = 0, seconds = 0, timed = 0;
    TKnown all, strong, weak;
    std::map<std::int32_t, TKnown> byVariant;
    for (std::size_t i = 0; i < ranked.size(); ++i)
      for (const TSeen& s : seen_[ranked[i]]) {
        if (s.task != t) continue;
        ++seenBy;
        if (!s.answered) continue;
        for (TKnown* k : {&all, &byVariant[s.ques]}) {
          ++k->answered;
          k->right += s.right;
        }
        if (i < 2) strong.answered++, strong.right += s.right;
        if (i >= ranked.size() - 2) weak.answered++, weak.right += s.right;
        if (s.seconds >= 0) seconds += s.seconds, ++timed;
      }
    const std::string row = "<tr data-task=\"" + std::to_string(t) + "\">";
    EXPECT_EQ(Cell(html, row, "seen"), std::to_string(seenBy));
    EXPECT_EQ(Cell(html, row, "answered"), std::to_string(all.answered));
    std::string variants;
    for (const auto& [v, k] : byVariant)
      variants += std::string(variants.empty() ? "" : ", ") + "<span data-variant=\"" +
                  std::to_string(v) + "\" data-right=\"" + std::to_string(k.right) +
                  "\" data-answered=\"" + std::to_string(k.answered) + "\">в" + std::to_string(v) +
                  ": " + std::to_string(k.right) + " из " + std::to_string(k.answered) + "</span>";
    EXPECT_EQ(Cell(html, row, "variants"), variants);
    EXPECT_EQ(Cell(html, row, "time"),
              MinSec(static_cast<int>((2 * seconds + timed) / (2 * timed))));
    const double disc = double(strong.right) / strong.answered - double(weak.right) / weak.answered;
    EXPECT_EQ(Cell(html, row, "disc"),
              QString::asprintf("%+.2f", disc).replace('.', ',').toStdString());
  }
  // The hardest task (least share right) comes first.
  EXPECT_LT(html.find("<tr data-task=\""), html.find("</table>", html.find("id=\"tasks\"")));
  (void)status;
}

namespace {

// Runs headless Chromium on the page (a file of dir) with the options what;
// empty when it succeeded, else what it said.
QString Chromium(const TTempDir& dir, const std::string& page, const QStringList& what) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("chromium",
          QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                      "--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                      QString::fromStdString("--user-data-dir=" + dir.File("profile"))} +
              what + QStringList{QString::fromStdString("file://" + page)});
  const bool done = p.waitForFinished(90000);
  return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
             ? QString()
             : "chromium failed: " + QString(p.readAll());
}

// The text a reader sees on the printed page (its PDF's text), without any
// blanks or line breaks, which the layout puts where it likes.
std::string VisibleText(const std::string& pdf) {
  QProcess p;
  p.start("pdftotext", {"-raw", QString::fromStdString(pdf), "-"});
  if (!p.waitForFinished(30000)) return "<pdftotext failed>";
  return QString::fromUtf8(p.readAllStandardOutput())
      .remove(QRegularExpression("\\s"))
      .toStdString();
}

std::string WithoutBlanks(const std::string& utf8) {
  return QString::fromStdString(utf8).remove(QRegularExpression("\\s")).toStdString();
}

}  // namespace

TEST_F(SessionsTest, ReportRendersOnA4InChromium) {
  const TToolRun run =
      RunTool(kProtTool, {"report", Folder(), bankPath_, std::to_string(kPassword)});
  ASSERT_EQ(run.Status, 0) << run.Err;
  TTempDir out;
  const std::string page = out.File("report.html");
  WriteFileBytes(page, run.Out);
  const auto chromium = [&](const QStringList& what) { return Chromium(out, page, what); };
  ASSERT_EQ(chromium({"--no-pdf-header-footer",
                      QString::fromStdString("--print-to-pdf=" + out.File("report.pdf"))}),
            "");
  const std::string pdf = ReadFileBytes(out.File("report.pdf"));
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  // Seven participants and six tasks fit one or two A4 pages.
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(out.File("report.pdf"))});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString facts = info.readAllStandardOutput();
  const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(facts);
  ASSERT_TRUE(pages.hasMatch()) << facts.toStdString();
  EXPECT_GE(pages.captured(1).toInt(), 1);
  EXPECT_LE(pages.captured(1).toInt(), 2);
  EXPECT_TRUE(facts.contains("(A4)")) << facts.toStdString();

  ASSERT_EQ(chromium({"--window-size=1000,1400",
                      QString::fromStdString("--screenshot=" + out.File("report.png"))}),
            "");
  // To look at them: ZORKAN_REPORT_DIR=/some/folder keeps the page, the PDF
  // and the screenshot there.
  if (const char* keep = std::getenv("ZORKAN_REPORT_DIR"))
    for (const char* f : {"report.html", "report.pdf", "report.png"})
      fs::copy_file(out.File(f), fs::path(keep) / f, fs::copy_options::overwrite_existing);
  const QImage shot(QString::fromStdString(out.File("report.png")));
  ASSERT_FALSE(shot.isNull());
  // Text, table lines and bars: a page with a fair share of dark pixels,
  // and blue histogram bars.
  int dark = 0, blue = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      dark += c.lightness() < 100;
      blue += c.blue() > 150 && c.red() < 100;
    }
  EXPECT_GT(dark, shot.width() * shot.height() / 200);
  EXPECT_GT(blue, 1000);
}

// Figures of a protocol that the audit rejects are shown in its row, marked,
// and counted nowhere else: participant 3 answered nothing right but claims
// 100; participant 5's position is the least integer (one less would wrap).
TEST_F(SessionsTest, ReportCountsOnlyFiguresThatPassedTheAudit) {
  TTempDir folder;
  for (std::int32_t user = 1; user <= 7; ++user)
    fs::copy_file(Protocol(user), folder.File(ProtocolFileName(kHost, user)));
  TMemFile claims, wraps;
  ASSERT_TRUE(LoadProtocol(claims, Protocol(3), ProtocolKey));
  claims.WriteInteger("Clip_006", "Ball", 100);
  ASSERT_TRUE(SaveProtocol(claims, folder.File(ProtocolFileName(kHost, 3)), ProtocolKey));
  ASSERT_TRUE(LoadProtocol(wraps, Protocol(5), ProtocolKey));
  wraps.WriteInteger("Info", "Clip", std::numeric_limits<std::int32_t>::min());
  ASSERT_TRUE(SaveProtocol(wraps, folder.File(ProtocolFileName(kHost, 5)), ProtocolKey));

  const TToolRun run =
      RunTool(kProtTool, {"report", folder.Path(), bankPath_, std::to_string(kPassword)});
  ASSERT_EQ(run.Status, 1) << run.Err;
  const std::string& html = run.Out;
  for (std::int32_t user : {3, 5}) {
    const std::string row =
        "<tr data-file=\"" + ProtocolFileName(kHost, user) + "\" class=\"flagged\">";
    EXPECT_EQ(Cell(html, row, "fio"), fios_[user]);
    EXPECT_EQ(Cell(html, row, "audit bad").rfind("расхождений: ", 0), 0u)
        << Cell(html, row, "audit bad");
  }
  EXPECT_EQ(
      Cell(html, "<tr data-file=\"" + ProtocolFileName(kHost, 3) + "\" class=\"flagged\">", "ball"),
      "100");
  EXPECT_EQ(Cell(html, "<tr data-file=\"" + ProtocolFileName(kHost, 5) + "\" class=\"flagged\">",
                 "points"),
            "0");
  // The five others alone fill the bars, with the scores the sound report gives them.
  const std::string sound =
      RunTool(kProtTool, {"report", Folder(), bankPath_, std::to_string(kPassword)}).Out;
  std::map<int, int> want;
  for (std::int32_t user : {1, 2, 4, 6, 7})
    ++want[std::min(
        std::stoi(Cell(sound, "<tr data-file=\"" + ProtocolFileName(kHost, user) + "\">", "ball")) /
            10,
        9)];
  std::map<int, int> bins;
  const QRegularExpression bar("data-bin=\"(\\d+)\" data-count=\"(\\d+)\"");
  for (auto it = bar.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    const auto m = it.next();
    bins[m.captured(1).toInt()] = m.captured(2).toInt();
  }
  for (int bin = 0; bin < 10; ++bin) EXPECT_EQ(bins[bin], want[bin]) << "bin " << bin;
  EXPECT_NE(html.find("<p class=\"note\" id=\"left-out\">Протоколы с расхождениями (2,"),
            std::string::npos);
  // Nor are their answers counted in the tasks: five saw each task that all saw.
  int seenByAll = 0;
  for (std::int32_t t = 1; t <= static_cast<std::int32_t>(kTasks.size()); ++t) {
    int seen = 0;
    for (std::int32_t user : {1, 2, 4, 6, 7})
      for (const TSeen& s : seen_[user]) seen += s.task == t;
    const std::string row = "<tr data-task=\"" + std::to_string(t) + "\">";
    EXPECT_EQ(Cell(html, row, "seen"), std::to_string(seen)) << t;
    seenByAll += seen == 5;
  }
  EXPECT_GT(seenByAll, 0);
}

// Hostile texts in every field the report shows, each in participant 2's
// protocol between two sound ones (or, for the test's name, in the bank and
// every protocol), and a damaged file named "003-009.P": the page rendered
// by Chromium shows every participant and each text as it is, and none of
// the scripts smuggled in ran (each would add a word to the page).
TEST_F(SessionsTest, HostileTextsInAReportStayText) {
  const std::string ran =
      "ВЗ"
      "ЛОМ";
  const std::string script = "document.body.append('ВЗ'+'ЛОМ')";
  struct TEdit {
    std::string section, key, value;  // UTF-8
    bool shown;                       // the report shows the value
  };
  const struct {
    const char* what;
    std::vector<TEdit> edits;
    std::string comment;  // the test's name, when it is hostile
  } cases[] = {
      {"a comment opened in the name", {{"Formular", "Fio", "Иванова <!--", true}}, ""},
      {"a comment opened in the first stamp", {{"Step00", "Launch", "<!--", false}}, ""},
      {"a script in the class",
       {{"Formular", "Class", "<script>" + script + "</script>", true}},
       ""},
      {"a failing picture in the school",
       {{"Formular", "Shkola", "<img src=x onerror=\"" + script + "\">", true}},
       ""},
      {"a quote that ends an attribute",
       {{"Formular", "Fio",
         "x\" onmouseover=\"" + script + "\"><img src=x onerror=\"" + script + "\">", true}},
       ""},
      {"an attribute opened in the stamp and closed in the name",
       {{"Step00", "Launch", "<a title='", false},
        {"Formular", "Fio", "' style='x'><img src=x onerror='" + script + "'><b title='", true}},
       ""},
      {"a comment and a script in the test's name", {}, "</b><!--<script>" + script + "</script>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    const std::string folder = dir.File("protocols");
    fs::create_directory(folder);
    std::string bank = bankPath_;
    if (!c.comment.empty()) {
      TBank hostile = PlannedBank();
      hostile.Comment = Cp(c.comment);
      std::string bytes;
      ASSERT_TRUE(WriteBank(hostile, kPassword, bytes));
      bank = dir.File("bank.tst");
      WriteFileBytes(bank, bytes);
    }
    std::vector<std::string> visible = {c.comment, "003-009.P"};
    for (std::int32_t user : {1, 2, 3}) {
      TMemFile s;
      ASSERT_TRUE(LoadProtocol(s, Protocol(user), ProtocolKey));
      if (!c.comment.empty()) s.WriteString("Bank", "Comment", Cp(c.comment));
      if (user == 2)
        for (const TEdit& e : c.edits) s.WriteString(e.section, e.key, Cp(e.value));
      visible.push_back(Cp1251ToUtf8(s.ReadString("Formular", "Fio", "")));
      ASSERT_TRUE(SaveProtocol(s, ProtocolPath(folder, kHost, user), ProtocolKey));
    }
    for (const TEdit& e : c.edits)
      if (e.shown) visible.push_back(e.value);
    WriteFileBytes(folder + "/003-009.P", "damaged");

    const TToolRun run = RunTool(kProtTool, {"report", folder, bank, std::to_string(kPassword)});
    ASSERT_EQ(run.Status, 1) << run.Err;
    const std::string page = dir.File("report.html");
    WriteFileBytes(page, run.Out);
    // ZORKAN_REPORT_DIR=/some/folder keeps each page there to look at.
    if (const char* keep = std::getenv("ZORKAN_REPORT_DIR"))
      WriteFileBytes((fs::path(keep) / (std::string("hostile-") + c.what + ".html")).string(),
                     run.Out);
    ASSERT_EQ(Chromium(dir, page,
                       {"--no-pdf-header-footer",
                        QString::fromStdString("--print-to-pdf=" + dir.File("report.pdf"))}),
              "");
    const std::string text = VisibleText(dir.File("report.pdf"));
    for (const std::string& v : visible)
      EXPECT_NE(text.find(WithoutBlanks(v)), std::string::npos) << v << "\nnot in\n" << text;
    EXPECT_EQ(text.find(ran), std::string::npos) << text;
  }
}
