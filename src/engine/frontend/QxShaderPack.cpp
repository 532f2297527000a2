#include "engine/frontend/QxShaderPack.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_nRegistered{0};
}  // namespace

int32_t QxShaderCreateFromPack(const void* pPack, uint32_t, uint32_t, uint32_t) { return pPack ? 0 : -1; }
void QxShaderRegisterPack(const void* pPack) {
  if (pPack) ++g_nRegistered;
}
void QxShaderSortApplyTable() {}
int32_t QxShaderGetRegisteredCount() { return g_nRegistered; }
