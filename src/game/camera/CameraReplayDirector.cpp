/*
 * Runs an embedded game replay director beside a set of its own shot cameras and hands out the
 * view of whichever is shown. In Update, PreUpdate first handles input, the event watch and a
 * pending change, then the embedded director runs, then the current shot, and last the cut flag
 * and motion delta are derived from the resulting view. A shot changes in two steps:
 * ChooseNextShot fills m_nPendingKind and SelectShot makes it current. LateUpdate has to follow
 * Update, because it collects the sight query issued there on a cut.
 */
#include "game/camera/CameraReplayDirector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/math/Bridge.h"
#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/input/ReplayInputWords.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"

using zylib::Vector4;

namespace {
constexpr float kTiny = 1.0f / 65536.0f;
// One row per mode. Only the first kViewerEntries columns are read, and 120 and 121 both stand for
// an automatic pick rather than a camera.
constexpr int32_t kViewerTable[2][5] = {{120, -1, -1, -1, -1}, {121, -1, -1, -1, -1}};
constexpr int32_t kViewerEntries = 1;

bool Chance(int32_t nPercent) { return zylib::RandInt() % 100 < nPercent; }
bool InRange(int32_t n, int32_t a, int32_t b) { return n >= a && n <= b; }
bool IsEventCamera(int32_t n) {
  return InRange(n, 6, 8) || InRange(n, 15, 17) || InRange(n, 36, 42) || InRange(n, 45, 47) || InRange(n, 51, 56);
}
bool IsWatchedCamera(int32_t n) { return InRange(n, 26, 29) || InRange(n, 32, 35); }
// Shots that the held button may keep on screen after they report their end. Of the kinds in the
// shot table, 40, 76, 87, 118 and 123 are left out.
bool IsHoldable(int32_t n) {
  return n == 0 || n == 1 || n == 2 || n == 86 || n == 88 || InRange(n, 90, 98) || InRange(n, 104, 107) ||
         InRange(n, 109, 113) || n == 115 || n == 117;
}
// The two conversion factors cancel out, leaving about 0.761 radians, or 43.6 degrees.
float FovCap() { return 2.0f * std::atan(24.003f / 60.0f) * 57.29578f * 0.01745329f; }
}  // namespace

// The table holds pointers to this object's own member cameras, so a memberwise copy would still
// point into the source object.
COrv7CameraReplayDirector::COrv7CameraReplayDirector()
    : m_aShots{{0, &m_thirdPerson},  {2, &m_hud},         {1, &m_cockpit},     {40, &m_areaOut},
               {76, &m_arms},        {86, &m_allDeg},     {87, &m_levelMove},  {88, &m_frontRear},
               {90, &m_passFront},   {91, &m_passFix},    {92, &m_passFollow}, {94, &m_sky},
               {95, &m_ground},      {96, &m_shootDown},  {97, &m_groundObj},  {98, &m_target},
               {104, &m_missileL},   {105, &m_missileR},  {106, &m_gunL},      {107, &m_gunR},
               {109, &m_headOn},     {110, &m_hiTurn},    {111, &m_hiTurnPass}, {112, &m_accelerate},
               {113, &m_decelerate}, {115, &m_onBoard},   {117, &m_zoomOut},   {118, &m_crash},
               {123, &m_npcThirdPerson}} {
  m_gameReplay.m_bTraced = false;
}

COrv7CameraReplayDirector::~COrv7CameraReplayDirector() { AppendCameraDirectorTrace('R'); }

// Null for a kind without a camera, such as -1 or 116; SelectShot relies on this for its fallback.
COrv7Camera* COrv7CameraReplayDirector::FindShot(int32_t nKind) const {
  for (const Shot& s : m_aShots)
    if (s.nKind == nKind) return s.pCamera;
  return nullptr;
}

bool COrv7CameraReplayDirector::CanSelect() const {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  return pWorld->HasMissionManager() && pWorld->IsPilotMission();
}

