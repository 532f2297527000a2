#include "save/ProfileManager.h"

namespace {
ProfileFlagObserver g_pfnFlagObserver = nullptr;
}

void SetProfileFlagObserver(ProfileFlagObserver pfnObserver) { g_pfnFlagObserver = pfnObserver; }

void COrv7ProfileManager::SetFlag(int32_t nBit) {
  if (nBit < 0 || nBit > 31) return;
  m_uFlags |= 1u << nBit;
  if (g_pfnFlagObserver) g_pfnFlagObserver(nBit, true);
}

void COrv7ProfileManager::ClearFlag(int32_t nBit) {
  if (nBit < 0 || nBit > 31) return;
  m_uFlags &= ~(1u << nBit);
  if (g_pfnFlagObserver) g_pfnFlagObserver(nBit, false);
}
