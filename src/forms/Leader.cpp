#include "Leader.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cstdint>
#include <future>

#include "base/ProgramError.h"
#include "delivery/Position.h"
#include "delivery/Scoring.h"
#include "delivery/SessionClock.h"
#include "delivery/SessionRecord.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "ui/InputFence.h"
#include "ui/NativeFrame.h"
#include "ui/Picture.h"
#include "ui/Style.h"

namespace {

constexpr int kStripHeight = 36;
constexpr int kHintHeight = 17;
const char kBanner[] = "ЗОРКАН 6.0 · компьютерное тестирование";
const char kHintOptions[] = "Правильный ответ на задание с альтернативным выбором";
const char kHintBoxes[] = "Правильный ответ на задание с множественным выбором";
const char kHintFree[] = "Правильный ответ на задание со свободным ответом";
const char kShareLags[] =
    "Ответы сохранены на этом компьютере и будут записаны в папку протоколов.";

TParticipant Participant(const TMaster& m) { return {m.Bank.Subject, m.Host, m.User}; }

void SetColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  w->setPalette(pal);
}

// Digits of the checked, visible buttons in ascending order ("135").
template <typename Option>
std::string CheckedDigits(const std::array<Option*, 5>& options) {
  std::string digits;
  for (int j = 0; j < 5; ++j)
    if (options[j]->isVisible() && options[j]->isChecked()) digits += static_cast<char>('1' + j);
  return digits;
}

// Shows options 1..n at their places, unchecked, without writing a response.
template <typename Option>
void LayOut(std::array<Option*, 5>& options, int n) {
  for (int j = 1; j <= 5; ++j) {
    Option* o = options[j - 1];
    const QSignalBlocker quiet(o);
    const bool exclusive = o->autoExclusive();
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(exclusive);
    o->setVisible(j <= n);
    if (j <= n) o->move(OptionLeft(n, j), 5);
  }
}

// Whether the platform keeps a pixmap made of a 32-bit RGB image in that
// same format (a 16-bit screen, for one, does not).
bool PixmapsKeepRgb32() {
  static const bool keep = [] {
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.fill(Qt::white);
    return QPixmap::fromImage(probe).toImage().format() == QImage::Format_RGB32;
  }();
  return keep;
}

// The pixmap of a decoded picture, its transparent colour masked: what
// QPixmap::setMask makes of it, premultiplied 32-bit pixels, 0 (transparent)
// where the picture has that colour and opaque elsewhere. A 32-bit RGB
// picture (every 24-bit one) gets there in one pass over the image in place.
// setMask copied the page into a pixmap, back into an image, converted that
// and copied it into a pixmap again: a sixth of a task switch.
QPixmap MaskedPixmap(TPicture& picture) {
  QImage& image = picture.Image;
  if (image.format() != QImage::Format_RGB32 || !PixmapsKeepRgb32()) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(MaskOf(picture)));
    return pixmap;
  }
  // The comparison is that of the mask: the pixel as stored.
  const QRgb clear = picture.Clear;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = line[x] == clear ? 0u : line[x] | 0xFF000000u;
  }
  image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  return QPixmap::fromImage(std::move(image));
}

}  // namespace

int OptionLeft(int n, int j) { return (220 - n * 30) / (n + 1) * j + 30 * (j - 1); }

int OptionCount(std::int32_t typeId) {
  if (typeId & 1) return 2;
  if (typeId & 2) return 3;
  if (typeId & 4) return 4;
  return 5;
}

TFM_Leader::TFM_Leader(TMaster& master, TMessages& messages, QWidget* parent)
    : TModalForm(parent), master_(master), messages_(messages) {
  BuildLayout();
  connect(&clock_, &QTimer::timeout, this, &TFM_Leader::ClockUpdate);
  clock_.start(1000);
  PL_File->SetCaption(QString::asprintf("Сеанс %.3d-%.3d", master_.Host, master_.User));
  BN_Exit->setFocus();
  Navigate(-1, master_.Store.ReadInteger(sec::kInfo, key::kClip, 0));
}

