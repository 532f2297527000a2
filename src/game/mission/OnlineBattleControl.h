// The rule controls of online versus battles: capital battle (rule 1), battle royale (rule 2) and
// domination (rule 4, DominationControl.h), all derived from the online battle control, which
// derives from the flight mission control (mission clock, time limit, mission area). The online
// battle control holds the bases (which double as respawn points), fills the base record and
// decides and spreads the battle result. The rules reach objects and units only through the
// battle world (BattleWorld.h), which the game installs.
#pragma once
#include <cstdint>

#include "game/mission/BattleWorld.h"
#include "game/mission/FlightMissionControl.h"

// The base record the respawn control and the HUD read.
struct SBaseInfo {
  int32_t nId = -1;
  int32_t nTeam = 0;
  int32_t nKind = 3;  // 0 capital, 1 contested or capture point, 2 base, 3 other
  float fX = 0.0f;
  float fZ = 0.0f;
  float fOuterRadius = 0.0f;
  float fInnerRadius = 0.0f;
  float fHeading = 0.0f;
};
static_assert(sizeof(SBaseInfo) == 32, "the base record is 32 bytes");

class COrv7OnlineBattleControl : public COrv7FlightMissionControl {
public:
  static constexpr int32_t kMaxBases = 16;
  enum : int32_t { kKindCapital = 2, kKindDomination = 3, kKindBattleRoyale = 4 };
  // Battle result codes.
  enum : int32_t {
    kTeamBCapitalDown = 1,
    kTeamACapitalDown = 2,
    kCapitalTimeA = 3,
    kCapitalTimeB = 4,
    kCapitalTimeDraw = 5,
    kDominationA = 7,
    kDominationB = 8,
    kDominationBoth = 9,
    kDominationTimeA = 10,
    kDominationTimeB = 11,
    kDominationTimeDraw = 12,
    kRoyaleScore = 15,
    kRoyaleTime = 17,
  };

  int32_t GetBaseCount() const override { return m_nBases; }
  using COrv7FlightMissionControl::GetBaseInfo;
  // False for an index outside the list; else fills the record (viewer: the local player's
  // aircraft when null) and returns true.
  bool GetBaseInfo(SBaseInfo* pOut, int32_t nIndex, const ORV::COrv7ObjBase* pViewer) const;
  void Reset() override;
  // Stores the code and finishes the mission; with authority the battle-decided notice spreads it.
  void SetBattleResult(int32_t nCode) override;
  int32_t GetBattleResult() const { return m_nResult; }
  bool IsEnded() const { return m_nResult != 0; }
  // The flight checks; each mode adds its rule work.
  // The flight rules' frame check runs the mode's rule work with the frame's time step.
  void CheckGameOver() override { CheckGameOver(m_fStepDelta); }
  void Update(float fDelta) override {
    m_fStepDelta = fDelta;
    COrv7FlightMissionControl::Update(fDelta);
  }
  // The mode's per-frame rule work with the frame's time step (the mission state calls it).
  virtual void CheckGameOver(float fDelta);
  // The flight mission control's spawn-point list from the bases (every frame of the checks).
  void RefreshSpawnPoints();
  virtual void ResetBattleData();
  virtual void OnBattleRecord(SBaseInfo* /*pRecord*/, const ORV::COrv7ObjBase* /*pViewer*/) const {}
  // An object's state changed.
  virtual void OnObjUpdate(ORV::COrv7ObjBase* /*pObj*/) {}
  void OnObjUpdate(int32_t n) override;

  // The base kind of a rule-role word.
  static int32_t BaseKind(uint32_t uRole);
  const ORV::COrv7ObjBase* GetBase(int32_t n) const { return n >= 0 && n < m_nBases ? m_apBases[n] : nullptr; }

  // Kept while the least form's readers remain: set once the battle has ended.
  bool m_bEnded = false;

protected:
  // Adds an object to the bases (at most 16).
  void AddBase(ORV::COrv7ObjBase* pObj);
  // The local aircraft outside the mission area: the flight rules' out-of-area handling.
  void CheckArea();

