// The test window's picture path: a bank's picture block inflated, read as a
// Windows bitmap and masked by the colour of its lower-left pixel.

#include "ui/Picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "storage/Packer.h"
#include "support/TestKit.h"

namespace {

std::string Block(std::string_view bitmap) {
  std::string block;
  EXPECT_TRUE(Compress(bitmap.data(), bitmap.size(), block));
  return block;
}

void PutLE(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// An 8-bit bitmap of a grey palette whose pixels are the run-length codes
// given (BI_RLE8).
std::string Rle8Bitmap(std::int32_t width, std::int32_t height, std::string_view codes) {
  std::vector<std::uint32_t> grey(256);
  for (std::uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  return BitmapFile(width, height, 8, 1, grey, codes);
}

}  // namespace

TEST(Picture, ShowsABitmapWithItsLowerLeftColourMasked) {
  const std::string bmp = MakeBitmap(10, 8, 3);
  TPicture picture;
  ASSERT_EQ(DecodePicture(Block(bmp), picture), TPictureStatus::kShown);
  ASSERT_EQ(picture.Image.size(), QSize(10, 8));
  const QImage mask = MaskOf(picture);
  ASSERT_EQ(mask.size(), QSize(10, 8));
  const QRgb clear = picture.Image.pixel(0, 7);
  EXPECT_EQ(picture.Clear, clear);
  int masked = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool same = picture.Image.pixel(x, y) == clear;
      EXPECT_EQ(mask.pixelIndex(x, y), same ? 1 : 0) << x << "," << y;
      masked += same;
    }
  }
  EXPECT_GT(masked, 0);
  EXPECT_LT(masked, 80);
}

// The mask is that of the lower-left pixel's colour as Qt makes it, at
// every width around a byte's end and for a palette picture as well as a
// 24-bit one.
TEST(Picture, MaskIsQtsOwnMaskOfTheLowerLeftColour) {
  struct Case {
    std::string Bitmap;
    const char* Name;
  };
  std::vector<Case> cases;
  for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 800})
    cases.push_back({MakeBitmap(width, 5, static_cast<std::uint8_t>(width)), "24-bit"});
  // Two lines of an 8-bit picture: 3 of colour 9, 6 of colour 4; then 9 of 9.
  cases.push_back({Rle8Bitmap(9, 2, std::string("\x03\x09\x06\x04\x00\x00\x09\x09\x00\x01", 10)),
                   "8-bit"});
  for (const Case& c : cases) {
    TPicture picture;
    ASSERT_EQ(DecodePicture(Block(c.Bitmap), picture), TPictureStatus::kShown) << c.Name;
    const QImage& image = picture.Image;
    const QImage qt = image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor);
    const QImage mask = MaskOf(picture);
    SCOPED_TRACE(testing::Message() << c.Name << " width " << image.width());
    ASSERT_EQ(mask.format(), qt.format());
    ASSERT_EQ(mask.size(), qt.size());
    EXPECT_EQ(mask.colorTable(), qt.colorTable());
    for (int y = 0; y < mask.height(); ++y) {
      const int whole = mask.width() / 8;
      EXPECT_EQ(std::memcmp(mask.constScanLine(y), qt.constScanLine(y), whole), 0) << "line " << y;
      for (int x = whole * 8; x < mask.width(); ++x)
        EXPECT_EQ(mask.pixelIndex(x, y), qt.pixelIndex(x, y)) << x << "," << y;
    }
  }
}

TEST(Picture, NoBlockOrOneThatDoesNotInflateShowsNothing) {
  TPicture picture;
  EXPECT_EQ(DecodePicture("", picture), TPictureStatus::kNone);
  EXPECT_EQ(DecodePicture("not a zlib stream", picture), TPictureStatus::kNone);
  EXPECT_TRUE(picture.Image.isNull());
  EXPECT_EQ(DecodePicture(Block("not a bitmap"), picture), TPictureStatus::kDamaged);
  EXPECT_EQ(DecodePicture(Block(""), picture), TPictureStatus::kDamaged);
  EXPECT_TRUE(picture.Image.isNull());
  EXPECT_TRUE(MaskOf(picture).isNull());
}

// Found by fuzzing: a 32-bit bitmap whose pixels lie past the end of the
// file decoded as a picture of whatever the memory held, and the colour of
// its lower-left pixel was not masked.
TEST(Picture, BitmapWhoseRowsLiePastTheEndIsDamaged) {
  static const unsigned char kFound[] = {0x42, 0x4d, 0x70, 0x42, 0x4d, 0xff, 0xff, 0xff, 0xff,
                                         0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x72,
                                         0x6e, 0x00, 0x02, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00,
                                         0x00, 0x00, 0x43, 0x06, 0x09, 0x0c, 0x42};
  TPicture picture;
  EXPECT_EQ(
      DecodePicture(Block(std::string_view(reinterpret_cast<const char*>(kFound), sizeof kFound)),
                    picture),
      TPictureStatus::kDamaged);

  const std::string padded = MakeBitmap(10, 8, 3);  // rows of 30 bytes and 2 of padding
  EXPECT_EQ(DecodePicture(Block(padded.substr(0, padded.size() - 3)), picture),
            TPictureStatus::kDamaged);

  const std::string whole = MakeBitmap(20, 10, 5);
  EXPECT_EQ(DecodePicture(Block(whole), picture), TPictureStatus::kShown);
  EXPECT_EQ(DecodePicture(Block(whole.substr(0, whole.size() - 1)), picture),
            TPictureStatus::kDamaged);
  EXPECT_EQ(DecodePicture(Block(whole.substr(0, 60)), picture), TPictureStatus::kDamaged);
}

