// The three levels of an AI pilot's state machine (main state, action sub-state, manoeuvre
// command) and one class per state. Every state object is a member of its aircraft; switching
// only moves the aircraft's three pointers (COrv7ObjAircraftNpc2::ChangeState and the two below).
// States whose behaviour is not built keep the defaults: they enter, update and exit doing nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjAircraftNpc2;
class COrv7FlightEngineNpc;

// The buffer GetName fills holds 32 characters with the terminating zero.
inline constexpr size_t kNpcStateNameSize = 32;

// Shared fields and helpers of the three interfaces.
class COrv7AircraftNpcStateData {
public:
  COrv7ObjAircraftNpc2* GetOwner() const { return m_pOwner; }
  // The owner's flight engine (null without owner or engine).
  COrv7FlightEngineNpc* GetEngine() const;
  void AddElapsed(float fDelta) { m_fElapsed += fDelta; }
  int32_t GetPhase() const { return m_nPhase; }
  float GetElapsed() const { return m_fElapsed; }

  COrv7ObjAircraftNpc2* m_pOwner = nullptr;
  int32_t m_nPhase = 0;
  float m_fElapsed = 0.0f;

protected:
  static void CopyName(char* pBuffer, const char* pszName);
};

class IOrv7AircraftNpcState : public COrv7AircraftNpcStateData {
public:
  virtual ~IOrv7AircraftNpcState() = default;
  virtual void Attach(COrv7ObjAircraftNpc2* pOwner) {
    m_pOwner = pOwner;
    Reset();
  }
  virtual void Reset() {
    m_nPhase = 0;
    m_fElapsed = 0.0f;
  }
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}
  virtual void PreUpdate() {}
  virtual void OnChildEnd() {}
  virtual void GetName(char* pBuffer) const = 0;
};

class IOrv7AircraftNpcSubState : public COrv7AircraftNpcStateData {
public:
  virtual ~IOrv7AircraftNpcSubState() = default;
  virtual void Attach(COrv7ObjAircraftNpc2* pOwner) {
    m_pOwner = pOwner;
    Reset();
  }
  virtual void Reset() {
    m_nPhase = 0;
    m_fElapsed = 0.0f;
  }
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}
  virtual void PreUpdate() {}
  virtual void OnChildEnd() {}
  virtual void GetName(char* pBuffer) const = 0;
};

class IOrv7AircraftNpcCommandState : public COrv7AircraftNpcStateData {
public:
  virtual ~IOrv7AircraftNpcCommandState() = default;
  virtual void Attach(COrv7ObjAircraftNpc2* pOwner) {
    m_pOwner = pOwner;
    Reset();
  }
  virtual void Reset() {
    m_nPhase = 0;
    m_fElapsed = 0.0f;
  }
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}
  virtual void GetName(char* pBuffer) const = 0;
};

#define ORV_NPC_STATE(cls, base, name)                                   \
  class cls : public base {                                              \
  public:                                                                \
    static constexpr const char* kName = name;                           \
    void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); } \
  }

// None restarts its phase on every entry.
class COrv7AircraftNpcStateNone : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "None";
  void Enter() override { m_nPhase = 0; }
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
};
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidLowest, IOrv7AircraftNpcState, "AvoidLowest");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidMesh, IOrv7AircraftNpcState, "AvoidMesh");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidHighest, IOrv7AircraftNpcState, "AvoidHighest");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidCenter, IOrv7AircraftNpcState, "AvoidCenter");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidCombatArea, IOrv7AircraftNpcState, "AvoidCombatArea");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidDfm, IOrv7AircraftNpcState, "AvoidDfm");
ORV_NPC_STATE(COrv7AircraftNpcStateAvoidNormal, IOrv7AircraftNpcState, "Avoid");
ORV_NPC_STATE(COrv7AircraftNpcStateMoveOnPath, IOrv7AircraftNpcState, "MoveOnPath");
// MoveOnBezier keeps one point of its own, (0, 0, 0, 1) at construction.
class COrv7AircraftNpcStateMoveOnBezier : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "MoveOnBezier";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  zylib::Vector4 m_vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};
ORV_NPC_STATE(COrv7AircraftNpcStateMove, IOrv7AircraftNpcState, "Move");
ORV_NPC_STATE(COrv7AircraftNpcStateMoveWithObj, IOrv7AircraftNpcState, "MoveWithObj");
ORV_NPC_STATE(COrv7AircraftNpcStateStop, IOrv7AircraftNpcState, "Stop");
ORV_NPC_STATE(COrv7AircraftNpcStateStopWithLeader, IOrv7AircraftNpcState, "PatrolWithLeader");
ORV_NPC_STATE(COrv7AircraftNpcStateAttackLevelBomb, IOrv7AircraftNpcState, "AttackLevelBomb");
ORV_NPC_STATE(COrv7AircraftNpcStateAttackStrafe, IOrv7AircraftNpcState, "AttackStrafe");
ORV_NPC_STATE(COrv7AircraftNpcStateAttackA2G, IOrv7AircraftNpcState, "AttackA2G");
ORV_NPC_STATE(COrv7AircraftNpcStateAttackBack, IOrv7AircraftNpcState, "AttackBack");

ORV_NPC_STATE(COrv7AircraftNpcStateActFlagCommand, IOrv7AircraftNpcSubState, "ActFlagCommand");
ORV_NPC_STATE(COrv7AircraftNpcStateActCommand, IOrv7AircraftNpcSubState, "ActCommand");
ORV_NPC_STATE(COrv7AircraftNpcStateActDirectPos, IOrv7AircraftNpcSubState, "ActDirectPos");

ORV_NPC_STATE(COrv7AircraftNpcStateCommandSlalom, IOrv7AircraftNpcCommandState, "Slalom");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandStraight, IOrv7AircraftNpcCommandState, "Straight");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandLevel, IOrv7AircraftNpcCommandState, "Level");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandTurn, IOrv7AircraftNpcCommandState, "Turn");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandBreak, IOrv7AircraftNpcCommandState, "Break");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandBarrel, IOrv7AircraftNpcCommandState, "Barrel");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandYaw, IOrv7AircraftNpcCommandState, "Yaw");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandRoll, IOrv7AircraftNpcCommandState, "Roll");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandPitch, IOrv7AircraftNpcCommandState, "Pitch");
ORV_NPC_STATE(COrv7AircraftNpcStateCommandSpecial, IOrv7AircraftNpcCommandState, "Special");

#undef ORV_NPC_STATE

// The least form's name of the main-state interface.
using COrv7AircraftNpcState = IOrv7AircraftNpcState;

}  // namespace ORV
