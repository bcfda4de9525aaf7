#include "forms/Leader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

constexpr std::int32_t kPassword = 777;

// A bank of three tasks of weight 1, one variant each: options (3 of them,
// key 2), check boxes (5, key 135) and a free answer of digits (key -12).
TBank ThreeTasks() {
  TBank bank = MakeSourceBank(3, 1);
  bank.Comment = Cp("Проба");
  bank.Exchange = 0;
  bank.MaxiTime = 30;
  const struct {
    std::int32_t sort, type;
    const char* answer;
  } kinds[] = {{0, 2, "2"}, {1, 0, "135"}, {2, 4, "-12"}};
  for (int t = 0; t < 3; ++t) {
    bank.Tasks[t].Choice = 0;
    bank.Tasks[t].Weight = 1;
    TQues& q = bank.Tasks[t].Variants[0];
    q.SortID = kinds[t].sort;
    q.TypeID = kinds[t].type;
    q.Answer = kinds[t].answer;
    q.Picture = MakeBitmap(300, 200, static_cast<std::uint8_t>(40 + t));
  }
  return bank;
}

class LeaderTest : public ::testing::Test {
 protected:
  LeaderTest() : master(platform) {
    std::string bytes;
    EXPECT_TRUE(WriteBank(ThreeTasks(), kPassword, bytes));
    master.BankFile = dir.File("t.tst");
    WriteFileBytes(master.BankFile, bytes);
    EXPECT_TRUE(master.Bank.Load(master.BankFile, kPassword));
    master.ProtFile = dir.File("005-017.p");
    master.Host = 5;
    master.User = 17;
    master.LogStep(kStepOver, kStepTest);
  }

  std::string Clip(int k, const char* key) {
    return master.Store.ReadString(QString::asprintf("Clip_%.3d", k).toStdString(), key, "-");
  }

  TTempDir dir;
  FakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

}  // namespace

TEST_F(LeaderTest, OpensOnTheInstructionPageWithItsPicture) {
  TFM_Leader form(master, messages);
  EXPECT_FALSE(form.Finished());
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Тест - Инструкция"));
  auto* picture = form.findChild<QLabel*>("IM_Task");
  EXPECT_EQ(picture->size(), QSize(48, 38));  // the 40 x 30 bitmap and 4 pixels round it
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_EQ(master.Store.ReadInteger("Clip_000", "Access", 0), 1);
}

TEST_F(LeaderTest, PictureIsDrawnWithItsLowerLeftColourTransparent) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  auto* picture = form.findChild<QLabel*>("IM_Task");
  const QImage shown = picture->grab().toImage();
  // MakeBitmap(40, 30, 1): pixels of byte 0x01, every seventh diagonal white;
  // the lower-left pixel is 0x01, so the dark pixels vanish and the white
  // diagonals stand on the window colour.
  int dark = 0, white = 0;
  for (int y = 4; y < 34; ++y)
    for (int x = 4; x < 44; ++x) {
      const QColor c = shown.pixelColor(x, y);
      dark += c.red() < 16;
      white += c == Qt::white;
    }
  EXPECT_EQ(dark, 0);
  EXPECT_GT(white, 100);
}
