/*
 * Runs on the worker thread. Open loads the bank, replaces any earlier watch and starts polling.
 * Refresh asks the TClassWatch for an update and emits it. Once a look reports answers, Watch adds
 * a filesystem watcher; its notifications start a single-shot settle timer that ends in Refresh.
 * Until Open succeeds, Refresh does nothing.
 */
#include "ScanWorker.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTimer>

#include "toolkit/FolderScanOutside.h"
#include "toolkit/ToolError.h"

TScanWorker::TScanWorker(TWatchTimes times) : times_(times) {}

TScanWorker::~TScanWorker() = default;

void TScanWorker::Open(const QString& folder, const QString& bankPath, int password) {
  auto bank = std::make_unique<TBank>();
  try {
    // The bank is loaded into a fresh object first. A wrong path or password therefore emits
    // OpenFailed and leaves the previous bank, watch and timers running.
    LoadBankForAudit(bankPath.toStdString(), password, *bank);
  } catch (const TToolError& e) {
    emit OpenFailed(QString::fromStdString(e.what()));
    return;
  }
  // The old watcher and watch are torn down before bank_ is replaced, because the old watch was
  // built over the old bank.
  delete watcher_;
  watcher_ = nullptr;
  watch_.reset();
  bank_ = std::move(bank);
  folder_ = folder;
  const std::chrono::milliseconds bound = times_.ScanBound;
  watch_ = std::make_unique<TClassWatch>(
      *bank_, folder.toStdString(),
      [bound](const std::string& f, const std::map<std::string, TFileMark>& known) {
        return ScanFolderOutside(f, known, bound);
      });
  // The timers are created on the first Open only. Later Opens restart poll_ with the same
  // interval.
  if (poll_ == nullptr) {
    // Shares give no notifications: a look every few seconds whatever comes.
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &TScanWorker::Refresh);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    connect(settle_, &QTimer::timeout, this, &TScanWorker::Refresh);
  }
  poll_->start(times_.Poll);
  emit Opened(folder);
  Refresh();
}

void TScanWorker::Refresh() {
  if (!watch_) return;
  const TClassUpdate update = watch_->Refresh(QDateTime::currentSecsSinceEpoch());
  // The watcher is added only once the state is kAnswers, and only once per Open, since Open
  // clears watcher_.
  if (update.State == TFolderState::kAnswers && watcher_ == nullptr) Watch();
  emit Updated(update);
}

// Notifications where the system gives them: a station's save shows within
// a moment; a burst of saves makes one look.
void TScanWorker::Watch() {
  watcher_ = new QFileSystemWatcher(this);
  watcher_->addPath(folder_);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // A running settle timer is not restarted. A burst of changes therefore gives one Refresh,
    // Settle (200 ms by default) after the first change.
    if (!settle_->isActive()) settle_->start(times_.Settle);
  });
}
