#pragma once
// Helpers for the tests of the lock-down on a real X server: an X server of
// the test's own on a free display, a second client that looks at the server
// and acts on it as another program would, the keyboard tools, and a child
// process to end by signal. No Xlib here: its macros clash with Qt names.

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;

// X servers for the tests: a virtual frame buffer, and a nested server (in a
// window on the server in DISPLAY) whose screen size can be changed.
inline const std::vector<std::string> kXvfb = {"Xvfb",        "-screen",   "0",
                                               "1024x768x24", "-nolisten", "tcp"};
inline const std::vector<std::string> kXephyr = {"Xephyr", "-screen", "800x600", "-nolisten",
                                                 "tcp"};

// An X server started with command on a display number of its own choice
// (-displayfd), stopped when the object goes.
class TXServer {
 public:
  explicit TXServer(const std::vector<std::string>& command = kXvfb);
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  bool Running() const { return !name_.empty(); }
  // ":N".
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct TWindowInfo {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  bool overrideRedirect = false;
  bool viewable = false;
  std::string resName, resClass;
};

// Another client of the server display ("": the one in DISPLAY).
class TXClient {
 public:
  explicit TXClient(const std::string& display = "");
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;

  bool Connected() const { return dpy_ != nullptr; }

  // The root window's children, bottom to top, and those of them with this
  // WM_NAME.
  std::vector<unsigned long> Stack();
  std::vector<unsigned long> Named(const std::string& name);
  // The first window anywhere in the tree with this WM_NAME, 0 when none.
  unsigned long Find(const std::string& name);
  // Whether a window manager has announced itself on the root window.
  bool WindowManagerRunning();
  // Place in Stack(), -1 when window is no child of the root.
  int StackIndex(unsigned long window);
  // The root's child that holds window.
  unsigned long TopLevelOf(unsigned long window);
  TWindowInfo Info(unsigned long window);
  TWindowInfo RootInfo();

  // A 300x200 window at (20, 20), mapped on top.
  unsigned long MapWindow(bool overrideRedirect);
  void Raise(unsigned long window);
  void Lower(unsigned long window);

  int SaverTimeout();
  void SetSaverTimeout(int seconds);

  // XGrabKeyboard's status (0: success; 1: another client holds a grab).
  int GrabKeyboard();
  void UngrabKeyboard();
  // A window manager's shortcut: a passive grab of Alt+Tab on the root.
  void GrabAltTab();
  // Whether a key press reaches this client within ms.
  bool SawKeyPress(int ms);

  int LockedGroup();
  void LockGroup(int group);

 private:
  _XDisplay* dpy_ = nullptr;
};

// Output of a shell command, "" when it fails.
std::string Output(const std::string& command);
// Whether the server's keymap (read afresh) switches to the first virtual
// terminal on some key: the mark of the server's own keys.
bool KeymapSwitchesTerminals();
// Whether some key of the server's keymap carries an action the server
// carries out itself (terminal switch, server end, its private actions).
bool KeymapHasServerActions();
// Everything of the server's state that the lock-down could leave behind,
// as text to compare: the whole keymap (xkbcomp), the XKB rules names, the
// active group and the screen-saver settings.
std::string StationState();
// The XKB options as "setxkbmap -query" shows them ("" when none).
std::string XkbOptions();
// Runs xmodmap with this expression ("keycode 240 = Cyrillic_ya ...").
bool Xmodmap(const std::string& expression);
// Whether the keymap's keys ("xmodmap -pke") show that expression.
bool KeymapHas(const std::string& expression);
// Sets the layouts and, replacing all, the options with setxkbmap.
bool SetXkb(const std::string& layouts, const std::string& options);
// Runs xdotool with these arguments; whether it succeeded.
bool Xdotool(const std::string& arguments);
// Whether process pid has ended within ms; reaped when it is a child of this
// process (or an orphan handed to it as their reaper).
bool Ended(pid_t pid, int ms);
// Sets the screen size of display through RandR; whether it succeeded.
bool SetScreenSize(const std::string& display, const std::string& size);

// A program started with its standard output in a pipe, on display ("": the
// one in DISPLAY).
class TChild {
 public:
  explicit TChild(const std::vector<std::string>& argv, const std::string& display = "");
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Started() const { return pid_ > 0; }
  // The next line of its output, "" after ms or at its end.
  std::string ReadLine(int ms);
  void Signal(int signal);
  // Waits up to ms for the end; the wait status, -1 when it did not end.
  int Wait(int ms);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};
