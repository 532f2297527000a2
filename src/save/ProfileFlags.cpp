/*
 * Sets and clears single bits of the profile manager's flags and then tells the observer, if one
 * is set, the bit and its new state.
 */
#include "save/ProfileManager.h"

namespace {
ProfileFlagObserver g_pfnFlagObserver = nullptr;
}

void SetProfileFlagObserver(ProfileFlagObserver pfnObserver) { g_pfnFlagObserver = pfnObserver; }

// The kind is taken modulo 32.
void COrv7ProfileManager::SetFlag(int32_t nKind) {
  // Negative kinds wrap too: -1 gives bit 31.
  const int32_t nBit = int32_t(uint32_t(nKind) & 31u);
  m_uFlags |= 1u << nBit;
  if (g_pfnFlagObserver) g_pfnFlagObserver(nBit, true);
}

void COrv7ProfileManager::ClearFlag(int32_t nKind) {
  const int32_t nBit = int32_t(uint32_t(nKind) & 31u);
  m_uFlags &= ~(1u << nBit);
  if (g_pfnFlagObserver) g_pfnFlagObserver(nBit, false);
}
