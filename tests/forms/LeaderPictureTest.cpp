// The test window shows each picture exactly as QPixmap::setMask with the
// decoded picture's mask makes it, whichever way the window gets there: the
// quick way for 32-bit RGB pictures, setMask itself for the others.

#include <gtest/gtest.h>

#include <QBitmap>
#include <QLabel>
#include <QPixmap>

#include "forms/Leader.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Packer.h"
#include "support/FormKit.h"
#include "support/TestKit.h"
#include "ui/Picture.h"

namespace {

constexpr std::int32_t kPassword = 778;

// An 8-bit bitmap file with a 4-colour palette: stripes of the colours, the
// lower-left pixel of colour 2.
std::string MakePalettedBitmap(int width, int height) {
  const int stride = (width + 3) / 4 * 4;
  std::string pixels(static_cast<std::size_t>(stride * height), '\0');
  for (int y = 0; y < height; ++y)  // rows from the bottom
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y * stride + x)] =
          static_cast<char>(y == 0 && x == 0 ? 2 : (x / 5 + y / 3) % 4);
  return BitmapFile(width, height, 8, 0, {0x00FFFFFF, 0x00000000, 0x00336699, 0x00CC2200}, pixels);
}

// The picture of a bitmap file as the mask of its decoded picture makes it.
QImage Masked(const std::string& bmp) {
  std::string block;
  EXPECT_TRUE(Compress(bmp.data(), bmp.size(), block));
  TPicture picture;
  EXPECT_EQ(DecodePicture(block, picture), TPictureStatus::kShown);
  QPixmap pixmap = QPixmap::fromImage(picture.Image);
  pixmap.setMask(QBitmap::fromImage(MaskOf(picture)));
  return pixmap.toImage();
}

}  // namespace

TEST(LeaderPicture, EveryPictureIsWhatTheMaskOfItsLowerLeftColourMakes) {
  TBank source = MakeSourceBank(3, 1);
  source.Exchange = 0;
  source.MaxiTime = 0;
  source.Director = MakeBitmap(123, 45, 9);
  source.Tasks[0].Variants[0].Picture = MakeBitmap(301, 207, 40);  // 24-bit, odd sizes
  source.Tasks[1].Variants[0].Picture = MakePalettedBitmap(97, 61);
  source.Tasks[2].Variants[0].Picture = MakeBitmap(800, 1100, 200);  // a full page
  std::string bytes;
  ASSERT_TRUE(WriteBank(source, kPassword, bytes));

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master(platform);
  master.BankFile = dir.File("p.tst");
  WriteFileBytes(master.BankFile, bytes);
  ASSERT_TRUE(master.Bank.Load(master.BankFile, kPassword));
  master.ProtFile = dir.File("005-017.p");
  master.Host = 5;
  master.User = 17;
  master.LogStep(kStepOver, kStepTest);

  TFM_Leader form(master, messages);
  auto* picture = form.findChild<QLabel*>("IM_Task");
  const QImage director = Masked(source.Director);
  EXPECT_EQ(picture->pixmap().toImage(), director);
  EXPECT_EQ(picture->pixmap().toImage().format(), director.format());
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
    const QImage expected =
        Masked(source.Tasks[static_cast<std::size_t>(k - 1)].Variants[0].Picture);
    const QImage shown = picture->pixmap().toImage();
    EXPECT_EQ(shown.format(), expected.format());
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
    EXPECT_EQ(picture->size(), expected.size() + QSize(8, 8));
    EXPECT_TRUE(picture->pixmap().hasAlpha());
  }
}
