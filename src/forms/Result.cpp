/*
 * Shows the result of a session, read back from the protocol file. The constructor builds the
 * panels, and then ReadProtocol loads the protocol through master_, refills master_.Bank and the
 * session numbers, and fills the fields. The window title and the result panel's colour follow the
 * end reason. The full page also lets the user edit the publication choice and a contact memo;
 * KeepMemoClean trims the memo as it changes, and BN_ExitClick writes both back and saves the
 * protocol before asking whether to quit.
 */
#include "Result.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "base/ProgramError.h"
#include "delivery/Figure.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "ui/Style.h"

namespace {

// The contact memo's limit counts stored bytes, with a line break as two.
constexpr int kInfoLimit = 240;

QLabel* AddText(QWidget* panel, const char* name, const char* text, const QRect& geometry) {
  auto* label = new QLabel(QString::fromUtf8(text), panel);
  label->setObjectName(name);
  label->setGeometry(geometry);
  return label;
}

void SetTextColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  w->setPalette(pal);
}

// Memo texts keep Windows line breaks in the protocol.
std::string ToStored(const QString& text) {
  std::string bytes;
  // Line feeds become CR LF before the conversion; FromStored turns them back.
  Utf8ToCp1251(QString(text).replace("\n", "\r\n").toStdString(), bytes);
  return bytes;
}

QString FromStored(const std::string& bytes) {
  return QString::fromStdString(Cp1251ToUtf8(bytes)).replace("\r\n", "\n");
}

}  // namespace

QColor EndReasonColor(TEndReason reason) {
  return reason == TEndReason::Completed || reason == TEndReason::AllDone ? kGreen : kMaroon;
}

TResultPage::TResultPage(TMaster& master, TMessages& messages, bool full, QWidget* parent)
    : TModalForm(parent), master_(master), messages_(messages), full_(full) {
  BuildLayout();
  // ReadProtocol needs the built layout, because it finds the subject edits by object name and
  // fills the memos; it can throw.
  ReadProtocol();
  (full_ ? static_cast<QWidget*>(CB_Visa) : BN_Exit)->setFocus();
}

void TResultPage::BuildLayout() {
  setWindowTitle(QString::fromUtf8("Результат"));
  // The full page is 121 pixels taller, which is the 111-pixel inform panel plus its gap; the
  // bottom row moves down by the same amount, from 243 to 364.
  SetClientSize(439, full_ ? 398 : 277);
  BuildSubject();
  BuildResult();
  if (full_) BuildInform();
  const int bottom = full_ ? 364 : 243;
  PL_Output = new TPanel(this, QRect(9, bottom, 107, 25), TPanel::Bevel::Raised,
                         TPanel::Bevel::Lowered, "PL_Output");
  PL_Output->SetCaption(QString::fromUtf8("Сеанс 000-000"));
  auto* choice = new TPanel(this, QRect(355, bottom, 75, 25), TPanel::Bevel::None,
                            TPanel::Bevel::None, "PL_Choice");
  BN_Exit = new TKemBtn(QString::fromUtf8("Выход"), choice);
  BN_Exit->setObjectName("BN_Exit");
  BN_Exit->SetCaptionColor(kMaroon);
  BN_Exit->SetCancel(true);
  connect(BN_Exit, &QPushButton::clicked, this, [this] { BN_ExitClick(); });
}

void TResultPage::BuildSubject() {
  auto* panel = new TPanel(this, QRect(9, 9, 421, 72), TPanel::Bevel::Lowered,
                           TPanel::Bevel::Raised, "PL_Subject");
  SetTextColor(panel, kBlack);
  AddText(panel, "ST_Predmet", "Код предмета", QRect(11, 15, 87, 13));
  auto* subject = new QLineEdit(panel);
  subject->setObjectName("ET_Predmet");
  subject->setGeometry(104, 12, 44, 19);
  subject->setReadOnly(true);
  AddText(panel, "ST_Comment", "Комментарий", QRect(11, 44, 85, 13));
  auto* comment = new QLineEdit(panel);
  comment->setObjectName("ET_Comment");
  comment->setGeometry(104, 41, 305, 19);
  comment->setReadOnly(true);
}

QPlainTextEdit* TResultPage::AddMemo(QWidget* panel, const char* name, const QRect& geometry) {
  auto* memo = new QPlainTextEdit(panel);
  memo->setObjectName(name);
  memo->setGeometry(geometry);
  memo->setReadOnly(true);
  // With no wrap, no scroll bars and a margin of 1, each value memo looks like a one-line field;
  // its tab stops are set later in ChooseValueFace.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setContextMenuPolicy(Qt::NoContextMenu);
  memo->document()->setDocumentMargin(1);
  return memo;
}

