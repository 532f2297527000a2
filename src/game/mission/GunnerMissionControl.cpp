/*
 * Plays a gunner mission's scene in step with game time and carries out what the mission script
 * asks for. The sequencer turns elapsed seconds into whole scene frames and binds mission objects
 * to scene tracks. The control mostly stores requests in fields, and its Update acts on them:
 * first pending objective starts, then the base update, then the end path chosen by the result
 * mode, then the sequence. Start has to run before the sequencer has a scene to drive; without one
 * its scene calls are skipped or answer 0 or false.
 */
#include "game/mission/GunnerMissionControl.h"

#include <cmath>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "game/mission/GunnerScene.h"
#include "game/mission/MissionManager.h"
#include "game/mission/ObjHandle.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

namespace {
COrv7GunnerMissionControl* g_pCurrent = nullptr;
COrv7GunnerMissionControl::World g_emptyWorld;
COrv7GunnerMissionControl::World* g_pWorld = nullptr;

constexpr int32_t kFreeMission = 2;
// A scene that never reaches its section or loads stops stepping after this many frames.
constexpr int32_t kStepBudget = 1 << 20;

void Raise(uint32_t uEvent) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(uEvent);
}

int32_t MissionId() { return COrv7PlayMode::GetCurrentMissionId(); }
bool IsNoPauseMission() {
  const int32_t n = MissionId();
  return n != 0 && ORV::COrv7MissionInformation::GetInstance().IsFlag5(n);
}
// Without a mission manager this is 0, so the tests for states 4 and 5 simply fail.
int32_t StateNumber() { return g_pMissionManager ? g_pMissionManager->GetMissionState()->m_nPhase : 0; }

struct Variant {
  uint32_t uMission, uVariant, uSecond;
};
// A mission whose hash is not listed here runs with no variant selected.
constexpr Variant kVariants[] = {{0x0F2FD43Bu, 0x17BCA8F9u, 0xD9B3862Eu},
                                 {0x71FEBEF8u, 0x0CB3A0D9u, 0xAE9F57F6u},
                                 {0x7CBD9821u, 0x6CC412B7u, 0x427D32A8u}};
}  // namespace

// ---- sequencer ----

COrv7GunnerScene* COrv7GunnerSequencer::Player() const {
  // The scene is the global one; a sequencer whose scene went has no player.
  return m_pPlayer && m_pPlayer == COrv7GunnerScene::Get() ? m_pPlayer : nullptr;
}

// Loads the scene synchronously, so the caller is held until it is ready or the budget is spent.
// In the second case it returns normally with a scene that is not ready.
void COrv7GunnerSequencer::Start(uint32_t uMissionNameHash) {
  COrv7GunnerScene* p = COrv7GunnerScene::Create();
  m_pPlayer = p;
  for (const Variant& v : kVariants)
    if (v.uMission == uMissionNameHash) p->SelectVariant(v.uVariant, v.uSecond);
  // Both loops count with this variable, so they share one budget.
  int32_t n = 0;
  while (!p->IsLoaded() && n++ < kStepBudget) p->StepLoad();
  p->StepLoad();
  while (!p->IsPlayReady() && n++ < kStepBudget) p->StepLoad();
}

// Moves the scene to a script section by stepping frames, then marks the sequence as playing. The
// loop ends on the section, on a player that can't move, or on the budget.
void COrv7GunnerSequencer::PlaySequencer(uint32_t uSection) {
  m_uSection = uSection;
  if (COrv7GunnerScene* p = Player()) {
    // The cap before the cast keeps a huge unsigned section from turning negative. Script section
    // 12 becomes scene section 18.
    const int32_t nTarget = SceneSection(static_cast<int32_t>(uSection > 0x7FFF ? 0x7FFF : uSection));
    // The speed's sign sets the direction of StepPlayerFrame, so it must be positive before the
    // loop.
    p->SetSpeed(1.0f);
    p->BeginSeek(nTarget);
    for (int32_t n = 0; p->GetSection() != nTarget && n < kStepBudget; ++n)
      if (!p->StepPlayerFrame()) break;
    p->EndSeek();
  }
  m_bPlaying = true;
  m_fSectionTime = 0.0f;
  m_nFrameCounter = 0;
  // Only the first play zeroes the sequence clock. Later sections carry on with the same time and
  // frame count, while the section time above restarts on each call.
  if (!m_bStarted) {
    m_fSequenceTime = 0.0f;
    m_nFrame = 0;
    m_bStarted = true;
  }
}

