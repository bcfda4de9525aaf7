#pragma once
// Helpers shared by the fuzz targets: a private scratch folder for the files
// the loaders read, and the conventions of the targets' inputs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The password of the banks the bank target loads besides key 0; the seed
// banks are written with it so that their headers inflate.
inline constexpr std::int32_t kFuzzPassword = 4321;

// Every target but the record store's reads the first byte of its input as
// a mode: even, the rest is the file or block exactly as the program reads
// it; odd, the rest is the content before packing, and the target packs it
// the way the program's writers do, so that mutations reach the parsers
// behind zlib instead of dying on its checksum.
inline constexpr unsigned char kPackedMode = 0;
inline constexpr unsigned char kPlainMode = 1;

// In the bank target's plain mode the serialised header comes first, then
// this byte, then the data block (instruction picture and variants' blocks).
inline constexpr char kBankDataMark = '\0';

// A fresh folder of this process for the files handed to the loaders, on
// /dev/shm when there is one; removed when the process exits normally.
const std::string& ScratchFolder();

// Writes bytes to name in the scratch folder and returns the path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// Stops the process with a message when a property of the code under test
// does not hold; libFuzzer records the input that did it.
void Require(bool condition, const char* what);
