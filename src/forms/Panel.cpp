/*
 * Paints TPanel: the outer bevel on the widget's edge, then the inner bevel inside it, then the
 * caption centred over the whole rectangle on one line.
 */
#include "Panel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent, const QRect& geometry, Bevel outer, Bevel inner,
               const char* objectName)
    : QWidget(parent), outer_(outer), inner_(inner) {
  setObjectName(objectName);
  setGeometry(geometry);
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TPanel::DrawBevel(QPainter& p, const QRect& r, Bevel bevel) const {
  if (bevel == Bevel::None) return;
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  // Raised lights the top and left edges and darkens the bottom and right; Lowered swaps the two
  // colours.
  p.setPen(bevel == Bevel::Raised ? light : dark);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bevel == Bevel::Raised ? dark : light);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  DrawBevel(p, r, outer_);
  // With no outer bevel the inner one takes the edge itself; otherwise it sits one pixel in, so on
  // a 100x20 panel it runs from (1,1) to (98,18).
  const int inset = outer_ == Bevel::None ? 0 : 1;
  DrawBevel(p, r.adjusted(inset, inset, -inset, -inset), inner_);
  if (caption_.isEmpty()) return;
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}
