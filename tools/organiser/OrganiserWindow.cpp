/*
 * Runs the organiser's main window. A top bar takes the protocol folder, the test file and the
 * password, and QSettings remembers the folder and test between runs. A TScanWorker on its own
 * thread opens the folder when OpenRequested is emitted and reports back through Opened,
 * OpenFailed and Updated, which feed a TClassModel shown through a sorting proxy. A one-second
 * timer refreshes the stalled marks and the folder state line. Report and CSV saves each run on a
 * short-lived thread and finish through ReportSaved.
 */
#include "OrganiserWindow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <sstream>

#include "ClassModel.h"
#include "ProgressDelegate.h"
#include "storage/FileIo.h"
#include "toolkit/ProtCommands.h"
#include "toolkit/Report.h"
#include "toolkit/ToolError.h"

namespace {

constexpr char kFolderKey[] = "folder";
constexpr char kBankKey[] = "bank";

// The timer starts on the first call, so values are milliseconds since then; callers only compare
// differences.
qint64 Monotonic() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// The edit gets stretch 1, so it takes the spare width of the row; the object name lets findChild
// locate it.
QLineEdit* AddField(QHBoxLayout* row, const char* caption, const char* name) {
  row->addWidget(new QLabel(QString::fromUtf8(caption)));
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  row->addWidget(edit, 1);
  return edit;
}

QPushButton* AddButton(QHBoxLayout* row, const char* caption, const char* name) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

}  // namespace

