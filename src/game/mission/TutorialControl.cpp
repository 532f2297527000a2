/*
 * Follows the player's progress in tutorial missions and reports it to the mission script. Game
 * code calls the On... methods, and Update polls input and world state each frame; both mark
 * events as happened only while the script waits for them. Update also runs the input counters,
 * the time stretch and the delayed popups, and last ticks the enabled step machines. Each machine
 * reads a fresh view of the player's target per tick and sends numbered script events as it
 * changes state. The plane and its input are reached through a replaceable world, with a default
 * one when none is installed.
 */
#include "game/mission/TutorialControl.h"

#include <cstdio>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"

namespace {
COrv7TutorialControl::World g_emptyWorld;
COrv7TutorialControl::World* g_pWorld = nullptr;

// The shifted one must be 64 bits wide because event numbers go past 31, for example 43.
constexpr uint64_t Bit(int32_t n) { return uint64_t{1} << n; }

// The target tests of the step machines.
struct TargetTests {
  COrv7TutorialControl::World::Target t;
  // The target is read once on construction, so all tests made in one tick agree with each other.
  TargetTests() { COrv7TutorialControl::GetWorld().GetTarget(&t); }
  bool HasHumanTarget() const { return t.bPlayer && t.bTarget && t.nTargetType == 19; }
  // Without a player or a target this gives 0, so Near then holds, while Far and InSight ask for
  // the human target first and fail.
  float DistanceSq() const { return t.bPlayer && t.bTarget ? t.fDistanceSq : 0.0f; }
  // Distances are compared squared, which spares a square root: the limits here and below are
  // 1000, 2500 and 1500 units.
  bool Far() const { return HasHumanTarget() && DistanceSq() > 1000000.0f; }
  bool InSight() const { return HasHumanTarget() && DistanceSq() <= 6250000.0f && t.fAngle <= 0.7853982f; }
  bool Near() const { return DistanceSq() < 2250000.0f; }
  bool DfmLocked() const { return t.bDfm && t.bCircleReady; }
  bool DfmLockedFirm() const { return DfmLocked() && t.bCircleFirm; }
  bool DfmHit() const { return t.bDfm && (t.uDfmState & 0x60u) != 0; }
};

void AsmEvent(int32_t n) { COrv7MissionEvent::CallScriptInt("OnAsmEvent", n); }
void Ms08Event(int32_t n) { COrv7MissionEvent::CallScriptInt("OnMS08AsmEvent", n); }
// Leaving the near range zeroes the timer, so it measures one unbroken stretch and not a total.
void NearTimer(float& fTimer, const TargetTests& tests, float fDelta) { fTimer = tests.Near() ? fTimer + fDelta : 0.0f; }
}  // namespace

// ---- step machines ----

void COrv7Tutorial_ms08::Reset() {
  // The state is set directly and not through ChangeState, so a reset runs no exit or enter action
  // and sends no script event.
  m_nState = 0;
  m_uSwitches = 0;
  m_fFrameTime = 0.0f;
  m_fTimerA = m_fTimerB = m_fTimerC = 0.0f;
}

// The exit action runs while m_nState still holds the old state, and the enter action runs after
// the new one is stored. Ticks use this for every move, so timers and script events tied to a
// state are handled wherever the move comes from.
void COrv7Tutorial_ms08::ChangeState(COrv7TutorialControl& owner, int32_t nState) {
  Call(owner, m_nState, kExit);
  m_nState = nState;
  Call(owner, m_nState, kEnter);
}

void COrv7Tutorial_ms08::Tick(COrv7TutorialControl& owner, float fDelta) {
  // Call takes no time argument, so the frame time is left here for the tick branch to read.
  m_fFrameTime = fDelta;
  Call(owner, m_nState, kTick);
}

