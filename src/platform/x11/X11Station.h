// X11: the settings of an X server that the station lock-down changes and that
// outlive the client that changed them, and putting them back:
// - the screen-saver timeout, set to 0 (the cycle, the blanking and the
//   exposures stay as they are);
// - the X server's own keys (virtual terminal switch, server kill, the
//   grab-breaking and video-mode keys): their actions and symbols are taken
//   off the keys in place, in the keymap as it stands; nothing else of the
//   keymap changes (its layouts, their order and names, the options, keys
//   a tool remapped), so the station's layouts stay usable during the
//   session.
// The state is captured when the object is made, before Lock changes it;
// Restore puts back what Lock changed, and only where the server still holds
// what Lock left (a setting someone changed since is left alone), and the
// keyboard layout (XKB group) that was active at capture. The changes may be
// worked out here and made by another client from the same state (the
// guardian): Restore then puts back what it finds as that client left it.
// Plain Xlib, no Qt: it runs in the program and in its guardian process
// alike.
#pragma once

#include <memory>

struct _XDisplay;
struct _XkbDesc;

class TX11Station {
 public:
  // Captures the state on dpy, which must outlive the object.
  explicit TX11Station(_XDisplay* dpy);
  ~TX11Station();
  TX11Station(const TX11Station&) = delete;
  TX11Station& operator=(const TX11Station&) = delete;

  // Switches the screen saver's timeout and the server's own keys off.
  void Lock() {
    Plan();
    Apply();
  }
  // Works out what Lock changes, changing nothing yet; Restore then puts
  // back what the server holds as planned.
  void Plan();
  // Makes the planned changes.
  void Apply();
  // Puts back what Lock changed; later calls do nothing.
  void Restore();

  // What Lock changes (false for what already was as the lock wants it).
  bool SaverChanged() const { return saverChanged_; }
  bool KeysChanged() const { return keysChanged_; }

 private:
  void PlanKeys();
  void RestoreSaver();
  void RestoreKeys();

  _XDisplay* dpy_;
  int timeout_ = 0, interval_ = 0, blanking_ = 0, exposures_ = 0;
  bool saverChanged_ = false;

  bool xkb_ = false;
  int group_ = 0;
  // The keymap's symbols, actions and explicit components as found, and as
  // Lock left them; keys first to last are the ones it changed.
  struct TKeymapDeleter {
    void operator()(_XkbDesc* map) const;
  };
  std::unique_ptr<_XkbDesc, TKeymapDeleter> found_, locked_;
  int firstKey_ = 0, lastKey_ = -1;
  bool keysChanged_ = false;
};
