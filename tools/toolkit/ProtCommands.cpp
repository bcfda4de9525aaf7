/*
 * Finds the protocol files of a folder and reports on them, either printing one protocol's store
 * or writing all of them as a CSV table. ProtocolNames is shared by the table writer and the
 * folder scan. Each protocol is loaded with LoadProtocolWithinLimits and ProtocolKey, and a row is
 * built from ReadResultFacts in the same column order as kColumns.
 */
#include "ProtCommands.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <vector>

#include "TextOut.h"
#include "ToolError.h"
#include "delivery/EndReason.h"
#include "storage/Catalogue.h"
#include "storage/FsPath.h"
#include "storage/Protocol.h"

namespace {

namespace fs = std::filesystem;

// Header of the table; ResultRow and FailedRow must give this many cells in this order.
const std::vector<std::string> kColumns = {
    "Файл",           "Станция", "Участник",          "ФИО", "Шаг", "Позиция", "Минут", "Секунд",
    "Верных ответов", "Баллов",  "Причина завершения"};

constexpr char kCannotOpen[] = "Не удалось открыть файл:\n";

// "NNN-NNN.p" with the ending in either case, as the opening form counts
// protocols: a file copied from Windows may come as "001-002.P".
bool IsProtocolName(const std::string& name) {
  // Compiled once, on the first call, and reused for every file name.
  static const std::regex pattern(R"([0-9]{3}-[0-9]{3}\.[pP])");
  return std::regex_match(name, pattern);
}

}  // namespace

std::vector<std::string> ProtocolNames(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(FsPath(folder), ec);
  // The iterator and the is_directory check both report through ec, so neither throws a
  // filesystem_error.
  if (ec || !fs::is_directory(FsPath(folder), ec))
    throw TToolError("Не удалось открыть папку:\n" + folder);
  std::vector<std::string> names;
  // An error while stepping ends the loop, and the check after it turns that into TToolError.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = Utf8(it->path().filename());
    if (IsProtocolName(name)) names.push_back(name);
  }
  if (ec) throw TToolError("Не удалось прочитать папку:\n" + folder);
  // Sorted so the table rows and the scan order follow the file names.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The figures of a protocol as the result page shows them; minutes are
// truncated as there, seconds are added for finer ranking.
std::vector<std::string> ResultRow(const std::string& name, const TMemFile& store) {
  const TResultFacts f = ReadResultFacts(store);
  const auto n = [](std::int32_t value) { return std::to_string(value); };
  return {name,
          n(f.Host),
          n(f.User),
          CsvText(store.ReadString(sec::kFormular, key::kFio, "")),
          n(store.ReadInteger(sec::kInfo, key::kStep, 0)),
          n(f.Clip),
          n(f.Time / 60000),
          n(f.Time / 1000),
          n(f.Mark),
          n(f.Ball),
          EndReasonText(DecideEndReason(f))};
}

std::vector<std::string> FailedRow(const std::string& name) {
  // Same width as the header, with only the name and the error filled and the cells between them
  // empty.
  std::vector<std::string> row(kColumns.size());
  row.front() = name;
  row.back() = "Ошибка: не удалось открыть файл";
  return row;
}

}  // namespace

int DumpProtocol(const std::string& path, std::ostream& out) {
  TMemFile store;
  if (!LoadProtocolWithinLimits(store, path, ProtocolKey)) throw TToolError(kCannotOpen + path);
  PrintStore(store, out);
  return 0;
}

int WriteProtocolTable(const std::string& folder, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> names = ProtocolNames(folder);
  // The header is written even when the folder holds no protocol files.
  out << CsvRecord(kColumns);
  int status = 0;
  for (const std::string& name : names) {
    const std::string path = Utf8(FsPath(folder) / FsPath(name));
    TMemFile store;
    if (LoadProtocolWithinLimits(store, path, ProtocolKey)) {
      out << CsvRecord(ResultRow(name, store));
    } else {
      err << kCannotOpen << path << '\n';
      out << CsvRecord(FailedRow(name));
      // A file that fails does not stop the rest; it only turns the exit status into 1.
      status = 1;
    }
  }
  return status;
}
