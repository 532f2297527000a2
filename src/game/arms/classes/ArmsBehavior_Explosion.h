// The blast of the area-damage weapons: a sphere growing at a fixed speed over the object grid,
// damaging each object it newly touches (five a frame), optionally repeating over everything
// inside while it lingers, then ending on its end timer.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "game/arms/ArmsBehavior.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

struct SArmsExplosionView;

class COrv7ArmsBehavior_Explosion : public COrv7ArmsBehavior {
public:
  // Explosion parameter words.
  enum EParam : int32_t {
    kMaxRadius = 6, kStartDelay = 7, kDamage = 8, kFirstDamage = 9, kLinger = 10, kRepeat = 11, kSpeed = 12,
    kExcludedId = 13
  };
  enum EPhase : int32_t { kGrowing = 0, kRepeating = 1, kEnding = 2 };
  static constexpr int32_t kDamagePerFrame = 5;

  // An object the blast touched. The handle lets an object removed meanwhile be skipped.
  struct SEntry {
    COrv7ObjHandle object;
    uint8_t bFirst;
  };

  COrv7ArmsBehavior_Explosion() = default;
  ~COrv7ArmsBehavior_Explosion() override = default;

  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void Update(float fDelta) override;
  float GetFloatValue(int32_t nKey) const override;

  // Alive, hittable and of a collision kind other than 2; the radius it adds (0 for kind 1).
  static bool Counts(COrv7ObjBase* pObj, float* pfRadius);
  bool InHitList(const COrv7ObjBase* pObj) const;

  SArmsExplosionView* View() const { return m_pExplosion; }
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;

  std::vector<SEntry> m_hits;
  std::deque<SEntry> m_pending;
  const uint32_t* m_pParams = nullptr;
  SArmsExplosionView* m_pExplosion = nullptr;

private:
  zylib::Vector4 Centre() const;
  void Gather(const zylib::Vector4& centre, float fRadius, bool bFirst, bool bOnlyNew);
};

}  // namespace ORV
