#include "storage/Cp1251.h"

#include <gtest/gtest.h>

#include "support/TestKit.h"

TEST(Cp1251, UpperCaseCoversLatinRussianAndTheOtherCyrillicLetters) {
  EXPECT_EQ(UpperCase(Cp("abc xyz")), Cp("ABC XYZ"));
  EXPECT_EQ(UpperCase(Cp("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")),
            Cp("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
  EXPECT_EQ(UpperCase(Cp("ђѓљњќћџўјґєїіѕ")), Cp("ЂЃЉЊЌЋЏЎЈҐЄЇІЅ"));
  EXPECT_EQ(UpperCase(Cp("1-2_№«»")), Cp("1-2_№«»"));
}

TEST(Cp1251, SameTextIgnoresCaseOnly) {
  EXPECT_TRUE(SameText("Info", "INFO"));
  EXPECT_TRUE(SameText(Cp("ёлка"), Cp("ЁЛКА")));
  EXPECT_FALSE(SameText(Cp("елка"), Cp("ёлка")));
  EXPECT_FALSE(SameText("Info", "Inf"));
}

TEST(Cp1251, CompareTextOrdersNamesAsTheStoreNeeds) {
  struct Case {
    const char* less;
    const char* greater;
  };
  const Case cases[] = {
      {"_", "0"},           // symbols before digits
      {"9", "A"},           // digits before letters
      {"Clip_", "ClipA"},   // an underscore before letters, though its byte is larger
      {"Z", "А"},           // Latin before Cyrillic
      {"Е", "Ё"},           // Ё right after Е
      {"Ё", "Ж"},
      {"Info", "Infos"},    // a prefix first
      {"bank", "Info"},     // case does not count
      {"Step00", "Step11"},
      {"Task_1000", "Task_999"},  // character by character, not by number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.less) + " < " + c.greater);
    EXPECT_LT(CompareText(Cp(c.less), Cp(c.greater)), 0);
    EXPECT_GT(CompareText(Cp(c.greater), Cp(c.less)), 0);
  }
  EXPECT_EQ(CompareText("Clip_001", "CLIP_001"), 0);
}

TEST(Cp1251, ConvertsEveryByteToUtf8AndBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1251(Cp1251ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1251ToUtf8("\xC0\xA8\xB9"), "АЁ№");
}

TEST(Cp1251, RejectsCharactersTheCodePageLacksAndBrokenUtf8) {
  std::string out;
  EXPECT_FALSE(Utf8ToCp1251("日本", out));
  EXPECT_FALSE(Utf8ToCp1251("ä", out));
  EXPECT_FALSE(Utf8ToCp1251("\xD0", out));      // cut short
  EXPECT_FALSE(Utf8ToCp1251("\xD0\x41", out));  // bad continuation
  EXPECT_FALSE(Utf8ToCp1251("\xFF", out));
  EXPECT_FALSE(Utf8ToCp1251("\xC0\x81", out));          // an overlong 0x01
  EXPECT_FALSE(Utf8ToCp1251("\xE0\x80\x82", out));      // an overlong 0x02
  EXPECT_FALSE(Utf8ToCp1251("\xED\xA0\x80", out));      // a surrogate
}
