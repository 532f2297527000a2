/*
 * Keeps the mission state common to the rule classes: timers, result, player hold, score entry and
 * checkpoint fields. Each update steps the timers first, so the display time and the end of a hold
 * reflect the current frame, then runs the directors and turns a finished one into a phase flag. A
 * failure is accepted only while the result is undecided. The world is reached through a
 * replaceable pointer that falls back to an empty one.
 */
#include "game/mission/MissionControl.h"

#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/MissionServices.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"

namespace {
COrv7MissionWorld g_emptyWorld;
COrv7MissionWorld* g_pWorld = nullptr;
}  // namespace

COrv7MissionWorld& COrv7MissionWorld::Get() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7MissionWorld::SetInstance(COrv7MissionWorld* pWorld) { g_pWorld = pWorld; }

// A countdown that reaches zero is clamped and stops itself, so a stopped timer is how callers
// notice the end: 0.1 stepped by 0.25 gives 0, not -0.15. Counting up has no end.
void MissionTimer::Step(float fDelta) {
  if (!(uFlags & kRunning) || (uFlags & kPaused)) return;
  if (uFlags & kCountUp) {
    fValue += fDelta;
    return;
  }
  fValue -= fDelta;
  if (fValue <= 0.0f) {
    fValue = 0.0f;
    uFlags &= ~kRunning;
  }
}

// Direction and running state survive a reset; a caller that wants the timer halted must stop it
// as well.
void MissionTimer::Reset() {
  fValue = (uFlags & kCountUp) ? 0.0f : fLimit;
  uFlags &= ~kPaused;
}

void MissionTimer::StartCountdown(float fFrom) {
  uFlags &= ~(kCountUp | kPaused);
  fLimit = fFrom;
  fValue = fFrom;
  uFlags |= kRunning;
}

void MissionTimer::StartCountUp() {
  uFlags = (uFlags & ~kPaused) | kCountUp | kRunning;
  fLimit = 0.0f;
  fValue = 0.0f;
}

void COrv7MissionControl::Reset() {
  m_uControlFlags = 0;
  m_uPhaseFlags = 0;
  m_nState = kUndecided;
  m_nFrameCounter = 0;
  m_nObjective = -1;
  m_nGameOverReason = 0;
  m_nFailureCode = 0;
  for (int32_t i = 0; i < kTimers; ++i) {
    m_aTimers[i].Reset();
    m_aTimers[i].Stop();
  }
  // These starts must follow the loop, which would otherwise stop both clocks again.
  m_aTimers[0].StartCountUp();
  m_aTimers[1].StartCountUp();
  m_score.Reset();
  m_clearDirector.Init();
  m_failedDirector.Reset();
  m_tutorial.Reset();
}

void COrv7MissionControl::Update(float fDelta) {
  for (int32_t i = 0; i < kTimers; ++i) m_aTimers[i].Step(fDelta);
  m_fDisplayTime = GetTimeLimitDisplay();
  ++m_nFrameCounter;
  if ((m_uControlFlags & kPlayerHold) && !m_aTimers[4].IsRunning()) StopPlayerHold();
  m_clearDirector.Update(fDelta);
  // Runs on the global timer's frame delta, so the fDelta passed in does not affect its pace.
  m_failedDirector.Update(ORV::CGlobalTimer::GetInstance().GetFrameDelta());
  m_tutorial.Update(fDelta);
  // When both directors are done in the same frame, the clear wins.
  if (m_clearDirector.IsDone()) {
    m_uPhaseFlags |= kPhaseCleared;
  } else if (m_failedDirector.IsDone()) {
    m_uPhaseFlags |= kMissionFailed;
  }
}

bool COrv7MissionControl::IsInPlay() const {
  // Under mission rules a cleared mission still counts as in play and only failure ends it; in
  // other modes any decided result does.
  if (COrv7PlayMode::IsMissionRules()) {
    if (m_nState == kFailed) return false;
  } else if (m_nState != kUndecided) {
    return false;
  }
  if ((m_uControlFlags & kPlayerHold) || m_clearDirector.m_nStep == COrv7MissionClearDirector::kFadeWait) return false;
  COrv7MissionServices& services = COrv7MissionServices::Get();
  return services.HasPlayer() && !services.IsPlayerDestroyed() && !m_aTimers[5].IsRunning();
}

void COrv7MissionControl::OnObjDestroyed(const SOrv7ScoreObject* pAttacker, const SOrv7ScoreObject* pVictim,
                                         const void* pImpact) {
  if (COrv7PlayMode::IsOnline() && (!pAttacker || !pVictim)) return;
  if (COrv7PlayMode::IsGunnerMission() && !pAttacker) return;
  // This flag stops the impact record as well as the score. Without authority only the score is
  // skipped.
  if (m_uControlFlags & kNoMoreScore) return;
  if (COrv7PlayMode::HasAuthority() && pAttacker && pVictim) m_score.AddKill(*pAttacker, *pVictim);
  COrv7MissionServices::Get().RecordImpact(pImpact);
}

