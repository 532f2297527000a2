// The soldier's order control: turns the unit's current order into walking targets, places the
// soldier at its boarding point, fires its weapon on request and owns its physics component.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

class COrv7ScriptNode;

namespace ORV {

struct MissionCommandView;

class COrv7ObjHuman;
class COrv7Obj_Physics;

class COrv7HumanOrderControl {
public:
  static constexpr float kBoardingDrop = 0.7f;
  static constexpr float kBoardingTurn = -1.5707963f;

  void Init(COrv7ObjHuman* pSoldier);
  void Reset();
  void Release();
  void UpdateTeamWord();
  void StepPhysics(float fDelta);
  void ReadPhysics();
  void Update(float fDelta);
  void Fire();
  void Board();
  // 31, 33 or 36 by the weapon kind (4, 5, 11), else -1.
  static int32_t WeaponEffectClass(int32_t nWeaponKind);
  // The route network's node nearest to the point for the soldier's unit: the mission script's
  // nodes (null without them).
  const COrv7ScriptNode* RouteNodeNear(const zylib::Vector4& point) const;

  COrv7ObjHuman* m_pOwner = nullptr;
  int32_t m_nPhase = 0;
  zylib::Vector4 m_vWork = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t m_nWalkState = 0;
  const MissionCommandView* m_pEntry = nullptr;
  int32_t m_nWeaponClass = -1;
  uint32_t m_uOrderChanged = 0;
  COrv7Obj_Physics* m_pPhysics = nullptr;
  float m_fBoardingCountdown = 0.0f;
  uint8_t m_bBoarding = 0;
  int32_t m_nBoardingState = 0;
  COrv7ObjHandle m_lastTarget;
  int32_t m_nTeamWord = 0;
};

}  // namespace ORV
