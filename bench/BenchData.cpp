/*
 * Builds the fixtures the storage benchmarks share: task position records written into a TMemFile
 * protocol, its serialised and compressed bytes and a saved protocol file, and a bank file whose
 * header block and one full-page picture block are cut back out of its bytes. Each record comes
 * from a std::minstd_rand seeded with its position, so every build yields the same values.
 * BenchData builds everything once, FillProtocol before FillBank, inside a TBenchFolder that
 * removes its content when the data goes. A failed step stops the program with status 2 through
 * Require. Page pictures are synthetic 24-bit bitmaps of gray strokes.
 */
#include "BenchData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/FsPath.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"

namespace {

// Any failed fixture step ends the run at once with exit status 2 and a message naming the step.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "zorkan-bench: cannot %s\n", what);
  std::exit(2);
}

// TimeStamp text of a moment given in seconds after midnight.
std::string Stamp(int seconds) {
  // The hour wraps through % 24. For example, 33000 seconds gives 09:10:00 (33000 / 3600 = 9, 550
  // % 60 = 10, 0). Only the time of day varies between calls.
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026.12.12 %02d:%02d:%02d", seconds / 3600 % 24,
                seconds / 60 % 60, seconds % 60);
  return buf;
}

int Between(std::minstd_rand& rng, int lo, int hi) {
  // Gives a value in [lo, hi], both ends included, from the generator's output modulo the span.
  // For example, lo 1 and hi 5 map rng() % 5 onto 1..5. The caller keeps hi >= lo.
  return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
}

// Answer key and response of a variant of answer kind sortId.
void FillAnswer(TTaskRecord& r, std::minstd_rand& rng) {
  static const std::string kWords[] = {Cp("Москва=москва"), Cp("фотосинтез"), Cp("-12,5=-12.5"),
                                       Cp("Пётр I=Петр I")};
  // SortID 0 draws the key and the response independently, so they may differ. SortID 1 makes a
  // two-digit key answered exactly. Any other SortID picks a word whose response is the text
  // before '='; an entry without '=' is answered whole, because find returns npos.
  if (r.SortID == 0) {
    r.Answer = std::to_string(Between(rng, 1, 5));
    r.Resp = std::to_string(Between(rng, 1, 5));
  } else if (r.SortID == 1) {
    r.Answer = std::to_string(Between(rng, 1, 5)) + std::to_string(Between(rng, 1, 5));
    r.Resp = r.Answer;
  } else {
    r.Answer = kWords[rng() % 4];
    r.Resp = r.Answer.substr(0, r.Answer.find('='));
  }
}

// Derives the record for one position. The generator is seeded with the position, so the same
// position always gives the same record. mark is a running count of completed positions carried
// between calls, so records must be made in position order for Mark to rise.
TTaskRecord MakeTaskRecord(int position, int positions, int& mark) {
  std::minstd_rand rng(static_cast<unsigned>(position));
  TTaskRecord r{};
  r.Section = ClipSection(position);
  // Each position starts 35 seconds after the one before, from 09:10:00. For example, position 1
  // starts at 33035 s, which is 09:10:35, and finishes 10 to 34 seconds later.
  const int start = 9 * 3600 + 10 * 60 + position * 35;
  r.Launch = Stamp(start);
  r.Finish = Stamp(start + Between(rng, 10, 34));
  // The task number stays within 1..positions. For example, position 1 of 300 gives 7 % 300 + 1 =
  // 8.
  r.Task = (position * 7) % positions + 1;
  r.Choice = position % 3;
  r.Weight = 1 + position % 2;
  r.Number = kBankVariants;
  r.Ques = Between(rng, 1, kBankVariants);
  r.SortID = position % 3;
  r.TypeID = Between(rng, 0, 7);
  FillAnswer(r, rng);
  for (std::int32_t& p : r.Param) p = Between(rng, 0, 99);
  r.Offset = position * 41237;
  r.Length = Between(rng, 20000, 90000);
  r.Comp = Between(rng, 0, 1);
  // Comp is 0 or 1, so Mark counts the completed positions so far.
  mark += r.Comp;
  r.Mark = mark;
  r.OurB = mark * 2;
  r.TopB = position * 2;
  r.MaxB = positions * 2;
  // Ball is a percentage rounded down. For example, mark 30 with 300 positions gives OurB 60 and
  // MaxB 600, so Ball is 10.
  r.Ball = r.OurB * 100 / r.MaxB;
  return r;
}

