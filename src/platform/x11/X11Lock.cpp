// X11: the station lock-down on an X server.

#include "X11Lock.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <string>
#include <utility>
#include <vector>

#include "AppDisplay.h"
#include "X11Guardian.h"
#include "X11Station.h"
#include "platform/Backdrop.h"

// Xlib's macros clash with Qt names: include it after Qt, here only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/scrnsaver.h>
#include <unistd.h>

namespace {

// The backdrop's colour in the 16-bit channels of an X colour.
constexpr unsigned short Channel(int shift) {
  return static_cast<unsigned short>(((kBackdropRgb >> shift) & 0xFF) << 8);
}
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

// Whether window is mapped and shows something; its attributes in a.
bool Visible(Display* dpy, Window window, XWindowAttributes* a = nullptr) {
  XWindowAttributes own{};
  if (a == nullptr) a = &own;
  return XGetWindowAttributes(dpy, window, a) && a->map_state == IsViewable &&
         a->c_class == InputOutput;
}

// The window in window's tree (itself, or the client window inside a
// window manager's frame) that names its process (_NET_WM_PID), and that
// process; 0 for both when none does.
Window WithPid(Display* dpy, Window window, long& pid, int depth = 2) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid = 0;
  if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  if (pid != 0) return window;
  Window found = 0, root = 0, parent = 0;
  Window* children = nullptr;
  unsigned number = 0;
  if (depth == 0 || !XQueryTree(dpy, window, &root, &parent, &children, &number)) return 0;
  for (unsigned i = 0; i < number && found == 0; ++i)
    found = WithPid(dpy, children[i], pid, depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

std::string ExecutableOf(const std::string& process) {
  char path[4096];
  const ssize_t n = readlink(("/proc/" + process + "/exe").c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The client window in top (a child of the root) when it is a window of
// another process of this very program, 0 otherwise. Such a process is a
// second start on this server, which the claim refused and which shows why
// (see TX11Claim): its message stays over the backdrop like the program's
// own windows, where whoever started it can read and close it.
Window OfThisProgram(Display* dpy, Window top) {
  static const std::string self = ExecutableOf("self");
  long pid = 0;
  const Window client = WithPid(dpy, top, pid);
  if (pid <= 0 || pid == getpid() || self.empty()) return 0;
  return ExecutableOf(std::to_string(pid)) == self ? client : 0;
}

// The visible windows of second starts of this program (OfThisProgram) in
// stack (bottom to top), as pairs of the root's child and the client window.
// Each that lies under a window of the program (a window manager may put a
// window that was not given the focus under the focused one) is raised.
template <class TIsOurs>
std::vector<std::pair<Window, Window>> RaiseSecondStarts(Display* dpy,
                                                         const std::vector<Window>& stack,
                                                         Window backdrop, const TIsOurs& isOurs) {
  std::vector<std::pair<Window, Window>> seconds;
  bool under = false;
  for (auto w = stack.rbegin(); w != stack.rend(); ++w) {
    if (isOurs(*w)) {
      under = true;
    } else if (*w != backdrop && Visible(dpy, *w)) {
      const Window client = OfThisProgram(dpy, *w);
      if (client == 0) continue;
      seconds.emplace_back(*w, client);
      if (under) XRaiseWindow(dpy, client);
    }
  }
  return seconds;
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
  colour.red = Channel(16);
  colour.green = Channel(8);
  colour.blue = Channel(0);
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
  const auto seconds = RaiseSecondStarts(dpy_, stack, backdrop_, isOurs);
  ours.insert(ours.end(), seconds.begin(), seconds.end());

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
      if (Visible(dpy_, w, &a)) (a.override_redirect ? unmanaged : managed).push_back(w);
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
  // Captured and worked out here too, before anything changes, even when
  // the guardian makes the changes: a guardian that is gone by the release
  // (killed) leaves them to the lock.
  station_ = std::make_unique<TX11Station>(dpy_);
  station_->Plan();
  guarded_ = guardian_ != nullptr && guardian_->Lock(DisplayString(dpy_));
  if (!guarded_) station_->Apply();
}

void TX11Lock::RestoreStation() {
  const bool restored = guarded_ && guardian_->Release();
  guarded_ = false;
  if (!restored && station_ != nullptr) station_->Restore();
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
