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
struct NpcPatternSet;

// The buffer GetName fills holds 32 characters with the terminating zero.
inline constexpr size_t kNpcStateNameSize = 32;

// Copies a state's name into a buffer of kNpcStateNameSize characters.
void CopyNpcStateName(char* pBuffer, const char* pszName);

// The fields every state has (owner, phase, elapsed seconds) and the operations of one level of
// states, over the type of its owner.
template <class Owner>
class TNpcStateLevel {
public:
  virtual ~TNpcStateLevel() = default;
  virtual void Attach(Owner* pOwner) {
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

  Owner* GetOwner() const { return m_pOwner; }
  void AddElapsed(float fDelta) { m_fElapsed += fDelta; }
  int32_t GetPhase() const { return m_nPhase; }
  float GetElapsed() const { return m_fElapsed; }

  Owner* m_pOwner = nullptr;
  int32_t m_nPhase = 0;
  float m_fElapsed = 0.0f;

protected:
  static void CopyName(char* pBuffer, const char* pszName) { CopyNpcStateName(pBuffer, pszName); }
};

// What the AI aircraft's states share: the owner's flight engine.
class COrv7AircraftNpcStateData : public TNpcStateLevel<COrv7ObjAircraftNpc2> {
public:
  // The owner's flight engine (null without owner or engine).
  COrv7FlightEngineNpc* GetEngine() const;
};

// The three levels: main state, action sub-state, manoeuvre command.
class IOrv7AircraftNpcState : public COrv7AircraftNpcStateData {};
class IOrv7AircraftNpcSubState : public COrv7AircraftNpcStateData {};
class IOrv7AircraftNpcCommandState : public COrv7AircraftNpcStateData {};

#define ORV_NPC_STATE(cls, base, name)                                   \
  class cls : public base {                                              \
  public:                                                                \
    static constexpr const char* kName = name;                           \
    void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); } \
  }

// None levels the wings, then the nose; it restarts its phase on every entry.
class COrv7AircraftNpcStateNone : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "None";
  void Enter() override { m_nPhase = 0; }
  void Update() override;
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
};
#define ORV_NPC_MAIN(cls, name)                                     \
  class cls : public IOrv7AircraftNpcState {                                 \
  public:                                                                    \
    static constexpr const char* kName = name;                               \
    void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); } \
    void Enter() override;                                                   \
    void Update() override;                                                  \
    void Exit() override;                                                    \
    void OnChildEnd() override;                                              \
  }

// ---- avoidance: each ends itself (ChangeState with null) once clear
// Wings level, then a 30 degree climb held until 2.5 s have passed.
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidLowest, "AvoidLowest");
// Rolls the surface normal over the canopy, then pulls until it points 45 degrees ahead.
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidMesh, "AvoidMesh");
// Wings level, then pushes over until below the middle of the altitude band.
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidHighest, "AvoidHighest");
// Turns toward the unit's area centre and flies a Bezier curve to it.
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidCenter, "AvoidCenter");
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidCombatArea, "AvoidCombatArea");
// Joins an evasion path of the unit's group, else flies evasive action patterns.
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidDfm, "AvoidDfm");
ORV_NPC_MAIN(COrv7AircraftNpcStateAvoidNormal, "Avoid");

// ---- movement and patrol
ORV_NPC_MAIN(COrv7AircraftNpcStateMoveOnPath, "MoveOnPath");
// MoveOnBezier keeps one point of its own, (0, 0, 0, 1) at construction.
class COrv7AircraftNpcStateMoveOnBezier : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "MoveOnBezier";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Enter() override;
  void Update() override;
  void Exit() override;
  zylib::Vector4 m_vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};
ORV_NPC_MAIN(COrv7AircraftNpcStateMove, "Move");
ORV_NPC_MAIN(COrv7AircraftNpcStateMoveWithObj, "MoveWithObj");
// Loiters around the unit's position in a steady turn; never ends itself.
ORV_NPC_MAIN(COrv7AircraftNpcStateStop, "Stop");
ORV_NPC_MAIN(COrv7AircraftNpcStateStopWithLeader, "PatrolWithLeader");
#undef ORV_NPC_MAIN

// ---- attack runs against the owner's target (the fire logic decides the releases)