void WriteInfo(TMemFile& s, int positions) {
  const std::int32_t info[][2] = {{0, 10}, {1, 170393861}, {2, 1073201152}, {3, 1},  {4, 1},
                                  {5, 3},  {6, 3},         {7, 5},          {8, 17}, {9, 31}};
  const char* const keys[] = {key::kVersion, key::kWindows, key::kMemSize, key::kInpMode,
                              key::kDesktop, key::kTestDev, key::kProtDev, key::kHost,
                              key::kUser,    key::kStep};
  // The first number of each pair indexes keys, so each key gets the second number as its value.
  for (const auto& [k, v] : info) s.WriteInteger(sec::kInfo, keys[k], v);
  // Counts ClipSection(0) as well as positions 1..positions, because MakeProtocol also writes
  // section 0.
  s.WriteInteger(sec::kInfo, key::kClip, positions + 1);
  s.WriteInteger(sec::kInfo, key::kTime, 5234000);
}

void WriteBankCopy(TMemFile& s, int positions) {
  s.WriteInteger(sec::kBank, key::kSubject, 17);
  s.WriteString(sec::kBank, key::kComment, Cp("Математика, 9 кл., итоговый тест"));
  s.WriteInteger(sec::kBank, key::kCounter, positions);
  const char* const keys[] = {key::kPassWord, key::kFormular, key::kQuestion, key::kDirector,
                              key::kExchange, key::kProgress, key::kMaxiTime, key::kMiniTask,
                              key::kStdError, key::kRawScore, key::kFinScore};
  const std::int32_t values[] = {kBankKey, 1, 1, 48213, 1, 1, 180, 5, 3, 1, 1};
  // keys and values are matched by index, so both arrays must keep eleven entries in the same
  // order; PassWord receives kBankKey.
  for (int i = 0; i < 11; ++i) s.WriteInteger(sec::kTest, keys[i], values[i]);
}

void WriteStepLog(TMemFile& s) {
  // Five step sections, each opened 120 seconds after the one before from 09:00:00 and closed 100
  // seconds after it opened.
  const int steps[] = {0, 11, 21, 22, 31};
  for (int i = 0; i < 5; ++i) {
    const std::string section = StepSection(steps[i]);
    s.WriteInteger(section, key::kAccess, 1);
    s.WriteString(section, key::kLaunch, Stamp(9 * 3600 + i * 120));
    s.WriteString(section, key::kFinish, Stamp(9 * 3600 + i * 120 + 100));
  }
}

void WriteParticipant(TMemFile& s) {
  const char* const formular[][2] = {{"Fio", "Иванова Мария Сергеевна"},
                                     {"Rozhd", "14.05.2011"},
                                     {"Pol", "ж"},
                                     {"Region", "Новосибирская обл."},
                                     {"Gorod", "Бердск"},
                                     {"Shkola", "МБОУ СОШ № 3"},
                                     {"Klass", "9 \"Б\""},
                                     {"Podgot", "самостоятельно"}};
  // The questionnaire texts are stored in Windows-1251 through Cp, as the protocol's other texts
  // are.
  for (const auto& [k, v] : formular) s.WriteString(sec::kFormular, k, Cp(v));
  for (int q = 1; q <= 30; ++q) {
    char name[8];
    // "%.2d" pads to two digits, giving Q01..Q30. Each answer is q * 7 % 5; for example, Q03 gets
    // 21 % 5 = 1.
    std::snprintf(name, sizeof name, "Q%.2d", q);
    s.WriteInteger(sec::kQuestion, name, q * 7 % 5);
  }
}

// One stroke of a letter, drawn with the given ink into a gray page.
void Stroke(std::vector<std::uint8_t>& page, int width, int x0, int y0, int w, int h,
            std::uint8_t ink) {
  // Fills a w-by-h rectangle with no bounds check, so the caller keeps it inside the page.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) page[static_cast<std::size_t>(y) * width + x] = ink;
}

