/*
 * Drives a pilot mission by walking its phase list until a flight phase, a waiting cut or the end
 * stops the walk, then testing the mission rules each frame while a flight phase is in play.
 * BeginPhase and JumpToPhase set the phase index and hand over to AdvancePhases, which enters a
 * flight phase through BeginFlightPhase. That call loads the phase record all later checks read,
 * restarts the timers and counts up the objective. Update evaluates the flags first and then tests
 * clear, failure, objectives, game over and warnings against them. Results leave as mission
 * events, through the clear director or through the base's GameOver. Start has to run before any
 * of this, because it builds the flags that indices refer to.
 */
#include "game/mission/FlightMissionControl.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/MissionServices.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"

namespace {
COrv7FlightMissionControl* g_pCurrent = nullptr;

// Flag fields in the records are 16 bits wide, and this value in one means that no flag is
// watched.
constexpr uint32_t kNoFlag = 0xFFFF;
constexpr int32_t kFreeMission = 2;
// This difficulty does more than stop the time limit: Update leaves the flag rules unevaluated and
// AdvancePhases passes over cut phases instead of waiting on them.
constexpr int32_t kDifficultyNoLimit = 4;
// The destruction cause of a player who left the area online: bits 3, 11, 13 and 20.
constexpr uint32_t kLeftAreaCause = (1u << 3) | (1u << 11) | (1u << 13) | (1u << 20);

// Flight record fields.
enum : size_t {
  // Byte offsets into the raw record. The fields up to 24 are floats, 40 is a 32-bit flag word, 44
  // an unsigned 16-bit flag index, 46 a signed 16-bit value and 52 a single byte, so the type
  // given to Read has to match the offset.
  kFlightX1 = 0,
  kFlightX2 = 4,
  kFlightZ1 = 8,
  kFlightZ2 = 12,
  kFlightHold = 16,
  kFlightTimeLimit = 20,
  kFlightClearDelay = 24,
  kFlightFlags = 40,
  kFlightClearFlag = 44,
  kFlightClearValue = 46,
  kFlightStartMessage = 52,
};
// Flight record flag bits.
enum : uint32_t {
  kRecNoEndDelay = 0x1,
  kRecElapsedDisplay = 0x2,
  kRecKeepTimeLimit = 0x4,
  kRecNoFadeIn = 0x8,
  kRecNoClearFade = 0x10,
  kRecCompletes = 0x20,
  kRecWhiteFade = 0x40,
  kRecClearedFromStart = 0x100,
};

// Copies the bytes instead of casting the pointer, because a field may sit at an address that is
// not aligned for T. There is no length check: the caller must know that the record reaches
// uOffset + sizeof(T).
template <typename T>
T Read(const uint8_t* p, size_t uOffset) {
  T v;
  std::memcpy(&v, p + uOffset, sizeof(T));
  return v;
}

// Without an event instance the event is dropped, not queued for later.
void Raise(uint32_t uEvent) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(uEvent);
}

// Bounds and null checks for the whole walk live here, so callers can pass an index that equals
// the phase count and get null. The entry's own pValue may still be null and is left to the
// caller.
const ORV::MissionPhaseView* PhaseAt(const ORV::MissionPhaseListView* pList, int32_t nIndex) {
  if (!pList || !pList->pValue || !pList->pPhases || nIndex < 0 || nIndex >= pList->pValue[0]) return nullptr;
  return &pList->pPhases[nIndex];
}
}  // namespace

namespace {
// One hook serves every control, so installing a second one replaces the first.
COrv7FlightMissionControl::FlagChangeHook g_pfnFlagChange = nullptr;
}  // namespace

COrv7FlightMissionControl* COrv7FlightMissionControl::GetCurrent() { return g_pCurrent; }
void COrv7FlightMissionControl::SetCurrent(COrv7FlightMissionControl* pControl) { g_pCurrent = pControl; }

void COrv7FlightMissionControl::SetFlagChangeHook(FlagChangeHook pfnHook) { g_pfnFlagChange = pfnHook; }

