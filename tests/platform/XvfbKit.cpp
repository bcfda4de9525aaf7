/*
 * Starts X servers and child programs with posix_spawnp, gives them pipes, and waits on those
 * pipes with poll against steady-clock deadlines computed by MsLeft. TXClient holds one Xlib
 * connection and wraps queries and requests on it, calling XSync after changes so other clients
 * see them. The free functions open their own short connections or shell out to the X command-line
 * tools, judging success by exit status. TChild buffers its standard output so ReadLine can hand
 * back whole lines across reads.
 */
#include "XvfbKit.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

// The process environment: passed unchanged to X servers, and filtered by EnvironmentOn for
// TChild.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because a negative timeout makes poll wait without limit; a deadline passed 5 ms
// ago gives -5, returned as 0.
int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The environment with DISPLAY set to display ("": unchanged).
std::vector<char*> EnvironmentOn(const std::string& display, std::string& entry) {
  std::vector<char*> env;
  // Built in the caller's string so the pointer pushed below stays valid after return; the caller
  // must keep entry alive until the spawn.
  entry = "DISPLAY=" + display;
  for (char** e = environ; *e != nullptr; ++e)
    if (display.empty() || std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
  if (!display.empty()) env.push_back(entry.data());
  // posix_spawn needs a null-terminated envp.
  env.push_back(nullptr);
  return env;
}

}  // namespace

// Reads until end of file; the command's exit status is not checked, so a failing command returns
// whatever it printed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[256];
  while (const size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  pclose(pipe);
  return out;
}

// The write end of the pipe stays open in the server, which writes its display number to it
// because of -displayfd.
TXServer::TXServer(const std::vector<std::string>& command) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child drops the read end; the parent drops the write end after the spawn, so a server that
  // exits without writing gives end of file rather than a wait of 20 s.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The server's error output goes to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(const_cast<char*>("-displayfd"));
  argv.push_back(const_cast<char*>(fd.c_str()));
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  // A failed spawn leaves pid_ at -1: the read loop is skipped, Running() is false and the
  // destructor kills nothing.
  if (spawned != 0) pid_ = -1;
  // The server writes its display number once it accepts clients.
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(20);
  char c = 0;
  while (pid_ > 0 && MsLeft(end) > 0) {
    pollfd p{fds[0], POLLIN, 0};
    // Stops on timeout, end of file, a read error or the newline; a server writing "1\n" leaves
    // number "1" and c '\n'.
    if (poll(&p, 1, MsLeft(end)) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // Only a complete line names the display; digits cut off by the deadline leave Running() false
  // while pid_ still lets the destructor stop the server.
  if (c == '\n' && !number.empty()) name_ = ":" + number;
}

// Also runs for a server that never reported a number; waitpid blocks until it has gone.
TXServer::~TXServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

TXClient::TXClient(const std::string& display) {
  // Null selects DISPLAY. dpy_ is null when the connection fails, and the other methods pass it to
  // Xlib unchecked, so callers check Connected() first.
  dpy_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
}

TXClient::~TXClient() {
  if (dpy_ != nullptr) XCloseDisplay(dpy_);
}

std::vector<unsigned long> TXClient::Stack() {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<unsigned long> stack;
  // XQueryTree lists children bottom to top; a failed query gives an empty stack.
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return stack;
  stack.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return stack;
}

std::vector<unsigned long> TXClient::Named(const std::string& name) {
  std::vector<unsigned long> found;
  for (const unsigned long w : Stack()) {
    char* windowName = nullptr;
    // Windows without a WM_NAME are skipped; only direct children of the root are looked at.
    if (XFetchName(dpy_, w, &windowName) && windowName != nullptr) {
      if (name == windowName) found.push_back(w);
      XFree(windowName);
    }
  }
  return found;
}

unsigned long TXClient::Find(const std::string& name) {
  // Depth-first with an explicit stack, starting at the root itself; the last child pushed, the
  // topmost, is looked at first.
  std::vector<Window> pending{DefaultRootWindow(dpy_)};
  while (!pending.empty()) {
    const Window w = pending.back();
    pending.pop_back();
    char* windowName = nullptr;
    if (XFetchName(dpy_, w, &windowName) && windowName != nullptr) {
      const bool found = name == windowName;
      XFree(windowName);
      if (found) return w;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy_, w, &root, &parent, &children, &count) && children != nullptr) {
      pending.insert(pending.end(), children, children + count);
      XFree(children);
    }
  }
  return 0;
}

bool TXClient::WindowManagerRunning() {
  const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Only checks that the root has at least one item in this property, not that the window it names
  // still exists.
  const bool found =
      XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      count > 0;
  if (data != nullptr) XFree(data);
  return found;
}

