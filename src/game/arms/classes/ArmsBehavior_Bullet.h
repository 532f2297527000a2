// The gun-round behaviour: straight flight from the muzzle with the launcher's velocity, drop and
// drag after the range time, swept object, ground and weapon tests, the whole-range hitscan ray,
// damage fall-off over the range, and the impact effects.
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"

namespace ORV {

class COrv7IntersectRequest;
struct SArmsBulletView;

// Flag bits of the bullet view.
enum EArmsBulletFlag : uint32_t {
  kBulNoGround = 0x1,
  kBulNoObject = 0x2,
  kBulHitscan = 0x4,
  kBulNoDirectDamage = 0x8,
  kBulNoTracer = 0x10,
  kBulNoImpactEffects = 0x20,
};

// The gun tuning values with their start values.
struct SArmsBulletTuning {
  float fMode1DamageFactor = 1.0f;
  float fDrag = 0.0f;
  float fEarlyGroundTime = 0.05f;
};
SArmsBulletTuning& GetArmsBulletTuning();
void ResetArmsBulletTuning();

// A shooter's muzzle locator for a muzzle index: the player's gun launcher of that index, or the
// shooter's own locator without a gun.
void GetArmsMuzzleLocator(COrv7ObjBase* pOwner, int32_t nMuzzle, zylib::CZyLocator* pOut);

class COrv7ArmsBehavior_Bullet : public COrv7ArmsBehavior {
public:
  // Bullet parameter words and bytes.
  enum EParam : int32_t {
    kMuzzleSpeed = 6, kRangeTime = 7, kLifetime = 8, kDamage = 9, kHitRadius = 11, kSpread = 12, kDrop = 13,
    kFallOffStart = 14, kFallOffFraction = 15, kBlastRadius = 20, kMuzzleAdvance = 21
  };
  enum EByte : int32_t { kPlayerOnlyByte = 88, kHitsWeaponsByte = 89, kTracerByte = 90 };
  // Hit states of the view.
  enum EHitState : int32_t { kFlying = 0, kImpactRecorded = 1, kLinePending = 2 };

  COrv7ArmsBehavior_Bullet() = default;
  ~COrv7ArmsBehavior_Bullet() override = default;

  void Move(float fDelta) override;
  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;
  void ApplyToObject(float fDelta) override;
  void SyncPosition() override;
  float GetFloatValue(int32_t nKey) const override;
  void GetVectorValue(int32_t /*nKey*/, zylib::Vector4* /*pOut*/) const override {}
  void GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const override;

  void BulletHit(const COrv7IntersectRequest& result);
  void LineHit(const COrv7IntersectRequest& result);
  void HitWeapon(const COrv7IntersectRequest& result);
  // The damage after the fall-off at the age.
  float GetDamageAt(float fAge) const;
  void PlayImpactEffects(const SHitReport& impact);

  SArmsBulletView* View() const { return m_pBullet; }
  float Param(int32_t nWord) const;
  uint8_t ParamByte(int32_t nByte) const;
  COrv7ObjBase* Owner() const;

  COrv7IntersectRequest* m_pCombinedQuery = nullptr;
  COrv7IntersectRequest* m_pObjectQuery = nullptr;
  COrv7IntersectRequest* m_pGroundQuery = nullptr;
  COrv7IntersectRequest* m_pWeaponQuery = nullptr;
  COrv7IntersectRequest* m_pLineQuery = nullptr;
  SHitReport m_impact = {};
  int32_t m_nTracerEffect = -1;
  // The effect phase and sound event code of the last impact (-1 none).
  int32_t m_nLastImpactPhase = -1;
  int32_t m_nLastImpactSound = -1;
  const uint32_t* m_pParams = nullptr;
  SArmsBulletView* m_pBullet = nullptr;

private:
  void ClearQueries();
};

}  // namespace ORV