int32_t COrv7FlightMissionControl::SetMissionFlag(NameHash uName, int32_t nValue) {
  const int32_t nIndex = m_missionFlag.FindIndexByHash(uName);
  if (nIndex < 0) return -1;
  const int32_t nOld = m_missionFlag.GetValueByIndex(nIndex);
  // The value that comes back from the store is compared, not the requested one, so the hook hears
  // what the flag really holds. Writing the value a flag already has stays silent.
  const int32_t nNew = m_missionFlag.SetValueByHash(uName, nValue);
  if (nNew != nOld && g_pfnFlagChange) g_pfnFlagChange(uName, nIndex, nOld, nNew);
  return nNew;
}

bool COrv7FlightMissionControl::AddAreaRect(const AreaRect& r) {
  if (m_areaRects.size() >= kMaxAreaRects) return false;
  // A NaN, or an infinite angle whose sine and cosine are NaN, would make the comparisons in
  // IsInsideArea false for every point. One such value drops the whole rectangle.
  for (float f : {r.fX, r.fZ, r.fWidth, r.fDepth, r.fAngle})
    if (!std::isfinite(f)) return false;
  m_areaRects.push_back(r);
  return true;
}

bool COrv7FlightMissionControl::AppendFailedCondition(NameHash uFlag, int32_t nValue, int32_t nMessageId) {
  // The name is resolved once and the index kept, so the flags must already be built.
  // BeginFlightPhase empties this list, so a condition for a phase has to be appended after that
  // phase has begun.
  const int32_t nFlag = FindFlagIndex(uFlag);
  if (nFlag < 0 || m_failedConditions.size() >= kMaxFailedConditions) return false;
  m_failedConditions.push_back({nFlag, nValue, nMessageId, 0});
  return true;
}

bool COrv7FlightMissionControl::AppendObjectivesUpdateInfo(NameHash uFlag, int32_t nValue, int32_t nUpdate) {
  const int32_t nFlag = FindFlagIndex(uFlag);
  if (nFlag < 0 || m_objectivesUpdates.size() >= kMaxObjectivesUpdates) return false;
  // The last field is the fired mark; 0 lets CheckObjectivesUpdates report this entry once.
  m_objectivesUpdates.push_back({nFlag, nValue, nUpdate, 0});
  return true;
}

bool COrv7FlightMissionControl::IsInsideArea(float fX, float fZ) const {
  // Rectangles replace the bounds instead of adding to them: after the first one is added, a point
  // within the bounds but outside all rectangles counts as outside.
  if (m_areaRects.empty()) {
    const float* b = m_afAreaBounds;
    return fX >= b[0] && fX <= b[2] && fZ >= b[1] && fZ <= b[3];
  }
  for (const AreaRect& r : m_areaRects) {
    const float c = std::cos(r.fAngle), s = std::sin(r.fAngle);
    const float dx = fX - r.fX, dz = fZ - r.fZ;
    // The offset is turned into the rectangle's own axes and compared with half its size, edges
    // included. With width 40, depth 20 and an offset of (15, 5), angle 0 gives 15 <= 20 and 5 <=
    // 10, inside; a quarter turn gives 5 <= 20 but 15 > 10, outside.
    if (std::fabs(dx * c - dz * s) <= r.fWidth * 0.5f && std::fabs(dx * s + dz * c) <= r.fDepth * 0.5f) return true;
  }
  return false;
}

int32_t COrv7FlightMissionControl::GetPhaseCount() const {
  return m_pPhases && m_pPhases->pValue && m_pPhases->pPhases ? m_pPhases->pValue[0] : 0;
}

int32_t COrv7FlightMissionControl::GetPhaseCutId() const {
  const ORV::MissionPhaseView* p = PhaseAt(m_pPhases, m_nPhaseIndex);
  // A cut phase keeps its record in payload slot 1; a missing record reads as id 0, the same as a
  // phase of another kind.
  if (!p || !p->pValue || p->pValue[0] != kCutPhase || !p->apPayload[1] || !p->apPayload[1]->pValue) return 0;
  return p->apPayload[1]->pValue[0];
}

void COrv7FlightMissionControl::Start() {
  COrv7MissionControl::Start();
  // The flags are built before Reset because Reset also resets them. The phase and flag lists must
  // therefore be set before Start.
  m_missionFlag.Build(m_pFlagList, m_nFlagGroups);
  Reset();
}

void COrv7FlightMissionControl::End() {
  m_missionFlag.Release();
  COrv7MissionControl::End();
}

