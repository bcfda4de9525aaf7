/*
 * Tests for the 24-bit bitmap encoder, the bitmap header check and the conversion of BMP, PNG and
 * JPEG files to a bitmap. Most cases build a small RGBA image with MakeImage, encode it and read
 * the result back with GetLe and PixelOf, which assume a 54-byte header and bottom-up rows in BGR
 * order. Damaged or unsupported files are checked both for the false result and for the reason
 * text that comes back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ToolTestKit.h"
#include "support/TestKit.h"
#include "toolkit/Bytes.h"
#include "toolkit/Picture.h"

namespace {

using TRgba = std::array<std::uint8_t, 4>;

// 3 x 2 pixels: the top row red, clear, half-clear black; the bottom row
// green, blue, half-clear blue. 3 pixels make 9 bytes a row, padded to 12.
TRgbaImage SmallImage() {
  // Indexed as pixels[y][x], so the first brace row is the top image row.
  const TRgba pixels[2][3] = {{{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 128}},
                              {{0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 128}}};
  return MakeImage(3, 2, [&](int x, int y) { return pixels[y][x]; });
}

}  // namespace

TEST(EncodeBitmap24, WritesTheHeadersOfA24BitBottomUpBitmap) {
  const std::string bmp = EncodeBitmap24(SmallImage());
  // 54 header bytes (14 of the file header plus 40 of the info header), then 2 rows of 9 pixel
  // bytes each padded to 12.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(GetLe(bmp, 2, 4), bmp.size());  // file size
  EXPECT_EQ(GetLe(bmp, 10, 4), 54u);        // pixels start
  EXPECT_EQ(GetLe(bmp, 14, 4), 40u);        // info header size
  EXPECT_EQ(GetLe(bmp, 18, 4), 3u);         // width
  EXPECT_EQ(GetLe(bmp, 22, 4), 2u);         // height, positive: bottom-up
  EXPECT_EQ(GetLe(bmp, 26, 2), 1u);         // planes
  EXPECT_EQ(GetLe(bmp, 28, 2), 24u);        // bits per pixel
  EXPECT_EQ(GetLe(bmp, 30, 4), 0u);         // no compression
  // 24 = 2 rows × 12, so the padding is counted in the pixel size.
  EXPECT_EQ(GetLe(bmp, 34, 4), 24u);        // pixel bytes
}

TEST(EncodeBitmap24, StoresRowsBottomUpInBgrOrderPaddedWithZeros) {
  const std::string bmp = EncodeBitmap24(SmallImage());
  ASSERT_EQ(bmp.size(), 78u);
  // The first stored row is the image's bottom row: green, blue, blue over white.
  const std::string bottom = bmp.substr(54, 12);
  // The bytes are B, G, R. Half-clear blue over white: blue stays 255, and green and red get 255 ×
  // (255 − 128) / 255 = 127 = 0x7F.
  EXPECT_EQ(bottom, std::string("\x00\xFF\x00"
                                "\xFF\x00\x00"
                                "\xFF\x7F\x7F"
                                "\0\0\0",
                                12));
  // Then the top row: red, clear (white), half-clear black (grey).
  const std::string top = bmp.substr(66, 12);
  // Clear over white gives all 0xFF. Half-clear black gives 0 × 128/255 + 255 × 127/255 = 127 in
  // each channel.
  EXPECT_EQ(top, std::string("\x00\x00\xFF"
                             "\xFF\xFF\xFF"
                             "\x7F\x7F\x7F"
                             "\0\0\0",
                             12));
}

// 4 pixels × 3 = 12 bytes, already a multiple of 4, so each row takes exactly 12 bytes.
TEST(EncodeBitmap24, RowsOfAMultipleOfFourBytesGetNoPadding) {
  const TRgbaImage image = MakeImage(4, 3, [](int x, int y) {
    // x × 60 reaches at most 180 and y × 100 at most 200, so both fit in a byte. Each pixel is
    // then unique and a swapped row or column would show.
    return TRgba{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 100), 7, 255};
  });
  const std::string bmp = EncodeBitmap24(image);
  ASSERT_EQ(bmp.size(), 54u + 3 * 12);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(PixelOf(bmp, x, y), (std::array<int, 3>{7, y * 100, x * 60}));
}

TEST(ReadBitmapInfo, AcceptsPlausibleBitmapsAndTellsTheirSize) {
  TBitmapInfo info;
  std::string why;
  ASSERT_TRUE(ReadBitmapInfo(MakeBitmap(5, 3, 1), info, why)) << why;
  EXPECT_EQ(info.Width, 5);
  EXPECT_EQ(info.Height, 3);
  EXPECT_EQ(info.Bits, 24);

  std::string topDown = MakeBitmap(5, 3, 1);
  // A negative height marks a top-down bitmap. The reader still reports its absolute value.
  PutInt32(topDown, 22, -3);
  ASSERT_TRUE(ReadBitmapInfo(topDown, info, why)) << why;
  EXPECT_EQ(info.Height, 3);
}

TEST(ReadBitmapInfo, RefusesImplausibleHeaders) {
  struct TCase {
    const char* name;
    std::function<void(std::string&)> spoil;
  };
  // Each case spoils one field of an otherwise valid 5 × 3 bitmap. The refusal must come with a
  // non-empty reason.
  const TCase cases[] = {
      {"no signature", [](std::string& b) { b[1] = 'X'; }},
      {"shorter than the headers", [](std::string& b) { b.resize(30); }},
      {"unknown header size", [](std::string& b) { PutInt32(b, 14, 41); }},
      {"header beyond the file",
       [](std::string& b) {
         // An info header size of 124 needs 14 + 124 = 138 bytes, more than the 100 left after the
         // resize.
         PutInt32(b, 14, 124);
         b.resize(100);
       }},
      {"zero width", [](std::string& b) { PutInt32(b, 18, 0); }},
      {"negative width", [](std::string& b) { PutInt32(b, 18, -5); }},
      {"zero height", [](std::string& b) { PutInt32(b, 22, 0); }},
      {"two planes", [](std::string& b) { b[26] = 2; }},
      {"7 bits per pixel", [](std::string& b) { b[28] = 7; }},
      {"JPEG inside", [](std::string& b) { PutInt32(b, 30, 4); }},
      {"run lengths at 24 bits", [](std::string& b) { PutInt32(b, 30, 1); }},
      {"pixels start inside the headers", [](std::string& b) { PutInt32(b, 10, 20); }},
      {"pixels start beyond the file", [](std::string& b) { PutInt32(b, 10, 5000); }},
      {"pixels cut short", [](std::string& b) { b.pop_back(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bmp = MakeBitmap(5, 3, 1);
    c.spoil(bmp);
    TBitmapInfo info;
    std::string why;
    EXPECT_FALSE(ReadBitmapInfo(bmp, info, why));
    EXPECT_FALSE(why.empty());
  }
}

// A file that is already a bitmap comes back byte for byte, with no re-encoding.
TEST(PictureToBitmap, TakesABitmapAsItIs) {
  const std::string original = MakeBitmap(6, 4, 9);
  std::string bmp, why;
  ASSERT_TRUE(PictureToBitmap(original, bmp, why)) << why;
  EXPECT_EQ(bmp, original);
}

TEST(PictureToBitmap, DecodesPngWithItsPixelsInPlace) {
  std::string bmp, why;
  ASSERT_TRUE(PictureToBitmap(EncodePng(SmallImage()), bmp, why)) << why;
  // A decoded PNG must match the direct encoding of the same image exactly, so its transparency is
  // flattened over white just as EncodeBitmap24 does it.
  EXPECT_EQ(bmp, EncodeBitmap24(SmallImage()));
  EXPECT_EQ(PixelOf(bmp, 0, 0), (std::array<int, 3>{0, 0, 255}));      // red, top left
  EXPECT_EQ(PixelOf(bmp, 1, 0), (std::array<int, 3>{255, 255, 255}));  // clear: white
  EXPECT_EQ(PixelOf(bmp, 0, 1), (std::array<int, 3>{0, 255, 0}));      // green, bottom left
}

TEST(PictureToBitmap, DecodesJpegToTheSameSize) {
  // 17 × 9 is not a multiple of the JPEG block sizes, so the edge blocks are partial. Only the
  // size is checked exactly.
  const TRgbaImage image = MakeImage(17, 9, [](int, int) { return TRgba{200, 40, 40, 255}; });
  std::string bmp, why;
  ASSERT_TRUE(PictureToBitmap(EncodeJpeg(image), bmp, why)) << why;
  TBitmapInfo info;
  ASSERT_TRUE(ReadBitmapInfo(bmp, info, why)) << why;
  EXPECT_EQ(info.Width, 17);
  EXPECT_EQ(info.Height, 9);
  EXPECT_EQ(info.Bits, 24);
  // JPEG is lossy, so the colour is compared within 8. Index 2 is red (200) because PixelOf
  // returns B, G, R.
  const std::array<int, 3> centre = PixelOf(bmp, 8, 4);  // lossy: near the colour
  EXPECT_NEAR(centre[0], 40, 8);
  EXPECT_NEAR(centre[1], 40, 8);
  EXPECT_NEAR(centre[2], 200, 8);
}

namespace {

// A PNG that declares 10000 x 10000 pixels: its bitmap would exceed what the
// program inflates, so it must be refused before it is decoded.
std::string HugePngHeader() {
  std::string png = "\x89PNG\r\n\x1A\n";
  png += std::string("\0\0\0\x0D", 4) + "IHDR";
  png += std::string("\0\0\x27\x10\0\0\x27\x10\x08\x06\0\0\0", 13);
  png += std::string(4, '\0');  // CRC, not checked by the decoder
  return png;
}

}  // namespace

TEST(PictureToBitmap, RefusesWhatItCannotTurnIntoABitmap) {
  // 40 bytes keep the PNG signature, so the file is recognised as PNG but its data is cut short.
  std::string brokenPng = EncodePng(SmallImage());
  brokenPng.resize(40);
  const struct {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"GIF", "GIF89a\x01\0\x01\0", "формат рисунка не распознан"},
      {"text", "hello", "формат рисунка не распознан"},
      {"PNG cut short", brokenPng, "рисунок повреждён"},
      {"PNG too large", HugePngHeader(), "слишком велик"},
      {"BMP cut short", MakeBitmap(5, 3, 1).substr(0, 60), "обрезаны"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bmp, why;
    EXPECT_FALSE(PictureToBitmap(c.file, bmp, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}
