// Fuzz target of the test window's picture path, DecodePicture: inflate the
// block, read it as a Windows bitmap, make the mask of the lower-left
// pixel's colour. The input (after its mode byte, see FuzzKit.h) is the
// picture block, or the bitmap file that the target compresses into one as
// the bank writer does.

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "storage/Packer.h"
#include "ui/Picture.h"

// Fresh allocations hold 0xBE bytes (16 MiB of each at most), so that a pixel
// no one wrote shows in the check below.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=16777216"; }

// Qt's warnings about odd bitmaps (a palette index past the palette) would
// flood the log at thousands of inputs a second; only fatal messages stay.
static void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(QuietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string block;
  if (data[0] % 2 == kPlainMode) {
    Require(Compress(content.data(), content.size(), block), "a bitmap compresses");
  } else {
    block = content;
  }

  TPicture picture;
  const TPictureStatus status = DecodePicture(block, picture);
  if (status != TPictureStatus::kShown) {
    Require(picture.Image.isNull() && MaskOf(picture).isNull(),
            "nothing shown holds no image");
    if (data[0] % 2 == kPlainMode)
      Require(status == TPictureStatus::kDamaged, "a block that inflates is shown or damaged");
    return 0;
  }
  const QImage& image = picture.Image;
  const QImage mask = MaskOf(picture);
  Require(!image.isNull() && image.width() > 0 && image.height() > 0, "a shown picture has pixels");
  Require(mask.size() == image.size(), "the mask covers the picture");
  Require(mask.depth() == 1, "the mask has one bit a pixel");
  // The lower-left pixel has the transparent colour by definition.
  Require(mask.pixelIndex(0, image.height() - 1) == 1, "the lower-left pixel is transparent");
  Require(image.width() * static_cast<std::int64_t>(image.height()) <= kMaxPicturePixels,
          "a picture is within the pixel limit");
  // Pixels the file does not code are opaque black, never left as the memory
  // held them (which has no alpha of 0xFF here: the allocator fills it).
  if (image.format() == QImage::Format_RGB32) {
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        Require(qAlpha(row[x]) == 0xFF, "every pixel of an opaque picture is set");
    }
  }
  return 0;
}
