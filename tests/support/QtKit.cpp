/*
 * Qt test helpers: poll for a modal window, show and activate a window, type text key by key, and
 * name the focused widget.
 */
#include "QtKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

void WhenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  QElapsedTimer clock;
  clock.start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, timeoutMs, action]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && clock.elapsed() < timeoutMs) return;
    timer->stop();
    // Deleted later because the timer is still running its own slot.
    timer->deleteLater();
    if (modal != nullptr) action(modal);
  });
  timer->start(10);
}

bool ShowActive(QWidget* w) {
  w->show();
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

void TypeText(QWidget* w, const QString& text) {
  // Each character goes as a key code plus its text, so Cyrillic arrives through the text.
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch),
                        Qt::NoModifier);
}

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus->objectName() : QString("(none)");
}
