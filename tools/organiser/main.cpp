// zorkan-organiser: the organiser's window over a testing day's protocols.

#include <QApplication>

#ifdef _WIN32
#include "platform/windows/WinPlatform.h"
#endif

#include "OrganiserWindow.h"
#include "QtTexts.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The library search is narrowed on Windows before the QApplication exists, so it comes before
  // anything Qt loads.
  NarrowLibrarySearch(SystemWin32());
#endif
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Zorkan");
  QApplication::setApplicationName("zorkan-organiser");
  // The false result is ignored; the window then shows Qt's English texts.
  InstallQtRussianTexts(app);
  TOrganiserWindow window;
  window.show();
  return QApplication::exec();
}
