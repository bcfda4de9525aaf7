// Writes the seed corpora of the fuzz targets: record stores, protocols,
// banks and pictures made by the program's own writers (TMemFile,
// Compress/Scramble, WriteBank), in the input forms the targets take (see
// FuzzKit.h). Usage: zorkan_make_seeds FOLDER; makes FOLDER/header,
// FOLDER/protocol, FOLDER/bank and FOLDER/picture.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKit.h"
#include "storage/BankWriter.h"
#include "storage/Banker.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Header.h"
#include "storage/Packer.h"

namespace fs = std::filesystem;

namespace {

// Set by any failed Check; main still writes every other seed, then returns 1 instead of 0.
bool failed = false;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "zorkan_make_seeds: %s\n", what);
  failed = true;
}

void Put(const fs::path& folder, const std::string& name, std::string_view bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good(), "cannot write a seed");
}

// A text that fails to convert marks the run failed, but the seed is still written.
std::string Cp(std::string_view utf8) {
  std::string out;
  Check(Utf8ToCp1251(utf8, out), "a text is not Windows-1251");
  return out;
}

// Appends the low size bytes of value, least significant first: 0x1234 with size 2 gives 0x34,
// then 0x12.
void PutLE(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// ---- Bitmaps: the forms the picture decoder meets in banks and around them.

struct TBitmap {
  int width = 8;
  int height = 6;
  int bits = 24;         // 1, 4, 8, 16, 24 or 32
  int compression = 0;   // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
  int infoSize = 40;     // 12 (core), 40, 108 or 124
  bool topDown = false;  // negative height
};

// A fixed, uneven pattern wrapped to the palette size: x = 2, y = 1 and 16 colours give (6 + 5 +
// 2) % 16 = 13.
int PixelIndex(int x, int y, int colours) { return (x * 3 + y * 5 + x * y) % colours; }

std::string PlainRows(const TBitmap& b) {
  // Rows are padded to a multiple of four bytes: 13 pixels of 1 bit give (13 + 31) / 32 * 4 = 4
  // bytes, and 8 pixels of 24 bits give 24.
  const int stride = (b.width * b.bits + 31) / 32 * 4;
  // The rows start zeroed because the 1- and 4-bit cases OR their pixels into shared bytes.
  std::string rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(b.height), '\0');
  for (int y = 0; y < b.height; ++y) {
    auto* row = reinterpret_cast<unsigned char*>(rows.data()) + y * stride;
    for (int x = 0; x < b.width; ++x) {
      // Palette depths take indices below 2^bits; deeper depths use a value from 0 to 255 as raw
      // channel bytes.
      const int v = PixelIndex(x, y, b.bits <= 8 ? 1 << b.bits : 256);
      switch (b.bits) {
        case 1:
          // The leftmost pixel of each byte goes in its high bit; at 4 bits, the even pixel goes
          // in the high nibble.
          row[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<unsigned char>((v & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<unsigned char>(v);
          break;
        case 16:
          row[2 * x] = static_cast<unsigned char>(v);
          row[2 * x + 1] = static_cast<unsigned char>(v >> 3);
          break;
        // 24 and 32 bits: byte c of a pixel is v * (c + 1), truncated to a byte.
        default:
          for (int c = 0; c < b.bits / 8; ++c)
            row[x * (b.bits / 8) + c] = static_cast<unsigned char>(v * (c + 1));
      }
    }
  }
  return rows;
}

// Runs of two pixels per row, an absolute run, a delta, the row and bitmap ends.
std::string RleRows(const TBitmap& b) {
  std::string rows;
  const bool four = b.compression == 2;
  for (int y = 0; y < b.height; ++y) {
    if (y == 1) rows += std::string("\0\x02\x01\x01", 4);  // delta: one right, one up
    // The delta written above already moves one pixel to the right, so row 1's runs start at x = 1
    // and the row still totals width pixels.
    int x = y == 1 ? 1 : 0;
    if (y == 2 && b.width >= 4) {
      rows += std::string("\0\x04", 2);  // absolute run of four pixels
      // Four 4-bit pixels fill two bytes, and the two zero bytes keep the absolute run at an even
      // length; four 8-bit pixels already fill four.
      rows += four ? std::string("\x12\x34\0\0", 4) : std::string("\x01\x02\x03\x04", 4);
      x = 4;
    }
    while (x < b.width) {
      // Encoded runs cover at most two pixels; in RLE4 the value 0x21 alternates two nibbles
      // across the run.
      const int n = std::min(2, b.width - x);
      rows += static_cast<char>(n);
      rows += static_cast<char>(four ? 0x21 : PixelIndex(x, y, 256));
      x += n;
    }
    // End of line after each row; the escape written after the loop ends the bitmap.
    rows += std::string("\0\0", 2);
  }
  rows += std::string("\0\x01", 2);
  return rows;
}

std::string MakeBmp(const TBitmap& b) {
  // The 12-byte core header holds width and height in 2 bytes each, and its palette entries are 3
  // bytes instead of 4.
  const bool core = b.infoSize == 12;
  const int colours = b.bits <= 8 ? 1 << b.bits : 0;
  const int entry = core ? 3 : 4;
  std::string masks;
  // Only a 40-byte header with bit fields takes three separate masks (5-6-5 at 16 bits); the V4
  // and V5 forms carry theirs inside the header.
  if (b.compression == 3 && b.infoSize == 40) {
    PutLE(masks, b.bits == 16 ? 0xF800 : 0xFF0000, 4);
    PutLE(masks, b.bits == 16 ? 0x07E0 : 0x00FF00, 4);
    PutLE(masks, b.bits == 16 ? 0x001F : 0x0000FF, 4);
  }
  const std::string pixels = b.compression == 1 || b.compression == 2 ? RleRows(b) : PlainRows(b);
  // File header, info header, masks and palette come before the pixels: the default 8x6 24-bit
  // image gives 14 + 40 = 54, with 6 rows of 24 bytes, so 198 bytes in all.
  const int offset = 14 + b.infoSize + static_cast<int>(masks.size()) + colours * entry;

  std::string bmp = "BM";
  PutLE(bmp, static_cast<std::uint32_t>(offset + static_cast<int>(pixels.size())), 4);
  PutLE(bmp, 0, 4);
  PutLE(bmp, static_cast<std::uint32_t>(offset), 4);
  PutLE(bmp, static_cast<std::uint32_t>(b.infoSize), 4);
  const int height = b.topDown ? -b.height : b.height;
  if (core) {
    PutLE(bmp, static_cast<std::uint32_t>(b.width), 2);
    PutLE(bmp, static_cast<std::uint32_t>(height), 2);
    PutLE(bmp, 1, 2);
    PutLE(bmp, static_cast<std::uint32_t>(b.bits), 2);
  } else {
    PutLE(bmp, static_cast<std::uint32_t>(b.width), 4);
    PutLE(bmp, static_cast<std::uint32_t>(height), 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, static_cast<std::uint32_t>(b.bits), 2);
    PutLE(bmp, static_cast<std::uint32_t>(b.compression), 4);
    PutLE(bmp, static_cast<std::uint32_t>(pixels.size()), 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, static_cast<std::uint32_t>(colours), 4);
    PutLE(bmp, 0, 4);
    if (b.infoSize > 40) {  // V4 and V5: masks, colour space, end points, gamma
      std::string extra;
      PutLE(extra, 0x00FF0000, 4);
      PutLE(extra, 0x0000FF00, 4);
      PutLE(extra, 0x000000FF, 4);
      PutLE(extra, 0xFF000000, 4);
      PutLE(extra, 0x73524742, 4);  // sRGB
      // Pads the remaining V4/V5 fields with zeros: 68 bytes past the standard header for 108, 84
      // for 124.
      extra.resize(static_cast<std::size_t>(b.infoSize - 40), '\0');
      bmp += extra;
    }
  }
  bmp += masks;
  // Palette entries follow the format's blue, green, red order, with a fourth zero byte except in
  // the core form.
  for (int i = 0; i < colours; ++i) {
    bmp += static_cast<char>(i * 37);
    bmp += static_cast<char>(i * 91);
    bmp += static_cast<char>(255 - i);
    if (!core) bmp += '\0';
  }
  bmp += pixels;
  return bmp;
}

std::vector<std::pair<std::string, std::string>> Bitmaps() {
  std::vector<std::pair<std::string, std::string>> out;
  // Each entry sets only the named fields; the rest keep the 8x6, 24-bit, uncompressed, 40-byte
  // default.
  auto add = [&](const std::string& name, TBitmap b) { out.emplace_back(name, MakeBmp(b)); };
  add("rgb24", {});
  add("rgb24-top-down", {.topDown = true});
  add("rgb32", {.bits = 32});
  add("rgb16", {.bits = 16});
  add("rgb16-fields", {.bits = 16, .compression = 3});
  add("rgb32-fields", {.bits = 32, .compression = 3});
  add("rgb32-v5", {.bits = 32, .compression = 3, .infoSize = 124});
  add("rgb24-v4", {.infoSize = 108});
  // A width of 13 leaves the last byte of each row partly used before the padding.
  add("mono", {.width = 13, .height = 5, .bits = 1});
  add("nibble", {.width = 7, .bits = 4});
  add("byte", {.bits = 8});
  add("rle8", {.bits = 8, .compression = 1});
  add("rle4", {.bits = 4, .compression = 2});
  add("core8", {.bits = 8, .infoSize = 12});
  add("core24", {.width = 3, .height = 2, .infoSize = 12});
  add("one-pixel", {.width = 1, .height = 1});
  return out;
}

// ---- Record stores.

TMemFile ProtocolStore() {
  // One store with a value in every section kind a protocol writes, for the header and protocol
  // corpora.
  TMemFile s;
  s.WriteInteger(sec::kInfo, key::kVersion, kProtocolVersion);
  s.WriteInteger(sec::kInfo, key::kWindows, 0x00000605);
  s.WriteInteger(sec::kInfo, key::kMemSize, 2147483647);
  s.WriteInteger(sec::kInfo, key::kInpMode, 1);
  s.WriteInteger(sec::kInfo, key::kDesktop, 1);
  s.WriteInteger(sec::kInfo, key::kTestDev, 3);
  s.WriteInteger(sec::kInfo, key::kProtDev, 2);
  s.WriteInteger(sec::kInfo, key::kHost, 5);
  s.WriteInteger(sec::kInfo, key::kUser, 17);
  s.WriteInteger(sec::kInfo, key::kStep, 31);
  s.WriteInteger(sec::kInfo, key::kClip, 2);
  s.WriteInteger(sec::kInfo, key::kTime, 125);
  for (int step : {0, 11, 21, 31}) {
    s.WriteString(StepSection(step), key::kAccess, "2024.05.17 09:30:15");
    s.WriteString(StepSection(step), key::kLaunch, "2024.05.17 09:31:00");
  }
  s.WriteString(StepSection(31), key::kFinish, "2024.05.17 10:15:00");
  s.WriteString(sec::kFormular, key::kFio, Cp("Иванова Ёлка Петровна"));
  s.WriteString(sec::kFormular, "Class", Cp("11 кл. (абитур.)"));
  for (int clip = 1; clip <= 2; ++clip) {
    const std::string c = ClipSection(clip);
    s.WriteInteger(c, key::kTask, clip);
    s.WriteInteger(c, key::kChoice, 1);
    s.WriteInteger(c, key::kWeight, 2);
    s.WriteInteger(c, key::kNumber, 3);
    s.WriteInteger(c, key::kQues, clip + 1);
    s.WriteInteger(c, key::kSortID, clip % 3);
    s.WriteInteger(c, key::kTypeID, 4);
    // The second answer holds an "=", so a lookup must split its line at the first "=" only.
    s.WriteString(c, key::kAnswer, clip == 1 ? "3" : Cp("Ответ=да"));
    s.WriteInteger(c, key::kOffset, 1024 * clip);
    s.WriteInteger(c, key::kLength, 300);
    s.WriteString(c, key::kResp, clip == 1 ? "3" : "");
    s.WriteInteger(c, key::kMark, clip == 1 ? 1 : 0);
    s.WriteInteger(c, key::kBall, 2);
    s.WriteString(c, key::kStdE, "$FFFFFFFF");
  }
  s.WriteString(sec::kResult, key::kVisa, "1");
  // A value with a line break inside it.
  s.WriteString(sec::kResult, key::kInfo, Cp("тел. 8-900-000-00-00\r\nпочта"));
  return s;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

// Stores as bytes, the program's own and some that only a damaged or
// hand-made file holds (which the loader must take all the same).
std::vector<std::pair<std::string, std::string>> Stores(const std::vector<std::string>& banks) {
  std::vector<std::pair<std::string, std::string>> out;
  // Bank headers go in as the stores they serialise to, beside the protocol and the hand-made
  // cases below.
  out.emplace_back("protocol", Serialise(ProtocolStore()));
  for (std::size_t i = 0; i < banks.size(); ++i)
    out.emplace_back("bank-header-" + std::to_string(i), banks[i]);
  out.emplace_back("empty", "");
  // A line before any section name and trailing bytes after the last marker, both of which the
  // loading rules drop.
  out.emplace_back("lines-first",
                   "Lost=1\x02"
                   "S\x01k=v\x02tail");
  // S, s and S name one section; by the rule that the last one of a name wins, the loaded store
  // holds an empty S and T with t=1.
  out.emplace_back("repeated",
                   "S\x01"
                   "a=1\x02"
                   "T\x01t=1\x02"
                   "s\x01"
                   "b=2\x02"
                   "S\x01");
  // Names for the case-insensitive order beyond ASCII, an empty name, a key with an empty value
  // and a line with an empty key.
  out.emplace_back("names", Cp("ё\x01"
                               "Е\x01"
                               "Ж\x01"
                               "z\x01"
                               "_\x01"
                               "9\x01"
                               "\x01"
                               "Ё=1\x02"
                               "a=\x02"
                               "=b\x02"));
  // Integer texts at the edges of parsing: a leading space, two hex spellings, the 32-bit minimum,
  // a lone sign and a value past 32 bits.
  out.emplace_back("numbers",
                   "N\x01"
                   "a= 42\x02"
                   "b=x1F\x02"
                   "c=0X7fffffff\x02"
                   "d=-2147483648\x02"
                   "e=+\x02"
                   "f=99999999999\x02");
  return out;
}

// ---- Banks.

TBank SourceBank(int tasks, int variants) {
  // Each variant's picture differs in size and depth: task 2, variant 3 gives a 5x5 24-bit image,
  // and even variants get 4-bit ones.
  TBank bank;
  bank.Subject = 7;
  bank.Comment = Cp("Математика, 11 кл.");
  bank.PassWord = kFuzzPassword;
  bank.Formular = 2;
  bank.Question = 1;
  bank.Exchange = 1;
  bank.Progress = 1;
  bank.MaxiTime = 45;
  bank.MiniTask = 5;
  bank.StdError = 300;
  bank.RawScore = 1;
  bank.FinScore = 1;
  bank.Director = MakeBmp({.width = 6, .height = 4});
  for (int t = 1; t <= tasks; ++t) {
    TTask& task = bank.Tasks.emplace_back();
    task.Choice = t % 3;
    task.Weight = t % 2 + 1;
    for (int v = 1; v <= variants; ++v) {
      TQues& q = task.Variants.emplace_back();
      q.SortID = (t + v) % 3;
      q.TypeID = v;
      q.Answer = (t + v) % 3 == 2 ? Cp("ответ") : std::to_string(v);
      q.Param0 = t;
      q.Param1 = v;
      q.Param2 = -t;
      q.Param3 = t * v;
      q.Picture = MakeBmp({.width = 3 + t, .height = 2 + v, .bits = v % 2 ? 24 : 4});
    }
  }
  return bank;
}

// The serialised header and the data block of a bank file written with key.
bool SplitBank(const std::string& file, std::int32_t key, std::string& serialised,
               std::string& data) {
  // The layout read here: a 4-byte little-endian header length, the header block passed through
  // Scramble with the key and then inflated, and the rest of the file as the data block.
  if (file.size() < 4) return false;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[i])) << (8 * i);
  // Widening to std::size_t keeps the sum from wrapping when a length near the 32-bit maximum is
  // read.
  if (4 + std::size_t{length} > file.size()) return false;
  std::string block = file.substr(4, length);
  Scramble(block.data(), block.size(), static_cast<std::uint32_t>(key));
  serialised.clear();
  data = file.substr(4 + length);
  return Decompress(block.data(), block.size(), serialised);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorkan_make_seeds FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::string packed(1, static_cast<char>(kPackedMode));
  const std::string plain(1, static_cast<char>(kPlainMode));

  struct TShape {
    const char* name;
    int tasks, variants;
    std::int32_t key;
  };
  // The key-0 shape gets only a file seed, since the bank target packs plain-mode parts with
  // kFuzzPassword.
  const TShape shapes[] = {{"empty", 0, 0, kFuzzPassword},
                           {"one", 1, 1, kFuzzPassword},
                           {"three-by-two", 3, 2, kFuzzPassword},
                           {"two-by-three", 2, 3, kFuzzPassword},
                           {"open", 2, 1, 0}};
  std::vector<std::string> headers;
  for (const TShape& shape : shapes) {
    TBank source = SourceBank(shape.tasks, shape.variants);
    // A bank with no tasks is written without an instruction picture either.
    if (shape.tasks == 0) source.Director.clear();
    std::string file;
    Check(WriteBank(source, shape.key, file), "a seed bank cannot be written");
    std::string serialised, data;
    Check(SplitBank(file, shape.key, serialised, data), "a seed bank does not split");
    // The leading byte is the mode that the targets read from the input's first byte.
    Put(root / "bank", std::string("file-") + shape.name, packed + file);
    if (shape.key == kFuzzPassword)
      Put(root / "bank", std::string("parts-") + shape.name,
          plain + serialised + kBankDataMark + data);
    // Every shape's inflated header, key 0 included, also seeds the header and protocol corpora.
    headers.push_back(serialised);
  }

  for (const auto& [name, bytes] : Stores(headers)) {
    // The header target reads no mode byte, so its seeds are the bare stores; the protocol target
    // gets each store both compressed and plain.
    Put(root / "header", name, bytes);
    std::string stream;
    Check(Compress(bytes.data(), bytes.size(), stream), "a store does not compress");
    Put(root / "protocol", "stream-" + name, packed + stream);
    Put(root / "protocol", "store-" + name, plain + bytes);
  }

  // Each bitmap goes to the picture corpus both as a compressed block and as the plain bitmap.
  for (const auto& [name, bmp] : Bitmaps()) {
    std::string block;
    Check(Compress(bmp.data(), bmp.size(), block), "a bitmap does not compress");
    Put(root / "picture", "block-" + name, packed + block);
    Put(root / "picture", "bitmap-" + name, plain + bmp);
  }
  // Any failed Check makes the exit status 1, even though every seed that could be written was
  // written.
  return failed ? 1 : 0;
}
