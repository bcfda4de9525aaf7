#pragma once
// The session protocol on disk: the record store serialised, compressed and
// scrambled (no header or checksum of our own), one file per station and
// participant, "%.3d-%.3d.p" in the current folder.
//
// A saved protocol is the zlib stream 0x78 0x9C ... Adler-32 of the store's
// bytes, every byte i XORed with byte (i mod 4) of the key.

#include <cstdint>
#include <string>

#include "Banker.h"
#include "Header.h"

inline constexpr std::uint32_t ProtocolKey = 6270143;

// Protocols larger than this are not read: a real one stays far below it.
inline constexpr std::uint64_t kProtocolFileLimit = 64u << 20;

// Most sections a session can write: "Bank", "Test", "Info", "Formular",
// "Question", "Result", the five step sections, and a "Clip_%.3d" for the
// instruction page and each task of the largest bank.
inline constexpr std::size_t kMaxProtocolSections = 11 + 1 + kMaxBankTasks;

// "%.3d-%.3d.p" of station and participant, e.g. 005-017.p.
std::string ProtocolFileName(std::int32_t host, std::int32_t user);
// The folder with a trailing separator added when it lacks one, then the name.
std::string ProtocolPath(const std::string& folder, std::int32_t host, std::int32_t user);

// The packed bytes of store ("" when it cannot be compressed), and the
// store of packed bytes (false, store unchanged, when they are no protocol).
std::string PackProtocol(const TMemFile& store, std::uint32_t key);
bool UnpackProtocol(TMemFile& store, std::string packed, std::uint32_t key);

// Writes store to path as a packed file. The old file is replaced only by a
// complete new one; true only when the new file is safely on disk.
bool SaveProtocol(const TMemFile& store, const std::string& path, std::uint32_t key);
// Replaces store by the packed file at path. On failure store is unchanged.
bool LoadProtocol(TMemFile& store, const std::string& path, std::uint32_t key);
// LoadProtocol that also fails, before it builds the store, on a file of
// more than kMaxProtocolSections sections, which no session writes: for
// readers of whole folders of protocols that anyone may have written.
bool LoadProtocolWithinLimits(TMemFile& store, const std::string& path, std::uint32_t key);
