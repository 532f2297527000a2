// The bomb: released with the launcher's speed plus an ejection speed, falling under its own
// gravity, optionally steering its horizontal velocity toward a target point; on contact a
// direct hit and a blast, then its impact effects a frame later.
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"

namespace ORV {

class COrv7IntersectRequest;
struct SArmsBombView;

class COrv7ArmsBehavior_Bomb : public COrv7ArmsBehavior {
public:
  // Bomb parameter words.
  enum EParam : int32_t {
    kHitPoints = 5, kEjectionSpeed = 6, kBlastRadius = 7, kBlastDelay = 9, kBlastDamage = 12, kGravity = 13,
    kGuided = 14, kGuidanceStart = 15
  };
  // Hit states of the view.
  enum EHitState : int32_t { kFalling = 0, kExploded = 1, kImpactRecorded = 2, kDone = 4 };
  // The collision result a bomb explodes on.
  struct SContact {
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
    COrv7ObjBase* pObject = nullptr;
    int32_t nKind = 0;
    int32_t nSubKind = 0;
  };

  COrv7ArmsBehavior_Bomb() = default;
  ~COrv7ArmsBehavior_Bomb() override = default;

  void Move(float fDelta) override;
  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;
  void ApplyToObject(float fDelta) override;
  int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy) override;
  virtual void Explode(const SContact& contact);

  void PlayImpactEffects(const SHitReport& impact);

  SArmsBombView* View() const { return m_pBomb; }
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;

  COrv7IntersectRequest* m_pObjectQuery = nullptr;
  COrv7IntersectRequest* m_pGroundQuery = nullptr;
  int32_t m_nLaunchEffect = -1;
  SHitReport m_impact = {};
  // The effect phase and sound event code of the last impact (-1 none).
  int32_t m_nLastImpactPhase = -1;
  int32_t m_nLastImpactSound = -1;
  // The last horizontal correction of the steering (x, z).
  float m_afCorrection[2] = {0.0f, 0.0f};
  const uint32_t* m_pParams = nullptr;
  SArmsBombView* m_pBomb = nullptr;
};

}  // namespace ORV
