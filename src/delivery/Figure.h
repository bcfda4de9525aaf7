#pragma once
// The figures of the result page: "value из total  ( percentage% )" or the
// value alone, three digits at least, with the padding zeros turned into
// tabs where the page's memos have tab stops of one character's width.

#include <cstdint>
#include <string>

// The text of one figure (UTF-8), empty when show is false. With ratio the
// percentage is 100 × value ÷ total rounded halves away from zero, 0 for a
// total of 0. With tabs every blank and every padding zero (a "0" at the
// start or after a non-digit, followed by a digit) becomes a tab.
std::string FormatFigure(std::int32_t total, std::int32_t value, bool show, bool ratio, bool tabs);