// A letter-like glyph of width w and height 14 at (x, y): two to four strokes.
void Glyph(std::vector<std::uint8_t>& page, int width, int x, int y, int w, std::minstd_rand& rng) {
  // The ink is a dark gray from 20 to 60 on white paper.
  const auto ink = static_cast<std::uint8_t>(Between(rng, 20, 60));
  // The low five bits choose the strokes: left bar, right bar, top, middle at y + 6 and bottom at
  // y + 12.
  const unsigned shape = rng();
  if (shape & 1) Stroke(page, width, x, y, 2, 14, ink);
  if (shape & 2) Stroke(page, width, x + w - 2, y, 2, 14, ink);
  if (shape & 4) Stroke(page, width, x, y, w, 2, ink);
  if (shape & 8) Stroke(page, width, x, y + 6, w, 2, ink);
  // The bottom stroke is also drawn when none of the first four bits is set, so no glyph is left
  // blank.
  if ((shape & 16) || (shape & 15) == 0) Stroke(page, width, x, y + 12, w, 2, ink);
}

void DrawText(std::vector<std::uint8_t>& page, int width, int height, std::minstd_rand& rng) {
  // The margin is a twelfth of the width; for example, 66 px on an 800-px page. Lines fall 26 px
  // apart and continue while a 14-px glyph still fits above the bottom margin.
  const int margin = width / 12;
  for (int y = margin; y + 14 < height - margin; y += 26) {
    // A line ends short by up to half the width when rng() % 5 is 0.
    const int end = width - margin - (rng() % 5 == 0 ? Between(rng, 0, width / 2) : 0);
    for (int x = margin; x + 12 < end;) {
      // Words of 1 to 9 glyphs, each 7 to 12 px wide with 2 px between glyphs and 8 px between
      // words.
      const int letters = Between(rng, 1, 9);
      for (int i = 0; i < letters && x + 12 < end; ++i) {
        const int w = Between(rng, 7, 12);
        Glyph(page, width, x, y, w, rng);
        x += w + 2;
      }
      x += 8;
    }
  }
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  // Appends the low bytes least significant first. For example, 54 in four bytes gives 0x36, 0, 0,
  // 0.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string BitmapHeader(int width, int height, std::uint32_t imageSize) {
  // A 14-byte file header and a 40-byte info header, 54 bytes together, which is also the offset
  // of the pixel data. The positive height marks rows as stored bottom-up.
  std::string h = "BM";
  PutLe(h, 54 + imageSize, 4);
  PutLe(h, 0, 4);
  PutLe(h, 54, 4);
  PutLe(h, 40, 4);
  PutLe(h, static_cast<std::uint32_t>(width), 4);
  PutLe(h, static_cast<std::uint32_t>(height), 4);
  PutLe(h, 1, 2);
  PutLe(h, 24, 2);
  PutLe(h, 0, 4);
  PutLe(h, imageSize, 4);
  // 2835 pixels per metre on both axes, about 72 dots per inch.
  PutLe(h, 2835, 4);
  PutLe(h, 2835, 4);
  // Eight zero bytes: the palette's colour count and important-colour count, as a 24-bit image has
  // no palette.
  PutLe(h, 0, 8);
  return h;
}

// Rows bottom-up, blue-green-red; a light speck of noise on one pixel in 40.
std::string EncodeBitmap(const std::vector<std::uint8_t>& page, int width, int height,
                         std::minstd_rand& rng) {
  // Each row is padded to a multiple of four bytes. For example, width 5 gives 15 bytes rounded up
  // to 16; width 800 gives 2400 bytes exactly.
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::string out = BitmapHeader(width, height, static_cast<std::uint32_t>(row * height));
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const std::uint8_t gray = page[static_cast<std::size_t>(y) * width + x];
      for (int c = 0; c < 3; ++c) {
        // Each channel of one pixel in 40 is lowered by 0 to 30, and never below 0.
        const int speck = rng() % 40 == 0 ? Between(rng, 0, 30) : 0;
        out += static_cast<char>(gray > speck ? gray - speck : 0);
      }
    }
    // Pads the row with zero bytes up to its four-byte-aligned length.
    out.resize(start + row, '\0');
  }
  return out;
}

void FillProtocol(TBenchData& d) {
  d.Records = MakeTaskRecords(kPositions);
  d.Protocol = MakeProtocol(d.Records);
  // Serialised must be filled before Compress reads it; Packed is the zlib stream without
  // scrambling.
  d.Protocol.SaveToStream(d.Serialised);
  Require(Compress(d.Serialised.data(), d.Serialised.size(), d.Packed), "compress the protocol");
  d.ProtocolPath = d.Folder.File(ProtocolFileName(5, 17));
  Require(SaveProtocol(d.Protocol, d.ProtocolPath, ProtocolKey), "save the protocol");
}

