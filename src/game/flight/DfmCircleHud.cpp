/*
 * Answers the HUD's circle queries straight from the objects passed in, keeping no state of its
 * own.
 */
#include "game/flight/DfmCircleHud.h"

#include "game/flight/ObjDfmCirclePlayer.h"
#include "game/flight/ObjDfmPlayer.h"

namespace ORV {

int32_t GetDfmCircleRadii(const COrv7Obj_DfmCircle& circle, zylib::Vector2* pOut) {
  // A player circle, or a type derived from it, decides its own point and validity; for another
  // circle the result is 1 even when pOut is null.
  if (const auto* p = dynamic_cast<const COrv7Obj_DfmCirclePlayer*>(&circle)) return p->GetRadii(pOut);
  if (pOut) *pOut = circle.m_vCentre;
  return 1;
}

zylib::Vector2 GetDfmCircleOffsets(const COrv7Obj_DfmCircle& /*circle*/) { return {0.0f, 0.0f}; }

float GetDfmCircleDisplayOffset(const COrv7Obj_DfmCircle& /*circle*/) { return 0.0f; }

bool IsDfmCircleHeld(const COrv7Obj_DfmCircle& /*circle*/) { return false; }

bool IsDfmCircleRunning(const COrv7Obj_DfmPlayer& dfm) { return (dfm.m_uHudState & 0x02) != 0 && dfm.m_bTimerRunning != 0; }

float GetDfmTuningReach(const COrv7ObjBase* /*pAircraft*/) { return 0.0f; }

}  // namespace ORV
