// The indirect-fire shell: a ballistic arc solved at launch toward the led target with random
// scatter, flown under gravity, and a ground test under the aim point when the flight time is up.
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"

namespace ORV {

class COrv7IntersectRequest;
struct SArmsCannonView;

class COrv7ArmsBehavior_Cannon : public COrv7ArmsBehavior {
public:
  // Cannon parameter words.
  enum EParam : int32_t { kHorizontalSpeed = 6, kBlastDamage = 7, kGravity = 8, kBlastRadius = 9, kScatter = 10 };

  COrv7ArmsBehavior_Cannon() = default;
  ~COrv7ArmsBehavior_Cannon() override = default;

  void Move(float fDelta) override;
  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;
  void ApplyToObject(float fDelta) override;
  void SyncPosition() override;

  // The arc to the owner's target: impact point, velocity and flight time. Without a usable
  // horizontal speed or distance the defaults stay (straight down below the shooter, 1 s).
  void SolveFiringSolution();

  SArmsCannonView* View() const { return m_pCannon; }
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;

  COrv7IntersectRequest* m_pGroundQuery = nullptr;
  int32_t m_nFlightEffect = -1;
  // The effect phase and sound event code of the last impact (-1 none).
  int32_t m_nLastImpactPhase = -1;
  int32_t m_nLastImpactSound = -1;
  const uint32_t* m_pParams = nullptr;
  SArmsCannonView* m_pCannon = nullptr;
};

}  // namespace ORV
