#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/Backdrop.h"
#include "support/QtKit.h"
#include "ui/KemBtn.h"
#include "ui/ModalForm.h"
#include "ui/Style.h"

namespace {

// A form as the program's forms are made: an edit, "Далее" as the default
// button and "Выход" as the cancel button with result 2.
class TSampleForm : public TModalForm {
 public:
  TSampleForm() {
    SetClientSize(200, 100);
    edit = new QLineEdit(this);
    edit->setObjectName("ET_Text");
    edit->setGeometry(10, 10, 180, 20);
    accept = new TKemBtn(QString::fromUtf8("Далее"), this);
    accept->setObjectName("BN_Accept");
    accept->move(10, 60);
    accept->SetCaptionColor(kGreen);
    cancel = new TKemBtn(QString::fromUtf8("Выход"), this);
    cancel->setObjectName("BN_Cancel");
    cancel->move(110, 60);
    cancel->SetCaptionColor(kMaroon);
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    SetDefaultButton(accept);
  }

  bool FormKeyDown(QKeyEvent* event) override {
    keysSeen += event->text();
    return event->key() == Qt::Key_F5;  // consumed: the edit never sees it
  }

  QLineEdit* edit;
  TKemBtn* accept;
  TKemBtn* cancel;
  QString keysSeen;
};

QImage Render(QWidget* w) {
  QImage image(w->size(), QImage::Format_RGB32);
  w->render(&image);
  return image;
}

}  // namespace

