// The real program on an X server of its own (Xvfb, which takes keymap
// changes, with openbox) at a station of two layouts, US and Russian: every
// way the program can end leaves the server as it was found, its guardian
// killed first or a second start of the program refused on the way included;
// during a session the station's layouts stay usable, and another client's
// window changes nothing for the participant.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "XvfbKit.h"

namespace fs = std::filesystem;

namespace {

constexpr char kBank[] = R"({
  "password": 4321,
  "Bank": {"Subject": 10, "Comment": "Проверка блокировки"},
  "Test": {"PassWord": 77, "Formular": 1, "Question": 0, "Exchange": 0, "Progress": 1,
           "MaxiTime": 30, "MiniTask": 0, "StdError": 0, "RawScore": 1, "FinScore": 1},
  "instruction": "PICTURES/intro.png",
  "tasks": [
    {"Choice": 0, "Weight": 1, "variants": [
      {"SortID": 2, "TypeID": 1, "Answer": "фыв", "picture": "PICTURES/t4v1.png"}]},
    {"Choice": 0, "Weight": 1, "variants": [
      {"SortID": 2, "TypeID": 0, "Answer": "da", "picture": "PICTURES/t2v1.png"}]}
  ]
})";

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The first line of a command's output.
std::string Line(const std::string& command) {
  const std::string out = Output(command);
  return out.substr(0, out.find('\n'));
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(50);
  }
  return true;
}

// The visible window whose title matches the regular expression, "" if none
// (in a UTF-8 locale, as xdotool converts titles through it).
std::string WindowNamed(const std::string& title) {
  return Line("LC_ALL=C.UTF-8 xdotool search --onlyvisible --name '" + title + "' 2>/dev/null");
}

std::string WaitWindow(const std::string& title) {
  std::string id;
  WaitFor([&] { return !(id = WindowNamed(title)).empty(); }, 15000);
  return id;
}

std::string ActiveWindow() { return Line("xdotool getactivewindow 2>/dev/null"); }

// The visible window of process pid whose title matches, "" if none.
std::string WindowOf(pid_t pid, const std::string& title) {
  return Line("LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
              " --name '" + title + "' 2>/dev/null");
}

std::string WaitWindowOf(pid_t pid, const std::string& title) {
  std::string id;
  WaitFor([&] { return !(id = WindowOf(pid, title)).empty(); }, 15000);
  return id;
}

void Keys(const std::string& keys) { Xdotool("key --delay 40 " + keys); }
void Type(const std::string& text) { Xdotool("type --delay 40 -- '" + text + "'"); }

// The first child of process pid (the program's guardian), 0 when none.
pid_t FirstChild(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  long child = 0;
  return children >> child ? static_cast<pid_t>(child) : 0;
}

class LockdownProgramTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Orphans (the guardians of killed programs) come here to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the crashes on purpose leave no files
    std::vector<std::string> command = kXvfb;
    command.push_back("-noreset");
    server_ = new TXServer(command);
    if (!server_->Running()) return;
    setenv("DISPLAY", server_->Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The program runs as on a station started without a locale: its
    // Russian titles must still reach the X server whole.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
    dir_ = fs::temp_directory_path() / ("zorkan-lockdown-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "prog");
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "config");
    std::string bank = kBank;
    for (std::size_t at; (at = bank.find("PICTURES")) != std::string::npos;)
      bank.replace(at, 8, DEMO_PICTURES);
    std::ofstream(dir_ / "bank.json") << bank;
    fs::copy_file(ZORKAN, dir_ / "prog" / "zorkan");
    built_ =
        std::system(("'" + std::string(ZORKAN_BANK) + "' build '" + (dir_ / "bank.json").string() +
                     "' '" + (dir_ / "prog" / "Блокировка.tst").string() + "' >/dev/null")
                        .c_str()) == 0;
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    manager_ = new TChild({"openbox", "--sm-disable"});
  }

  static void TearDownTestSuite() {
    delete manager_;
    delete server_;
    fs::remove_all(dir_);
  }

  void SetUp() override {
    ASSERT_TRUE(server_->Running());
    ASSERT_TRUE(built_);
    ASSERT_TRUE(other_.Connected());
    ASSERT_TRUE(WaitFor([&] { return other_.WindowManagerRunning(); }, 10000));
    // The station: two layouts, the US one active, a screen saver after
    // ten minutes.
    ASSERT_TRUE(SetXkb("us,ru", "grp:alt_shift_toggle"));
    other_.LockGroup(0);
    other_.SetSaverTimeout(600);
    for (const auto& p : fs::directory_iterator(dir_ / "work")) fs::remove(p.path());
    before_ = StationState();
  }

  void Start() {
    const std::string work = (dir_ / "work").string();
    ASSERT_EQ(chdir(work.c_str()), 0);
    program_ = std::make_unique<TChild>(std::vector<std::string>{(dir_ / "prog" / "zorkan")});
    ASSERT_TRUE(program_->Started());
    ASSERT_FALSE(WaitWindow("^Сеанс$").empty()) << "no opening form";
    guardian_ = FirstChild(program_->Pid());
    ASSERT_GT(guardian_, 0) << "no guardian";
    ASSERT_TRUE(WaitFor([&] { return other_.SaverTimeout() == 0; }, 5000));
    ASSERT_FALSE(KeymapSwitchesTerminals());
  }

  // From the opening form to the first task of the test window.
  void ToFirstTask() {
    Keys("Tab");
    Type("4321");
    Keys("Return");
    ASSERT_FALSE(WaitWindow("^Регистрация$").empty()) << "no registration form";
    Keys("Tab Tab");
    Type("Иванов");
    Keys("Return");
    ASSERT_FALSE(WaitWindow("^Зоркан$").empty()) << "no rules question";
    Keys("shift+Tab Return");
    test_ = WaitWindow("^Тест - ");
    ASSERT_FALSE(test_.empty()) << "no test window";
    ClickNext();
    ASSERT_FALSE(WaitWindow("^Тест - Задание 1 из 2$").empty());
  }

  // From the last task: "Далее", then the result page is left with "Да".
  void FinishSession() {
    ClickNext();
    ASSERT_FALSE(WaitWindow("^Результат").empty()) << "no result page";
    Keys("Escape");
    ASSERT_FALSE(WaitWindow("^Зоркан$").empty()) << "no finish question";
    Keys("shift+Tab Return");
  }

  // A second click at one place within the double-click time is the second
  // half of a double click, which presses no button: a participant clicks
  // again only after a look at the new page.
  void ClickNext() {
    Sleep(500);
    Xdotool("mousemove --window " + test_ + " 509 17 click 1");
  }
  void ClickExit() { Xdotool("mousemove --window " + test_ + " 590 17 click 1"); }

  // Waits for the program's end; the station must be as found one second
  // later, with nothing of the program left.
  void ExpectStationAsFound() {
    ASSERT_NE(program_->Wait(20000), -1) << "the program did not end";
    Sleep(1000);
    EXPECT_EQ(StationState(), before_);
    EXPECT_TRUE(other_.Named("KEM").empty());
    EXPECT_TRUE(Ended(guardian_, 1000)) << "the guardian is still running";
  }

  // The lock-down holds: no screen saver, no server keys.
  void ExpectLocked() {
    EXPECT_EQ(other_.SaverTimeout(), 0);
    EXPECT_FALSE(KeymapSwitchesTerminals());
  }

  // A second start of the program while this one runs.
  void StartSecond() {
    second_ = std::make_unique<TChild>(std::vector<std::string>{(dir_ / "prog" / "zorkan")});
    ASSERT_TRUE(second_->Started());
    SeeSecondRefused();
  }

  // The second start shows the program's message box, titled with the
  // program's name, and no form of its own.
  void SeeSecondRefused() {
    secondBox_ = WaitWindowOf(second_->Pid(), "^Зоркан$");
    ASSERT_FALSE(secondBox_.empty()) << "the second start showed no message";
    secondGuardian_ = FirstChild(second_->Pid());
    EXPECT_TRUE(WindowOf(second_->Pid(), "^Сеанс$").empty()) << "the second start went on";
  }

  // Its message closed with its only button, "Да", by the mouse (this
  // program holds the keyboard): it ends, and its guardian with it.
  void CloseSecond() {
    // Clicked again until it ends: the window manager may not have placed
    // the box yet when it is first seen.
    int status = -1;
    for (int i = 0; i < 10 && status == -1; ++i) {
      Xdotool("mousemove --window " + secondBox_ + " 131 63 click 1");
      status = second_->Wait(1000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_TRUE(Ended(secondGuardian_, 1000)) << "the second start's guardian is still running";
  }

  // `pkill -9 zorkan` (-f: matching whole command lines), limited to the
  // children of this test (the program among them) and of the program (its
  // guardian): other processes of the machine may carry the name too.
  void Pkill(bool commandLines) {
    const std::string parents = std::to_string(getpid()) + "," + std::to_string(program_->Pid());
    std::vector<std::string> command = {"pkill", "-9", "-P", parents, "zorkan"};
    if (commandLines) command.insert(command.begin() + 1, "-f");
    TChild pkill(command);
    const int status = pkill.Wait(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pkill matched nothing";
  }

  static TXServer* server_;
  static TChild* manager_;
  static fs::path dir_;
  static bool built_;
  TXClient other_;
  std::string before_;
  std::unique_ptr<TChild> program_;
  pid_t guardian_ = 0;
  std::string test_;
  std::unique_ptr<TChild> second_;
  std::string secondBox_;
  pid_t secondGuardian_ = 0;
};

TXServer* LockdownProgramTest::server_ = nullptr;
TChild* LockdownProgramTest::manager_ = nullptr;
fs::path LockdownProgramTest::dir_;
bool LockdownProgramTest::built_ = false;

struct TEnding {
  const char* what;
  // Where the program stands when it ends: 0 the opening form, 1 the test
  // window, 2 the question box over the test window.
  int stage;
  std::function<void(TChild&, LockdownProgramTest&)> end;
};

TEST_F(LockdownProgramTest, EveryWayOfEndingLeavesTheStationAsFound) {
  const auto bySignal = [](int s) { return [s](TChild& p, LockdownProgramTest&) { p.Signal(s); }; };
  const TEnding endings[] = {
      {"normal end, after the last task", 1,
       [](TChild&, LockdownProgramTest& t) {
         t.ClickNext();
         ASSERT_FALSE(WaitWindow("^Тест - Задание 2 из 2$").empty());
         t.FinishSession();
       }},
      {"\"Выход\" on the opening form", 0, [](TChild&, LockdownProgramTest&) { Keys("Escape"); }},
      {"SIGTERM", 1, bySignal(SIGTERM)},
      {"SIGINT", 1, bySignal(SIGINT)},
      {"SIGHUP", 2, bySignal(SIGHUP)},
      {"SIGKILL in the test window", 1, bySignal(SIGKILL)},
      {"SIGKILL in a message box", 2, bySignal(SIGKILL)},
      {"SIGSEGV", 1, bySignal(SIGSEGV)},
      {"abort", 2, bySignal(SIGABRT)},
      {"X connection lost (xkill)", 1,
       [](TChild&, LockdownProgramTest& t) { std::system(("xkill -id " + t.test_).c_str()); }},
      // The guardian's name is not the program's: a search for the program
      // by name ends the program alone, and the guardian puts back.
      {"pkill -9 zorkan", 1, [](TChild&, LockdownProgramTest& t) { t.Pkill(false); }},
      {"pkill -9 -f zorkan (whole command lines)", 2,
       [](TChild&, LockdownProgramTest& t) { t.Pkill(true); }},
      // A program whose guardian is gone puts back what the guardian changed.
      {"the guardian killed, then SIGTERM", 1,
       [](TChild& p, LockdownProgramTest& t) {
         kill(t.guardian_, SIGKILL);
         Sleep(500);
         t.ExpectLocked();
         p.Signal(SIGTERM);
       }},
      {"the guardian killed, then \"Выход\" on the opening form", 0,
       [](TChild&, LockdownProgramTest& t) {
         kill(t.guardian_, SIGKILL);
         Sleep(500);
         Keys("Escape");
       }},
      // A second start refuses while this program holds the lock-down, and
      // changes nothing, whichever of the two ends first.
      {"a second start refused and closed, then SIGTERM", 1,
       [](TChild& p, LockdownProgramTest& t) {
         t.StartSecond();
         t.ExpectLocked();
         t.CloseSecond();
         Sleep(500);
         t.ExpectLocked();
         p.Signal(SIGTERM);
       }},
      {"SIGTERM while a second start's message is up, then the message closed", 1,
       [](TChild& p, LockdownProgramTest& t) {
         t.StartSecond();
         p.Signal(SIGTERM);
         EXPECT_TRUE(WaitFor([&] { return StationState() == t.before_; }, 5000));
         t.CloseSecond();
       }},
  };
  for (const TEnding& e : endings) {
    SCOPED_TRACE(e.what);
    Start();
    if (e.stage > 0) ToFirstTask();
    if (e.stage > 1) {
      ClickExit();
      ASSERT_FALSE(WaitWindow("^Зоркан$").empty()) << "no exit question";
    }
    e.end(*program_, *this);
    ExpectStationAsFound();
    if (HasFatalFailure()) return;
  }
}

// A double click on the program's icon: two starts at once; one locks the
// station and shows the opening form, the other says why it ends and ends,
// changing nothing.
TEST_F(LockdownProgramTest, TwoStartsAtOnceOneLocksTheOtherSaysSo) {
  ASSERT_EQ(chdir((dir_ / "work").c_str()), 0);
  const std::vector<std::string> command = {(dir_ / "prog" / "zorkan").string()};
  program_ = std::make_unique<TChild>(command);
  second_ = std::make_unique<TChild>(command);
  std::string form;
  ASSERT_TRUE(WaitFor([&] { return !(form = WindowNamed("^Сеанс$")).empty(); }, 15000));
  if (std::stoi(Line("xdotool getwindowpid " + form)) == second_->Pid())
    std::swap(program_, second_);
  guardian_ = FirstChild(program_->Pid());
  SeeSecondRefused();
  ASSERT_TRUE(WaitFor([&] { return other_.SaverTimeout() == 0; }, 5000));
  ExpectLocked();
  CloseSecond();
  ExpectLocked();
  Keys("Escape");
  ExpectStationAsFound();
}

// A whole session at a station of two layouts: Alt+Insert selects the
// Russian layout and a Cyrillic answer is typed on it, Alt+Delete the US one;
// another client maps a window during the test, which stays under the
// backdrop and gets no keys, while the test window keeps the focus and the
// typed answer lands in the protocol. The session ends normally.
TEST_F(LockdownProgramTest, LayoutsAndForeignWindowsDuringAWholeSession) {
  Start();
  ToFirstTask();
  // As a person presses them: Alt held while the key is released.
  Xdotool("keydown alt key Insert keyup alt");
  EXPECT_TRUE(WaitFor([&] { return other_.LockedGroup() == 1; }, 3000)) << "not Russian";
  Type("фыв");
  Xdotool("keydown alt key Delete keyup alt");
  EXPECT_TRUE(WaitFor([&] { return other_.LockedGroup() == 0; }, 3000)) << "not US";
  EXPECT_EQ(XkbOptions(), "grp:alt_shift_toggle");
  ClickNext();
  ASSERT_FALSE(WaitWindow("^Тест - Задание 2 из 2$").empty());

  const std::string keys = (dir_ / "xev.txt").string();
  TChild foreign({"sh", "-c", "exec xev >'" + keys + "' 2>&1"});
  ASSERT_FALSE(WaitWindow("^Event Tester$").empty()) << "the other client showed no window";
  Sleep(1000);
  const unsigned long frame = other_.TopLevelOf(std::stoul(WindowNamed("^Event Tester$")));
  const unsigned long backdrop = other_.Named("KEM").at(0);
  EXPECT_LT(other_.StackIndex(frame), other_.StackIndex(backdrop));
  EXPECT_EQ(ActiveWindow(), test_);
  Type("da");
  Sleep(500);
  std::ifstream seen(keys);
  const std::string events((std::istreambuf_iterator<char>(seen)), {});
  EXPECT_EQ(events.find("KeyPress"), std::string::npos) << "the other client got keys";

  FinishSession();
  ExpectStationAsFound();
  foreign.Signal(SIGTERM);

  const std::string dump = Output("'" + std::string(ZORKAN_PROT) + "' dump '" +
                                  (dir_ / "work" / "001-001.p").string() + "'");
  EXPECT_NE(dump.find("Resp=фыв"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Resp=da"), std::string::npos) << dump;
}

}  // namespace
