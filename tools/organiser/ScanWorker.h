#pragma once
// Everything the organiser's window asks of the protocols folder and the
// bank, done on a thread of its own so that the window never waits for a
// share: the bank is loaded and every look at the folder made here (each
// look itself outside the program, ScanFolderOutside), on a timer and when
// the system tells that the folder changed.

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "toolkit/ClassWatch.h"

class QFileSystemWatcher;
class QTimer;

Q_DECLARE_METATYPE(TClassUpdate)

struct TWatchTimes {
  std::int64_t StallSeconds = 90;             // the stalled mark
  std::chrono::milliseconds Poll{3000};       // a look at least this often
  std::chrono::milliseconds ScanBound{1000};  // a look that takes longer is silent
  std::chrono::milliseconds Settle{200};      // after a notification, before the look
};

class TScanWorker : public QObject {
  Q_OBJECT

 public:
  explicit TScanWorker(TWatchTimes times);
  ~TScanWorker() override;

 public slots:
  // Loads the bank and starts following folder; Opened or OpenFailed.
  void Open(const QString& folder, const QString& bankPath, int password);
  void Refresh();

 signals:
  void Opened(const QString& folder);
  void OpenFailed(const QString& message);
  void Updated(const TClassUpdate& update);

 private:
  void Watch();

  TWatchTimes times_;
  QString folder_;
  std::unique_ptr<TBank> bank_;
  std::unique_ptr<TClassWatch> watch_;
  QTimer* poll_ = nullptr;
  QTimer* settle_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
};
