// The special-weapon circle and the multi-target frame. Placeholders: they keep the mode and the
// calls the aircraft part makes, and draw nothing.
#pragma once
#include <cstdint>

#include "game/hud/HudPartCounts.h"

namespace ORV {
class COrv7ObjBase;
}

class COrv7HudMissleCircle : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void SetMode(int32_t nMode) { m_nMode = nMode; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
  void DrawForObject(const ORV::COrv7ObjBase* /*pObj*/, bool bPursued) {
    ++m_nObjectDraws;
    if (bPursued) ++m_nPursuedDraws;
  }
  // The lock tone is sent again on its next change.
  void ResetToneState() { ++m_nToneResets; }
  float GetRadius() const { return m_fRadius; }

  int32_t m_nMode = 0;
  float m_fRadius = 0.0f;
  int32_t m_nObjectDraws = 0;
  int32_t m_nPursuedDraws = 0;
  int32_t m_nToneResets = 0;
};

class COrv7HudMultiMissile : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
  void DrawForObject(const ORV::COrv7ObjBase* /*pObj*/) { ++m_nObjectDraws; }

  int32_t m_nObjectDraws = 0;
};