// Leads from finding a human target (1) through closing in (2 to 4) to a firm lock (5) and the end
// (6). Enter and exit calls return early, so the target is read for ticks alone. State 6 has no
// tick case and stays until the machine is reset or moved from outside.
void COrv7Tutorial_ms08_3::Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) {
  const float dt = m_fFrameTime;
  if (nEvent == kEnter) {
    if (nState == 1) AsmEvent(0);
    if (nState == 2) {
      AsmEvent(1);
      m_fTimerA = m_fTimerB = 0.0f;
    }
    if (nState == 3) AsmEvent(3);
    if (nState == 6) AsmEvent(4);
    return;
  }
  if (nEvent == kExit) {
    if (nState == 2) m_fTimerA = m_fTimerB = 0.0f;
    if (nState == 5) {
      // Clearing both switches with the timer lets the lock message be given again when the lock
      // is lost and later regained.
      m_uSwitches &= ~(kAttackModeSeen | kLockMessageGiven);
      m_fTimerC = 0.0f;
    }
    return;
  }
  const TargetTests t;
  switch (nState) {
    case 0:
      if (IsEnabled()) ChangeState(owner, 1);
      break;
    case 1:
      if (t.HasHumanTarget()) ChangeState(owner, 2);
      break;
    case 2:
      if (t.DfmLockedFirm()) {
        ChangeState(owner, 5);
      } else if (t.HasHumanTarget()) {
        // Timer A adds up near time and is not zeroed by drifting out of range, only by losing the
        // target. So 4 seconds near, a while away and 6 more near reach the 10 that lead to state
        // 3. Timer B measures the time without a target and returns to state 1 after 6 seconds.
        m_fTimerB = 0.0f;
        if (t.DistanceSq() <= 2250000.0f) m_fTimerA += dt;
        if (m_fTimerA >= 10.0f) ChangeState(owner, 3);
      } else {
        m_fTimerA = 0.0f;
        m_fTimerB += dt;
        if (m_fTimerB >= 6.0f) ChangeState(owner, 1);
      }
      break;
    case 3:
      if (t.DfmLockedFirm()) ChangeState(owner, 5);
      else if (!t.HasHumanTarget()) ChangeState(owner, 1);
      else if (t.DistanceSq() > 1000000.0f) ChangeState(owner, 4);
      break;
    case 4:
      // State 3 is left beyond 1000 units, but coming back to state 2 needs just 2500 units and a
      // small enough angle, so the player need not close in fully again.
      if (t.InSight()) ChangeState(owner, 2);
      else if (!t.HasHumanTarget()) ChangeState(owner, 1);
      break;
    case 5:
      if (m_uSwitches & kAttackModeSeen) {
        ChangeState(owner, 6);
      } else if (t.DfmLockedFirm()) {
        // The lock must hold for half a second in this state before the message, and the switch
        // keeps later ticks from repeating it. A lock lost earlier returns to state 2 through the
        // exit action, which zeroes the timer.
        m_fTimerC += dt;
        if (m_fTimerC >= 0.5f && !(m_uSwitches & kLockMessageGiven)) {
          m_uSwitches |= kLockMessageGiven;
          AsmEvent(2);
        }
      } else {
        ChangeState(owner, 2);
      }
      break;
    default: break;
  }
}

void COrv7Tutorial_ms08_04_01::SetFlag(const char* pszName, int32_t nValue) {
  // A null name is stored as an empty one, and a long name is cut to the buffer. Names have to
  // fit, because IsFlagReached hashes the stored text.
  std::snprintf(m_szFlag, sizeof(m_szFlag), "%s", pszName ? pszName : "");
  m_nFlagValue = nValue;
}

