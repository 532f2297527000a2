/*
 * Holds one table of 32-bit words, read in place through a pointer and replaced whole by a
 * size-checked copy.
 */
#include "online/OnlineBattleTable.h"

#include <cstring>

namespace {
int32_t g_anTable[kOnlineBattleTableValues] = {};
}  // namespace

const int32_t* GetOnlineBattleTable() { return g_anTable; }

bool SetOnlineBattleTable(const void* pData, size_t nBytes) {
  if (!pData || nBytes != kOnlineBattleTableBytes) return false;
  std::memcpy(g_anTable, pData, kOnlineBattleTableBytes);
  return true;
}
