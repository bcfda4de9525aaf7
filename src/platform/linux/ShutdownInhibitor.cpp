// Linux: the login manager's shut-down and sleep inhibitor.

#include "ShutdownInhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";

}  // namespace

TShutdownInhibitor::TShutdownInhibitor(const QDBusConnection& bus) {
  if (!bus.isConnected()) return;
  // Inhibit takes what to block, who asks, why, and the mode. The call is asynchronous, so
  // construction never waits on the bus.
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QStringLiteral("shutdown:sleep") << QStringLiteral("Зоркан")
       << QStringLiteral("Идёт сеанс тестирования") << QStringLiteral("block");
  // Parented to this, the watcher goes with the inhibitor if no answer ever comes.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
            // An answer that arrives after Release is dropped; the reply's descriptor then closes
            // with the reply, which gives the inhibitor back.
            if (released_ || reply.isError() || !reply.value().isValid()) return;
            // The reply closes its descriptor when it goes: keep a copy.
            fd_ = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
          });
}

TShutdownInhibitor::~TShutdownInhibitor() { Release(); }

void TShutdownInhibitor::Release() {
  // Closing the descriptor is what releases the inhibitor. Resetting fd_ to -1 makes repeat calls,
  // and the destructor's call, do nothing.
  released_ = true;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}
