// zorkan: one testing session at one station.

#include "FormFactory.h"
#include "KemApplication.h"
#include "Locker.h"
#include "Session.h"
#include "platform/X11Platform.h"
#include "ui/MsgBox.h"
#include "ui/Style.h"

int main(int argc, char** argv) {
  TKemApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  X11Platform platform;
  TBlockedClickFilter blockedClicks(platform);
  app.installNativeEventFilter(&blockedClicks);
  TLocker locker;
  TMsgBoxService messages(platform, nullptr);
  TFormFactory forms(app, platform, messages);
  RunSession(platform, forms);
  return 0;
}
