#pragma once
// The protocols of whole sessions that the organisers' benchmarks read: a
// bank of TASKS tasks of two variants each (every answer kind, all three
// variant choices, both weights, the participant's own order), and sessions
// written with the program's own record store and protocol writer, each
// position recording what the test window records, by the rules of
// src/delivery; every tenth session stops half-way.

#include <cstdint>
#include <string>

inline constexpr std::int32_t kProtBankKey = 2026;

// The bank file's bytes.
std::string MakeProtBank(int tasks);

// Writes the protocol of one session of station host and participant user
// into folder.
void WriteSession(const std::string& bankPath, const std::string& folder, std::int32_t host,
                  std::int32_t user);