// Writes the bank through WriteBank and cuts two blocks back out of the file's bytes: the header,
// whose length is the first four bytes, and the full-page picture of task 1, variant 1.
void FillBank(TBenchData& d) {
  std::string bytes;
  Require(WriteBank(MakeSourceBank(kBankTasks, kBankVariants), kBankKey, bytes), "write the bank");
  d.BankPath = d.Folder.File("bench.tst");
  WriteFile(d.BankPath, bytes);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The length is little-endian. The top byte is widened to size_t before its 24-bit shift so that
  // it cannot reach int's sign bit.
  const std::size_t headerSize = b[0] | b[1] << 8 | b[2] << 16 | std::size_t{b[3]} << 24;
  d.HeaderBlock = bytes.substr(4, headerSize);
  // Scramble with kBankKey turns the stored block into a stream that Decompress accepts, as the
  // next Require demands.
  Scramble(d.HeaderBlock.data(), d.HeaderBlock.size(), kBankKey);
  std::string header;
  Require(Decompress(d.HeaderBlock.data(), d.HeaderBlock.size(), header), "read the bank header");
  d.HeaderBytes = header.size();

  TBank bank;
  Require(bank.Load(d.BankPath, kBankKey), "load the bank");
  d.Page = bank.Tasks[0].Variants[0];
  // Variant offsets count from the end of the header block, so the four length bytes and the
  // header are added before it.
  d.PageOffset = 4 + static_cast<std::int64_t>(headerSize) + d.Page.Offset;
  d.PageBlock = bytes.substr(static_cast<std::size_t>(d.PageOffset), d.Page.Length);
  std::string page;
  Require(Decompress(d.PageBlock.data(), d.PageBlock.size(), page), "read the page picture");
  d.PageBytes = page.size();
}

}  // namespace

std::string Cp(std::string_view utf8) {
  std::string out;
  // Stops with status 2 when the conversion reports failure.
  Require(Utf8ToCp1251(utf8, out), "convert a fixture text");
  return out;
}

// A name no other run takes: create_directory fails on a folder that exists.
TBenchFolder::TBenchFolder() {
  // Tries up to 100 random names and keeps the first that create_directory makes. An existing name
  // returns false and is passed over.
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path path = temp / ("zorkan-bench-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) path_ = Utf8(path);
  }
  Require(!path_.empty(), "create a temporary folder");
}

TBenchFolder::~TBenchFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<TTaskRecord> MakeTaskRecords(int positions) {
  std::vector<TTaskRecord> records;
  int mark = 0;
  // Positions are numbered from 1. The shared mark makes each record's Mark the count of completed
  // positions up to it.
  for (int p = 1; p <= positions; ++p) records.push_back(MakeTaskRecord(p, positions, mark));
  return records;
}

void WriteTaskKeys(TMemFile& s, const TTaskRecord& r) {
  // Writes exactly kTaskKeys (24) keys: 5 texts and 19 integers.
  const std::string& c = r.Section;
  s.WriteInteger(c, key::kAccess, 1);
  s.WriteString(c, key::kLaunch, r.Launch);
  s.WriteInteger(c, key::kTask, r.Task);
  s.WriteInteger(c, key::kChoice, r.Choice);
  s.WriteInteger(c, key::kWeight, r.Weight);
  s.WriteInteger(c, key::kNumber, r.Number);
  s.WriteInteger(c, key::kQues, r.Ques);
  s.WriteInteger(c, key::kSortID, r.SortID);
  s.WriteInteger(c, key::kTypeID, r.TypeID);
  s.WriteString(c, key::kAnswer, r.Answer);
  s.WriteInteger(c, key::kParam0, r.Param[0]);
  s.WriteInteger(c, key::kParam1, r.Param[1]);
  s.WriteInteger(c, key::kParam2, r.Param[2]);
  s.WriteInteger(c, key::kParam3, r.Param[3]);
  s.WriteInteger(c, key::kOffset, r.Offset);
  s.WriteInteger(c, key::kLength, r.Length);
  s.WriteString(c, key::kResp, r.Resp);
  s.WriteInteger(c, "Comp", r.Comp);
  s.WriteInteger(c, key::kMark, r.Mark);
  s.WriteInteger(c, "OurB", r.OurB);
  s.WriteInteger(c, "TopB", r.TopB);
  s.WriteInteger(c, "MaxB", r.MaxB);
  s.WriteInteger(c, key::kBall, r.Ball);
  s.WriteString(c, key::kFinish, r.Finish);
}

