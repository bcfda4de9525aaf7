// Fuzz target of the record store's loader, TMemFile::LoadFromStream: any
// bytes load (or are refused whole when they hold too many markers), the
// result follows the loading rules as a plain model of them states them,
// sections come out sorted and unique, lookups find what the lines say, and
// saving then loading again gives the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKit.h"
#include "storage/Cp1251.h"
#include "storage/Header.h"

namespace {

using TSection = TMemFile::TSection;

// The loading rules at their plainest: every section as it comes; the last
// section of a name replaces the earlier ones; lines before the first
// section and bytes after the last marker are dropped. Keyed by the upper
// case of the name.
std::map<std::string, TSection> ModelLoad(std::string_view bytes) {
  std::map<std::string, TSection> model;
  TSection* current = nullptr;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == kSectionMark) {
      const std::string name(bytes.substr(start, i - start));
      current = &(model[UpperCase(name)] = TSection{name, {}});
      start = i + 1;
    } else if (bytes[i] == kLineMark) {
      if (current != nullptr) current->Lines.emplace_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  return model;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

void RequireSortedAndUnique(const TMemFile& store) {
  const auto& sections = store.Sections();
  for (std::size_t i = 1; i < sections.size(); ++i) {
    const std::string& a = sections[i - 1].Name;
    const std::string& b = sections[i].Name;
    Require(CompareText(a, b) < 0, "sections are in ascending order without repeats");
    Require(CompareText(b, a) > 0, "the name order is antisymmetric");
    Require(!SameText(a, b), "sections of one name differ only in case");
  }
}

// Lines of the section named name whose key is key.
std::size_t LinesOfKey(const TMemFile& store, std::string_view name, std::string_view key) {
  std::size_t n = 0;
  for (const TSection& section : store.Sections()) {
    if (!SameText(section.Name, name)) continue;
    for (const std::string& line : section.Lines)
      n += line.size() > key.size() && line[key.size()] == '=' &&
           SameText(std::string_view(line).substr(0, key.size()), key);
  }
  return n;
}

void CheckLookups(const TMemFile& store) {
  static const std::string kAbsent =
      "\x01"
      "absent";
  // A lookup walks the section's lines, so a few hundred of them in all
  // keep an input to a fraction of a millisecond.
  int budget = 256;
  for (const TSection& section : store.Sections()) {
    // Looked up in the other case: names are case-insensitive.
    const std::string name = UpperCase(section.Name);
    // The value a lookup of a key must give: the rest of the first line whose
    // text before its first "=" is that key in any case.
    std::map<std::string, std::string> first;
    for (const std::string& line : section.Lines) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos)
        first.try_emplace(UpperCase(line.substr(0, eq)), line.substr(eq + 1));
    }
    for (const std::string& line : section.Lines) {
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      if (--budget < 0) return;
      const std::string key = line.substr(0, eq);
      const std::string& value = first.at(UpperCase(key));
      Require(store.ReadString(name, key, kAbsent) == value,
              "ReadString gives the first line's value");
      std::int32_t parsed = 0;
      const std::int32_t expected = TryParseInteger(value, parsed) ? parsed : -777;
      Require(store.ReadInteger(name, key, -777) == expected,
              "ReadInteger follows the integer rule");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  TMemFile store;
  store.WriteString("Before", "k", "v");
  const std::string before = Serialise(store);
  const std::size_t markers = static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return c == kSectionMark || c == kLineMark; }));
  const bool loaded = store.LoadFromStream(bytes);
  Require(loaded == (markers <= kMaxStoreEntries), "only too many markers refuse a load");
  if (!loaded) {
    Require(Serialise(store) == before, "a refused load leaves the store as it was");
    return 0;
  }

  RequireSortedAndUnique(store);
  const auto model = ModelLoad(bytes);
  Require(store.Sections().size() == model.size(), "one section for each name");
  for (const TSection& section : store.Sections()) {
    const auto it = model.find(UpperCase(section.Name));
    Require(it != model.end(), "every section comes from the bytes");
    Require(it->second.Name == section.Name, "the last spelling of a name is kept");
    Require(it->second.Lines == section.Lines, "a section holds the lines after its last name");
  }

  const std::string saved = Serialise(store);
  TMemFile copy;
  Require(copy.LoadFromStream(saved), "a saved store loads");
  Require(Serialise(copy) == saved, "save, load and save again give the same bytes");

  CheckLookups(store);

  // Writing into a loaded store keeps it sorted and finds what was written
  // (a write replaces the first line of its key, so only where the file did
  // not repeat that key).
  std::string name(bytes.substr(0, std::min<std::size_t>(bytes.size(), 12)));
  std::erase_if(name, [](char c) { return c == kSectionMark || c == kLineMark; });
  const bool single = LinesOfKey(store, name, "Fuzz") <= 1;
  const std::size_t count = store.Sections().size();
  store.WriteString(name, "Fuzz", "written");
  RequireSortedAndUnique(store);
  Require(store.Sections().size() <= count + 1, "a write adds a section at most");
  if (single)
    Require(store.ReadString(name, "FUZZ", "") == "written", "a written value reads back");
  return 0;
}