void COrv7CameraReplayDirector::Initialize(int32_t nMode) {
  COrv7CameraDirector::Initialize(nMode);
  m_bUseGameView = 1;
  m_nMode = 0;
  m_anTableIndex[0] = m_anTableIndex[1] = 0;
  m_handOver.Set(nullptr);
  m_nLastChosen = -1;
  m_vMotionDelta = m_vLastPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_bCut = m_bHavePrevious = 0;
  m_nSightQuery = -1;
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  // Restart repeats much of the set-up above and also picks a first shot, so it runs only when a
  // mission is already in state 3.
  if (pWorld->HasMissionManager() && pWorld->GetMissionStateWord() == 3) Restart();
}

void COrv7CameraReplayDirector::Finalize() {
  m_gameReplay.Finalize();
  AppendCameraDirectorTrace('r');
}

void COrv7CameraReplayDirector::Restart() {
  // The base set-up may touch the flags, so the active bit is saved around it; the other bits end
  // up cleared.
  const uint32_t uKeep = m_uFlags & kFlagActive;
  COrv7CameraDirector::Initialize(0);
  m_uFlags = uKeep;
  m_nCurrentKind = m_nPendingKind = -1;
  m_fShotElapsed = 0.0f;
  m_bHold = 0;
  m_handOver.Set(nullptr);
  m_vMotionDelta = m_vLastPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_nSightQuery = -1;
  ChooseNextShot();
  SelectShot(m_nPendingKind);
  m_nPendingKind = -1;
  m_fHandOverValue = FLT_MAX;
  m_fCloseUpCooldown = 0.0f;
  m_gameReplay.Initialize(1);
  m_nWatchState = m_nWatchedUnit = 0;
  m_fWatchTimer = 0.0f;
  m_bCut = m_bHavePrevious = 0;
  m_fLingerTimer = 0.0f;
  // Cleared last, after the first shot was chosen, so the next choice may repeat that shot.
  m_nLastChosen = -1;
}

void COrv7CameraReplayDirector::OnEnter(COrv7CameraDirector*) {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  // OnLeave writes this value back, so the two calls must come in pairs. A second OnEnter in
  // between would save the 0 set below and lose the original.
  m_nSavedSetting = pWorld->GetSetting(kSettingKey);
  pWorld->SetSetting(kSettingKey, 0);
}

void COrv7CameraReplayDirector::OnLeave(COrv7CameraDirector*) {
  GetReplayCameraWorld()->SetSetting(kSettingKey, m_nSavedSetting);
}

void COrv7CameraReplayDirector::GetView(CameraView* pView) const {
  if (IsGameViewShown()) m_gameReplay.GetView(pView);
  else COrv7CameraDirector::GetView(pView);
}

// Draws up to three times to avoid showing the same kind twice running; a third repeat is
// accepted, which bounds the loop. Nothing switches here, as the result only waits in
// m_nPendingKind.
void COrv7CameraReplayDirector::ChooseNextShot() {
  const int32_t nMode = GetMode();
  const int32_t nEntry = kViewerTable[nMode][std::clamp(m_anTableIndex[nMode], 0, kViewerEntries - 1)];
  int32_t nCandidate = -1;
  for (int32_t n = 0; n < 3; ++n) {
    nCandidate = (nEntry == 120 || nEntry == 121) ? PickAutoShot() : nEntry;
    if (nCandidate != m_nLastChosen) break;
  }
  m_nPendingKind = m_nLastChosen = nCandidate;
}

