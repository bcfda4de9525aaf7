// X11: the application's own connection to its X server.

#include "AppDisplay.h"

#include <QGuiApplication>

// Xlib's macros clash with Qt names: include it after Qt.
#include <X11/Xlib.h>

Display* AppDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}