int TXClient::StackIndex(unsigned long window) {
  const std::vector<unsigned long> stack = Stack();
  for (std::size_t i = 0; i < stack.size(); ++i)
    if (stack[i] == window) return static_cast<int>(i);
  return -1;
}

unsigned long TXClient::TopLevelOf(unsigned long window) {
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A failed query returns the window as given.
    if (!XQueryTree(dpy_, window, &root, &parent, &children, &count)) return window;
    if (children != nullptr) XFree(children);
    // The root itself has parent 0 and is returned as it is.
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

TWindowInfo TXClient::Info(unsigned long window) {
  TWindowInfo info;
  XWindowAttributes a{};
  // On failure every field keeps its default from TWindowInfo.
  if (!XGetWindowAttributes(dpy_, window, &a)) return info;
  info.x = a.x;
  info.y = a.y;
  info.width = static_cast<unsigned>(a.width);
  info.height = static_cast<unsigned>(a.height);
  info.overrideRedirect = a.override_redirect;
  info.viewable = a.map_state == IsViewable;
  XClassHint hint{};
  if (XGetClassHint(dpy_, window, &hint)) {
    info.resName = hint.res_name ? hint.res_name : "";
    info.resClass = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return info;
}

TWindowInfo TXClient::RootInfo() { return Info(DefaultRootWindow(dpy_)); }

unsigned long TXClient::MapWindow(bool overrideRedirect) {
  XSetWindowAttributes a{};
  a.override_redirect = overrideRedirect;
  a.background_pixel = WhitePixel(dpy_, DefaultScreen(dpy_));
  // The mask selects which fields of a are used; override-redirect windows are mapped without a
  // window manager intercepting them.
  const Window w = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 20, 20, 300, 200, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy_, w);
  // Waits until the server has handled the window, so another client sees it at once.
  XSync(dpy_, False);
  return w;
}

void TXClient::Raise(unsigned long window) {
  XRaiseWindow(dpy_, window);
  XSync(dpy_, False);
}

void TXClient::Lower(unsigned long window) {
  XLowerWindow(dpy_, window);
  XSync(dpy_, False);
}

int TXClient::SaverTimeout() {
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy_, &timeout, &interval, &blanking, &exposures);
  return timeout;
}

// Reads the current settings first so only the timeout changes.
void TXClient::SetSaverTimeout(int seconds) {
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy_, &timeout, &interval, &blanking, &exposures);
  XSetScreenSaver(dpy_, seconds, interval, blanking, exposures);
  XSync(dpy_, False);
}

int TXClient::GrabKeyboard() {
  return XGrabKeyboard(dpy_, DefaultRootWindow(dpy_), False, GrabModeAsync, GrabModeAsync,
                       CurrentTime);
}

void TXClient::UngrabKeyboard() {
  XUngrabKeyboard(dpy_, CurrentTime);
  XSync(dpy_, False);
}

void TXClient::GrabAltTab() {
  // Matches Alt alone: with another modifier such as a lock also held, the grab does not apply.
  // Matching presses then go to this client, where SawKeyPress sees them.
  XGrabKey(dpy_, XKeysymToKeycode(dpy_, XK_Tab), Mod1Mask, DefaultRootWindow(dpy_), True,
           GrabModeAsync, GrabModeAsync);
  XSync(dpy_, False);
}

bool TXClient::SawKeyPress(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // The queue is drained at least once even for ms 0; events other than key presses are discarded,
  // polled every 20 ms.
  do {
    while (XPending(dpy_) > 0) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type == KeyPress) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (MsLeft(end) > 0);
  return false;
}

int TXClient::LockedGroup() {
  XkbStateRec state{};
  XkbGetState(dpy_, XkbUseCoreKbd, &state);
  return state.locked_group;
}

void TXClient::LockGroup(int group) {
  XkbLockGroup(dpy_, XkbUseCoreKbd, static_cast<unsigned>(group));
  XSync(dpy_, False);
}

bool KeymapSwitchesTerminals() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return false;
  int first = 0, last = 0;
  XDisplayKeycodes(dpy, &first, &last);
  bool found = false;
  // Looks at levels 0 to 7 of group 0 of every keycode on a fresh connection from DISPLAY.
  for (int code = first; code <= last && !found; ++code)
    for (int level = 0; level < 8 && !found; ++level)
      found = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, level) == XF86XK_Switch_VT_1;
  XCloseDisplay(dpy);
  return found;
}

