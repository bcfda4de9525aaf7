// X11: who holds the station lock-down of an X server: X selections, which one
// client of the server owns at a time and which the server lets go of by
// itself when the owner's connection closes, however its process ended
// (killed outright included). Selections belong to the whole server, so one
// name serves every display and screen of it.
// - The program owns the program's selection for as long as it runs.
// - Its guardian owns the guardian's selection from the lock until it has
//   put the station back (or is gone), so that a program started while a
//   killed program's guardian is still at work waits for nothing and changes
//   nothing.
// A program takes its claim only when neither selection has an owner, both
// looked at and the claim taken under a server grab: of two programs
// started together, exactly one gets it. Plain Xlib, no Qt: it runs in the
// program and in its guardian process alike.
#pragma once

struct _XDisplay;

class TX11Claim {
 public:
  enum class TKind { kProgram, kGuardian };

  // Claims the lock-down of dpy's server (which must outlive the object):
  // the program only where nobody holds it, the guardian always (its
  // program holds it). Without a display (nullptr) nothing is claimed and
  // nothing refused.
  TX11Claim(_XDisplay* dpy, TKind kind);
  // Lets go of the claim.
  ~TX11Claim();
  TX11Claim(const TX11Claim&) = delete;
  TX11Claim& operator=(const TX11Claim&) = delete;

  // Another program or guardian holds the lock-down of this server.
  bool Refused() const { return refused_; }

 private:
  _XDisplay* dpy_;
  unsigned long owner_ = 0;  // the window that owns the selection
  bool refused_ = false;
};
