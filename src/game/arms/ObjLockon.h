// The local player's lock-on: the main target, the candidates offered for switching, the
// history of recent targets and the seekers started on the candidates.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/arms/ObjSeeker.h"
#include "game/arms/ObjTargetSampler.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7Obj;
class COrv7IntersectRequest;
struct SArmsLockParams;

class COrv7Obj_Lockon {
public:
  using CCandidate = COrv7Obj_TargetSampler::CCandidate;
  static constexpr int32_t kSeekers = 12;
  static constexpr int32_t kListSize = 6;
  static constexpr int32_t kHistory = 6;
  static constexpr float kRetargetCooldown = 0.28f;
  static constexpr float kHistoryClearTime = 2.5f;

  // The HUD's view of the seekers of the current mode: lock progress 0..1, locked, and the
  // marker's screen position when placed.
  static constexpr int32_t kMaxCandidates = kSeekers;
  struct Candidate {
    float fProgress = 0.0f;
    uint8_t bLocked = 0;
    uint8_t bPlaced = 0;
    zylib::Vector2 screen = {0.0f, 0.0f};
  };
  // One record of CollectTargets: tag 0 an object, 1 a weapon (2 a null weapon).
  struct STargetRecord {
    int32_t nTag = 0;
    COrv7Obj* pObject = nullptr;
  };
  struct SHistoryEntry {
    COrv7ObjHandle target;
    int32_t nValue = 0;
    uint32_t uFlags = 0;  // bit 0 out of view
  };
  enum : uint32_t { kFlagSeekersHeld = 0x1, kFlagDfm = 0x30 };

  COrv7Obj_Lockon();
  virtual ~COrv7Obj_Lockon() = default;

  // HUD table.
  int32_t GetCandidateCount() const {
    return m_nCandidates < 0 ? 0 : (m_nCandidates > kMaxCandidates ? kMaxCandidates : m_nCandidates);
  }
  // Index below GetCandidateCount.
  const Candidate& GetCandidate(int32_t i) const { return m_aCandidates[i]; }
  // 1 with the screen position when the candidate is placed on the screen.
  int32_t GetScreenPosition(int32_t i, zylib::Vector2* pOut) const {
    if (i < 0 || i >= GetCandidateCount() || !m_aCandidates[i].bPlaced) return 0;
    *pOut = m_aCandidates[i].screen;
    return 1;
  }
  // A seeker of this component gained its lock.
  void OnSeekerLocked(COrv7Obj_Seeker* /*pSeeker*/) { m_pLastStartedSeeker = nullptr; }

  void Reset();
  void SetWeapon(int32_t nKind, bool bResetSeekers);
  void SetHistorySize(int32_t nKind);
  void SetDogfightMode(bool bOn);
  // The logic step: samplers, retargeting, seekers. pDirection null: the player's forward axis.
  void Update(float fDelta, const zylib::Vector4* pDirection);
  void UpdateSeekers(float fDelta);
  void SetTarget(COrv7ObjBase* pObj);
  void SwitchTarget(bool bCycle, bool bIgnoreHistory);
  void ClearLockedList();
  void ClearCandidateLists();
  void ResetSeekers(int32_t nKind, bool bAll);
  void SetSeekersHold(bool bOn);
  void SetAllSeekersHold(bool bOn);
  void RequestOcclusion();
  void FetchOcclusion();

  // Queries.
  int32_t CountLockableTargets() const;
  bool HasLock() const { return CountLockableTargets() > 0; }
  bool IsSeekerLocked(int32_t i) const;
  bool IsLockedOn(const COrv7ObjBase* pObj) const;
  int32_t CountSeekersLockedOn(const COrv7ObjHandle& target) const;
  int32_t CountTrackingSeekers() const;
  bool ProjectSeekerMarker(zylib::Vector2* pPoint, int32_t i);
  float GetSeekerTrackError(int32_t i);
  int32_t GetTargetStatus(COrv7ObjBase* pObj) const;
  COrv7ObjBase* PeekNextTarget() const;
  float GetVisibility(COrv7ObjBase* pObj);
  // Up to nMax records; returns the number of objects copied (weapons written after them are
  // not counted).
  int32_t CollectTargets(STargetRecord* pOut, int32_t nMax);
  // -1 for a null object, one at the position or beyond the distance, or one past the angle.
  static float AngleToTarget(const zylib::Vector4& dir, const zylib::Vector4& pos, float fLimitAngle,
                             float fLimitDistance, COrv7ObjBase* pObj);
  COrv7Obj_Seeker* GetSeeker(int32_t nMode, int32_t i);
  const COrv7Obj_Seeker* GetSeeker(int32_t nMode, int32_t i) const;
  // The list searched for candidates: the second one for a helicopter.
  const CCandidate* GetSearchList(int32_t* pnCount) const;

