#pragma once
// Helpers for the tools' tests: running a built tool, making PNG and JPEG
// files, reading pixels back from a bitmap.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Picture.h"

inline const std::string kBankTool = ZORKAN_BANK_TOOL;
inline const std::string kProtTool = ZORKAN_PROT_TOOL;

struct TToolRun {
  int Status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string Out;
  std::string Err;
};

// Runs program with args (no shell) and collects its output and status.
TToolRun RunTool(const std::string& program, const std::vector<std::string>& args);

// An image of width x height pixels, each from pixel(x, y) as {r, g, b, a}.
template <class F>
TRgbaImage MakeImage(int width, int height, F pixel) {
  TRgbaImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (std::uint8_t c : pixel(x, y)) image.Pixels.push_back(c);
  return image;
}

// Files of image written by the stb encoder.
std::string EncodePng(const TRgbaImage& image);
std::string EncodeJpeg(const TRgbaImage& image);

// Pixel (x, y), counted from the top left, of a 24-bit bottom-up bitmap file
// with 54 bytes of headers, as {blue, green, red}.
std::array<int, 3> PixelOf(const std::string& bmp, int x, int y);

// The inflated bytes of a zlib block, empty when it does not inflate.
std::string Inflate(const std::string& block);
