#include "MsgBox.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <functional>

#include "KemBtn.h"
#include "Style.h"
#include "platform/Platform.h"

namespace {

// The layout's measures, in pixels.
constexpr int kMargin = 9;
constexpr int kPictureSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonGap = 10;
constexpr int kButtonTop = 51;

// Flag word fields.
constexpr int kButtonsMask = 0x0F;
constexpr int kPictureMask = 0xF0;
constexpr int kFocusMask = 0xF00;
constexpr int kYesNoCancel = 3;
constexpr int kYesNo = 4;
constexpr int kPictureError = 16;
constexpr int kPictureQuestion = 32;
constexpr int kPictureInformation = 64;
constexpr int kFocusSecond = 256;
constexpr int kFocusThird = 512;

const QColor kShadow{0, 0, 0, 70};
const QColor kBlue{0, 0, 255};
const QColor kRed{255, 0, 0};

// A 32 x 32 picture on a transparent background.
QPixmap DrawPicture(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(kPictureSize, kPictureSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return pixmap;
}

// A white shape with a black outline and a soft shadow down and right.
void DrawOutlined(QPainter& p, const QPainterPath& shape, const QColor& fill,
                  const QColor& outline) {
  p.fillPath(shape.translated(1.5, 1.5), kShadow);
  p.setPen(QPen(outline, 1));
  p.setBrush(fill);
  p.drawPath(shape);
}

// A speech bubble: an ellipse over the upper part with a tail to the lower left.
QPainterPath Bubble() {
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(0.5, 0.5, 29.5, 23.5));
  QPainterPath tail;
  tail.addPolygon(QPolygonF({{7.5, 19.0}, {4.5, 29.5}, {15.5, 22.0}}));
  tail.closeSubpath();
  return ellipse.united(tail).simplified();
}

QPixmap InformationPicture() {
  return DrawPicture([](QPainter& p) {
    DrawOutlined(p, Bubble(), Qt::white, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(15.25, 5.5), 2.0, 2.0);
    p.drawRect(QRectF(13.75, 9.0, 3.0, 10.5));  // stem
    p.drawRect(QRectF(12.0, 9.0, 2.0, 1.5));    // upper serif
    p.drawRect(QRectF(12.0, 18.5, 6.5, 1.5));   // foot
  });
}

QPixmap QuestionPicture() {
  return DrawPicture([](QPainter& p) {
    DrawOutlined(p, Bubble(), Qt::white, Qt::black);
    QPainterPath hook;
    const QRectF bow(11.25, 4.0, 8.0, 8.0);
    hook.arcMoveTo(bow, 160);
    hook.arcTo(bow, 160, -220);
    hook.lineTo(15.25, 14.0);
    hook.lineTo(15.25, 16.0);
    p.setPen(QPen(kBlue, 2.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(15.25, 19.25), 1.8, 1.8);
  });
}

QPixmap ErrorPicture() {
  return DrawPicture([](QPainter& p) {
    QPainterPath disc;
    disc.addEllipse(QRectF(0.5, 0.5, 29.5, 29.5));
    DrawOutlined(p, disc, kRed, kMaroon);
    p.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(21.0, 21.0));
    p.drawLine(QPointF(21.0, 9.5), QPointF(9.5, 21.0));
  });
}

QLabel* AddPicture(QWidget* parent, const char* name, const QPixmap& pixmap) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setGeometry(kMargin, kMargin, kPictureSize, kPictureSize);
  picture->setPixmap(pixmap);
  picture->hide();
  return picture;
}

}  // namespace

TFM_MsgBox::TFM_MsgBox(QWidget* parent, const QString& text, int flags) : TModalForm(parent) {
  BuildLayout();
  ShowPicture(flags);
  ShowButtons(flags);
  FocusButton(flags);
  FitLabel(text);
  FitHeight();
  FitWidth();
  PlaceButtons();
  SetButtonRoles();
  SetClientSize(clientWidth_, clientHeight_);
}

void TFM_MsgBox::BuildLayout() {
  setWindowTitle(QString::fromUtf8(kAppTitle));
  IM_Infor = AddPicture(this, "IM_Infor", InformationPicture());
  IM_Quest = AddPicture(this, "IM_Quest", QuestionPicture());
  IM_Error = AddPicture(this, "IM_Error", ErrorPicture());
  LL_Msg = new QLabel(QString::fromUtf8("Сообщение"), this);
  LL_Msg->setObjectName("LL_Msg");
  LL_Msg->setTextFormat(Qt::PlainText);
  LL_Msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LL_Msg->setGeometry(51, kMargin, 203, 13);
  QPalette navy = LL_Msg->palette();
  navy.setColor(QPalette::WindowText, kNavy);
  LL_Msg->setPalette(navy);
  BN_1 = AddButton("BN_1", QString::fromUtf8("Да"), 9, kResultYes);
  BN_1->SetCaptionColor(kGreen);
  BN_2 = AddButton("BN_2", QString::fromUtf8("Нет"), 94, kResultNo);
  BN_2->SetCaptionColor(kMaroon);
  BN_3 = AddButton("BN_3", QString::fromUtf8("Отмена"), 179, kResultCancel);
}

