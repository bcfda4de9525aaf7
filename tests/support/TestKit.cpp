/*
 * Builds test fixtures: Windows bitmap bytes written field by field, a bank whose every field
 * comes from task and variant numbers, whole-file reads and writes, little-endian integers and
 * cp1251 text.
 */
#include "TestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/Cp1251.h"

std::string BitmapFile(int width, int height, int bits, std::uint32_t compression,
                       const std::vector<std::uint32_t>& palette, std::string_view pixels) {
  // 54 bytes is the 14-byte file header plus the 40-byte info header; each palette entry adds 4,
  // so two entries put the pixels at 62.
  const int offset = 54 + 4 * static_cast<int>(palette.size());
  const int imageSize = static_cast<int>(pixels.size());
  std::string bmp(static_cast<std::size_t>(offset), '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  // The file size covers headers, palette and pixels.
  PutInt32(bmp, 2, offset + imageSize);
  PutInt32(bmp, 10, offset);
  PutInt32(bmp, 14, 40);
  PutInt32(bmp, 18, width);
  PutInt32(bmp, 22, height);
  bmp[26] = 1;  // planes
  bmp[28] = static_cast<char>(bits);
  PutInt32(bmp, 30, static_cast<std::int32_t>(compression));
  PutInt32(bmp, 34, imageSize);
  PutInt32(bmp, 46, static_cast<std::int32_t>(palette.size()));  // colours used
  for (std::size_t i = 0; i < palette.size(); ++i)
    PutInt32(bmp, 54 + 4 * i, static_cast<std::int32_t>(palette[i]));
  bmp += pixels;
  return bmp;
}

std::string MakeBitmap(int width, int height, std::uint8_t seed) {
  // Rows are padded to whole 4-byte words: width 10 gives 30 bytes, stored as 32.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string pixels(static_cast<std::size_t>(stride * height), '\0');
  // x/3 is the pixel, so all three colour bytes of a pixel get the same value; padding stays zero.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x)
      pixels[static_cast<std::size_t>(y * stride + x)] =
          static_cast<char>((x / 3 + y + seed) % 7 == 0 ? 0xFF : seed);
  return BitmapFile(width, height, 24, 0, {}, pixels);
}

TBank MakeSourceBank(int tasks, int variants) {
  TBank bank;
  bank.Subject = 7;
  bank.Comment = Cp("Математика, 11 кл.");
  bank.PassWord = 4321;
  bank.Formular = 2;
  bank.Question = 1;
  bank.Exchange = 1;
  bank.Progress = 1;
  bank.MaxiTime = 45;
  bank.MiniTask = 5;
  bank.StdError = 300;
  bank.RawScore = 1;
  bank.FinScore = 1;
  bank.Director = MakeBitmap(40, 30, 1);
  // Values derive from t and v, so each differs: task 2, variant 3 answers "ответ=203" with a
  // 12x11 picture of seed 35.
  for (int t = 1; t <= tasks; ++t) {
    TTask& task = bank.Tasks.emplace_back();
    task.Choice = t % 3;
    task.Weight = t % 2 + 1;
    for (int v = 1; v <= variants; ++v) {
      TQues& q = task.Variants.emplace_back();
      q.SortID = (t + v) % 3;
      q.TypeID = v;
      q.Answer = Cp("ответ=") + std::to_string(t * 100 + v);
      q.Param0 = t;
      q.Param1 = v;
      q.Param2 = -t;
      q.Param3 = t * v;
      q.Picture = MakeBitmap(10 + t, 8 + v, static_cast<std::uint8_t>(t * 16 + v));
    }
  }
  return bank;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // trunc drops any older content before writing.
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
  // Shifting the unsigned copy writes the low byte first, with negatives included as two's
  // complement.
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

std::string Cp(std::string_view utf8) {
  std::string out;
  // A character outside Windows-1251 fails the test without stopping it; out is returned as it
  // stands.
  if (!Utf8ToCp1251(utf8, out)) ADD_FAILURE() << "not Windows-1251: " << utf8;
  return out;
}
