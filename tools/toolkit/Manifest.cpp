/*
 * Turns a JSON manifest into a TManifest by checking every object against a fixed shape of keys
 * and filling bank fields from it. ReadManifest walks the document from the top: password, the
 * Bank section, the Test integers, the instruction picture, then tasks, each with its variants.
 * Pictures are read from files next to the manifest and converted by PictureToBitmap. Every
 * problem throws TToolError with a dotted path to the value, such as tasks[0].variants[1].Answer,
 * so messages point at the exact place.
 */
#include "Manifest.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "Picture.h"
#include "ToolError.h"
#include "storage/Cp1251.h"
#include "storage/FileIo.h"
#include "storage/FsPath.h"
#include "storage/Packer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// 16 MiB: a larger manifest file is refused as unreadable.
constexpr std::uint64_t kManifestLimit = 16u << 20;

// Integer keys of one kind of object and the fields they fill.
template <class T>
using TIntKeys = std::vector<std::pair<const char*, std::int32_t T::*>>;

const TIntKeys<TBank> kTestInts = {{"PassWord", &TBank::PassWord}, {"Formular", &TBank::Formular},
                                   {"Question", &TBank::Question}, {"Exchange", &TBank::Exchange},
                                   {"Progress", &TBank::Progress}, {"MaxiTime", &TBank::MaxiTime},
                                   {"MiniTask", &TBank::MiniTask}, {"StdError", &TBank::StdError},
                                   {"RawScore", &TBank::RawScore}, {"FinScore", &TBank::FinScore}};
const TIntKeys<TTask> kTaskInts = {{"Choice", &TTask::Choice}, {"Weight", &TTask::Weight}};
const TIntKeys<TQues> kQuesInts = {{"SortID", &TQues::SortID}, {"TypeID", &TQues::TypeID},
                                   {"Param0", &TQues::Param0}, {"Param1", &TQues::Param1},
                                   {"Param2", &TQues::Param2}, {"Param3", &TQues::Param3}};

// The keys of one kind of object besides its integers, and the keys that the
// bank writer computes and so must not be given.
struct TShape {
  std::vector<std::string> Other;
  std::vector<std::string> Computed;
};

// The top level and Bank pass an empty integer list, so every key they accept is named in Other.
const TShape kTopShape = {{"password", "Bank", "Test", "instruction", "tasks"}, {}};
const TShape kBankShape = {{"Subject", "Comment"}, {"Counter"}};
const TShape kTestShape = {{}, {"Director"}};
const TShape kTaskShape = {{"variants"}, {"Number"}};
const TShape kQuesShape = {{"Answer", "picture"}, {"Offset", "Length"}};

// Where a value sits, for messages: Bank.Subject, tasks[0].variants[1].Answer.
std::string Child(const std::string& where, const std::string& key) {
  // An empty where gives the bare key: Child("", "password") is "password", Child("Bank",
  // "Subject") is "Bank.Subject".
  return where.empty() ? key : where + "." + key;
}

std::string Item(const std::string& where, std::size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw TToolError("Ошибка в манифесте, «" + where + "»: " + problem);
}

bool Among(const std::string& key, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

template <class T>
bool AmongInts(const std::string& key, const TIntKeys<T>& ints) {
  return std::any_of(ints.begin(), ints.end(), [&](const auto& k) { return key == k.first; });
}

template <class T>
void CheckKeys(const json& object, const std::string& where, const TIntKeys<T>& ints,
               const TShape& shape) {
  if (!object.is_object()) Fail(where.empty() ? "манифест" : where, "нужен объект { … }");
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    // Computed keys are tested first so they get their own message rather than "unknown key".
    if (Among(key, shape.Computed))
      Fail(Child(where, key), "это значение вычисляется при сборке, уберите его из манифеста");
    if (!Among(key, shape.Other) && !AmongInts(key, ints))
      Fail(Child(where, key), "неизвестный ключ");
  }
}

const json& Required(const json& object, const std::string& where, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(Child(where, key), "обязательный ключ не указан");
  return *it;
}

std::int32_t ToInt32(const json& value, const std::string& where) {
  using Limits = std::numeric_limits<std::int32_t>;
  // nlohmann keeps non-negative integers as unsigned, so each kind is range-checked on its own;
  // floats, booleans and strings fall through to the failure. Example: 3000000000 is unsigned and
  // above the maximum, so it fails; -5 passes the signed branch.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= Limits::max())
    return static_cast<std::int32_t>(value.get<std::uint64_t>());
  // is_number_integer is also true for unsigned values, hence the extra test that keeps this
  // branch to signed ones.
  if (value.is_number_integer() && !value.is_number_unsigned() &&
      value.get<std::int64_t>() >= Limits::min() && value.get<std::int64_t>() <= Limits::max())
    return static_cast<std::int32_t>(value.get<std::int64_t>());
  Fail(where, "нужно целое число от -2147483648 до 2147483647");
}

template <class T>
void ReadInts(const json& object, const std::string& where, const TIntKeys<T>& ints, T& target) {
  for (const auto& [key, field] : ints) {
    const auto it = object.find(key);
    // Keys that are absent leave the field as it was, which lets Test.PassWord override the
    // default set from password.
    if (it != object.end()) target.*field = ToInt32(*it, Child(where, key));
  }
}

