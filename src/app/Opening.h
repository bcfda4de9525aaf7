#pragma once
// The work of the session opening form that needs no window: the list of
// tests, the proposed station and participant numbers, a new protocol's
// first sections, and the identity checks of a protocol being resumed.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Master.h"
#include "platform/Platform.h"

// File names of the test banks in folder, unsorted: regular files ending
// in ".tst" in any case ("b.TST"), each as it stands in the folder.
std::vector<std::string> ListTestFiles(const std::string& folder);

// The name a bank's file name is listed by: without its four-letter ending.
std::string TestName(const std::string& file);

// Names of the regular files in folder that end in ".p", and those names
// among the names of files.
std::vector<std::string> ListProtocolNames(const std::string& folder);
std::vector<std::string> ProtocolNames(std::vector<std::string> files);

struct TProposal {
  std::int32_t Host = 1;
  std::int32_t User = 1;
};

// The highest station that already has protocols (or 1), and the participant
// after the highest one of that station, both modulo 1000. Only names of the
// exact form "NNN-NNN.p" count.
TProposal ProposeNumbers(const std::vector<std::string>& protocolNames);

// A new session: the store gets the station's facts and a copy of the bank's
// header values. A bank comment holding "11 кл. (абитур.)" turns the bank's
// FinScore on for the rest of the run.
void RecordNewSession(TMaster& master, TPlatform& platform);

// The identity checks of an existing protocol loaded into master.Store:
// the error message (UTF-8) for the first that fails, or "" when it belongs
// to this bank, station and participant.
std::string CheckResumption(const TMaster& master);

// What "Далее" finds for the protocol of the numbers typed: a new one made
// in the protocols folder, one to resume (from the folder, or from the
// station's copy when that one is further on and the folder has not got it),
// or a folder that did not answer within the bound, or a file that cannot
// be made or read.
enum class TOpeningKind { kNew, kResume, kNoAnswer, kCannotCreate, kCannotRead };
struct TOpening {
  TOpeningKind Kind = TOpeningKind::kNew;
  std::string Packed;     // the protocol to resume
  bool FromCopy = false;  // whether it is the station's copy
};
// Looks at master.ProtFile and its copy in master.Copies; waits for the
// protocols folder at most bound.
TOpening ChooseProtocol(TMaster& master, std::chrono::milliseconds bound);

// Removes the protocol made empty by ChooseProtocol while it still holds
// nothing (its session could not begin), so that it does not bar these
// numbers for good; waits for the protocols folder only so long.
bool RemoveIfStillEmpty(TProtocolFiles& files, const std::string& path);
void RemoveEmptyProtocol(const TMaster& master);

// Starts the saves of the chosen protocol: through a save queue (the
// station's copy first) when the station keeps copies, else straight to
// ProtFile.
void StartSaves(TMaster& master);

// The messages of a protocols folder that does not answer, and of a session
// that ended before the folder got its protocol.
std::string NoAnswerMessage(const std::string& folder);
std::string KeptHereMessage(const std::string& copy);

// The question asked before a session is resumed.
std::string ResumeQuestion(const TMaster& master);