TKemBtn* TFM_MsgBox::AddButton(const char* name, const QString& caption, int left, int result) {
  auto* button = new TKemBtn(caption, this);
  button->setObjectName(name);
  button->move(left, kButtonTop);
  button->SetModalResult(result);
  button->SetCancel(true);
  return button;
}

void TFM_MsgBox::ShowPicture(int flags) {
  switch (flags & kPictureMask) {
    case kPictureError:
      IM_Error->show();
      break;
    case kPictureQuestion:
      IM_Quest->show();
      break;
    case kPictureInformation:
      IM_Infor->show();
      break;
  }
}

void TFM_MsgBox::ShowButtons(int flags) {
  const int buttons = flags & kButtonsMask;
  BN_2->setVisible(buttons == kYesNoCancel || buttons == kYesNo);
  BN_3->setVisible(buttons == kYesNoCancel);
}

void TFM_MsgBox::FocusButton(int flags) {
  TKemBtn* active = BN_1;
  const int focus = flags & kFocusMask;
  if (focus == kFocusSecond && !BN_2->isHidden()) active = BN_2;
  if (focus == kFocusThird && !BN_3->isHidden()) active = BN_3;
  active->setFocus();
}

// A text without line feeds wraps within the label's width and grows
// downwards; a text with line feeds keeps its lines and the label takes the
// size of the whole text. A single word wider than the label widens it, so
// that no text is ever cut off.
void TFM_MsgBox::FitLabel(const QString& text) {
  const bool wrap = !text.contains(QLatin1Char('\n'));
  LL_Msg->setWordWrap(wrap);
  LL_Msg->setText(text);
  if (!wrap) {
    LL_Msg->resize(LL_Msg->sizeHint());
    return;
  }
  const int width = std::max(LL_Msg->width(), LL_Msg->minimumSizeHint().width());
  LL_Msg->resize(width, LL_Msg->heightForWidth(width));
}

// A tall text grows the box and pushes the buttons down; a short one stands
// centred beside the picture.
void TFM_MsgBox::FitHeight() {
  const int d = LL_Msg->height() - IM_Infor->height();
  if (d > 0) {
    clientHeight_ += d;
    for (TKemBtn* button : {BN_1, BN_2, BN_3}) button->move(button->x(), button->y() + d);
  } else {
    LL_Msg->move(LL_Msg->x(), LL_Msg->y() + (-d) / 2);
  }
}

// A wide text widens the box, keeping a margin right of it.
void TFM_MsgBox::FitWidth() {
  const int e = LL_Msg->x() + LL_Msg->width() + kMargin - clientWidth_;
  if (e > 0) clientWidth_ += e;
}

int TFM_MsgBox::VisibleButtons() const { return 1 + !BN_2->isHidden() + !BN_3->isHidden(); }

// The visible buttons stand centred in one row, 10 pixels apart.
void TFM_MsgBox::PlaceButtons() {
  const int n = VisibleButtons();
  const int first = (clientWidth_ - n * kButtonWidth - (n - 1) * kButtonGap) / 2;
  const int step = kButtonWidth + kButtonGap;
  BN_1->move(first, BN_1->y());
  BN_2->move(first + step, BN_2->y());
  BN_3->move(first + (n - 1) * step, BN_3->y());
}

// Escape presses the last visible button: the ones before it stop being
// cancel buttons. A lone "Да" only acknowledges, in the form's text colour.
void TFM_MsgBox::SetButtonRoles() {
  const int n = VisibleButtons();
  if (n == 1) BN_1->SetCaptionColor(QColor());
  if (n > 1) BN_1->SetCancel(false);
  if (n > 2) BN_2->SetCancel(false);
}

TMsgBoxService::TMsgBoxService(TPlatform& platform, QWidget* parent)
    : platform_(platform), parent_(parent) {}

int TMsgBoxService::ShowMsgBox(const QString& text, int flags) {
  // A parent may destroy the box while it is shown: the pointer then clears
  // itself, and the guard deletes a box still alive on every way out.
  QPointer<TFM_MsgBox> box = new TFM_MsgBox(parent_, text, flags);
  const auto destroy = qScopeGuard([&box] { delete box.data(); });
  ErrorBeep();
  return box->exec();
}

bool TMsgBoxService::ErrorBeep() {
  if (platform_.VersionWord() < 0) {
    platform_.MessageBeep();
    return true;
  }
  return platform_.Beep();
}
