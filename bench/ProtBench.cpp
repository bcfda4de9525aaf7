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
#include "ProtSessions.h"
#include "Timing.h"
#include "storage/Protocol.h"
#include "toolkit/Audit.h"
#include "toolkit/ProtCommands.h"
#include "toolkit/Report.h"

namespace {

namespace fs = std::filesystem;
constexpr std::int32_t kKey = kProtBankKey;

}  // namespace

int main(int argc, char** argv) {
  const int protocols = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int tasks = argc > 2 ? std::atoi(argv[2]) : 300;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path root =
      fs::path(tmp != nullptr ? tmp : "/tmp") / ("zorkan-prot-bench-" + std::to_string(getpid()));
  const std::string folder = (root / "protocols").string();
  fs::create_directories(folder);
  const std::string bankPath = (root / "bank.tst").string();
  {
    const std::string bank = MakeProtBank(tasks);
    WriteAndSync(bankPath, bank.data(), bank.size());
  }
  const auto made = TBenchClock::now();
  for (int i = 0; i < protocols; ++i) WriteSession(bankPath, folder, 1 + i / 500, 1 + i % 500);
  std::printf("%d protocols of a %d-task bank written in %s\n", protocols, tasks,
              Duration(SecondsSince(made)).c_str());

  std::ostringstream out, err;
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
