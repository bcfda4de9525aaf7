#include "Banker.h"

#include "Catalogue.h"
#include "FileIo.h"
#include "Header.h"
#include "Packer.h"

namespace {

bool ReadLength(const TReadFile& file, std::int32_t& value) {
  std::string bytes;
  if (!file.ReadAt(0, 4, bytes)) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                    static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

// Whether [offset, offset + length) lies inside a data block of dataSize bytes.
bool InsideData(std::int64_t offset, std::int64_t length, std::int64_t dataSize) {
  return offset >= 0 && length >= 0 && offset + length <= dataSize;
}

void ReadParameters(const TMemFile& h, TBank& bank) {
  bank.Subject = h.ReadInteger(sec::kBank, key::kSubject, 0);
  bank.Comment = h.ReadString(sec::kBank, key::kComment, "");
  bank.Counter = h.ReadInteger(sec::kBank, key::kCounter, 0);
  bank.PassWord = h.ReadInteger(sec::kTest, key::kPassWord, 0);
  bank.Formular = h.ReadInteger(sec::kTest, key::kFormular, 0);
  bank.Question = h.ReadInteger(sec::kTest, key::kQuestion, 0);
  bank.Exchange = h.ReadInteger(sec::kTest, key::kExchange, 0);
  bank.Progress = h.ReadInteger(sec::kTest, key::kProgress, 0);
  bank.MaxiTime = h.ReadInteger(sec::kTest, key::kMaxiTime, 0);
  bank.MiniTask = h.ReadInteger(sec::kTest, key::kMiniTask, 0);
  bank.StdError = h.ReadInteger(sec::kTest, key::kStdError, 0);
  bank.RawScore = h.ReadInteger(sec::kTest, key::kRawScore, 0);
  bank.FinScore = h.ReadInteger(sec::kTest, key::kFinScore, 0);
}

// The keys of one section, read as TMemFile::ReadInteger and ReadString read
// them, with the section looked up once: a bank's load reads nine keys from
// each of thousands of variant sections. The keys asked of one reader must
// differ from one another (in any case), as the fixed lists below do; then,
// as long as each key was found on the line after the one before, the lines
// passed hold other keys and the next line, when it has the key asked for,
// is its first. A bank written by the program has its keys in this order,
// and any other order still reads right, by a search from the first line.
class TSectionReader {
 public:
  TSectionReader(const TMemFile& h, std::string_view name) : section_(h.Section(name)) {}

  std::int32_t Integer(std::string_view key, std::int32_t def) {
    std::string_view text;
    std::int32_t value = 0;
    return Find(key, text) && TryParseInteger(text, value) ? value : def;
  }
  std::string String(std::string_view key) {
    std::string_view text;
    return Find(key, text) ? std::string(text) : std::string();
  }

 private:
  bool Find(std::string_view key, std::string_view& text) {
    if (section_ == nullptr) return false;
    if (next_ < section_->Lines.size() && TMemFile::LineValue(section_->Lines[next_], key, text)) {
      ++next_;
      return true;
    }
    return TMemFile::FindValue(*section_, key, text);
  }

  const TMemFile::TSection* section_;
  std::size_t next_ = 0;  // lines before it hold the keys found so far, in order
};

void ReadVariant(const TMemFile& h, const std::string& section, TQues& q) {
  TSectionReader r(h, section);
  q.SortID = r.Integer(key::kSortID, 0);
  q.TypeID = r.Integer(key::kTypeID, 0);
  q.Answer = r.String(key::kAnswer);
  q.Param0 = r.Integer(key::kParam0, 0);
  q.Param1 = r.Integer(key::kParam1, 0);
  q.Param2 = r.Integer(key::kParam2, 0);
  q.Param3 = r.Integer(key::kParam3, 0);
  q.Offset = r.Integer(key::kOffset, 0);
  q.Length = r.Integer(key::kLength, 0);
}

// Reads the tasks and their variants; false on a task without variants, on
// counts beyond the limits (per task and in all), or on a picture block
// outside the data block.
bool ReadTasks(const TMemFile& h, TBank& bank, std::int64_t dataSize) {
  if (bank.Counter < 0 || bank.Counter > kMaxBankTasks) return false;
  bank.Tasks.reserve(static_cast<std::size_t>(bank.Counter));
  std::int32_t variants = 0;
  for (std::int32_t t = 1; t <= bank.Counter; ++t) {
    TSectionReader r(h, TaskSection(t));
    TTask& task = bank.Tasks.emplace_back();
    task.Choice = r.Integer(key::kChoice, 0);
    task.Weight = r.Integer(key::kWeight, 0);
    task.Number = r.Integer(key::kNumber, 0);
    if (task.Number < 1 || task.Number > kMaxTaskVariants) return false;
    variants += task.Number;
    if (variants > kMaxBankVariants) return false;
    task.Variants.resize(static_cast<std::size_t>(task.Number));
    for (std::int32_t v = 1; v <= task.Number; ++v) {
      TQues& q = task.Variants[static_cast<std::size_t>(v - 1)];
      ReadVariant(h, QuesSection(t, v), q);
      if (!InsideData(q.Offset, q.Length, dataSize)) return false;
    }
  }
  return true;
}

}  // namespace

void TTask::Clear() {
  Choice = Weight = Number = 0;
  Variants.clear();
}

void TBank::Clear() {
  Subject = Counter = PassWord = Formular = Question = 0;
  Exchange = Progress = MaxiTime = MiniTask = StdError = RawScore = FinScore = 0;
  Comment.clear();
  Director.clear();
  Tasks.clear();
}

bool TBank::Load(const std::string& path, std::int32_t key) {
  Clear();
  TReadFile file(path);
  if (!file.IsOpen()) return false;
  const std::int64_t fileSize = file.Size();
  std::int32_t headerSize = 0;
  if (fileSize < 4 || !ReadLength(file, headerSize)) return false;
  if (headerSize < 0 || headerSize > kMaxHeaderBlock || 4 + std::int64_t{headerSize} > fileSize)
    return false;
  const std::int64_t dataSize = fileSize - 4 - headerSize;

  std::string block;
  if (!file.ReadAt(4, static_cast<std::size_t>(headerSize), block)) return false;
  Scramble(block.data(), block.size(), static_cast<std::uint32_t>(key));
  std::string serialised;
  Decompress(block.data(), block.size(), serialised);  // a wrong password leaves it empty
  block.clear();
  block.shrink_to_fit();

  TMemFile header;
  if (!header.LoadFromStream(serialised)) return false;
  serialised.clear();
  serialised.shrink_to_fit();

  ReadParameters(header, *this);
  const std::int32_t director = header.ReadInteger(sec::kTest, key::kDirector, 0);
  if (!InsideData(0, director, dataSize)) return false;
  if (!ReadTasks(header, *this, dataSize)) return false;
  return file.ReadAt(4 + std::int64_t{headerSize}, static_cast<std::size_t>(director), Director);
}

bool TBank::ReadPicture(const std::string& path, TQues& q) const {
  q.Picture.clear();
  if (q.Offset < 0 || q.Length < 0) return false;
  TReadFile file(path);
  if (!file.IsOpen()) return false;
  std::int32_t headerSize = 0;
  if (!ReadLength(file, headerSize) || headerSize < 0) return false;
  const std::int64_t start = 4 + std::int64_t{headerSize} + q.Offset;
  if (start + q.Length > file.Size()) return false;
  if (file.ReadAt(start, static_cast<std::size_t>(q.Length), q.Picture)) return true;
  q.Picture.clear();
  return false;
}
