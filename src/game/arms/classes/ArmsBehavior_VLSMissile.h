// The vertically launched missile: it leaves the cell with an open seeker and no thrust, builds
// thrust up with age, drifts toward its target with a horizontal kick while steering is off,
// then blends its turn rate through the kick phase and hands over to the missile guidance.
#pragma once
#include <cstdint>

#include "game/arms/classes/ArmsBehavior_Missile.h"

namespace ORV {

struct SArmsVlsView;

class COrv7ArmsBehavior_VLSMissile : public COrv7ArmsBehavior_Missile {
public:
  // Words after the missile block.
  enum EVlsParam : int32_t { kKickDecayTime = 33, kKickTurnRate = 34 };

  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Update(float fDelta) override;
  void GetVelocity(zylib::Vector4* pOut, const zylib::CZyLocator& pose) override;
  // As the missile's; once steering is on the blend starts at once.
  void SetTurnRate(float fRate, float fBlendTime) override;

  SArmsVlsView* m_pVls = nullptr;
};

}  // namespace ORV
