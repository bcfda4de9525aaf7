// Windows: the start of a Windows station: the desktop lock taken before the
// application object exists and released after it is gone, and the program's
// plugins kept to its own folder.

#include "platform/RunStation.h"

#include <windows.h>

#include <QFileInfo>
#include <vector>

#include "WinDesktopLock.h"
#include "WinPlatform.h"
#include "app/KemApplication.h"
#include "app/Program.h"
#include "platform/BlockedClickFilter.h"
#include "ui/Style.h"

namespace {

TWinDesktopLock* theLock = nullptr;

// A crash still gives the station back: the desktop, the screen saver and
// the clipboard, before the system ends the process.
LONG WINAPI ReleaseOnCrash(EXCEPTION_POINTERS*) {
  if (theLock != nullptr) theLock->Release();
  return EXCEPTION_CONTINUE_SEARCH;
}

// The end of the Windows session is refused while the program runs; if it
// ends all the same (forced), the station is given back first.
class TEndSessionFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_QUERYENDSESSION) {
      *result = FALSE;
      return true;
    }
    if (msg->message == WM_ENDSESSION && msg->wParam != FALSE && theLock != nullptr)
      theLock->Release();
    return false;
  }
};

// The folder of zorkan.exe, where its plugins lie (platforms\, styles\).
QString ProgramFolder() {
  std::vector<wchar_t> name(32768);
  const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  return QFileInfo(QString::fromWCharArray(name.data(), static_cast<int>(length))).absolutePath();
}

// Qt's plugins come only from the program's own folder: no plugin path from
// the environment, from a qt.conf or from the folder the program was started
// in (the shared protocols folder). Before the application object, which
// loads the platform plugin, and again after it, since the application
// object adds paths of its own to those set before it.
void KeepPluginsToProgramFolder() {
  QCoreApplication::setLibraryPaths({ProgramFolder()});
  qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
}

}  // namespace

int RunStation(int argc, char** argv) {
  // Before the windowing framework starts: a thread can change its desktop
  // only while it has no window, and the application object makes one.
  // The lock first narrows the search for libraries (NarrowLibrarySearch).
  TWinDesktopLock lock(SystemWin32());
  theLock = &lock;
  ::SetUnhandledExceptionFilter(ReleaseOnCrash);
  KeepPluginsToProgramFolder();
  int code = 0;
  {
    TKemApplication app(argc, argv);
    KeepPluginsToProgramFolder();
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    TWinPlatform platform(SystemWin32());
    TBlockedClickFilter blockedClicks(platform);
    TEndSessionFilter endSession;
    app.installNativeEventFilter(&blockedClicks);
    app.installNativeEventFilter(&endSession);
    code = RunProgram(app, platform);
  }
  // The application's windows are gone: the lock is released here.
  lock.Release();
  theLock = nullptr;
  return code;
}
