// zorkan.exe: one testing session at one station (Windows).

#include <windows.h>

#include "KemApplication.h"
#include "Program.h"
#include "platform/WinDesktopLock.h"
#include "platform/WinPlatform.h"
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

}  // namespace

int main(int argc, char** argv) {
  // Before the windowing framework starts: a thread can change its desktop
  // only while it has no window, and the application object makes one.
  TWinDesktopLock lock(SystemWin32());
  theLock = &lock;
  ::SetUnhandledExceptionFilter(ReleaseOnCrash);
  int code = 0;
  {
    TKemApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    WinPlatform platform(SystemWin32());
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
