/*
 * Makes every picture of a bank a Windows bitmap. A BMP is checked by reading its headers and is
 * kept byte for byte; a PNG or JPEG is decoded by stb_image into RGBA and written out as a 24-bit
 * BMP laid over white. Sizes are bounded before any large buffer exists: the input is capped, and
 * the decoded image's BMP size is worked out from its dimensions before pixels are decoded.
 */
#include "Picture.h"

#include <cstdlib>
#include <memory>

#include "Bytes.h"
#include "storage/Packer.h"

// The decoder for PNG and JPEG; its implementation lives in this file only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kCoreHeader = 12;  // the oldest header, 16-bit sizes
// Upper bound on width and on row count of an accepted BMP.
constexpr std::int64_t kMaxSide = 1 << 16;

// The header fields ReadBitmapInfo checks, widened so a negative height and a 16-bit core size
// both fit.
struct TDib {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::uint32_t Planes = 0;
  std::uint32_t Bits = 0;
  std::uint32_t Compression = 0;
};

bool Refuse(std::string& why, const std::string& reason) {
  why = reason;
  return false;
}

// The largest bitmap the program inflates, in words.
std::string LimitText() { return std::to_string(kDecompressLimit >> 20) + " МиБ"; }

bool KnownHeaderSize(std::uint32_t size) {
  // Header sizes the reader accepts; any other size is refused before fields are read.
  for (std::uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (size == known) return true;
  return false;
}

TDib ReadDib(std::string_view bmp, std::uint32_t headerSize) {
  TDib d;
  // The core header has 16-bit unsigned dimensions at 18 and 20 and no compression field, so
  // Compression stays 0.
  if (headerSize == kCoreHeader) {
    d.Width = GetLe(bmp, 18, 2);
    d.Height = GetLe(bmp, 20, 2);
    d.Planes = GetLe(bmp, 22, 2);
    d.Bits = GetLe(bmp, 24, 2);
    return d;
  }
  // The 32-bit fields are cast to int32 first so a negative height, marking rows stored from the
  // top, keeps its sign.
  d.Width = static_cast<std::int32_t>(GetLe(bmp, 18, 4));
  d.Height = static_cast<std::int32_t>(GetLe(bmp, 22, 4));
  d.Planes = GetLe(bmp, 26, 2);
  d.Bits = GetLe(bmp, 28, 2);
  d.Compression = GetLe(bmp, 30, 4);
  return d;
}

bool KnownDepth(std::uint32_t bits) {
  for (std::uint32_t known : {1u, 4u, 8u, 16u, 24u, 32u})
    if (bits == known) return true;
  return false;
}

// Plain rows (0), run lengths of 8 or 4 bits (1, 2), bit masks (3).
bool KnownCompression(const TDib& d) {
  switch (d.Compression) {
    case 0:
      return true;
    case 1:
      return d.Bits == 8;
    case 2:
      return d.Bits == 4;
    case 3:
      return d.Bits == 16 || d.Bits == 32;
    default:
      return false;
  }
}

std::uint64_t RowBytes(std::int64_t width, std::uint32_t bits) {
  // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes;
  // width 5 at 1 bit gives 4.
  return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
}

// Size of the 24-bit bitmap file that EncodeBitmap24 makes.
std::uint64_t Bitmap24Size(std::int64_t width, std::int64_t height) {
  // 54 bytes of headers plus padded rows: a 3 by 2 image takes 54 + 12 * 2 = 78 bytes.
  return kFileHeader + kInfoHeader + RowBytes(width, 24) * static_cast<std::uint64_t>(height);
}

bool IsPng(std::string_view file) { return file.starts_with("\x89PNG\r\n\x1A\n"); }
bool IsJpeg(std::string_view file) { return file.starts_with("\xFF\xD8\xFF"); }

std::string DecoderFailure(const char* what) {
  const char* reason = stbi_failure_reason();
  // stbi_failure_reason can be null, and then only the plain message is given.
  return std::string(what) + (reason != nullptr ? std::string(" (") + reason + ")" : "");
}

bool DecodeImage(std::string_view file, TRgbaImage& image, std::string& why) {
  // Checked before the size is narrowed to int for the decoder.
  if (file.size() > kDecompressLimit) return Refuse(why, "файл рисунка слишком велик");
  const auto* data = reinterpret_cast<const stbi_uc*>(file.data());
  const int size = static_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  // Reads dimensions without decoding, so an oversized image is refused before its pixels are
  // allocated.
  if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0) {
    why = DecoderFailure("рисунок повреждён");
    return false;
  }
  if (Bitmap24Size(width, height) > kDecompressLimit)
    return Refuse(why, "рисунок слишком велик: в BMP он займёт больше " + LimitText());
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, size, &width, &height, &channels, 4), stbi_image_free);
  if (pixels == nullptr) {
    why = DecoderFailure("рисунок повреждён");
    return false;
  }
  image.Width = width;
  image.Height = height;
  image.Pixels.assign(pixels.get(), pixels.get() + std::size_t{4} * width * height);
  return true;
}

