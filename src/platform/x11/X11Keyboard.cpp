// X11: the bell and the keyboard layouts of the application's X server.

#include "X11Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>
#include <sstream>
#include <vector>

#include "AppDisplay.h"

namespace {

// The comma-separated layouts of the XKB rules names on the root window
// ("us,ru"), as the keyboard configuration tools set them.
std::vector<std::string> XkbLayouts(Display* dpy) {
  std::vector<std::string> layouts;
  // Passing True for only_if_exists makes this 0 when the atom was never interned on the server,
  // so there are then no layouts.
  const Atom prop = XInternAtom(dpy, "_XKB_RULES_NAMES", True);
  if (prop == 0) return layouts;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), prop, 0, 1024, False, XA_STRING, &type,
                         &format, &count, &after, &data) != Success ||
      data == nullptr)
    return layouts;
  // Five NUL-separated strings: rules, model, layout, variant, options.
  std::vector<std::string> names;
  std::string current;
  // Splits at each NUL; a third field of "us,ru" is the layout list that is read below.
  for (unsigned long i = 0; i < count; ++i) {
    if (data[i] == 0) {
      names.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last field is kept even without a closing NUL; a closing NUL only adds an empty extra
  // field.
  names.push_back(current);
  XFree(data);
  // Without a third field there is no layout list to read.
  if (names.size() < 3) return layouts;
  std::istringstream list(names[2]);
  std::string layout;
  while (std::getline(list, layout, ',')) layouts.push_back(layout);
  return layouts;
}

// Takes the effective group from the core keyboard's XKB state; false when the state cannot be
// read.
bool CurrentGroup(Display* dpy, int& group) {
  XkbStateRec state{};
  if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return false;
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
  // A layout missing from the table gives "00000000".
  return it == known.end() ? "00000000" : it->second;
}

bool RingTone(int pitch, int duration) {
  Display* dpy = AppDisplay();
  if (dpy == nullptr) return false;
  XKeyboardState saved{};
  // Read before the change, so that the pitch and duration put back below are the server's own.
  XGetKeyboardControl(dpy, &saved);
  XKeyboardControl tone{};
  tone.bell_pitch = pitch;
  tone.bell_duration = duration;
  XChangeKeyboardControl(dpy, KBBellPitch | KBBellDuration, &tone);
  XBell(dpy, 0);
  XKeyboardControl restore{};
  restore.bell_pitch = static_cast<int>(saved.bell_pitch);
  restore.bell_duration = static_cast<int>(saved.bell_duration);
  XChangeKeyboardControl(dpy, KBBellPitch | KBBellDuration, &restore);
  // Sends the queued requests without waiting for the server.
  XFlush(dpy);
  return true;
}

bool RingBell() {
  Display* dpy = AppDisplay();
  if (dpy == nullptr) return false;
  XBell(dpy, 0);
  XFlush(dpy);
  return true;
}

bool ActiveXkbLayoutName(std::string& name) {
  Display* dpy = AppDisplay();
  if (dpy == nullptr) return false;
  int group = 0;
  const std::vector<std::string> layouts = XkbLayouts(dpy);
  // The group indexes the layout list, so a group outside it (group 2 with two layouts) gives
  // false.
  if (!CurrentGroup(dpy, group) || group < 0 || group >= static_cast<int>(layouts.size()))
    return false;
  name = LayoutNameOf(layouts[static_cast<std::size_t>(group)]);
  return true;
}

bool ActivateNextXkbGroup() {
  Display* dpy = AppDisplay();
  if (dpy == nullptr) return false;
  const int count = static_cast<int>(XkbLayouts(dpy).size());
  int group = 0;
  if (count == 0 || !CurrentGroup(dpy, group)) return false;
  // Wraps round: with two layouts, group 1 gives (1 + 1) % 2 = 0.
  if (!XkbLockGroup(dpy, XkbUseCoreKbd, static_cast<unsigned>((group + 1) % count))) return false;
  // Waits until the server has handled the lock before returning.
  XSync(dpy, False);
  return true;
}
