#pragma once
// The organiser's window: a testing day opened by its protocols folder, its
// bank and password; the class live in a table; the day's report and table
// saved with the same code as zorkan-prot. The window never touches the
// folder itself: the bank and the looks at the folder go to a worker thread
// (TScanWorker), the report and the table to threads of their own.

#include <QMainWindow>
#include <QUrl>
#include <functional>

#include "ScanWorker.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QThread;
class QTimer;
class TClassModel;

class TOrganiserWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TOrganiserWindow(TWatchTimes times = {}, QWidget* parent = nullptr);
  ~TOrganiserWindow() override;

  // What opens a page in the system's browser (a test puts its own).
  std::function<void(const QUrl&)> OpenInBrowser;

  // Writes the day's HTML report or CSV table to path off the window's
  // thread; then ReportSaved(path, message) with an empty message on success.
  void SaveReportTo(const QString& path);
  void SaveTableTo(const QString& path);

  TClassModel* Model() const { return model_; }

 signals:
  void OpenRequested(const QString& folder, const QString& bankPath, int password);
  void ReportSaved(const QString& path, const QString& message);

 private:
  void BuildTopBar(QWidget* parent);
  void BuildButtons(QWidget* parent);
  void Choose(QLineEdit* edit, bool folder);
  void OpenClick();
  void Opened(const QString& folder);
  void ShowMessage(const QString& text);
  void Updated(const TClassUpdate& update);
  void Tick();
  void ShowFolderState();
  // Runs make (WriteReport or WriteProtocolTable into a stream) on a thread
  // and writes its output to path; then done(message) on this thread.
  void RunOutput(const QString& path, std::function<int(std::ostream&, std::ostream&)> make,
                 std::function<void(const QString&)> done);
  void SaveReportClick();
  void SaveTableClick();
  void BrowserClick();

  TWatchTimes times_;
  QLineEdit* folderEdit_ = nullptr;
  QLineEdit* bankEdit_ = nullptr;
  QLineEdit* passwordEdit_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QLabel* state_ = nullptr;
  QTableView* table_ = nullptr;
  TClassModel* model_ = nullptr;
  QSortFilterProxyModel* proxy_ = nullptr;
  QList<QPushButton*> dayButtons_;
  QThread* thread_ = nullptr;
  TScanWorker* worker_ = nullptr;
  QTimer* clock_ = nullptr;
  // The day opened: what the report and the table are made of.
  QString folder_, bankPath_;
  int password_ = 0;
  TFolderState folderState_ = TFolderState::kAnswers;
  qint64 lastUpdate_ = 0;  // milliseconds of the monotonic clock at the last look's news
};
