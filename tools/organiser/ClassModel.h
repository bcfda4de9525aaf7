#pragma once
// The rows of the class for the table: one per protocol, kept in the order
// the folder gave them (the view sorts through a proxy), updated by the
// folder's looks and, once a second, by the clock for the stalled mark.

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

#include "toolkit/ClassWatch.h"

class TClassModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn {
    kHost,
    kUser,
    kFio,
    kClass,
    kStage,
    kProgress,
    kUsed,
    kLeft,
    kScore,
    kSaved,
    kVerdict,
    kColumns
  };
  // The value the view sorts by (numbers as numbers); the progress column
  // gives its share done, 0 to 100, under the same role.
  static constexpr int kSortRole = Qt::UserRole;

  explicit TClassModel(std::int64_t stallSeconds, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Takes the changes of one look, or all rows away.
  void Apply(const TClassUpdate& update);
  void Clear();
  // The clock's time in seconds: rows whose stalled mark changes are redrawn.
  void SetNow(std::int64_t now);

  const TClassRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  bool Stalled(int row) const;

 private:
  QVariant Display(const TClassRow& r, int column) const;
  QVariant SortValue(const TClassRow& r, int column) const;
  void Remove(const std::string& name);
  void RowChanged(int row);

  std::int64_t stallSeconds_;
  std::int64_t now_ = 0;
  std::vector<TClassRow> rows_;
  std::vector<bool> stalled_;  // as last drawn
  QHash<QString, int> byName_;
};
