// The online battle table: twenty 32-bit values the session hands over whole (80 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr size_t kOnlineBattleTableValues = 20;
inline constexpr size_t kOnlineBattleTableBytes = kOnlineBattleTableValues * 4;

// The current table (all 0 until set).
const int32_t* GetOnlineBattleTable();
// Copies the table when nBytes is exactly 80; any other size (or null) is ignored. Returns
// whether it was taken.
bool SetOnlineBattleTable(const void* pData, size_t nBytes);
