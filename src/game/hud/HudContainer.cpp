/*
 * Clears the DFM cue and part points, also for the constructor.
 */
#include "game/hud/HudContainer.h"

COrv7HudContainer::~COrv7HudContainer() = default;

void COrv7HudContainer::Reset() {
  for (HudLockPoint& p : m_aPartPoints) p = HudLockPoint{};
  m_nDfmCue = 0;
  m_fDfmCueTime = 0.0f;
}
