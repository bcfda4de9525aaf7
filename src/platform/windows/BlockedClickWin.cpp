// Windows: clicks on a window that a modal window blocks, as Windows reports
// them: a set-cursor message with the error hit-test code for a left or right button
// press (a disabled window), or the press itself.

#include <windows.h>

#include <QGuiApplication>
#include <QWindow>

#include "app/KemApplication.h"
#include "platform/BlockedClickFilter.h"

namespace {

bool IsBlockedPress(const MSG& msg) {
  if (msg.message == WM_SETCURSOR) {
    const WORD hit = LOWORD(msg.lParam);
    const WORD mouse = HIWORD(msg.lParam);
    return static_cast<short>(hit) == HTERROR &&
           (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN);
  }
  return msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN;
}

}  // namespace

bool TBlockedClickFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "windows_generic_MSG") return false;
  const MSG& msg = *static_cast<const MSG*>(message);
  if (!IsBlockedPress(msg)) return false;
  const HWND target = msg.message == WM_SETCURSOR ? reinterpret_cast<HWND>(msg.wParam) : msg.hwnd;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (reinterpret_cast<HWND>(window->winId()) == target) {
      HandleBlockedClick(window, platform_);
      break;
    }
  return false;
}
