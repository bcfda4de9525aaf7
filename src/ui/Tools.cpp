/*
 * Classifies single Windows-1251 bytes, checks whole field values against the registration rules,
 * and builds the admitted sets of key filters and free answers. The value rules combine the byte
 * predicates over positions in a string. TAdmittedChars::Admits tests a byte against the
 * predicates its class bits select, then against its extra characters. Nothing here keeps state.
 */
#include "ui/Tools.h"

#include <algorithm>

namespace {

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

bool IsClassDigit(unsigned char c) { return InRange(c, '1', '9'); }  // 0 opens no class number
bool IsTeenDigit(unsigned char c) { return InRange(c, '0', '2'); }   // 10, 11, 12

}  // namespace

bool IsDigit(unsigned char c) { return InRange(c, '0', '9'); }

bool IsLatinLetter(unsigned char c) { return InRange(c, 'A', 'Z') || InRange(c, 'a', 'z'); }

// 0xA8 is Ё, apart from the run 0xC0-0xDF of А-Я.
bool IsUpperCyrillic(unsigned char c) { return c == 0xA8 || InRange(c, 0xC0, 0xDF); }

bool IsLowerCyrillic(unsigned char c) { return c == 0xB8 || InRange(c, 0xE0, 0xFF); }

bool IsCyrillic(unsigned char c) { return IsUpperCyrillic(c) || IsLowerCyrillic(c); }

bool IsUpperRoman(unsigned char c) { return c == 'I' || c == 'L' || c == 'V' || c == 'X'; }

bool IsRoman(unsigned char c) {
  return IsUpperRoman(c) || c == 'i' || c == 'l' || c == 'v' || c == 'x';
}

bool IsNameSeparator(unsigned char c) { return c == ' ' || c == '-'; }

bool IsEditKey(unsigned char c) { return c == 0x08 || c == 0x09; }

bool IsPrintable(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0x98; }

std::string AppendIfMissing(std::string_view text, char ch) {
  std::string result(text);
  // An empty text always gets ch, so AppendBackslash of an empty text is a lone backslash.
  if (result.empty() || result.back() != ch) result += ch;
  return result;
}

std::string AppendBackslash(std::string_view text) { return AppendIfMissing(text, '\\'); }

// Empty, a digit 1-9 or 10-12, each optionally followed by one capital; «13» fails: '3' is neither
// a teen digit nor a capital.
bool IsValidClass(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  switch (text.size()) {
    case 0:
      return true;
    case 1:
      return IsClassDigit(at(0));
    case 2:
      return (IsClassDigit(at(0)) && IsUpperCyrillic(at(1))) ||
             (at(0) == '1' && IsTeenDigit(at(1)));
    case 3:
      return at(0) == '1' && IsTeenDigit(at(1)) && IsUpperCyrillic(at(2));
    default:
      return false;
  }
}

bool IsValidName(std::string_view text) {
  // A trailing blank or hyphen fails the last-byte test; once valid is false it never turns true
  // again.
  bool valid = !text.empty() && IsUpperCyrillic(text.front()) && IsCyrillic(text.back());
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = text[i];
    const unsigned char p = text[i - 1];
    // A lowercase letter must follow a letter, a capital must follow a separator, and a separator
    // must follow a letter, so «АннА», two blanks in a row and a lowercase letter after a hyphen
    // all fail.
    if (IsLowerCyrillic(c)) valid = valid && IsCyrillic(p);
    if (IsUpperCyrillic(c)) valid = valid && IsNameSeparator(p);
    if (IsNameSeparator(c)) valid = valid && IsCyrillic(p);
  }
  return valid;
}

// «XXXVIII-ЯЯ»: hyphen at 7 and size 10 = 7 + 3; a second hyphen lands in the tail and fails the
// capital test.
bool IsValidSeries(std::string_view text) {
  const std::size_t hyphen = text.find('-');
  if (hyphen == std::string_view::npos)
    return (text.size() == 2 || text.size() == 4) && std::ranges::all_of(text, IsDigit);
  return hyphen >= 1 && text.size() == hyphen + 3 &&
         std::ranges::all_of(text.substr(0, hyphen), IsUpperRoman) &&
         std::ranges::all_of(text.substr(hyphen + 1), IsUpperCyrillic);
}

// «ИС--21» and «ИС -21» fail on two separators in a row, «-ИС» on the separator at its start.
bool IsValidUnitName(std::string_view text) {
  if (text.empty()) return true;
  if (IsNameSeparator(text.front()) || IsNameSeparator(text.back())) return false;
  const auto admitted = [](unsigned char c) {
    return IsCyrillic(c) || IsNameSeparator(c) || IsDigit(c);
  };
  if (!std::ranges::all_of(text, admitted)) return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (IsNameSeparator(text[i]) && IsNameSeparator(text[i - 1])) return false;
  return true;
}

// The first selected class that holds c admits it; the extra characters are tried only after every
// class has refused it.
bool TAdmittedChars::Admits(unsigned char c) const {
  struct TClass {
    unsigned bit;
    bool (*member)(unsigned char);
  };
  static constexpr TClass kClasses[] = {
      {kAdmitDigits, IsDigit},
      {kAdmitLatinLetters, IsLatinLetter},
      {kAdmitCyrillic, IsCyrillic},
      {kAdmitRoman, IsRoman},
      {kAdmitNameSeparators, IsNameSeparator},
      {kAdmitEditKeys, IsEditKey},
      {kAdmitPrintable, IsPrintable},
  };
  for (const TClass& cls : kClasses)
    if ((Classes & cls.bit) && cls.member(c)) return true;
  return Extra.find(static_cast<char>(c)) != std::string_view::npos;
}

// Every set holds the edit keys; only the series filter adds the hyphen, as an extra character. A
// value outside the enumerators gets the edit keys alone.
TAdmittedChars AdmittedBy(TKeyFilterKind kind) {
  switch (kind) {
    case TKeyFilterKind::NumberKeyPress:
      return {kAdmitDigits | kAdmitEditKeys, {}};
    case TKeyFilterKind::ClassKeyPress:
      return {kAdmitDigits | kAdmitCyrillic | kAdmitEditKeys, {}};
    case TKeyFilterKind::FioKeyPress:
      return {kAdmitCyrillic | kAdmitNameSeparators | kAdmitEditKeys, {}};
    case TKeyFilterKind::SeriaKeyPress:
      return {kAdmitDigits | kAdmitRoman | kAdmitCyrillic | kAdmitEditKeys, "-"};
    case TKeyFilterKind::FirmaKeyPress:
      return {kAdmitCyrillic | kAdmitNameSeparators | kAdmitDigits | kAdmitEditKeys, {}};
  }
  return {kAdmitEditKeys, {}};
}

// For example, 5 gives Cyrillic letters, digits and the minus sign, and 2 gives Latin letters
// alone.
TAdmittedChars FreeAnswerChars(int typeId) {
  if (typeId == 0) return {kAdmitPrintable | kAdmitEditKeys, {}};
  TAdmittedChars chars{kAdmitEditKeys, {}};
  if (typeId & 1) chars.Classes |= kAdmitCyrillic;
  if (typeId & 2) chars.Classes |= kAdmitLatinLetters;
  if (typeId & 4) {
    chars.Classes |= kAdmitDigits;
    chars.Extra = "-";
  }
  return chars;
}
