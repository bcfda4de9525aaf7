#pragma once
// Windows-1251 text rules: the program keeps every text as Windows-1251
// bytes, so case folding, name ordering and the conversion to and from
// UTF-8 (used only at the edges: tools and the user interface) live here.

#include <string>
#include <string_view>

// Upper case of one Windows-1251 byte: Latin letters and every Cyrillic
// letter that the code page holds in both cases (ё/Ё, і/І, ї/Ї, є/Є, ў/Ў,
// ґ/Ґ and the rest). Any other byte is returned unchanged.
unsigned char UpperChar(unsigned char c);
std::string UpperCase(std::string_view text);

// Case-insensitive equality of two Windows-1251 texts.
bool SameText(std::string_view a, std::string_view b);

// Case-insensitive ordering of names: punctuation and symbols before digits,
// digits before letters, Latin letters before Cyrillic ones, Ё right after Е;
// a name that is a prefix of another comes first. Returns <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// Conversion at the program's edges. Utf8ToCp1251 fails (returns false) on
// text that is not UTF-8 or holds a character the code page lacks.
std::string Cp1251ToUtf8(std::string_view text);
bool Utf8ToCp1251(std::string_view text, std::string& out);
