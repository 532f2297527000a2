// The chase lag of the player's DFM component: how many seconds behind the target its recorded
// path is replayed, decided each chase frame from the aim, the throttle and idle time, kept from
// coming closer than a base distance, handed out as a ten-frame average.
#pragma once
#include <cstdint>

#include "core/Clock.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_DfmPlayerDistChange {
public:
  // The values the part reads, by meaning (rates per second; angles in degrees; metres).
  struct STuning {
    float fThrottleCatchUp = 1.0f;
    float fThrottleFallBack = 1.0f;
    struct Row {
      float fConeAngle;
      float fCatchUp;
      float fFallBack;
    } rows[3] = {{10.0f, 0.5f, 0.5f}, {15.0f, 0.5f, 0.5f}, {20.0f, 0.5f, 0.5f}};
    float fNearLimit = 400.0f;
    float fMiddleLimit = 700.0f;
    float fBaseDistance = 250.0f;
    float fTooCloseGrowth = 1.0f;
    float fConstantGrowth = 0.05f;
    float fIdleGrowth = 0.2f;
    float fIdleTime = 3.0f;
    float fScriptedBaseFloor = 300.0f;
    float fScriptedMatchDistance = 300.0f;
    float fScriptedMinDistance = 100.0f;
    float fScriptedLagRate = 0.5f;
    float fRemoteThrottlePositive = 1.0f;
    float fRemoteThrottleNegative = 1.0f;
  };
  enum : uint32_t { kScriptedPath = 0x1 };
  static constexpr int32_t kHistory = 10;

  COrv7Obj_DfmPlayerDistChange();
  virtual ~COrv7Obj_DfmPlayerDistChange() = default;

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  void Start(float fLag);
  void Step(float fDelta);
  bool IsCloserThan(float fDistance) const;
  float LagForDistance(float fDistance) const;
  float GetThrottleInput() const;
  float GetLag() const { return m_fLag; }

  // The local player's flight record channels 0 and 1 (pitch, roll).
  static void SetStickInput(float fPitch, float fRoll);
  static bool HasStickInput();

  STuning m_tuning;
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  float m_fLag = 0.0f;
  Util::CTimer m_idleTimer;
  float m_fBaseGoal = 0.0f;
  float m_fBase = 0.0f;
  float m_fTargetThrottle = 0.0f;
  float m_fLagNow = 0.0f;
  float m_fHistory[kHistory] = {};
  int32_t m_nHistoryIndex = -1;

private:
  COrv7ObjBase* GetTarget() const;
  void StepFree(float fDelta);
  void StepAngle(float fDelta);
  void StepThrottle(float fDelta, float fBase);
  void StepScripted(float fDelta);
};

}  // namespace ORV
