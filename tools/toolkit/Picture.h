#pragma once
// Pictures of a test bank. The program shows only Windows bitmap files (BMP),
// so every picture goes into a bank as one; authors may bring BMP, PNG or
// JPEG, and the latter two are converted here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBitmapInfo {
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // rows, whichever way they are stored
  int Bits = 0;             // bits per pixel
};

// Reads the size and colour depth from the headers of a BMP file. False, with
// the reason in why (Russian), when the bytes are not a plausible Windows
// bitmap: no "BM", a header of unknown size, impossible dimensions, depth or
// compression, or pixel data beyond the end of the file.
bool ReadBitmapInfo(std::string_view bmp, TBitmapInfo& info, std::string& why);

// An image of 8-bit RGBA pixels, rows from the top, as the decoder gives it.
struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height * 4 bytes
};

// A 24-bit Windows bitmap file of image: file and info headers (54 bytes),
// rows from the bottom up, each padded with zeros to a multiple of 4 bytes,
// pixels in blue-green-red order. Transparency is dropped by laying the
// image over white.
std::string EncodeBitmap24(const TRgbaImage& image);

// The BMP to store for the bytes of a picture file: a BMP as it is once it
// passes ReadBitmapInfo; a PNG or JPEG decoded and encoded with
// EncodeBitmap24. False, with the reason in why, for anything else, for a
// damaged file, and for a bitmap too large for the program to inflate.
bool PictureToBitmap(std::string_view file, std::string& bmp, std::string& why);
