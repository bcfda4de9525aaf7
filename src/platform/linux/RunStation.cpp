// Linux: the start of a Linux station, on an X11 desktop or in the kiosk
// session: the guardian, the claim on the X server, the lock-down and the
// kiosk session's part around the program.

#include "platform/RunStation.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "LinuxPlatform.h"
#include "Locker.h"
#include "app/KemApplication.h"
#include "app/Program.h"
#include "platform/BlockedClickFilter.h"
#include "platform/kiosk/KioskSession.h"
#include "platform/x11/AppDisplay.h"
#include "platform/x11/X11Claim.h"
#include "ui/MsgBox.h"
#include "ui/Style.h"

namespace {

constexpr char kAlreadyRunning[] = "Программа уже запущена на этом экране.";

// Window titles reach the X server through the C library's character set
// too (the legacy WM_NAME that window managers and tools read): started
// without a UTF-8 locale (no LANG, as a bare xinit or a service gives), the
// program would send its Russian titles garbled. Its texts are UTF-8, so it
// takes a UTF-8 character set whatever it was given; the rest of the locale
// stays as it was.
void UseUtf8Characters() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  setenv(std::getenv("LC_ALL") != nullptr ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
  // The character set alone: the whole locale may name one this station
  // does not have, and would then not be taken at all.
  std::setlocale(LC_CTYPE, "");
}

// A second start where the program already runs says so and ends, having
// changed nothing: the running program's lock-down stays as it is.
int RefuseSecondStart() {
  TLinuxPlatform platform;
  TMsgBoxService(platform, nullptr).ShowError(QString::fromUtf8(kAlreadyRunning));
  return 1;
}

}  // namespace

int RunStation(int argc, char** argv) {
  UseUtf8Characters();
  // Forked while the process has one thread, before the application object
  // starts its own; it outlives the locker below. It writes its own name
  // over its copy of argv's strings; the program's stay as they are.
  TX11Guardian guardian(argv);
  TKemApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  // One program at a time locks an X server; the claim is held until the
  // process ends, after the locker has put everything back.
  const TX11Claim claim(AppDisplay(), TX11Claim::TKind::kProgram);
  if (claim.Refused()) return RefuseSecondStart();
  // Before the first window and released after the last, on every way out:
  // the locker outlives everything below it.
  TLocker locker(&guardian);
  const TKioskSession kiosk;
  TLinuxPlatform platform(&locker.X11(), &kiosk);
  TBlockedClickFilter blockedClicks(platform);
  app.installNativeEventFilter(&blockedClicks);
  return RunProgram(app, platform);
}