// Steps from waiting for a human target (1) to having one (2), staying near it (3) and the
// dogfight state (4). Reaching the mission flag ends the machine in state 5 from states 1 to 3, as
// does losing the player in state 4.
void COrv7Tutorial_ms08_04_01::Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) {
  if (nEvent == kEnter) {
    if (nState == 1 || nState == 2) {
      Ms08Event(nState == 1 ? 0 : 1);
      m_fTimerA = 0.0f;
    }
    if (nState == 3) Ms08Event(4);
    if (nState == 4) Ms08Event(2);
    if (nState == 5) Ms08Event(3);
    return;
  }
  if (nEvent == kExit) {
    // Event 5 is sent whichever way state 3 is left, so it pairs with the event 4 sent on entry.
    if (nState == 3) Ms08Event(5);
    return;
  }
  const TargetTests t;
  const bool bFlag = owner.IsFlagReached();
  switch (nState) {
    case 0:
      if (IsEnabled()) ChangeState(owner, 1);
      break;
    case 1:
      if (bFlag) ChangeState(owner, 5);
      else if (t.HasHumanTarget()) ChangeState(owner, 2);
      break;
    case 2:
      NearTimer(m_fTimerA, t, m_fFrameTime);
      // The order of the tests sets the priority when several hold in one tick: the dogfight
      // first, then the flag, then 10 seconds near, and the lost target last.
      if (t.t.bPlayer && t.t.bInDfm) ChangeState(owner, 4);
      else if (bFlag) ChangeState(owner, 5);
      else if (m_fTimerA > 10.0f) ChangeState(owner, 3);
      else if (!t.HasHumanTarget()) ChangeState(owner, 1);
      break;
    case 3:
      if (t.t.bPlayer && t.t.bInDfm) ChangeState(owner, 4);
      else if (bFlag) ChangeState(owner, 5);
      else if (t.Far()) ChangeState(owner, 0);
      break;
    case 4:
      if (!t.t.bPlayer) ChangeState(owner, 5);
      else if (!t.t.bInDfm) ChangeState(owner, 1);
      break;
    default: break;
  }
}

// Timer A limits states 1 and 2 to 30 seconds each, and timer B counts unbroken near time. Both
// are zeroed on entry to state 2, so losing the target and finding it again starts the counts
// afresh. State 5 waits for a hit without any time limit, and state 6 is the end.
void COrv7Tutorial_ms08_04_02::Call(COrv7TutorialControl& owner, int32_t nState, int32_t nEvent) {
  if (nEvent == kEnter) {
    switch (nState) {
      case 1:
        m_fTimerA = 0.0f;
        Ms08Event(6);
        break;
      case 2:
        m_fTimerA = m_fTimerB = 0.0f;
        Ms08Event(7);
        break;
      case 3:
        m_fTimerB = 0.0f;
        Ms08Event(8);
        break;
      case 4: Ms08Event(9); break;
      case 5: Ms08Event(10); break;
      case 6: Ms08Event(11); break;
      default: break;
    }
    return;
  }
  if (nEvent == kExit) return;
  const TargetTests t;
  const float dt = m_fFrameTime;
  switch (nState) {
    case 0:
      if (IsEnabled()) ChangeState(owner, 1);
      break;
    case 1:
      if (t.HasHumanTarget()) {
        ChangeState(owner, 2);
      } else {
        m_fTimerA += dt;
        if (m_fTimerA > 30.0f) ChangeState(owner, 3);
      }
      break;
    case 2:
      NearTimer(m_fTimerB, t, dt);
      // A hit skips the remaining steps. Otherwise the 30 second limit is tested before the 10
      // seconds near, so it wins if both are passed in one tick.
      if (t.DfmHit()) {
        ChangeState(owner, 6);
      } else if (t.HasHumanTarget()) {
        m_fTimerA += dt;
        if (m_fTimerA > 30.0f) ChangeState(owner, 3);
        else if (m_fTimerB > 10.0f) ChangeState(owner, 4);
      } else {
        ChangeState(owner, 1);
      }
      break;
    case 3:
      NearTimer(m_fTimerB, t, dt);
      if (m_fTimerB > 10.0f) ChangeState(owner, 4);
      else if (t.DfmLocked()) ChangeState(owner, 5);
      break;
    case 4:
      if (!t.HasHumanTarget()) ChangeState(owner, 1);
      else if (t.DfmLocked()) ChangeState(owner, 5);
      else if (t.Far()) ChangeState(owner, 2);
      break;
    case 5:
      if (t.DfmHit()) ChangeState(owner, 6);
      break;
    default: break;
  }
}

// ---- control ----

COrv7TutorialControl::World& COrv7TutorialControl::GetWorld() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7TutorialControl::SetWorld(World* pWorld) { g_pWorld = pWorld; }

int32_t COrv7TutorialControl::PlayType() {
  // Without a mission the type is 0, for which CountInputs counts nothing.
  const int32_t n = COrv7PlayMode::GetCurrentMissionId();
  return n > 0 ? ORV::COrv7MissionInformation::GetInstance().GetPlayType(n) : 0;
}

