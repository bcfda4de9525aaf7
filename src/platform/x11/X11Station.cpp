// X11: the X server settings that the lock-down changes, and putting them back.

#include "X11Station.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

// The symbols through which a keymap reaches the X server's own functions.
bool IsServerKeysym(KeySym sym) {
  return (sym >= XF86XK_Switch_VT_1 && sym <= XF86XK_Switch_VT_12) || sym == XK_Terminate_Server ||
         sym == XF86XK_Ungrab || sym == XF86XK_ClearGrab || sym == XF86XK_Next_VMode ||
         sym == XF86XK_Prev_VMode || sym == XF86XK_LogWindowTree || sym == XF86XK_LogGrabInfo;
}

// The actions by which the X server acts on a key itself, whoever holds the
// keyboard: switch to another virtual terminal, end the server, and its
// private ones (break grabs, change the video mode, log its state).
bool IsServerAction(const XkbAction& action) {
  return action.type == XkbSA_SwitchScreen || action.type == XkbSA_Terminate ||
         action.type == XkbSA_XFree86Private;
}

// The core keyboard's symbols, actions and explicit components. Sent back,
// it goes to the core keyboard and every keyboard attached to it, as the
// keyboard configuration tools do; otherwise the server would copy a
// physical keyboard's own map over it at that keyboard's next key.
XkbDescPtr FetchKeymap(Display* dpy) {
  XkbDescPtr map = XkbGetMap(
      dpy, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask | XkbExplicitComponentsMask,
      XkbUseCoreKbd);
  if (map != nullptr) map->device_spec = XkbUseCoreKbd;
  return map;
}

void SendKeys(Display* dpy, XkbDescPtr map, int first, int last) {
  XkbMapChangesRec changes{};
  changes.changed = XkbKeySymsMask | XkbKeyActionsMask | XkbExplicitComponentsMask;
  changes.first_key_sym = changes.first_key_act = changes.first_key_explicit =
      static_cast<KeyCode>(first);
  changes.num_key_syms = changes.num_key_acts = changes.num_key_explicit =
      static_cast<unsigned char>(last - first + 1);
  XkbChangeMap(dpy, map, &changes);
}

bool SameKey(XkbDescPtr a, XkbDescPtr b, int key) {
  const XkbSymMapRec& ma = a->map->key_sym_map[key];
  const XkbSymMapRec& mb = b->map->key_sym_map[key];
  const int syms = XkbKeyNumSyms(a, key);
  if (std::memcmp(ma.kt_index, mb.kt_index, sizeof ma.kt_index) != 0 ||
      ma.group_info != mb.group_info || ma.width != mb.width || syms != XkbKeyNumSyms(b, key) ||
      a->server->c_explicit[key] != b->server->c_explicit[key] ||
      XkbKeyHasActions(a, key) != XkbKeyHasActions(b, key))
    return false;
  if (syms > 0 &&
      std::memcmp(XkbKeySymsPtr(a, key), XkbKeySymsPtr(b, key), sizeof(KeySym) * syms) != 0)
    return false;
  return !XkbKeyHasActions(a, key) ||
         std::memcmp(XkbKeyActionsPtr(a, key), XkbKeyActionsPtr(b, key),
                     sizeof(XkbAction) * static_cast<unsigned>(syms)) == 0;
}

// Takes the server's symbols and actions off key; whether there were any.
bool StripKey(XkbDescPtr map, int key) {
  bool stripped = false;
  const int syms = XkbKeyNumSyms(map, key);
  KeySym* sym = XkbKeySymsPtr(map, key);
  for (int i = 0; i < syms; ++i)
    if (IsServerKeysym(sym[i])) {
      sym[i] = NoSymbol;
      stripped = true;
    }
  if (XkbKeyHasActions(map, key)) {
    XkbAction* action = XkbKeyActionsPtr(map, key);
    for (int i = 0; i < syms; ++i)
      if (IsServerAction(action[i])) {
        action[i] = XkbAction{};
        action[i].type = XkbSA_NoAction;
        stripped = true;
      }
  }
  // The server must not derive the actions from the symbols again.
  if (stripped) map->server->c_explicit[key] |= XkbExplicitInterpretMask;
  return stripped;
}

}  // namespace

void TX11Station::TKeymapDeleter::operator()(_XkbDesc* map) const { XkbFreeKeyboard(map, 0, True); }

TX11Station::TX11Station(Display* dpy) : dpy_(dpy) {
  XGetScreenSaver(dpy_, &timeout_, &interval_, &blanking_, &exposures_);
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  xkb_ = XkbQueryExtension(dpy_, &opcode, &event, &error, &major, &minor);
  if (!xkb_) return;
  XkbStateRec state{};
  if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success) group_ = state.locked_group;
  found_.reset(FetchKeymap(dpy_));
}

TX11Station::~TX11Station() = default;

void TX11Station::Plan() {
  saverChanged_ = timeout_ != 0;
  PlanKeys();
}

void TX11Station::Apply() {
  if (saverChanged_) XSetScreenSaver(dpy_, 0, interval_, blanking_, exposures_);
  if (keysChanged_) SendKeys(dpy_, locked_.get(), firstKey_, lastKey_);
  XSync(dpy_, False);
}

void TX11Station::Restore() {
  RestoreKeys();
  RestoreSaver();
  if (xkb_) {
    XkbStateRec state{};
    if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success && state.locked_group != group_)
      XkbLockGroup(dpy_, XkbUseCoreKbd, static_cast<unsigned>(group_));
  }
  XSync(dpy_, False);
}

void TX11Station::RestoreSaver() {
  if (!saverChanged_) return;
  saverChanged_ = false;
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy_, &timeout, &interval, &blanking, &exposures);
  if (timeout == 0 && interval == interval_ && blanking == blanking_ && exposures == exposures_)
    XSetScreenSaver(dpy_, timeout_, interval_, blanking_, exposures_);
}

void TX11Station::PlanKeys() {
  if (found_ == nullptr) return;
  locked_.reset(FetchKeymap(dpy_));
  if (locked_ == nullptr) return;
  for (int key = locked_->min_key_code; key <= locked_->max_key_code; ++key) {
    if (!StripKey(locked_.get(), key)) continue;
    if (lastKey_ < firstKey_) firstKey_ = key;
    lastKey_ = key;
  }
  keysChanged_ = lastKey_ >= firstKey_;
}

void TX11Station::RestoreKeys() {
  if (!keysChanged_) return;
  keysChanged_ = false;
  const std::unique_ptr<_XkbDesc, TKeymapDeleter> now(FetchKeymap(dpy_));
  if (now == nullptr || now->min_key_code != found_->min_key_code ||
      now->max_key_code != found_->max_key_code)
    return;
  for (int key = firstKey_; key <= lastKey_; ++key)
    if (!SameKey(now.get(), locked_.get(), key)) return;
  SendKeys(dpy_, found_.get(), firstKey_, lastKey_);
}
