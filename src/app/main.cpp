// zorkan: one testing session at one station (Linux, X11).

#include "KemApplication.h"
#include "Locker.h"
#include "Program.h"
#include "platform/KioskSession.h"
#include "platform/X11Platform.h"
#include "ui/Style.h"

int main(int argc, char** argv) {
  // Forked while the process has one thread, before the application object
  // starts its own; it outlives the locker below.
  TX11Guardian guardian;
  TKemApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  // Before the first window and released after the last, on every way out:
  // the locker outlives everything below it.
  TLocker locker(&guardian);
  const TKioskSession kiosk;
  X11Platform platform(&locker.X11(), &kiosk);
  TBlockedClickFilter blockedClicks(platform);
  app.installNativeEventFilter(&blockedClicks);
  return RunProgram(app, platform);
}
