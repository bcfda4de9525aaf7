// zorkan-session-bench: the participant's side as a whole, each figure beside
// its floor measured in the same run, and the targets they are held to:
//
// - the task switch: "Далее" on the test window until the next full-page
//   picture is painted (offscreen), at positions 1, 2, 150 and 300 of a
//   300-task bank, beside inflating that picture + decoding its bitmap +
//   writing and flushing a file of the protocol's size;
// - growth: the switch to position 300 beside the switch to position 2,
//   with the parts that grow with the position (the protocol's save) or
//   with the bank (the maximum-points loop) timed on their own;
// - the save of the finished 300-task protocol beside deflate + write + flush;
// - TBank::Load of a 1000-task x 4-variant bank beside inflate + parse;
// - start-up to the opening form shown, in whole processes, beside a process
//   that shows an empty window and one that does nothing;
// - the peak resident size of a process that runs a whole 300-task session,
//   and that no variant holds picture bytes after any switch.
//
//   zorkan-session-bench [--quick]
//
// The program starts itself again for the whole-process figures:
//   --child=bare | --child=empty | --child=choice DIR | --child=session BANK DIR [SWITCHES]
//   --child=bank PATH  writes the session bank to PATH
// (with a bank so written, a session child stopped after SWITCHES switches
// serves profiling).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchData.h"
#include "Cases.h"
#include "Floors.h"
#include "SessionKit.h"
#include "SwitchBench.h"
#include "Timing.h"
#include "app/KemApplication.h"
#include "delivery/Scoring.h"
#include "forms/Choice.h"
#include "storage/Catalogue.h"
#include "storage/LocalState.h"
#include "storage/Protocol.h"
#include "storage/SaveQueue.h"
#include "ui/Picture.h"
#include "ui/Style.h"

extern char** environ;

namespace {

struct TSettings {
  int SwitchReps = 21;   // timed switches per position (one more untimed first)
  int StartupRuns = 11;  // whole-process runs of each kind
  int SessionRuns = 3;   // whole 300-task sessions for the peak resident size
  int PairRuns = 15;     // runs of each side for the operations timed by MeasurePair
};

// Counts the paints of a top-level widget and waits for the first.
class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
  bool Wait() {
    for (int round = 0; round < 1000 && paints_ == 0; ++round) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (paints_ == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return paints_ > 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == w_ && event->type() == QEvent::Paint) ++paints_;
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* w_;
  int paints_ = 0;
};

void SayShown() {
  std::fputs("shown\n", stdout);
  std::fflush(stdout);
}

// ---- The child processes ----------------------------------------------

// A process that shows an empty window of the opening form's size.
int ChildEmpty(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(310, 183);
  TPaintWatch watch(&w);
  w.show();
  Check(watch.Wait(), "painting the empty window");
  SayShown();
  return 0;
}

// The program's opening: the application object, the opening form over a
// folder with a bank and protocols, shown.
int ChildChoice(int argc, char** argv, const std::string& dir) {
  TKemApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  TFakePlatform platform;
  TBenchMessages messages;
  TMaster master(platform);
  const QString folder = QString::fromStdString(dir);
  TFM_Choice form(master, messages, platform, folder, folder);
  TPaintWatch watch(&form);
  form.show();
  Check(watch.Wait(), "painting the opening form");
  SayShown();
  return 0;
}

// A whole 300-task session in a process of its own: prints the number of
// switches, those after which a variant still held picture bytes, those
// without a paint, the resident sizes and the median switch near the start
// and near the end.
int ChildSession(int argc, char** argv, const std::string& bank, const std::string& dir,
                 int limit) {
  TKemApplication app(argc, argv);
  const long appKiB = ResidentKiB();
  TSessionRig rig(bank, dir + "/" + ProtocolFileName(5, 17));
  const long rigKiB = ResidentKiB();
  int switches = 0, held = 0, unpainted = 0;
  std::vector<double> times;   // times[k - 1]: the switch to position k
  std::vector<double> faults;  // page faults during each switch
  {
    TShownLeader leader(rig);
    for (;;) {
      leader.Answer();
      rusage before{}, after{};
      ::getrusage(RUSAGE_SELF, &before);
      const auto start = TBenchClock::now();
      const bool painted = leader.Next();
      const double took = SecondsSince(start);
      ::getrusage(RUSAGE_SELF, &after);
      if (leader.Finished() || static_cast<int>(times.size()) == limit) break;
      times.push_back(took);
      faults.push_back(static_cast<double>(after.ru_minflt - before.ru_minflt));
      ++switches;
      unpainted += !painted;
      held += !NoPictureHeld(rig.Master.Bank);
    }
  }
  auto window = [&times](std::size_t from, std::size_t to) {
    return Median(std::vector<double>(times.begin() + static_cast<std::ptrdiff_t>(from),
                                      times.begin() + static_cast<std::ptrdiff_t>(to)));
  };
  std::printf("switches %d\nheld %d\nunpainted %d\nmessages %d\n", switches, held, unpainted,
              rig.Messages.Shown);
  std::printf("app_kib %ld\nrig_kib %ld\npeak_kib %ld\n", appKiB, rigKiB, PeakResidentKiB());
  std::printf("faults %.0f\n", Median(faults));
  if (times.size() == kSessionTasks)
    std::printf("first %.9f\nlast %.9f\n", window(1, 11),
                window(kSessionTasks - 10, kSessionTasks));
  return 0;
}

int RunChild(const std::string& mode, int argc, char** argv) {
  if (mode == "bare") {
    SayShown();
    return 0;
  }
  if (mode == "empty") return ChildEmpty(argc, argv);
  if (mode == "bank" && argc >= 3) {
    WriteFile(argv[2], MakePictureBank());
    return 0;
  }
  if (mode == "choice" && argc >= 3) return ChildChoice(argc, argv, argv[2]);
  if (mode == "session" && argc >= 4)
    return ChildSession(argc, argv, argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : -1);
  std::fprintf(stderr, "zorkan-session-bench: unknown child %s\n", mode.c_str());
  return 2;
}

// ---- Starting children and reading them ---------------------------------

struct TChildRun {
  double Shown = -1;  // seconds from the spawn to its "shown", -1 without one
  double Exit = 0;    // seconds from the spawn to its end
  long PeakKiB = 0;   // its ru_maxrss
  std::string Out;
};

std::string SelfPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  Check(n > 0, "readlink /proc/self/exe");
  return std::string(buf, static_cast<std::size_t>(n));
}

