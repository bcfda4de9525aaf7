#include "X11Lock.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <utility>
#include <vector>

#include "X11Guardian.h"
#include "X11Station.h"

// Xlib's macros clash with Qt names: include it after Qt, here only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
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
// The focus is looked at this long after the program lost it, so that a
// change between the program's own windows is over.
constexpr int kFocusCheckMs = 150;

Display* AppDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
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

TX11Lock::TX11Lock(TX11Guardian* guardian) : guardian_(guardian) {
  dpy_ = AppDisplay();
  if (dpy_ == nullptr) return;
  int opcode = 0, event = 0, error = 0;
  compositor_ = XQueryExtension(dpy_, "XWAYLAND", &opcode, &event, &error);

  if (XScreenSaverQueryExtension(dpy_, &event, &error)) {
    XScreenSaverSuspend(dpy_, True);
    saverSuspended_ = true;
  }
  ChangeStation();
  XResetScreenSaver(dpy_);
  RaiseBackdrop();

  qApp->installNativeEventFilter(this);
  stackTimer_.setSingleShot(true);
  stackTimer_.setInterval(kStackCheckMs);
  connect(&stackTimer_, &QTimer::timeout, this, &TX11Lock::KeepOver);
  connect(&grabTimer_, &QTimer::timeout, this, &TX11Lock::Grab);
  focusTimer_.setSingleShot(true);
  focusTimer_.setInterval(kFocusCheckMs);
  connect(&focusTimer_, &QTimer::timeout, this, &TX11Lock::KeepFocus);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window != nullptr) {
      focused_ = window;
    } else if (!focusTimer_.isActive()) {
      focusTimer_.start();
    }
  });
  Grab();
}

TX11Lock::~TX11Lock() { Release(); }

void TX11Lock::Release() {
  if (dpy_ == nullptr) return;
  qApp->removeNativeEventFilter(this);
  disconnect(qGuiApp, &QGuiApplication::focusWindowChanged, this, nullptr);
  grabTimer_.stop();
  stackTimer_.stop();
  focusTimer_.stop();
  if (grabbed_) XUngrabKeyboard(dpy_, CurrentTime);
  grabbed_ = false;
  if (saverSuspended_) XScreenSaverSuspend(dpy_, False);
  saverSuspended_ = false;
  RestoreStation();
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

void TX11Lock::KeepFocus() {
  if (dpy_ == nullptr || QGuiApplication::focusWindow() != nullptr ||
      QApplication::activePopupWidget() != nullptr)
    return;
  QWindow* target = QGuiApplication::modalWindow();
  if (target == nullptr) target = focused_;
  if (target == nullptr || !target->isVisible() || target->handle() == nullptr) return;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  const Window top = TopLevelOf(dpy_, target->winId());
  if (focus > PointerRoot && TopLevelOf(dpy_, focus) == top) return;
  // Asked through the window manager, so that it shows the window as the
  // active one, and set at once, since it may refuse a request that comes
  // later than its own focusing of a new window.
  target->requestActivate();
  XSetInputFocus(dpy_, target->winId(), RevertToParent, CurrentTime);
  XFlush(dpy_);
}

void TX11Lock::ChangeStation() {
  guarded_ = guardian_ != nullptr && guardian_->Lock(DisplayString(dpy_));
  if (guarded_) return;
  station_ = std::make_unique<TX11Station>(dpy_);
  station_->Lock();
}

void TX11Lock::RestoreStation() {
  if (guarded_) guardian_->Release();
  guarded_ = false;
  if (station_ != nullptr) station_->Restore();
  station_.reset();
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
