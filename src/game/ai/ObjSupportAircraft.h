// The support aircraft of the online team modes (object kind 30): an AI aircraft whose own four
// main states attack a ground target, fly to the contested ASM post or the nearest enemy base, or
// leave the battle. It keeps the pilot's engine, sub-states and command states and mirrors itself
// to the other players through its online component.
#pragma once
#include <cstdint>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/ObjComponents.h"

class COrv7CapitalBattleControl;
class COrv7DominationControl;

namespace ORV {

class COrv7ObjSupportAircraft;
class COrv7Unit;

// The support states reach their aircraft through this typed owner.
class COrv7AircraftSupportState : public IOrv7AircraftNpcState {
public:
  COrv7ObjSupportAircraft* Support() const { return m_pSupport; }
  COrv7ObjSupportAircraft* m_pSupport = nullptr;
};

// Turns away from a target inside 1500, opens to 1500 at the further speed, turns in and runs
// at it, firing weapon entry 2 inside 600.
class COrv7AircraftSupportStateAttackGround : public COrv7AircraftSupportState {
public:
  static constexpr const char* kName = "AttackGround";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Reset() override;
  void Enter() override;
  void Update() override;
  void PreUpdate() override;
  void OnChildEnd() override { ++m_nPhase; }
  COrv7ObjBase* GetTarget() const { return m_hTarget.Get(); }
  void SetTarget(const COrv7ObjBase* pTarget) { m_hTarget.Set(pTarget); }
  COrv7ObjHandle m_hTarget;
};

class COrv7AircraftSupportStateMoveToAsmPost : public COrv7AircraftSupportState {
public:
  static constexpr const char* kName = "MoveToAsmPost";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Update() override;
};

class COrv7AircraftSupportStateMoveToEnemyBase : public COrv7AircraftSupportState {
public:
  static constexpr const char* kName = "MoveToEnemyBase";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Update() override;
  const COrv7Unit* m_pTargetBase = nullptr;
};

// Turns toward its own side's post (capital battle), then flies level at the maximum speed until
// it leaves the mission area, where the machine with authority makes its unit disappear.
class COrv7AircraftSupportStateMoveToAway : public COrv7AircraftSupportState {
public:
  static constexpr const char* kName = "MoveToAway";
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
  void Enter() override;
  void Update() override;
  void PreUpdate() override;
  void OnChildEnd() override { ++m_nPhase; }
  zylib::Vector4 m_vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};

class COrv7ObjSupportAircraft : public COrv7ObjAircraftNpc2 {
public:
  enum ESupportMode : int32_t { kAttackGround = 0, kToAsmPost = 1, kToEnemyBase = 2, kLeave = 3, kNothing = 4 };
  enum : int32_t { kGroupCapitalBattle = 1, kGroupDomination = 4 };
  static constexpr uint32_t kSideBitA = 0x20000000u;  // side index 0
  static constexpr uint32_t kSideBitB = 0x40000000u;  // side index 1

  COrv7ObjSupportAircraft();
  ~COrv7ObjSupportAircraft() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  bool IsSupportAircraft() const override { return true; }
  bool HasAttackOrder() override { return true; }
  void Reset() override;
  int32_t UpdateMovement(float fDelta) override;
  void SelectMainMode() override;
  void UpdateFlightMotion(float fDelta) override;
  virtual void ApplyCapitalBattleState();
  virtual void ApplyDominationState();

  // The nearest live enemy base of the domination control; null unless the group is 4.
  const COrv7Unit* FindNearestEnemyBase() const;
  // The nearest enemy ground target as the run chooses it (may be null), made the target.
  void SelectTarget();
  bool IsAsmPostHeldByEnemy() const;
  // 0 with side bit 29, 1 with bit 30, else 2.
  static int32_t SideIndex(int32_t nSide);
  static COrv7CapitalBattleControl* CapitalBattle();
  static COrv7DominationControl* Domination();

  int32_t m_nMissionGroup = 0;
  const COrv7Unit* m_pEnemyBase = nullptr;
  int32_t m_nSupportMode = kNothing;
  COrv7AircraftSupportStateAttackGround m_stateAttackGround;
  COrv7AircraftSupportStateMoveToAsmPost m_stateMoveToAsmPost;
  COrv7AircraftSupportStateMoveToEnemyBase m_stateMoveToEnemyBase;
  COrv7AircraftSupportStateMoveToAway m_stateMoveToAway;
  COrv7Obj_Online m_online;

private:
  void AttachSupportStates();
};

}  // namespace ORV