// Script slots count from 0 and scene slots and tracks from 1: with objective 2, slot 0 goes to
// track 3, slot 1. Without a scene the object is still recorded, so IsBound finds it, but no track
// gets it.
bool COrv7GunnerSequencer::SetObject(uint32_t uSlot, const ORV::COrv7ObjBase* pObj) {
  if (!pObj || m_nBound >= kBound || uSlot >= static_cast<uint32_t>(kBound)) return false;
  if (COrv7GunnerScene* p = Player()) {
    COrv7GunnerScene::Binding b;
    b.nTrackGroup = 1;
    b.nTrack = m_nObjective + 1;
    b.nSlot = static_cast<int32_t>(uSlot) + 1;
    b.nOrder = m_nBound;
    b.pObject = pObj;
    p->Bind(b);
  }
  m_aBound[m_nBound].object.Set(pObj);
  m_aBound[m_nBound].nSlot = m_nBound;
  ++m_nBound;
  return true;
}

// The slot comes from the scene's name list instead of the caller. Objective 9 means script
// section 10, which is scene section 16. Every refusal returns before anything is bound or
// counted.
bool COrv7GunnerSequencer::SetObjectByName(NameHash uName, const ORV::COrv7ObjBase* pObj, bool bMark) {
  COrv7GunnerScene* p = Player();
  if (!pObj || !p || m_nBound >= kBound) return false;
  const int32_t nSection = SceneSection(m_nObjective + 1);
  const int32_t nPlace = p->FindObjectName(nSection, uName);
  if (nPlace <= 0) return false;
  COrv7GunnerScene::Binding b;
  b.nTrackGroup = 1;
  b.nTrack = nSection;
  b.nSlot = nPlace;
  b.nOrder = m_nBound;
  b.pObject = pObj;
  b.bMark = bMark;
  p->Bind(b);
  m_aBound[m_nBound].object.Set(pObj);
  m_aBound[m_nBound].nSlot = m_nBound;
  ++m_nBound;
  return true;
}

// Drops the bindings but leaves the timeline where it is. The old handles stay in the array;
// IsBound ignores them because it stops at the count.
void COrv7GunnerSequencer::Reset() {
  m_nBound = 0;
  if (COrv7GunnerScene* p = Player()) p->ReleaseBindings();
}

// Runs the player backwards to position 1 and clears the scene's bindings and end flag. The
// sequence time and frame count are kept, so a later Update goes on from them.
void COrv7GunnerSequencer::Rewind() {
  if (COrv7GunnerScene* p = Player()) {
    p->BeginSeek(1);
    p->SetSpeed(-10000.0f);
    for (int32_t n = 0; p->GetPlayerPosition() > 1.0f && n < kStepBudget; ++n)
      if (!p->StepPlayerFrame()) break;
    p->SetSpeed(1.0f);
    p->EndSeek();
    // A flag left from the last run would make Update stop playing after its first frame.
    p->ClearEnded();
    p->SetSection(1);
    p->ReleaseBindings();
    p->ResetTimeline();
  }
  m_bPlaying = false;
  m_nBound = 0;
}

