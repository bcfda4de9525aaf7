// lock_child: takes the station lock on the display in DISPLAY, with its
// guardian, says "ready" and the guardian's process id on its standard output
// from the innermost event loop and waits there to be ended by a signal.
// "loop": the main event loop; "modal": a message box ("box") shown modally
// over a form ("form") shown modally, as in the program; "guardian": only the
// guardian's lock, with no X connection of the process's own, so that the
// process outlives its X server.

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/Locker.h"

namespace {

long guardianPid = 0;

void SayReady() {
  std::printf("ready %ld\n", guardianPid);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  TX11Guardian guardian;
  guardianPid = guardian.Pid();
  if (argc > 1 && std::strcmp(argv[1], "guardian") == 0) {
    if (!guardian.Lock(std::getenv("DISPLAY"))) return 1;
    SayReady();
    pause();
    return 0;
  }
  QApplication app(argc, argv);
  TLocker locker(&guardian);
  if (argc > 1 && std::strcmp(argv[1], "modal") == 0) {
    QTimer::singleShot(0, [] {
      QDialog form;
      form.setWindowTitle("form");
      QTimer::singleShot(0, &form, [&form] {
        QMessageBox box(QMessageBox::Question, "Зоркан", "Прервать сеанс тестирования?",
                        QMessageBox::Yes | QMessageBox::No, &form);
        box.setWindowTitle("box");
        QTimer::singleShot(0, &box, SayReady);
        box.exec();
      });
      form.exec();
    });
  } else {
    QTimer::singleShot(0, SayReady);
  }
  return app.exec();
}
