#pragma once
// The pictures of the test window: a bank's picture block (a zlib stream of a
// Windows bitmap file) decoded into an image and the mask of the colour of
// its lower-left pixel, which the window shows through. QImage only, so it
// runs without an application object.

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
  // One bit a pixel, set where the image has the colour of its lower-left
  // pixel: QBitmap::fromImage of it is the pixmap's mask.
  QImage Mask;
};

// Whether the header of a bitmap file declares a picture within the limits
// whose rows lie in the file, all but the last with their padding to four
// bytes (run-length coded rows cannot be counted before they are decoded).
bool BitmapFits(std::string_view bitmap);

TPictureStatus DecodePicture(const std::string& block, TPicture& picture);