void COrv7MissionControl::SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) {
  if (!pRecord) return;
  const float fClock = m_aTimers[0].fValue;
  static_assert(sizeof(float) == sizeof(uint32_t));
  // The clock is stored as raw float bits, so 1.0 becomes 0x3F800000 and fractions survive. Words
  // 2 and 3 are left untouched here.
  std::memcpy(&pRecord->auHead[0], &fClock, sizeof(fClock));
  pRecord->auHead[1] = static_cast<uint32_t>(m_nObjective);
  pRecord->auHead[4] = static_cast<uint32_t>(COrv7MissionServices::Get().GetStatisticsValue());
}

void COrv7MissionControl::RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord) {
  if (!pRecord) return;
  float fClock;
  std::memcpy(&fClock, &pRecord->auHead[0], sizeof(fClock));
  // A stored clock that is not a finite time restarts the clock from 0.
  if (!std::isfinite(fClock)) fClock = 0.0f;
  MissionTimer& clock = m_aTimers[0];
  // Starting the timer zeroes its value, so the stored clock has to be written afterwards.
  clock.StartCountUp();
  clock.fValue = fClock;
  m_nObjective = BoundedObjective(static_cast<int32_t>(pRecord->auHead[1]));
  COrv7MissionServices::Get().SetStatisticsValue(static_cast<int32_t>(pRecord->auHead[4]));
}

// With the base limit of 254, a stored 300 becomes 254 and -5 becomes -1, the value for no
// objective yet.
int32_t COrv7MissionControl::BoundedObjective(int32_t nObjective) const {
  const int32_t nLast = GetLastObjective();
  if (nObjective < -1) return -1;
  return nObjective > nLast ? nLast : nObjective;
}

bool COrv7MissionControl::GameOverNow(int32_t nReason, int32_t nExplicitCode, float fDelta) {
  if (!GameOver(nReason, nExplicitCode)) return false;
  m_failedDirector.Update(fDelta);
  return true;
}

void COrv7MissionControl::SyncClocks(float fSeconds) {
  for (int32_t i = 0; i < 3; ++i) {
    // Start has to come before Step, which ignores a stopped timer. Each timer keeps its
    // direction: after 12 seconds one counting up shows 12 and a countdown from 300 shows 288.
    m_aTimers[i].Reset();
    m_aTimers[i].Start();
    m_aTimers[i].Step(fSeconds);
  }
}

float COrv7MissionControl::GetTimeLimitDisplay() const {
  const MissionTimer& t = m_aTimers[2];
  // For a limit of 300 with 288 left, this gives 12 when elapsed display is set and 288 otherwise.
  return (m_uPhaseFlags & kElapsedDisplay) ? t.fLimit - t.fValue : t.fValue;
}

float COrv7MissionControl::GetTimer3Display() const {
  const MissionTimer& t = m_aTimers[3];
  return (m_uPhaseFlags & kElapsedDisplay) ? t.fLimit - t.fValue : t.fValue;
}

int32_t COrv7MissionControl::FailureCode(int32_t nReason, int32_t nExplicitCode) {
  switch (nReason) {
    case 0: return nExplicitCode;
    case 1: return 6;
    case 2: return 4;
    case 3: return 5;
    case 5: return 2;
    case 6: return 3;
    case 7: return 7;
    case 8: return 8;
    case 9: return 9;
    // Reason 4 and any unlisted reason share code 1.
    default: return 1;
  }
}

// The result is decided once per start: a cleared mission is not failed afterwards (the player
// lost in the clear delay keeps the clear), nor a failed one failed again.
bool COrv7MissionControl::GameOver(int32_t nReason, int32_t nExplicitCode) {
  if (m_nState != kUndecided) return false;
  m_nState = kFailed;
  m_nGameOverReason = nReason;
  m_nFailureCode = FailureCode(nReason, nExplicitCode);
  m_failedDirector.SetFailureKind(m_nFailureCode);
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->GameOver(nReason, m_nFailureCode);
  m_aTimers[2].Stop();
  m_aTimers[3].Stop();
  m_clearDirector.Init();
  return true;
}

void COrv7MissionControl::StartPlayerHold(float fSeconds) {
  MissionTimer& t = m_aTimers[4];
  t.StartCountdown(std::fabs(fSeconds));
  // A NaN or infinite countdown would never reach zero and the hold would not end. With the timer
  // stopped, the next base Update releases the player.
  if (fSeconds < 0.0f || !std::isfinite(fSeconds)) t.Stop();
  m_uControlFlags |= kPlayerHold;
  COrv7MissionWorld::Get().SetPlayerEnabled(false);
}

void COrv7MissionControl::StopPlayerHold() {
  m_aTimers[4].Stop();
  m_aTimers[4].fValue = 0.0f;
  m_uControlFlags &= ~kPlayerHold;
  COrv7MissionWorld::Get().SetPlayerEnabled(true);
}