  int32_t m_nResult = 0;
  float m_fStepDelta = 0.0f;
  ORV::COrv7ObjBase* m_apBases[kMaxBases] = {};
  int32_t m_nBases = 0;
};

// Capital battle: two teams defend a capital; stage 0 ends when one side has no stage-0 targets
// left, stage 1 turns the contested object over once its guards are down and flips switchable
// bases that stay down; the battle ends with a capital destroyed or on time by capital life.
class COrv7CapitalBattleControl : public COrv7OnlineBattleControl {
public:
  enum : uint32_t { kTeamADown = 1, kTeamBDown = 2, kTakeoverPending = 4 };
  static constexpr float kTakeoverDelay = 2.0f;
  static constexpr float kFlipDelay = 2.0f;
  static constexpr int32_t kSwitchableBases = 8;

  int32_t GetKind() const override { return kKindCapital; }
  void BeginPhase() override;
  void OnObjUpdate(ORV::COrv7ObjBase* pObj) override;
  using COrv7OnlineBattleControl::OnObjUpdate;
  void OnBattleRecord(SBaseInfo* pRecord, const ORV::COrv7ObjBase* pViewer) const override;
  void CheckGameOver(float fDelta) override;
  using COrv7OnlineBattleControl::CheckGameOver;
  void ResetBattleData() override;
  const ORV::COrv7ObjBase* GetCurrentObjective() const;
  void SetStage(int32_t nStage) { m_nStage = nStage == 1 ? 1 : 0; Publish(); }
  int32_t GetStage() const { return m_nStage; }
  void OnStageCleared(uint32_t /*uTeam*/) {
    if (m_nStage == 0) SetStage(1);
  }
  uint32_t GetFlags() const { return m_uFlags; }
  float GetBaseTimer(int32_t n) const { return n >= 0 && n < kSwitchableBases ? m_aSwitchable[n].fTimer : 0.0f; }

  // What the AI reads: the stage, the contested object, each side's capital object (0 the side
  // of 0x20000000, 1 that of 0x40000000) and each side's capital unit (not owned).
  int32_t m_nPhaseCounter = 0;
  ORV::COrv7ObjBase* m_pAsmPost = nullptr;
  ORV::COrv7ObjBase* m_apSidePosts[2] = {nullptr, nullptr};
  ORV::COrv7Unit* m_apBattleUnits[2] = {nullptr, nullptr};
  // Null for a side index other than 0 or 1.
  ORV::COrv7ObjBase* GetSidePost(int32_t nSide) const { return nSide == 0 || nSide == 1 ? m_apSidePosts[nSide] : nullptr; }

private:
  struct SSwitchable {
    ORV::COrv7ObjBase* pObj = nullptr;
    float fTimer = 0.0f;
  };
  void StageZeroCheck();
  void GuardCheck();
  void TakeoverStep(float fDelta);
  void SwitchTeam(ORV::COrv7ObjBase* pObj);
  void EndCheck();
  float CapitalLife(const ORV::COrv7Unit* pUnit) const;
  void Publish();

  uint32_t m_uFlags = 0;
  int32_t m_nStage = 0;
  ORV::COrv7Unit* m_pCapitalA = nullptr;
  ORV::COrv7Unit* m_pCapitalB = nullptr;
  ORV::COrv7ObjBase* m_pStageMarker = nullptr;
  ORV::COrv7ObjBase* m_pContested = nullptr;
  float m_fTakeover = 0.0f;
  SSwitchable m_aSwitchable[kSwitchableBases];
};

// Battle royale: every player for himself; the first slot at the target score, or the time limit,
// ends the battle.
class COrv7BattleRoyaleControl : public COrv7OnlineBattleControl {
public:
  int32_t GetKind() const override { return kKindBattleRoyale; }
  void BeginPhase() override;
  void CheckGameOver(float fDelta) override;
  using COrv7OnlineBattleControl::CheckGameOver;
};

// Tells the online battle and mission event code that a session player's aircraft change is
// complete: the hub's change end with the local player as its sender (counted too).
void OnAircraftChangeDone(int32_t nSessionPlayer, int32_t nLocalPlayer);
int32_t GetAircraftChangeDoneCount();