void COrv7FlightMissionControl::SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) {
  if (!pRecord) return;
  COrv7MissionControl::SaveCheckpoint(pRecord);
  // Between a restore and the saved phase's new start the objective number is one below the
  // saved one: a save then writes the checkpoint it was restored from.
  if (m_bRestoredPhasePending) pRecord->auHead[1] = static_cast<uint32_t>(m_nObjective + 1);
  // The head words are written after the base's save so that its values cannot replace them. For a
  // checkpoint with objective 3, the restored control holds 2 while pending, and the line above
  // writes 3 again.
  pRecord->auHead[2] = static_cast<uint32_t>(m_nPhaseIndex);
  m_missionFlag.SaveCheckpoint(pRecord);
}

void COrv7FlightMissionControl::RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord) {
  if (!pRecord) return;
  COrv7MissionControl::RestoreCheckpoint(pRecord);
  // The saved objective is entered again by the next flight phase, which counts it up.
  ORV::SuspensionEntryBlock bounded = *pRecord;
  // The flags are given the objective as the base restored it, taken before the decrement. If that
  // is 3, the flags see 3 while m_nObjective drops to 2, and BeginFlightPhase brings it back to 3.
  bounded.auHead[1] = static_cast<uint32_t>(m_nObjective);
  if (m_nObjective >= 0) {
    --m_nObjective;
    m_bRestoredPhasePending = true;
  }
  const int32_t nSaved = static_cast<int32_t>(pRecord->auHead[2]);
  const int32_t nCount = GetPhaseCount();
  // An index equal to the count is kept, since it means that all phases are done. With 5 phases a
  // saved 9 becomes 5, and a saved 0xFFFFFFFF reads as -1 and becomes 0.
  m_nPhaseIndex = nSaved < 0 ? 0 : nSaved > nCount ? nCount : nSaved;
  m_missionFlag.RestoreCheckpoint(&bounded);
}

int32_t COrv7FlightMissionControl::GetLastObjective() const {
  // Each flight phase entered counts one objective.
  const int32_t nCount = GetPhaseCount();
  return nCount > 0 ? nCount - 1 : -1;
}

void COrv7FlightMissionControl::Reset() {
  COrv7MissionControl::Reset();
  m_nPhaseIndex = 0;
  m_bRestoredPhasePending = false;
  // With no record, CheckPhaseConditions and ClearMission return early until a flight phase
  // begins. The phase list, flag list and header pointers are kept, so the mission can be run
  // again from the same data.
  m_pFlight = nullptr;
  m_missionFlag.Reset();
  m_takeoff.Clear();
  m_roaming.Reset();
  m_bomber.Reset();
  m_eventArea.Reset();
  m_areaRects.clear();
  m_failedConditions.clear();
  m_objectivesUpdates.clear();
  m_nLastObjectivesUpdate = -1;
  m_fAltitudeLimit = kNoAltitudeLimit;
  m_overheatCancel = {-1, 0, 0, 0};
}

void COrv7FlightMissionControl::BeginPhase() {
  if (m_uControlFlags & kSkipRequested) {
    if (COrv7MissionProgress::IsFirstDdPhaseZero()) {
      // On to the first flight phase that follows a cut phase; the count when there is none.
      const int32_t nCount = GetPhaseCount();
      bool bCutSeen = false;
      m_nPhaseIndex = 0;
      // For the kinds cut, flight, cut, flight the search stops at index 1; for flight, cut,
      // flight it stops at 2, because the leading flight phase has no cut before it.
      for (; m_nPhaseIndex < nCount; ++m_nPhaseIndex) {
        const ORV::MissionPhaseView* p = PhaseAt(m_pPhases, m_nPhaseIndex);
        const int32_t nKind = p && p->pValue ? p->pValue[0] : -1;
        if (nKind == kCutPhase) bCutSeen = true;
        if (nKind == kFlightPhase && bCutSeen) break;
      }
    }
    // The request is used up even when the test above fails, so it cannot take effect at a later
    // phase.
    m_uControlFlags &= ~kSkipRequested;
  }
  if (m_nPhaseIndex < 0) ++m_nPhaseIndex;
  // Marks of the former phase go before the new one is entered; a kPhaseClearedByRule left over
  // would make ClearMission ignore the new phase.
  m_uPhaseFlags = 0;
  // With an empty list this holds at index 0, so a mission without phases reports its end here.
  if (IsAllPhasesDone()) {
    Raise(COrv7MissionEvent::kAllPhasesDone);
  } else {
    AdvancePhases();
  }
}

