// The attack counter of a DFM component: flies the owner during the attack phase, first keeping
// the nose on the target within turn-rate limits, then turning back to the attack's heading.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_DfmAttackCounter {
public:
  enum : int32_t { kNone = 0, kFree = 1, kLocked = 2, kTurnBack = 3, kFreeEnding = 4, kDone = 5 };

  COrv7Obj_DfmAttackCounter();
  virtual ~COrv7Obj_DfmAttackCounter() = default;

  void Reset();
  void BeginLocked(const float* pfDelta, COrv7ObjBase* pOwner);
  void BeginFree(const float* pfDelta, COrv7ObjBase* pOwner);
  void Lock() {
    if (m_nPhase == kFree) m_nPhase = kLocked;
  }
  void SetTargetOverride(COrv7ObjBase* pTarget) { m_hTargetOverride.Set(pTarget); }
  void Update(float fDelta, COrv7ObjBase* pOwner);
  bool ShouldStop(COrv7ObjBase* pOwner) const;
  // The rotation angles the counter gives its owner.
  void Rotate(zylib::Vector4* pAngles) const { *pAngles = m_vRotation; }

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vAttackDir = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vLockedRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vTurnStart = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_nPhase = kNone;
  Util::CTimer m_phaseTimer;
  Util::CTimer m_freeTimer;
  int32_t m_bTurned = 0;
  COrv7ObjHandle m_hTargetOverride;
  int32_t m_bNoStop = 0;
  float m_fLastDt = 0.0f;
  zylib::Vector4 m_vTargetPos = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vTargetVel = {0.0f, 0.0f, 0.0f, 0.0f};

private:
  void Begin(const float* pfDelta, COrv7ObjBase* pOwner);
  COrv7ObjBase* GetTarget(COrv7ObjBase* pOwner) const;
  void Advance(float fDelta, COrv7ObjBase* pOwner);
  void LockedStep(float fDelta, COrv7ObjBase* pOwner);
};

// Pitch, yaw and roll of rotation rows right, up, forward; an atan2 of two tiny values gives 0.
zylib::Vector4 DfmAnglesOfRows(const zylib::Vector4* pRows);

}  // namespace ORV
