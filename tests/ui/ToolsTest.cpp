/*
 * Checks the character classes, text helpers, value rules and key filter sets against single bytes
 * of the cp1251 code page. Expected sets are written as UTF-8 literals and turned into code page
 * bytes with Cp. Most checks go through ExpectMembersExactly, which sweeps all 256 byte values, so
 * a byte wrongly admitted fails as surely as one left out. SCOPED_TRACE names each table case, so
 * a failure reports both the case and the byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestKit.h"
#include "ui/Tools.h"

namespace {

const std::string kDigits = "0123456789";
const std::string kLatin = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kUpperCyrillic[] = "ЁАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char kLowerCyrillic[] = "ёабвгдежзийклмнопрстуфхцчшщъыьэюя";
const std::string kSeparators = " -";
const std::string kEditKeys = "\b\t";

// Checks every byte 0..255: admitted(c) must hold exactly for the bytes of
// members.
template <typename Pred>
void ExpectMembersExactly(Pred admitted, const std::string& members) {
  // The counter is an int so it can reach 255 and stop; a char or unsigned char counter would
  // wrap. The predicate gets the byte as unsigned char and find gets it as char, so bytes above
  // 0x7F match by their bit pattern.
  for (int c = 0; c < 256; ++c) {
    const bool member = members.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(admitted(static_cast<unsigned char>(c)), member) << "byte 0x" << std::hex << c;
  }
}

struct TClassCase {
  const char* name;
  bool (*member)(unsigned char);
  std::string members;  // cp1251 bytes
};

// Every byte but the control characters and the code page's unassigned 0x98.
std::string PrintableBytes() {
  std::string bytes;
  for (int c = 0x20; c < 256; ++c)
    if (c != 0x7F && c != 0x98) bytes += static_cast<char>(c);
  return bytes;
}

// Built at run time because the Cyrillic members come from Cp. IsCyrillic must hold exactly the
// union of the upper and lower sets, and IsRoman is IsUpperRoman's four letters plus their lower
// case.
std::vector<TClassCase> ClassCases() {
  const std::string upper = Cp(kUpperCyrillic);
  const std::string lower = Cp(kLowerCyrillic);
  return {
      {"IsDigit", IsDigit, kDigits},
      {"IsLatinLetter", IsLatinLetter, kLatin},
      {"IsUpperCyrillic", IsUpperCyrillic, upper},
      {"IsLowerCyrillic", IsLowerCyrillic, lower},
      {"IsCyrillic", IsCyrillic, upper + lower},
      {"IsUpperRoman", IsUpperRoman, "ILVX"},
      {"IsRoman", IsRoman, "ILVXilvx"},
      {"IsNameSeparator", IsNameSeparator, kSeparators},
      {"IsEditKey", IsEditKey, kEditKeys},
  };
}

}  // namespace

TEST(CharClasses, HoldExactlyTheirCharactersAmongAll256Bytes) {
  for (const TClassCase& c : ClassCases()) {
    SCOPED_TRACE(c.name);
    ExpectMembersExactly(c.member, c.members);
  }
}

TEST(CharClasses, LeaveOutLookalikesAndTheOtherCyrillicLettersOfTheCodePage) {
  // Letters of other Cyrillic alphabets that the code page also holds must fall outside
  // IsCyrillic. Taking [0] works because each one converts to a single byte.
  for (const char* utf8 : {"І", "і", "Ї", "ї", "Є", "є", "Ў", "ў", "Ґ", "ґ", "Ђ", "Ѕ"}) {
    SCOPED_TRACE(utf8);
    EXPECT_FALSE(IsCyrillic(Cp(utf8)[0]));
  }
  EXPECT_TRUE(IsCyrillic(Cp("Ё")[0]));
  EXPECT_TRUE(IsCyrillic(Cp("ё")[0]));
  // C, D and M are Roman numerals that IsUpperRoman leaves out, and the Cyrillic Х and the
  // Ukrainian І only look like X and I.
  for (const char* utf8 : {"i", "C", "D", "M", "Х", "І"}) {  // Cyrillic Х, Ukrainian І
    SCOPED_TRACE(utf8);
    EXPECT_FALSE(IsUpperRoman(Cp(utf8)[0]));
  }
}

TEST(CharClasses, PrintableLeavesOutControlsAndTheUnassignedByte) {
  ExpectMembersExactly(IsPrintable, PrintableBytes());
}

TEST(AppendIfMissing, AddsTheCharacterOnlyWhenTheTextDoesNotEndWithIt) {
  EXPECT_EQ(AppendIfMissing("ab", 'c'), "abc");
  EXPECT_EQ(AppendIfMissing("abc", 'c'), "abc");
  // Only the last character is compared, so the c at the front of "cab" does not count.
  EXPECT_EQ(AppendIfMissing("cab", 'c'), "cabc");
  EXPECT_EQ(AppendIfMissing("", 'x'), "x");
  // A byte with the high bit set is negative where char is signed, so this case shows the end
  // comparison does not depend on the sign.
  const char ya = Cp("я")[0];  // a byte above 0x7F
  EXPECT_EQ(AppendIfMissing(Cp("моя"), ya), Cp("моя"));
  EXPECT_EQ(AppendIfMissing(Cp("мой"), ya), Cp("мойя"));
}

TEST(AppendBackslash, EndsAFolderNameWithOneBackslash) {
  EXPECT_EQ(AppendBackslash("C:\\Tests"), "C:\\Tests\\");
  EXPECT_EQ(AppendBackslash("C:\\Tests\\"), "C:\\Tests\\");
  EXPECT_EQ(AppendBackslash(""), "\\");
  // Only a backslash counts as the ending, so a trailing forward slash still gets one appended.
  EXPECT_EQ(AppendBackslash("/home/exam/"), "/home/exam/\\");
}

namespace {

struct TRuleCase {
  const char* name;
  bool (*rule)(std::string_view);
  std::vector<const char*> valid;    // UTF-8
  std::vector<const char*> invalid;  // UTF-8
};

// The examples fix the rules. A class is empty, or 1 to 12 with at most one upper-case Cyrillic
// letter. A name is capitalised Cyrillic words joined by single spaces or hyphens. A series is two
// or four digits, or an upper Roman numeral, a hyphen and two upper-case Cyrillic letters. A unit
// name is empty, or Cyrillic letters and digits with single inner separators.
const TRuleCase kRuleCases[] = {
    {"IsValidClass",
     IsValidClass,
     {"", "1", "9", "10", "11", "12", "9А", "12Я", "1Ё", "10Ё", "5Ж"},
     {"0", "13", "20", "1а", "9АБ", "13А", "100", "0А", "22А", "1A", "А", "1 ", "-1", "10а", "1І"}},
    {"IsValidName",
     IsValidName,
     {"И", "Ан", "Иванов Иван Иванович", "Салтыков-Щедрин", "Анна-Мария", "Ёжиков Ёж", "Иванов И"},
     {"", "иван", "ИВАН", "ИВан", "Иван ", " Иван", "Иван  Петров", "Иван петров", "Иван -Петров",
      "Ivan", "Иван-", "-Иван", "Иван--Петров", "Ива1н", "Іван", "Иван\tПетров", "Иван.", "ИванI"}},
    {"IsValidSeries",
     IsValidSeries,
     {"45", "4501", "I-АБ", "IV-МЮ", "XXXVIII-ЯЯ", "LX-ЁЁ", "00"},
     {"", "4", "450", "45010", "IV-М", "IV-МЮЯ", "-МЮ", "IV-мю", "ДА-МЮ", "IV-12", "4А", "4 01",
      "iv-МЮ", "IC-МЮ", "IV-МЮ-", "IV--МЮ", "IV-MЮ", "I-АБ "}},
    {"IsValidUnitName",
     IsValidUnitName,
     {"", "МФ", "ИС-21", "2", "Отдел 5", "мф", "Ё", "1-2 3"},
     {"-ИС", "ИС ", "ИС--2", "ИС -2", "IS-2", " ", "-", "ИС  2", "ИС.2", "ИС\t2", "Іван"}},
};

}  // namespace

TEST(ValueRules, AcceptTheValidExamplesAndRejectTheInvalidOnes) {
  for (const TRuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.name);
    // Each text goes through Cp before the rule sees it; the failure message quotes the UTF-8
    // original.
    for (const char* text : c.valid) EXPECT_TRUE(c.rule(Cp(text))) << '"' << text << '"';
    for (const char* text : c.invalid) EXPECT_FALSE(c.rule(Cp(text))) << '"' << text << '"';
  }
}

TEST(KeyFilterSets, AdmitExactlyTheirClassesAmongAll256Bytes) {
  const std::string cyrillic = Cp(kUpperCyrillic) + Cp(kLowerCyrillic);
  struct Case {
    const char* name;
    TKeyFilterKind kind;
    std::string members;
  };
  // Each set is a union of classes plus the edit keys. From the Latin letters, the series set
  // takes only the Roman ones and the hyphen.
  const Case cases[] = {
      {"Number", TKeyFilterKind::NumberKeyPress, kDigits + kEditKeys},
      {"Class", TKeyFilterKind::ClassKeyPress, kDigits + cyrillic + kEditKeys},
      {"Fio", TKeyFilterKind::FioKeyPress, cyrillic + kSeparators + kEditKeys},
      {"Seria", TKeyFilterKind::SeriaKeyPress, kDigits + "ILVXilvx-" + cyrillic + kEditKeys},
      {"Firma", TKeyFilterKind::FirmaKeyPress, cyrillic + kSeparators + kDigits + kEditKeys},
      {"Otdel", TKeyFilterKind::OtdelKeyPress, cyrillic + kSeparators + kDigits + kEditKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TAdmittedChars admitted = AdmittedBy(c.kind);
    ExpectMembersExactly([&](unsigned char b) { return admitted.Admits(b); }, c.members);
  }
}

TEST(KeyFilterSets, FreeAnswerAdmitsTheKindsItsTypeIdNames) {
  const std::string cyrillic = Cp(kUpperCyrillic) + Cp(kLowerCyrillic);
  const std::string numbers = kDigits + "-";
  // Indexed by typeId as bits: 1 adds Cyrillic, 2 adds Latin, and 4 adds the digits with the
  // hyphen. For example, typeId 6 gives kLatin + numbers.
  const std::string kinds[] = {
      "",      cyrillic,           kLatin,           cyrillic + kLatin,
      numbers, cyrillic + numbers, kLatin + numbers, cyrillic + kLatin + numbers};
  for (int typeId = 1; typeId <= 7; ++typeId) {
    SCOPED_TRACE(typeId);
    const TAdmittedChars admitted = FreeAnswerChars(typeId);
    ExpectMembersExactly([&](unsigned char b) { return admitted.Admits(b); },
                         kinds[typeId] + kEditKeys);
  }
  // TypeId 0 is unrestricted: every printable byte plus backspace and tab.
  const TAdmittedChars any = FreeAnswerChars(0);
  ExpectMembersExactly([&](unsigned char b) { return any.Admits(b); },
                       kEditKeys + PrintableBytes());
}
