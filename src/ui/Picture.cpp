#include "ui/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

#include "storage/Packer.h"

namespace {

std::uint32_t Unsigned(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i)
    v |= static_cast<std::uint32_t>(
             static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
         << (8 * i);
  return v;
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;  // the old header: 16-bit sizes, no compression
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::size_t kKeptBitmap = std::size_t{16} << 20;

}  // namespace

namespace {

// What the header of a bitmap file declares: whether a picture within the
// limits, and the bytes its rows take (0 for run-length coded rows, which
// cannot be counted before they are decoded).
struct TBitmapRows {
  bool Fits = false;
  std::int64_t End = 0;      // the end of the last row with its padding
  std::int64_t Padding = 0;  // the last row's padding to four bytes
};

TBitmapRows DeclaredRows(std::string_view bitmap) {
  TBitmapRows rows;
  if (bitmap.size() < kFileHeader + 4 || bitmap[0] != 'B' || bitmap[1] != 'M') return rows;
  const std::uint32_t pixelsAt = Unsigned(bitmap, 10, 4);
  const std::uint32_t infoSize = Unsigned(bitmap, 14, 4);
  if (infoSize < kCoreHeader || kFileHeader + infoSize > bitmap.size()) return rows;
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0;
  if (infoSize == kCoreHeader) {
    // Sizes past 32767 read as negative to some decoders and not to others.
    width = Unsigned(bitmap, 18, 2);
    height = Unsigned(bitmap, 20, 2);
    if (width > 0x7FFF || height > 0x7FFF) return rows;
    bits = Unsigned(bitmap, 24, 2);
  } else {
    if (infoSize < 16) return rows;
    width = static_cast<std::int32_t>(Unsigned(bitmap, 18, 4));
    height = static_cast<std::int32_t>(Unsigned(bitmap, 22, 4));
    bits = Unsigned(bitmap, 28, 2);
    if (infoSize >= 20) compression = Unsigned(bitmap, 30, 4);
  }
  if (height < 0) height = -height;  // rows from the top
  if (width < 1 || height < 1 || width * height > kMaxPicturePixels) return rows;
  rows.Fits = true;
  if (compression == kRle8 || compression == kRle4) return rows;
  const std::int64_t row = (width * bits + 7) / 8;
  const std::int64_t stride = (width * bits + 31) / 32 * 4;
  const std::int64_t start = std::max<std::int64_t>(pixelsAt, kFileHeader + infoSize);
  rows.End = start + stride * height;
  rows.Padding = stride - row;
  rows.Fits = rows.End - rows.Padding <= static_cast<std::int64_t>(bitmap.size());
  return rows;
}

}  // namespace

bool BitmapFits(std::string_view bitmap) { return DeclaredRows(bitmap).Fits; }

QImage MaskOf(const TPicture& picture) {
  if (picture.Image.isNull()) return QImage();
  return picture.Image.createMaskFromColor(picture.Clear, Qt::MaskInColor);
}

TPictureStatus DecodePicture(const std::string& block, TPicture& picture) {
  std::string bitmap;
  return DecodePicture(block, picture, bitmap);
}

TPictureStatus DecodePicture(const std::string& block, TPicture& picture, std::string& bitmap) {
  picture = TPicture{};
  const TPictureStatus inflated = InflatePicture(block, bitmap);
  return inflated == TPictureStatus::kShown ? DecodeBitmap(bitmap, picture) : inflated;
}

TPictureStatus InflatePicture(const std::string& block, std::string& bitmap) {
  bitmap.clear();
  if (block.empty()) return TPictureStatus::kNone;
  // The memory of a bitmap far larger than a page is not kept for the next.
  if (bitmap.capacity() > kKeptBitmap) std::string().swap(bitmap);
  if (!Decompress(block.data(), block.size(), bitmap)) return TPictureStatus::kNone;
  const TBitmapRows rows = DeclaredRows(bitmap);
  if (!rows.Fits) return TPictureStatus::kDamaged;
  // The decoder reads rows whole and drops one that the file cuts short: a
  // last row without its padding gets it, or the picture would lack it.
  if (static_cast<std::int64_t>(bitmap.size()) < rows.End)
    bitmap.resize(static_cast<std::size_t>(rows.End), '\0');
  return TPictureStatus::kShown;
}

TPictureStatus DecodeBitmap(const std::string& bitmap, TPicture& picture) {
  picture = TPicture{};
  const QByteArray bytes =
      QByteArray::fromRawData(bitmap.data(), static_cast<qsizetype>(bitmap.size()));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "BMP");
  const QSize size = reader.size();
  const QImage::Format format = reader.imageFormat();
  if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
    return TPictureStatus::kDamaged;
  // The decoder writes into an image of its size and format when it is given
  // one, and leaves alone the pixels the file does not code (those that
  // run-length codes skip): they are colour 0 of the palette, or opaque
  // black, never what the memory held before.
  QImage image(size, format);
  if (image.isNull()) return TPictureStatus::kDamaged;
  image.fill(image.depth() == 32 ? 0xFF000000u : 0u);
  if (!reader.read(&image) || image.isNull()) return TPictureStatus::kDamaged;

  picture.Clear = image.pixel(0, image.height() - 1);
  picture.Image = std::move(image);
  return TPictureStatus::kShown;
}
