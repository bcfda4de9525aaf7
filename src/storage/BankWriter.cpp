/*
 * Serialises a TBank into the file TBank::Load reads. WriteBank appends the compressed instruction
 * picture, then each variant's picture, to one data string and records their offsets and lengths.
 * At the same time it fills a TMemFile header with the bank values and one section per task and
 * per variant. PackBankFile then compresses and scrambles the header, puts its length in front and
 * appends the data. Task and variant counts are checked against the same limits that ReadTasks
 * applies.
 */
#include "BankWriter.h"

#include <algorithm>

#include "Catalogue.h"
#include "Packer.h"

// counter and director come from the caller rather than from b.Counter or b.Director, so stale
// values in b are not written.
void WriteBankHeader(const TBank& b, std::int32_t counter, std::int32_t director, TMemFile& h) {
  h.WriteInteger(sec::kBank, key::kSubject, b.Subject);
  h.WriteString(sec::kBank, key::kComment, b.Comment);
  h.WriteInteger(sec::kBank, key::kCounter, counter);
  h.WriteInteger(sec::kTest, key::kPassWord, b.PassWord);
  h.WriteInteger(sec::kTest, key::kFormular, b.Formular);
  h.WriteInteger(sec::kTest, key::kQuestion, b.Question);
  h.WriteInteger(sec::kTest, key::kDirector, director);
  h.WriteInteger(sec::kTest, key::kExchange, b.Exchange);
  h.WriteInteger(sec::kTest, key::kProgress, b.Progress);
  h.WriteInteger(sec::kTest, key::kMaxiTime, b.MaxiTime);
  h.WriteInteger(sec::kTest, key::kMiniTask, b.MiniTask);
  h.WriteInteger(sec::kTest, key::kStdError, b.StdError);
  h.WriteInteger(sec::kTest, key::kRawScore, b.RawScore);
  h.WriteInteger(sec::kTest, key::kFinScore, b.FinScore);
}

namespace {

// Keys are written in the order ReadVariant asks for them, so its section reader finds each one on
// the next line. offset and length come from the layout just built, not from q.
void WriteVariant(const TQues& q, std::int32_t offset, std::int32_t length,
                  const std::string& section, TMemFile& h) {
  h.WriteInteger(section, key::kSortID, q.SortID);
  h.WriteInteger(section, key::kTypeID, q.TypeID);
  h.WriteString(section, key::kAnswer, q.Answer);
  h.WriteInteger(section, key::kParam0, q.Param0);
  h.WriteInteger(section, key::kParam1, q.Param1);
  h.WriteInteger(section, key::kParam2, q.Param2);
  h.WriteInteger(section, key::kParam3, q.Param3);
  h.WriteInteger(section, key::kOffset, offset);
  h.WriteInteger(section, key::kLength, length);
}

// Appends the compressed picture to data; its length goes to length.
bool AppendPicture(const std::string& bitmap, std::string& data, std::int32_t& length) {
  const std::size_t before = data.size();
  // An empty bitmap appends nothing, so its block has length 0.
  if (!bitmap.empty() && !Compress(bitmap.data(), bitmap.size(), data)) return false;
  const std::size_t grown = data.size() - before;
  // Bounding the whole data size keeps every later offset, which is taken from data.size(), within
  // int32.
  if (data.size() > 0x7FFFFFFFu) return false;
  length = static_cast<std::int32_t>(grown);
  return true;
}

}  // namespace

bool PackBankFile(const TMemFile& header, std::string_view data, std::int32_t key,
                  std::string& out) {
  std::string serialised;
  header.SaveToStream(serialised);
  std::string block;
  if (!Compress(serialised.data(), serialised.size(), block)) return false;
  const auto entries =
      static_cast<std::size_t>(std::count_if(serialised.begin(), serialised.end(), [](char c) {
        return c == kSectionMark || c == kLineMark;
      }));
  if (block.size() > static_cast<std::size_t>(kMaxHeaderBlock) ||
      serialised.size() > kDecompressLimit || entries > kMaxStoreEntries)
    return false;
  // Load applies the same Scramble with the same key to the block before it decompresses it.
  Scramble(block.data(), block.size(), static_cast<std::uint32_t>(key));
  const auto size = static_cast<std::uint32_t>(block.size());
  out.clear();
  out.reserve(4 + block.size() + data.size());
  // The length prefix goes low byte first: a 258-byte block gives 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(size >> shift & 0xFF);
  out += block;
  out += data;
  return true;
}

bool WriteBank(const TBank& source, std::int32_t key, std::string& out) {
  if (source.Tasks.size() > static_cast<std::size_t>(kMaxBankTasks)) return false;
  std::size_t variants = 0;
  for (const TTask& task : source.Tasks) variants += task.Variants.size();
  if (variants > static_cast<std::size_t>(kMaxBankVariants)) return false;
  std::string data;
  std::int32_t director = 0;
  // The instruction picture goes first, so its block starts at data offset 0, which is where Load
  // reads Director from.
  if (!AppendPicture(source.Director, data, director)) return false;
  TMemFile header;
  WriteBankHeader(source, static_cast<std::int32_t>(source.Tasks.size()), director, header);
  for (std::size_t t = 0; t < source.Tasks.size(); ++t) {
    const TTask& task = source.Tasks[t];
    // Only what the loader takes: every task has one variant at least.
    if (task.Variants.empty() || task.Variants.size() > static_cast<std::size_t>(kMaxTaskVariants))
      return false;
    // Sections count from 1: task index 0 is written as Task_001, and its first variant as
    // Ques_001_001.
    const auto taskNo = static_cast<std::int32_t>(t + 1);
    const std::string section = TaskSection(taskNo);
    header.WriteInteger(section, key::kChoice, task.Choice);
    header.WriteInteger(section, key::kWeight, task.Weight);
    header.WriteInteger(section, key::kNumber, static_cast<std::int32_t>(task.Variants.size()));
    for (std::size_t v = 0; v < task.Variants.size(); ++v) {
      // Offsets count from the start of data: after a 500-byte instruction block, the first
      // variant's offset is 500.
      const auto offset = static_cast<std::int32_t>(data.size());
      std::int32_t length = 0;
      if (!AppendPicture(task.Variants[v].Picture, data, length)) return false;
      WriteVariant(task.Variants[v], offset, length,
                   QuesSection(taskNo, static_cast<std::int32_t>(v + 1)), header);
    }
  }
  return PackBankFile(header, data, key, out);
}