void COrv7GunnerSequencer::Update(float fDelta) {
  COrv7GunnerScene* p = Player();
  if (!p || !std::isfinite(fDelta)) return;
  // The cinema time advances even while the sequence is not playing.
  p->AdvanceCinema(fDelta);
  if (!m_bPlaying) return;
  m_fSectionTime += fDelta;
  m_fSequenceTime += fDelta;
  const float fFrames = m_fSequenceTime * kFramesPerSecond;
  // The cap keeps the conversion inside the int32 range.
  const int32_t nTarget = fFrames < 2.0e9f ? static_cast<int32_t>(std::floor(fFrames)) : 2000000000;
  bool bDue = false;
  while (m_nFrame < nTarget) {
    bDue = true;
    ++m_nFrame;
    ++m_nFrameCounter;
    // Only the last due frame gets a fraction; earlier catch-up frames run with the 0 set at the
    // end of the previous update.
    if (m_nFrame == nTarget) p->SetFraction(fFrames - static_cast<float>(nTarget));
    p->TakeFrame();
    // Frames still due after the end are dropped. Playing is switched off before the script call,
    // so a handler that starts a new section keeps it playing.
    if (p->IsSequenceEnded()) {
      m_bPlaying = false;
      COrv7MissionEvent::CallScript("OnSequenceFinished");
      break;
    }
  }
  if (!bDue) {
    p->SetFraction(fFrames - static_cast<float>(nTarget) - 1.0f);
    p->TakeStep();
  }
  p->SetFraction(0.0f);
}

int32_t COrv7GunnerSequencer::GetSection() const {
  const COrv7GunnerScene* p = Player();
  return p ? ScriptSection(p->GetSection()) : 0;
}

bool COrv7GunnerSequencer::IsBound(const ORV::COrv7ObjBase* pObj) const {
  for (int32_t i = 0; i < m_nBound && i < kBound; ++i)
    if (m_aBound[i].object.IsObject(pObj)) return true;
  return false;
}

int32_t COrv7GunnerSequencer::GetFrameCount() const {
  const COrv7GunnerScene* p = Player();
  return p ? p->GetFrameNumber() : 0;
}

// ---- control ----

COrv7GunnerMissionControl::World& COrv7GunnerMissionControl::GetWorld() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7GunnerMissionControl::SetWorld(World* pWorld) { g_pWorld = pWorld; }

COrv7GunnerMissionControl* COrv7GunnerMissionControl::GetCurrent() { return g_pCurrent; }
void COrv7GunnerMissionControl::SetCurrent(COrv7GunnerMissionControl* pControl) { g_pCurrent = pControl; }

COrv7GunnerMissionControl::COrv7GunnerMissionControl() { m_nObjective = -1; }

// A no-pause mission never counts as in play, whatever the base says.
bool COrv7GunnerMissionControl::IsInPlay() const {
  if (IsNoPauseMission()) return false;
  return COrv7MissionControl::IsInPlay();
}

// The world must be installed by now: the empty one gives hash 0, which matches no variant.
void COrv7GunnerMissionControl::Start() {
  COrv7MissionControl::Start();
  m_sequencer.Start(GetWorld().GetMissionNameHash());
}

// The sequencer still holds the old pointer after this, but Player() compares it with the global
// scene and returns null.
void COrv7GunnerMissionControl::End() {
  COrv7GunnerScene::Destroy();
  COrv7MissionControl::End();
  s_uWeaponSwitch = 0;
}

void COrv7GunnerMissionControl::Reset() {
  COrv7MissionControl::Reset();
  m_uPhaseFlags |= kPlayPhase;
  m_fTimeStretch = 1.0f;
  m_nObjective = 0;
  m_sequencer.SetObjective(0);
  m_fGameOverDelay = 0.0f;
  m_nEndMessage = 0;
  // This opens the mission to a new end request.
  m_nResult = kResultNone;
  m_bDdFlag = false;
  m_nTitleStep = 0;
  m_fDdFadeTime = 0.0f;
  m_fTitleTime = 0.0f;
  m_afTitleScale[0] = m_afTitleScale[1] = 0.0f;
  m_nDdId = 0;
  s_uWeaponSwitch = 0;
  m_clearDirector.Init();
}

