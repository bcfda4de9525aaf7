/*
 * Tests how an answer key becomes accepted answers and how a response is matched. A single '='
 * separates alternatives, and "==" stands for a literal '='. A response must equal one whole
 * alternative, compared without regard to case, including Cyrillic letters. Keys and responses are
 * converted by Cp before matching.
 */
#include <gtest/gtest.h>

#include "delivery/AnswerMatch.h"
#include "support/TestKit.h"

TEST(AcceptedAnswers, EqualsSignsSplitAndDoubleOnesStayLiteral) {
  struct Case {
    const char* key;
    const char* want;
  };
  // "===" reads as a literal '=' then a separator, giving "=\n"; "a=b==c=d" gives "a", "b=c" and
  // "d".
  const Case cases[] = {
      {"3", "3"},  {"3=4", "3\n4"}, {"a==b", "a=b"}, {"x=", "x\n"},      {"=", "\n"},
      {"==", "="}, {"===", "=\n"},  {"====", "=="},  {"a===b", "a=\nb"}, {"a=b==c=d", "a\nb=c\nd"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptedAnswers(c.key), c.want) << "key " << c.key;
}

TEST(AnswerMatches, WholeAcceptedAnswerIgnoringCase) {
  struct Case {
    const char* key;  // UTF-8 here, Windows-1251 when matched
    const char* response;
    bool want;
  };
  // Spaces are not trimmed, and "x=" accepts an empty response. "Ёлка" does not match "елка", so ё
  // and е stay distinct letters.
  const Case cases[] = {
      {"3", "3", true},
      {"3=4", "3", true},
      {"3=4", "4", true},
      {"3=4", "34", false},
      {"3=4", "3=4", false},
      {"a==b", "a=b", true},
      {"a==b", "a", false},
      {"a==b", "b", false},
      {"x=", "x", true},
      {"x=", "", true},
      {"x", "", false},
      {"", "", true},
      {"Москва", "МОСКВА", true},
      {"Москва", "москва", true},
      {"Москва", "Москва ", false},
      {"Москва", " Москва", false},
      {"ёлка", "ЁЛКА", true},
      {"Ёлка", "елка", false},
      {"Київ", "КИЇВ", true},
      {"Paris=Париж", "pArIs", true},
      {"135", "135", true},
      {"135", "13", false},
      {"135", "1235", false},
      {"12=135", "35", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key \"" << c.key << "\", response \"" << c.response << "\"");
    EXPECT_EQ(AnswerMatches(Cp(c.key), Cp(c.response)), c.want);
  }
}