COrv7TutorialControl::COrv7TutorialControl() { Reset(); }

void COrv7TutorialControl::Reset() {
  nShownPopup = nPendingPopup = -1;
  fCloseDelay = fOpenDelay = 0.0f;
  uSwitches = 0;
  uWaitedEvents = uHappenedEvents = 0;
  // A negative counter is a stopped one: CountInputs passes over it, and CounterReached is false
  // for it at any time of 0 or more.
  for (float& f : m_afCounters) f = -1.0f;
  fTimeStretchScale = 1.0f;
  m_timer.Reset();
  m_timer.Start();
  nWaitInputKind = nWaitInputWord = 0;
  m_ms08_3.Reset();
  m_ms08_4_1.Reset();
  m_ms08_4_2.Reset();
  nMachineWord = 0;
  nHeliAvoidingCount = nHeliSnapCount = 0;
}

void COrv7TutorialControl::SaveCheckpoint(uint32_t* pOut2) const {
  // The two counts fill two words, so the buffer needs room for both, and RestoreCheckpoint reads
  // them in the same order.
  pOut2[0] = static_cast<uint32_t>(nHeliAvoidingCount);
  pOut2[1] = static_cast<uint32_t>(nHeliSnapCount);
}

void COrv7TutorialControl::RestoreCheckpoint(const uint32_t* p2) {
  nHeliAvoidingCount = static_cast<int32_t>(p2[0]);
  nHeliSnapCount = static_cast<int32_t>(p2[1]);
}

void COrv7TutorialControl::Wait(int32_t nEvent) {
  if (nEvent < 0 || nEvent >= kEvents) return;
  uWaitedEvents |= Bit(nEvent);
  // An earlier occurrence is forgotten, so a new wait is met only by something that happens from
  // now on. Unwait leaves the bit, and HasHappened can still report it afterwards.
  uHappenedEvents &= ~Bit(nEvent);
}

void COrv7TutorialControl::Unwait(int32_t nEvent) {
  if (nEvent >= 0 && nEvent < kEvents) uWaitedEvents &= ~Bit(nEvent);
}

bool COrv7TutorialControl::HasHappened(int32_t nEvent) const {
  return nEvent >= 0 && nEvent < kEvents && (uHappenedEvents & Bit(nEvent)) != 0;
}

void COrv7TutorialControl::SetHappened(int32_t nEvent) {
  // Events nobody waits for are dropped, so Wait must come before the action that it is meant to
  // notice.
  if (nEvent >= 0 && nEvent < kEvents && (uWaitedEvents & Bit(nEvent))) uHappenedEvents |= Bit(nEvent);
}

void COrv7TutorialControl::Signal(int32_t nEvent) { SetHappened(nEvent); }

void COrv7TutorialControl::StartCounter(int32_t nIndex) {
  if (nIndex < 0 || nIndex >= kCounters) return;
  m_afCounters[nIndex] = 0.0f;
  // StopCounter leaves this switch on, because other counters may still be running.
  uSwitches |= kCounting;
}

void COrv7TutorialControl::StopCounter(int32_t nIndex) {
  if (nIndex >= 0 && nIndex < kCounters) m_afCounters[nIndex] = -1.0f;
}

bool COrv7TutorialControl::CounterReached(int32_t nIndex, float fSeconds) const {
  return nIndex >= 0 && nIndex < kCounters && m_afCounters[nIndex] >= fSeconds;
}

void COrv7TutorialControl::OpenPopup(int32_t nId, float fDelay) {
  // A pending close belongs to the popup now shown. It is carried out at once, or its delay would
  // later hide the new popup.
  if (uSwitches & kPopupClosePending) {
    nShownPopup = -1;
    uSwitches &= ~kPopupClosePending;
    fCloseDelay = 0.0f;
  }
  if (fDelay == 0.0f) {
    nShownPopup = nId;
    nPendingPopup = -1;
    uSwitches &= ~kPopupOpenPending;
  } else {
    // A later delayed request replaces an earlier one, as there is room for one pending popup.
    nPendingPopup = nId;
    fOpenDelay = fDelay;
    uSwitches |= kPopupOpenPending;
  }
}