void COrv7FlightMissionControl::JumpToPhase(int32_t nIndex) {
  if (nIndex < 0) {
    // Moving on from the end stays at the end.
    if (m_nPhaseIndex < GetPhaseCount()) ++m_nPhaseIndex;
  } else {
    // A target past the list ends the walk at its end.
    m_nPhaseIndex = nIndex < GetPhaseCount() ? nIndex : GetPhaseCount();
  }
  m_uPhaseFlags = 0;
  if (IsAllPhasesDone()) {
    Raise(COrv7MissionEvent::kAllPhasesDone);
  } else {
    AdvancePhases();
  }
}

void COrv7FlightMissionControl::AdvancePhases() {
  // A branch phase met a second time stops the walk there, so every walk ends: cut phases only
  // move forward and each branch is taken at most once.
  std::vector<bool> branchSeen(static_cast<size_t>(GetPhaseCount()), false);
  for (;;) {
    const ORV::MissionPhaseView* p = PhaseAt(m_pPhases, m_nPhaseIndex);
    if (!p || !p->pValue) return;
    const uint8_t uKind = p->pValue[0];
    if (uKind == kFlightPhase) {
      // A flight phase without its record begins nothing: no play phase.
      if (BeginFlightPhase()) m_uPhaseFlags |= kPlayPhase;
      break;
    }
    if (uKind == kCutPhase) {
      if (COrv7PlayMode::GetPlayKind() != kFreeMission && COrv7PlayRecord::GetDifficulty() != kDifficultyNoLimit &&
          COrv7PlayMode::IsMissionRules()) {
        // The index stays on the cut, so GetPhaseCutId and IsFinalPhase can describe it while it
        // is pending. NextPhase later moves past it and resumes the walk.
        m_uPhaseFlags |= kDdFollows;
        break;
      }
      // A skipped cut: its start and end take effect at once, then the fade-in.
      if (COrv7MissionEvent* pEvents = COrv7MissionEvent::GetInstance()) {
        pEvents->m_state.Dispatch(6);
        pEvents->m_state.Dispatch(7);
        pEvents->FadeIn(0.51f, true);
      }
      ++m_nPhaseIndex;
      m_uPhaseFlags = 0;
      if (IsAllPhasesDone()) {
        Raise(COrv7MissionEvent::kAllPhasesDone);
        return;
      }
      continue;
    }
    if (uKind == kBranchPhase && p->apPayload[2] && p->apPayload[2]->pValue) {
      if (branchSeen[static_cast<size_t>(m_nPhaseIndex)]) break;
      branchSeen[static_cast<size_t>(m_nPhaseIndex)] = true;
      const uint8_t* b = p->apPayload[2]->pValue;
      const uint16_t uFlag = Read<uint16_t>(b, 0);
      // Flag 0 and indices past the built flags cannot be compared, so the walk stops on the
      // branch without a play phase.
      if (uFlag == 0 || uFlag >= m_missionFlag.GetCount()) break;
      const int32_t nValue = Read<int16_t>(b, 2);
      const int32_t nFlag = FlagValue(uFlag);
      const uint8_t uCompare = b[4];
      // Compare 0 asks for equality, 1 for a flag at or below the value, 2 for a flag at or above
      // it, and another code counts as false. With value 3 and flag 5, code 1 fails and the walk
      // goes to the next phase, while code 2 holds and it goes to the phase in byte 5.
      const bool bTrue = (uCompare == 0 && nValue == nFlag) || (uCompare == 1 && nValue >= nFlag) ||
                         (uCompare == 2 && nFlag >= nValue);
      const int32_t nTarget = bTrue ? b[5] : -1;
      if (nTarget >= 0) {
        m_nPhaseIndex = nTarget < GetPhaseCount() ? nTarget : GetPhaseCount();
      } else {
        ++m_nPhaseIndex;
      }
      m_uPhaseFlags = 0;
      if (IsAllPhasesDone()) {
        Raise(COrv7MissionEvent::kAllPhasesDone);
        return;
      }
      continue;
    }
    // Reached by kOtherPhase, unknown kinds and a branch without its record: the index stays and
    // no play phase is marked, so Update skips the rule checks.
    break;
  }
  // BeginFlightPhase reads this flag during the walk to decide whether member units advance, so it
  // may be cleared only afterwards.
  m_uControlFlags &= ~kPhaseNotify;
}

