/*
 * Escapes text from files for the terminal, CSV and HTML, and converts it from Windows-1251 to
 * UTF-8. EscapeText walks the bytes and, before each escape, converts and writes the run of plain
 * bytes that came before it. The CSV helpers build on EscapeText and CsvField. HtmlCp converts to
 * UTF-8 first and then applies HtmlText.
 */
#include "TextOut.h"

#include "storage/Cp1251.h"

namespace {

// The escape of a byte that must not reach a terminal as it is; empty for
// any other byte.
std::string ControlEscape(unsigned char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  // Every printable byte returns empty. The rest, other than the four named above, becomes "\x"
  // with two hex digits, so 0x1B becomes "\x1B".
  if (c >= 0x20 && c != 0x7F && c != 0x98) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
}

}  // namespace

std::string EscapeText(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  std::size_t plain = 0;  // the first byte not yet written
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    const std::string escape = ControlEscape(static_cast<unsigned char>(cp1251[i]));
    if (escape.empty()) continue;
    // Runs of plain bytes are converted as a whole. The ASCII escape text is appended as it is and
    // never passes through the conversion.
    out += Cp1251ToUtf8(cp1251.substr(plain, i - plain));
    out += escape;
    plain = i + 1;
  }
  return out + Cp1251ToUtf8(cp1251.substr(plain));
}

void PrintStore(const TMemFile& store, std::ostream& out) {
  for (const TMemFile::TSection& section : store.Sections()) {
    out << '[' << EscapeText(section.Name) << "]\n";
    for (const std::string& line : section.Lines) out << EscapeText(line) << '\n';
  }
}

std::string CsvField(std::string_view text) {
  // A field without a comma, quote, CR or LF is returned unchanged.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // Each quote is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string CsvText(std::string_view cp1251) {
  const std::string text = EscapeText(cp1251);
  // The check looks at the first byte of the escaped text. So "-5" becomes "'-5", while a leading
  // tab becomes "\t" and needs no apostrophe.
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
    return '\'' + text;
  return text;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  // Every record ends with CR LF, the last one included.
  return out + "\r\n";
}

std::string HtmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Working byte by byte is enough for UTF-8, because the five replaced characters are ASCII and
  // never occur inside a multi-byte sequence.
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlCp(std::string_view cp1251) { return HtmlText(Cp1251ToUtf8(cp1251)); }