void COrv7TutorialControl::ClosePopup(float fDelay) {
  // A pending open is not cancelled here. Opening with a delay of 1 and then closing with a delay
  // of 5 shows the popup from second 1 to second 5.
  if (fDelay == 0.0f) {
    nShownPopup = -1;
    uSwitches &= ~kPopupClosePending;
  } else {
    fCloseDelay = fDelay;
    uSwitches |= kPopupClosePending;
  }
}

void COrv7TutorialControl::TimeStretch(float fScale, float fSeconds) {
  if (COrv7PlayMode::IsOnline()) return;
  uSwitches |= kTimeStretch;
  // The countdown is used up by the deltas given to Update. A scale of 0.25 over 4 seconds sets it
  // to 1.0, so it lasts 4 seconds if those deltas are scaled too.
  m_timer.StartCountdown(fScale * fSeconds);
  fTimeStretchScale = fScale;
  ORV::CGlobalTimer::GetInstance().SetTimeScale(fScale);
}

void COrv7TutorialControl::CountInputs(float fDelta) {
  World::Input in;
  World& w = GetWorld();
  w.GetInput(&in);
  const float* a = in.afAxes;
  const uint32_t u1 = in.uFirstWord;
  // A started counter grows only in frames where its input holds and keeps its value otherwise, so
  // separate presses add up.
  const auto count = [&](int32_t n, bool bHolds) {
    if (m_afCounters[n] >= 0.0f && bHolds) m_afCounters[n] += fDelta;
  };
  const bool bAnyAxis = a[0] != 0.0f || a[1] != 0.0f || a[2] != 0.0f || a[3] != 0.0f;
  switch (PlayType()) {
    case 1:
      count(0, a[0] > 0.0f);
      count(1, a[0] < 0.0f);
      // Counters 2 to 5 read the input bit of their own number, so counter 3 follows bit 3.
      for (int32_t n = 2; n <= 5; ++n) count(n, (u1 >> n & 1u) != 0);
      count(6, a[1] > 0.0f);
      count(7, a[1] < 0.0f);
      count(8, (u1 & 0x2u) && (u1 & 0x20u));
      count(9, (u1 & 0x1u) && (u1 & 0x20u));
      break;
    case 3: {
      count(0, a[1] < 0.0f);
      count(1, a[1] > 0.0f);
      count(2, a[0] > 0.0f);
      count(3, a[0] < 0.0f);
      count(4, a[3] > 0.0f);
      count(5, a[3] < 0.0f);
      count(6, (u1 >> 20 & 1u) != 0);
      count(7, (u1 >> 21 & 1u) != 0);
      const bool bHover = w.IsHoverAssist();
      count(8, bHover && (a[3] != 0.0f || a[2] != 0.0f));
      // Unlike the other counters, this one falls back to 0 when the assist ends, so it measures
      // one unbroken hover.
      if (bHover) count(9, true);
      else if (m_afCounters[9] >= 0.0f) m_afCounters[9] = 0.0f;
      break;
    }
    case 4: count(21, bAnyAxis); break;
    case 5: count(20, bAnyAxis); break;
    default: break;
  }
}

