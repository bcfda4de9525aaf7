// Linux: the station lock-down of a Linux station.

#include "Locker.h"

#include <QClipboard>
#include <QGuiApplication>

TLocker::TLocker(TX11Guardian* guardian, const QDBusConnection& bus)
    : x11_(guardian), inhibitor_(bus), signals_([this](int signal) {
        Release();
        TTermSignals::EndBy(signal);
      }) {}

TLocker::~TLocker() { Release(); }

void TLocker::Release() {
  if (released_) return;
  released_ = true;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear(QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->clear(QClipboard::Selection);
  }
  inhibitor_.Release();
  // Last, since it waits until the X server has carried out all of the above.
  x11_.Release();
}
