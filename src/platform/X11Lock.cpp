#include "X11Lock.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <utility>
#include <vector>

// Xlib's macros clash with Qt names: include it after Qt, here only.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XKBstr.h>
#include <X11/extensions/scrnsaver.h>

namespace {

constexpr char kBackdropName[] = "KEM";
// A plain dark slate, like an empty desktop.
constexpr unsigned short kBackdropRed = 0x2E00, kBackdropGreen = 0x3F00, kBackdropBlue = 0x5500;
// The grab is tried this often while another client holds one, and checked
// this often while it holds (a popup of the program ends it, for one).
constexpr int kGrabRetryMs = 250;
constexpr int kGrabCheckMs = 1000;
// Stacking changes are looked at once per this interval at most, so that a
// client that keeps raising itself cannot drive a raise loop.
constexpr int kStackCheckMs = 100;

Display* AppDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

std::string AtomName(Display* dpy, Atom atom) {
  if (atom == 0) return {};
  char* name = XGetAtomName(dpy, atom);
  if (name == nullptr) return {};
  std::string result(name);
  XFree(name);
  return result;
}

// The raw bytes of the root window's _XKB_RULES_NAMES: rules, model, layout,
// variant and options, each ended by a NUL.
bool ReadRulesNames(Display* dpy, std::string& raw) {
  const Atom prop = XInternAtom(dpy, "_XKB_RULES_NAMES", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), prop, 0, 4096, False, XA_STRING, &type,
                         &format, &count, &after, &data) != Success)
    return false;
  const bool found = data != nullptr && type == XA_STRING && format == 8;
  if (found) raw.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return found;
}

void WriteRulesNames(Display* dpy, const std::string& raw) {
  const Atom prop = XInternAtom(dpy, "_XKB_RULES_NAMES", False);
  XChangeProperty(dpy, DefaultRootWindow(dpy), prop, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
}

std::vector<std::string> SplitNul(const std::string& raw) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : raw) {
    if (c == '\0') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// Compiles the keymap of these components in the server and makes it the
// core keyboard's, as the keyboard configuration tools do.
bool LoadKeymap(Display* dpy, std::string keycodes, std::string types, std::string compat,
                std::string symbols, std::string geometry) {
  XkbComponentNamesRec names{};
  names.keycodes = keycodes.data();
  names.types = types.data();
  names.compat = compat.data();
  names.symbols = symbols.data();
  names.geometry = geometry.empty() ? nullptr : geometry.data();
  XkbDescPtr loaded = XkbGetKeyboardByName(dpy, XkbUseCoreKbd, &names, XkbGBN_AllComponentsMask,
                                           XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask, True);
  if (loaded == nullptr) return false;
  XkbFreeKeyboard(loaded, XkbAllComponentsMask, True);
  return true;
}

int LockedGroup(Display* dpy) {
  XkbStateRec state{};
  return XkbGetState(dpy, XkbUseCoreKbd, &state) == Success ? state.locked_group : 0;
}

// The child of the root window that holds window (itself, or a window
// manager's frame around it).
Window TopLevelOf(Display* dpy, Window window) {
  const Window root = DefaultRootWindow(dpy);
  for (;;) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &rootReturn, &parent, &children, &count)) return window;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

}  // namespace

std::string WithXkbOption(const std::string& options, const std::string& option) {
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t end = options.find(',', start);
    if (end == std::string::npos) end = options.size();
    if (options.compare(start, end - start, option) == 0) return options;
    start = end + 1;
  }
  return options.empty() ? option : options + "," + option;
}

TX11Lock::TX11Lock() {
  dpy_ = AppDisplay();
  if (dpy_ == nullptr) return;
  int opcode = 0, event = 0, error = 0;
  compositor_ = XQueryExtension(dpy_, "XWAYLAND", &opcode, &event, &error);

  SuspendSaver();
  SwitchOffServerKeys();
  RaiseBackdrop();

  qApp->installNativeEventFilter(this);
  stackTimer_.setSingleShot(true);
  stackTimer_.setInterval(kStackCheckMs);
  connect(&stackTimer_, &QTimer::timeout, this, &TX11Lock::KeepOver);
  connect(&grabTimer_, &QTimer::timeout, this, &TX11Lock::Grab);
  Grab();
}

TX11Lock::~TX11Lock() { Release(); }

void TX11Lock::Release() {
  if (dpy_ == nullptr) return;
  qApp->removeNativeEventFilter(this);
  grabTimer_.stop();
  stackTimer_.stop();
  if (grabbed_) XUngrabKeyboard(dpy_, CurrentTime);
  grabbed_ = false;
  RestoreServerKeys();
  RestoreSaver();
  const Window root = DefaultRootWindow(dpy_);
  if (backdrop_ != 0) {
    XWindowAttributes now{};
    if (XGetWindowAttributes(dpy_, root, &now))
      XSelectInput(dpy_, root, now.your_event_mask & ~(SubstructureNotifyMask & ~rootMask_));
    XDestroyWindow(dpy_, backdrop_);
    backdrop_ = 0;
  }
  if (cursor_ != 0) XFreeCursor(dpy_, cursor_);
  cursor_ = 0;
  XSync(dpy_, False);
  dpy_ = nullptr;
}

