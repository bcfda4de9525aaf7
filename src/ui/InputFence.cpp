/*
 * Throws away keyboard, mouse-button and wheel events already queued by filtering them
 * application-wide only while the waiting events are delivered; all other events pass.
 */
#include "InputFence.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class TInputSink : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ShortcutOverride:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void DropWaitingInput() {
  TInputSink sink;
  QCoreApplication::instance()->installEventFilter(&sink);
  // Both flushes run under the filter, and input arriving after its removal reaches the page
  // normally.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(&sink);
}