// One colour channel laid over white with the pixel's alpha, rounded.
char OverWhite(std::uint8_t channel, std::uint8_t alpha) {
  // Rounded blend with white: channel 0 at alpha 0 gives (65025 + 127) / 255 = 255, at alpha 128
  // gives 127, and channel 200 at alpha 255 stays 200.
  return static_cast<char>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

bool ReadBitmapInfo(std::string_view bmp, TBitmapInfo& info, std::string& why) {
  // 26 bytes are enough to hold the file header and the smallest info header, so the size field at
  // 14 can be read.
  if (bmp.size() < kFileHeader + kCoreHeader || !bmp.starts_with("BM"))
    return Refuse(why, "это не рисунок BMP: нет заголовка «BM»");
  const std::uint32_t headerSize = GetLe(bmp, 14, 4);
  if (!KnownHeaderSize(headerSize)) return Refuse(why, "неизвестный вид заголовка BMP");
  // Ensures every field ReadDib reads lies within the bytes.
  if (kFileHeader + headerSize > bmp.size()) return Refuse(why, "файл BMP короче своего заголовка");
  const TDib d = ReadDib(bmp, headerSize);
  const std::int64_t rows = std::llabs(d.Height);  // negative: rows stored from the top
  if (d.Width <= 0 || rows == 0 || d.Width > kMaxSide || rows > kMaxSide)
    return Refuse(why, "недопустимые размеры рисунка BMP");
  if (d.Planes != 1 || !KnownDepth(d.Bits)) return Refuse(why, "недопустимая глубина цвета BMP");
  if (!KnownCompression(d)) return Refuse(why, "сжатие BMP этого вида не поддерживается");
  const std::uint32_t pixelsAt = GetLe(bmp, 10, 4);
  // The pixel offset must fall after the headers and inside the file.
  if (pixelsAt < kFileHeader + headerSize || pixelsAt > bmp.size())
    return Refuse(why, "в заголовке BMP неверное начало точек рисунка");
  const bool plainRows = d.Compression == 0 || d.Compression == 3;
  // Only uncompressed and bit-mask rows have a fixed length; run-length data is not measured. With
  // side at most 65536 and 32 bits, the product stays below 2^35 and cannot overflow.
  if (plainRows && RowBytes(d.Width, d.Bits) * rows > bmp.size() - pixelsAt)
    return Refuse(why, "точки рисунка BMP обрезаны");
  info.Width = static_cast<std::int32_t>(d.Width);
  info.Height = static_cast<std::int32_t>(rows);
  info.Bits = static_cast<int>(d.Bits);
  return true;
}

std::string EncodeBitmap24(const TRgbaImage& image) {
  const std::size_t stride = RowBytes(image.Width, 24);
  const std::size_t fileSize = Bitmap24Size(image.Width, image.Height);
  std::string bmp(fileSize, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLe(bmp, 2, static_cast<std::uint32_t>(fileSize), 4);
  PutLe(bmp, 10, kFileHeader + kInfoHeader, 4);
  PutLe(bmp, 14, kInfoHeader, 4);
  PutLe(bmp, 18, static_cast<std::uint32_t>(image.Width), 4);
  // Height is written positive, so the first row stored is the bottom one.
  PutLe(bmp, 22, static_cast<std::uint32_t>(image.Height), 4);  // positive: bottom-up
  PutLe(bmp, 26, 1, 2);                                         // planes
  PutLe(bmp, 28, 24, 2);                                        // bits per pixel
  // Fields not written stay zero, among them compression, which means plain rows; the row padding
  // stays zero too.
  PutLe(bmp, 34, static_cast<std::uint32_t>(fileSize - kFileHeader - kInfoHeader), 4);
  for (int y = 0; y < image.Height; ++y) {
    // The top row of image (y 0) goes to the last row slot of the file.
    const std::size_t row = kFileHeader + kInfoHeader + stride * (image.Height - 1 - y);
    for (int x = 0; x < image.Width; ++x) {
      const std::uint8_t* p = &image.Pixels[(std::size_t{1} * y * image.Width + x) * 4];
      char* out = &bmp[row + std::size_t{3} * x];
      // The file wants blue, green, red, so RGBA channels 2, 1, 0 are written in that order.
      out[0] = OverWhite(p[2], p[3]);
      out[1] = OverWhite(p[1], p[3]);
      out[2] = OverWhite(p[0], p[3]);
    }
  }
  return bmp;
}

bool PictureToBitmap(std::string_view file, std::string& bmp, std::string& why) {
  if (file.starts_with("BM")) {
    TBitmapInfo info;
    if (!ReadBitmapInfo(file, info, why)) return false;
    // The cap is checked after the headers, so a damaged BMP gets the more specific reason.
    if (file.size() > kDecompressLimit) return Refuse(why, "рисунок BMP больше " + LimitText());
    bmp = file;
    return true;
  }
  // Formats are told by their leading bytes, so the decoder never sees other data.
  if (!IsPng(file) && !IsJpeg(file))
    return Refuse(why, "формат рисунка не распознан: нужен BMP, PNG или JPEG");
  TRgbaImage image;
  if (!DecodeImage(file, image, why)) return false;
  bmp = EncodeBitmap24(image);
  return true;
}
