#pragma once
// Character classes of entered text, the admitted sets of the fields' key
// filters and the value rules of the registration forms. Everything works on
// Windows-1251 bytes, the program's only character set for entered text, and
// needs no Qt: the key filters (KeyFilter.h) only ask whether a byte is
// admitted.

#include <string>
#include <string_view>

// The classes. No other character belongs to any of them: not the other
// Cyrillic letters of the code page (Є, І, Ї, Ў, Ґ...), not the Roman-numeral
// letters C, D, M, not the Cyrillic letters that look like Latin ones.
bool IsDigit(unsigned char c);          // 0-9
bool IsLatinLetter(unsigned char c);    // A-Z, a-z
bool IsUpperCyrillic(unsigned char c);  // Ё, А-Я
bool IsLowerCyrillic(unsigned char c);  // ё, а-я
bool IsCyrillic(unsigned char c);       // both of the above
bool IsUpperRoman(unsigned char c);     // I, L, V, X
bool IsRoman(unsigned char c);          // I, L, V, X, i, l, v, x
bool IsNameSeparator(unsigned char c);  // blank, hyphen
bool IsEditKey(unsigned char c);        // backspace (8), tab (9)
// Everything but the control characters (0x00-0x1F, 0x7F) and 0x98, the one
// byte the code page leaves unassigned: what a free answer without a kind of
// characters admits.
bool IsPrintable(unsigned char c);

// text with ch added at its end, unless it already ends with ch.
std::string AppendIfMissing(std::string_view text, char ch);
// A folder name ending with a backslash.
std::string AppendBackslash(std::string_view text);

// The value rules: the whole text of a field, as the field holds it after its
// own capitalisation.
bool IsValidClass(std::string_view text);  // «», «9», «11», «10А»
bool IsValidName(std::string_view text);  // «Салтыков-Щедрин», «Анна Ивановна»
bool IsValidSeries(std::string_view text);    // «45», «4501», «XXXVIII-ЯЯ»
bool IsValidUnitName(std::string_view text);  // «», «ИС-21», «Отдел 5»

// The classes a key filter admits, as bits, plus single extra characters.
enum TCharClassBit : unsigned {
  kAdmitDigits = 1u << 0,
  kAdmitLatinLetters = 1u << 1,
  kAdmitCyrillic = 1u << 2,
  kAdmitRoman = 1u << 3,
  kAdmitNameSeparators = 1u << 4,
  kAdmitEditKeys = 1u << 5,
  kAdmitPrintable = 1u << 6,
};

struct TAdmittedChars {
  unsigned Classes = 0;
  std::string_view Extra;  // characters admitted besides the classes

  bool Admits(unsigned char c) const;
};

// The key filters of the entry fields, named after their handlers; the
// fields of faculty, group, firm and department share one filter.
enum class TKeyFilterKind {
  NumberKeyPress,
  ClassKeyPress,
  FioKeyPress,
  SeriaKeyPress,
  FirmaKeyPress,
  OtdelKeyPress = FirmaKeyPress,
};

TAdmittedChars AdmittedBy(TKeyFilterKind kind);

// The free answer of a task: "TypeID" bit 0 Cyrillic letters, bit 1 Latin
// letters, bit 2 digits and the minus sign; 0 admits every printable
// character. Backspace and tab always pass.
TAdmittedChars FreeAnswerChars(int typeId);
