// X11: clicks on a window that a modal window blocks, as the X server reports
// them: a press of the left or right button on the window.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>

#include "app/KemApplication.h"
#include "platform/BlockedClickFilter.h"

bool TBlockedClickFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(message);
  if ((generic->response_type & 0x7F) != XCB_BUTTON_PRESS) return false;
  const auto* press = static_cast<const xcb_button_press_event_t*>(message);
  if (press->detail != XCB_BUTTON_INDEX_1 && press->detail != XCB_BUTTON_INDEX_3) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->winId() == press->event) {
      HandleBlockedClick(window, platform_);
      break;
    }
  return false;
}