void TFM_Leader::BuildLayout() {
  // A sizable window with a maximise box that never closes by the system's
  // means; maximising toggles the window's own full screen.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMaximizeButtonHint);
  setWindowTitle(QString::fromUtf8("Тест"));
  setMinimumSize(632, 397);
  resize(632, 397);
  PL_Test = new QWidget(this);
  PL_Test->setObjectName("PL_Test");
  PL_File = new TPanel(PL_Test, QRect(4, 5, 115, 25), TPanel::Bevel::None, TPanel::Bevel::Lowered,
                       "PL_File");
  SetColor(PL_File, kMaroon);
  PL_Time = new TPanel(PL_Test, QRect(125, 5, 115, 25), TPanel::Bevel::None, TPanel::Bevel::Lowered,
                       "PL_Time");
  PL_Time->SetCaption(QString::fromUtf8("Время 00:00:00"));
  SetColor(PL_Time, kGreen);
  BuildAnswerControls(PL_Test);
  auto* step = new TPanel(PL_Test, QRect(472, 5, 156, 25), TPanel::Bevel::None, TPanel::Bevel::None,
                          "PL_Step");
  BN_Jump = new TKemBtn(QString::fromUtf8("Далее"), step);
  BN_Jump->setObjectName("BN_Jump");
  BN_Jump->SetCaptionColor(kGreen);
  BN_Exit = new TKemBtn(QString::fromUtf8("Выход"), step);
  BN_Exit->setObjectName("BN_Exit");
  BN_Exit->move(81, 0);
  BN_Exit->SetCaptionColor(kMaroon);
  BN_Exit->SetCancel(true);
  connect(BN_Jump, &QPushButton::clicked, this, [this] { BN_JumpClick(); });
  connect(BN_Exit, &QPushButton::clicked, this, [this] { BN_ExitClick(); });

  SX_Task = new QScrollArea(this);
  SX_Task->setObjectName("SX_Task");
  SX_Task->setBackgroundRole(QPalette::Base);
  SX_Task->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  IM_Task = new QLabel;
  IM_Task->setObjectName("IM_Task");
  IM_Task->setAlignment(Qt::AlignCenter);
  IM_Task->setBackgroundRole(QPalette::Base);
  SX_Task->setWidget(IM_Task);
  // The picture never takes the keyboard, by Tab, a click or the wheel: the
  // answer control keeps it, and the picture scrolls by Alt with the paging
  // keys (or the mouse on its scroll bars).
  for (QWidget* w :
       {static_cast<QWidget*>(SX_Task), SX_Task->viewport(),
        static_cast<QWidget*>(SX_Task->verticalScrollBar()),
        static_cast<QWidget*>(SX_Task->horizontalScrollBar()), static_cast<QWidget*>(IM_Task)})
    w->setFocusPolicy(Qt::NoFocus);
  PL_Hint = new TPanel(this, QRect(), TPanel::Bevel::None, TPanel::Bevel::None, "PL_Hint");
  SetColor(PL_Hint, kBlack);
  ShowHintLine(QString::fromUtf8(kBanner));
}

template <typename Option>
void TFM_Leader::AddOptions(QWidget* panel, const char* prefix, std::array<Option*, 5>& options) {
  for (int j = 0; j < 5; ++j) {
    options[j] = new Option(QString::number(j + 1), panel);
    options[j]->setObjectName(QString(prefix) + QString::number(j + 1));
    options[j]->setGeometry(OptionLeft(5, j + 1), 5, 30, 17);
  }
}

void TFM_Leader::BuildAnswerControls(QWidget* strip) {
  RB_Answ = new TPanel(strip, QRect(246, 5, 220, 25), TPanel::Bevel::Lowered, TPanel::Bevel::Raised,
                       "RB_Answ");
  AddOptions(RB_Answ, "RB_Ans", RB_Ans);
  for (QRadioButton* rb : RB_Ans)
    connect(rb, &QRadioButton::clicked, this, [this] { OptionsClicked(); });
  CB_Answ = new TPanel(strip, QRect(246, 5, 220, 25), TPanel::Bevel::Lowered, TPanel::Bevel::Raised,
                       "CB_Answ");
  CB_Answ->setFocusPolicy(Qt::TabFocus);
  AddOptions(CB_Answ, "CB_Ans", CB_Ans);
  for (QCheckBox* cb : CB_Ans) {
    cb->setFocusPolicy(Qt::ClickFocus);
    connect(cb, &QCheckBox::clicked, this, [this] { BoxesClicked(); });
  }
  ET_Answ = new QLineEdit(strip);
  ET_Answ->setObjectName("ET_Answ");
  ET_Answ->setGeometry(246, 8, 220, 19);
  answerFilter_ = AttachKeyFilter(ET_Answ, FreeAnswerChars(0), messages_);
  connect(ET_Answ, &QLineEdit::textEdited, this, [this](const QString& text) {
    std::string bytes;
    Utf8ToCp1251(text.toStdString(), bytes);
    WriteResponse(bytes);
  });
  for (QWidget* w : {static_cast<QWidget*>(RB_Answ), static_cast<QWidget*>(CB_Answ),
                     static_cast<QWidget*>(ET_Answ)})
    w->hide();
}

