// A Qt generic plugin for the kiosk session's tests. The kiosk compositor
// of Debian 12 offers no protocol through which a test could type or click
// (no virtual keyboard or pointer), so the program under test loads this
// plugin (QT_QPA_GENERIC_PLUGINS=zorkankeyfeed:DIR) and takes the test's
// keys and clicks through Qt's own event delivery, as if the compositor had
// sent them to its window.
//
// DIR/in, a FIFO, takes one command a line:
//   key NAME...   keys such as "Tab", "Return", "Down", "Shift+Tab", "Alt+Ins", "3"
//   type TEXT     one key per character (Cyrillic included)
//   click NAME    a click in the middle of the control named NAME
// DIR/title always holds the title of the form in front (the modal one),
// so the test can wait for a form.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QWidget* FrontForm() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return w;
  return nullptr;
}

class TKeyFeed : public QObject {
 public:
  explicit TKeyFeed(const QString& dir) : dir_(dir) {
    // Read and write: the FIFO never reports an end when a writer goes.
    fd_ = ::open(QFile::encodeName(dir + "/in").constData(), O_RDWR | O_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadCommands(); });
    connect(&titleTimer_, &QTimer::timeout, this, [this] { WriteTitle(); });
    titleTimer_.start(50);
  }
  ~TKeyFeed() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void ReadCommands() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd_, buf, sizeof buf)) > 0) pending_.append(buf, n);
    int end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending_.left(end));
      pending_.remove(0, end + 1);
      Run(line);
    }
  }

  void Run(const QString& line) {
    const QString verb = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1);
    if (verb == "key") {
      for (const QString& name : rest.split(' ', Qt::SkipEmptyParts)) Key(name);
    } else if (verb == "type") {
      for (const QChar ch : rest) Press(Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, ch);
    } else if (verb == "click") {
      Click(rest);
    }
  }

  void Key(const QString& name) {
    const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (seq.isEmpty()) return;
    const QKeyCombination combo = seq[0];
    const Qt::Key key = combo.key();
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
        !(combo.keyboardModifiers() & ~Qt::ShiftModifier))
      text = name.size() == 1 ? name : QString(QChar(key)).toLower();
    else if (key == Qt::Key_Return)
      text = "\r";
    Press(key, combo.keyboardModifiers(), text);
  }

  static void Press(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* form = FrontForm();
    if (form == nullptr || form->windowHandle() == nullptr) return;
    QWindow* window = form->windowHandle();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(window, &release);
  }

  static void Click(const QString& name) {
    QWidget* form = FrontForm();
    if (form == nullptr || form->windowHandle() == nullptr) return;
    QWidget* target = form->findChild<QWidget*>(name);
    if (target == nullptr || !target->isVisible()) return;
    const QPointF local = target->mapTo(form, target->rect().center());
    const QPointF global = form->mapToGlobal(local);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, local, local, global, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(form->windowHandle(), &event);
    }
  }

  void WriteTitle() {
    QWidget* form = FrontForm();
    const QString title = form != nullptr ? form->windowTitle() : QString();
    if (title == lastTitle_) return;
    lastTitle_ = title;
    QFile file(dir_ + "/title.new");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(title.toUtf8() + "\n");
    file.close();
    ::rename(QFile::encodeName(dir_ + "/title.new").constData(),
             QFile::encodeName(dir_ + "/title").constData());
  }

  QString dir_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QByteArray pending_;
  QTimer titleTimer_;
  QString lastTitle_ = "\n";  // none written yet
};

}  // namespace

class TKeyFeedPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "keyfeed.json")

 public:
  QObject* create(const QString& key, const QString& folder) override {
    if (key.compare("zorkankeyfeed", Qt::CaseInsensitive) != 0) return nullptr;
    return new TKeyFeed(folder);
  }
};

#include "KeyFeedPlugin.moc"