void COrv7TutorialControl::Update(float fDelta) {
  if (uSwitches & kCounting) CountInputs(fDelta);
  m_timer.Step(fDelta);
  if (uSwitches & kTimeStretch) {
    if (m_timer.IsRunning()) {
      // Set again on every update, so the stretch holds even if the scale is changed elsewhere in
      // the meantime.
      ORV::CGlobalTimer::GetInstance().SetTimeScale(fTimeStretchScale);
    } else {
      ORV::CGlobalTimer::GetInstance().ResetTimeScale();
      uSwitches &= ~kTimeStretch;
    }
  }
  if (uSwitches & kPopupOpenPending) {
    fOpenDelay -= fDelta;
    // Written as a negated comparison so that a NaN delay also ends the wait; a test for <= 0
    // would never be true for it.
    if (!(fOpenDelay > 0.0f)) {
      nShownPopup = nPendingPopup;
      nPendingPopup = -1;
      uSwitches &= ~kPopupOpenPending;
    }
  }
  if (uSwitches & kPopupClosePending) {
    fCloseDelay -= fDelta;
    if (!(fCloseDelay > 0.0f)) {
      nShownPopup = -1;
      uSwitches &= ~kPopupClosePending;
    }
  }
  if (uWaitedEvents) {
    const uint64_t uState = GetWorld().GetStateEvents();
    World::Input in;
    GetWorld().GetInput(&in);
    // The mask limits which state bits may mark events by polling; an event such as 37 arrives
    // through its own method instead.
    uint64_t uHolds = uState & (Bit(0) | Bit(4) | Bit(5) | Bit(8) | Bit(10) | Bit(23) | Bit(38) | Bit(41));
    if (in.uSecondWord & (1u << 14)) uHolds |= Bit(22);
    // Bit 6 of the second input word counts for event 26 only with aircraft category 5, the same
    // rule as wait kind 4 in IsWaitInputDone.
    const uint32_t uSwitch26 = GetWorld().GetAircraftCategory() == 5 ? (1u << 6) : 0u;
    if ((in.uSecondWord & (1u << 8)) || (in.uSecondWord & uSwitch26)) uHolds |= Bit(26);
    uHappenedEvents |= uHolds & uWaitedEvents;
  }
  if (m_ms08_3.IsEnabled()) m_ms08_3.Tick(*this, fDelta);
  if (m_ms08_4_1.IsEnabled()) m_ms08_4_1.Tick(*this, fDelta);
  if (m_ms08_4_2.IsEnabled()) m_ms08_4_2.Tick(*this, fDelta);
}

bool COrv7TutorialControl::IsWaitInputDone() const {
  World::Input in;
  GetWorld().GetInput(&in);
  const uint32_t u2 = in.uSecondWord;
  switch (nWaitInputKind) {
    // Kinds 1 and 7 wait for the same input bit and differ in the lock release that EndWaitInput
    // asks for, 1 or 3.
    case 1:
    case 7: return (u2 & (1u << 15)) != 0;
    case 2: return (u2 & (1u << 7)) != 0;
    case 3: return (u2 & (1u << 6)) != 0;
    case 4: return (u2 & (1u << 8)) != 0 || (GetWorld().GetAircraftCategory() == 5 && (u2 & (1u << 6)) != 0);
    case 5: return (in.uFirstWord & (1u << 5)) != 0;
    case 6: return (u2 & (1u << 17)) != 0;
    case 8: return in.afAxes[0] != 0.0f || in.afAxes[1] != 0.0f;
    case 9: return (u2 & (1u << 10)) != 0;
    case 10: return in.bPause;
    case 11: return (in.uGlobalWord & (1u << 24)) != 0;
    // No wait, or an unknown kind, counts as done, so nothing hangs on an input that cannot come.
    default: return true;
  }
}

void COrv7TutorialControl::EndWaitInput(bool bDone) {
  // An abandoned wait clears the kind without releasing anything. Kinds not listed in the switch
  // need no release even when done.
  if (bDone) {
    World& w = GetWorld();
    switch (nWaitInputKind) {
      case 1: w.ReleaseDfmLock(1); break;
      case 6: w.ReleaseDfmLock(2); break;
      case 7: w.ReleaseDfmLock(3); break;
      case 2: w.SetInputReleaseBit(3); break;
      case 3: w.SetInputReleaseBit(4); break;
      case 4: w.SetInputReleaseBit(5); break;
      case 9: w.SetInputReleaseBit(6); break;
      default: break;
    }
  }
  nWaitInputKind = 0;
}

bool COrv7TutorialControl::IsFlagReached() const {
  const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent();
  // The flag has to exist before its value is compared, so an unknown name is never taken as
  // reached.
  return p && p->FindFlagIndex(CalcCrc32(m_ms08_4_1.m_szFlag)) >= 0 &&
         p->GetMissionFlag(CalcCrc32(m_ms08_4_1.m_szFlag)) == m_ms08_4_1.m_nFlagValue;
}