bool COrv7FlightMissionControl::BeginFlightPhase() {
  const ORV::MissionPhaseView* p = PhaseAt(m_pPhases, m_nPhaseIndex);
  m_pFlight = p && p->apPayload[0] ? p->apPayload[0]->pValue : nullptr;
  // Leaves before the objective is counted up, so a phase without a record does not use up an
  // objective number.
  if (!m_pFlight) return false;
  const float x1 = Read<float>(m_pFlight, kFlightX1), x2 = Read<float>(m_pFlight, kFlightX2);
  const float z1 = Read<float>(m_pFlight, kFlightZ1), z2 = Read<float>(m_pFlight, kFlightZ2);
  // The record's two corners may come in either order, while IsInsideArea needs the smaller value
  // first: x1 = 8000 and x2 = -8000 become -8000 .. 8000.
  m_afAreaBounds[0] = std::fmin(x1, x2);
  m_afAreaBounds[1] = std::fmin(z1, z2);
  m_afAreaBounds[2] = std::fmax(x1, x2);
  m_afAreaBounds[3] = std::fmax(z1, z2);
  m_failedConditions.clear();
  m_objectivesUpdates.clear();
  const float fHold = Read<float>(m_pFlight, kFlightHold);
  if (fHold > 0.0f) StartPlayerHold(fHold);
  const uint32_t uFlags = Read<uint32_t>(m_pFlight, kFlightFlags);
  MissionTimer& limit = m_aTimers[2];
  // The running limit is carried over only when the record asks for it and timer 2 is a countdown.
  // If that timer is counting up there is no remaining time to keep, so the record's limit starts
  // afresh.
  if (!((uFlags & kRecKeepTimeLimit) && !(limit.uFlags & MissionTimer::kCountUp))) {
    float fLimit = Read<float>(m_pFlight, kFlightTimeLimit);
    if (!std::isfinite(fLimit)) fLimit = 0.0f;
    // A versus battle runs for the room's time limit.
    if (!COrv7PlayMode::IsMissionRules()) {
      const int32_t nMinutes = COrv7MissionServices::Get().GetOnlineTimeLimit();
      // The room's limit is in minutes and the timer in seconds, so 10 gives 600. Zero or less
      // leaves the record's limit in force.
      if (nMinutes > 0) fLimit = static_cast<float>(nMinutes) * 60.0f;
    }
    limit.StartCountdown(fLimit);
  }
  if (COrv7PlayRecord::GetDifficulty() == kDifficultyNoLimit) limit.Stop();
  // Timer 1 is the phase clock that IsObjectiveRunningFor reads, so it starts over with each
  // flight phase.
  m_aTimers[1].StartCountUp();
  if (uFlags & kRecElapsedDisplay) m_uPhaseFlags |= kElapsedDisplay;
  const uint8_t uMessage = m_pFlight[kFlightStartMessage];
  if (uMessage == 1) Raise(COrv7MissionEvent::kMissionStart);
  if (uMessage == 2) Raise(COrv7MissionEvent::kContinuation);
  if (!(uFlags & kRecNoFadeIn))
    if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->FadeIn(0.51f, true);
  // Counted up before the calls below, which all take the new number. After a restore this step
  // returns to the saved objective, which is why the pending mark ends here.
  ++m_nObjective;
  m_bRestoredPhasePending = false;
  m_missionFlag.SetObjectiveGroup(m_nObjective);
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) {
    p->StartObjectives(m_nObjective);
    if (m_uControlFlags & kPhaseNotify) p->AdvanceMemberUnits(m_nObjective);
  }
  // Evaluated after the objective group is set, so the flags already follow the new objective when
  // the first Update tests the conditions.
  m_missionFlag.Evaluate();
  // The former phase's finished clear must not clear this one.
  m_clearDirector.Init();
  // This is a different bit from kPhaseClearedByRule, so ClearMission can still run once for such
  // a phase.
  if (uFlags & kRecClearedFromStart) m_uPhaseFlags |= kPhaseCleared;
  if (!COrv7PlayMode::IsOnline() && m_nObjective == 0 && !COrv7MissionProgress::IsFirstDdPhaseZero()) {
    COrv7MissionEventServices::Get().RequestDemoScreen(8);
    m_aTimers[5].StartCountdown(4.0f);
  }
  return true;
}

