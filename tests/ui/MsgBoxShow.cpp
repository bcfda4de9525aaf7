// Shows one message box through the program's own service, on whatever
// display Qt is given, and prints the box's result: the screenshot script
// (msgbox_shots.sh) looks at it and answers it with a real key.
//
//   msgbox_show FLAGS TEXT

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/LinuxPlatform.h"
#include "ui/MsgBox.h"
#include "ui/Style.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: msgbox_show FLAGS TEXT\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
  TLinuxPlatform platform;
  TMsgBoxService messages(platform, nullptr);
  // Without a window manager nothing gives the box the keyboard: take it.
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->activateWindow();
  });
  const int result = messages.ShowMsgBox(QString::fromLocal8Bit(argv[2]), std::atoi(argv[1]));
  std::printf("%d\n", result);
  return 0;
}