void TResultPage::BuildResult() {
  PL_Result = new TPanel(this, QRect(9, 91, 421, 142), TPanel::Bevel::Lowered,
                         TPanel::Bevel::Raised, "PL_Result");
  SetTextColor(PL_Result, kMaroon);
  AddText(PL_Result, "ST_Clip", "Кол-во представленных заданий", QRect(11, 15, 199, 13));
  MO_Clip = AddMemo(PL_Result, "MO_Clip", QRect(216, 12, 193, 19));
  AddText(PL_Result, "ST_Time", "Кол-во использованных минут", QRect(23, 44, 186, 13));
  MO_Time = AddMemo(PL_Result, "MO_Time", QRect(216, 41, 193, 19));
  auto* line = new QFrame(PL_Result);
  line->setObjectName("BL_1");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(12, 70, 397, 2);
  AddText(PL_Result, "ST_Mark", "Количество правильных ответов", QRect(11, 85, 199, 13));
  MO_Mark = AddMemo(PL_Result, "MO_Mark", QRect(216, 82, 193, 19));
  AddText(PL_Result, "ST_Ball", "Количество набранных баллов", QRect(23, 114, 187, 13));
  MO_Ball = AddMemo(PL_Result, "MO_Ball", QRect(216, 111, 193, 19));
}

void TResultPage::BuildInform() {
  auto* panel = new TPanel(this, QRect(9, 243, 421, 111), TPanel::Bevel::Lowered,
                           TPanel::Bevel::Raised, "PL_Inform");
  SetTextColor(panel, kNavy);
  AddText(panel, "ST_Visa", "Публикация", QRect(23, 15, 75, 13));
  CB_Visa = new QComboBox(panel);
  CB_Visa->setObjectName("CB_Visa");
  CB_Visa->setGeometry(104, 12, 305, 19);
  CB_Visa->addItems({QString::fromUtf8("запрещена"), QString::fromUtf8("разрешена")});
  AddText(panel, "ST_Info", "Информация", QRect(18, 44, 80, 13));
  MO_Info = new QPlainTextEdit(panel);
  MO_Info->setObjectName("MO_Info");
  MO_Info->setGeometry(104, 41, 305, 58);
  MO_Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MO_Info->setContextMenuPolicy(Qt::NoContextMenu);
  MO_Info->setTabChangesFocus(true);
  // Every change, typed or pasted, passes through KeepMemoClean.
  connect(MO_Info, &QPlainTextEdit::textChanged, this, [this] { KeepMemoClean(); });
  AddText(panel, "ST_Link", "для  контакта", QRect(11, 70, 87, 13));
}

void TResultPage::KeepMemoClean() {
  // Whatever reaches the memo (typed or pasted) keeps to 240 bytes as
  // stored (a line break is stored as the two bytes CR LF), characters of
  // the code page without control characters other than line breaks.
  const QString text = MO_Info->toPlainText();
  QString clean;
  int stored = 0;
  for (const QChar ch : text) {
    std::string byte;
    const bool allowed =
        ch == '\n' || (ch.isPrint() && Utf8ToCp1251(QString(ch).toStdString(), byte));
    const int size = ch == '\n' ? 2 : 1;
    // A character that would pass the limit is dropped, but later ones are still kept if they fit:
    // with 239 bytes stored, a line break (2) is dropped and a following letter (1) is kept.
    if (allowed && stored + size <= kInfoLimit) {
      clean += ch;
      stored += size;
    }
  }
  // When nothing was dropped, the memo is left untouched, so the cursor and undo history stay as
  // they are.
  if (clean == text) return;
  // The blocker stops setPlainText from entering this method again through textChanged.
  const QSignalBlocker quiet(MO_Info);
  // The cursor is clamped to the new length, because the clean text can be shorter.
  const int cursor = std::min<int>(MO_Info->textCursor().position(), clean.size());
  MO_Info->setPlainText(clean);
  QTextCursor c = MO_Info->textCursor();
  c.setPosition(cursor);
  MO_Info->setTextCursor(c);
  messages_.ErrorBeep();
}

void TResultPage::ChooseValueFace() {
  // A face for the values: "Microsoft Sans Serif" where the system has it.
  const bool face = QFontDatabase::families().contains("Microsoft Sans Serif");
  // The tab stop is set on every memo, whether or not the face was found.
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>()) {
    if (face) {
      QFont font = memo->font();
      font.setFamilies({"Microsoft Sans Serif"});
      memo->setFont(font);
    }
    // A tab stop every digit's width of the face now set: a hidden leading
    // zero keeps exactly its place, so the figures stand in columns.
    memo->setTabStopDistance(QFontMetricsF(memo->font()).horizontalAdvance('0'));
  }
}