bool KeymapHasServerActions() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return false;
  XkbDescPtr map = XkbGetMap(dpy, XkbKeySymsMask | XkbKeyActionsMask, XkbUseCoreKbd);
  bool found = false;
  // A null map skips the loop, reporting no action found.
  for (int key = map ? map->min_key_code : 1; map && key <= map->max_key_code && !found; ++key) {
    if (!XkbKeyHasActions(map, key)) continue;
    const XkbAction* action = XkbKeyActionsPtr(map, key);
    for (int i = 0; i < XkbKeyNumActions(map, key) && !found; ++i)
      found = action[i].type == XkbSA_SwitchScreen || action[i].type == XkbSA_Terminate ||
              action[i].type == XkbSA_XFree86Private;
  }
  if (map != nullptr) XkbFreeKeyboard(map, 0, True);
  XCloseDisplay(dpy);
  return found;
}

std::string StationState() {
  std::string state = Output(
      "xkbcomp -xkb \"$DISPLAY\" - 2>/dev/null; xprop -root _XKB_RULES_NAMES; "
      "setxkbmap -query; xset q | grep -A2 '^Screen Saver:'");
  Display* dpy = XOpenDisplay(nullptr);
  // Without a connection the locked-group line is left out.
  if (dpy == nullptr) return state;
  XkbStateRec xkb{};
  XkbGetState(dpy, XkbUseCoreKbd, &xkb);
  XCloseDisplay(dpy);
  return state + "locked group " + std::to_string(xkb.locked_group) + "\n";
}

std::string XkbOptions() {
  const std::string out = Output("setxkbmap -query 2>/dev/null");
  const std::string key = "options:";
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return "";
  // For "options:    grp:toggle\n" start lands on 'g' and the result is "grp:toggle"; an options
  // line of only spaces gives start equal to end and so "".
  std::size_t start = out.find_first_not_of(' ', at + key.size());
  const std::size_t end = out.find('\n', at);
  if (start == std::string::npos || start > end) return "";
  return out.substr(start, end - start);
}

bool Xmodmap(const std::string& expression) {
  // The expression is put in single quotes for the shell; success is exit status 0.
  return std::system(("xmodmap -e '" + expression + "' 2>/dev/null").c_str()) == 0;
}

bool KeymapHas(const std::string& expression) {
  return Output("xmodmap -pke 2>/dev/null").find(expression) != std::string::npos;
}

bool SetXkb(const std::string& layouts, const std::string& options) {
  // -option '' clears the options first, so the ones given replace them.
  std::string command = "setxkbmap -layout '" + layouts + "' -option ''";
  if (!options.empty()) command += " -option '" + options + "'";
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// xdotool converts titles and typed text through the locale's encoding, so
// Cyrillic needs a UTF-8 locale whatever the environment the tests run in.
bool Xdotool(const std::string& arguments) {
  return std::system(("LC_ALL=C.UTF-8 xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
}

bool Ended(pid_t pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    // Ended when reaped here, or when kill with signal 0 fails for it.
    if (waitpid(pid, nullptr, WNOHANG) == pid || kill(pid, 0) != 0) return true;
    // Ended, waiting to be reaped by a parent that is not this process.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    // The third field of /proc/<pid>/stat is the state; Z is a zombie.
    if (stat >> id >> name >> state && state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (MsLeft(end) > 0);
  return false;
}

bool SetScreenSize(const std::string& display, const std::string& size) {
  return std::system(("xrandr -display '" + display + "' -s " + size + " 2>/dev/null").c_str()) ==
         0;
}

TChild::TChild(const std::vector<std::string>& argv, const std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Standard output goes to the pipe; standard error is inherited.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string entry;
  std::vector<char*> env = EnvironmentOn(display, entry);
  // On failure pid_ is -1 while out_ is still set, so the destructor still closes it.
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  out_ = fds[0];
}

TChild::~TChild() {
  // Wait(0) reaps a child that has already ended; one still running is killed and waited for.
  if (pid_ > 0 && Wait(0) == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

std::string TChild::ReadLine(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // A buffer of "a\nb" returns "a" and keeps "b" for the next call.
    const std::size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      const std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    pollfd p{out_, POLLIN, 0};
    char chunk[256];
    ssize_t n = 0;
    // Returns "" on timeout, end of file or error, the same as an empty output line; an unfinished
    // line stays in buffer_.
    if (poll(&p, 1, MsLeft(end)) <= 0 || (n = read(out_, chunk, sizeof chunk)) <= 0) return "";
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void TChild::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int TChild::Wait(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    int status = 0;
    // Returns the raw wait status for WIFEXITED and the like; pid_ becomes -1 so Signal and the
    // destructor then do nothing.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (MsLeft(end) > 0);
  return -1;
}
