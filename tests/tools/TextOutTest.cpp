#include <gtest/gtest.h>

#include <sstream>

#include "support/TestKit.h"
#include "toolkit/TextOut.h"

TEST(EscapeText, KeepsEveryValueOnOneLineAndUnambiguous) {
  const struct {
    std::string cp1251;
    std::string printed;
  } cases[] = {
      {"plain=text", "plain=text"}, {Cp("Ёлка=ёж"), "Ёлка=ёж"},
      {"a\r\nb", "a\\r\\nb"},       {"a\\nb", "a\\\\nb"},  // a backslash and n, not a line feed
      {"end\\", "end\\\\"},         {"tab\tstays", "tab\tstays"},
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

TEST(CsvRecord, JoinsFieldsWithCommasAndEndsWithCrLf) {
  EXPECT_EQ(CsvRecord({"1", "a,b", ""}), "1,\"a,b\",\r\n");
}
