#pragma once
// The manifest from which zorkan-bank builds a test bank: a JSON file that
// uses the bank file's own section and key names, UTF-8 texts, and names
// picture files by paths relative to the manifest's folder.

#include <cstdint>
#include <string>

#include "storage/Banker.h"

struct TManifest {
  std::int32_t Password = 0;
  TBank Bank;  // texts in Windows-1251, pictures as uncompressed BMP files
};

// Reads and checks the manifest at path and the pictures it names. Throws
// TToolError naming the key or the file at fault.
TManifest ReadManifest(const std::string& path);