void TResultPage::ReadProtocol() {
  ChooseValueFace();
  // A protocol that cannot be loaded ends the page with an error naming the file.
  if (!master_.LoadProtocol()) throw EProgramError("Не удалось открыть файл:\n" + master_.ProtFile);
  const TMemFile& s = master_.Store;
  const TResultFacts f = ReadResultFacts(s);
  TBank& b = master_.Bank;
  // The bank is cleared and then refilled only from the protocol's facts and its stored comment.
  b.Clear();
  b.Subject = f.Subject;
  b.Comment = s.ReadString(sec::kBank, key::kComment, "");
  b.Counter = f.Counter;
  b.Progress = f.Progress;
  b.MaxiTime = f.MaxiTime;
  b.MiniTask = f.MiniTask;
  b.StdError = f.StdError;
  b.RawScore = f.RawScore;
  b.FinScore = f.FinScore;
  master_.Host = f.Host;
  master_.User = f.User;
  master_.Clip = f.Clip;
  const TEndReason reason = DecideEndReason(f);
  setWindowTitle(windowTitle() + " - " + QString::fromUtf8(EndReasonText(reason)));
  findChild<QLineEdit*>("ET_Predmet")->setText(QString::number(f.Subject));
  findChild<QLineEdit*>("ET_Comment")->setText(QString::fromStdString(Cp1251ToUtf8(b.Comment)));
  findChild<QLineEdit*>("ET_Comment")->setCursorPosition(0);
  SetTextColor(PL_Result, EndReasonColor(reason));
  // A positive Clip is lowered by one before ShowFigures shows it as the number of tasks
  // presented.
  if (master_.Clip > 0) --master_.Clip;
  ShowFigures(f);
  if (full_) {
    const std::int32_t visa = s.ReadInteger(sec::kResult, key::kVisa, -1);
    // Only 0 or 1 selects an item; any other value, including the -1 given when the key is absent,
    // leaves no choice, and the user must then pick one.
    CB_Visa->setCurrentIndex(visa == 0 || visa == 1 ? visa : -1);
    MO_Info->setPlainText(FromStored(s.ReadString(sec::kResult, key::kInfo, "")));
  }
  // Host 5 and user 12 give "Сеанс 005-012".
  PL_Output->SetCaption(QString::asprintf("Сеанс %.3d-%.3d", f.Host, f.User));
}

void TResultPage::ShowFigures(const TResultFacts& f) {
  const auto show = [](QPlainTextEdit* memo, const std::string& text) {
    memo->setPlainText(QString::fromStdString(text));
  };
  show(MO_Clip, FormatFigure(f.Counter, master_.Clip, f.Progress != 0, true, true));
  // Time is divided by 60000 into whole minutes, so 150000 shows as 2.
  show(MO_Time, FormatFigure(f.MaxiTime, f.Time / 60000, true, f.MaxiTime != 0, true));
  show(MO_Mark, FormatFigure(f.Counter, f.Mark, f.RawScore != 0, true, true));
  // Points are shown out of 100.
  show(MO_Ball, FormatFigure(100, f.Ball, f.FinScore != 0, true, true));
}

void TResultPage::BN_ExitClick() {
  if (full_) {
    // Without a choice nothing is written and the page stays open with focus on the list.
    if (CB_Visa->currentIndex() < 0) {
      CB_Visa->setFocus();
      throw EProgramError("Необходимо сделать выбор.");
    }
    master_.Store.WriteInteger(sec::kResult, key::kVisa, CB_Visa->currentIndex());
    master_.Store.WriteString(sec::kResult, key::kInfo, ToStored(MO_Info->toPlainText()));
    // A failed save is reported, but the quit question is still asked.
    if (!master_.SaveProtocol())
      messages_.ShowError(
          QString::fromStdString("Не удалось сохранить файл:\n" + master_.ProtFile));
  }
  // Modal result 2 closes the page only on yes; otherwise it stays open.
  if (messages_.AskQuestion(QString::fromUtf8("Закончить работу?")) == kResultYes)
    SetModalResult(2);
}

bool TResultPage::FormKeyDown(QKeyEvent* event) {
  auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
  // Only Alt+Backspace, with the keypad modifier ignored and focus in a plain text edit, is
  // handled; anything else returns false and is not consumed.
  if (memo == nullptr || event->key() != Qt::Key_Backspace ||
      (event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
    return false;
  // Read-only memos and memos with nothing to undo get a beep instead, and the key counts as
  // handled either way.
  if (memo->document()->isUndoAvailable() && !memo->isReadOnly())
    memo->undo();
  else
    messages_.ErrorBeep();
  return true;
}
