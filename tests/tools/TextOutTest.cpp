#include <gtest/gtest.h>

#include <sstream>

#include "support/TestKit.h"
#include "toolkit/TextOut.h"

TEST(EscapeText, KeepsEveryValueOnOneLineUnambiguousAndHarmlessToATerminal) {
  const struct {
    std::string cp1251;
    std::string printed;
  } cases[] = {
      {"plain=text", "plain=text"},
      {Cp("Ёлка=ёж"), "Ёлка=ёж"},
      {"a\r\nb", "a\\r\\nb"},
      {"a\\nb", "a\\\\nb"},  // a backslash and n, not a line feed
      {"end\\", "end\\\\"},
      {"tab\there", "tab\\there"},
      // A forged verdict: back to the start of the line, erase it, write OK.
      {"\x1b[2K\rOK", "\\x1B[2K\\rOK"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x01\x02\x1f\x7f", "\\x01\\x02\\x1F\\x7F"},
      {"\x08\x08\x08OK", "\\x08\\x08\\x08OK"},
      // 0x98 is the one byte Windows-1251 leaves as a control character (U+0098).
      {"a\x98" + Cp("б"), "a\\x98б"},
      {Cp("Ђ«»№"), "Ђ«»№"},  // the other bytes of the upper half are letters and signs
      {" ~", " ~"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeText(c.cp1251), c.printed) << c.printed;
}

TEST(PrintStore, PrintsSectionsInStoredOrderAndLinesAsWritten) {
  TMemFile store;
  store.WriteString("Zeta", "B", "2");
  store.WriteString("Alpha", "Y", "1");
  store.WriteString("Zeta", "A", Cp("много\nстрок"));
  std::ostringstream out;
  PrintStore(store, out);
  EXPECT_EQ(out.str(), "[Alpha]\nY=1\n[Zeta]\nB=2\nA=много\\nстрок\n");
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"", ""},
      {"Иванов Иван", "Иванов Иван"},
      {" blanks ", " blanks "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

TEST(CsvText, EscapesAndKeepsSpreadsheetsFromTakingAValueForAFormula) {
  const struct {
    std::string cp1251;
    std::string value;
  } cases[] = {
      {Cp("Иванов Иван"), "Иванов Иван"},
      {"", ""},
      {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {Cp("Анна-Мария"), "Анна-Мария"},  // a sign inside a value is no formula
      {"\t=1", "\\t=1"},                 // an escaped tab starts with a backslash
      {"two\nlines", "two\\nlines"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvText(c.cp1251), c.value) << c.value;
}

TEST(HtmlText, EscapesEveryCharacterThatCanEndATextOrAnAttribute) {
  const struct {
    std::string cp1251;
    std::string html;
  } cases[] = {
      {Cp("Иванов Иван"), "Иванов Иван"},
      {"<!--", "&lt;!--"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"x\" onmouseover=\"y", "x&quot; onmouseover=&quot;y"},
      {"x' onload='y", "x&#39; onload=&#39;y"},
      {"&amp;", "&amp;amp;"},
      {Cp("«Ёж» & ёлка"), "«Ёж» &amp; ёлка"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlCp(c.cp1251), c.html) << c.html;
  EXPECT_EQ(HtmlText("Ёж <b>"), "Ёж &lt;b&gt;");
}

TEST(CsvRecord, JoinsFieldsWithCommasAndEndsWithCrLf) {
  EXPECT_EQ(CsvRecord({"1", "a,b", ""}), "1,\"a,b\",\r\n");
}