  // The calls of the player object's update steps.
  void IdleStep(float fDelta = 0.0f) {
    ++m_nIdleSteps;
    UpdateSeekers(fDelta);
  }
  // The logic step with targeting, then the line-of-sight requests of the end of the update.
  void SelectStep(float fDelta, const zylib::Vector4& forward) {
    ++m_nSelectSteps;
    Update(fDelta, &forward);
    RequestOcclusion();
  }
  // The object step's call; the targeting runs in the logic step (SelectStep).
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void CycleNext() {
    ++m_nCycles;
    SwitchTarget(true, false);
  }
  void UpdateMovement() { FetchOcclusion(); }
  void SetModeFlag(bool bOn) { m_bModeFlag = bOn ? 1 : 0; }

  zylib::Vector4 m_aLockMarkers[kSeekers];
  COrv7ObjHandle m_target;  // the main target
  float m_fPoorTime = 0.0f;
  float m_fSwitchClock = 0.0f;
  float m_fHistoryClearTimer = 0.0f;
  float m_fSwitchDelay = 6.0f;
  COrv7Obj_TargetSampler* m_pMainSampler = nullptr;
  CCandidate m_aPrimaryLists[2][kListSize];
  int32_t m_nCurrentList = 0;
  int32_t m_nFillList = 1;
  int32_t m_anPrimaryCounts[2] = {0, 0};
  COrv7Obj_TargetSampler* m_pSecondSampler = nullptr;
  CCandidate m_aSecondList[kListSize];
  int32_t m_nSecondCount = 0;
  COrv7Obj_TargetSampler* m_pWideSampler = nullptr;
  CCandidate m_aWideList[kListSize];
  int32_t m_nWideCount = 0;
  SHistoryEntry m_aHistory[kHistory];
  int32_t m_nHistoryHead = 0;
  int32_t m_nHistoryTail = 0;
  int32_t m_nHistoryReserve = 0;
  int32_t m_nHistorySize = 6;
  float m_fRetargetCooldown = 0.0f;
  COrv7IntersectRequest* m_apOcclusion[kSeekers] = {};
  CCandidate* m_pOcclusionList = nullptr;
  int32_t m_nSeekerMode = 0;
  COrv7Obj_Seeker m_aSeekers[kSeekers];
  COrv7Obj_SeekerXAAM m_aSeekersXaam[kSeekers];
  COrv7Obj_SeekerHeli4AGM m_aSeekersHeli[kSeekers];
  COrv7Obj_SeekerGPB m_aSeekersGpb[kSeekers];
  COrv7Obj_Seeker* m_pLastStartedSeeker = nullptr;
  int32_t m_nCandidateCount = 0;
  COrv7ObjHandle m_aCandidateHandles[kListSize];
  int32_t m_nMaxLocks = 0;
  int32_t m_nMaxCandidates = 0;
  float m_fLockRange = 0.0f;
  float m_fAirTrackRate = 0.0f;
  float m_fSurfaceTrackRate = 0.0f;
  float m_fHalfCone = 0.0f;
  const SArmsLockParams* m_pLockParams = nullptr;
  int32_t m_nCycleIndex = 0;
  uint32_t m_uFlags = 0;
  // 1 normally, 2 with game setting 6 at 1: the switch delay and score thresholds.
  int32_t m_nSettingsIndex = 1;

  int32_t m_nUpdates = 0;
  int32_t m_nIdleSteps = 0;
  int32_t m_nSelectSteps = 0;
  int32_t m_nCycles = 0;
  uint8_t m_bModeFlag = 0;
  Candidate m_aCandidates[kMaxCandidates];
  int32_t m_nCandidates = 0;

private:
  void ChooseSamplers(int32_t nKind);
  void AutoRetarget();
  COrv7ObjBase* PickCandidate(COrv7Obj_Seeker* pSeeker, const zylib::Vector4& dir, const zylib::Vector4& pos);
  void ClearHistory();
  void PushHistory(COrv7ObjBase* pObj);
  int32_t HistoryCount() const;
  bool InHistory(const COrv7ObjBase* pObj) const;
  // The main target changed: seekers reset and the cooldown set.
  void OnTargetChanged();
  void FillHudTable();
  bool IsHelicopter() const;
};

}  // namespace ORV
