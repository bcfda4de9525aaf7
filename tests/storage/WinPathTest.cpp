// Paths between the program's UTF-8 and Windows' UTF-16.

#include <gtest/gtest.h>

#include "storage/WinPath.h"

namespace {

TEST(WinPath, RussianNamesAndOtherPlanesGoThereAndBack) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"", L""},
      {"C:\\Zorkan\\Демо.tst", L"C:\\Zorkan\\\x0414\x0435\x043C\x043E.tst"},
      {"Ёё", L"\x0401\x0451"},
      {"\xE2\x82\xAC", L"\x20AC"},                                           // three bytes
      {"\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},  // a surrogate pair
  };
  for (const auto& [utf8, wide] : cases) {
    EXPECT_EQ(WidePath(utf8), wide) << utf8;
    EXPECT_EQ(Utf8Path(wide), utf8) << utf8;
  }
}

TEST(WinPath, BrokenTextBecomesReplacementCharacters) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"a\xFFz", L"a\xFFFDz"},      // not a lead byte
      {"\xD0", L"\xFFFD"},          // cut short
      {"\xC0\xAF", L"\xFFFD"},      // overlong "/"
      {"\xED\xA0\x80", L"\xFFFD"},  // an encoded surrogate
  };
  for (const auto& [utf8, wide] : cases) EXPECT_EQ(WidePath(utf8), wide);
  EXPECT_EQ(Utf8Path(std::wstring{wchar_t(0xD83D), L'x'}), "\xEF\xBF\xBDx");
}

}  // namespace
