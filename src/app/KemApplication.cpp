/*
 * Extends QApplication for event delivery. notify checks key releases at window level for the
 * layout hot keys, then delivers the event. While a message box is installed, it catches
 * EProgramError and shows it instead of letting it leave the event loop. The hot-key rule and the
 * blocked-click rule are free functions that work on any TPlatform given to them.
 */
#include "KemApplication.h"

#include <QKeyEvent>
#include <QSessionManager>
#include <QWindow>

#include "Layouts.h"
#include "base/ProgramError.h"
#include "ui/Messages.h"

TKemApplication::TKemApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The desktop session may not end while a form is open.
  connect(this, &QGuiApplication::commitDataRequest, this,
          [](QSessionManager& manager) { manager.cancel(); });
}

void TKemApplication::InstallHooks(TMessages* messages, TPlatform* platform) {
  messages_ = messages;
  platform_ = platform;
}

bool TKemApplication::notify(QObject* receiver, QEvent* event) {
  // A key reaches its window first and then its widget: look at it once.
  if (platform_ != nullptr && event->type() == QEvent::KeyRelease && receiver->isWindowType())
    HandleLayoutHotKey(event, *platform_);
  // Without a message box, exceptions pass through unchanged.
  if (messages_ == nullptr) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (const EProgramError& error) {
    messages_->ShowError(QString::fromUtf8(error.what()));
    // True marks the event as handled, so the event loop goes on.
    return true;
  }
}

bool HandleLayoutHotKey(QEvent* event, TPlatform& platform) {
  if (event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad modifier is masked off, so Alt with a keypad Insert counts. Alt+Shift+Insert does
  // not, and neither does an auto-repeated release.
  if (key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
    return false;
  if (key->key() == Qt::Key_Insert) {
    SelectLayout(platform, 419);
    return true;
  }
  if (key->key() == Qt::Key_Delete) {
    SelectLayout(platform, 409);
    return true;
  }
  return false;
}

bool HandleBlockedClick(QWindow* clicked, TPlatform& platform) {
  QWindow* modal = QGuiApplication::modalWindow();
  // There is nothing to do when no window is modal or the click is on the modal window itself.
  if (clicked == nullptr || modal == nullptr || clicked == modal) return false;
  if (QGuiApplication::focusWindow() == modal) {
    platform.MessageBeep();
  } else {
    modal->raise();
    modal->requestActivate();
  }
  return true;
}
