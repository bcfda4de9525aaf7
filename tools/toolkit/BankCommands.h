#pragma once
// The commands of zorkan-bank. Each returns the exit status and throws
// TToolError when it cannot do its work at all.

#include <cstdint>
#include <ostream>
#include <string>

// Builds the bank file out from the manifest at manifestPath. Nothing is
// written unless the whole manifest and every picture are sound.
int BuildBank(const std::string& manifestPath, const std::string& out, std::ostream& report);

// Prints the header of the bank file at path, opened with password: every
// section and line as stored, then one line per picture block. Returns 1,
// after printing everything, when a picture block is damaged.
int ShowBank(const std::string& path, std::int32_t password, std::ostream& out, std::ostream& err);
