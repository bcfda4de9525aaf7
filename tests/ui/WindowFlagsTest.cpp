// The window flags every form of the program asks the window system for, as
// shown: a caption and no boxes, a border that does not size and no size
// grip on every fixed form; the test window sizable, with a maximise box and
// nothing else. On Windows these flags become the window's styles.

#include <gtest/gtest.h>

#include <QDialog>
#include <QSizeGrip>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/Master.h"
#include "forms/Choice.h"
#include "forms/Leader.h"
#include "forms/Que.h"
#include "forms/Reg000.h"
#include "forms/RegShort.h"
#include "forms/Result.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"
#include "ui/MsgBox.h"

namespace {

constexpr std::int32_t kPassword = 4321;

// What every form needs to be made: a loaded bank, a stored protocol.
class TStation {
 public:
  TStation() : master(platform) {
    std::string bytes;
    EXPECT_TRUE(WriteBank(MakeSourceBank(2, 1), kPassword, bytes));
    master.BankFile = dir.File("t.tst");
    WriteFileBytes(master.BankFile, bytes);
    EXPECT_TRUE(master.Bank.Load(master.BankFile, kPassword));
    master.ProtFile = dir.File("001-002.p");
    master.Host = 1;
    master.User = 2;
    master.LogStep(kStepOver, kStepTest);
    TMemFile stored;
    stored.WriteInteger("Info", "Host", 1);
    stored.WriteInteger("Info", "User", 2);
    EXPECT_TRUE(SaveProtocol(stored, master.ProtFile, ProtocolKey));
  }

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

using TMake = std::function<std::unique_ptr<QDialog>(TStation&)>;

template <typename Form>
TMake Make() {
  return [](TStation& s) { return std::make_unique<Form>(s.master, s.messages); };
}

constexpr Qt::WindowFlags kNoBoxes =
    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint;

}  // namespace

TEST(FormFrame, EveryShownFormAsksForItsOwnBorderAndNoBoxes) {
  struct TCase {
    const char* form;
    TMake make;
    bool sizable;  // the test window
  } cases[] = {
      {"opening",
       [](TStation& s) {
         const QString dir = QString::fromStdString(s.dir.Path());
         return std::make_unique<TFM_Choice>(s.master, s.messages, s.platform, dir, dir);
       },
       false},
      {"full registration", Make<TFM_Reg000>(), false},
      {"school registration", Make<TFM_Reg001>(), false},
      {"faculty registration", Make<TFM_Reg002>(), false},
      {"firm registration", Make<TFM_Reg003>(), false},
      {"questionnaire page 1", Make<TFM_Que001>(), false},
      {"questionnaire page 2", Make<TFM_Que002>(), false},
      {"full result page", Make<TFM_Res000>(), false},
      {"short result page", Make<TFM_Res001>(), false},
      {"message box",
       [](TStation&) {
         return std::make_unique<TFM_MsgBox>(nullptr, QString::fromUtf8("Продолжить?"), 4 + 32);
       },
       false},
      {"test window", Make<TFM_Leader>(), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.form);
    TStation station;
    const std::unique_ptr<QDialog> form = c.make(station);
    ASSERT_TRUE(ShowActive(form.get()));
    // What the window system is asked for: the native window's flags.
    const Qt::WindowFlags flags = form->windowHandle()->flags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, c.sizable ? Qt::Window : Qt::Dialog);
    EXPECT_TRUE(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint));
    EXPECT_EQ(flags & kNoBoxes, Qt::WindowFlags());
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.sizable);
    // Qt adds a system menu to a window with a maximise box (a Windows
    // caption draws its boxes only with one); a fixed form has neither.
    if (!c.sizable) {
      EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    }
    EXPECT_EQ(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint), !c.sizable);
    EXPECT_EQ(form->windowFlags(), flags);
    // The size: fixed, or free from the smallest size up.
    EXPECT_EQ(form->minimumSize() == form->maximumSize(), !c.sizable);
    if (c.sizable) {
      EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    EXPECT_FALSE(form->isSizeGripEnabled());
    for (const QSizeGrip* grip : form->findChildren<QSizeGrip*>()) EXPECT_FALSE(grip->isVisible());
  }
}