void TFM_Leader::resizeEvent(QResizeEvent* event) {
  TModalForm::resizeEvent(event);
  PL_Test->setGeometry(0, 0, width(), kStripHeight);
  SX_Task->setGeometry(0, kStripHeight, width(), height() - kStripHeight - kHintHeight);
  PL_Hint->setGeometry(0, height() - kHintHeight, width(), kHintHeight);
}

void TFM_Leader::showEvent(QShowEvent* event) {
  TModalForm::showEvent(event);
#ifdef _WIN32
  // A sizable window with a maximise style, but no system menu.
  DropSystemMenu(this);
#endif
}

void TFM_Leader::changeEvent(QEvent* event) {
  TModalForm::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized)) return;
  // On Wayland the compositor owns the window's state. A kiosk compositor
  // keeps every window maximised (to the whole screen) and answers each
  // request to leave that state with the same state again: the window takes
  // the state as it comes instead of toggling its own full screen for ever.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return;
  // The window never stays in the system's maximised state. The rectangle
  // to come back to is the one from before the window manager maximised it.
  if (!fullScreen_) normalRect_ = normalGeometry().isValid() ? normalGeometry() : geometry();
  setWindowState(windowState() & ~Qt::WindowMaximized);
  QTimer::singleShot(0, this, &TFM_Leader::ToggleFullScreen);
}

void TFM_Leader::moveEvent(QMoveEvent* event) {
  TModalForm::moveEvent(event);
  // A full-screen window stays where it is: a window manager's move (a drag
  // of the caption) is put back at once.
  if (!fullScreen_) return;
  QTimer::singleShot(0, this, [this] {
    const QRect screen = this->screen()->geometry();
    if (fullScreen_ && geometry() != screen) setGeometry(screen);
  });
}

void TFM_Leader::ToggleFullScreen() {
  if (!fullScreen_) {
    if (!normalRect_.isValid()) normalRect_ = geometry();
    const QRect screen = this->screen()->geometry();
    // Fixed at the screen's size, so that the window manager offers no
    // resizing; moves are undone in moveEvent.
    setFixedSize(screen.size());
    setGeometry(screen);
    fullScreen_ = true;
    return;
  }
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setMinimumSize(632, 397);
  setGeometry(normalRect_);
  fullScreen_ = false;
  // A window manager may still be applying its own idea of the restored
  // size: set ours once more when it has done so.
  QTimer::singleShot(150, this, [this, rect = normalRect_] {
    if (!fullScreen_ && geometry() != rect) setGeometry(rect);
  });
  normalRect_ = QRect();
}

void TFM_Leader::SetHint(const QString& hint) {
  if (master_.Clip > 0) ShowHintLine(hint);
}

void TFM_Leader::ShowHintLine(const QString& text) {
  hint_ = text;
  RefreshHintLine();
}

// While the protocols folder lags behind the saves (for longer than a
// healthy folder takes to write one), the hint line says so instead of its
// hint, quietly, until the folder has caught up.
void TFM_Leader::RefreshHintLine() {
  const bool lags = master_.Saves && master_.Saves->LaggingFor() >= std::chrono::seconds(1);
  const QString caption = lags ? QString::fromUtf8(kShareLags) : hint_;
  if (PL_Hint->palette().color(QPalette::WindowText) != (lags ? kMaroon : kBlack))
    SetColor(PL_Hint, lags ? kMaroon : kBlack);
  if (PL_Hint->Caption() != caption) PL_Hint->SetCaption(caption);
}

void TFM_Leader::WriteResponse(const std::string& response) {
  master_.Store.WriteString(ClipSection(master_.Clip), key::kResp, response);
}

void TFM_Leader::OptionsClicked() { WriteResponse(CheckedDigits(RB_Ans)); }

