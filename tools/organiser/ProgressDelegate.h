#pragma once
// Draws the progress column: the position as text ("7 из 20") and, beside
// it, a bar of the share of the test done (the model's sort role). The text
// never lies over the bar, so it reads the same at any share.

#include <QStyledItemDelegate>

class TProgressDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
