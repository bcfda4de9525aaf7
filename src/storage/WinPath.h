#pragma once
// Paths cross the Windows system boundary as UTF-16; inside the program they
// are UTF-8, as on Linux. Plain code, so that it is tested on any system.

#include <string>
#include <string_view>

// UTF-8 → UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::wstring WidePath(std::string_view utf8);
// UTF-16 → UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8Path(std::wstring_view wide);
