// X11: the station lock-down on an X server, on the application's own connection:
// - the backdrop "KEM": an override-redirect window over the whole virtual
//   screen, right under the lowest window of the program and over every
//   other client's window; it follows the screen's size and is put back in
//   its place when another client's window comes over it or it is moved;
// - an active keyboard grab with owner events: the program's windows get
//   their keys as usual, the window manager gets none of its shortcuts;
//   retried while another client holds a grab, taken again when lost;
// - the keyboard focus kept on the program's active window: when another
//   client's window takes it (a window manager focuses a new window), it is
//   given back;
// - the screen saver suspended (ends with the connection);
// - what persists in the server (the screen-saver timeout, the server's own
//   keys: TX11Station) changed by the guardian process, which puts it back
//   at release or when the program is gone however it ended; without a
//   guardian, by the lock itself, and put back at release. The lock works
//   the changes out itself as well and puts them back at release when the
//   guardian is gone by then (killed) or does not answer.
// A window of a second start of the program, refused on this server (see
// TX11Claim), is let over the backdrop: it says why it ends.
// Without an X display (offscreen, Wayland) nothing is done and nothing is
// reported as held; on an X server that serves a Wayland compositor
// (XWayland) everything is done but nothing is reported as held, since the
// compositor sees past it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <vector>

struct _XDisplay;
class TX11Guardian;
class TX11Station;

class TX11Lock : public QObject, public QAbstractNativeEventFilter {
 public:
  // Takes the lock on the application's X display, if it has one; the
  // lasting changes through guardian when it runs.
  explicit TX11Lock(TX11Guardian* guardian = nullptr);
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
  void KeepFocus();
  void ChangeStation();
  void RestoreStation();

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

  // The program's window that last had the focus.
  QPointer<QWindow> focused_;
  QTimer focusTimer_;

  bool saverSuspended_ = false;
  TX11Guardian* guardian_;
  bool guarded_ = false;
  std::unique_ptr<TX11Station> station_;
};
