#pragma once
// Text output of the tools: record stores as "[Section]" and "key=value"
// lines, and CSV tables. Files hold Windows-1251; the tools print UTF-8.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Header.h"

// UTF-8 of a Windows-1251 text, written so that it stays on one line and can
// be read back unambiguously: a backslash becomes "\\", a line feed "\n" and
// a carriage return "\r".
std::string EscapeText(std::string_view cp1251);

// Every section of store in its stored order: "[name]", then its lines as
// they are stored, each escaped and ended by a line feed.
void PrintStore(const TMemFile& store, std::ostream& out);

// One CSV field (RFC 4180): quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; otherwise as it is.
std::string CsvField(std::string_view text);

// One CSV record: the fields joined by commas, ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);
