// Every system: clicks on a window that a modal window blocks, as the
// system's window server reports them; each system's folder reads its own
// events (x11/BlockedClickX11.cpp, windows/BlockedClickWin.cpp).
#pragma once

#include <QAbstractNativeEventFilter>

class TPlatform;

// Watches the window server's button presses for HandleBlockedClick: Qt drops
// clicks on blocked windows before any event filter sees them.
class TBlockedClickFilter : public QAbstractNativeEventFilter {
 public:
  explicit TBlockedClickFilter(TPlatform& platform) : platform_(platform) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  TPlatform& platform_;
};
