/*
 * Two step machines hold the mission after its outcome until their waits, fades and camera calls
 * have run, and then report IsDone. StartClear chooses the first step of the clear side from the
 * rules, flags and result kind, and Update counts down one wait at a time. On the failed side the
 * first code given to SetFailureKind fixes the sequence until Reset, and Update walks its steps.
 * The skip methods, ForceFinish and SetDone change the same step and wait members from outside,
 * between updates.
 */
#include "game/mission/MissionDirectors.h"

#include "game/mission/event/MissionEvent.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"

namespace {
// One lookup serves all failed directors and stays null until SetKindLookup is called.
COrv7MissionFailedDirector::KindLookup s_pfnKind = nullptr;
}

void COrv7MissionClearDirector::Init() {
  m_uFlags = 0;
  m_nStep = kIdle;
  m_fEndDelay = m_fResultWait = m_fClearWait = 0.0f;
  m_fFadeWait = 1.0f;
  m_fVersusWait = 7.0f;
}

// The minimum is applied before the elapsed time is taken off: in co-op a clear time of 3 with 1
// elapsed leaves 5 - 1 = 4. A negative result is allowed and ends the wait at the first update.
float COrv7MissionClearDirector::GetRemainingTime(float fClearTime, float fElapsed) const {
  if (COrv7PlayMode::IsOnlineCoop() && !(m_uFlags & kNoCoopMinimum) && fClearTime < kCoopMinimum)
    fClearTime = kCoopMinimum;
  return fClearTime - fElapsed;
}

void COrv7MissionClearDirector::StartClear(float fClearTime, float fElapsed, uint32_t uFlags, int32_t nResultKind) {
  Init();
  m_uFlags = uFlags;
  if (COrv7PlayMode::IsMissionRules()) {
    m_fClearWait = GetRemainingTime(fClearTime, fElapsed);
    if (uFlags & kEndDelay) {
      // The clear wait is already set above, but it starts to count only after these 40 seconds
      // and the notice.
      m_nStep = kEndOfMissionDelay;
      m_fEndDelay = 40.0f;
    } else {
      m_nStep = kClearNotice;
    }
    return;
  }
  // These three kinds go straight to done after their wait, with no fade even if a fade flag is
  // set.
  if (nResultKind == 5 || nResultKind == 9 || nResultKind == 12) {
    m_nStep = kVersusResultWait;
    m_fVersusWait = 7.0f;
    return;
  }
  m_nStep = kResultWait;
  m_fResultWait = (nResultKind >= 14 && nResultKind <= 17) ? 7.0f : 15.0f;
}

void COrv7MissionClearDirector::Update(float fDelta) {
  switch (m_nStep) {
    case kClearFade:
      if (HasFade())
        if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->FadeOut(1.0f, (m_uFlags & kFadeBlack) != 0);
      // Leaving the step at once makes the fade request a single one; the fall-through counts this
      // update's time towards the fade wait.
      m_nStep = kFadeWait;
      [[fallthrough]];
    case kFadeWait:
      m_fFadeWait -= fDelta;
      if (m_fFadeWait <= 0.0f) m_nStep = kDone;
      break;
    case kEndOfMissionDelay:
      // Without authority the delay never counts down under mission rules, and SkipEndDelay
      // refuses as well. ForceFinish is the method that moves such a machine on.
      if (!COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsMissionRules()) break;
      m_fEndDelay -= fDelta;
      if (m_fEndDelay <= 0.0f) m_nStep = kClearNotice;
      break;
    case kClearNotice:
      // The flag that lifts the co-op minimum also silences the clear notice.
      if (!(m_uFlags & kNoCoopMinimum))
        if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->NotifyMissionClear();
      m_nStep = kClearWait;
      [[fallthrough]];
    case kClearWait:
      m_fClearWait -= fDelta;
      if (m_fClearWait <= 0.0f) m_nStep = HasFade() ? kClearFade : kDone;
      break;
    case kResultWait:
      m_fResultWait -= fDelta;
      // Strictly below zero, unlike the clear wait: landing exactly on 0 costs one more update.
      if (m_fResultWait < 0.0f) m_nStep = HasFade() ? kClearFade : kDone;
      break;
    case kVersusResultWait:
      m_fVersusWait -= fDelta;
      if (m_fVersusWait < 0.0f) m_nStep = kDone;
      break;
    default:
      break;
  }
}

void COrv7MissionClearDirector::SkipEndDelay() {
  if (m_nStep != kEndOfMissionDelay) return;
  if (COrv7PlayMode::HasAuthority() || !COrv7PlayMode::IsMissionRules()) m_nStep = kClearNotice;
}

// Jumps over the delay and the notice to the clear wait and takes time off it. The step to fade or
// done is left to Update.
void COrv7MissionClearDirector::ForceFinish(float fDelta) {
  if (COrv7PlayMode::HasAuthority()) return;
  m_nStep = kClearWait;
  m_fClearWait -= fDelta;
}

void COrv7MissionClearDirector::SetDone() {
  if (m_nStep == kResultWait) m_nStep = HasFade() ? kClearFade : kDone;
}

void COrv7MissionFailedDirector::SetKindLookup(KindLookup pfn) { s_pfnKind = pfn; }

