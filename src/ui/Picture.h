#pragma once
// The pictures of the test window: a bank's picture block (a zlib stream of a
// Windows bitmap file) decoded into an image, and the mask of the colour of
// its lower-left pixel, which the window shows through. QImage only, so it
// runs without an application object and on any thread.

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

// Most pixels a picture may have (4096 x 4096): far beyond any screen-sized
// task picture, and it keeps a hostile header from asking for gigabytes.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;

enum class TPictureStatus {
  kNone,     // no block, or one that does not inflate: nothing is shown
  kShown,    // image and mask hold the picture
  kDamaged,  // the block inflates but holds no bitmap that can be shown
};

struct TPicture {
  QImage Image;
  QRgb Clear = 0;  // the colour of the lower-left pixel: transparent
};

// One bit a pixel, set where the picture has its transparent colour, with
// the colour table of QImage::createMaskFromColor: QBitmap::fromImage of it
// is the pixmap's mask. A null image for a picture without pixels.
QImage MaskOf(const TPicture& picture);

// Whether the header of a bitmap file declares a picture within the limits
// whose rows lie in the file, all but the last with their padding to four
// bytes (run-length coded rows cannot be counted before they are decoded).
bool BitmapFits(std::string_view bitmap);

TPictureStatus DecodePicture(const std::string& block, TPicture& picture);
// The same, inflating into bitmap, whose memory a caller that decodes one
// picture after another keeps for the next (its contents are of no use).
TPictureStatus DecodePicture(const std::string& block, TPicture& picture, std::string& bitmap);

// DecodePicture in two halves, for a caller that runs the first where Qt
// may not run: InflatePicture inflates the block into bitmap and makes its
// rows whole, with no Qt (kShown: ready for DecodeBitmap); DecodeBitmap
// decodes what InflatePicture made ready.
TPictureStatus InflatePicture(const std::string& block, std::string& bitmap);
TPictureStatus DecodeBitmap(const std::string& bitmap, TPicture& picture);