void COrv7FlightMissionControl::Update(float fDelta) {
  COrv7MissionControl::Update(fDelta);
  // The rules hold while a flight phase is in play: the mission state plays only then.
  if (!(m_uPhaseFlags & kPlayPhase)) return;
  // Comes before the checks so that they see this frame's flag values. Without authority the rules
  // are not evaluated here, and the clear, failure and objectives checks are skipped too.
  if (COrv7PlayMode::HasAuthority() && COrv7PlayRecord::GetDifficulty() != kDifficultyNoLimit) m_missionFlag.Evaluate();
  CheckPhaseConditions();
  if (COrv7PlayMode::HasAuthority()) CheckObjectivesUpdates();
  CheckGameOver();
  CheckAllPlayersDown();
  CheckCompletionFlag();
  CheckAreaWarnings();
  m_takeoff.Step(fDelta);
  m_roaming.Step();
}

void COrv7FlightMissionControl::CheckPhaseConditions() {
  if (m_nState != kUndecided || !m_pFlight || !COrv7PlayMode::HasAuthority()) return;
  const uint16_t uClear = Read<uint16_t>(m_pFlight, kFlightClearFlag);
  // The phase bit matters when a phase clears without completing the mission: the state remains
  // undecided and the flag may keep its value, so without the bit the clear would be asked for
  // every frame.
  if (uClear != kNoFlag && uClear < m_missionFlag.GetCount() && FlagValue(uClear) == Read<int16_t>(m_pFlight, kFlightClearValue) &&
      !(m_uPhaseFlags & kPhaseClearedByRule)) {
    ClearMission(0.0f, 0);
  }
  for (const FlagEntry& f : m_failedConditions) {
    // Conditions are tried in the order they were appended, and the first that fails the mission
    // supplies the message.
    if (m_nState == kFailed) break;
    if (static_cast<uint32_t>(f.nFlag) != kNoFlag && FlagValue(f.nFlag) == f.nFirst) GameOver(0, f.nSecond);
  }
}

void COrv7FlightMissionControl::CheckObjectivesUpdates() {
  for (FlagEntry& f : m_objectivesUpdates) {
    if (f.nDone || FlagValue(f.nFlag) != f.nFirst) continue;
    m_nLastObjectivesUpdate = f.nSecond;
    if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->UpdateObjectives(f.nSecond);
    // Marked even without an event instance. A flag that leaves the value and comes back does not
    // fire the entry again; when several entries match in one frame, m_nLastObjectivesUpdate keeps
    // the last.
    f.nDone = 1;
  }
}

void COrv7FlightMissionControl::CheckCompletionFlag() {
  // Bit 0 of byte 541 switches the test on; the flag index is at 536 and its value at 538. The
  // seen mark is a control flag, not a phase flag, so starting another phase does not make it fire
  // again.
  if ((m_uControlFlags & kCompletionSeen) || !m_pHeader || !(m_pHeader[541] & 1)) return;
  const uint16_t uFlag = Read<uint16_t>(m_pHeader, 536);
  if (uFlag == kNoFlag || uFlag >= m_missionFlag.GetCount() || FlagValue(uFlag) != Read<int16_t>(m_pHeader, 538)) return;
  m_uControlFlags |= kCompletionSeen;
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance())
    p->OnPhaseFlagCondition(Read<float>(m_pHeader, 512));
}

int32_t COrv7FlightMissionControl::GetDestructionReason() const {
  COrv7MissionWorld::Player player;
  if (!COrv7MissionWorld::Get().GetPlayer(&player)) return kReasonNone;
  const uint32_t b = player.uLifeFlags;
  if (!(b & COrv7MissionWorld::kDestroyedBits)) return kReasonNone;
  // The order decides when several bits are set: a destroyed player with both 0x20 and 0x40 gets
  // 9, 8 or 2 from this block and not 3. Reason 4 is what remains when none of the tested bits is
  // set.
  if (b & 0x20u) {
    if (m_takeoff.IsLanding()) return 9;
    return (player.uPlaneState & 0x20u) ? 8 : 2;
  }
  if (b & 0x40u) return 3;
  if (b & 0x400000u) return 7;
  return 4;
}

