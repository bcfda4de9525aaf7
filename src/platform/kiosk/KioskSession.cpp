// Linux kiosk session: its part of the lock-down and of the look.

#include "KioskSession.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "KioskFacts.h"
#include "platform/Backdrop.h"

namespace {

// The path of the Wayland socket the program connected to, empty when unknown.
std::string WaylandSocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') name = "wayland-0";
  if (name[0] == '/') return name;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || *dir == '\0') return {};
  return std::string(dir) + "/" + name;
}

// The backdrop window, shown over the whole screen.
std::unique_ptr<QWidget> ShowBackdrop() {
  auto backdrop = std::make_unique<QWidget>();
  backdrop->setObjectName(QString::fromLatin1(kBackdropName));
  backdrop->setWindowTitle(QString::fromLatin1(kBackdropName));
  QPalette palette = backdrop->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(kBackdropRgb));
  backdrop->setPalette(palette);
  backdrop->setAutoFillBackground(true);
  backdrop->showFullScreen();
  return backdrop;
}

}  // namespace

TKioskSession::TKioskSession() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
  TCompositorFacts compositor;
  if (!ReadCompositorFacts(getppid(), compositor) || !IsKioskCompositor(compositor)) return;
  keysLocked_ = KioskKeysLocked(compositor);
  const std::string socket = WaylandSocketPath();
  const bool doorClosed = !socket.empty() && unlink(socket.c_str()) == 0;
  onlyClient_ = doorClosed && KioskWithoutXServer(compositor);
  backdrop_ = ShowBackdrop();
}

TKioskSession::~TKioskSession() = default;
