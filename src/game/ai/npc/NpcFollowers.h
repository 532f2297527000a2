// The AI aircraft's two path followers and its embedded light pilot, as the aircraft steps and
// asks them. The followers fly their curves under an acceleration and braking law with the light
// pilot's wobble laid on top. The light pilot only counts its steps and keeps its pose.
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
struct SNpcCommand;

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

// A cubic Bezier's curve parameter by the fraction of its length flown: equal steps of the
// fraction are equal distances along the curve (within one of its segments' chords).
class CNpcArcTable {
public:
  static constexpr int32_t kSegments = 128;
  void Build(const zylib::Vector4* pPoints);
  // The curve parameter at the fraction of the length (0..1, clamped).
  float ParamAt(float fFraction) const;

private:
  zylib::Vector4 m_aPoint[4] = {};
  float m_afLength[kSegments + 1] = {};  // cumulative chord lengths, the last one the whole
};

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

// Flies a flight path that may be anchored to a moving unit or object: a cubic Bezier approach
// from the aircraft to the path's first key (in the path's frame when anchored), then the ride by
// time, with the light pilot's wobble that the path's flags fade. Its phase is its state: 0 idle,
// 1 approach, 2 on the path, 3 path ended, 4 finished.
class COrv7Obj_RelativeFlightPath : public COrv7Obj_NpcFollowerBase {
public:
  enum : int32_t { kIdle = 0, kApproach = 1, kOnPath = 2, kEnded = 3, kFinished = 4 };
  // Path flags: bit 2 fades the ride's wobble out by 80 %, bit 4 rides without wobble.
  static constexpr uint32_t kFadeBy80 = 0x4u;
  static constexpr uint32_t kNoRideWobble = 0x10u;
  static constexpr float kResetSpeed = 166.6667f;

  COrv7Obj_RelativeFlightPath();
  void SetOwner(COrv7ObjAircraftNpc2* pOwner);
  // With bKeepReference the reference object stays named.
  void Reset(bool bKeepReference = false);
  // Resets and keeps the path to be joined later; returns it.
  const COrv7FlightPathBase* SetPath(const COrv7FlightPathBase* pPath);
  const COrv7FlightPathBase* GetPath() const { return m_pPath; }
  bool HasPath() const { return m_pPath != nullptr; }
  bool IsFinished() const { return m_nPhase == kFinished; }
  // Resets; with bKeepPrevious the path it had becomes the previous path.
  void ResetKeepPrevious(bool bKeepPrevious);
  // Joins the kept path from the owner's pose (limits in m/s and m/s per second). An owner on the
  // path's first key rides the path at once.
  void StartApproach(const zylib::EulerAngles& start, float fAcceleration, float fDeceleration, float fMaxSpeed);
  // Rides a path at once from its first key.
  void StartOnPath(const COrv7FlightPathBase* pPath);
  // One step: true when a pose was produced. Without a path, a pose a caller activated.
  bool Update(float fDelta);
  bool Step(float fDelta) { return Update(fDelta); }
  // The approach's control points in world space.
  void GetApproachCurve(zylib::Vector4* pOut) const;
  float GetPathTime() const { return m_fPathTime; }
  int32_t GetKeyIndex() const { return m_nKey; }