TOrganiserWindow::TOrganiserWindow(TWatchTimes times, QWidget* parent)
    : QMainWindow(parent), times_(times) {
  // Lets TClassUpdate travel by value through the queued signals between the worker thread and
  // this window.
  qRegisterMetaType<TClassUpdate>();
  // A replaceable member; by default it hands the URL to the desktop's browser.
  OpenInBrowser = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  setWindowTitle(QString::fromUtf8("Зоркан - организатор"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  // Needs the QVBoxLayout already set on central, because BuildTopBar adds its row through
  // parent->layout().
  BuildTopBar(central);
  state_ = new QLabel(QString::fromUtf8("Откройте папку протоколов и тест."));
  state_->setObjectName("LB_FolderState");
  layout->addWidget(state_);
  model_ = new TClassModel(times_.StallSeconds, this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  // The proxy compares kSortRole values, so numbers sort as numbers and not as text.
  proxy_->setSortRole(TClassModel::kSortRole);
  table_ = new QTableView;
  table_->setObjectName("TV_Class");
  table_->setModel(proxy_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(TClassModel::kHost, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setItemDelegateForColumn(TClassModel::kProgress, new TProgressDelegate(table_));
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);
  BuildButtons(central);
  setCentralWidget(central);
  resize(1200, 700);

  thread_ = new QThread(this);
  // Created without a parent so it can be moved to thread_; the finished connection deletes it
  // once the thread's loop has ended.
  worker_ = new TScanWorker(times_);
  worker_->moveToThread(thread_);
  connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
  // The sender and receiver live on different threads, so these connections are queued: the
  // worker's slots run on thread_ and the window's slots run here.
  connect(this, &TOrganiserWindow::OpenRequested, worker_, &TScanWorker::Open);
  connect(worker_, &TScanWorker::Opened, this, &TOrganiserWindow::Opened);
  connect(worker_, &TScanWorker::OpenFailed, this, &TOrganiserWindow::ShowMessage);
  connect(worker_, &TScanWorker::Updated, this, &TOrganiserWindow::Updated);
  thread_->start();
  // An empty message means the file was written; anything else is shown as a warning.
  connect(this, &TOrganiserWindow::ReportSaved, this,
          [this](const QString& path, const QString& message) {
            if (message.isEmpty())
              state_->setText(QString::fromUtf8("Сохранено: ") + QDir::toNativeSeparators(path));
            else
              ShowMessage(message);
          });
  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this, &TOrganiserWindow::Tick);
  clock_->start(1000);
}

TOrganiserWindow::~TOrganiserWindow() {
  // A worker held by a share that hangs is left to the end of the program;
  // its looks run outside the program and are bounded, so it comes back.
  thread_->quit();
  // Blocks until the worker returns from any look in progress.
  thread_->wait();
}

void TOrganiserWindow::BuildTopBar(QWidget* parent) {
  auto* row = new QHBoxLayout;
  static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
  const QSettings settings;
  folderEdit_ = AddField(row, "Папка протоколов:", "ET_Folder");
  // Only the folder and the test are restored; the password is never stored.
  folderEdit_->setText(settings.value(kFolderKey).toString());
  connect(AddButton(row, "...", "BN_Folder"), &QPushButton::clicked, this,
          [this] { Choose(folderEdit_, true); });
  bankEdit_ = AddField(row, "Тест:", "ET_Bank");
  bankEdit_->setText(settings.value(kBankKey).toString());
  connect(AddButton(row, "...", "BN_Bank"), &QPushButton::clicked, this,
          [this] { Choose(bankEdit_, false); });
  passwordEdit_ = AddField(row, "Пароль:", "ET_Password");
  passwordEdit_->setEchoMode(QLineEdit::Password);
  passwordEdit_->setValidator(new QIntValidator(0, 2147483647, passwordEdit_));
  passwordEdit_->setMaximumWidth(120);
  openButton_ = AddButton(row, "Открыть", "BN_Open");
  connect(openButton_, &QPushButton::clicked, this, &TOrganiserWindow::OpenClick);
  // Enter in the password field opens the same way as the button does.
  connect(passwordEdit_, &QLineEdit::returnPressed, this, &TOrganiserWindow::OpenClick);
}

void TOrganiserWindow::BuildButtons(QWidget* parent) {
  auto* row = new QHBoxLayout;
  static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
  QPushButton* report = AddButton(row, "Сохранить отчёт…", "BN_SaveReport");
  QPushButton* table = AddButton(row, "Сохранить таблицу CSV…", "BN_SaveTable");
  QPushButton* browser = AddButton(row, "Открыть отчёт в браузере", "BN_Browser");
  row->addStretch(1);
  connect(report, &QPushButton::clicked, this, &TOrganiserWindow::SaveReportClick);
  connect(table, &QPushButton::clicked, this, &TOrganiserWindow::SaveTableClick);
  connect(browser, &QPushButton::clicked, this, &TOrganiserWindow::BrowserClick);
  dayButtons_ = {report, table, browser};
  // Saving and viewing need an opened folder and test, so these stay disabled until Opened.
  for (QPushButton* b : dayButtons_) b->setEnabled(false);
}

void TOrganiserWindow::Choose(QLineEdit* edit, bool folder) {
  const QString chosen =
      folder ? QFileDialog::getExistingDirectory(this, QString::fromUtf8("Папка протоколов"),
                                                 edit->text())
             : QFileDialog::getOpenFileName(this, QString::fromUtf8("Тест"), edit->text(),
                                            QString::fromUtf8("Тесты (*.tst);;Все файлы (*)"));
  // An empty result means the dialog was cancelled, so the field keeps its text.
  if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
}

void TOrganiserWindow::OpenClick() {
  const QString folder = folderEdit_->text().trimmed();
  const QString bank = bankEdit_->text().trimmed();
  bool number = false;
  // The number check also catches an empty field, since toInt fails on it.
  const int password = passwordEdit_->text().toInt(&number);
  if (folder.isEmpty() || bank.isEmpty() || !number) {
    ShowMessage(QString::fromUtf8("Укажите папку протоколов, тест и его пароль."));
    return;
  }
  // Kept for later reports, which read the test with this password.
  bankPath_ = bank;
  password_ = password;
  // Stays disabled until Opened or ShowMessage turns it back on, so a second open cannot be queued
  // meanwhile.
  openButton_->setEnabled(false);
  state_->setText(QString::fromUtf8("Открывается тест…"));
  emit OpenRequested(folder, bank, password);
}

void TOrganiserWindow::Opened(const QString& folder) {
  folder_ = folder;
  // The old folder's rows are cleared; the worker's updates then fill the table afresh.
  model_->Clear();
  openButton_->setEnabled(true);
  for (QPushButton* b : dayButtons_) b->setEnabled(true);
  // Resets the silence measure, so a newly opened folder does not show as overdue at once.
  lastUpdate_ = Monotonic();
  QSettings settings;
  // Saved only after a successful open, so a failed attempt leaves the remembered paths unchanged.
  settings.setValue(kFolderKey, folder);
  settings.setValue(kBankKey, bankPath_);
}

void TOrganiserWindow::ShowMessage(const QString& text) {
  // Also serves as the OpenFailed handler, so it re-enables the open button.
  openButton_->setEnabled(true);
  if (folder_.isEmpty()) state_->setText(QString::fromUtf8("Откройте папку протоколов и тест."));
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8("Зоркан"), text,
                              QMessageBox::Ok, this);
  box->setObjectName("MB_Message");
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() shows the box without blocking, and WA_DeleteOnClose frees it when it closes.
  box->open();
}

void TOrganiserWindow::Updated(const TClassUpdate& update) {
  lastUpdate_ = Monotonic();
  folderState_ = update.State;
  // The clock moves before Apply, so rows appended by this update get their stalled marks at the
  // current time.
  model_->SetNow(QDateTime::currentSecsSinceEpoch());
  const bool first = model_->rowCount() == 0;
  model_->Apply(update);
  // Columns are fitted once, when the table gets its first rows, and not on every update.
  if (first && model_->rowCount() > 0) table_->resizeColumnsToContents();
  ShowFolderState();
}

void TOrganiserWindow::Tick() {
  model_->SetNow(QDateTime::currentSecsSinceEpoch());
  if (!folder_.isEmpty()) ShowFolderState();
}

void TOrganiserWindow::ShowFolderState() {
  // A look that is overdue counts as silence too: the worker may itself be
  // held by the share (a notification set up just as it stopped answering).
  const qint64 overdue = (times_.Poll + times_.ScanBound).count() + 2000;
  const bool late = Monotonic() - lastUpdate_ > overdue;
  int stalled = 0;
  // Each true Stalled result adds 1 to the count.
  for (int row = 0; row < model_->rowCount(); ++row) stalled += model_->Stalled(row);
  QString text;
  if (late || folderState_ == TFolderState::kSilent)
    text =
        QString::fromUtf8("Папка протоколов не отвечает: показано то, что было прочитано раньше.");
  else if (folderState_ == TFolderState::kUnreadable)
    text = QString::fromUtf8("Папка протоколов недоступна: ") + folder_;
  else
    text = QString::fromUtf8("Протоколов: %1, без записи дольше %2 с: %3.")
               .arg(model_->rowCount())
               .arg(times_.StallSeconds)
               .arg(stalled);
  state_->setText(text);
  // Any state other than kAnswers, or an overdue look, turns the line red.
  state_->setStyleSheet(late || folderState_ != TFolderState::kAnswers ? "color: #a00000;" : "");
}

void TOrganiserWindow::RunOutput(const QString& path,
                                 std::function<int(std::ostream&, std::ostream&)> make,
                                 std::function<void(const QString&)> done) {
  // Shared between the job thread, which writes it, and the finished handler, which reads it after
  // the thread has ended.
  auto message = std::make_shared<QString>();
  QThread* job = QThread::create([make = std::move(make), target = path.toStdString(), message] {
    std::ostringstream out, err;
    try {
      make(out, err);
      // The output is built in memory first and reaches the file only through WriteFileAtomically.
      if (!WriteFileAtomically(target, out.str()))
        *message =
            QString::fromUtf8("Не удалось сохранить файл:\n") + QString::fromStdString(target);
    } catch (const TToolError& e) {
      *message = QString::fromStdString(e.what());
    }
  });
  // The window is the context object, so done runs on the window's thread; an empty message means
  // success.
  connect(job, &QThread::finished, this, [message, done = std::move(done)] { done(*message); });
  connect(job, &QThread::finished, job, &QObject::deleteLater);
  job->start();
}

void TOrganiserWindow::SaveReportTo(const QString& path) {
  const std::string folder = folder_.toStdString(), bank = bankPath_.toStdString();
  // Copied into plain values before the job starts, so the job thread never reads the window's
  // members.
  const std::int32_t password = password_;
  RunOutput(
      path,
      [folder, bank, password](std::ostream& out, std::ostream& err) {
        return WriteReport(folder, bank, password, out, err);
      },
      [this, path](const QString& message) { emit ReportSaved(path, message); });
}

void TOrganiserWindow::SaveTableTo(const QString& path) {
  const std::string folder = folder_.toStdString();
  RunOutput(
      path,
      [folder](std::ostream& out, std::ostream& err) {
        return WriteProtocolTable(folder, out, err);
      },
      [this, path](const QString& message) { emit ReportSaved(path, message); });
}

void TOrganiserWindow::SaveReportClick() {
  const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить отчёт"),
                                                    QDir::home().filePath("report.html"),
                                                    QString::fromUtf8("Страницы HTML (*.html)"));
  if (!path.isEmpty()) SaveReportTo(path);
}

void TOrganiserWindow::SaveTableClick() {
  const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить таблицу"),
                                                    QDir::home().filePath("protocols.csv"),
                                                    QString::fromUtf8("Таблицы CSV (*.csv)"));
  if (!path.isEmpty()) SaveTableTo(path);
}

void TOrganiserWindow::BrowserClick() {
  // A fixed temporary path, so each viewing overwrites the previous one.
  const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                           .filePath("zorkan-report.html");
  // Connected before the save starts, so ReportSaved cannot arrive unseen. The browser opens only
  // for this path and only when no error came back.
  connect(
      this, &TOrganiserWindow::ReportSaved, this,
      [this, path](const QString& saved, const QString& message) {
        if (saved == path && message.isEmpty()) OpenInBrowser(QUrl::fromLocalFile(path));
      },
      Qt::SingleShotConnection);
  SaveReportTo(path);
}
