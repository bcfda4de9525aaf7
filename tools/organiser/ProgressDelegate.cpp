#include "ProgressDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include "ClassModel.h"

void TProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionProgressBar bar;
  bar.rect = option.rect.adjusted(2, 2, -2, -2);
  bar.minimum = 0;
  bar.maximum = 100;
  bar.progress = index.data(TClassModel::kSortRole).toInt();
  bar.text = index.data(Qt::DisplayRole).toString();
  bar.textVisible = !bar.text.isEmpty();
  bar.state = option.state | QStyle::State_Horizontal;
  bar.fontMetrics = option.fontMetrics;
  bar.palette = option.palette;
  QStyledItemDelegate::paint(painter, option, QModelIndex());  // the row's background
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}
