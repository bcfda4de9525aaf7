#include "ModalForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "KemBtn.h"
#include "Style.h"
#include "platform/Backdrop.h"

namespace {

// The window of the program's own backdrop (the kiosk session's), if it is up.
QWidget* ShownBackdrop() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(kBackdropName) && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {
  // Set outright, the same on every system: a caption and nothing else, no
  // system menu, no close, minimise, maximise or help box, and a border
  // that does not size (Windows would otherwise draw a sizing one).
  setWindowFlags(kFixedFormFlags);
  setSizeGripEnabled(false);
  setWindowTitle(QString::fromUtf8(kAppTitle));
  setModal(true);
  setFont(FormFont());
  qApp->installEventFilter(this);
}

TModalForm::~TModalForm() { qApp->removeEventFilter(this); }

void TModalForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TModalForm::closeEvent(QCloseEvent* event) { event->ignore(); }

void TModalForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
  QTimer::singleShot(0, this, [this] {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
  });
}

void TModalForm::setVisible(bool visible) {
  // Before the window is made: a compositor that places windows itself
  // centres an owned window on its owner, and fills the screen with one
  // that has none.
  const bool fixed = minimumSize() == maximumSize();
  if (visible && fixed && parentWidget() == nullptr && !testAttribute(Qt::WA_WState_Created))
    if (QWidget* backdrop = ShownBackdrop()) setParent(backdrop, windowFlags());
  QDialog::setVisible(visible);
}

void TModalForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

bool TModalForm::FormKeyDown(QKeyEvent*) { return false; }

TKemBtn* TModalForm::FirstCancelButton() const {
  for (TKemBtn* button : findChildren<TKemBtn*>())
    if (button->IsCancel() && button->isVisible() && button->isEnabled()) return button;
  return nullptr;
}

bool TModalForm::HandleDialogKey(QKeyEvent* event) {
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  TKemBtn* target = nullptr;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    target = qobject_cast<TKemBtn*>(focusWidget());
    if (target == nullptr && defaultButton_ && defaultButton_->isVisible() &&
        defaultButton_->isEnabled())
      target = defaultButton_;
  } else if (event->key() == Qt::Key_Escape) {
    target = FirstCancelButton();
  }
  if (target == nullptr) return false;
  target->click();
  return true;
}

bool TModalForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // Only keys meant for this form, while it is the active modal form, and
  // only at their first delivery (an unused key travels on to the parents).
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
  if (watched != target || target->window() != this || QApplication::activeModalWidget() != this)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  return HandleDialogKey(key) || FormKeyDown(key);
}
