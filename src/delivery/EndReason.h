#pragma once
// Why a session ended, as the result page and the organisers' tools name it,
// decided from the figures recorded in the protocol.

#include <cstdint>

#include "storage/Header.h"

enum class TEndReason { Completed, AllDone, TimeOut, Interrupted };

// The protocol's figures that the result page reads.
struct TResultFacts {
  std::int32_t Subject = 0;
  std::int32_t Counter = 0;
  std::int32_t Progress = 0;
  std::int32_t MaxiTime = 0;
  std::int32_t MiniTask = 0;
  std::int32_t StdError = 0;
  std::int32_t RawScore = 0;
  std::int32_t FinScore = 0;
  std::int32_t Host = 0;
  std::int32_t User = 0;
  std::int32_t Clip = 0;   // position when the test stopped; Counter + 1 when all were done
  std::int32_t Time = 0;   // milliseconds used
  std::int32_t Mark = 0;   // correct answers up to the last finished task
  std::int32_t Ball = 0;   // score out of 100 up to the last finished task
  std::int32_t StdE = 10000;
};

// Reads the figures from a protocol; absent values take their defaults, and
// the task record read is "Clip_%.3d" of Clip - 1.
TResultFacts ReadResultFacts(const TMemFile& store);

// The first rule that holds: precision reached, all tasks done, time limit
// exceeded, otherwise interrupted.
TEndReason DecideEndReason(const TResultFacts& f);

// The reason's text (UTF-8), e.g. "Выполнены все задания".
const char* EndReasonText(TEndReason reason);