// Picks a kind by chance, weighted by what the replay holds. It has side effects: it sets the
// shared wobble switch and may start the close-up cooldown. Without a replay it returns -1, which
// SelectShot turns into its fallback.
int32_t COrv7CameraReplayDirector::PickAutoShot() {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  const COrv7ReplayManager* pReplay = pWorld->GetReplay();
  if (!pReplay) return -1;
  SetReplayWobbleEnabled(true);
  ORV::COrv7ObjBase* pPlayer = GetLegacyCameraWorld()->GetPlayer();
  if (pPlayer && (pWorld->GetReplayCameraFlags(pPlayer) & 1u)) {
    SetReplayWobbleEnabled(false);
    // Each test applies to what the previous one left over: 20% close-ups, 30% of the remaining 80
    // (24%) for 86, and 28% each for 111 and 117.
    if (Chance(20)) return 104 + zylib::RandInt() % 4;
    if (Chance(30)) return 86;
    return Chance(50) ? 111 : 117;
  }

  const ReplayRecord* pCamera = nullptr;
  const ReplayRecord* pHit = nullptr;
  const int32_t nFirst = pReplay->GetFirstRecord();
  const ReplayRecord* pFirst = pReplay->GetRecord(nFirst);
  if (pFirst && std::isfinite(pFirst->fTime) && pPlayer) {
    const float t0 = pFirst->fTime;
    const int32_t nUnit = pWorld->GetUnitOf(pPlayer);
    // Looks for the first weapon record of the player's unit that falls inside its time window.
    // The scan stops there, so pCamera is the latest kind 1 record before it. The break at ten
    // seconds relies on records being in time order.
    for (int32_t i = nFirst; i < pReplay->GetRecordCount() && !pHit; ++i) {
      const ReplayRecord& r = *pReplay->GetRecord(i);
      if (!std::isfinite(r.fTime) || r.fTime < t0) continue;
      if (r.fTime > t0 + 10.0f) break;
      if (r.nKind == 1) {
        pCamera = &r;
      } else if (r.nKind == 12 && r.nUnit == nUnit) {
        if ((r.nWeaponClass == 0 && r.fTime < t0 + 3.0f) || (r.nWeaponClass == 6 && r.fTime < t0 + 4.0f)) pHit = &r;
      }
    }
  }
  const bool bBusy = (pReplay->m_uStateWord & 0x1B0u) != 0;
  // pHit is set only where pFirst and pPlayer were found, so the close-up branch can use both
  // without testing them again.
  const bool bCloseUp = pHit && m_fCloseUpCooldown <= 0.0f && pCamera;

  // Worked through when not busy: 60% enter, of which 40% (24% overall) are passes, 3.6% are 109,
  // and 110 and 111 get 16.2% each. The other 40% go on to the close-up test or the final 117 and
  // 86 draw. When busy, only 10% get that far.
  if (Chance(bBusy ? 90 : 60)) {
    if (Chance(40)) {
      const int32_t r = (zylib::RandInt() >> 4) % 100;
      return r < 30 ? 90 : (r < 50 ? 91 : 92);
    }
    if (Chance(10)) return 109;
    return Chance(50) ? 110 : 111;
  }
  if (bCloseUp && Chance(50)) {
    const Vector4 p = {pCamera->vVector.x + pHit->vVector.x, pCamera->vVector.y + pHit->vVector.y,
                       pCamera->vVector.z + pHit->vVector.z, 1.0f};
    zylib::CZyLocator pose;
    pose.m_mtxRotation.SetIdentity();
    // The attitude at the moment of the record decides the side, since the aircraft may have
    // turned by then. The current attitude serves when the replay has no pose for that time.
    if (!pReplay->GetPoseAt(&pose, pPlayer, pHit->fTime - pFirst->fTime)) pose.m_mtxRotation = pPlayer->m_current.m_mtxRotation;
    const float x = pose.m_mtxRotation.row[0].x * p.x + pose.m_mtxRotation.row[0].y * p.y +
                    pose.m_mtxRotation.row[0].z * p.z;  // the transpose's first component
    const bool bGun = pHit->nWeaponClass == 0;
    m_fCloseUpCooldown = 20.0f;
    // Only the sign along the aircraft's first axis matters. With that row at (1, 0, 0) and p.x =
    // 3, class 0 gives 106 and class 6 gives 104; with p.x = -3 they give 107 and 105.
    if (x > 0.0f) return bGun ? 106 : 104;
    return bGun ? 107 : 105;
  }
  return Chance(30) ? 117 : 86;
}