void TFM_Leader::BoxesClicked() { WriteResponse(CheckedDigits(CB_Ans)); }

bool TFM_Leader::OptionKey(QObject* watched, QKeyEvent* key) {
  // Every character counts, control characters too (Enter, Backspace,
  // Ctrl+letters); Tab stays the focus key and Alt combinations are no
  // characters.
  const QString text = key->text();
  if (text.size() != 1 || text == "\t" || (key->modifiers() & Qt::AltModifier)) return false;
  const bool radio = qobject_cast<QRadioButton*>(watched) != nullptr;
  const int j = text[0].unicode() - '0';
  QAbstractButton* option = nullptr;
  if (j >= 1 && j <= 5)
    option = radio ? static_cast<QAbstractButton*>(RB_Ans[j - 1]) : CB_Ans[j - 1];
  if (option == nullptr || !option->isVisible()) {
    if (text != " ") messages_.ErrorBeep();
    return text != " ";
  }
  option->setFocus();
  if (radio)
    option->setChecked(true);
  else
    option->toggle();
  radio ? OptionsClicked() : BoxesClicked();
  return true;
}

bool TFM_Leader::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return TModalForm::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusIn && watched == CB_Answ) CB_Ans[remembered_ - 1]->setFocus();
  for (int j = 0; j < 5; ++j)
    if (type == QEvent::FocusIn && watched == CB_Ans[j]) remembered_ = j + 1;
  if (type == QEvent::Enter || type == QEvent::Leave) ShowHintOf(widget, type == QEvent::Enter);
  return TModalForm::eventFilter(watched, event);
}

void TFM_Leader::ShowHintOf(QWidget* widget, bool entered) {
  // The options inherit their panel's hint.
  QWidget* panel = widget->parentWidget();
  const bool option = panel == RB_Answ || panel == CB_Answ;
  QWidget* owner = option ? panel : widget;
  const char* hint = owner == RB_Answ   ? kHintOptions
                     : owner == CB_Answ ? kHintBoxes
                     : owner == ET_Answ ? kHintFree
                                        : nullptr;
  if (hint == nullptr) return;
  // Leaving an option for the panel round it gives no new Enter: the pointer
  // is still over the panel, whose hint stays.
  const bool stillOver = entered || (option && panel->underMouse());
  SetHint(stillOver ? QString::fromUtf8(hint) : QString());
}

bool TFM_Leader::ScrollKey(QKeyEvent* key) {
  QScrollBar* v = SX_Task->verticalScrollBar();
  QScrollBar* h = SX_Task->horizontalScrollBar();
  const QSize page = SX_Task->viewport()->size();
  QScrollBar* bar = nullptr;
  int delta = 0;
  switch (key->key()) {
    case Qt::Key_PageUp:
      bar = v;
      delta = -page.height();
      break;
    case Qt::Key_PageDown:
      bar = v;
      delta = page.height();
      break;
    case Qt::Key_Home:
      bar = h;
      delta = -page.width();
      break;
    case Qt::Key_End:
      bar = h;
      delta = page.width();
      break;
    case Qt::Key_Up:
      bar = v;
      delta = -v->singleStep();
      break;
    case Qt::Key_Down:
      bar = v;
      delta = v->singleStep();
      break;
    case Qt::Key_Left:
      bar = h;
      delta = -h->singleStep();
      break;
    case Qt::Key_Right:
      bar = h;
      delta = h->singleStep();
      break;
    default:
      return false;
  }
  const int before = bar->value();
  bar->setValue(before + delta);
  if (bar->value() == before) messages_.ErrorBeep();
  return true;
}

bool TFM_Leader::FormKeyDown(QKeyEvent* key) {
  if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) return ScrollKey(key);
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QRadioButton*>(focus) || qobject_cast<QCheckBox*>(focus))
    return OptionKey(focus, key);
  return false;
}

void TFM_Leader::BN_ExitClick() {
  if (messages_.AskQuestion(QString::fromUtf8("Прервать сеанс тестирования?")) != kResultYes)
    return;
  master_.Step = kStepOver;
  SetModalResult(2);
  Save(false);
}

void TFM_Leader::Save(bool raise) {
  if (master_.SaveProtocol()) return;
  const std::string message = "Не удалось сохранить файл:\n" + master_.ProtFile;
  if (raise) throw EProgramError(message);
  messages_.ShowError(QString::fromStdString(message));
}

