// The online battle table as the session and the units read it: the 20 words of the online
// battle tuning (game/mission/OnlineBattleParam.h), handed over whole (80 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/OnlineBattleParam.h"

inline constexpr size_t kOnlineBattleTableValues = SOnlineBattleParam::kWords;
inline constexpr size_t kOnlineBattleTableBytes = SOnlineBattleParam::kBytes;

// The current table (the tuning's defaults until set).
inline const int32_t* GetOnlineBattleTable() { return GetOnlineBattleParam().anWords; }
// Copies the table when nBytes is exactly 80; any other size (or null) is ignored. Returns
// whether it was taken.
inline bool SetOnlineBattleTable(const void* pData, size_t nBytes) { return SetOnlineBattleParam(pData, nBytes); }