void TX11Lock::RaiseBackdrop() {
  const Window root = DefaultRootWindow(dpy_);
  XWindowAttributes rootAttributes{};
  if (!XGetWindowAttributes(dpy_, root, &rootAttributes)) return;
  rootMask_ = rootAttributes.your_event_mask;

  XColor colour{};
  colour.red = kBackdropRed;
  colour.green = kBackdropGreen;
  colour.blue = kBackdropBlue;
  colour.flags = DoRed | DoGreen | DoBlue;
  const int screen = DefaultScreen(dpy_);
  if (!XAllocColor(dpy_, DefaultColormap(dpy_, screen), &colour))
    colour.pixel = BlackPixel(dpy_, screen);
  cursor_ = XCreateFontCursor(dpy_, XC_left_ptr);

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = colour.pixel;
  attributes.cursor = cursor_;
  backdrop_ =
      XCreateWindow(dpy_, root, 0, 0, static_cast<unsigned>(rootAttributes.width),
                    static_cast<unsigned>(rootAttributes.height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor, &attributes);
  if (backdrop_ == 0) return;

  XStoreName(dpy_, backdrop_, kBackdropName);
  std::string name = kBackdropName;
  XClassHint classHint{name.data(), name.data()};
  XSetClassHint(dpy_, backdrop_, &classHint);
  XChangeProperty(dpy_, backdrop_, XInternAtom(dpy_, "_NET_WM_NAME", False),
                  XInternAtom(dpy_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kBackdropName), sizeof kBackdropName - 1);
  // It never takes the keyboard focus from the forms.
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = False;
  XSetWMHints(dpy_, backdrop_, &hints);

  // The root's size follows the screen configuration; its children's
  // stacking tells when something comes over the backdrop.
  XSelectInput(dpy_, root, rootMask_ | StructureNotifyMask | SubstructureNotifyMask);
  XMapRaised(dpy_, backdrop_);
  XSync(dpy_, False);
}

void TX11Lock::CoverScreen() {
  if (backdrop_ == 0) return;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy_, DefaultRootWindow(dpy_), &root, &x, &y, &width, &height, &border, &depth))
    return;
  XMoveResizeWindow(dpy_, backdrop_, 0, 0, width, height);
  XFlush(dpy_);
}

void TX11Lock::KeepOver() {
  if (backdrop_ == 0) return;
  // The program's visible windows, each with the root's child that holds it
  // (the window itself, or a window manager's frame around it).
  std::vector<std::pair<Window, Window>> ours;
  for (QWindow* window : QGuiApplication::allWindows())
    if (window->handle() != nullptr && window->isVisible() && window->isTopLevel())
      ours.emplace_back(TopLevelOf(dpy_, window->winId()), window->winId());
  const auto isOurs = [&ours](Window w) {
    for (const auto& own : ours)
      if (own.first == w) return true;
    return false;
  };

  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return;
  const std::vector<Window> stack(children, children + count);  // bottom to top
  if (children != nullptr) XFree(children);

  // Wanted: every other client's visible window under the backdrop, the
  // backdrop right under the lowest window of the program.
  Window lowestOwn = 0;
  bool above = false, misplaced = false;
  std::vector<Window> unmanaged, managed;  // other clients' windows over the backdrop
  for (const Window w : stack) {
    if (w == backdrop_) {
      above = true;
    } else if (isOurs(w)) {
      if (lowestOwn == 0) lowestOwn = w;
      misplaced = misplaced || !above;
    } else if (above) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable &&
          a.c_class == InputOutput) {
        (a.override_redirect ? unmanaged : managed).push_back(w);
      }
    }
  }
  if (!above || (!misplaced && unmanaged.empty() && managed.empty())) return;

  // Windows that no window manager stacks go straight down. Over the others
  // the program's windows ask to be raised, once for each set of them: a
  // window manager stacks them (and may keep some above, such as a panel);
  // asking it to lower another client's window would only have it put that
  // window right under the program's lowest one, where the backdrop goes.
  for (const Window w : unmanaged) XLowerWindow(dpy_, w);
  if (!managed.empty() && managed != raisedOver_) {
    for (const Window w : stack)
      for (const auto& own : ours)
        if (own.first == w) XRaiseWindow(dpy_, own.second);
  }
  raisedOver_ = managed;
  if (lowestOwn != 0) {
    XWindowChanges changes{};
    changes.sibling = lowestOwn;
    changes.stack_mode = Below;
    XConfigureWindow(dpy_, backdrop_, CWSibling | CWStackMode, &changes);
  } else {
    XRaiseWindow(dpy_, backdrop_);
  }
  XFlush(dpy_);
}

