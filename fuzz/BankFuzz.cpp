// Fuzz target of the test bank's reader: TBank::Load of a ".tst" file with
// key 0 and with a password, then ReadPicture of every variant and of a
// variant whose offset and length come from the input. The input (after its
// mode byte, see FuzzKit.h) is the bank file itself, or a serialised header,
// kBankDataMark and the data block, which the target lays out as a bank
// file with the password as the bank writer does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzKit.h"
#include "storage/BankWriter.h"
#include "storage/Banker.h"
#include "storage/Catalogue.h"
#include "storage/Header.h"
#include "storage/Packer.h"

namespace {

std::string LayOutBank(std::string_view content) {
  const std::size_t mark = content.find(kBankDataMark);
  const std::string_view text = content.substr(0, mark);
  const std::string_view data =
      mark == std::string_view::npos ? std::string_view() : content.substr(mark + 1);
  TMemFile header;
  header.LoadFromStream(text);
  std::string file;
  if (!PackBankFile(header, data, kFuzzPassword, file)) return std::string(content);
  return file;
}

std::int32_t Int32At(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(
             offset + i < bytes.size() ? static_cast<unsigned char>(bytes[offset + i]) : 0)
         << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The header store of a bank file, read apart from the loader.
TMemFile HeaderOf(std::string_view file, std::int32_t key) {
  TMemFile header;
  const auto length = static_cast<std::uint32_t>(Int32At(file, 0));
  if (file.size() < 4 || length > file.size() - 4) return header;
  std::string block(file.substr(4, length));
  Scramble(block.data(), block.size(), static_cast<std::uint32_t>(key));
  std::string serialised;
  Decompress(block.data(), block.size(), serialised);
  header.LoadFromStream(serialised);
  return header;
}

// Every value of the tree is what the record store's own reads give for its
// section and key: the loader may read faster, never differently.
void CheckValuesAgainstTheStore(const TBank& bank, const TMemFile& h) {
  Require(bank.Subject == h.ReadInteger(sec::kBank, key::kSubject, 0), "Subject as stored");
  Require(bank.Comment == h.ReadString(sec::kBank, key::kComment, ""), "Comment as stored");
  Require(bank.Counter == h.ReadInteger(sec::kBank, key::kCounter, 0), "Counter as stored");
  Require(bank.MaxiTime == h.ReadInteger(sec::kTest, key::kMaxiTime, 0), "MaxiTime as stored");
  Require(bank.FinScore == h.ReadInteger(sec::kTest, key::kFinScore, 0), "FinScore as stored");
  for (std::size_t t = 0; t < bank.Tasks.size(); ++t) {
    const TTask& task = bank.Tasks[t];
    const auto taskNo = static_cast<std::int32_t>(t + 1);
    const std::string ts = TaskSection(taskNo);
    Require(task.Choice == h.ReadInteger(ts, key::kChoice, 0), "Choice as stored");
    Require(task.Weight == h.ReadInteger(ts, key::kWeight, 0), "Weight as stored");
    Require(task.Number == h.ReadInteger(ts, key::kNumber, 0), "Number as stored");
    for (std::size_t v = 0; v < task.Variants.size(); ++v) {
      const TQues& q = task.Variants[v];
      const std::string qs = QuesSection(taskNo, static_cast<std::int32_t>(v + 1));
      Require(q.SortID == h.ReadInteger(qs, key::kSortID, 0), "SortID as stored");
      Require(q.TypeID == h.ReadInteger(qs, key::kTypeID, 0), "TypeID as stored");
      Require(q.Answer == h.ReadString(qs, key::kAnswer, ""), "Answer as stored");
      Require(q.Param0 == h.ReadInteger(qs, key::kParam0, 0), "Param0 as stored");
      Require(q.Param1 == h.ReadInteger(qs, key::kParam1, 0), "Param1 as stored");
      Require(q.Param2 == h.ReadInteger(qs, key::kParam2, 0), "Param2 as stored");
      Require(q.Param3 == h.ReadInteger(qs, key::kParam3, 0), "Param3 as stored");
      Require(q.Offset == h.ReadInteger(qs, key::kOffset, 0), "Offset as stored");
      Require(q.Length == h.ReadInteger(qs, key::kLength, 0), "Length as stored");
    }
  }
}

void CheckLoadedBank(const TBank& bank, const std::string& path, std::int64_t fileSize) {
  Require(bank.Counter >= 0 && bank.Counter <= kMaxBankTasks, "the task count is within limits");
  Require(bank.Tasks.size() == static_cast<std::size_t>(bank.Counter), "one task for each count");
  Require(static_cast<std::int64_t>(bank.Director.size()) <= fileSize,
          "the instruction block lies in the file");
  std::int64_t variants = 0;
  for (const TTask& task : bank.Tasks) {
    Require(task.Number >= 1 && task.Number <= kMaxTaskVariants, "a task has 1..limit variants");
    Require(task.Variants.size() == static_cast<std::size_t>(task.Number),
            "one variant for each count");
    variants += task.Number;
    for (const TQues& q : task.Variants) {
      Require(q.Offset >= 0 && q.Length >= 0, "a variant's block has no negative bounds");
      Require(q.Picture.empty(), "no picture is held after a load");
    }
  }
  Require(variants <= kMaxBankVariants, "the variants in all are within the limit");

  // Load checked every block against the file, so every one reads, whole.
  for (const TTask& task : bank.Tasks) {
    for (TQues q : task.Variants) {
      Require(bank.ReadPicture(path, q), "a loaded variant's picture reads");
      Require(q.Picture.size() == static_cast<std::size_t>(q.Length),
              "a picture block has its length");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = data[0] % 2 == kPlainMode ? LayOutBank(content) : std::string(content);
  const std::string path = WriteScratchFile("fuzz.tst", file);
  const auto fileSize = static_cast<std::int64_t>(file.size());

  for (const std::int32_t key : {std::int32_t{0}, kFuzzPassword}) {
    TBank bank;
    if (bank.Load(path, key)) {
      CheckLoadedBank(bank, path, fileSize);
      CheckValuesAgainstTheStore(bank, HeaderOf(file, key));
    }

    // Bounds a hostile header could give: the read fails or gives them whole.
    TQues q;
    q.Offset = Int32At(content, 0);
    q.Length = Int32At(content, 4);
    if (bank.ReadPicture(path, q)) {
      Require(q.Picture.size() == static_cast<std::size_t>(q.Length), "a read block is whole");
      Require(std::int64_t{q.Offset} + q.Length <= fileSize, "a read block lies in the file");
    } else {
      Require(q.Picture.empty(), "a failed read holds no picture");
    }
  }
  return 0;
}
