#pragma once
// The station lock-down on an X server, on the application's own connection:
// - the backdrop "KEM": an override-redirect window over the whole virtual
//   screen, right under the lowest window of the program and over every
//   other client's window; it follows the screen's size and is put back in
//   its place when another client's window comes over it or it is moved;
// - an active keyboard grab with owner events: the program's windows get
//   their keys as usual, the window manager gets none of its shortcuts;
//   retried while another client holds a grab, taken again when lost;
// - the screen saver suspended (ends with the connection) and its timeout
//   set to 0 (persists, so it is put back at release);
// - the X server's own keys (virtual terminal switch, server kill, grab
//   breaking) switched off through the XKB option "srvrkeys:none" (persists,
//   so the former keymap and options are put back at release).
// Without an X display (offscreen, Wayland) nothing is done and nothing is
// reported as held; on an X server that serves a Wayland compositor
// (XWayland) everything is done but nothing is reported as held, since the
// compositor sees past it.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

struct _XDisplay;

// The XKB option that switches off the X server's own keys.
inline constexpr char kNoServerKeysOption[] = "srvrkeys:none";
// The symbols that option adds to the keymap.
inline constexpr char kNoServerKeysSymbols[] = "+srvr_ctrl(no_srvr_keys)";

// options ("grp:alt_shift_toggle") with option added at the end unless it is
// already among them.
std::string WithXkbOption(const std::string& options, const std::string& option);

class TX11Lock : public QObject, public QAbstractNativeEventFilter {
 public:
  // Takes the lock on the application's X display, if it has one.
  TX11Lock();
  ~TX11Lock() override;
  TX11Lock(const TX11Lock&) = delete;
  TX11Lock& operator=(const TX11Lock&) = delete;

  // Puts back everything the lock changed; later calls do nothing.
  void Release();

  // "InpMode": the keyboard grab holds.
  bool KeyboardGrabbed() const { return grabbed_ && !compositor_; }
  // "Desktop": the backdrop is up.
  bool BackdropUp() const { return backdrop_ != 0 && !compositor_; }
  // The backdrop's window id, 0 when there is none.
  unsigned long Backdrop() const { return backdrop_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void RaiseBackdrop();
  void CoverScreen();
  void KeepOver();
  void Grab();
  void SuspendSaver();
  void RestoreSaver();
  void SwitchOffServerKeys();
  void RestoreServerKeys();

  _XDisplay* dpy_ = nullptr;
  bool compositor_ = false;
  unsigned long backdrop_ = 0;
  unsigned long cursor_ = 0;
  long rootMask_ = 0;
  bool grabbed_ = false;
  QTimer grabTimer_;
  QTimer stackTimer_;
  // Other clients' managed windows the program's windows last asked to be
  // raised over.
  std::vector<unsigned long> raisedOver_;

  bool saverSuspended_ = false;
  bool saverSaved_ = false;
  int saverTimeout_ = 0, saverInterval_ = 0, saverBlanking_ = 0, saverExposures_ = 0;

  // The keymap's component names and the rules names as they were.
  bool keysChanged_ = false;
  std::string keycodes_, types_, compat_, symbols_, geometry_;
  std::string rulesNames_;
  bool hadRulesNames_ = false;
};
