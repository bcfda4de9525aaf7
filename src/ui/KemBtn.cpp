/*
 * Implements the form's push button: a click closes the enclosing dialog with the button's modal
 * result, and painting draws edge, caption and focus frame by hand from the palette.
 */
#include "KemBtn.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "Style.h"

TKemBtn::TKemBtn(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFont(FormFont());
  setFixedSize(75, 25);
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &TKemBtn::CloseFormWithResult);
}

void TKemBtn::SetCaptionColor(const QColor& color) {
  captionColor_ = color;
  update();
}

QColor TKemBtn::CaptionColor() const {
  return captionColor_.isValid() ? captionColor_ : palette().color(QPalette::ButtonText);
}

// A modal result of 0 leaves the form open, and so does a window that is no QDialog.
void TKemBtn::CloseFormWithResult() {
  if (modalResult_ == 0) return;
  if (auto* form = qobject_cast<QDialog*>(window())) form->done(modalResult_);
}

// Accepted here, so the event never reaches QPushButton's own handler.
void TKemBtn::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TKemBtn::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // Font and enabled state change the hand-painted caption, so both force a repaint.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) update();
}

void TKemBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  const bool pressed = isDown();
  p.fillRect(r, pal.color(QPalette::Button));
  const QColor light = pal.color(QPalette::Light);
  const QColor shadow = pal.color(QPalette::Dark);
  // One-pixel edge: raised (light top-left), or sunken while pressed.
  p.setPen(pressed ? shadow : light);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(pressed ? light : shadow);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  // Caption and focus frame share the face shrunk by three pixels per side: for the fixed 75 x 25
  // size, the rectangle from (3,3) to (71,21).
  const QRect inner = r.adjusted(3, 3, -3, -3);
  p.setFont(font());
  const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  // A light copy one pixel down and right, under a dark copy, gives the engraved caption.
  if (!isEnabled()) {
    p.setPen(light);
    p.drawText(inner.translated(1, 1), flags, text());
    p.setPen(shadow);
    p.drawText(inner, flags, text());
    return;
  }
  const QColor caption = CaptionColor();
  p.setPen(caption);
  p.drawText(inner, flags, text());
  if (!hasFocus()) return;
  // Dotted frame: pixels alternating between the caption and the face colour.
  const QColor face = pal.color(QPalette::Button);
  const auto dot = [&](int x, int y) {
    // The parity of x+y makes the dots alternate along every side, corners included.
    p.setPen((x + y) % 2 == 0 ? caption : face);
    p.drawPoint(x, y);
  };
  for (int x = inner.left(); x <= inner.right(); ++x) {
    dot(x, inner.top());
    dot(x, inner.bottom());
  }
  for (int y = inner.top(); y <= inner.bottom(); ++y) {
    dot(inner.left(), y);
    dot(inner.right(), y);
  }
}