TChildRun SpawnAndWait(const std::vector<std::string>& args) {
  static const std::string self = SelfPath();
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  Check(::pipe2(pipeFds, O_CLOEXEC) == 0, "pipe2");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  TChildRun run;
  pid_t pid = 0;
  const auto start = TBenchClock::now();
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  Check(spawned == 0, "posix_spawn");
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.Out.append(buf, static_cast<std::size_t>(n));
    if (run.Shown < 0 && run.Out.find("shown\n") != std::string::npos)
      run.Shown = SecondsSince(start);
  }
  ::close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  Check(::wait4(pid, &status, 0, &usage) == pid, "wait4");
  run.Exit = SecondsSince(start);
  run.PeakKiB = usage.ru_maxrss;
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, ("child " + args[0]).c_str());
  return run;
}

// False when the other side is gone before size bytes came.
bool ReadExactly(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The launcher's reply: a launcher that is gone (it crashed, or a child
// took it down) ends the benchmark with a failure, never with success.
void ReadReply(int fd, void* data, std::size_t size) {
  Check(ReadExactly(fd, data, size), "the launcher's reply");
}

void WriteExactly(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    Check(n > 0, "write to the launcher pipe");
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void WriteText(int fd, const std::string& text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  WriteExactly(fd, &size, sizeof size);
  WriteExactly(fd, text.data(), text.size());
}

// A text from fd; false when the other side is gone.
bool ReadText(int fd, std::string& text) {
  std::uint32_t size = 0;
  if (!ReadExactly(fd, &size, sizeof size)) return false;
  text.assign(size, '\0');
  return ReadExactly(fd, text.data(), size);
}

// Starts the children. A child's ru_maxrss starts from the peak of the memory
// it was spawned from (posix_spawn shares the parent's memory until the exec,
// and the kernel keeps that peak), so the children are spawned by a launcher
// forked at the very start, while the program is still small; started from
// the grown benchmark they would report its peak instead of their own.
class TLauncher {
 public:
  // Forks the launcher; in the launcher itself it never returns.
  void Start() {
    int requests[2], replies[2];
    Check(::pipe2(requests, O_CLOEXEC) == 0 && ::pipe2(replies, O_CLOEXEC) == 0, "pipe2");
    std::fflush(stdout);
    pid_ = ::fork();
    Check(pid_ >= 0, "fork");
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      for (;;) {
        // The benchmark closing its requests ends the launcher.
        std::uint32_t count = 0;
        if (!ReadExactly(requests[0], &count, sizeof count)) std::exit(0);
        std::vector<std::string> args(count);
        for (std::string& arg : args)
          if (!ReadText(requests[0], arg)) std::exit(0);
        const TChildRun r = SpawnAndWait(args);
        WriteExactly(replies[1], &r.Shown, sizeof r.Shown);
        WriteExactly(replies[1], &r.Exit, sizeof r.Exit);
        WriteExactly(replies[1], &r.PeakKiB, sizeof r.PeakKiB);
        WriteText(replies[1], r.Out);
      }
    }
    ::close(requests[0]);
    ::close(replies[1]);
    toLauncher_ = requests[1];
    fromLauncher_ = replies[0];
  }

  TChildRun Run(const std::vector<std::string>& args) {
    const auto count = static_cast<std::uint32_t>(args.size());
    WriteExactly(toLauncher_, &count, sizeof count);
    for (const std::string& a : args) WriteText(toLauncher_, a);
    TChildRun r;
    ReadReply(fromLauncher_, &r.Shown, sizeof r.Shown);
    ReadReply(fromLauncher_, &r.Exit, sizeof r.Exit);
    ReadReply(fromLauncher_, &r.PeakKiB, sizeof r.PeakKiB);
    Check(ReadText(fromLauncher_, r.Out), "the launcher's reply");
    return r;
  }

  // Closes the requests; the launcher then ends.
  void Stop() {
    if (pid_ <= 0) return;
    ::close(toLauncher_);
    ::close(fromLauncher_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int toLauncher_ = -1;
  int fromLauncher_ = -1;
};

TLauncher launcher;

TChildRun Spawn(const std::vector<std::string>& args) { return launcher.Run(args); }

// The number after "key " on a line of a child's output; -1 when absent.
double Value(const std::string& out, const std::string& key) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size() + 1, key + " ") == 0)
      return std::stod(line.substr(key.size() + 1));
  return -1;
}