void COrv7CameraReplayDirector::SelectShot(int32_t nKind) {
  if (!CanSelect()) return;
  COrv7Camera* pCamera = FindShot(nKind);
  if (!pCamera) {
    nKind = 86;
    pCamera = &m_thirdPerson;
  }
  // Read before the current camera is replaced, because kind 76 carries on with the lens of the
  // shot it follows.
  const float fPreviousFov = m_pCurrentCamera ? m_pCurrentCamera->GetFieldOfView() : pCamera->m_fFieldOfView;
  m_pCurrentCamera = pCamera;
  m_nCurrentKind = nKind;
  m_fShotElapsed = 0.0f;
  // Kinds 76 and 96 take over state from the previous shot and are therefore not reset here. Each
  // handed value is cleared after use so that it serves one shot only; FLT_MAX marks an empty one.
  if (nKind == 76) {
    m_arms.m_followed.Set(m_handOver.Get());
    m_arms.m_fFieldOfView = fPreviousFov;
    m_handOver.Set(nullptr);
  } else if (nKind == 96) {
    m_shootDown.HandOver(m_fHandOverValue);
    m_fHandOverValue = FLT_MAX;
  } else {
    pCamera->Reset();
  }
}

void COrv7CameraReplayDirector::HandleViewerInput() {
  if (m_nCurrentKind == 116) return;
  const uint32_t uEdge = GetReplayCameraWorld()->GetInput().uEdge;
  const int32_t nMode = m_nMode, nIndex = m_anTableIndex[GetMode()];
  if (uEdge & 0x6u) {
    m_nMode = GetMode() == 0 ? 1 : 0;  // next and previous are the same with two modes
    m_bUseGameView = m_nMode == 0;
  }
  // Bound after the mode switch, so a step in the same frame moves the index of the mode just
  // entered.
  int32_t& nEntry = m_anTableIndex[GetMode()];
  if (uEdge & 0x20u) nEntry = nEntry + 1 >= kViewerEntries ? 0 : nEntry + 1;
  else if (uEdge & 0x10u) nEntry = nEntry - 1 < 0 ? kViewerEntries - 1 : nEntry - 1;
  if (m_nMode != nMode || nEntry != nIndex) ChooseNextShot();
  if (uEdge & 0x20000u) ChooseNextShot();
}

// Decides in mode 1 whether the embedded view or an own shot is shown. State 0 waits, state 1
// follows an event that the replay's state word announces, and state 2 stays with a watched camera
// until it ends. Without a usable first record the embedded view is shown and the state is left as
// it was.
void COrv7CameraReplayDirector::UpdateEventWatch(float fDelta) {
  const COrv7ReplayManager* pReplay = GetReplayCameraWorld()->GetReplay();
  const int32_t nFirst = pReplay ? pReplay->GetFirstRecord() : -1;
  const ReplayRecord* pFirst = pReplay ? pReplay->GetRecord(nFirst) : nullptr;
  if (!pFirst || !std::isfinite(pFirst->fTime)) {
    m_bUseGameView = 1;
    return;
  }
  const float t0 = pFirst->fTime;
  bool bAhead = false;
  for (int32_t i = nFirst + 1; i < pReplay->GetRecordCount(); ++i) {
    const ReplayRecord& r = *pReplay->GetRecord(i);
    if (!std::isfinite(r.fTime) || r.fTime < t0) continue;
    // Only the first record more than six seconds ahead is judged. With t0 = 10 and records at 12,
    // 15 and 16.5, the one at 16.5 alone decides bAhead.
    if (r.fTime > t0 + 6.0f) {
      bAhead = (r.uFlags & 0x30u) && (m_nWatchState != 1 || r.nUnit == m_nWatchedUnit);
      break;
    }
  }
  if (m_fWatchTimer > 0.0f) m_fWatchTimer -= fDelta;
  const int32_t nCamera = m_gameReplay.GetCameraNumber();
  const uint32_t uState = pReplay->m_uStateWord;
  switch (m_nWatchState) {
    case 0:
      if (m_fWatchTimer > 0.0f) {
        m_bUseGameView = 1;
        if (IsWatchedCamera(nCamera)) m_nWatchState = 2;
      } else {
        m_bUseGameView = 0;
        if (uState & 0x1B0u) {
          m_nWatchState = 1;
          m_nWatchedUnit = pFirst->nUnit;
          m_bUseGameView = 1;
          m_fWatchTimer = 4.0f;
        }
      }
      break;
    case 1:
      if (m_bUseGameView && bAhead && m_fWatchTimer <= 0.0f) m_bUseGameView = 0;
      if (((uState & 0x180u) && IsWatchedCamera(nCamera)) || nCamera == 26) m_nWatchState = 2;
      // Comes after the test for state 2 and overrides it: once the event bits are gone the watch
      // returns to state 0. The one second keeps the embedded view from vanishing at once.
      if (!(uState & 0x1B0u)) {
        m_fWatchTimer = m_bUseGameView ? 1.0f : 0.0f;
        m_nWatchState = 0;
      }
      break;
    default:
      m_bUseGameView = 1;
      if (!IsWatchedCamera(nCamera)) {
        m_nWatchState = 0;
        // State 0 shows the embedded view while this runs, so it remains for about three seconds
        // after the watched camera ends.
        m_fWatchTimer = 3.0f;
      }
      break;
  }
}

