// The native frame on Windows: the styles the framework chose, corrected.

#include <windows.h>

#include <QWidget>

#include "NativeFrame.h"

void DropSystemMenu(QWidget* window) {
  const HWND handle = reinterpret_cast<HWND>(window->winId());
  const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
  if ((style & WS_SYSMENU) == 0) return;
  ::SetWindowLongPtrW(handle, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  ::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