int32_t COrv7FlightMissionControl::GetGameOverMessage() const {
  COrv7MissionWorld::Player player;
  if (!COrv7MissionWorld::Get().GetPlayer(&player) || !(player.uLifeFlags & COrv7MissionWorld::kDestroyedBits)) return 0;
  int32_t nReason = GetDestructionReason();
  // 0x100000 is bit 20, which kLeftAreaCause contains, so leaving the area outranks the reason
  // worked out from the other bits.
  if (player.uLifeFlags & 0x100000u) nReason = kReasonLeftArea;
  return nReason == kReasonNone ? 0 : FailureCode(nReason, 0);
}

int32_t COrv7FlightMissionControl::OnLeftArea() {
  MissionTimer& hold = m_aTimers[4];
  hold.StartCountdown(1.0f);
  hold.Stop();
  m_uControlFlags |= kPlayerHold;
  COrv7MissionWorld& world = COrv7MissionWorld::Get();
  world.SetPlayerEnabled(false);
  world.SetPlayerEngineFlag8();
  if (COrv7PlayMode::IsOnline()) {
    // Online the player is destroyed instead of the mission being failed. Once it counts as
    // destroyed, IsPlayerInsideArea reports inside, and CheckGameOver does not come back here.
    world.DestroyPlayer(kLeftAreaCause, 0.0f);
    return kReasonNone;
  }
  // ClearMission sets kNoMoreScore when the mission completes, so flying out after that is not a
  // failure.
  return (m_uControlFlags & kNoMoreScore) ? kReasonNone : kReasonLeftArea;
}

bool COrv7FlightMissionControl::IsPlayerInsideArea() const {
  COrv7MissionWorld::Player player;
  // A wreck outside the area counts as inside, so CheckGameOver keeps the destruction reason
  // instead of replacing it with the area one.
  if (!COrv7MissionWorld::Get().GetPlayer(&player) || (player.uLifeFlags & COrv7MissionWorld::kDestroyedBits)) return true;
  return IsInsideArea(player.position.x, player.position.z);
}

bool COrv7FlightMissionControl::IsPlayerInConeRadar() const {
  COrv7MissionWorld::Player player;
  const COrv7MissionWorld& world = COrv7MissionWorld::Get();
  return world.GetPlayer(&player) && world.IsInConeRadar(player.position);
}

void COrv7FlightMissionControl::CheckGameOver() {
  COrv7MissionWorld::Player player;
  const bool bPlayer = COrv7MissionWorld::Get().GetPlayer(&player);
  int32_t nReason = kReasonNone;
  // Offline the player's destruction ends the mission by itself; in online co-op that is left to
  // CheckAllPlayersDown.
  if (!COrv7PlayMode::IsOnline() && bPlayer && (player.uLifeFlags & COrv7MissionWorld::kDestroyedBits))
    nReason = GetDestructionReason();
  if (!IsPlayerInsideArea()) nReason = OnLeftArea();
  // Time over is tested first and wins when the player is also destroyed or outside in the same
  // frame.
  if (IsTimeUp() && COrv7PlayMode::IsMissionRules()) {
    GameOver(kReasonTimeOver, 0);
  } else if (nReason != kReasonNone) {
    GameOver(nReason, 0);
  }
  if (IsPlayerInConeRadar()) Raise(COrv7MissionEvent::kConeRadar);
  if (m_fAltitudeLimit < kNoAltitudeLimit && bPlayer && m_fAltitudeLimit <= player.position.y)
    Raise(COrv7MissionEvent::kAltitudeLimit);
}

void COrv7FlightMissionControl::CheckAllPlayersDown() {
  if (!COrv7PlayMode::IsOnlineCoop() || !COrv7PlayMode::HasAuthority()) return;
  if (!COrv7MissionWorld::Get().IsAnyPlayerSlotUp()) GameOver(kReasonAllPlayersDown, 0);
}

bool COrv7FlightMissionControl::GetPredictedPosition(zylib::Vector4* pOut, float fSeconds) const {
  COrv7MissionWorld::Player player;
  if (!pOut || !COrv7MissionWorld::Get().GetPlayer(&player)) return false;
  // A straight line at the present speed and heading, turns ignored: a speed of 200 over 7 seconds
  // puts the point 1400 units ahead.
  const float s = player.fSpeed * fSeconds;
  *pOut = zylib::Vector4{player.position.x + player.forward.x * s, player.position.y + player.forward.y * s,
                         player.position.z + player.forward.z * s, 1.0f};
  return true;
}

