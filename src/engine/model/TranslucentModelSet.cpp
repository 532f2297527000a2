#include "engine/model/TranslucentModelSet.h"

namespace {
int32_t g_nCapacity = 0;
}

void CreateTranslucentModelSet(int32_t nEntries) {
  if (g_nCapacity == 0 && nEntries > 0) g_nCapacity = nEntries;
}
int32_t GetTranslucentModelSetCapacity() { return g_nCapacity; }