void TX11Lock::Grab() {
  // A popup of the program holds a grab of its own; it is given back when
  // the popup closes, and taken again then.
  if (dpy_ == nullptr || QApplication::activePopupWidget() != nullptr) return;
  const Window target = backdrop_ != 0 ? backdrop_ : DefaultRootWindow(dpy_);
  grabbed_ =
      XGrabKeyboard(dpy_, target, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  grabTimer_.start(grabbed_ ? kGrabCheckMs : kGrabRetryMs);
}

void TX11Lock::SuspendSaver() {
  XGetScreenSaver(dpy_, &saverTimeout_, &saverInterval_, &saverBlanking_, &saverExposures_);
  saverSaved_ = true;
  XSetScreenSaver(dpy_, 0, saverInterval_, saverBlanking_, saverExposures_);
  int event = 0, error = 0;
  if (XScreenSaverQueryExtension(dpy_, &event, &error)) {
    XScreenSaverSuspend(dpy_, True);
    saverSuspended_ = true;
  }
  XResetScreenSaver(dpy_);
}

void TX11Lock::RestoreSaver() {
  if (saverSuspended_) XScreenSaverSuspend(dpy_, False);
  saverSuspended_ = false;
  if (saverSaved_)
    XSetScreenSaver(dpy_, saverTimeout_, saverInterval_, saverBlanking_, saverExposures_);
  saverSaved_ = false;
}

void TX11Lock::SwitchOffServerKeys() {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(dpy_, &opcode, &event, &error, &major, &minor)) return;

  hadRulesNames_ = ReadRulesNames(dpy_, rulesNames_);
  std::vector<std::string> rules = SplitNul(rulesNames_);
  rules.resize(5);
  const std::string options = WithXkbOption(rules[4], kNoServerKeysOption);
  if (hadRulesNames_ && options == rules[4]) return;  // already off

  XkbDescPtr xkb = XkbAllocKeyboard();
  if (xkb == nullptr) return;
  const unsigned which = XkbKeycodesNameMask | XkbTypesNameMask | XkbCompatNameMask |
                         XkbSymbolsNameMask | XkbGeometryNameMask;
  if (XkbGetNames(dpy_, which, xkb) == Success && xkb->names != nullptr) {
    keycodes_ = AtomName(dpy_, xkb->names->keycodes);
    types_ = AtomName(dpy_, xkb->names->types);
    compat_ = AtomName(dpy_, xkb->names->compat);
    symbols_ = AtomName(dpy_, xkb->names->symbols);
    geometry_ = AtomName(dpy_, xkb->names->geometry);
  }
  XkbFreeKeyboard(xkb, 0, True);
  // A keymap that was not built from named components cannot be rebuilt
  // with one more; it stays as it is.
  if (keycodes_.empty() || types_.empty() || compat_.empty() || symbols_.empty()) return;
  if (symbols_.find(kNoServerKeysSymbols + 1) != std::string::npos) return;

  const int group = LockedGroup(dpy_);
  if (!LoadKeymap(dpy_, keycodes_, types_, compat_, symbols_ + kNoServerKeysSymbols, geometry_))
    return;
  XkbLockGroup(dpy_, XkbUseCoreKbd, static_cast<unsigned>(group));
  keysChanged_ = true;
  if (hadRulesNames_) {
    rules[4] = options;
    std::string raw;
    for (const std::string& field : rules) raw += field + '\0';
    WriteRulesNames(dpy_, raw);
  }
  XSync(dpy_, False);
}

void TX11Lock::RestoreServerKeys() {
  if (!keysChanged_) return;
  keysChanged_ = false;
  const int group = LockedGroup(dpy_);
  if (LoadKeymap(dpy_, keycodes_, types_, compat_, symbols_, geometry_))
    XkbLockGroup(dpy_, XkbUseCoreKbd, static_cast<unsigned>(group));
  if (hadRulesNames_) WriteRulesNames(dpy_, rulesNames_);
}

bool TX11Lock::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || dpy_ == nullptr) return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(message);
  const Window root = DefaultRootWindow(dpy_);
  switch (generic->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = static_cast<const xcb_configure_notify_event_t*>(message);
      if (e->window == root) {
        CoverScreen();
      } else if (e->event == root && !stackTimer_.isActive()) {
        stackTimer_.start();
      }
      break;
    }
    case XCB_MAP_NOTIFY:
      if (static_cast<const xcb_map_notify_event_t*>(message)->event == root &&
          !stackTimer_.isActive())
        stackTimer_.start();
      break;
    case XCB_CIRCULATE_NOTIFY:
      if (static_cast<const xcb_circulate_notify_event_t*>(message)->event == root &&
          !stackTimer_.isActive())
        stackTimer_.start();
      break;
    case XCB_FOCUS_IN:
      // The end of another grab of the program's (a popup's): take ours again.
      if (static_cast<const xcb_focus_in_event_t*>(message)->mode == XCB_NOTIFY_MODE_UNGRAB)
        QTimer::singleShot(0, this, &TX11Lock::Grab);
      break;
    default:
      break;
  }
  return false;
}
