/*
 * Holds the organiser's table of protocols in three containers kept in step: rows_ holds one
 * TClassRow per protocol, byName_ maps each row name to its index, and stalled_ keeps the stalled
 * mark each row was last drawn with. Apply removes gone rows, then updates or appends changed
 * ones. SetNow moves the clock and redraws only rows whose mark flipped, plus the saved column.
 * data serves text, tooltips and colours, and under kSortRole it serves raw values for the proxy
 * to sort by.
 */
#include "ClassModel.h"

#include <QBrush>
#include <QColor>

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Seconds as "м:сс" or "ч:мм:сс".
QString Duration(std::int64_t seconds) {
  // For example, 3725 s gives h 1, m 2, s 5, shown as "1:02:05"; 125 s gives "2:05", with the
  // minutes unpadded.
  const std::int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  return h > 0 ? QString("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'))
               : QString("%1:%2").arg(m).arg(s, 2, 10, QChar('0'));
}

// The share of the test done, 0 to 100.
int Progress(const TClassRow& r) {
  switch (r.Stage) {
    case TStage::kTask:
    case TStage::kInterrupted:
      // The task under way does not count as done: task 3 of 10 gives (3-1)*100/10 = 20. A zero
      // task count or task number gives 0 instead of dividing by zero.
      return r.Tasks > 0 && r.Task > 0 ? (r.Task - 1) * 100 / r.Tasks : 0;
    case TStage::kResultPage:
    case TStage::kFinished:
    case TStage::kTimeUp:
      return 100;
    default:
      return 0;
  }
}

const char* const kHeaders[] = {"Станция", "Участник", "ФИО",  "Класс",    "Где сейчас", "Ход",
                                "Время",   "Осталось", "Балл", "Сохранён", "Проверка"};

}  // namespace

TClassModel::TClassModel(std::int64_t stallSeconds, QObject* parent)
    : QAbstractTableModel(parent), stallSeconds_(stallSeconds) {}

int TClassModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TClassModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

bool TClassModel::Stalled(int row) const { return IsStalled(Row(row), now_, stallSeconds_); }

QVariant TClassModel::Display(const TClassRow& r, int column) const {
  // An unreadable protocol shows its name in the host column, and its user and used time stay
  // blank.
  const bool loaded = r.Stage != TStage::kUnreadable;
  switch (column) {
    case kHost:
      return loaded ? QVariant(r.Host) : QVariant(Text(r.Name));
    case kUser:
      return loaded ? QVariant(r.User) : QVariant();
    case kFio:
      return Text(r.Fio);
    case kClass:
      return Text(r.Class);
    case kStage:
      return Text(StageText(r));
    case kProgress:
      return r.Task > 0 ? QString("%1 из %2").arg(r.Task).arg(r.Tasks) : QString();
    case kUsed:
      return loaded ? Duration(r.UsedSeconds) : QString();
    case kLeft:
      return r.LeftSeconds >= 0 ? Duration(r.LeftSeconds) : QString();
    case kScore:
      return r.Score >= 0 ? QVariant(r.Score) : QVariant();
    case kSaved:
      return IsStalled(r, now_, stallSeconds_)
                 ? QString("нет записи %1").arg(Duration(now_ - r.Written))
                 : Duration(std::max<std::int64_t>(0, now_ - r.Written)) + " назад";
    case kVerdict:
      return Text(r.Verdict);
  }
  return {};
}

QVariant TClassModel::SortValue(const TClassRow& r, int column) const {
  switch (column) {
    case kHost:
      return r.Host;
    case kUser:
      return r.User;
    case kStage:
      // Sorts by stage first and then by task number; task numbers below 100000 keep the stages
      // apart.
      return static_cast<int>(r.Stage) * 100000 + r.Task;
    case kProgress:
      return Progress(r);
    case kUsed:
      return r.UsedSeconds;
    case kLeft:
      return r.LeftSeconds;
    case kScore:
      return r.Score;
    case kSaved:
      // Negated so that an ascending sort puts the most recent write first, matching a rising time
      // since saving.
      return static_cast<qlonglong>(-r.Written);
    case kVerdict:
      // The 0 or 1 prefix puts agreeing verdicts before disagreeing ones; the text decides within
      // each group.
      return QString("%1 %2").arg(r.Agrees ? 0 : 1).arg(Text(r.Verdict));
    default:
      return Display(r, column);
  }
}

QVariant TClassModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TClassRow& r = Row(index.row());
  if (role == Qt::DisplayRole) return Display(r, index.column());
  if (role == Qt::ToolTipRole)
    return index.column() == kSaved && Stalled(index.row())
               ? QString(
                     "Станция остановилась, участник прервал сеанс или отстаёт копия "
                     "протокола на сервере")
               : Display(r, index.column());
  if (role == kSortRole) return SortValue(r, index.column());
  if (role == Qt::BackgroundRole) {
    // The stalled colour takes precedence over the verdict colour and covers every cell of the
    // row.
    if (Stalled(index.row())) return QBrush(QColor(255, 205, 205));
    if (!r.Agrees && index.column() == kVerdict) return QBrush(QColor(255, 235, 160));
  }
  return {};
}

QVariant TClassModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumns)
    return {};
  return QString::fromUtf8(kHeaders[section]);
}

void TClassModel::RowChanged(int row) {
  // Records the mark now being drawn, so SetNow can later tell whether it flipped.
  stalled_[static_cast<std::size_t>(row)] = Stalled(row);
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void TClassModel::Remove(const std::string& name) {
  const auto it = byName_.find(Text(name));
  if (it == byName_.end()) return;
  const int row = it.value();
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  stalled_.erase(stalled_.begin() + row);
  byName_.erase(it);
  // Indices above the removed row drop by one, so byName_ keeps pointing at the right entries of
  // rows_.
  for (auto& at : byName_)
    if (at > row) --at;
  endRemoveRows();
}

void TClassModel::Apply(const TClassUpdate& update) {
  // Removals run first, so a name that is both gone and changed is dropped and then appended as a
  // new row.
  for (const std::string& name : update.Gone) Remove(name);
  for (const TClassRow& r : update.Changed) {
    const QString name = Text(r.Name);
    const auto it = byName_.find(name);
    if (it != byName_.end()) {
      rows_[static_cast<std::size_t>(it.value())] = r;
      RowChanged(it.value());
      continue;
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.push_back(r);
    // Pushed after the row itself, because Stalled reads the row through Row(row).
    stalled_.push_back(Stalled(row));
    byName_.insert(name, row);
    endInsertRows();
  }
}

void TClassModel::Clear() {
  beginResetModel();
  rows_.clear();
  stalled_.clear();
  byName_.clear();
  endResetModel();
}

void TClassModel::SetNow(std::int64_t now) {
  now_ = now;
  for (int row = 0; row < rowCount(); ++row) {
    // Only a row whose mark flipped is redrawn whole.
    if (Stalled(row) != stalled_[static_cast<std::size_t>(row)]) RowChanged(row);
  }
  // The time since the last save changes every second for every row.
  if (rowCount() > 0) emit dataChanged(index(0, kSaved), index(rowCount() - 1, kSaved));
}
