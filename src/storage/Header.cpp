#include "Header.h"

#include <algorithm>
#include <charconv>

#include "Cp1251.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view digits, std::int32_t& value) {
  if (digits.empty()) return false;
  std::uint64_t v = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// SameText, quicker for the names and keys of stores, which are nearly all
// ASCII: two ASCII bytes are the same letter when they differ in the case
// bit alone; other bytes go through the code page's table (which maps no
// byte across the ASCII border).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if ((x | y) < 0x80) {
      const unsigned folded = x | 0x20u;
      if ((x ^ y) != 0x20u || folded < 'a' || folded > 'z') return false;
    } else if (UpperChar(x) != UpperChar(y)) {
      return false;
    }
  }
  return true;
}

// The key of a line is the text before its first "="; a line without "=" has none.
bool LineHasKey(std::string_view line, std::string_view key) {
  return line.size() > key.size() && line[key.size()] == '=' &&
         SameName(line.substr(0, key.size()), key) &&
         key.find('=') == std::string_view::npos;
}

std::size_t FindLine(const TMemFile::TSection& section, std::string_view key) {
  for (std::size_t i = 0; i < section.Lines.size(); ++i)
    if (LineHasKey(section.Lines[i], key)) return i;
  return section.Lines.size();
}

}  // namespace

bool TryParseInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  if (text.empty()) return false;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1), value);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return ParseHex(text.substr(2), value);
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
  return ParseDecimal(text, negative, value);
}

std::size_t TMemFile::LowerBound(std::string_view name) const {
  std::size_t lo = 0, hi = sections_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CompareText(sections_[mid].Name, name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

namespace {

// Notes pos as the section found last; the one found before it stays as Other.
template <typename TRecent>
void Remember(TRecent& recent, std::size_t pos) {
  if (pos == recent.Last) return;
  recent.Other = recent.Last;
  recent.Last = pos;
}

// After a section was inserted at pos, the sections from pos on moved one up.
template <typename TRecent>
void Shift(TRecent& recent, std::size_t pos, std::size_t none) {
  if (recent.Last != none && recent.Last >= pos) ++recent.Last;
  if (recent.Other != none && recent.Other >= pos) ++recent.Other;
}

}  // namespace

std::size_t TMemFile::FindSection(std::string_view name, TRecent& recent) const {
  // kNone + 1 is 0: a harmless guess.
  for (const std::size_t guess : {recent.Last, recent.Last + 1, recent.Other + 1, recent.Other}) {
    if (guess < sections_.size() && SameName(sections_[guess].Name, name)) {
      Remember(recent, guess);
      return guess;
    }
  }
  const std::size_t pos = LowerBound(name);
  if (pos < sections_.size() && CompareText(sections_[pos].Name, name) == 0) {
    Remember(recent, pos);
    return pos;
  }
  return kNone;
}

std::size_t TMemFile::InsertSection(std::string_view name) {
  const std::size_t pos = LowerBound(name);
  sections_.insert(sections_.begin() + static_cast<std::ptrdiff_t>(pos),
                   TSection{std::string(name), {}});
  Shift(lastRead_, pos, kNone);
  Shift(lastWrite_, pos, kNone);
  Remember(lastRead_, pos);
  Remember(lastWrite_, pos);
  return pos;
}

const TMemFile::TSection* TMemFile::Section(std::string_view name) const {
  const std::size_t s = FindSection(name, lastRead_);
  return s == kNone ? nullptr : &sections_[s];
}

bool TMemFile::FindValue(const TSection& section, std::string_view key, std::string_view& value) {
  const std::size_t l = FindLine(section, key);
  if (l == section.Lines.size()) return false;
  value = std::string_view(section.Lines[l]).substr(key.size() + 1);
  return true;
}

bool TMemFile::LineValue(std::string_view line, std::string_view key, std::string_view& value) {
  if (!LineHasKey(line, key)) return false;
  value = line.substr(key.size() + 1);
  return true;
}

std::string TMemFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const TSection* sec = Section(section);
  std::string_view value;
  return std::string(sec != nullptr && FindValue(*sec, key, value) ? value : def);
}

std::int32_t TMemFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t def) const {
  const TSection* sec = Section(section);
  std::string_view text;
  std::int32_t value = 0;
  return sec != nullptr && FindValue(*sec, key, text) && TryParseInteger(text, value) ? value : def;
}

void TMemFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) {
  std::size_t s = FindSection(section, lastWrite_);
  if (s == kNone) s = InsertSection(section);
  TSection& sec = sections_[s];
  const std::size_t l = FindLine(sec, key);
  if (l != sec.Lines.size()) sec.Lines.erase(sec.Lines.begin() + static_cast<std::ptrdiff_t>(l));
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append(1, '=').append(value);
  sec.Lines.push_back(std::move(line));
}

void TMemFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  WriteString(section, key, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void TMemFile::Clear() {
  sections_.clear();
  lastRead_ = lastWrite_ = TRecent{};
}

void TMemFile::SaveToStream(std::string& stream) const {
  for (const TSection& sec : sections_) {
    stream.append(sec.Name).append(1, kSectionMark);
    for (const std::string& line : sec.Lines) stream.append(line).append(1, kLineMark);
  }
}

bool TMemFile::LoadFromStream(std::string_view bytes) {
  std::size_t sectionCount = 0, lineCount = 0;
  for (const char c : bytes) {
    sectionCount += c == kSectionMark;
    lineCount += c == kLineMark;
  }
  if (sectionCount + lineCount > kMaxStoreEntries) return false;
  Clear();

  // Every section as it comes, repeated names too; sorting once afterwards
  // keeps a load of many sections at n log n (inserting each one into the
  // sorted list took minutes for a few hundred thousand sections).
  std::vector<TSection> found;
  found.reserve(sectionCount);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == kSectionMark) {
      found.push_back(TSection{std::string(bytes.substr(start, i - start)), {}});
      start = i + 1;
    } else if (bytes[i] == kLineMark) {
      if (!found.empty()) found.back().Lines.emplace_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }

  // A store is written sorted, so the sections usually come in order, each
  // name once: then there is nothing to sort or drop.
  const auto notAfter = [](const TSection& a, const TSection& b) {
    return CompareText(a.Name, b.Name) >= 0;
  };
  if (std::adjacent_find(found.begin(), found.end(), notAfter) != found.end()) {
    // The stable sort leaves sections of one name in the order they came;
    // the last of them replaced the others and is the one kept.
    std::stable_sort(found.begin(), found.end(), [](const TSection& a, const TSection& b) {
      return CompareText(a.Name, b.Name) < 0;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i + 1 < found.size() && CompareText(found[i].Name, found[i + 1].Name) == 0) continue;
      if (kept != i) found[kept] = std::move(found[i]);
      ++kept;
    }
    found.erase(found.begin() + static_cast<std::ptrdiff_t>(kept), found.end());
  }
  sections_ = std::move(found);
  return true;
}
