// zorkan-switch-bench: the test window's task switch beside its floor, on
// its own, so that the same figure can be taken of the program built for
// Linux and of the one built for Windows on the same machine.
//
//   zorkan-switch-bench [--reps N]
//
// Prints the tables, then one line per position for scripts to compare:
//   switch POSITION SWITCH_SECONDS FLOOR_SECONDS

#include <QApplication>
#include <QSysInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "BenchData.h"
#include "SessionKit.h"
#include "SwitchBench.h"
#include "app/KemApplication.h"
#include "storage/Protocol.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int reps = 21;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      reps = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zorkan-switch-bench [--reps N]\n");
      return 2;
    }
  }
  TKemApplication app(argc, argv);
  std::printf("system: %s (%s), %u cores\n", QSysInfo::prettyProductName().toUtf8().constData(),
              QSysInfo::kernelType().toUtf8().constData(), std::thread::hardware_concurrency());

  TBenchFolder folder;
  const std::string bankBytes = MakePictureBank();
  const std::string bankPath = folder.File("bank.tst");
  WriteFile(bankPath, bankBytes);
  TSwitchFigures figures;
  {
    TSessionRig rig(bankPath, folder.File(ProtocolFileName(5, 17)));
    RecordSession(rig, figures);
    MeasureSwitches(reps, rig, bankBytes, folder.File(""), figures);
  }
  ReportSwitches(reps, figures);
  std::printf("\n");
  for (int k : kSwitchAt)
    std::printf("switch %d %.9f %.9f\n", k, figures.At.at(k).Ours, figures.At.at(k).Floor);
  return 0;
}
