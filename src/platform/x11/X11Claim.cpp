// X11: who holds the station lock-down of an X server.

#include "X11Claim.h"

#include <X11/Xlib.h>

namespace {

constexpr char kProgramSelection[] = "ZORKAN_LOCKDOWN";
constexpr char kGuardianSelection[] = "ZORKAN_LOCKDOWN_GUARDIAN";

// With only_if_exists False, the atom is created when missing, so a lookup always gives a valid
// atom even before anyone has claimed.
Atom Selection(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

bool Free(Display* dpy, const char* name) {
  // An owner of None (0) means nobody holds the selection.
  return XGetSelectionOwner(dpy, Selection(dpy, name)) == 0;
}

}  // namespace

TX11Claim::TX11Claim(Display* dpy, TKind kind) : dpy_(dpy) {
  if (dpy_ == nullptr) return;
  const bool program = kind == TKind::kProgram;
  const char* name = program ? kProgramSelection : kGuardianSelection;
  const Atom selection = Selection(dpy_, name);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // The window is never mapped; it exists only to own the selection.
  owner_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWOverrideRedirect, &attributes);
  XGrabServer(dpy_);
  // A program is refused when either selection has an owner; a guardian is never refused at this
  // step.
  refused_ = program && !(Free(dpy_, kProgramSelection) && Free(dpy_, kGuardianSelection));
  if (!refused_) XSetSelectionOwner(dpy_, selection, owner_, CurrentTime);
  // Refusal is then judged by the real owner: a program that found both free and set itself gets
  // false, and one that found either held gets true.
  refused_ = XGetSelectionOwner(dpy_, selection) != owner_;
  XUngrabServer(dpy_);
  // The sync sends the ungrab at once, so the server is not left grabbed.
  XSync(dpy_, False);
}

TX11Claim::~TX11Claim() {
  // owner_ stays 0 when there was no display, so there is nothing to destroy.
  if (owner_ == 0) return;
  // The selection's owner is gone with its window.
  XDestroyWindow(dpy_, owner_);
  XSync(dpy_, False);
}
