#include "BankCommands.h"

#include <filesystem>

#include "Bytes.h"
#include "Manifest.h"
#include "Picture.h"
#include "TextOut.h"
#include "ToolError.h"
#include "storage/BankWriter.h"
#include "storage/Banker.h"
#include "storage/Catalogue.h"
#include "storage/FileIo.h"
#include "storage/FsPath.h"
#include "storage/Header.h"
#include "storage/Packer.h"

namespace {

std::size_t CountVariants(const TBank& bank) {
  std::size_t count = 0;
  for (const TTask& task : bank.Tasks) count += task.Variants.size();
  return count;
}

// Loads the bank just written to draft as the program will, so that a file
// it would refuse never replaces out; the draft goes in either case.
void Publish(const std::string& draft, const std::string& out, const TManifest& m) {
  TBank check;
  const bool sound = check.Load(draft, m.Password) && check.Subject == m.Bank.Subject &&
                     check.Tasks.size() == m.Bank.Tasks.size();
  std::error_code renamed, ignored;
  if (sound) std::filesystem::rename(FsPath(draft), FsPath(out), renamed);
  if (!sound || renamed) std::filesystem::remove(FsPath(draft), ignored);
  if (!sound) throw TToolError("Собранный тест не читается (слишком велик?):\n" + out);
  if (renamed) throw TToolError("Не удалось сохранить файл:\n" + out);
}

// The bank file opened for show: its size and the end of the header block.
struct TOpenedBank {
  std::string Path;
  std::int64_t DataStart = 0;  // 4 + L: where the picture blocks' offsets count from
  std::int64_t Size = 0;
};

[[noreturn]] void CannotOpen(const std::string& path, const char* reason) {
  throw TToolError("Не удалось открыть тест:\n" + path + "\n(" + reason + ")");
}

// Reads the header block and unscrambles and inflates it; a block that does
// not inflate, or a bank without a subject, means a wrong password.
TMemFile ReadHeader(const TReadFile& file, TOpenedBank& bank, std::int32_t password) {
  std::string bytes;
  bank.Size = file.Size();
  if (bank.Size < 4 || !file.ReadAt(0, 4, bytes)) CannotOpen(bank.Path, "файл короче 4 байт");
  const auto length = static_cast<std::int32_t>(GetLe(bytes, 0, 4));
  if (length < 0 || length > kMaxHeaderBlock || 4 + std::int64_t{length} > bank.Size)
    CannotOpen(bank.Path, "длина заголовка не соответствует размеру файла");
  bank.DataStart = 4 + std::int64_t{length};
  if (!file.ReadAt(4, static_cast<std::size_t>(length), bytes))
    CannotOpen(bank.Path, "ошибка чтения");
  Scramble(bytes.data(), bytes.size(), static_cast<std::uint32_t>(password));
  std::string serialised;
  TMemFile header;
  if (Decompress(bytes.data(), bytes.size(), serialised)) header.LoadFromStream(serialised);
  if (header.ReadInteger(sec::kBank, key::kSubject, 0) == 0)
    throw TToolError("Неправильный пароль.");
  return header;
}

// What the block at [offset, offset + length) of the data holds, and whether
// it is sound.
bool DescribeBlock(const TReadFile& file, const TOpenedBank& bank, std::int64_t offset,
                   std::int64_t length, std::string& text) {
  text = "смещение " + std::to_string(offset) + ", длина " + std::to_string(length) + ", ";
  std::string block, bmp, why;
  TBitmapInfo info;
  if (offset < 0 || length < 0 || bank.DataStart + offset + length > bank.Size ||
      !file.ReadAt(bank.DataStart + offset, static_cast<std::size_t>(length), block)) {
    text += "ОШИБКА: блок выходит за пределы файла";
    return false;
  }
  if (length == 0) {
    text += "рисунка нет";
    return true;
  }
  if (!Decompress(block.data(), block.size(), bmp)) {
    text += "ОШИБКА: блок не распаковывается";
    return false;
  }
  if (!ReadBitmapInfo(bmp, info, why)) {
    text += "ОШИБКА: " + why;
    return false;
  }
  text += "BMP " + std::to_string(info.Width) + "×" + std::to_string(info.Height) + "×" +
          std::to_string(info.Bits);
  return true;
}

// A count that decides how many sections are read, checked against the
// reader's limits; false (with a line saying so) when out of them.
bool CountInRange(const std::string& section, const char* key, std::int32_t value,
                  std::int32_t least, std::int32_t most, std::ostream& out) {
  if (value >= least && value <= most) return true;
  out << section << ": ОШИБКА: " << key << '=' << value << " вне пределов " << least << ".." << most
      << '\n';
  return false;
}

// One line per picture block, in the order the program reads them; the
// number of damaged blocks and wrong counts.
int PrintPictures(const TReadFile& file, const TOpenedBank& bank, const TMemFile& h,
                  std::ostream& out) {
  int faults = 0;
  std::string text;
  const auto show = [&](const std::string& name, std::int64_t offset, std::int64_t length) {
    if (!DescribeBlock(file, bank, offset, length, text)) ++faults;
    out << name << ": " << text << '\n';
  };
  show("instruction", 0, h.ReadInteger(sec::kTest, key::kDirector, 0));
  const std::int32_t tasks = h.ReadInteger(sec::kBank, key::kCounter, 0);
  if (!CountInRange(sec::kBank, key::kCounter, tasks, 0, kMaxBankTasks, out)) return faults + 1;
  for (std::int32_t t = 1; t <= tasks; ++t) {
    const std::int32_t variants = h.ReadInteger(TaskSection(t), key::kNumber, 0);
    if (!CountInRange(TaskSection(t), key::kNumber, variants, 1, kMaxTaskVariants, out)) {
      ++faults;
      continue;
    }
    for (std::int32_t v = 1; v <= variants; ++v) {
      const std::string section = QuesSection(t, v);
      show(section, h.ReadInteger(section, key::kOffset, 0),
           h.ReadInteger(section, key::kLength, 0));
    }
  }
  return faults;
}

}  // namespace

int BuildBank(const std::string& manifestPath, const std::string& out, std::ostream& report) {
  const TManifest m = ReadManifest(manifestPath);
  std::string bytes;
  if (!WriteBank(m.Bank, m.Password, bytes))
    throw TToolError("Не удалось собрать тест: рисунков больше, чем вмещает файл теста");
  const std::string draft = out + ".draft";
  if (!WriteFileAtomically(draft, bytes)) throw TToolError("Не удалось сохранить файл:\n" + out);
  Publish(draft, out, m);
  report << "Тест собран: " << out << " (заданий " << m.Bank.Tasks.size() << ", вариантов "
         << CountVariants(m.Bank) << ", байт " << bytes.size() << ")\n";
  return 0;
}

int ShowBank(const std::string& path, std::int32_t password, std::ostream& out, std::ostream& err) {
  const TReadFile file(path);
  TOpenedBank bank{path};
  if (!file.IsOpen()) CannotOpen(path, "файла нет или он недоступен");
  const TMemFile header = ReadHeader(file, bank, password);
  PrintStore(header, out);
  out << '\n';
  const int faults = PrintPictures(file, bank, header, out);
  if (faults == 0) return 0;
  err << "В тесте есть ошибки: " << faults << " (строки с «ОШИБКА» выше).\n";
  return 1;
}
