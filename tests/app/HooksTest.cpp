/*
 * Tests the application's hooks with a recording message service and the fake platform. A program
 * error thrown in a click becomes a message box while the form stays usable, and Alt-Insert and
 * Alt-Delete switch keyboard layouts on release. A click on a window blocked by a modal box is
 * handled by beeping. The fixture installs the hooks before each test and removes them after.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "app/KemApplication.h"
#include "base/ProgramError.h"
#include "platform/fake/FakePlatform.h"
#include "support/QtKit.h"
#include "ui/KemBtn.h"
#include "ui/Messages.h"
#include "ui/ModalForm.h"

namespace {

class TRecordedMessages : public TMessages {
 public:
  // Records each box as text|flags; and answers yes, so no real window opens.
  int ShowMsgBox(const QString& text, int flags) override {
    shown += text + "|" + QString::number(flags) + ";";
    return kResultYes;
  }
  bool ErrorBeep() override { return true; }
  QString shown;
};

TKemApplication& App() { return *static_cast<TKemApplication*>(qApp); }

class HooksTest : public ::testing::Test {
 protected:
  HooksTest() { App().InstallHooks(&messages, &platform); }
  ~HooksTest() override { App().InstallHooks(nullptr, nullptr); }

  TRecordedMessages messages;
  TFakePlatform platform;
};

}  // namespace

TEST_F(HooksTest, ProgramErrorInAClickIsShownAndTheFormStaysOpen) {
  TModalForm form;
  auto* button = new TKemBtn(QString::fromUtf8("Далее"), &form);
  QObject::connect(button, &QPushButton::clicked,
                   [] { throw EProgramError("Недопустимое значение."); });
  ASSERT_TRUE(ShowActive(&form));
  QTest::mouseClick(button, Qt::LeftButton);
  // Flags 16 are the error picture with the single yes button.
  EXPECT_EQ(messages.shown, QString::fromUtf8("Недопустимое значение.|16;"));
  EXPECT_TRUE(form.isVisible());
  // The button must not stay pressed once the exception has left the click.
  EXPECT_FALSE(button->isDown());
  // The form goes on working after the error.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(messages.shown.count(QString::fromUtf8("Недопустимое")), 2);
}

TEST_F(HooksTest, LayoutHotKeysActOnReleaseWithAltAlone) {
  TModalForm form;
  ASSERT_TRUE(ShowActive(&form));
  QWindow* window = form.windowHandle();
  platform.layouts = {"00000409", "00000419"};
  platform.activeLayout = 0;

  QTest::keyPress(window, Qt::Key_Insert, Qt::AltModifier);
  EXPECT_EQ(platform.activeLayout, 0u) << "acted on the press";
  QTest::keyRelease(window, Qt::Key_Insert, Qt::AltModifier);
  EXPECT_EQ(platform.activeLayout, 1u);

  // Delete with Shift or Ctrl added, or with no modifier, changes nothing; only Alt alone counts.
  for (Qt::KeyboardModifiers mods :
       {Qt::AltModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::ControlModifier,
        Qt::KeyboardModifiers(Qt::NoModifier)}) {
    QTest::keyRelease(window, Qt::Key_Delete, mods);
    EXPECT_EQ(platform.activeLayout, 1u);
  }
  QTest::keyRelease(window, Qt::Key_Delete, Qt::AltModifier);
  EXPECT_EQ(platform.activeLayout, 0u);
  EXPECT_EQ(platform.beeps, 0);

  // With only this layout, the one Insert asks for cannot be found, so the switch beeps instead.
  platform.layouts = {"00000409"};
  QTest::keyRelease(window, Qt::Key_Insert, Qt::AltModifier);
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(HooksTest, ClickBehindAModalBoxBeepsOrRaisesTheBox) {
  TModalForm form;
  ASSERT_TRUE(ShowActive(&form));
  bool handled = false, beeped = false;
  // The callback runs while box.exec() blocks: a click on the form behind is handled with one
  // message beep, one on the box itself is not, and then the box is closed.
  WhenModal([&](QWidget* box) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    handled = HandleBlockedClick(form.windowHandle(), platform);
    beeped = platform.messageBeeps == 1;
    EXPECT_FALSE(HandleBlockedClick(box->windowHandle(), platform));
    static_cast<TModalForm*>(box)->SetModalResult(1);
  });
  TModalForm box(&form);
  box.exec();
  EXPECT_TRUE(handled);
  EXPECT_TRUE(beeped);
  EXPECT_FALSE(HandleBlockedClick(form.windowHandle(), platform)) << "no modal window now";
}
