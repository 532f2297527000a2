// The jamming pod: rides on its owner for its duration, breaks the lock of enemy homing missiles
// within its radius and tells enemy aircraft inside it.
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"

namespace ORV {

class COrv7ArmsBehavior_ECM : public COrv7ArmsBehavior {
public:
  // ECM parameter words.
  enum EParam : int32_t { kDuration = 6, kRadius = 7 };
  // Bounds of the remote members' duration and radius skills.
  static constexpr float kMemberSkillMin = 0.0f;
  static constexpr float kMemberSkillMax = 4.0f;

  COrv7ArmsBehavior_ECM() = default;
  ~COrv7ArmsBehavior_ECM() override = default;

  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;

  // The duration and radius factor by the owner's skills.
  void GetScaledRange(float* pfDuration, float* pfRadiusFactor) const;
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;

  int32_t m_nEffect = -1;
  const uint32_t* m_pParams = nullptr;
};

}  // namespace ORV