// Rewind comes first because it releases all bindings and would drop those the script's handlers
// make. Flag 0 with objective 0 calls OnStart; objective 2 calls OnCheckPointRetry even with flag
// 0.
void COrv7GunnerMissionControl::CallScriptInit(int32_t nFlag) {
  m_sequencer.Rewind();
  COrv7MissionControl::CallScriptInit(nFlag);
  COrv7MissionEvent::CallScript(nFlag != 0 || m_nObjective > 0 ? "OnCheckPointRetry" : "OnStart");
}

// If this is called twice before the next update, only the last objective is started.
void COrv7GunnerMissionControl::SetObjective(int32_t nObjective) {
  m_nObjective = nObjective;
  m_sequencer.SetObjective(nObjective);
  m_bObjectiveStartPending = true;
}

// Tells the base at once; the delay is counted down in Update and then cuts the failed director's
// waits short.
bool COrv7GunnerMissionControl::RequestGameOver(float fDelay, int32_t nMessage) {
  if (m_nResult != kResultNone) return false;
  m_nResult = kResultGameOver;
  m_fGameOverDelay = std::isfinite(fDelay) ? fDelay : 0.0f;
  m_nEndMessage = nMessage;
  if (nMessage < 10 && GetWorld().IsPlayerDestroyed()) {
    GameOver(4, nMessage);
  } else {
    GameOver(0, nMessage);
  }
  return true;
}

// Only stores the request. The next unpaused Update starts the clear director with this delay.
bool COrv7GunnerMissionControl::RequestClear(float fDelay) {
  if (m_nResult != kResultNone) return false;
  m_nResult = kResultClear;
  m_fClearDelay = std::isfinite(fDelay) ? fDelay : 0.0f;
  return true;
}

bool COrv7GunnerMissionControl::RequestDd(int32_t nId, bool bFlag) {
  if (nId < 0 || nId >= kDdIds || COrv7PlayMode::GetPlayKind() == kFreeMission) return false;
  m_nDdId = nId;
  // With kDdFollows set, StepClear holds back the event that ends the phases. NextPhase sets
  // kPlayPhase again for ids other than 2.
  m_uPhaseFlags = (m_uPhaseFlags & ~kPlayPhase) | kDdFollows;
  m_bDdFlag = bFlag;
  m_bDdStartPending = true;
  ++m_nDdRequests;
  return true;
}

// Takes over from any earlier result without a check, and from then on end requests are refused.
// Update also stops the sequencer in this mode.
void COrv7GunnerMissionControl::PlayTitleLogo() {
  m_nResult = kResultTitleLogo;
  m_nTitleStep = 0;
  m_fTitleTime = 0.0f;
  World& w = GetWorld();
  w.ClearGunnerFireSwitch();
  w.SwitchScreenElements(106, 107);
  w.StopMissionSounds();
}

void COrv7GunnerMissionControl::StartPendingDd(float /*fElapsed*/) {
  if (!m_bDdStartPending) return;
  // This is about 2.007 frames of time, enough for two whole frames if the sequence is playing. It
  // runs before the commit so that the player is committed after the scene has moved.
  m_sequencer.Update(0.066889636f);
  GetWorld().CommitPlayer();
  m_bDdStartPending = false;
}