const std::string& ToString(const json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "нужна строка в кавычках");
  // The reference points into value and lives only as long as the JSON it came from.
  return value.get_ref<const std::string&>();
}

// A text of the bank: Windows-1251, without the record store's markers.
std::string ToText(const json& value, const std::string& where) {
  std::string text;
  if (!Utf8ToCp1251(ToString(value, where), text))
    Fail(where, "в тексте есть знаки, которых нет в кодировке Windows-1251");
  // Checked after conversion, so the search runs on the Windows-1251 bytes that go into the bank.
  if (text.find_first_of("\x01\x02") != std::string::npos)
    Fail(where, "в тексте есть служебные знаки U+0001 или U+0002");
  return text;
}

std::string ReadPicture(const fs::path& folder, const json& value, const std::string& where) {
  // A relative path is taken from the manifest's folder; an empty folder leaves it relative to the
  // current directory.
  const std::string path = Utf8(folder / FsPath(ToString(value, where)));
  std::string bytes;
  // The read stops at kDecompressLimit, the same bound PictureToBitmap applies.
  if (!ReadWholeFile(path, bytes, kDecompressLimit))
    Fail(where, "не удалось прочитать файл рисунка " + path);
  std::string bmp, why;
  if (!PictureToBitmap(bytes, bmp, why)) Fail(where, path + ": " + why);
  return bmp;
}

const json& NonEmptyArray(const json& value, const std::string& where, std::size_t limit) {
  if (!value.is_array() || value.empty()) Fail(where, "нужен непустой список [ … ]");
  if (value.size() > limit) Fail(where, "больше " + std::to_string(limit) + " элементов");
  return value;
}

TQues ReadVariant(const fs::path& folder, const json& object, const std::string& where) {
  CheckKeys(object, where, kQuesInts, kQuesShape);
  TQues q;
  ReadInts(object, where, kQuesInts, q);
  if (object.contains("Answer")) q.Answer = ToText(object["Answer"], Child(where, "Answer"));
  // Answer is optional in a variant, but every variant must name a picture.
  q.Picture = ReadPicture(folder, Required(object, where, "picture"), Child(where, "picture"));
  return q;
}

TTask ReadTask(const fs::path& folder, const json& object, const std::string& where) {
  CheckKeys(object, where, kTaskInts, kTaskShape);
  TTask task;
  ReadInts(object, where, kTaskInts, task);
  const std::string at = Child(where, "variants");
  // A task needs at least one variant and at most kMaxTaskVariants.
  const json& variants = NonEmptyArray(Required(object, where, "variants"), at, kMaxTaskVariants);
  for (std::size_t v = 0; v < variants.size(); ++v)
    task.Variants.push_back(ReadVariant(folder, variants[v], Item(at, v)));
  return task;
}

void ReadBankSection(const json& object, TBank& bank) {
  CheckKeys(object, "Bank", TIntKeys<TBank>{}, kBankShape);
  bank.Subject = ToInt32(Required(object, "Bank", "Subject"), "Bank.Subject");
  // A zero subject is refused here because the message states such a test does not open.
  if (bank.Subject == 0)
    Fail("Bank.Subject", "код предмета не может быть 0: такой тест не открывается");
  if (object.contains("Comment")) bank.Comment = ToText(object["Comment"], "Bank.Comment");
}

void ReadTasks(const fs::path& folder, const json& list, TBank& bank) {
  // Unlike variants, the task list may be empty; only its kind and count are checked.
  if (!list.is_array()) Fail("tasks", "нужен список [ … ]");
  if (list.size() > static_cast<std::size_t>(kMaxBankTasks))
    Fail("tasks", "больше " + std::to_string(kMaxBankTasks) + " заданий");
  for (std::size_t t = 0; t < list.size(); ++t)
    bank.Tasks.push_back(ReadTask(folder, list[t], Item("tasks", t)));
}

json ParseJson(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text, kManifestLimit))
    throw TToolError("Не удалось открыть файл:\n" + path);
  try {
    // Reading and parsing fail with different messages, so a missing file is told apart from bad
    // JSON.
    return json::parse(text);
  } catch (const json::parse_error& e) {
    throw TToolError("Манифест " + path + " — не правильный JSON:\n" + e.what());
  }
}

}  // namespace

TManifest ReadManifest(const std::string& path) {
  const json top = ParseJson(path);
  // Pictures named in the manifest are resolved against this folder.
  const fs::path folder = FsPath(path).parent_path();
  CheckKeys(top, "", TIntKeys<TBank>{}, kTopShape);
  TManifest m;
  m.Password = ToInt32(Required(top, "", "password"), "password");
  ReadBankSection(Required(top, "", "Bank"), m.Bank);
  // "Test"/"PassWord" is only copied into protocols, where organisers read
  // it: without a value of its own it is the bank's password.
  m.Bank.PassWord = m.Password;
  if (top.contains("Test")) {
    CheckKeys(top["Test"], "Test", kTestInts, kTestShape);
    ReadInts(top["Test"], "Test", kTestInts, m.Bank);
  }
  if (top.contains("instruction"))
    m.Bank.Director = ReadPicture(folder, top["instruction"], "instruction");
  if (top.contains("tasks")) ReadTasks(folder, top["tasks"], m.Bank);
  return m;
}
