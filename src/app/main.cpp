// zorkan: one testing session at one station (Linux, X11).

#include "KemApplication.h"
#include "Locker.h"
#include "Program.h"
#include "platform/X11Platform.h"
#include "ui/Style.h"

int main(int argc, char** argv) {
  TKemApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  // Before the first window and released after the last, on every way out:
  // the locker outlives everything below it.
  TLocker locker;
  X11Platform platform(&locker.X11());
  TBlockedClickFilter blockedClicks(platform);
  app.installNativeEventFilter(&blockedClicks);
  return RunProgram(app, platform);
}