TEST(Picture, DimensionsBeyondTheLimitAreRefusedBeforeDecoding) {
  const std::string end("\0\x01", 2);
  EXPECT_TRUE(BitmapFits(Rle8Bitmap(4096, 4096, end)));
  EXPECT_FALSE(BitmapFits(Rle8Bitmap(4097, 4096, end)));
  EXPECT_FALSE(BitmapFits(Rle8Bitmap(65536, 65536, end)));
  EXPECT_TRUE(BitmapFits(Rle8Bitmap(16, -16, end)));  // rows from the top
  EXPECT_FALSE(BitmapFits(Rle8Bitmap(0, 16, end)));
  EXPECT_FALSE(BitmapFits(Rle8Bitmap(-16, 16, end)));
  EXPECT_FALSE(BitmapFits(Rle8Bitmap(16, INT32_MIN, end)));
  TPicture picture;
  EXPECT_EQ(DecodePicture(Block(Rle8Bitmap(8192, 8192, end)), picture), TPictureStatus::kDamaged);
  EXPECT_TRUE(picture.Image.isNull());
}

// Run-length codes may stop before the last row: the pixels they skip are
// colour 0, never what the memory held before.
TEST(Picture, PixelsThatRunLengthCodesSkipAreColourZero) {
  const std::string codes("\x02\x05\x00\x01", 4);  // two pixels of colour 5, then the end
  const std::string block = Block(Rle8Bitmap(64, 64, codes));
  for (int round = 0; round < 3; ++round) {
    // Memory just freed, full of a colour, is what an allocation gets next.
    {
      const auto used = std::make_unique<unsigned char[]>(64 * 64);
      std::memset(used.get(), 0xAB, 64 * 64);
    }
    TPicture picture;
    ASSERT_EQ(DecodePicture(block, picture), TPictureStatus::kShown);
    int coloured = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) coloured += picture.Image.pixelIndex(x, y) != 0;
    EXPECT_EQ(coloured, 2);
    EXPECT_EQ(picture.Image.pixelIndex(0, 63), 5);
    EXPECT_EQ(picture.Image.pixelIndex(1, 63), 5);
  }
}

TEST(Picture, CoreHeaderSizesPastTheSignedRangeAreRefused) {
  std::string bmp = "BM";
  PutLE(bmp, 14 + 12 + 6 + 4, 4);
  PutLE(bmp, 0, 4);
  PutLE(bmp, 14 + 12 + 6, 4);
  PutLE(bmp, 12, 4);
  PutLE(bmp, 1, 2);  // width
  PutLE(bmp, 1, 2);  // height
  PutLE(bmp, 1, 2);
  PutLE(bmp, 1, 2);  // one bit a pixel: two palette entries of three bytes
  bmp += std::string("\0\0\0\xff\xff\xff", 6);
  bmp += std::string("\x80\0\0\0", 4);
  EXPECT_TRUE(BitmapFits(bmp));
  TPicture picture;
  EXPECT_EQ(DecodePicture(Block(bmp), picture), TPictureStatus::kShown);
  bmp[20] = '\xFF';  // height 0x80FF: negative to a signed reader
  bmp[21] = '\x80';
  EXPECT_FALSE(BitmapFits(bmp));
}

// Some writers leave out the padding of the last row; the decoder drops a
// row that the file cuts short, so without it the top row would be blank.
TEST(Picture, LastRowWithoutItsPaddingIsShownWhole) {
  const std::string bmp = MakeBitmap(10, 8, 3);  // rows of 30 bytes and 2 of padding
  TPicture whole, cut;
  ASSERT_EQ(DecodePicture(Block(bmp), whole), TPictureStatus::kShown);
  for (std::size_t missing : {1u, 2u}) {
    SCOPED_TRACE(missing);
    ASSERT_EQ(DecodePicture(Block(bmp.substr(0, bmp.size() - missing)), cut),
              TPictureStatus::kShown);
    EXPECT_EQ(cut.Image, whole.Image);
    EXPECT_EQ(MaskOf(cut), MaskOf(whole));
  }
}

// The test window inflates every picture into the same buffer: what the
// buffer held for the picture before must not show in the next, not even in
// the padding a cut-short last row gets.
TEST(Picture, ReusedBitmapBufferGivesWhatAFreshOneGives) {
  const std::string large = MakeBitmap(64, 40, 0xAB);
  const std::string whole = MakeBitmap(10, 8, 3);
  const std::string cut = whole.substr(0, whole.size() - 2);
  const std::string blocks[] = {Block(large), Block(cut), Block("not a bitmap"), "",
                                Block(MakeBitmap(33, 5, 7)), Block(cut)};
  std::string buffer;
  for (const std::string& block : blocks) {
    TPicture reused, fresh;
    const TPictureStatus status = DecodePicture(block, fresh);
    EXPECT_EQ(DecodePicture(block, reused, buffer), status);
    EXPECT_EQ(reused.Image, fresh.Image);
    EXPECT_EQ(reused.Clear, fresh.Clear);
  }
}
