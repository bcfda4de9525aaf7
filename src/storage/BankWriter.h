#pragma once
// Writes ".tst" test banks: the inverse of TBank::Load, for the authors'
// tools and for tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "Banker.h"
#include "Header.h"

// Writes the bank's header values to the sections "Bank" and "Test" of store,
// in the order the loader reads them; director is the instruction block's
// size ("Director"), the number of tasks is written as "Counter".
void WriteBankHeader(const TBank& bank, std::int32_t counter, std::int32_t director,
                     TMemFile& store);

// Lays out a bank file: the header store compressed and scrambled with key,
// its length in front, then data (the instruction picture block followed by
// the variants' blocks). Fails on a header the loader would refuse (too
// large, or too many sections and lines).
bool PackBankFile(const TMemFile& header, std::string_view data, std::int32_t key,
                  std::string& out);

// Builds the bank file of source with the password key. source holds the
// header values, and the pictures as uncompressed BMP files: the instruction
// in Director, each variant's in its Picture. The writer compresses them and
// computes "Counter", "Number", "Director", "Offset" and "Length". Fails on
// a bank the loader would refuse (a task without variants, too many tasks or
// variants, a header beyond the limits).
bool WriteBank(const TBank& source, std::int32_t key, std::string& out);
