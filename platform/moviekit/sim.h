// Test control of the movie kit stand-in. Game code never includes this header.
#pragma once
#include <cstdint>
#include <vector>

#include "moviekit/moviekit.h"

namespace moviekitsim {
// The kit's virtual clock in microseconds. Unset, the kit reads the performance counter
// (the headless run's simulated clock).
void SetClock(int64_t nMicroseconds);
void AdvanceClock(int64_t nMicroseconds);
void UseSystemClock();
int64_t Now();

// File-system service calls a bind takes to complete (default 1).
void SetBindPolls(int32_t nPolls);
// Every bind from now on fails (status 6) when set.
void SetBindFails(bool bFails);
// Players of this content id end in status 7 when their header is decoded (-1: none).
void SetFailingContent(int32_t nContentId);
// Players never leave preparing (status 3) when set.
void SetStallPrepare(bool bStall);
// A stopped player stays playing and never reports 6 or 0 when set.
void SetStallStop(bool bStall);
// A file binds read from memory instead of the disk ('\\' or '/' separators alike).
void AddFile(const char* pszPath, const std::vector<uint8_t>& bytes);
void RemoveFiles();
// Back to the defaults above (the clock included; the files stay).
void Reset();

struct Counters {
  int32_t nPlayers = 0;       // alive
  int32_t nBinders = 0;       // alive
  int32_t nBinds = 0;         // alive
  int32_t nFramesCopied = 0;  // since Reset
  int32_t nStarts = 0;
  int32_t nPauses = 0;
  int32_t nStops = 0;
  int32_t nLibraryInits = 0;
  int32_t nLibraryFinals = 0;
  int32_t nLastTrack = 0;
  float fLastBuffering = 0;
  int32_t nLastMetaFlag = 0;
};
Counters Get();
}  // namespace moviekitsim
