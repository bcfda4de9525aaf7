#pragma once
// TMemFile: the record store that holds the session protocol and a test
// bank's header. Sections of "key=value" lines; section and key names are
// case-insensitive (Windows-1251 rules); sections are kept sorted.
//
// Serialised form (no header, count or terminator):
//   store   := section*
//   section := name 0x01 line*
//   line    := key "=" value 0x02
// Loading: 0x01 closes a section name (an existing section of that name is
// replaced by the new, empty one); 0x02 closes a line of the current section
// (dropped when there is none yet); bytes after the last marker are ignored.
// A store of more than kMaxStoreEntries markers is refused whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kSectionMark = 0x01;
inline constexpr char kLineMark = 0x02;

// Most sections and lines (markers, counted together) that a store may be
// loaded with. Every one costs a string object in memory whatever its length,
// so a few kilobytes of a hostile zlib stream could otherwise inflate to tens
// of millions of empty lines and gigabytes. A protocol holds a few thousand;
// a bank of 100000 variants about 1.1 million.
inline constexpr std::size_t kMaxStoreEntries = 2u << 20;

// The integer text rule: leading blanks, then an optional "+" or "-" with
// decimal digits, or a hexadecimal form ("$", "x", "X", "0x" or "0X" and hex
// digits, all 32 bits usable); nothing may follow; the value must fit a
// signed 32-bit integer. Returns false for anything else, the empty text too.
bool TryParseInteger(std::string_view text, std::int32_t& value);

class TMemFile {
 public:
  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void Clear();

  // Appends the serialised store to stream.
  void SaveToStream(std::string& stream) const;
  // Replaces the whole content by the sections parsed from bytes. False, with
  // the store left as it was, when bytes hold more than kMaxStoreEntries
  // markers.
  bool LoadFromStream(std::string_view bytes);

  // All sections in their sorted order, for readers that list a store.
  const std::vector<TSection>& Sections() const { return sections_; }

  // For readers of many keys of one section: the section named name, or
  // nullptr when there is none; the value of a key in a section as
  // ReadString finds it (the text after the "=" of the first line with that
  // key), false when no line has the key; the value of one line when it has
  // the key, false when it has another or none.
  const TSection* Section(std::string_view name) const;
  static bool FindValue(const TSection& section, std::string_view key, std::string_view& value);
  static bool LineValue(std::string_view line, std::string_view key, std::string_view& value);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The positions of the two sections that lookups of one kind (reads or
  // writes) found last, the later one first.
  struct TRecent {
    std::size_t Last = kNone;
    std::size_t Other = kNone;
  };

  // Position of the section named name, or kNone. Readers and writers walk
  // the sections in order, often two walks at once (a task, its variants,
  // the next task): the two sections found last and the ones right after
  // them are tried before a search.
  std::size_t FindSection(std::string_view name, TRecent& recent) const;
  // Binary search: the position of name, or where it would be inserted.
  std::size_t LowerBound(std::string_view name) const;
  std::size_t InsertSection(std::string_view name);

  std::vector<TSection> sections_;
  mutable TRecent lastRead_;
  TRecent lastWrite_;
};