  COrv7ObjHandle m_hReference;
  COrv7ObjAircraftNpc2* m_pNpc = nullptr;
  zylib::EulerAngles m_plainRotation = {0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vPlainPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::EulerAngles m_startRotation = {0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vPathStartVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vOwnerStartVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fLength = 0.0f;  // 1.5 x the approach curve's length
  float m_fU = 0.0f;
  float m_fRate = 0.0f;
  float m_fMaxRate = 0.0f;
  float m_fAcceleration = 0.0f;
  float m_fDeceleration = 0.0f;
  float m_fPathTime = 0.0f;
  int32_t m_nKey = 0;
  const COrv7FlightPathBase* m_pPath = nullptr;
  const COrv7FlightPathBase* m_pPreviousPath = nullptr;
  zylib::Vector4 m_aPoint[4];
  CNpcArcTable m_arc;  // the approach curve's parameter by the flown fraction

private:
  void SetState(int32_t nState) {
    m_nPhase = nState;
    m_bActive = nState != kIdle && nState != kFinished;
  }
  bool Approach(float fDelta);
  bool FollowPath(float fDelta);
  void FindStartKey(const zylib::Vector4& position);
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
  CNpcArcTable m_arc;  // the curve's parameter by the flown fraction of its length

private:
  bool Move(float fDelta);
};

struct SVirtualNpcStates;
class IOrv7AircraftVirtualNpcSubState;
class IOrv7AircraftVirtualNpcCommandState;
class COrv7FlightEngineNpc;
class NpcActionPatternTable;
struct NpcFlightSpec;

// The light pilot embedded in the AI aircraft, stepped while one of its followers is active: its
// own flight engine starts at the origin facing +z and flies evasive action patterns; its
// position across the flight (x, y) and its rotation are the wobble the followers lay on their
// curves, and an AvoidPath sub-state steers it back once it strays past the return radius.
class COrv7ObjAircraftVirtualNpc2 {
public:
  COrv7ObjAircraftVirtualNpc2();
  ~COrv7ObjAircraftVirtualNpc2();
  COrv7ObjAircraftVirtualNpc2(const COrv7ObjAircraftVirtualNpc2&) = delete;
  COrv7ObjAircraftVirtualNpc2& operator=(const COrv7ObjAircraftVirtualNpc2&) = delete;

  void SetOwner(COrv7ObjAircraftNpc2* pOwner) { m_pOwner = pOwner; }
  COrv7ObjAircraftNpc2* GetOwner() const { return m_pOwner; }
  // The performance record (the default one without) and, with one, the data's pattern table;
  // then a reset. Its patterns are set 18 of the table, which the table's 18 entries do not hold:
  // it flies none, and only AvoidPath moves it.
  void BindAiData(const SNpcAircraftData* pData);
  void SetAircraftData(const SNpcAircraftData* pData) { BindAiData(pData); }
  // Origin, identity rotation, the engine reset at 166.666672 m/s, no states, every state reset.
  void Reset();
  void Restart() {
    Reset();
    ++m_nRestarts;
  }
  virtual void Step(float fDelta);
  void Update(float fDelta) { Step(fDelta); }
  // The private pose (the wobble).
  const zylib::CZyLocator& GetPose() const;
  zylib::CZyLocator& Pose();
  COrv7FlightEngineNpc* GetEngine() const { return m_pEngine; }
  const NpcActionPatternTable* GetPatterns() const { return m_pPatterns; }
  // The return radius, look-ahead, pull input and angle window (degrees) of its blend level.
  void GetAvoidTuning(float* pfRadius, float* pfLookAhead, float* pfPull, float* pfWindow) const;

  void ChangeSubState(IOrv7AircraftVirtualNpcSubState* pNew);
  void ChangeCommandState(IOrv7AircraftVirtualNpcCommandState* pNew);
  IOrv7AircraftVirtualNpcSubState* GetSubState() const { return m_pSubState; }
  IOrv7AircraftVirtualNpcCommandState* GetCommandState() const { return m_pCommandState; }
  IOrv7AircraftVirtualNpcSubState* GetActCommand() const;
  IOrv7AircraftVirtualNpcSubState* GetAvoidPath() const;
  // The command state of kinds 0..8; null for others.
  IOrv7AircraftVirtualNpcCommandState* GetCommandStateForKind(int32_t nKind) const;
  // The running record's speed (speed mode 0), the cruise speed (1) or 138.8889 m/s.
  void HoldCommandSpeed();
  // The record the command states fly (ActCommand's current record).
  const SNpcCommand* GetCommand() const;

  COrv7ObjAircraftNpc2* m_pOwner = nullptr;
  COrv7FlightEngineNpc* m_pEngine = nullptr;  // owned
  const NpcFlightSpec* m_pSpec = nullptr;
  const NpcActionPatternTable* m_pPatterns = nullptr;
  IOrv7AircraftVirtualNpcSubState* m_pSubState = nullptr;
  IOrv7AircraftVirtualNpcCommandState* m_pCommandState = nullptr;
  float m_fFrameStep = 0.0f;
  SVirtualNpcStates* m_pStates = nullptr;  // owned
  int32_t m_nSteps = 0;
  int32_t m_nRestarts = 0;
};

}  // namespace ORV
