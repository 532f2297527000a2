// Pulls the player's aircraft onto its target's recorded track: how strongly follows from the
// angle between the nose and the target, the distance and the assist mode, blended in after a
// start and across a change of the level record.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
struct SDfmBlendLevelRecord;

class COrv7Obj_ReplayBlend {
public:
  static constexpr float kCruise = 166.66667f;

  COrv7Obj_ReplayBlend() { Reset(); }
  virtual ~COrv7Obj_ReplayBlend();

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  void Start(float fPositionWeight, float fStartFactor, float fIntro);
  // 1 when the owner has a target, else 0.
  int32_t Update(float fDelta, float fLookBehind);

  // Radians of the level record's angle step, and twice that.
  float GetAngleStep() const;
  float GetAngleStep2() const { return 2.0f * GetAngleStep(); }
  // The intro's multiplier while it runs, else 1.
  float GetIntroFactor() const;
  // The change timer's elapsed fraction, 1 when it does not run.
  float GetChangeFraction() const;
  float GetAngleScaleA(float fAngle) const;
  float GetAngleScaleB(float fAngle) const;

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fTargetSpeed = kCruise;
  COrv7ObjBase* m_pOwner = nullptr;
  float m_fPositionWeight = 0.0f;
  float m_fSecondWeight = 0.0f;
  float m_fStartFactor = 1.0f;
  Util::CTimer m_introTimer;
  Util::CTimer m_changeTimer;
  const SDfmBlendLevelRecord* m_pLevel = nullptr;
  float m_fFromPositionWeight = 1.0f;
  float m_fFromSecondWeight = 1.0f;

private:
  // The blend record of the owner's level.
  const SDfmBlendLevelRecord& Level() const;
  // The six weights of the owner's case, piecewise linear in the angle.
  void PickWeights(const COrv7ObjBase* pTarget, float fAngle, float* pPosition, float* pSecond) const;
};

}  // namespace ORV
