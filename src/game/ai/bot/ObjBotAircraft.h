// The fixed-wing aircraft of a bot in the online versus battles (object kind 26): an AI pilot that
// takes no unit orders, picks its targets from the battle or its squad, flies to its squad's
// target and dodges what its forward probe finds, with one state-choice rule per battle kind.
#pragma once
#include <cstdint>

#include "game/ai/BotObjRef.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/ObjComponents.h"

namespace ORV {

class COrv7ObjBotAircraft;
class COrv7Unit;

// Flies toward the squad's target; ends itself when the squad has none.
class COrv7AircraftBotStateMoveToSquadAITarget : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "MoveToSquadAITarget";
  ~COrv7AircraftBotStateMoveToSquadAITarget() override = default;
  void Update() override;
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }
};

// Banks 20 degrees to a random side with level pitch for one second.
class COrv7AircraftBotStateAvoidFront : public IOrv7AircraftNpcState {
public:
  static constexpr const char* kName = "AvoidFront";
  static constexpr float kBank = 0.3490658f;
  static constexpr float kDuration = 1.0f;
  static constexpr float kYawBiasFactor = 2.0f;
  ~COrv7AircraftBotStateAvoidFront() override = default;
  void Enter() override;
  void Update() override;
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kName); }

  int32_t m_nSide = 0;  // 0 banks right (+), 1 left (-)
};

class COrv7ObjBotAircraft : public COrv7ObjAircraftNpc2 {
public:
  enum EBattleKind : int32_t { kCapitalBattle = 1, kBattleRoyale = 2, kDomination = 4 };
  enum ECommand : int32_t { kCommandAir = 0, kCommandGround = 1, kCommandSquad = 2, kCommandNone = 3 };
  // The scan's classes: the nearest enemy of each.
  enum ECandidate : int32_t {
    kCandidateBot = 0,
    kCandidateObjective,
    kCandidateHeli,
    kCandidateAir,     // an air target that is not a helicopter
    kCandidateNonAir,
    kCandidateBase,
    kCandidateCombat,  // a combat unit that is neither base nor objective
    kCandidateSupport,
    kCandidates
  };
  static constexpr float kFloorOffset = 100.0f;
  static constexpr float kEmptyDistance = 130000.0f;
  static constexpr float kSquadReached = 2000.0f;
  static constexpr float kRetargetPeriod = 100.0f;
  static constexpr float kRetargetPeriodRoyale = 70.0f;

  static COrv7ObjBotAircraft* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjBotAircraft, kObjKindBotAircraft>(p); }
  static const COrv7ObjBotAircraft* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjBotAircraft, kObjKindBotAircraft>(p); }

  COrv7ObjBotAircraft();
  ~COrv7ObjBotAircraft() override;

  bool IsPlayer() const override { return false; }
  bool IsBot() const override { return true; }
  bool HasAttackOrder() override { return true; }
  void UpdateLogic(float fDelta, int32_t nWord) override;
  void Reset() override;
  int32_t UpdateMovement(float fDelta) override;
  // Removed while dying: the wreck snapshot for the camera, effect 2 and the explosion sound.
  void Deactivate() override;
  void SetBotFlag() override { m_nAttackSuppressed = 1; }
  // The bot reads no unit order (ReadBotOrder does its part).
  void ReadUnitOrder() override {}
  void SelectAvoidance() override;
  void SelectMainMode() override;
  void UpdateTargeting(float fDelta) override;
  bool CanAttackTarget() override;

  virtual void ReadBotOrder();
  virtual void SelectStateCapitalBattle();
  virtual void SelectStateDomination();
  virtual void SelectStateBattleRoyale();

  // The state choice of the bot's battle kind; no choice for kinds other than 1, 2 and 4.
  void SelectStateForBattle();
  // The target of the squad the bot's session record names; null without a valid record.
  COrv7ObjBase* GetSquadTarget() const;
  void TrackSquadTarget();
  bool IsSquadTargetPending();
  // The nearest enemy member of each class within the current weapon entry's range.
  void ScanCandidates();
  void ChooseTargetCapitalBattle();
  void ChooseTargetBattleRoyale();
  void ChooseTargetDomination();
  // Capital battle: the first member of the nearer battle unit; domination: of the nearest
  // capture point's unit; else null.
  COrv7ObjBase* FindNearestBattlePoint() const;
  // Domination: the nearest capture point whose side shares a bit with the mask; else null.
  const COrv7Unit* FindNearestCapturePoint(uint32_t uMask) const;
  bool HasNeutralCapturePoint() const;

  struct Candidate {
    COrv7BotObjRef pObj;
    float fDistance = kEmptyDistance;
  };

  int32_t m_nBattleKind = 0;
  int32_t m_nReadFlag = 0;
  int32_t m_nBotAvoidance = kAvoidNone;
  int32_t m_nCommandChoice = kCommandNone;
  float m_fRetargetCountdown = 0.0f;
  // Held by handle: an object that leaves the manager reads null.
  COrv7BotObjRef m_pPreviousTarget;
  COrv7BotObjRef m_pReachedSquadTarget;
  Candidate m_aCandidates[kCandidates];
  COrv7AircraftBotStateMoveToSquadAITarget m_stateMoveToSquadTarget;
  COrv7AircraftBotStateAvoidFront m_stateAvoidFront;
  COrv7Obj_Online m_online;

private:
  float WeaponRange() const;
  // The previous target when it is still in play and present (then forgotten); else null.
  COrv7ObjBase* TakePreviousTarget();
  // Ends the sub-state and command state, then switches the main state.
  void ChangeStateEndingChildren(IOrv7AircraftNpcState* pNew);
  // The rows the three battle kinds share after their first ones; true when one matched.
  bool SelectCommonRows(bool bEndChildrenOnCeiling);
};

}  // namespace ORV