void COrv7TutorialControl::OnTargetChange(bool bPlayer, bool bNewTarget, int32_t nNewTargetType, bool bPreviousTarget) {
  // The wait for event 37 gates the whole method, so event 14 is recorded only while both are
  // waited for. A target of type 19 is tested first and never counts as 14.
  if (!(uWaitedEvents & Bit(37))) return;
  if (bPlayer && bNewTarget && nNewTargetType == 19) {
    SetHappened(37);
  } else if (bPlayer && bNewTarget && bPreviousTarget) {
    SetHappened(14);
  }
}

void COrv7TutorialControl::OnImpactCamera(void* pObj) {
  if (uSwitches & kImpactCameraEvents)
    COrv7MissionEvent::CallScriptObj("OnImpactCameraEvent", static_cast<ORV::COrv7ObjBase*>(pObj));
  SetHappened(43);
}

void COrv7TutorialControl::OnCountedEvent(int32_t nWhich) {
  if (nWhich == kCountedHeliSnap) {
    // The totals grow even when no event is waited for, since they are what SaveCheckpoint stores.
    ++nHeliSnapCount;
  } else if (nWhich == kCountedHeliAvoidance) {
    ++nHeliAvoidingCount;
  } else {
    return;
  }
  // The selector doubles as an offset from event 27, so its values and the event numbers must
  // change together.
  SetHappened(27 + nWhich);
}

void COrv7TutorialControl::OnPlayerFire(int32_t nWeaponId, int32_t nCount, const int32_t anSlotIds[3]) {
  const int32_t nType = PlayType();
  if (nType == 4) {
    SetHappened(35);
  } else if (nType == 5) {
    SetHappened(30);
  } else if (anSlotIds) {
    // The first matching slot wins: a weapon held in slots 0 and 2 reports event 16 and not 18.
    for (int32_t i = 0; i < 3; ++i)
      if (nWeaponId == anSlotIds[i]) {
        SetHappened(16 + i);
        break;
      }
  }
  // Tested for every play type and in addition to the events above, so one shot can mark two
  // events.
  if (nWeaponId == 6 && nCount > 1) SetHappened(19);
}

void COrv7TutorialControl::OnPlayerState(int32_t nGunnerState) {
  const int32_t nType = PlayType();
  if (nType == 1 || nType == 3) SetHappened(15);
  if (nType == 5) {
    if (nGunnerState == 2) SetHappened(31);
    if (nGunnerState == 1) SetHappened(32);
    if (nGunnerState == 0) SetHappened(33);
  }
}

void COrv7TutorialControl::OnDfm(bool bStart) {
  // The start marks event 2 and the end event 3, while the script, if it asked for these calls,
  // gets 0 and 1.
  SetHappened(bStart ? 2 : 3);
  if (uSwitches & kDfmEvents) COrv7MissionEvent::CallScriptInt("OnDfmEvent", bStart ? 0 : 1);
}

void COrv7TutorialControl::OnPlayerMode(int32_t nMode) {
  if (nMode == 4) SetHappened(42);
}

void COrv7TutorialControl::OnObjDestroyed(void* pObj, void* pOther) {
  if (uSwitches & kObjDestroyedEvents)
    COrv7MissionEvent::CallScriptObj2("OnObjDestroyedEvent", static_cast<ORV::COrv7ObjBase*>(pObj),
                                      static_cast<ORV::COrv7ObjBase*>(pOther));
}

void COrv7TutorialControl::OnLandingTouchDown() {
  COrv7MissionEvent::CallScript("OnLandingTouchDown");
  // From here on OnLandingMarker stays silent, until Reset clears the switches.
  uSwitches |= kTouchDownSeen;
}

void COrv7TutorialControl::OnLandingMarker(bool bCrossed) {
  if (!(uSwitches & kTouchDownSeen))
    COrv7MissionEvent::CallScript(bCrossed ? "OnLandingMarkerCrossed" : "OnLandingMarkerUncrossed");
}

void COrv7TutorialControl::OnLandingQuit() { COrv7MissionEvent::CallScript("OnLandingQuit"); }