void TFM_Leader::BN_JumpClick() {
  const std::int32_t k = master_.Clip;
  if (k > 0) Evaluate(k);
  Navigate(k, k + 1);
}

void TFM_Leader::Evaluate(std::int32_t k) {
  if (master_.Task == nullptr || master_.Ques == nullptr) return;
  TMemFile& s = master_.Store;
  const std::string section = ClipSection(k);
  const TScore score =
      EvaluateTask(master_.Bank, Participant(master_), k, *master_.Task, *master_.Ques,
                   s.ReadString(section, key::kResp, ""), ReadPositionBefore(s, k).Totals);
  RecordScore(s, section, score);
}

void TFM_Leader::Navigate(std::int32_t from, std::int32_t to) {
  try {
    NavigateSteps(from, to);
  } catch (...) {
    master_.Store.WriteInteger(sec::kInfo, key::kClip, master_.Clip);
    throw;
  }
}

void TFM_Leader::NavigateSteps(std::int32_t from, std::int32_t to) {
  TMemFile& s = master_.Store;
  if (from >= 0) s.WriteString(ClipSection(from), key::kFinish, master_.TimeStamp());
  s.WriteInteger(sec::kInfo, key::kClip, to);
  if (to > master_.Bank.Counter) {
    master_.LogStep(master_.Step, kStepOver);
    SetModalResult(1);
    return;
  }
  const std::string section = ClipSection(to);
  const std::int32_t access = s.ReadInteger(section, key::kAccess, 0);
  s.WriteInteger(section, key::kAccess, access + 1);
  if (access == 0) s.WriteString(section, key::kLaunch, master_.TimeStamp());
  TNextPage next = PreparePage(to);
  Save(true);
  master_.Clip = to;
  master_.Task = nullptr;
  master_.Ques = nullptr;
  if (from <= 0 && to > 0) {
    StartClock();
    if (Finished()) return;
    ShowHintLine(QString());
  }
  master_.SaveTick = master_.Clock().Ticks();
  ShowPage(next);
  // What was clicked or typed while the page changed was meant for the
  // page before.
  if (from >= 0) DropWaitingInput();
}

void TFM_Leader::StartClock() {
  const std::uint32_t now = master_.Clock().Ticks();
  master_.TimeBase = ClockBase(now, master_.Store.ReadInteger(sec::kInfo, key::kTime, 0));
  master_.SaveTick = now;
  ClockUpdate();
}

void TFM_Leader::ClockUpdate() {
  RefreshHintLine();
  if (master_.Clip <= 0 || Finished()) return;
  const std::uint32_t now = master_.Clock().Ticks();
  const TClockTick tick = ClockTick(now, master_.TimeBase, master_.SaveTick, master_.Bank.MaxiTime);
  PL_Time->SetCaption(QString::fromStdString(tick.Caption));
  master_.Store.WriteInteger(sec::kInfo, key::kTime, static_cast<std::int32_t>(tick.Used));
  if (tick.TimeUp) {
    master_.Step = kStepOver;
    SetModalResult(2);
    Save(false);
  } else if (tick.Autosave) {
    master_.SaveTick = now;
    // A failure is shown only over the test window itself, never over a box.
    if (!master_.SaveProtocol() && QApplication::activeModalWidget() == this)
      messages_.ShowError(
          QString::fromStdString("Не удалось сохранить файл:\n" + master_.ProtFile));
  }
}

void TFM_Leader::ClearPicture() {
  IM_Task->clear();
  IM_Task->resize(0, 0);
  SX_Task->horizontalScrollBar()->setValue(0);
  SX_Task->verticalScrollBar()->setValue(0);
}

namespace {

// Whether the worker decodes the bitmap too, or only inflates it. On Windows
// a thread that used Qt crashes in Qt's core as it ends (mingw-w64's
// threads, seen under wine): there the worker inflates, which needs no Qt,
// and the window's own thread decodes.
#ifdef _WIN32
constexpr bool kDecodeAside = false;
#else
constexpr bool kDecodeAside = true;
#endif

}  // namespace

