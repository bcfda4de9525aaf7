#pragma once
// Text output of the tools: record stores as "[Section]" and "key=value"
// lines, CSV tables and HTML. Files hold Windows-1251; the tools print UTF-8.
// Every value taken from a file is hostile: it goes through one of the
// escaping functions here before it is printed.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Header.h"

// UTF-8 of a Windows-1251 text, written so that it stays on one line, can
// do nothing to a terminal and can be read back unambiguously: a backslash
// becomes "\\", a line feed "\n", a carriage return "\r", a tab "\t", and
// every other control byte (below 0x20, 0x7F, and 0x98, which Windows-1251
// leaves as the control character U+0098) "\xHH" with two capital hex digits.
std::string EscapeText(std::string_view cp1251);

// Every section of store in its stored order: "[name]", then its lines as
// they are stored, each escaped and ended by a line feed.
void PrintStore(const TMemFile& store, std::ostream& out);

// One CSV field (RFC 4180): quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; otherwise as it is.
std::string CsvField(std::string_view text);

// A text from a file as a CSV value: escaped as EscapeText does, and, when it
// starts with "=", "+", "-" or "@", which a spreadsheet would take for the
// start of a formula, preceded by an apostrophe so that it stays text.
std::string CsvText(std::string_view cp1251);

// One CSV record: the fields joined by commas, ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

// A UTF-8 text for HTML, as element content and as a quoted attribute value
// alike: "&", "<", ">", '"' and "'" become character references.
std::string HtmlText(std::string_view utf8);

// HtmlText of the UTF-8 of a Windows-1251 text.
std::string HtmlCp(std::string_view cp1251);
