// The AI aircraft's two path followers and its embedded light pilot, as the aircraft steps and
// asks them. The Bezier follower flies a cubic curve from the aircraft to a point under an
// acceleration and braking law with the light pilot's fading wobble. The relative path follower
// keeps its path and its state; its approach and ride are not built, so a started path ends in
// the step after its start. The light pilot only counts its steps and keeps its pose.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

class COrv7FlightPathBase;

namespace ORV {

class COrv7ObjBase;
class COrv7ObjAircraftNpc2;
struct SNpcAircraftData;

// A follower's pose of one step: position, pitch / heading / bank and speed (m/s).
struct SNpcFollowerPose {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::EulerAngles angles = {0.0f, 0.0f, 0.0f};
  float fSpeed = 0.0f;
};

// The followers' tuning of the DFM parameter block (defaults until its positions are named).
struct SNpcFollowerTuning {
  float fMaxRateFactor = 0.8f;
  float fAccelerationFactor = 0.25f;
  float fAccelerationFactorDfm4 = 0.75f;  // while the owner's dogfight component has flag 4
  float fDecelerationFactor = 0.25f;
};
SNpcFollowerTuning& NpcFollowerTuning();

class COrv7Obj_NpcFollowerBase {
public:
  virtual ~COrv7Obj_NpcFollowerBase() = default;
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  bool IsActive() const { return m_bActive; }
  int32_t GetPhase() const { return m_nPhase; }
  float GetSpeed() const { return m_pose.fSpeed; }
  const SNpcFollowerPose& GetPose() const { return m_pose; }
  // One step; true when it produced a pose this frame.
  bool Step(float /*fDelta*/) {
    ++m_nSteps;
    return m_bActive;
  }

  COrv7ObjBase* m_pOwner = nullptr;
  bool m_bActive = false;
  int32_t m_nPhase = 0;
  SNpcFollowerPose m_pose;
  int32_t m_nSteps = 0;
};

// Follows a path relative to another object. Its phase is its state: 0 idle, 1 approach, 2 on
// the path, 3 path ended, 4 finished.
class COrv7Obj_RelativeFlightPath : public COrv7Obj_NpcFollowerBase {
public:
  enum : int32_t { kIdle = 0, kApproach = 1, kOnPath = 2, kEnded = 3, kFinished = 4 };
  void SetOwner(COrv7ObjAircraftNpc2* pOwner);
  // With bKeepReference the reference object stays named.
  void Reset(bool bKeepReference = false) {
    m_bActive = false;
    m_nPhase = kIdle;
    m_pose = {};
    m_pPath = nullptr;
    if (!bKeepReference) m_hReference.Set(nullptr);
  }
  // Resets and keeps the path to be joined later; returns it.
  const COrv7FlightPathBase* SetPath(const COrv7FlightPathBase* pPath) {
    Reset(true);
    m_pPath = pPath;
    return pPath;
  }
  const COrv7FlightPathBase* GetPath() const { return m_pPath; }
  bool HasPath() const { return m_pPath != nullptr; }
  bool IsFinished() const { return m_nPhase == kFinished; }
  // Joins the kept path from the owner's pose; rides a path at once.
  void StartApproach(const zylib::EulerAngles& start, float fAcceleration, float fDeceleration, float fMaxSpeed);
  void StartOnPath(const COrv7FlightPathBase* pPath);
  // One step: a started path ends (path end notice), then the follower finishes.
  bool Step(float fDelta);

  COrv7ObjHandle m_hReference;
  const COrv7FlightPathBase* m_pPath = nullptr;
  COrv7ObjAircraftNpc2* m_pNpc = nullptr;
};

// Flies a cubic Bezier from the aircraft, leaving along its velocity, to a target point.
class COrv7Obj_MoveOnBezier : public COrv7Obj_NpcFollowerBase {
public:
  enum : int32_t { kIdle = 0, kMoving = 1, kArrived = 2 };
  static constexpr float kResetSpeed = 166.6667f;

  COrv7Obj_MoveOnBezier();
  void SetOwner(COrv7ObjAircraftNpc2* pOwner);
  void Reset();
  // From the owner's flight-engine position and velocity to the target; the limits are m/s and
  // m/s per second. A target at the start point arrives at once.
  void Start(const zylib::EulerAngles& start, const zylib::Vector4& target, float fAcceleration, float fDeceleration,
             float fMaxSpeed);
  // One step: true when a pose was produced (moving, or the frame the curve was completed).
  bool Update(float fDelta);
  bool Step(float fDelta) { return Update(fDelta); }
  bool IsActive() const { return m_nState != kIdle && m_nState != kArrived; }
  bool IsArrived() const { return m_nState == kArrived; }
  void GetControlPoints(zylib::Vector4* p0, zylib::Vector4* p1, zylib::Vector4* p2, zylib::Vector4* p3) const;
  // The wobble weight at progress u.
  static float WobbleWeight(float u);

  COrv7ObjAircraftNpc2* m_pNpc = nullptr;
  int32_t m_nState = kIdle;
  zylib::EulerAngles m_startRotation = {0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vStartVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fLength = 0.0f;
  float m_fU = 0.0f;
  float m_fRate = 0.0f;
  float m_fMaxRate = 0.0f;
  float m_fAcceleration = 0.0f;
  float m_fDeceleration = 0.0f;
  zylib::Vector4 m_aPoint[4];

private:
  bool Move(float fDelta);
};

// The light pilot embedded in the AI aircraft, stepped while a follower is active. Its private
// pose (origin, facing +z after a restart) is the wobble the followers lay on their curves.
class COrv7ObjAircraftVirtualNpc2 {
public:
  COrv7ObjAircraftVirtualNpc2() { Reset(); }
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void SetAircraftData(const SNpcAircraftData* pData) { m_pData = pData; }
  void Reset() {
    m_nSteps = 0;
    m_pose.m_mtxRotation.SetIdentity();
    m_pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  void Restart() {
    Reset();
    ++m_nRestarts;
  }
  void Update(float /*fDelta*/) { ++m_nSteps; }

  COrv7ObjBase* m_pOwner = nullptr;
  const SNpcAircraftData* m_pData = nullptr;
  int32_t m_nSteps = 0;
  int32_t m_nRestarts = 0;
  zylib::CZyLocator m_pose;
};

}  // namespace ORV