std::int64_t ReadTaskKeys(const TMemFile& s, const TTaskRecord& r) {
  const std::string& c = r.Section;
  std::int64_t sum = 0;
  // Reads the same 24 keys. Texts add their lengths and integers their values; a missing key adds
  // 0 through the defaults.
  for (const char* k : {key::kLaunch, key::kAnswer, key::kResp, key::kFinish})
    sum += static_cast<std::int64_t>(s.ReadString(c, k, "").size());
  for (const char* k : {key::kAccess, key::kTask,   key::kChoice, key::kWeight, key::kNumber,
                        key::kQues,   key::kSortID, key::kTypeID, key::kParam0, key::kParam1,
                        key::kParam2, key::kParam3, key::kOffset, key::kLength, "Comp",
                        key::kMark,   "OurB",       "TopB",       "MaxB",       key::kBall})
    sum += s.ReadInteger(c, k, 0);
  return sum;
}

TMemFile MakeProtocol(const std::vector<TTaskRecord>& records) {
  TMemFile s;
  const int positions = static_cast<int>(records.size());
  WriteInfo(s, positions);
  WriteBankCopy(s, positions);
  WriteStepLog(s);
  WriteParticipant(s);
  // Section 0 is the one clip before the first position and closes when position 1 opens, at
  // 09:10:00.
  s.WriteInteger(ClipSection(0), key::kAccess, 1);
  s.WriteString(ClipSection(0), key::kLaunch, Stamp(9 * 3600 + 9 * 60));
  s.WriteString(ClipSection(0), key::kFinish, Stamp(9 * 3600 + 10 * 60));
  for (const TTaskRecord& r : records) WriteTaskKeys(s, r);
  return s;
}

std::string MakePageBitmap(int width, int height, std::uint32_t seed) {
  std::minstd_rand rng(seed);
  // The page starts white, 255 in every pixel.
  std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height, 255);
  DrawText(page, width, height, rng);
  return EncodeBitmap(page, width, height, rng);
}

TBank MakeSourceBank(int tasks, int variants) {
  std::vector<std::string> small;
  // Eight small 96-by-48 pictures with seeds 1..8 are shared round-robin by (t + v) % 8.
  for (std::uint32_t seed = 1; seed <= 8; ++seed) small.push_back(MakePageBitmap(96, 48, seed));
  TBank b;
  b.Subject = 17;
  b.Comment = Cp("Математика, 9 кл., итоговый тест");
  b.PassWord = kBankKey;
  b.Formular = b.Question = b.Exchange = b.Progress = b.RawScore = b.FinScore = 1;
  b.MaxiTime = 180;
  b.Director = MakePageBitmap(400, 300, 99);
  int mark = 0;
  for (int t = 1; t <= tasks; ++t) {
    TTask& task = b.Tasks.emplace_back();
    task.Choice = t % 3;
    task.Weight = 1 + t % 2;
    for (int v = 1; v <= variants; ++v) {
      // The record position t * variants + v gives each variant its own deterministic answer
      // fields; only the answer fields are copied.
      const TTaskRecord r = MakeTaskRecord(t * variants + v, tasks, mark);
      TQues& q = task.Variants.emplace_back();
      q.Picture = small[static_cast<std::size_t>(t + v) % small.size()];
      q.SortID = r.SortID;
      q.TypeID = r.TypeID;
      q.Answer = r.Answer;
      q.Param0 = r.Param[0];
      q.Param1 = r.Param[1];
      q.Param2 = r.Param[2];
      q.Param3 = r.Param[3];
    }
  }
  // Task 1, variant 1 gets the full page that FillBank cuts out and the ReadPicture case measures.
  b.Tasks[0].Variants[0].Picture = MakePageBitmap(kPageWidth, kPageHeight, 7);
  return b;
}

TBenchData& BenchData() {
  static TBenchData data;
  // A function-local static is initialised once even under concurrent calls, so the first caller
  // pays for the whole build.
  static const bool ready = [] {
    FillProtocol(data);
    FillBank(data);
    return true;
  }();
  (void)ready;
  return data;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened copies nothing, giving empty text.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // good() is checked after the write, so a failed open or a short write both stop the program.
  Require(file.good(), "write a fixture file");
}