#define ORV_NPC_ATTACK(cls, name)                                            \
  class cls : public IOrv7AircraftNpcState {                                 \
  public:                                                                    \
    static constexpr const char* kName = name;                               \
    void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); } \
    void Enter() override;                                                   \
    void Update() override;                                                  \
    void OnChildEnd() override;                                              \
    void PreUpdate() override;                                               \
  }
// Level bombing: opens to 4000, turns in and runs 1500 above the target with the wings level.
ORV_NPC_ATTACK(COrv7AircraftNpcStateAttackLevelBomb, "AttackLevelBomb");
// Strafing: opens to 2000 on a 20 degree slope, turns in and points the nose at the target.
ORV_NPC_ATTACK(COrv7AircraftNpcStateAttackStrafe, "AttackStrafe");
// Air to ground: turns onto the target and dives at it; ends once it passes behind.
ORV_NPC_ATTACK(COrv7AircraftNpcStateAttackA2G, "AttackA2G");
#undef ORV_NPC_ATTACK

// Keeps station behind and below the target aircraft; never ends itself.
class COrv7AircraftNpcStateAttackBack : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "AttackBack";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Update() override;
};

// ---- action sub-states

// Runs a mission command list that RunFlagCommands made current.
class COrv7AircraftNpcStateActFlagCommand : public IOrv7AircraftNpcSubState {
public:
  static constexpr const char* kName = "ActFlagCommand";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Reset() override;
  void Enter() override { m_nStep = 0; }
  void Update() override;
  void Exit() override;
  void OnChildEnd() override;
  int32_t m_nStep = 0;
};

// Runs a weighted random command sequence of the pattern set of the evasion code.
class COrv7AircraftNpcStateActCommand : public IOrv7AircraftNpcSubState {
public:
  static constexpr const char* kName = "ActCommand";
  // The draw of the pattern pick (RandomInt unless a test installs another; null restores it).
  using DrawSource = int32_t (*)();
  static void SetDrawSource(DrawSource pfn);
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Reset() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void OnChildEnd() override;
  int32_t m_nChoice = 0;
  int32_t m_nStep = 0;
  const NpcPatternSet* m_pPatternSet = nullptr;
  float m_fStartDelay = 0.0f;
};

// A knife-edge turn toward (or, with turnAway 1, away from) a point, then wings level.
class COrv7AircraftNpcStateActDirectPos : public IOrv7AircraftNpcSubState {
public:
  static constexpr const char* kName = "ActDirectPos";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Enter() override;
  void Update() override;
  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t m_nTurnAway = 0;
};

// ---- manoeuvre command states (each flies the owner's current command record)

#define ORV_NPC_COMMAND(cls, name, enter)                                    \
  class cls : public IOrv7AircraftNpcCommandState {                          \
  public:                                                                    \
    static constexpr const char* kName = name;                               \
    void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); } \
    void Enter() override enter;                                             \
    void Update() override;                                                  \
  }

ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandSlalom, "Slalom", { m_fElapsed = 0.0f; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandStraight, "Straight", { m_fElapsed = 0.0f; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandLevel, "Level", { m_fElapsed = 0.0f; m_nPhase = 0; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandTurn, "Turn", { m_fElapsed = 0.0f; m_nPhase = 0; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandBreak, "Break", { m_fElapsed = 0.0f; m_nPhase = 0; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandBarrel, "Barrel", { m_fElapsed = 0.0f; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandYaw, "Yaw", ;);
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandRoll, "Roll", { m_fElapsed = 0.0f; });
ORV_NPC_COMMAND(COrv7AircraftNpcStateCommandPitch, "Pitch", { m_fElapsed = 0.0f; });

#undef ORV_NPC_COMMAND

// A scripted special manoeuvre played back by the DFM component once the player allows it.
class COrv7AircraftNpcStateCommandSpecial : public IOrv7AircraftNpcCommandState {
public:
  static constexpr const char* kName = "Special";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Enter() override;
  void Update() override;
  int32_t m_nKind = 10;
  float m_fStartDelay = 0.0f;
};

#undef ORV_NPC_STATE

// The least form's name of the main-state interface.
using COrv7AircraftNpcState = IOrv7AircraftNpcState;

}  // namespace ORV
