// The decoy flare: ejected along the launcher's motion, falling while it burns, and pulling the
// missiles aimed at its owner onto itself while it decoys (the riding kind makes them give up).
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"

namespace ORV {

struct SArmsFlareView;

class COrv7ArmsBehavior_Flare : public COrv7ArmsBehavior {
public:
  // Flare parameter words.
  enum EParam : int32_t {
    kSpeedFactor = 6, kEjectionSpeed = 7, kVerticalAcceleration = 8, kStartHeight = 9, kBurnTime = 11,
    kDecoyRadius = 12, kDecoyTime = 13
  };
  // The kind that rides on its owner.
  static constexpr int32_t kRidingType = 71;

  COrv7ArmsBehavior_Flare() = default;
  ~COrv7ArmsBehavior_Flare() override = default;

  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Move(float fDelta) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;

  SArmsFlareView* View() const { return m_pFlare; }
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;

  int32_t m_nFlareEffect = -1;
  // Missiles aimed at the player that this flare took.
  int32_t m_nDecoyNotices = 0;
  const uint32_t* m_pParams = nullptr;
  SArmsFlareView* m_pFlare = nullptr;
};

}  // namespace ORV