TEST(ModalForm, OffersNoSystemMeansOfClosing) {
  TSampleForm form;
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Зоркан"));
  EXPECT_EQ(form.size(), QSize(200, 100));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(ModalForm, CloseRequestsAndRejectLeaveItOpen) {
  TSampleForm form;
  bool stillOpen = false;
  WhenModal([&](QWidget* modal) {
    QCloseEvent close;
    QApplication::sendEvent(modal, &close);
    form.reject();
    QApplication::processEvents();
    stillOpen = modal->isVisible() && modal == &form;
    form.cancel->click();
  });
  EXPECT_EQ(form.exec(), 2);
  EXPECT_TRUE(stillOpen);
}

TEST(ModalForm, EscapePressesTheFirstVisibleCancelButton) {
  TSampleForm form;
  auto* second = new TKemBtn("2", &form);
  second->SetCancel(true);
  second->SetModalResult(7);
  form.cancel->hide();
  WhenModal([&](QWidget*) { QTest::keyClick(form.edit, Qt::Key_Escape); });
  EXPECT_EQ(form.exec(), 7);
}

TEST(ModalForm, EnterPressesTheFocusedButtonOrElseTheDefault) {
  TSampleForm form;
  QSignalSpy accepted(form.accept, &QPushButton::clicked);
  ASSERT_TRUE(ShowActive(&form));
  form.edit->setFocus();
  QTest::keyClick(form.edit, Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_TRUE(form.edit->text().isEmpty());

  bool closedByCancel = false;
  QObject::connect(&form, &QDialog::finished, [&](int r) { closedByCancel = r == 2; });
  form.cancel->setFocus();
  QTest::keyClick(form.cancel, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(closedByCancel);
  EXPECT_EQ(accepted.count(), 1);
}

TEST(ModalForm, SeesEveryKeyBeforeTheFocusedControl) {
  TSampleForm form;
  ASSERT_TRUE(ShowActive(&form));
  form.edit->setFocus();
  QTest::keyClicks(form.edit, "ab");
  QTest::keyClick(form.edit, Qt::Key_F5);
  EXPECT_EQ(form.keysSeen, "ab");
  EXPECT_EQ(form.edit->text(), "ab");
  TypeText(form.edit, QString::fromUtf8("яЁ"));
  EXPECT_EQ(form.keysSeen, QString::fromUtf8("abяЁ"));
}

// What the window system delivers for two clicks at one place: the second
// of a quick pair comes as a double click, which is no press (the first has
// moved the form on), while a second click after the double-click time is.
TEST(TKemBtn, SecondHalfOfADoubleClickIsNoPress) {
  struct TCase {
    const char* what;
    QEvent::Type second;
    int clicks;
  } cases[] = {
      {"a double click", QEvent::MouseButtonDblClick, 1},
      {"two separate clicks", QEvent::MouseButtonPress, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSampleForm form;
    form.SetDefaultButton(nullptr);
    ASSERT_TRUE(ShowActive(&form));
    QSignalSpy clicks(form.accept, &QPushButton::clicked);
    const QPointF at(37, 12);
    const QPointF global = form.accept->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, c.second,
                              QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held =
          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
      QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(form.accept, &event);
    }
    EXPECT_EQ(clicks.count(), c.clicks);
  }
}

TEST(TKemBtn, PaintsOnePixelEdgeCaptionColourAndFocusFrame) {
  TSampleForm form;
  ASSERT_TRUE(ShowActive(&form));
  TKemBtn* b = form.accept;
  const QPalette& pal = b->palette();
  const QRgb light = pal.color(QPalette::Light).rgb();
  const QRgb dark = pal.color(QPalette::Dark).rgb();
  const QRgb face = pal.color(QPalette::Button).rgb();

  b->clearFocus();
  QImage up = Render(b);
  EXPECT_EQ(up.pixel(0, 0), light);
  EXPECT_EQ(up.pixel(74, 24), dark);
  EXPECT_EQ(up.pixel(1, 1), face);  // the edge is one pixel wide
  EXPECT_EQ(up.pixel(3, 12), face);

  b->setDown(true);
  QImage down = Render(b);
  EXPECT_EQ(down.pixel(0, 0), dark);
  EXPECT_EQ(down.pixel(74, 24), light);
  b->setDown(false);

  b->setFocus();
  QImage focused = Render(b);
  // The dotted frame stands three pixels inside, in the caption's colour.
  int green = 0;
  for (int x = 3; x <= 71; ++x) green += focused.pixel(x, 3) == kGreen.rgb();
  EXPECT_GT(green, 30);
  EXPECT_LT(green, 40);
}

TEST(TKemBtn, DisabledCaptionIsEngravedAndCannotBePressed) {
  TSampleForm form;
  ASSERT_TRUE(ShowActive(&form));
  form.accept->setEnabled(false);
  const QImage image = Render(form.accept);
  const QRgb light = form.accept->palette().color(QPalette::Light).rgb();
  int lightInside = 0, green = 0;
  for (int y = 4; y < 21; ++y)
    for (int x = 4; x < 71; ++x) {
      lightInside += image.pixel(x, y) == light;
      green += image.pixel(x, y) == kGreen.rgb();
    }
  EXPECT_GT(lightInside, 5);
  EXPECT_EQ(green, 0);
  QSignalSpy clicks(form.accept, &QPushButton::clicked);
  QTest::mouseClick(form.accept, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
}

TEST(ModalForm, ComesBackWhenMinimised) {
  TSampleForm form;
  ASSERT_TRUE(ShowActive(&form));
  form.setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY(!(form.windowState() & Qt::WindowMinimized));
  EXPECT_TRUE(form.isVisible());
}

// A compositor that places windows itself centres an owned window on its
// owner: a fixed form shown without an owner takes the program's backdrop
// (a shown top-level window named as the backdrop) for its owner; a
// sizable window, a form that has an owner, and any form while no backdrop
// is shown keep their own.
TEST(ModalForm, FixedFormWithoutOwnerStandsOnTheShownBackdrop) {
  struct TCase {
    const char* what;
    bool backdropShown, fixed, owned, onBackdrop;
  } cases[] = {
      {"a fixed form", true, true, false, true},
      {"a sizable form", true, false, false, false},
      {"a fixed form with an owner", true, true, true, false},
      {"a fixed form, the backdrop hidden", false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget backdrop;
    backdrop.setObjectName(QString::fromLatin1(kBackdropName));
    backdrop.resize(640, 480);
    if (c.backdropShown) backdrop.show();
    QWidget owner;
    owner.show();
    auto form = std::make_unique<TSampleForm>();
    if (!c.fixed) form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (c.owned) form->setParent(&owner, form->windowFlags());
    ASSERT_TRUE(ShowActive(form.get()));
    const QWidget* expected = c.onBackdrop ? &backdrop : c.owned ? &owner : nullptr;
    EXPECT_EQ(form->parentWidget(), expected);
    EXPECT_EQ(form->windowHandle()->transientParent(),
              expected != nullptr ? expected->windowHandle() : nullptr);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->windowFlags(), TModalForm::kFixedFormFlags);
    form.reset();  // before the windows it may stand on
  }
}
