// The online battle control of the mission state, as the aircraft change control reads it, and
// the notice of a finished aircraft change. No online battle runs yet.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
class COrv7Unit;
}  // namespace ORV

class COrv7OnlineBattleControl {
public:
  virtual ~COrv7OnlineBattleControl() = default;
  // Set once the battle has ended: no aircraft change is taken any more.
  bool m_bEnded = false;
};

// The capital battle's rule control as the AI reads it: the phase counter, the contested ASM
// post, each side's own post (0 the side of bit 29, 1 that of bit 30) and each side's battle unit.
// Least form: no capital battle runs; the values stay as stored (objects not owned).
class COrv7CapitalBattleControl : public COrv7OnlineBattleControl {
public:
  int32_t m_nPhaseCounter = 0;
  ORV::COrv7ObjBase* m_pAsmPost = nullptr;
  ORV::COrv7ObjBase* m_apSidePosts[2] = {nullptr, nullptr};
  ORV::COrv7Unit* m_apBattleUnits[2] = {nullptr, nullptr};
  // Null for a side index other than 0 or 1.
  ORV::COrv7ObjBase* GetSidePost(int32_t nSide) const { return nSide == 0 || nSide == 1 ? m_apSidePosts[nSide] : nullptr; }
};

// Tells the online battle and mission event code that a session player's aircraft change is
// complete (counted only).
void OnAircraftChangeDone(int32_t nSessionPlayer, int32_t nLocalPlayer);
int32_t GetAircraftChangeDoneCount();