void COrv7CameraReplayDirector::PreUpdate(float fDelta) {
  // These kinds run undisturbed: viewer input, the event watch and pending changes all wait until
  // another kind is current.
  if (m_nCurrentKind == 118 || m_nCurrentKind == 40 || m_nCurrentKind == 116) return;
  HandleViewerInput();
  if (GetMode() == 1) {
    m_gameReplay.m_bTriggerEnable = 0;
    const bool bWas = m_bUseGameView != 0;
    UpdateEventWatch(fDelta);
    // Leaving the embedded view starts a fresh shot, which the pending test below selects in this
    // same frame.
    if (bWas && !m_bUseGameView) ChooseNextShot();
  } else {
    m_gameReplay.m_bTriggerEnable = 1;
  }
  if (m_nPendingKind != -1) {
    SelectShot(m_nPendingKind);
    m_nPendingKind = -1;
    m_bCut = 1;
  }
}

void COrv7CameraReplayDirector::Update(float fDelta) {
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  // Keeps one step between 0.01 and 0.034 seconds: a stall of 0.1 counts as 0.034, and a delta
  // that is not finite as 0.01. The embedded director gets the world's own frame delta instead.
  const float dt = std::clamp(std::isfinite(fDelta) ? fDelta : 0.0f, 0.01f, 0.034f);
  m_bCut = 0;
  // Noted before anything runs, so that the end of the function can tell whether the shown view or
  // its camera changed in this frame.
  const COrv7CameraIF* pEmbeddedBefore = m_gameReplay.m_pCurrentCamera;
  const bool bShownBefore = IsGameViewShown();

  PreUpdate(dt);
  m_gameReplay.Update(pWorld->GetFrameDelta());
  if (IsEventCamera(m_gameReplay.GetCameraNumber()) || !m_gameReplay.m_bSequenceIdle) m_fLingerTimer = 2.0f;
  else if (m_fLingerTimer > 0.0f) m_fLingerTimer -= dt;

  m_nEffectiveView = m_gameReplay.m_nEffectiveView;
  ORV::COrv7ObjBase* pPlayer = GetLegacyCameraWorld()->GetPlayer();
  if (!IsGameViewShown()) {
    if (pPlayer) pWorld->ApplyViewMode(pPlayer, 0);
    pWorld->SetManagerViewType(0);
  } else {
    if (pPlayer) {
      int32_t nActor = pWorld->GetActorViewMode(pPlayer);
      if (nActor != 1 && nActor != 2) nActor = 0;
      // Applied only on a difference, where any actor mode other than 1 or 2 counts as 0.
      if (nActor != m_gameReplay.m_nEffectiveView) pWorld->ApplyViewMode(pPlayer, m_gameReplay.m_nEffectiveView);
    }
    pWorld->SetManagerViewType(m_gameReplay.m_nEffectiveView);
  }

  if (m_nMode != 0) {
    m_fShotElapsed += dt;
    m_bHold = (pWorld->GetInput().uHeld & 0x10000u) ? 1 : 0;
    if (m_fCloseUpCooldown > 0.0f) m_fCloseUpCooldown -= dt;
    if (m_pCurrentCamera) {
      int32_t nStatus = m_pCurrentCamera->Update(dt);
      // A bounded number of changes: a frame whose every shot cannot run ends here.
      for (int32_t n = 0; nStatus != 0 && n < kShotsPerFrame; ++n) {
        if (m_bHold && IsHoldable(m_nCurrentKind)) break;
        ChooseNextShot();
        // The elapsed time is zero only for a shot selected in this very loop, because dt was
        // added above and is at least 0.01. If such a shot ends at once as well, 86 is queued
        // instead of another draw.
        if (m_fShotElapsed == 0.0f) m_nPendingKind = 86;
        // Status 2 asks for a replacement within this frame. Any other non-zero status leaves the
        // pending kind for the next PreUpdate.
        if (nStatus != 2 || !CanSelect()) break;
        SelectShot(m_nPendingKind);
        m_nPendingKind = -1;
        m_bCut = 1;
        nStatus = m_pCurrentCamera->Update(dt);
      }
      // The cap needs the camera to be the one listed for its kind, which excludes the fallback
      // that runs m_thirdPerson as 86.
      if (COrv7Camera* pShot = FindShot(m_nCurrentKind); pShot && pShot == m_pCurrentCamera &&
                                                          pShot->m_fFieldOfView > FovCap())
        pShot->m_fFieldOfView = FovCap();
    }
  }

  CameraView view;
  GetView(&view);
  const Vector4 position = view.GetWorldPosition();
  const bool bShown = IsGameViewShown();
  // On a cut the last position is set to the present one, so the motion delta comes out as zero
  // instead of the jump between two cameras. Without a cut, going from x = 100 to x = 103 gives a
  // delta of 3.
  if (!m_bHavePrevious) {
    m_bCut = m_bHavePrevious = 1;
    m_vLastPosition = position;
  } else if (bShown != bShownBefore) {
    m_bCut = 1;
    m_vLastPosition = position;
  } else if (bShown) {
    if (m_gameReplay.m_pCurrentCamera != pEmbeddedBefore && m_gameReplay.m_nEventWord == 0) {
      m_bCut = 1;
      m_vLastPosition = position;
    }
  } else if (m_bCut) {
    m_vLastPosition = position;
  }
  // A last position at the origin counts as not yet set, which avoids one huge delta.
  if (std::fabs(m_vLastPosition.x) < kTiny && std::fabs(m_vLastPosition.y) < kTiny &&
      std::fabs(m_vLastPosition.z) < kTiny)
    m_vMotionDelta = {0.0f, 0.0f, 0.0f, 0.0f};
  else
    m_vMotionDelta = {position.x - m_vLastPosition.x, position.y - m_vLastPosition.y, position.z - m_vLastPosition.z,
                      0.0f};
  m_vLastPosition = {position.x, position.y, position.z, 1.0f};

  // Asks whether anything stands between the player and the eye of a shot just cut to; the answer
  // is read in LateUpdate.
  if (!bShown && m_bCut && pPlayer) m_nSightQuery = pWorld->RequestSegment(pPlayer->m_current.m_vPosition, position);
}

void COrv7CameraReplayDirector::LateUpdate(float fDelta) {
  m_gameReplay.LateUpdate(fDelta);
  if (m_nSightQuery < 0) return;
  bool bHit = false;
  const bool bAnswered = GetReplayCameraWorld()->FetchSegment(m_nSightQuery, &bHit);
  // Dropped before the early returns below, so each query is fetched once whatever the answer.
  m_nSightQuery = -1;
  if (!bAnswered || !bHit || IsGameViewShown()) return;
  if (CanSelect()) {
    // The line to the player is blocked, so the all-round shot replaces the chosen one directly,
    // without passing through m_nPendingKind.
    m_pCurrentCamera = &m_allDeg;
    m_nCurrentKind = 86;
    m_fShotElapsed = 0.0f;
    m_allDeg.Reset();
  }
  // Runs again after this frame's Update so that the replacement has a pose before its view is
  // read.
  if (m_pCurrentCamera) m_pCurrentCamera->Update(std::clamp(fDelta, 0.01f, 0.034f));
}
