// zorkan-organiser-bench: the organiser's window's reading of a protocols
// folder beside reading the same files alone: the first open (the bank and
// every protocol read, audited and made a row, the look made by a child
// process as in the window), a refresh after ten stations saved, a refresh
// when none did; and the peak memory of the program and of its looks.
//
//   zorkan-organiser-bench [PROTOCOLS [TASKS]]     (default 1000 protocols, 300 tasks)

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "Floors.h"
#include "ProtSessions.h"
#include "Timing.h"
#include "storage/FileIo.h"
#include "storage/Protocol.h"
#include "toolkit/Audit.h"
#include "toolkit/ClassWatch.h"
#include "toolkit/FolderScanOutside.h"
#include "toolkit/ProtCommands.h"

namespace {

namespace fs = std::filesystem;

// The same 60-second bound is passed to every child-process look.
constexpr std::chrono::milliseconds kBound{60000};  // a local folder: never silent here

std::unique_ptr<TClassWatch> Watch(const TBank& bank, const std::string& folder) {
  // Each refresh of the watch lists the folder through ScanFolderOutside, passing the marks it
  // already knows.
  return std::make_unique<TClassWatch>(
      bank, folder, [](const std::string& f, const std::map<std::string, TFileMark>& known) {
        return ScanFolderOutside(f, known, kBound);
      });
}

// Ten files saved again (their time of change moves on a second).
void TouchTen(const std::string& folder, int round) {
  const std::vector<std::string> names = ProtocolNames(folder);
  for (int i = 0; i < 10; ++i) {
    const fs::path p =
        fs::path(folder) / names[(static_cast<std::size_t>(round) * 10 + i * 97) % names.size()];
    // Moving the change time one second forward lets the next refresh see a change.
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
  }
}

double MiB(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

// Processor seconds used so far by this program's threads and its finished
// children (the looks).
double ProcessorSeconds() {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  // User and system time of this process and of its children; children are counted only once they
  // have finished and been waited for.
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number.
  const int protocols = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int tasks = argc > 2 ? std::atoi(argv[2]) : 300;
  const char* tmp = std::getenv("TMPDIR");
  // The process id in the folder name keeps runs started at the same time apart.
  const fs::path root = fs::path(tmp != nullptr ? tmp : "/tmp") /
                        ("zorkan-organiser-bench-" + std::to_string(getpid()));
  const std::string folder = (root / "protocols").string();
  fs::create_directories(folder);
  const std::string bankPath = (root / "bank.tst").string();
  {
    const std::string bank = MakeProtBank(tasks);
    WriteAndSync(bankPath, bank.data(), bank.size());
  }
  // Protocol i gets the arguments 1 + i / 500 and 1 + i % 500. For example, i = 0 gives (1, 1) and
  // i = 500 gives (2, 1).
  for (int i = 0; i < protocols; ++i) WriteSession(bankPath, folder, 1 + i / 500, 1 + i % 500);
  std::printf("%d protocols of a %d-task bank\n", protocols, tasks);

  // The floor: every file read whole, with no inflating or parsing.
  const auto read = [&] {
    for (const std::string& name : ProtocolNames(folder)) {
      std::string bytes;
      Check(ReadWholeFile((fs::path(folder) / name).string(), bytes, kProtocolFileLimit),
            "ReadWholeFile");
    }
  };
  const auto load = [&] {
    for (const std::string& name : ProtocolNames(folder)) {
      TMemFile store;
      Check(LoadProtocol(store, (fs::path(folder) / name).string(), ProtocolKey), "LoadProtocol");
    }
  };
  const auto look = [&] {
    Check(
        ScanFolderOutside(folder, {}, kBound)->Files.size() == static_cast<std::size_t>(protocols),
        "a look lists every protocol");
  };
  // A first open: a new watch, whose first refresh must report every protocol as a changed row
  // that agrees with its audit.
  const auto open = [&] {
    TBank bank;
    LoadBankForAudit(bankPath, kProtBankKey, bank);
    const TClassUpdate u = Watch(bank, folder)->Refresh(std::time(nullptr));
    Check(u.Changed.size() == static_cast<std::size_t>(protocols), "a row per protocol");
    for (const TClassRow& r : u.Changed) Check(r.Agrees, "every protocol audits OK");
  };
  std::vector<double> reads, loads, looks, opens, openWork;
  for (int run = 0; run < 5; ++run) {
    reads.push_back(TimeRun(read, 1));
    loads.push_back(TimeRun(load, 1));
    looks.push_back(TimeRun(look, 1));
    const double before = ProcessorSeconds();
    opens.push_back(TimeRun(open, 1));
    // Processor time around the open includes the look's child process, once it has finished.
    openWork.push_back(ProcessorSeconds() - before);
  }

  TBank bank;
  LoadBankForAudit(bankPath, kProtBankKey, bank);
  const std::unique_ptr<TClassWatch> watch = Watch(bank, folder);
  // The first refresh takes in the folder as it stands, so later refreshes report only what
  // changed.
  watch->Refresh(std::time(nullptr));
  std::vector<double> tens, nones;
  for (int run = 0; run < 9; ++run) {
    TouchTen(folder, run);
    // After ten touches exactly ten rows must change; the refresh right after must find none.
    tens.push_back(TimeRun(
        [&] { Check(watch->Refresh(std::time(nullptr)).Changed.size() == 10, "ten rows changed"); },
        1));
    nones.push_back(TimeRun(
        [&] { Check(watch->Refresh(std::time(nullptr)).Changed.empty(), "no row changed"); }, 1));
  }

  // Every ratio is against the median time of the plain read.
  const double r = Median(reads);
  std::printf("| operation | median | against reading |\n|---|---|---|\n");
  std::printf("| read every protocol file (the floor) | %s | 1.00 |\n", Duration(r).c_str());
  std::printf("| load every protocol (LoadProtocol: read, inflate, parse) | %s | %.2f |\n",
              Duration(Median(loads)).c_str(), Median(loads) / r);
  std::printf("| a look by a child process: list, read, send every file | %s | %.2f |\n",
              Duration(Median(looks)).c_str(), Median(looks) / r);
  std::printf("| first open: bank, look, every row with its audit | %s | %.2f |\n",
              Duration(Median(opens)).c_str(), Median(opens) / r);
  std::printf("| first open, processor time of all its threads and its look | %s | %.2f |\n",
              Duration(Median(openWork)).c_str(), Median(openWork) / r);
  std::printf("| refresh after ten saves | %s | %.2f |\n", Duration(Median(tens)).c_str(),
              Median(tens) / r);
  std::printf("| refresh, nothing changed | %s | %.2f |\n", Duration(Median(nones)).c_str(),
              Median(nones) / r);
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  // ru_maxrss is given in kilobytes, which MiB divides by 1024. The children's figure is the
  // largest of any finished child.
  std::printf("peak memory: this program %.1f MiB, its largest look %.1f MiB\n",
              MiB(self.ru_maxrss), MiB(children.ru_maxrss));
  // Removes the bank and all protocols with the temporary root.
  fs::remove_all(root);
  return 0;
}