// ---- The report ---------------------------------------------------------

struct TTarget {
  std::string Figure, Ours, Floor, Ratio, Target;
  bool Met;
};
std::vector<TTarget> targets;

std::string Fixed(double v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string MiB(double kib) { return Fixed(kib / 1024.0, 1) + " MiB"; }

void PrintMachine() {
  utsname u{};
  ::uname(&u);
  std::string model = "?";
  std::ifstream cpu("/proc/cpuinfo");
  for (std::string line; std::getline(cpu, line);)
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  std::printf("machine: %u cores, %s, Linux %s, load average %s",
              std::thread::hardware_concurrency(), model.c_str(), u.release,
              ReadFile("/proc/loadavg").c_str());
}

// ---- The task switch ----------------------------------------------------

void ReportSwitchTargets(const TSwitchFigures& f) {
  for (int k : kSwitchAt) {
    const TPair& p = f.At.at(k);
    targets.push_back({"task switch to position " + std::to_string(k), Duration(p.Ours),
                       Duration(p.Floor), Fixed(p.Ratio()), "<= 1.5", p.Ratio() <= 1.5});
  }
}

// The parts of a switch that grow: the protocol's save with the position,
// the maximum-points loop with the bank's task count.
void ReportGrowth(const TSettings& s, TSessionRig& rig, const TSwitchFigures& f,
                  const std::string& folder) {
  const TPair sw{f.At.at(300).Ours, f.At.at(2).Ours};
  const TMemFile& at2 = f.Before.at(2);
  const TMemFile& at300 = f.Before.at(300);
  const std::string path = folder + "/growth.p";
  const TPair save =
      MeasurePair([&] { Check(SaveProtocol(at300, path, ProtocolKey), "save"); },
                  [&] { Check(SaveProtocol(at2, path, ProtocolKey), "save"); }, s.PairRuns, 0.02);
  const TParticipant p{rig.Master.Bank.Subject, rig.Master.Host, rig.Master.User};
  const TBank& bank = rig.Master.Bank;
  const TPair maxima =
      MeasurePair([&] { benchmark::DoNotOptimize(MaximumPoints(bank, p, 299)); },
                  [&] { benchmark::DoNotOptimize(MaximumPoints(bank, p, 1)); }, s.PairRuns, 0.005);
  std::printf("\nGrowth: the switch to position 300 beside the switch to position 2\n");
  std::printf("| what | at 300 | at 2 | ratio |\n|---|---|---|---|\n");
  std::printf("| task switch | %s | %s | %.2f |\n", Duration(sw.Ours).c_str(),
              Duration(sw.Floor).c_str(), sw.Ratio());
  std::printf("| protocol save (SaveProtocol of the store as it stood) | %s | %s | %.2f |\n",
              Duration(save.Ours).c_str(), Duration(save.Floor).c_str(), save.Ratio());
  std::printf("| maximum-points loop (MaximumPoints over %d tasks) | %s | %s | %.2f |\n",
              kSessionTasks, Duration(maxima.Ours).c_str(), Duration(maxima.Floor).c_str(),
              maxima.Ratio());
  std::printf(
      "the save's growth, %s, is %.1f%% of the switch to 300; the maximum-points loop "
      "%.1f%% of it\n",
      Duration(save.Ours - save.Floor).c_str(), 100 * (save.Ours - save.Floor) / sw.Ours,
      100 * maxima.Ours / sw.Ours);
  targets.push_back({"growth: switch 300 / switch 2", Duration(sw.Ours), Duration(sw.Floor),
                     Fixed(sw.Ratio()), "<= 1.2", sw.Ratio() <= 1.2});
}

// ---- Protocol save and bank load ----------------------------------------

// The save as the program makes it: what the window waits for is the
// station's copy (packed and safely replaced); the protocols folder's file
// follows on the save queue's own thread, here on the same disk.
void ReportQueuedSave(const TSettings& s, const TMemFile& finished, const std::string& folder,
                      const std::function<void()>& floor) {
  const std::string copies = folder + "/copies";
  Check(MakeFolders(copies), "the copies' folder");
  TSaveQueue queue(std::make_shared<TSystemFiles>(), MakeShareFiles(),
                   copies + "/" + ProtocolFileName(9, 9), folder + "/" + ProtocolFileName(9, 8),
                   FileSystemIdentity(folder));
  // One save at a time, as the window makes them: the folder's write that
  // follows each is awaited outside the timing, so that it never falls on
  // the floor's turn.
  const auto seconds = [](const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ours, floors;
  for (int i = 0; i < 10 * s.PairRuns + 1; ++i) {
    ours.push_back(
        seconds([&] { Check(queue.Store(PackProtocol(finished, ProtocolKey)), "Store"); }));
    Check(queue.WaitCaughtUp(std::chrono::seconds(30)), "the folder's file caught up");
    floors.push_back(seconds(floor));
  }
  const TPair m{Median(ours), Median(floors)};
  std::printf(
      "\nThe save the window waits for, through the save queue (the station's copy; the "
      "protocols folder's\nfile written after it on the queue's thread), beside the floor of "
      "a safe replacement:\n| TSaveQueue::Store | that floor | ratio |\n|---|---|---|\n"
      "| %s | %s | %.2f |\n",
      Duration(m.Ours).c_str(), Duration(m.Floor).c_str(), m.Ratio());
  targets.push_back({"save through the save queue", Duration(m.Ours), Duration(m.Floor),
                     Fixed(m.Ratio()), "<= 1.3", m.Ratio() <= 1.3});
}

void ReportProtocolSave(const TSettings& s, const TMemFile& finished, const std::string& folder) {
  std::string serialised;
  finished.SaveToStream(serialised);
  std::vector<unsigned char> packed;
  const std::string path = folder + "/" + ProtocolFileName(9, 9);
  const std::string floorPath = folder + "/floor-save.p";
  const auto ours = [&] { Check(SaveProtocol(finished, path, ProtocolKey), "SaveProtocol"); };
  // The floor with a plain rewrite, and beside it the one with the rename and
  // the second flush that a replacement which never leaves a damaged file needs.
  const auto floor = [&](void (*write)(const std::string&, const void*, std::size_t)) {
    return [&, write] {
      const std::size_t size = RawCompress(serialised.data(), serialised.size(), packed);
      write(floorPath, packed.data(), size);
    };
  };
  const TPair m = MeasurePair(ours, floor(WriteAndSync), s.PairRuns, 0.03);
  const TPair safe = MeasurePair(ours, floor(WriteRenameAndSync), s.PairRuns, 0.03);
  std::printf(
      "\nProtocol save of the finished %d-task protocol (%zu bytes serialised, %zu "
      "packed):\n| SaveProtocol | floor: compress2 + write + fsync | ratio |\n|---|---|---|\n"
      "| %s | %s | %.2f |\n",
      kSessionTasks, serialised.size(), ReadFile(path).size(), Duration(m.Ours).c_str(),
      Duration(m.Floor).c_str(), m.Ratio());
  std::printf(
      "and beside the floor of a safe replacement (compress2 + write and fsync of a new file +\n"
      "rename over the old + fsync of the folder), timed in turns of their own:\n"
      "| SaveProtocol | that floor | ratio |\n|---|---|---|\n| %s | %s | %.2f |\n",
      Duration(safe.Ours).c_str(), Duration(safe.Floor).c_str(), safe.Ratio());
  targets.push_back({"save of the finished protocol", Duration(m.Ours), Duration(m.Floor),
                     Fixed(m.Ratio()), "<= 1.3", m.Ratio() <= 1.3});
  ReportQueuedSave(s, finished, folder, floor(WriteRenameAndSync));
}

void ReportBankLoad(const TSettings& s) {
  for (const TCase& c : Cases()) {
    if (c.Name != "BankLoad") continue;
    const TPair m = MeasurePair(c.Ours, c.Floor, s.PairRuns, 0.02);
    std::printf(
        "\nTBank::Load of %d tasks x %d variants (header block %zu bytes, %zu inflated):\n"
        "| TBank::Load | floor: uncompress + LoadFromStream | ratio |\n|---|---|---|\n"
        "| %s | %s | %.2f |\n",
        kBankTasks, kBankVariants, BenchData().HeaderBlock.size(), BenchData().HeaderBytes,
        Duration(m.Ours).c_str(), Duration(m.Floor).c_str(), m.Ratio());
    targets.push_back({"TBank::Load 1000 x 4", Duration(m.Ours), Duration(m.Floor),
                       Fixed(m.Ratio()), "<= 2", m.Ratio() <= 2});
  }
}

// ---- Whole processes ----------------------------------------------------

void ReportStartup(const TSettings& s, const std::string& folder) {
  const std::vector<std::vector<std::string>> kinds = {
      {"--child=choice", folder}, {"--child=empty"}, {"--child=bare"}};
  std::vector<std::vector<double>> shown(kinds.size()), exits(kinds.size());
  std::vector<std::vector<double>> peaks(kinds.size());
  for (int run = -1; run < s.StartupRuns; ++run)
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const TChildRun r = Spawn(kinds[i]);
      Check(r.Shown > 0, "a child's \"shown\"");
      if (run < 0) continue;  // the first run fills the caches
      shown[i].push_back(r.Shown);
      exits[i].push_back(r.Exit);
      peaks[i].push_back(static_cast<double>(r.PeakKiB));
    }
  const char* names[] = {"opening form (TKemApplication + TFM_Choice)",
                         "floor: QApplication + empty QWidget", "bare process (exec, exit)"};
  std::printf(
      "\nStart-up, whole processes (offscreen), median of %d runs of each, taking turns:\n"
      "| process | to shown | to exit | peak resident |\n|---|---|---|---|\n",
      s.StartupRuns);
  for (std::size_t i = 0; i < kinds.size(); ++i)
    std::printf("| %s | %s | %s | %s |\n", names[i], Duration(Median(shown[i])).c_str(),
                Duration(Median(exits[i])).c_str(), MiB(Median(peaks[i])).c_str());
  const double ours = Median(shown[0]), floor = Median(shown[1]);
  targets.push_back({"start-up to the opening form shown", Duration(ours), Duration(floor),
                     Fixed(ours / floor), "report", true});
}

void ReportSession(const TSettings& s, const std::string& bankPath, const std::string& folder) {
  std::vector<double> peaks, hwms, firsts, lasts;
  std::string last;
  int held = 0, unpainted = 0, messages = 0;
  for (int run = 0; run < s.SessionRuns; ++run) {
    const std::string dir = folder + "/session" + std::to_string(run);
    Check(::mkdir(dir.c_str(), 0777) == 0, "mkdir");
    const TChildRun r = Spawn({"--child=session", bankPath, dir});
    Check(Value(r.Out, "switches") == kSessionTasks, "a whole session of 300 switches");
    peaks.push_back(static_cast<double>(r.PeakKiB));
    hwms.push_back(Value(r.Out, "peak_kib"));
    firsts.push_back(Value(r.Out, "first"));
    lasts.push_back(Value(r.Out, "last"));
    held += static_cast<int>(Value(r.Out, "held"));
    unpainted += static_cast<int>(Value(r.Out, "unpainted"));
    messages += static_cast<int>(Value(r.Out, "messages"));
    last = r.Out;
  }
  const double peak = *std::max_element(peaks.begin(), peaks.end());
  std::printf("\nWhole 300-task session in a process of its own (offscreen), %d runs:\n",
              s.SessionRuns);
  std::printf("| figure | value |\n|---|---|\n");
  std::printf("| peak resident size (ru_maxrss), largest of the runs | %s |\n", MiB(peak).c_str());
  std::printf("| the same by the process itself (VmHWM), largest | %s |\n",
              MiB(*std::max_element(hwms.begin(), hwms.end())).c_str());
  std::printf("| resident after the application object | %s |\n",
              MiB(Value(last, "app_kib")).c_str());
  std::printf("| resident with the bank loaded and the session logged | %s |\n",
              MiB(Value(last, "rig_kib")).c_str());
  std::printf("| switches after which a variant held picture bytes | %d of %d |\n", held,
              s.SessionRuns * kSessionTasks);
  std::printf("| switches without a paint of the picture | %d |\n", unpainted);
  std::printf("| message boxes shown | %d |\n", messages);
  std::printf("| median switch, positions 2-11 / 291-300 of one session | %s / %s (%.2f) |\n",
              Duration(Median(firsts)).c_str(), Duration(Median(lasts)).c_str(),
              Median(lasts) / Median(firsts));
  targets.push_back(
      {"peak resident size, 300-task session", MiB(peak), "", "", "< 80 MiB", peak < 80 * 1024});
  targets.push_back(
      {"variants holding pictures after a switch", std::to_string(held), "", "", "0", held == 0});
}

void PrintTargets() {
  std::printf(
      "\nTargets:\n| figure | ours | floor | ratio | target | met |\n"
      "|---|---|---|---|---|---|\n");
  for (const TTarget& t : targets)
    std::printf("| %s | %s | %s | %s | %s | %s |\n", t.Figure.c_str(), t.Ours.c_str(),
                t.Floor.c_str(), t.Ratio.c_str(), t.Target.c_str(), t.Met ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 2 && std::strncmp(argv[1], "--child=", 8) == 0)
    return RunChild(argv[1] + 8, argc, argv);
  // A launcher that is gone fails the write to it with a message and a
  // failure status, instead of a silent end by the signal.
  std::signal(SIGPIPE, SIG_IGN);
  launcher.Start();
  TSettings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      settings = {.SwitchReps = 5, .StartupRuns = 3, .SessionRuns = 1, .PairRuns = 5};
    } else {
      std::fprintf(stderr, "usage: zorkan-session-bench [--quick]\n");
      launcher.Stop();
      return 2;
    }
  }
  TKemApplication app(argc, argv);
  PrintMachine();

  TBenchFolder folder;
  const std::string bankBytes = MakePictureBank();
  const std::string bankPath = folder.File("bank.tst");
  WriteFile(bankPath, bankBytes);
  const std::string station = folder.File("station");
  Check(::mkdir(station.c_str(), 0777) == 0, "mkdir");
  WriteFile(station + "/" + "Физика.tst", bankBytes);
  for (int user = 1; user <= 16; ++user) WriteFile(station + "/" + ProtocolFileName(5, user), "");
  std::printf("session bank: %d tasks x %d variants, %zu bytes, %d distinct %dx%d pages\n",
              kSessionTasks, kSessionVariants, bankBytes.size(), kPagePool, kPageWidth,
              kPageHeight);

  TSwitchFigures figures;
  {
    TSessionRig rig(bankPath, folder.File(ProtocolFileName(5, 17)));
    RecordSession(rig, figures);
    MeasureSwitches(settings.SwitchReps, rig, bankBytes, folder.File(""), figures);
    ReportSwitches(settings.SwitchReps, figures);
    ReportSwitchTargets(figures);
    ReportGrowth(settings, rig, figures, folder.File(""));
  }
  ReportProtocolSave(settings, figures.Finished, folder.File(""));
  ReportBankLoad(settings);
  ReportStartup(settings, station);
  ReportSession(settings, bankPath, folder.File(""));
  PrintTargets();
  std::printf("load average at the end: %s", ReadFile("/proc/loadavg").c_str());
  launcher.Stop();
  return 0;
}