void COrv7FlightMissionControl::CheckAreaWarnings() {
  if (m_nState == kFailed) return;
  COrv7MissionWorld::Player player;
  if (!COrv7MissionWorld::Get().GetPlayer(&player)) return;
  zylib::Vector4 ahead;
  // The mission information's area value is not read: the 7-second look-ahead.
  if (!(m_uControlFlags & kNoMoreScore) && GetPredictedPosition(&ahead, 7.0f) && !IsInsideArea(ahead.x, ahead.z) &&
      player.bActive && !(player.uLifeFlags & COrv7MissionWorld::kDestroyedBits)) {
    Raise(COrv7MissionEvent::kOutsideArea);
  }
  // The position is computed again for 5 seconds, since the call above may have been skipped and
  // used a longer time. At height 1500 and climbing 120 a second, 2100 reaches a limit of 2000.
  if (m_fAltitudeLimit < kNoAltitudeLimit && GetPredictedPosition(&ahead, 5.0f) && m_fAltitudeLimit <= ahead.y)
    Raise(COrv7MissionEvent::kAltitudeWarning);
}

void COrv7FlightMissionControl::ClearMission(float fTimeShift, int32_t nArgument) {
  if (!m_pFlight || (m_uPhaseFlags & kPhaseClearedByRule)) return;
  const uint32_t uFlags = Read<uint32_t>(m_pFlight, kFlightFlags);
  // Under mission rules only a record with kRecCompletes ends the mission; other records clear
  // just the phase and leave the state undecided. Outside those rules a clear ends it whatever the
  // record says.
  if ((uFlags & kRecCompletes) || !COrv7PlayMode::IsMissionRules()) {
    // A failed mission stays failed.
    if ((m_uControlFlags & kNoMoreScore) || m_nState == kFailed) return;
    m_fClearTime = m_aTimers[0].fValue;
    m_nState = kCleared;
    m_uControlFlags |= kNoMoreScore;
    if (COrv7PlayMode::IsMissionRules()) Raise(COrv7MissionEvent::kMissionCleared);
  }
  m_uPhaseFlags |= kPhaseClearedByRule;
  // A shift that is not finite is kept away from both timers here and reaches the clear director
  // as 0.
  if (std::isfinite(fTimeShift)) {
    m_aTimers[2].Step(-fTimeShift);
    m_aTimers[3].Step(-fTimeShift);
  }
  m_aTimers[2].Stop();
  m_aTimers[3].Stop();
  // kRecNoClearFade outranks kRecWhiteFade: with both set there is no fade, and with neither set
  // the fade is black.
  uint32_t uClear = (uFlags & kRecNoClearFade)  ? 0u
                    : (uFlags & kRecWhiteFade) ? COrv7MissionClearDirector::kFadeWhite
                                               : COrv7MissionClearDirector::kFadeBlack;
  if (!(uFlags & kRecNoEndDelay)) uClear |= COrv7MissionClearDirector::kEndDelay;
  if (uFlags & kRecClearedFromStart) uClear |= COrv7MissionClearDirector::kNoCoopMinimum;
  float fDelay = Read<float>(m_pFlight, kFlightClearDelay);
  if (!std::isfinite(fDelay)) fDelay = 0.0f;
  m_clearDirector.StartClear(fDelay, std::isfinite(fTimeShift) ? fTimeShift : 0.0f, uClear, nArgument);
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->OnMissionResult((uFlags & kRecClearedFromStart) != 0);
}

int32_t COrv7FlightMissionControl::SetOverheatCancelFlag(NameHash uName, int32_t nValue) {
  const int32_t nFlag = FindFlagIndex(uName);
  // A new watch replaces the former one and starts as not reached, even if the flag already holds
  // the value. An unknown name leaves the former watch in place.
  if (nFlag >= 0) m_overheatCancel = {nFlag, nValue, 0, 0};
  return nFlag;
}

void COrv7FlightMissionControl::OnFlagChanged(int32_t nIndex, int32_t nNewValue) {
  // The mark follows the flag both ways: with value 1 watched, a change to 1 sets it and a later
  // change to 0 takes it back.
  if (m_overheatCancel.nFlag >= 0 && nIndex == m_overheatCancel.nFlag)
    m_overheatCancel.nDone = nNewValue == m_overheatCancel.nFirst ? 1 : 0;
}