// Which page comes at position k is settled before the protocol is saved
// (the store holds all it depends on), so that the picture, the larger half
// of a switch, is decoded on a worker thread while the save waits for the
// disk. The page is shown, and any failure of its picture raised, only after
// the save has succeeded, in the same order as without the worker.
TFM_Leader::TNextPage TFM_Leader::PreparePage(std::int32_t k) {
  TNextPage next;
  const std::string* director = &master_.Bank.Director;
  std::string block;
  if (k > 0) {
    const TShown shown =
        ShownAt(master_.Bank, Participant(master_), k, ReadPositionBefore(master_.Store, k));
    next.Task = shown.Task;
    next.Ques = shown.Ques;
    TTask& task = master_.Bank.Tasks.at(static_cast<std::size_t>(next.Task - 1));
    TQues& q = task.Variants.at(static_cast<std::size_t>(next.Ques - 1));
    // Only one picture is held at a time, and no variant keeps its block.
    next.Read = master_.Bank.ReadPicture(master_.BankFile, q);
    block = std::move(q.Picture);
    std::string().swap(q.Picture);
    director = nullptr;
  }
  // One decode at a time: the page is shown, or dropped, before the next.
  // Where no thread can be started the picture is decoded when it is asked
  // for, after the save, as it would be without the worker.
  std::string* bitmap = &bitmap_;
  next.Picture = std::async(std::launch::async | std::launch::deferred,
                            [director, bitmap, block = std::move(block)] {
                              TDecoded decoded;
                              const std::string& source = director != nullptr ? *director : block;
                              decoded.Status = InflatePicture(source, *bitmap);
                              if (kDecodeAside && decoded.Status == TPictureStatus::kShown)
                                decoded.Status = DecodeBitmap(*bitmap, decoded.Picture);
                              return decoded;
                            });
  return next;
}

void TFM_Leader::ShowPage(TNextPage& next) {
  ClearPicture();
  const std::int32_t k = master_.Clip;
  if (k == 0) {
    setWindowTitle(QString::fromUtf8("Тест - Инструкция"));
    ShowPicture(next.Picture.get());
    return;
  }
  setWindowTitle(master_.Bank.Progress != 0
                     ? QString::asprintf("Тест - Задание %d из %d", k, master_.Bank.Counter)
                     : QString::fromUtf8("Тест - Задание"));
  LoadTask(k, next);
}

void TFM_Leader::LoadTask(std::int32_t k, TNextPage& next) {
  const std::int32_t t = next.Task;
  TTask& task = master_.Bank.Tasks.at(static_cast<std::size_t>(t - 1));
  master_.Task = &task;
  const std::int32_t v = next.Ques;
  TQues& q = task.Variants.at(static_cast<std::size_t>(v - 1));
  master_.Ques = &q;
  RecordShownTask(master_.Store, ClipSection(k), {t, &task, v, &q});
  PrepareAnswer(q);
  if (!next.Read) throw EProgramError("Не удалось открыть тест:\n" + master_.BankFile);
  ShowPicture(next.Picture.get());
}

void TFM_Leader::PrepareAnswer(const TQues& q) {
  const int n = OptionCount(q.TypeID);
  RB_Answ->setVisible(q.SortID == 0);
  CB_Answ->setVisible(q.SortID == 1);
  ET_Answ->setVisible(q.SortID == 2);
  if (q.SortID == 0) {
    LayOut(RB_Ans, n);
    RB_Ans[0]->setFocus();
  } else if (q.SortID == 1) {
    LayOut(CB_Ans, n);
    remembered_ = 1;
    CB_Ans[0]->setFocus();
  } else if (q.SortID == 2) {
    const QSignalBlocker quiet(ET_Answ);
    ET_Answ->clear();
    answerFilter_->SetAdmitted(FreeAnswerChars(q.TypeID));
    ET_Answ->setFocus();
  }
}

void TFM_Leader::ShowPicture(TDecoded decoded) {
  if (!kDecodeAside && decoded.Status == TPictureStatus::kShown)
    decoded.Status = DecodeBitmap(bitmap_, decoded.Picture);
  if (decoded.Status == TPictureStatus::kNone) return;
  if (decoded.Status == TPictureStatus::kDamaged) throw EProgramError("Рисунок задания повреждён.");
  TPicture& picture = decoded.Picture;
  const QSize size = picture.Image.size();
  // The colour of the lower-left pixel is transparent: the window shows through.
  IM_Task->setPixmap(MaskedPixmap(picture));
  IM_Task->resize(size.width() + 8, size.height() + 8);
}