void COrv7MissionFailedDirector::Reset() {
  m_nKind = kNoKind;
  m_nStep = 0;
  m_uFlags = 0;
  m_wait.StartCountUp(0);
  m_end.StartCountUp(0);
  m_nCameraMode = kCameraNone;
}

void COrv7MissionFailedDirector::SetFailureKind(int32_t nFailureCode) {
  // Later codes are ignored until Reset, so a second failure cannot restart a running sequence.
  if (m_nKind != kNoKind) return;
  const int32_t nKind = s_pfnKind ? s_pfnKind(nFailureCode) : -1;
  // A table entry outside the six sequences counts as none.
  m_nKind = (nKind >= 0 && nKind <= 5) ? nKind : 1;
  m_nStep = 0;
  COrv7MissionServices& services = COrv7MissionServices::Get();
  if (services.GetPlayerTypeValue() == 3) services.AddPlayerAttributeStatus(0x2u);
}

void COrv7MissionFailedDirector::ReleasePlayer() {
  COrv7MissionServices& services = COrv7MissionServices::Get();
  if (services.HasPlayer()) services.ReleasePlayer();
}

// The bit marks this wait as running. The first call sets it, starts the shared timer and returns
// false; a later call clears it once the time is strictly past fSeconds. Only one wait can run at
// a time.
bool COrv7MissionFailedDirector::Wait(float fSeconds, uint32_t uBit) {
  if (!(m_uFlags & uBit)) {
    m_uFlags |= uBit;
    m_wait.StartCountUp(1);
    return false;
  }
  if (m_wait.GetTime() > fSeconds) {
    m_uFlags &= ~uBit;
    m_wait.Stop();
    return true;
  }
  return false;
}

bool COrv7MissionFailedDirector::Close(float fSeconds) {
  // Idle but counting up is how Update leaves m_end before the first call, and it means the
  // closing delay has not begun.
  if (!m_end.IsRunning() && m_end.IsCountingUp()) {
    m_end.Start(fSeconds, 1);
    return false;
  }
  return m_end.IsStopped();
}

void COrv7MissionFailedDirector::GameOverCamera() {
  m_nCameraMode = kCameraGameOver;
  COrv7MissionServices::Get().ClearCameraModifierRequest();
  COrv7MissionServices::Get().StartFailureCamera(m_nKind);
}

void COrv7MissionFailedDirector::FadeCamera() {
  m_nCameraMode = kCameraFadeBlack;
  StartScreenFade(0, 0.0f, 1.0f, 3.0f);
}

void COrv7MissionFailedDirector::Update(float fDelta) {
  if (m_nKind == kNoKind || IsDone()) return;
  m_wait.Update(fDelta);
  m_end.Update(fDelta);
  // Each kind is a list of steps: 0 the opening action, 1 the wait, 2 the camera, 3 the close.
  switch (m_nKind) {
    case 0:
      // Kind 0 has neither camera nor close: it is done as soon as its short wait ends or is
      // skipped.
      if (m_nStep == 0) m_nStep = 1;
      if (m_nStep == 1 && Wait(10.0f, kShortWaitBit)) m_nStep = 2;
      if (m_nStep >= 2) m_uFlags |= kDoneBit;
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      const bool bLong = m_nKind == 1;
      if (m_nStep == 0) {
        if (m_nKind == 2 || (m_nKind == 3 && COrv7PlayMode::IsPilotMission())) ReleasePlayer();
        if (m_nKind == 5) {
          const int32_t nCamera = COrv7MissionServices::Get().GetCurrentCamera();
          if (nCamera >= 72 && nCamera <= 74) StartGunshipFailureNoise();
        }
        m_nStep = 1;
      }
      if (m_nStep == 1) {
        // Kind 1 waits 40 seconds under the long bit, the others 10 under the short bit. The bit
        // decides which skip method works.
        if (!Wait(bLong ? 40.0f : 10.0f, bLong ? kLongWaitBit : kShortWaitBit)) break;
        m_nStep = 2;
      }
      if (m_nStep == 2) {
        if (m_nKind == 3 || m_nKind == 5) {
          FadeCamera();
        } else {
          GameOverCamera();
        }
        // Puts the timer into the state Close looks for; without it the closing delay would not be
        // started.
        m_end.StartCountUp(0);
        m_end.Stop();
        m_nStep = 3;
      }
      if (m_nStep == 3 && Close(m_nKind == 4 ? 1.5f : 3.0f)) m_uFlags |= kDoneBit;
      break;
    }
    default:
      m_uFlags |= kDoneBit;
      break;
  }
}

void COrv7MissionFailedDirector::SkipShortWait() {
  // The bit is set only while the wait runs, so a repeated call cannot push the step past the
  // camera.
  if (!(m_uFlags & kShortWaitBit)) return;
  m_uFlags &= ~kShortWaitBit;
  m_wait.Stop();
  ++m_nStep;
}

void COrv7MissionFailedDirector::SkipLongWait() {
  if (!(m_uFlags & kLongWaitBit)) return;
  m_uFlags &= ~kLongWaitBit;
  m_wait.Stop();
  ++m_nStep;
}
