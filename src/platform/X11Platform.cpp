/*
 * Implements TPlatform on an X server. Beeps go through the keyboard bell, and layouts are read
 * and switched as XKB groups, matched by position to the layouts named on the root window. Lock
 * state comes from the X11 lock and the kiosk session where they exist, and system facts from the
 * Linux helpers. Without an X display, beeps fall back to Qt's and the layout calls fail.
 */
#include "X11Platform.h"

#include <QApplication>
#include <QGuiApplication>

#include <map>
#include <sstream>
#include <vector>

#include "KioskSession.h"
#include "SystemFacts.h"
#include "X11Lock.h"

// Xlib's macros clash with Qt names: include it after Qt, here only.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Null without an application or off X11 (offscreen, Wayland); every caller here checks it.
Display* XDisplay() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->display() : nullptr;
}

// The comma-separated layouts of the XKB rules names on the root window
// ("us,ru"), as the keyboard configuration tools set them.
std::vector<std::string> XkbLayouts(Display* dpy) {
  std::vector<std::string> layouts;
  // The atom is only looked up, never made, so a server without the property yields no layouts.
  const Atom prop = XInternAtom(dpy, "_XKB_RULES_NAMES", True);
  if (prop == 0) return layouts;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // At most 1024 32-bit units are read; anything past them is left out.
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), prop, 0, 1024, False, XA_STRING, &type,
                         &format, &count, &after, &data) != Success || data == nullptr)
    return layouts;
  // Five NUL-separated strings: rules, model, layout, variant, options.
  std::vector<std::string> names;
  std::string current;
  // For "evdev\0pc105\0us,ru\0\0grp:alt_shift_toggle" this gives names[2] == "us,ru".
  for (unsigned long i = 0; i < count; ++i) {
    if (data[i] == 0) {
      names.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The piece after the last NUL; an empty string when the data ends in one.
  names.push_back(current);
  XFree(data);
  // Fewer than three pieces means there is no layout field.
  if (names.size() < 3) return layouts;
  std::istringstream list(names[2]);
  std::string layout;
  while (std::getline(list, layout, ',')) layouts.push_back(layout);
  return layouts;
}

bool CurrentGroup(Display* dpy, int& group) {
  XkbStateRec state{};
  if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return false;
  // The effective group indexes the layouts: group 1 of "us,ru" is "ru".
  group = state.group;
  return true;
}

}  // namespace

std::string LayoutNameOf(const std::string& xkbLayout) {
  static const std::map<std::string, std::string> known = {
      {"ru", "00000419"}, {"us", "00000409"}, {"gb", "00000809"}, {"de", "00000407"},
      {"fr", "0000040C"}, {"ua", "00000422"}, {"by", "00000423"}, {"kz", "0000043F"},
      {"tt", "00000444"}, {"ba", "0000046D"}};
  const auto it = known.find(xkbLayout);
  // A layout missing from the table gives "00000000", which ActiveLayoutName still reports as
  // success.
  return it == known.end() ? "00000000" : it->second;
}

bool X11Platform::Beep() {
  Display* dpy = XDisplay();
  if (dpy == nullptr) {
    QApplication::beep();
    return true;
  }
  // The user's pitch and duration are saved and put back after the bell; requests reach the server
  // in order, so the bell sounds with 500 Hz for 50 ms.
  XKeyboardState saved{};
  XGetKeyboardControl(dpy, &saved);
  XKeyboardControl tone{};
  tone.bell_pitch = 500;
  tone.bell_duration = 50;
  XChangeKeyboardControl(dpy, KBBellPitch | KBBellDuration, &tone);
  XBell(dpy, 0);
  XKeyboardControl restore{};
  restore.bell_pitch = static_cast<int>(saved.bell_pitch);
  restore.bell_duration = static_cast<int>(saved.bell_duration);
  XChangeKeyboardControl(dpy, KBBellPitch | KBBellDuration, &restore);
  XFlush(dpy);
  // Reported as given in every case; the X calls' results are not checked.
  return true;
}

void X11Platform::MessageBeep() {
  if (Display* dpy = XDisplay()) {
    XBell(dpy, 0);
    XFlush(dpy);
  } else {
    QApplication::beep();
  }
}

bool X11Platform::ActiveLayoutName(std::string& name) {
  Display* dpy = XDisplay();
  if (dpy == nullptr) return false;
  int group = 0;
  const std::vector<std::string> layouts = XkbLayouts(dpy);
  // A group past the listed layouts, as when the root names fewer than the server has, counts as
  // unknown.
  if (!CurrentGroup(dpy, group) || group < 0 || group >= static_cast<int>(layouts.size()))
    return false;
  name = LayoutNameOf(layouts[static_cast<std::size_t>(group)]);
  return true;
}

bool X11Platform::ActivateNextLayout() {
  Display* dpy = XDisplay();
  if (dpy == nullptr) return false;
  const int count = static_cast<int>(XkbLayouts(dpy).size());
  int group = 0;
  if (count == 0 || !CurrentGroup(dpy, group)) return false;
  // With "us,ru" and group 1, (1 + 1) % 2 = 0 wraps back to "us".
  if (!XkbLockGroup(dpy, XkbUseCoreKbd, static_cast<unsigned>((group + 1) % count))) return false;
  // Waits until the server has done the switch, so a following ActiveLayoutName sees it.
  XSync(dpy, False);
  return true;
}

// lock_ may be null; on XWayland the lock reports neither as held.
bool X11Platform::InputLocked() { return lock_ != nullptr && lock_->KeyboardGrabbed(); }
bool X11Platform::OnPrivateDesktop() { return lock_ != nullptr && lock_->BackdropUp(); }

std::int32_t X11Platform::InpModeLevel() {
  // The kiosk session's level takes precedence; otherwise the base class asks InputLocked or
  // OnPrivateDesktop.
  return kiosk_ != nullptr && kiosk_->KeysLocked() ? kLockKiosk : TPlatform::InpModeLevel();
}

std::int32_t X11Platform::DesktopLevel() {
  return kiosk_ != nullptr && kiosk_->OnlyClient() ? kLockKiosk : TPlatform::DesktopLevel();
}

std::int32_t X11Platform::VersionWord() { return KernelVersionWord(); }
std::int32_t X11Platform::MemSize() { return TotalMemSize(); }
std::int32_t X11Platform::DriveType(const std::string& path) { return DriveTypeOfPath(path); }
