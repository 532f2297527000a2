/*
 * Copies a block of colours into one shared palette and scales it to 0..1, after which lookups
 * succeed until Clear.
 */
#include "effector/MissileSmokePalette.h"

#include <cstring>

namespace Effector {

CMissileSmokePalette& CMissileSmokePalette::Get() {
  static CMissileSmokePalette s_palette;
  return s_palette;
}

bool CMissileSmokePalette::Load(const void* pData, size_t nSize) {
  if (!pData || nSize != kFileBytes) return false;
  std::memcpy(m_aEntries, pData, kFileBytes);
  Normalize();
  m_bLoaded = true;
  return true;
}

// Must run once per load: a second pass would take 255 from 1 down to about 0.004.
void CMissileSmokePalette::Normalize() {
  for (SEntry& e : m_aEntries)
    for (int c = 0; c < 3; ++c) {
      e.afA[c] /= 255.0f;
      e.afB[c] /= 255.0f;
    }
}

void CMissileSmokePalette::Clear() {
  std::memset(m_aEntries, 0, sizeof m_aEntries);
  m_bLoaded = false;
}

}  // namespace Effector
