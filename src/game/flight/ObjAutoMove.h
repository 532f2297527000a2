// The auto-move part of a DFM component: flies the owner along a cubic Bezier onto a point of the
// pursued aircraft's recent track, then follows the pursued aircraft's recorded states with a lag
// that only shrinks towards the one at the wanted distance.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;
class COrv7IntersectRequest;

class COrv7Obj_AutoMove {
public:
  enum : int32_t { kRunning = 0, kDone = 1, kGivenUp = 2 };
  enum : uint32_t { kLagStarted = 0x1, kRollFade = 0x2 };
  static constexpr int32_t kPathSegments = 8;

  // The limits of one kind of owner (player or bot, or any other aircraft).
  struct SLimits {
    float fMaxCurve = 2.0f;
    float fCurveScale = 0.75f;
    float fMaxFollow = 2.0f;
  };

  COrv7Obj_AutoMove();
  virtual ~COrv7Obj_AutoMove() = default;
  COrv7Obj_AutoMove(const COrv7Obj_AutoMove&) = delete;
  COrv7Obj_AutoMove& operator=(const COrv7Obj_AutoMove&) = delete;

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  // The DFM component's end of an engagement: back to the state after Reset.
  void Stop() { Reset(); }
  void Start(float fDelta, float fAimDistance, const zylib::Vector4* pAimOffset, int32_t nSkipCurve);
  void Update(float fDelta);
  // After the owner has moved: the queued path checks' results.
  void PostMoveCheck(float /*fValue*/) { CollectPathCheckResults(); }

  void CopyOwnerPose(float fDelta);
  void FollowOwner(float fDelta);
  void GiveUp(float fDelta);
  void ClearTarget() { m_hTarget = COrv7ObjHandle(); }
  void ComputeTimes(int32_t nSkipCurve);
  void ComputeAimNormal();
  void ApplyAimOffset(float fDelta);
  bool Replan(float fDistance);
  void RequestPathCheck(float fDistance);
  bool CheckPathNow(float fDistance);
  void CollectPathCheckResults();

  int32_t GetState() const { return m_nState; }
  float GetCurrentLag() const { return m_fCurrentLag; }
  // The lag the DFM component takes over when the engagement ends.
  float GetDelay() const { return m_fCurrentLag; }
  // A path check found the planned curve blocked.
  bool IsBusy() const { return m_nPathBlocked != 0; }

  // The limits for an owner: the player-or-bot set or the other one.
  static SLimits GetLimits(const COrv7ObjBase* pOwner);

  zylib::Vector4 m_vPosition;
  zylib::Vector4 m_vRotation;
  zylib::Vector4 m_vCurvePoint;
  zylib::Vector4 m_aPoint[4];
  zylib::Vector4 m_vAimOffset;
  float m_fSpeed = 0.0f;
  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjHandle m_hTarget;
  int32_t m_nState = kDone;
  uint32_t m_uFlags = 0;
  float m_fCurveDuration = 0.0f;
  float m_fFollowDuration = 0.0f;
  float m_fAimAccumulator = 0.0f;
  float m_fElapsed = 0.0f;
  float m_fLagStart = 0.5f;
  float m_fAimDistance = 0.0f;
  float m_fCurrentLag = 0.5f;
  zylib::Vector4 m_vAimNormal;
  int32_t m_nPathBlocked = 0;
  int32_t m_nPathCheckPending = 0;
  COrv7IntersectRequest* m_apPathCheck[kPathSegments] = {};
  float m_fRollFadeStart = 0.0f;

private:
  void CurveStep();
  void FollowStep(float fDelta);
  void AimStep();
  bool TargetStillValid(COrv7ObjBase* pTarget) const;
};

// Plans the curve from the owner to the target's state x units back along its track.
bool PlanAutoMoveCurve(float fDistance, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, zylib::Vector4* pCurvePoint,
                       zylib::Vector4* pPoints);
// The target's recorded state x units back (position, rotation angles and its third vector), or
// its present pose moved back along its velocity when the recorder has none.
bool PredictTargetState(zylib::Vector4* pPosition, zylib::Vector4* pRotation, zylib::Vector4* pVector,
                        COrv7ObjBase* pTarget, float fDistance);
// Folds the roll (z) of a rotation into ±90 degrees and limits it to the object's bank limit.
void FoldAndClampRoll(zylib::Vector4* pRotation, const COrv7ObjBase* pObject);
// Curve plus follow time of an auto-move started now (seconds).
float EstimateAutoMoveTime(float fDistance, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget);

}  // namespace ORV