void COrv7GunnerMissionControl::Update(float fDelta) {
  World& w = GetWorld();
  // A paused update leaves here, so pending starts, fades and delays wait unchanged. No-pause
  // missions ignore both conditions.
  if (!IsNoPauseMission() && (StateNumber() == 5 || w.IsPausePressed())) return;
  if (m_bObjectiveStartPending) {
    if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) {
      p->StartObjectives(m_nObjective);
      if (m_nObjective == 0) p->Raise(COrv7MissionEvent::kMissionStart);
    }
    m_bObjectiveStartPending = false;
  }
  if (m_fDdFadeTime > 0.0f) {
    m_fDdFadeTime -= fDelta;
    if (m_fDdFadeTime < 0.0f) {
      m_fDdFadeTime = 0.0f;
      COrv7MissionEventServices::Get().RaiseCameraEvent(46);
    }
  }
  COrv7MissionControl::Update(fDelta);
  ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
  // Set after the base update, so the stretch has the last word over a scale set there. A value
  // that is not finite leaves the scale alone.
  if (std::isfinite(m_fTimeStretch)) clock.SetTimeScale(m_fTimeStretch);
  switch (m_nResult) {
    case kResultGameOver:
      m_fGameOverDelay -= clock.GetFrameDelta();
      if (m_fGameOverDelay <= 0.0f) {
        m_failedDirector.SkipShortWait();
        m_failedDirector.SkipLongWait();
      }
      break;
    case kResultClear: StepClear(); break;
    case kResultTitleLogo: StepTitleLogo(fDelta); break;
    default: break;
  }
  if (m_nResult != kResultTitleLogo) m_sequencer.Update(fDelta);
  const int32_t nMission = MissionId();
  if (nMission != 0 && ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission) == 5) {
    bool bFire = false;
    int32_t nBusy = 0;
    const int32_t nCamera = w.GetCameraNumber();
    // The switch is on only with camera 71 to 74, a player gunner, the fire switch held and a busy
    // word of 0.
    s_uWeaponSwitch = nCamera >= 71 && nCamera <= 74 && w.GetPlayerGunner(&bFire, &nBusy) && bFire && nBusy == 0 ? 1 : 0;
  }
  if (w.IsDemoSkipPressed()) Raise(COrv7MissionEvent::kAllPhasesDone);
}

// The first call starts the director and returns; later calls wait until it is done. The state
// field tells the two apart.
void COrv7GunnerMissionControl::StepClear() {
  if (m_nState != kCleared) {
    m_nState = kCleared;
    Raise(COrv7MissionEvent::kMissionCleared);
    m_clearDirector.StartClear(m_fClearDelay, 0.0f, 0, 0);
    return;
  }
  if (!m_clearDirector.IsDone()) return;
  COrv7MissionEvent::CallScript("OnClear");
  if (!(m_uPhaseFlags & kDdFollows)) Raise(COrv7MissionEvent::kAllPhasesDone);
}

// Walks through five timed steps. In step 1 the logo grows from 0.9 to 1.0 over five seconds, so
// at 2.5 s the scale is 0.95.
void COrv7GunnerMissionControl::StepTitleLogo(float fDelta) {
  if (m_nTitleStep == 1) {
    const float t = m_fTitleTime / 5.0f;
    const float fScale = 0.9f + 0.1f * (t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t);
    m_afTitleScale[0] = m_afTitleScale[1] = fScale;
  }
  if (std::isfinite(fDelta)) m_fTitleTime += fDelta;
  if (!(m_fTitleTime > kTitleStepTimes[m_nTitleStep])) return;
  m_fTitleTime = 0.0f;
  // Holding the step at 4 keeps the index inside the five step times.
  if (m_nTitleStep >= 4) {
    m_nTitleStep = 4;
    Raise(COrv7MissionEvent::kAllPhasesDone);
    return;
  }
  // The increment comes after the comparison, so the fade starts only on leaving step 0.
  if (m_nTitleStep++ == 0) StartSecondScreenFade(0x000000u, 1.0f, 0.0f, 1.5f);
}

// Id 2 is treated apart: it does not reopen the play phase, and in state 4 it ends the phases. For
// other ids a set DD flag can start the four-second fade, with camera event 45 now and 46 from
// Update.
void COrv7GunnerMissionControl::NextPhase() {
  if (m_nDdId != 2) {
    m_uPhaseFlags |= kPlayPhase;
    if (m_bDdFlag && COrv7PlayMode::GetPlayKind() != kFreeMission && GetWorld().GetDdWord() == 0) {
      m_bDdFlag = false;
      m_fDdFadeTime = 4.0f;
      COrv7MissionEventServices::Get().RaiseCameraEvent(45);
    }
  }
  if (StateNumber() == 4 && m_nDdId == 2) {
    m_uPhaseFlags &= ~kDdFollows;
    Raise(COrv7MissionEvent::kAllPhasesDone);
  }
}
