/*
 * Paints each progress cell in two layers: the base delegate first draws the background, the
 * selection and the position text at the left, then the widget's style draws a bar over the rest
 * of the cell, filled from the model's kSortRole. sizeHint reserves the same text width plus
 * kBarWidth, so the bar has room beside the text.
 */
#include "ProgressDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include "ClassModel.h"

namespace {

constexpr int kBarWidth = 72;

// Room for the widest position, "999 из 999", with the cell's margins.
int TextWidth(const QFontMetrics& metrics) {
  // A fixed sample string sets the text width regardless of what each cell shows, so the bars in
  // every row start at the same x.
  return metrics.horizontalAdvance(QString::fromUtf8("999 из 999")) + 12;
}

}  // namespace

void TProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);  // background, selection, the position
  const QString text = index.data(Qt::DisplayRole).toString();
  const int progress = index.data(TClassModel::kSortRole).toInt();
  if (progress == 0 && text.isEmpty()) return;  // not in the test yet: no bar
  QStyleOptionProgressBar bar;
  // For example, with a text width of 80, a cell 200 wide and 24 high gives a bar 117 wide and 16
  // high, starting at x=80.
  bar.rect = option.rect.adjusted(TextWidth(option.fontMetrics), 4, -3, -4);
  bar.minimum = 0;
  bar.maximum = 100;
  bar.progress = progress;
  bar.textVisible = false;
  bar.state = option.state | QStyle::State_Horizontal;
  bar.palette = option.palette;
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

QSize TProgressDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const QSize text = QStyledItemDelegate::sizeHint(option, index);
  return {TextWidth(option.fontMetrics) + kBarWidth, text.height()};
}
