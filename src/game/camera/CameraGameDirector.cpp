/*
 * Chooses which in-mission camera is live and produces the final view for each frame. Events
 * raised during a frame become flags; Update picks the one with the highest priority, looks up the
 * reaction of the current camera in a table and switches camera. It then updates the camera,
 * blends from the old one while a transition runs, applies the modifiers and classifies the result
 * as outside, cockpit or HUD view. Game state is read through a replaceable world object.
 * Initialize has to fill the table and select a camera before events have an effect, and
 * LateUpdate follows Update to apply the line-of-sight results.
 */
#include "game/camera/CameraGameDirector.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/StepDelta.h"
#include "core/Clock.h"

#include "app/info/InfoTables.h"
#include "effector/EffectGeneratorSettings.h"
#include "engine/model/Actor.h"
#include "file/dpl/AssignTable.h"
#include "effector/cloud/ObjCloud.h"
#include "game/camera/CameraClone.h"
#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraContextReadings.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraEventRecord.h"
#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraInput.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraModifierKinds.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraTransition.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/mission/GameStateRecord.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/ReplayStore.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/CameraSet.h"
#include "render/ViewEffectObject.h"
#include "save/Property.h"
#include "save/SettingParamList.h"
#include "win32/misc.h"

namespace ORV {

namespace {
COrv7CameraGameDirector* g_pDirector = nullptr;
CameraDirectorWorld g_defaultWorld;
// Replacement world, not owned here. A director reads it when it is constructed or when SetWorld
// receives null, so setting it later does not reach directors that already hold a world.
CameraDirectorWorld* g_pGameWorld = nullptr;

CameraDirectorWorld* DefaultWorld() { return g_pGameWorld ? g_pGameWorld : &g_defaultWorld; }

bool InRange(int32_t n, int32_t lo, int32_t hi) { return n >= lo && n <= hi; }

// The fallback applies only when there is no parameter object; a stored value is returned as it
// is, zero included.
float ParameterValue(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}
}  // namespace

// ---- the default world ----

COrv7ObjBase* CameraDirectorWorld::GetPlayer() { return GetCameraPlayerObject(); }

void CameraDirectorWorld::ImpactCameraStart(COrv7ObjBase* pTarget, int32_t nPass, bool bByPlayer) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnImpactView(pTarget, nPass, bByPlayer ? 1 : 0);
}

// The event views' starts and ends reach the mission's camera part: the flag is its hold kind.
void CameraDirectorWorld::CameraEventStartFlag(uint8_t uFlag, int32_t a, int32_t b) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnEventViewStart(uFlag, a, b);
}

void CameraDirectorWorld::CameraEventFinish(int32_t a, int32_t b, int32_t c) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnEventViewEnd(a, b, c);
}

void CameraDirectorWorld::CameraEventStart(uint8_t uFlag) { CameraEventStartFlag(uFlag, 0, 0); }
void CameraDirectorWorld::CameraEventEnd() { CameraEventFinish(0, 0, 0); }

// The gaze view's target and its pass (the sound event) and its end reach the mission's camera part.
void CameraDirectorWorld::GazeCameraStart(COrv7ObjBase* pTarget, int32_t nPass) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnGazeTarget(pTarget, nPass);
}

void CameraDirectorWorld::GazeCameraEnd() {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnGazeEnd();
}

// Named objects of the current object manager.
COrv7ObjBase* CameraDirectorWorld::FindNamedObject(const char* pszName) {
  const COrv7ObjManager* pObjects = CurrentObjManager();
  return pObjects && pszName ? pObjects->FindObjByName(pszName) : nullptr;
}

// The output is written only on success, so a caller that ignores a false result keeps whatever
// was in its variable.
bool CameraDirectorWorld::GetNamedObjectDamage(const char* pszName, float* pPercent) {
  const COrv7ObjBase* pObj = FindNamedObject(pszName);
  if (!pObj) return false;
  *pPercent = pObj->m_life.GetDamagePercent();
  return true;
}

void CameraDirectorWorld::ImpactCameraEnd() {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_camera.OnImpactViewEnd();
}

// A helicopter player answers 3 before the aircraft table is consulted. Otherwise the category
// comes from parameter 0 of the selected aircraft, and a missing table gives 0, which is also an
// ordinary category.
int32_t CameraDirectorWorld::GetAircraftCategory() {
  COrv7ObjBase* pPlayer = GetPlayer();
  if (pPlayer && pPlayer->GetCategory() == kObjCategoryHeli) return 3;
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  return pInfo ? pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0) : 0;
}

const GameInputRecord* CameraDirectorWorld::GetInput() { return ReadCameraGameInput(); }

bool CameraDirectorWorld::IsCameraInCloud() { return Effector::CCloudDistanceBuffer::Get().IsCameraInCloud(); }

bool CameraDirectorWorld::IsPilotMission() { return COrv7PlayMode::IsPilotMission(); }
// This world only ever answers 3 or 0. The mode 5 branches in Update therefore run only with a
// world that overrides this method.
int32_t CameraDirectorWorld::GetGameModeType() { return COrv7PlayMode::IsReplay() ? 3 : 0; }
bool CameraDirectorWorld::IsReplayPlayback() { return COrv7PlayMode::IsReplay(); }
bool CameraDirectorWorld::IsOnline() { return COrv7PlayMode::IsOnline(); }
int32_t CameraDirectorWorld::GetSelectedWeaponSlot() {
  return CameraPlayerReadings().GetSelectedSlotIndex(GetPlayer());
}

int32_t CameraDirectorWorld::GetSelectedWeaponKind() {
  return CameraPlayerReadings().GetSelectedWeaponType(GetPlayer());
}

int32_t CameraDirectorWorld::GetGunnerPlayType() { return ::GetCurrentPlayType(); }

COrv7ObjBase* CameraDirectorWorld::GetPlayerTarget() {
  COrv7ObjBase* pPlayer = GetPlayer();
  return pPlayer ? pPlayer->GetTarget() : nullptr;
}
// Returns -1 when the player has no such mode, so callers must test for a negative value before
// testing bits: -1 has every bit set.
int32_t CameraDirectorWorld::GetDfmBits() {
  if (!CameraPlayerReadings().HasDfmPlayer(GetPlayer())) return -1;
  if (IsReplayPlayback()) {
    const uint32_t w = GetRecordedPlayerModeWord();
    // Recorded words use another bit layout and are remapped to the live one. For example 0x50
    // holds 0x10 and 0x40, which become 2 and 4, giving 6.
    return ((w & 0x20) ? 1 : 0) | ((w & 0x10) ? 2 : 0) | ((w & 0x40) ? 4 : 0) | ((w & 0x400) ? 0x40 : 0);
  }
  return static_cast<int32_t>(CameraPlayerReadings().GetDfmPlayerModeFlags(GetPlayer()));
}

bool CameraDirectorWorld::IsInAsm() {
  if (IsReplayPlayback()) return (GetRecordedPlayerModeWord() & 0x180) != 0;
  return CameraPlayerReadings().HasDfmPlayer(GetPlayer()) &&
         (CameraPlayerReadings().GetDfmPlayerAsmFlags(GetPlayer()) & 0x60) != 0;
}

bool CameraDirectorWorld::GetAsmEntryFlag() {
  // The player's own entry byte is not offered yet: false outside playback.
  return IsReplayPlayback() && (GetRecordedPlayerModeWord() & 0x800) != 0;
}

int32_t CameraDirectorWorld::GetMissionNumber() { return COrv7PlayMode::GetCurrentMissionId(); }
int32_t CameraDirectorWorld::GetGameRule() { return GetGameStateRecord().nGameRule; }
bool CameraDirectorWorld::SkipsStartCamera() { return GetGameStateRecord().bSkipStartCamera != 0; }

int32_t CameraDirectorWorld::GetDdStartView() {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  return pManager ? pManager->m_ddDirector.m_nStartView : 0;
}

// Finds the world position of the player's cockpit eye point by sampling cockpit pass 0 at its
// middle (0.5) inputs. False, with the output untouched, when there is no player or no such pass.
bool CameraDirectorWorld::GetPlayerPassPosition(zylib::Vector4* pOut) {
  const COrv7ObjBase* pPlayer = GetPlayer();
  const COrv7CameraPassDataBase* pBase = COrv7CameraPassDataBase::GetInstance();
  const CameraPassRecord* pPass = pBase ? pBase->GetCockpitPass(0) : nullptr;
  if (!pPlayer || !pPass) return false;
  CameraPassSample sample;
  // Type code 5 is the helicopter, which has its own sampling function with one more blend input.
  if (GetPlayerTypeCode() == 5)
    SampleHeliCockpit(pPass, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, &sample);
  else
    SampleCockpitLook(pPass, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, &sample);
  zylib::Matrix44 local;
  PoseToMatrix(sample, &local);
  const zylib::Vector4& p = pPlayer->m_current.m_vPosition;
  zylib::Matrix44 pose;
  pose.SetRotationTranslation(pPlayer->m_current.m_mtxRotation, p.x, p.y, p.z);
  // The sampled pose is relative to the aircraft, so it is combined with the aircraft's rotation
  // and position; the fourth row of the product is then the eye point in the world.
  pose.PreMultiply(local);
  *pOut = {pose.row[3].x, pose.row[3].y, pose.row[3].z, 1.0f};
  return true;
}

// The largest float, meaning no limit. IsInsideViewContainment squares it, which overflows to
// infinity, so every finite distance counts as inside.
float CameraDirectorWorld::GetContainmentDistance(int32_t) { return 3.4028235e38f; }

// Scales with the bounding radius, for example a radius of 10 gives about 1.015. Without an actor,
// or before its meshes are ready, the neutral 1 is returned because there is no usable radius yet.
float CameraDirectorWorld::GetTargetSizeScale(COrv7ObjBase* pTarget) {
  const COrv7Actor* pActor = pTarget ? pTarget->GetActor() : nullptr;
  if (!pActor || !(pActor->m_uFlags & COrv7Actor::kMeshSetReady)) return 1.0f;
  return 0.10151725f * pActor->GetBoundingRadius(0);
}

int32_t CameraDirectorWorld::GetPlayerTypeCode() {
  const COrv7ObjBase* pPlayer = GetPlayer();
  return pPlayer && pPlayer->GetCategory() == kObjCategoryHeli ? 5 : 0;
}

bool CameraDirectorWorld::GetEventShake(float* pElapsed, float* pAmplitude) {
  return CameraPlayerReadings().GetEventShake(GetPlayer(), pElapsed, pAmplitude);
}

bool CameraDirectorWorld::IsMissionRules() { return COrv7PlayMode::IsMissionRules(); }

int32_t CameraDirectorWorld::GetObjectPassLabel(COrv7ObjBase* pObj) { return GetTargetPassLabel(pObj); }

const CameraPassRecord* CameraDirectorWorld::FindPass(int32_t nPass) {
  const COrv7CameraPassDataBase* pBase = COrv7CameraPassDataBase::GetInstance();
  return pBase ? pBase->GetPass(nPass) : nullptr;
}

bool CameraDirectorWorld::HasPassAssignEntry(int32_t nPass) {
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  return pAssign && nPass >= 0 && pAssign->GetFile(1).GetValueInSection7(nPass, nullptr);
}

// A lead-out from the assign table wins, even when it is 0. The general camera parameter is used
// only when the pass is negative or has no entry, and 0 when that is missing too.
float CameraDirectorWorld::GetPassLeadOut(int32_t nPass) {
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  float fLeadOut = 0.0f;
  if (pAssign && nPass >= 0 && pAssign->GetFile(1).GetValue3InSection7(nPass, &fLeadOut)) return fLeadOut;
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(900) : 0.0f;
}

ViewEffectObject* CameraDirectorWorld::GetViewEffect() { return &ViewEffectObject::GetRenderPassInstance(); }

EffectGeneratorSettings* CameraDirectorWorld::GetEffectSettings() { return &EffectGeneratorSettings::GetInstance(); }

int32_t CameraDirectorWorld::GetPassType(int32_t nPass) {
  const COrv7CameraPassDataBase* pDb = COrv7CameraPassDataBase::GetInstance();
  const CameraPassRecord* p = pDb && nPass >= 0 ? pDb->GetPass(nPass) : nullptr;
  return p ? p->GetKind() : -1;
}

void CameraDirectorWorld::TellViewMode(int32_t nMode) {
  CameraPlayerReadings().SetDisplayMode(GetPlayer(), nMode);
}

int32_t CameraDirectorWorld::GetSetting(int32_t nKey) { return GetCurrentSettingParamList().GetValue(nKey); }
void CameraDirectorWorld::SetSetting(int32_t nKey, int32_t nValue) {
  GetCurrentSettingParamList().SetValue(nKey, nValue);
}

int32_t CameraDirectorWorld::CrtRand() {
  // The C runtime's 15-bit generator, independent of the host rand.
  static uint32_t s_uSeed = 1;
  // Relies on unsigned wrap-around. From the seed 1 the first step gives 2745024, and its upper
  // half yields 41. The seed is shared by all callers, so an extra call anywhere shifts the
  // sequence for everyone.
  s_uSeed = s_uSeed * 214013u + 2531011u;
  return static_cast<int32_t>((s_uSeed >> 16) & 0x7FFFu);
}

// Maps category 3 to 4 and category 4 to 5; everything else, category 5 included, is kind 3. The
// two numberings overlap, so they must not be mixed in comparisons.
int32_t CameraDirectorWorld::GetPlayerObjectKind() {
  const int32_t nCategory = GetAircraftCategory();
  return nCategory == 3 ? 4 : nCategory == 4 ? 5 : 3;
}

// The view's own view matrix times the render camera set's projection: a sphere not outside any
// of its six planes is visible (all planes zero, before the first projection, keep everything).
bool CameraDirectorWorld::IsSphereVisible(const CameraView& view, const zylib::Vector4& centre, float fRadius) {
  zylib::Matrix44 m;
  m.Multiply(COrv7CameraSet::GetInstance().m_aCameras[0].mtxProjection, view.GetViewMatrix());
  Frustum frustum;
  ExtractFrustumPlanes(&frustum, m);
  const float afSphere[4] = {centre.x, centre.y, centre.z, fRadius};
  return TestSphereInFrustum(frustum, afSphere) != 0;
}

// ---- construction ----

COrv7CameraGameDirector::COrv7CameraGameDirector() : m_pWorld(DefaultWorld()) {
  m_nDisplayState = 1;
  ClearTransitionTable();
  m_bSkipNextInitialize = 0;
}

// The global pointer is cleared only if it still names this director, so destroying an old one
// does not unregister its successor.
COrv7CameraGameDirector::~COrv7CameraGameDirector() {
  if (g_pDirector == this) g_pDirector = nullptr;
  ReleaseOwned();
  if (m_bTraced) AppendCameraDirectorTrace('G');
}

COrv7CameraGameDirector* COrv7CameraGameDirector::GetInstance() { return g_pDirector; }
void COrv7CameraGameDirector::SetInstance(COrv7CameraGameDirector* pDirector) { g_pDirector = pDirector; }

void SetGameDirectorWorld(CameraDirectorWorld* pWorld) { g_pGameWorld = pWorld; }

void COrv7CameraGameDirector::SetWorld(CameraDirectorWorld* pWorld) { m_pWorld = pWorld ? pWorld : DefaultWorld(); }

int32_t COrv7CameraGameDirector::GetCameraNumber() const {
  return m_pCurrentCamera ? m_pCurrentCamera->GetCameraNumber() : -1;
}

void COrv7CameraGameDirector::ResetViewParameters() { m_viewParameters = LensBlock(); }

// Forgets the pointers without deleting what they name. Call it only when nothing is owned, as in
// the constructor, or after the deletes in ReleaseOwned; otherwise the cameras and transitions
// leak.
void COrv7CameraGameDirector::ClearTransitionTable() {
  for (COrv7CameraModifier*& p : m_apModifiers) p = nullptr;
  for (uint8_t& b : m_abEventFlags) b = 0;
  for (auto& row : m_aTable)
    for (CameraEventEntry& e : row) e = CameraEventEntry();
  m_pCamera = nullptr;
  m_pCurrentCamera = nullptr;
  m_pBlendCamera = nullptr;
  m_pAuxiliaryCamera = nullptr;
  m_pCloneCamera = nullptr;
  m_pTransition = nullptr;
  m_pRetiredTransition = nullptr;
  m_bSwitchRefused = 0;
  m_fRetiredTimer = 0.0f;
  m_vCameraToPlayer = {0.0f, 0.0f, 0.0f, 0.0f};
  m_afShakeOffset[0] = m_afShakeOffset[1] = 0.0f;
  m_nClassifiedKind = 0;
  m_nEffectiveView = 0;
  m_nSavedViewChoice = 0;
  m_nDisplayState = 1;
  ResetViewParameters();
}

void COrv7CameraGameDirector::Finalize() {
  ReleaseOwned();
  if (m_bTraced) AppendCameraDirectorTrace('g');
}

// The current camera pointer is not deleted because it is an alias of m_pCamera. The closing table
// clear nulls every pointer, so a second call deletes nothing. It also empties the event flags and
// the reaction table, which Initialize has to fill again.
void COrv7CameraGameDirector::ReleaseOwned() {
  for (COrv7CameraModifier*& p : m_apModifiers) {
    delete p;
    p = nullptr;
  }
  delete m_pCamera;
  delete m_pBlendCamera;
  delete m_pAuxiliaryCamera;
  delete m_pCloneCamera;
  delete m_pTransition;
  delete m_pRetiredTransition;
  ClearTransitionTable();
}

// Falls back to the director's own view when there is no manager, so callers always get a valid
// reference. It refers to a live view that changes with the frame, not to a snapshot.
const CameraView& COrv7CameraGameDirector::ManagerView() const {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  return pManager ? pManager->GetView() : m_view;
}

// Rebuilds the director: releases everything, resets the timers, then creates modifiers, table and
// base camera. A non-zero mode is a full reset that also clears the event context; mode 0 keeps
// the context and first stops the running camera and look modifier in an orderly way.
void COrv7CameraGameDirector::Initialize(int32_t nMode) {
  ++m_nInitializes;
  const bool bFullReset = nMode != 0;
  // One call may be swallowed, so that the camera OnEnter has just set up is not torn down again.
  // Update clears the flag too, so the skip does not outlive the next full update.
  if (m_bSkipNextInitialize) {
    m_bSkipNextInitialize = 0;
    return;
  }
  if (!bFullReset) {
    if (m_pCamera) m_pCamera->Stop(m_view);
    if (COrv7CameraModifier* pLook = m_apModifiers[2]; pLook && pLook->state != COrv7CameraModifier::kIdle)
      pLook->Stop();
  }
  // The active flag is the only one that survives; all the others are dropped by the assignment
  // below.
  const uint32_t uKeep = m_uFlags & kFlagActive;
  Finalize();
  COrv7CameraDirector::Initialize(nMode);
  m_uFlags = uKeep;
  // Taken over as already seen, so that the first WatchCameraOption does not mistake the existing
  // setting for a change and restart the camera.
  m_nLastCameraOption = m_pWorld->GetSetting(kSettingCameraType);
  m_nLastPostEffectCamera = -1;
  RestorePostEffects();
  m_fNearest = 3.4028235e38f;
  m_fDelayedSwitchTimer = m_fHudHoldTimer = m_fGunFiringTime = m_fGunHoldTime = 0.0f;
  m_lineOfSight.Reset();
  m_nFollowUpEvent = -1;
  m_bForceCockpitOnce = 0;
  m_followSet.Reset();
  // Without a player there are no modifiers, table entries or camera. The director stays valid in
  // this state, and Update returns before it uses the camera.
  if (!m_pWorld->GetPlayer()) return;
  CreateCameraModifiers(this, m_apModifiers);
  m_nEffectiveView = GetViewChoice();
  m_pWorld->TellViewMode(m_nEffectiveView);
  FillTransitionTable();
  // Must follow the general fill, which it overrides. Event 31 is the one UpdateEventTriggers
  // raises when a button skips one of the cameras 32 to 35; here it leads back to the base view
  // with all three transitions 0, a plain cut.
  for (int32_t c = 32; c <= 35; ++c) SetBaseViewEntry(c, 31, 0, 0, 0);
  m_focus.Reset();
  if (bFullReset) m_eventContext.Reset();
  SelectBaseCamera(nullptr);
  if (m_pWorld->IsPilotMission()) CreateAuxiliaryCamera();
}

// Acts only when control comes from the manager's m_ddDirector; a change from any other director
// leaves the state alone. The skip flag is set last, because setting it earlier would make the
// Initialize call here skip itself.
void COrv7CameraGameDirector::OnEnter(COrv7CameraDirector* pPrevious) {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  if (!pManager || pPrevious != &pManager->m_ddDirector) return;
  Initialize(0);
  ResetToBaseCamera();
  if (!m_pWorld->SkipsStartCamera()) m_bSkipNextInitialize = 1;
}

void COrv7CameraGameDirector::OnLeave(COrv7CameraDirector* pNext) {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  if (pManager && pNext == &pManager->m_ddDirector) RestorePostEffects();
}

// Always camera 9, started with -1 as the previous camera. It runs beside the main camera and
// fills its own view, so it never takes part in switching or blending.
void COrv7CameraGameDirector::CreateAuxiliaryCamera() {
  delete m_pAuxiliaryCamera;
  m_pAuxiliaryCamera = new COrv7CameraGame(9, this);
  m_pAuxiliaryCamera->Reset();
  m_pAuxiliaryCamera->Start(ManagerView(), -1, false);
}

void COrv7CameraGameDirector::GetView(CameraView* pView) const {
  if (!m_pCamera) {
    COrv7CameraDirector::GetView(pView);
    return;
  }
  if (pView) pView->CopyFrom(m_view);
}

// ---- settings ----

int32_t COrv7CameraGameDirector::GetViewChoice() {
  if (m_pWorld->GetAircraftCategory() == 5) return 0;
  return m_pWorld->GetSetting(kSettingViewChoice);
}

void COrv7CameraGameDirector::SetViewChoice(int32_t nChoice) { m_pWorld->SetSetting(kSettingViewChoice, nChoice); }

// Only camera 0 reacts to the option at once, by restarting itself with transition 7; SwitchCamera
// allows that number to replace itself. Other cameras just have the new value noted.
void COrv7CameraGameDirector::WatchCameraOption() {
  const int32_t nValue = m_pWorld->GetSetting(kSettingCameraType);
  if (nValue == m_nLastCameraOption) return;
  if (GetCameraNumber() == 0) SwitchCamera(0, 7, false);
  m_nLastCameraOption = nValue;
}

bool COrv7CameraGameDirector::IsViewChangeTransitionRunning() const {
  return m_pTransition && m_pTransition->m_bViewChange;
}

bool COrv7CameraGameDirector::CurrentPassAllowsModifiers() {
  if (!m_pCamera) return true;
  const int32_t nPass = m_pCamera->GetActivePassNumber();
  return nPass == -1 || m_pWorld->PassAllowsModifiers(nPass);
}

bool COrv7CameraGameDirector::IsSpecialWeaponViewAvailable() {
  if (m_pWorld->GetDfmBits() < 0 || m_pWorld->GetSelectedWeaponSlot() != 1) return false;
  return m_pWorld->IsSpecialWeaponViewAvailable();
}

// Tells whether a pass counts as inside for the chosen view. Class 1 matches only choice 1, while
// class 2 matches choices 1 and 2. Choice 0 never matches.
bool COrv7CameraGameDirector::IsPassInterior(int32_t nPass, int32_t nChoice) {
  if (nPass < 0) return false;
  const int32_t nClass = m_pWorld->GetPassViewClass(nPass);
  return (nClass == 1 && nChoice == 1) || (nClass == 2 && (nChoice == 1 || nChoice == 2));
}

int32_t COrv7CameraGameDirector::GetFocusPass() {
  const int32_t nWhich = m_focus.shotIndex == 0 ? 0 : 1;
  const int32_t nPass = m_pWorld->GetFocusPass(nWhich);
  if (nPass != -1) return nPass;
  int32_t anPasses[2] = {-1, -1};
  GetFocusPasses(*this, &anPasses[0], &anPasses[1]);
  return anPasses[nWhich];
}

// Passes 261 and 265 reached from camera 4 or 5 report success with a time of 0. Elsewhere a
// negative or NaN time is a failure, and the caller's variable is then left unwritten.
bool COrv7CameraGameDirector::GetFocusPassBlendTime(float* pTime) {
  const int32_t nPass = GetFocusPass();
  if (nPass == -1) return false;
  const int32_t nCamera = GetCameraNumber();
  float fTime = 0.0f;
  if (!((nPass == 261 || nPass == 265) && (nCamera == 4 || nCamera == 5))) {
    fTime = m_pWorld->GetPassBlendTime(nPass);
    if (!(fTime >= 0.0f)) return false;
  }
  if (pTime) *pTime = fTime;
  return true;
}

COrv7CameraTransition* COrv7CameraGameDirector::CreateTransition(int32_t nKind) const {
  return CreateCameraTransition(nKind);
}

// ---- events ----

void COrv7CameraGameDirector::RaiseEvent(int32_t nEvent) {
  if (m_nRaisedEvents < kRaisedEventCapacity) m_anRaisedEvents[m_nRaisedEvents++] = nEvent;
  if (nEvent >= 0 && nEvent < kEventCount) m_abEventFlags[nEvent] = 1;
}

void COrv7CameraGameDirector::RequestExplosion(const COrv7Obj* pEffect, float /*fUnused*/) {
  if (!pEffect) return;
  m_eventContext.explosionObject.CopyPose(*pEffect);
  m_eventContext.explosionStrength = 1.0f;
  m_eventContext.explosionFlag = 1;
}

// Pass 426 is requested for false and -1 for true. The context is filled before the event is
// raised, so that the reaction finds it ready.
void COrv7CameraGameDirector::RequestOnlineResultCamera(bool b) {
  m_eventContext.resultPass = b ? -1 : 426;
  RaiseEvent(51);
}

// The state bit is read only from a non-null aircraft; a null one is still passed on as the target
// and the event is raised all the same.
void COrv7CameraGameDirector::RequestAircraftFocus(const COrv7ObjBase* pAircraft, int32_t nPass) {
  const bool bFlag = pAircraft && (pAircraft->m_uState & (1u << 30)) != 0;
  m_eventContext.SetTarget(pAircraft, bFlag, false, false);
  m_eventContext.passLabel = PassNumberToPassLabel(nPass);
  RaiseEvent(28);
}

// ---- switching ----

void COrv7CameraGameDirector::SwitchCamera(int32_t nCamera, int32_t nTransitionKind, bool bForce) {
  m_bSwitchRefused = 0;
  if (!InRange(nCamera, 0, kCameraCount - 1)) return;
  const int32_t nCurrent = GetCameraNumber();
  // Switching to the same number is ignored, except for cameras 0, 39 and 57, which may restart
  // themselves.
  if (!bForce && nCamera == nCurrent && nCamera != 0 && nCamera != 39 && nCamera != 57) return;
  const CameraView& managerView = ManagerView();
  if (m_pWorld->IsPilotMission()) {
    // A throwaway camera tries the start first. If it is not accepted, the running camera has not
    // been touched, and the refused flag lets Update fall back to a base camera.
    COrv7CameraGame trial(nCamera, this);
    trial.Reset();
    if (!m_pWorld->AcceptsTrialStart(nCamera, trial.Start(managerView, nCurrent, true))) {
      m_bSwitchRefused = 1;
      return;
    }
  }
  if (nTransitionKind != 0 && m_pCamera) {
    auto* pBlend = new COrv7Camera_Clone();
    // If a blend is already running, the new one starts from that blend and not from the camera
    // behind it, so the picture does not jump. The old blend camera and transition are inputs
    // here, so both have to be deleted afterwards.
    pBlend->Set(m_pBlendCamera ? static_cast<const COrv7CameraIF*>(m_pBlendCamera) : m_pCamera, m_pCamera,
                m_pTransition);
    delete m_pBlendCamera;
    m_pBlendCamera = pBlend;
  } else {
    delete m_pBlendCamera;
    m_pBlendCamera = nullptr;
  }
  if (m_pCamera) m_pCamera->Stop(managerView);
  auto* pNew = new COrv7CameraGame(nCamera, this);
  pNew->Reset();
  pNew->Start(managerView, nCurrent, false);
  // The new view may change the transition kind, even to 0, so the transition is created only
  // after this call. A cut requested by the caller stays a cut, because no blend camera was made
  // for it.
  if (COrv7CameraImpl* pImpl = pNew->GetView()) pImpl->AdjustPassKind(&nTransitionKind);
  delete m_pTransition;
  m_pTransition = nullptr;
  if (nTransitionKind != 0 && m_pBlendCamera) m_pTransition = CreateTransition(nTransitionKind);
  delete m_pCamera;
  m_pCamera = pNew;
  // Both pointers have to move together: the number is read through m_pCurrentCamera, and the old
  // object has just been deleted.
  m_pCurrentCamera = pNew;
  if (nCamera != nCurrent) {
    char szLine[48];
    std::snprintf(szLine, sizeof(szLine), "camera: view %d\n", nCamera);
    OutputDebugStringA(szLine);
  }
  if (InRange(nCamera, 9, 11)) CreateAuxiliaryCamera();
  delete m_pCloneCamera;
  m_pCloneCamera = m_pCamera->Clone();
  UpdateDisplayState(nCamera, -1);
}

// A game-over modifier that is not idle wins over everything. With camera -1 only the modifier
// slot is considered, and the state changes only for slot 3.
void COrv7CameraGameDirector::UpdateDisplayState(int32_t nCamera, int32_t nModifierSlot) {
  const COrv7CameraModifier* pGameOver = m_apModifiers[3];
  if (pGameOver && pGameOver->state != COrv7CameraModifier::kIdle) {
    m_nDisplayState = 2;
    return;
  }
  if (nCamera == -1) {
    if (nModifierSlot == 3) m_nDisplayState = 2;
    return;
  }
  if (InRange(nCamera, 22, 24) || InRange(nCamera, 26, 29) || InRange(nCamera, 32, 40) || InRange(nCamera, 48, 50) ||
      nCamera == 62) {
    const int32_t nPass = m_pCamera ? m_pCamera->GetActivePassNumber() : -1;
    const int32_t nClass = m_pCamera ? m_pWorld->GetPassViewClass(nPass) : 0;
    // For these pass-driven cameras the class of the running pass decides: 1 gives 3, 2 gives 4, 3
    // gives 1, and any other gives 0.
    m_nDisplayState = nClass == 1 ? 3 : nClass == 2 ? 4 : nClass == 3 ? 1 : 0;
  } else if (nCamera == 57) {
    m_nDisplayState = 6;
  } else if (nCamera == 58) {
    m_nDisplayState = 5;
  } else {
    m_nDisplayState = 1;
  }
}

// Picks the normal camera for the current aircraft, mode and view choice. The argument holds three
// transition kinds, for choices 0, 1 and 2 in that order; null means cuts in most branches, though
// some use a fixed kind. Without a player nothing changes.
void COrv7CameraGameDirector::SelectBaseCamera(const int32_t* pTransitions) {
  const int32_t t3 = pTransitions ? pTransitions[0] : 0;
  const int32_t tc = pTransitions ? pTransitions[1] : 0;
  const int32_t th = pTransitions ? pTransitions[2] : 0;
  COrv7ObjBase* pPlayer = m_pWorld->GetPlayer();
  if (!pPlayer) return;
  int32_t nChoice = GetViewChoice();
  if (m_bForceCockpitOnce) {
    nChoice = 1;
    // Used up by this call, so the forced cockpit view applies to one selection only and the
    // stored setting is left as it was.
    m_bForceCockpitOnce = 0;
  }
  m_nClassifiedKind = nChoice;
  const int32_t nByChoice[3] = {t3, tc, th};
  // With transitions {11, 7, 7}, choice 0 takes 11 and choice 2 takes 7. A choice outside 0 to 2
  // is treated as 0 here and for the camera number.
  const int32_t nT = nByChoice[InRange(nChoice, 0, 2) ? nChoice : 0];
  if (!m_pWorld->IsPilotMission()) {
    if (m_pWorld->GetGunnerPlayType() == 5) {
      if (m_pWorld->GetSightFlag()) {
        const int32_t w = m_pWorld->GetSelectedWeaponSlot();
        SwitchCamera(w == 1 ? 73 : w == 2 ? 72 : 74, 0, false);
      } else {
        SwitchCamera(71, 0, false);
      }
    } else {
      SwitchCamera(69, t3, false);
    }
    return;
  }
  const int32_t nCategory = m_pWorld->GetAircraftCategory();
  const int32_t nPlain = InRange(nChoice, 0, 2) ? nChoice : 0;
  if (nCategory == 3) {
    // The view choice is an offset into three neighbouring cameras: choice 1 gives camera 66,
    // choice 2 gives 67. The same pattern is used below for cameras 9 to 11 and 0 to 2.
    SwitchCamera(65 + nPlain, nT, false);
    return;
  }
  const bool bAsm = m_pWorld->IsInAsm();
  if (nCategory == 5) {
    if (bAsm && m_pWorld->GetPlayerObjectKind() == 3 && m_pWorld->GetDfmBombBit())
      SwitchCamera(19, 7, false);
    else if (bAsm)
      SwitchCamera(12, t3, false);
    else if (!bAsm && m_pWorld->GetPlayerObjectKind() == 3 && IsPlayerInPlay(pPlayer))
      SwitchCamera(0, t3, false);
    return;
  }
  const int32_t nDfm = m_pWorld->GetDfmBits();
  const bool bEntry = m_pWorld->GetAsmEntryFlag();
  auto SpecialOr = [&](int32_t nFallback, int32_t nFallbackTransition) {
    // After a refused switch camera 25 is not tried again, since Update still holds the refused
    // flag when it asks for a replacement. SwitchCamera clears the flag, so it must be tested
    // first.
    if (!m_bSwitchRefused && IsSpecialWeaponViewAvailable())
      SwitchCamera(25, pTransitions ? t3 : 7, false);
    else
      SwitchCamera(nFallback, nFallbackTransition, false);
  };
  // Bit 4 counts only while 0x40 is clear. For example 6 selects cameras 9 to 11, while 0x46 falls
  // through to the next test because bit 2 is set. The sign test comes first, as -1 means that
  // there are no bits at all.
  if (nDfm >= 0 && (nDfm & 4) && !(nDfm & 0x40)) {
    SwitchCamera(9 + nPlain, nT, false);
  } else if (nDfm >= 0 && (nDfm & 3)) {
    if (nPlain == 1)
      SwitchCamera(4, tc, false);
    else if (nPlain == 2)
      SwitchCamera(5, th, false);
    else if (m_eventContext.gunViewByte)
      SwitchCamera(54, 7, false);
    else if (!m_bSwitchRefused && IsSpecialWeaponViewAvailable())
      SwitchCamera(25, pTransitions ? t3 : 7, false);
    else if (bEntry)
      SwitchCamera(3, 17, false);
    else
      SwitchCamera(3, m_nEffectiveView == 1 ? 11 : t3, false);
  } else if (!bAsm) {
    SwitchCamera(nPlain, nT, false);
  } else if (m_eventContext.takeoffPass != -1 && nPlain == 0) {
    // A pending takeoff pass keeps the outside view on camera 0; the two inside choices are not
    // affected.
    SwitchCamera(0, t3, false);
  } else if (nPlain == 1) {
    SwitchCamera(13, tc, false);
  } else if (nPlain == 2) {
    SwitchCamera(14, th, false);
  } else {
    SpecialOr(bEntry ? 21 : 12, bEntry ? 7 : t3);
  }
}

// Starts the mission view. Camera 64 is cut in first, so that the next switch has something to
// blend from. Most paths then show a temporary view, save the wanted one and start a timer; when
// that runs out, ClassifyView changes to the saved view. When the start camera is skipped, the
// base camera is selected directly.
void COrv7CameraGameDirector::ResetToBaseCamera() {
  m_bForceCockpitOnce = 0;
  const int32_t nMission = m_pWorld->GetMissionNumber();
  const bool bRule4 = m_pWorld->GetGameRule() == 4;
  // This writes the player's setting and does not just override it for the moment, so it has to
  // come before the choice is read below.
  if (nMission == 3) SetViewChoice(1);
  if (nMission == 17 && bRule4) m_pWorld->SelectWeaponSlot(0);
  m_nEffectiveView = GetViewChoice();
  if (m_pWorld->SkipsStartCamera()) {
    SelectBaseCamera(nullptr);
    m_pWorld->TellViewMode(m_nEffectiveView);
    return;
  }
  const int32_t nCategory = m_pWorld->GetAircraftCategory();
  SwitchCamera(64, 0, false);
  if (InRange(nCategory, 0, 3) && m_pWorld->GetDdStartView() == 1) {
    // The wanted view is saved before the effective one is overwritten with the view on screen.
    // ClassifyView needs both: the saved one as its goal and the effective one to choose the
    // transition.
    m_nSavedViewChoice = m_nEffectiveView;
    m_nEffectiveView = 1;
    SwitchCamera(nCategory == 3 ? 66 : 1, nMission == 19 && bRule4 ? 0 : 5, false);
    m_pWorld->TellViewMode(1);
    if (nMission == 17 && bRule4) {
      m_fDelayedSwitchTimer = 4.5f;
      m_bForceCockpitOnce = 1;
    } else {
      m_fDelayedSwitchTimer = 1.0f;
    }
    return;
  }
  if (InRange(nCategory, 0, 2)) {
    m_nSavedViewChoice = m_nEffectiveView;
    m_nEffectiveView = 0;
    SwitchCamera(0, 7, false);
    m_pWorld->TellViewMode(0);
    m_fDelayedSwitchTimer = 1.0f;
    return;
  }
  if (nCategory == 4) {
    SwitchCamera(69, 5, false);
    return;
  }
  const int32_t an[3] = {7, 7, 7};
  SelectBaseCamera(an);
  m_pWorld->TellViewMode(m_nEffectiveView);
}

// ---- the frame ----

int32_t COrv7CameraGameDirector::GetPendingEventCamera() {
  static constexpr int32_t kHead[] = {58, 55, 52, 53, 51, 56, 32, 33, 40, 24, 28, 30, 27};
  static constexpr int32_t kMiddle[] = {44, 45, 46, 41, 42, 43, 47, 48, 57, 2, 12, 13, 4, 6, 8, 3, 14, 5, 7, 9, 36};
  static constexpr int32_t kTail[] = {1, 10, 11, 38, 39, 35, 26, 15};
  static constexpr int32_t kLast[] = {19, 21, 23, 22, 49, 50, 54, 59, 31};
  for (int32_t e : kHead)
    if (m_abEventFlags[e]) return e;
  if (m_pWorld->GetAircraftCategory() == 5 && m_pWorld->GetSelectedWeaponKind() == 16) {
    if (m_abEventFlags[29] && m_eventContext.bombCameraArmed) {
      // Event 29 is accepted once per arming. This makes the query change state, so call it only
      // when its result will be acted on.
      m_eventContext.bombCameraArmed = 0;
      return 29;
    }
    if (m_abEventFlags[37]) return 37;
  }
  for (int32_t e : kMiddle)
    if (m_abEventFlags[e]) return e;
  // Camera 41 ignores event 0, and the search goes on with the lower priorities.
  if (m_abEventFlags[0] && GetCameraNumber() != 41) return 0;
  for (int32_t e : kTail)
    if (m_abEventFlags[e]) return e;
  const bool bSpecial = (m_abEventFlags[18] || m_abEventFlags[20]) && IsSpecialWeaponViewAvailable();
  if (bSpecial && m_abEventFlags[18]) return 18;
  if (bSpecial && m_abEventFlags[20]) return 20;
  for (int32_t e : kLast)
    if (m_abEventFlags[e]) return e;
  // The gun event waits while a follow-up event is still to come, so it cannot take the place of a
  // planned sequence.
  if (m_abEventFlags[16] && (m_nFollowUpEvent < 0 || m_nFollowUpEvent >= kEventCount)) return 16;
  if (m_abEventFlags[17]) return 17;
  return -1;
}

void COrv7CameraGameDirector::UpdateEventTriggers(float) {
  const GameInputRecord* pInput = m_pWorld->GetInput();
  const uint32_t uPressed = pInput ? pInput->uPressed : 0;
  const int32_t nCamera = GetCameraNumber();
  // Cameras 32 to 35 can be skipped only after more than half of the pass has run, and only if the
  // pass permits it.
  if (InRange(nCamera, 32, 35) && (uPressed & 0x400) && m_pCamera && m_pCamera->GetPassProgress() > 0.5f &&
      m_pWorld->PassAllowsSkip(m_pCamera->GetActivePassNumber()))
    RaiseEvent(31);
  if (m_pWorld->GetPlayer() && m_bFreeLookAllowed && m_eventContext.oneshotFinished && (uPressed & 0x4000) &&
      !(m_pWorld->GetPlayerCameraWord() & 0x20))
    RaiseEvent(15);
}

// Called while the gun fires. It refills the hold time and adds up the firing time, so a short
// burst raises nothing. Once the delay is exceeded, event 16 is raised on every call, not just
// once.
void COrv7CameraGameDirector::OnGunFiring(float fDelta) {
  m_fGunHoldTime = ParameterValue(812, 0.5f);
  m_fGunFiringTime += fDelta;
  const float fDelay = ParameterValue(160, 0.5f);
  if (m_fGunFiringTime > fDelay) RaiseEvent(16);
}

// Counts the hold time down before raising event 17, so a brief pause between bursts does not drop
// the gun view. The firing time restarts from zero at once.
void COrv7CameraGameDirector::OnGunIdle(float fDelta) {
  m_fGunFiringTime = 0.0f;
  m_fGunHoldTime -= fDelta;
  if (m_fGunHoldTime < 0.0f) RaiseEvent(17);
}

// Turns the most important pending event into a switch. The reaction depends on the current
// camera: kind 0 goes to a fixed camera, kind 2 asks a callback, and the others return to the base
// camera. Cameras 57 and 63 ignore events entirely.
void COrv7CameraGameDirector::ProcessEvent() {
  const int32_t nCurrent = GetCameraNumber();
  if (nCurrent == 63 || nCurrent == 57) return;
  const int32_t nEvent = GetPendingEventCamera();
  if (nEvent == -1 || nCurrent == -1) return;
  CameraEventRecord record;
  // Recorded before anything changes, so the record reflects the state that led to the event.
  // Playback does not record, or it would add its own events to the replay.
  if (!m_pWorld->IsReplayPlayback() && BuildCameraEventRecord(*this, nEvent, &record))
    COrv7ReplayStore::RecordDirectorEvent(&record, sizeof(record));
  // A copy, because the callback and the rules below change fields that must stay as they are in
  // the table.
  CameraEventEntry entry = m_aTable[nCurrent][nEvent];
  if (entry.kind == 2) {
    int32_t nCamera = entry.targetCamera, nTransition = -1, nFollowUp = entry.followUpEvent;
    // The transition starts at -1, so a callback that does not set it, or a missing callback,
    // means no reaction. Otherwise the result is handled as kind 0.
    if (entry.callback) entry.callback(this, &nCamera, &nTransition, &nFollowUp);
    entry.targetCamera = nCamera;
    entry.transition[0] = nTransition;
    entry.followUpEvent = nFollowUp;
    entry.kind = 0;
  }
  if (entry.transition[0] == -1) {
    // Event 59 reports that a camera has finished its work, so it needs a way out even when the
    // table has no reaction for it.
    if (nEvent == 59) SelectBaseCamera(nullptr);
    return;
  }
  const int32_t nChoice = GetViewChoice();
  const int32_t nPass = m_pCamera ? m_pCamera->GetActivePassNumber() : -1;
  bool bSkipOverride = false;
  if (nChoice != 0) {
    if (nEvent == 27) {
      if (IsPassInterior(GetFirstFocusPass(*this), nChoice)) {
        entry.kind = 0;
        entry.targetCamera = 27;
        entry.transition[0] = 0;
      }
    } else if (IsPassInterior(nPass, nChoice)) {
      // When the pass on screen already shows the inside, going to the cockpit is a cut. The
      // override is skipped as well, since it could put a transition back.
      entry.transition[1] = 0;
      bSkipOverride = true;
    }
  }
  float fTransitionTime = -1.0f;
  if (entry.kind == 0) {
    SwitchCamera(entry.targetCamera, entry.transition[0], false);
    m_nFollowUpEvent = entry.followUpEvent;
  } else {
    if (entry.kind == 3) {
      if (!bSkipOverride && m_pCamera)
        m_pCamera->OverridePassKinds(&entry.transition[0], &entry.transition[1], &entry.transition[2]);
      // Uses the pass number read before the switch, so the time belongs to the camera being left.
      fTransitionTime = m_pWorld->GetPassBlendTime(nPass);
    }
    SelectBaseCamera(entry.transition);
  }
  if (m_pTransition) {
    // The duration comes from the first source that gives a value of 0 or more: the pass being
    // left for kind 3, the focus pass for camera 39, then the new camera's pass. If all fail, the
    // transition keeps its own length.
    float fDuration = fTransitionTime;
    if (fDuration < 0.0f && entry.kind == 0 && entry.targetCamera == 39 && !GetFocusPassBlendTime(&fDuration))
      fDuration = -1.0f;
    if (fDuration < 0.0f && m_pCamera) {
      const int32_t nNewPass = m_pCamera->GetActivePassNumber();
      if (nNewPass != -1 && nNewPass != 0) fDuration = m_pWorld->GetPassBlendTime(nNewPass);
    }
    if (fDuration >= 0.0f) m_pTransition->SetDuration(fDuration);
  }
}

// Measures how far the modifiers turned the view. For an unchanged rigid rotation both sums are 0,
// because its columns are perpendicular.
void COrv7CameraGameDirector::ComputeShakeOffset(const CameraView& before) {
  // Third row of inverse(before) x after for rigid rows: sum over k of before[k].z x after[k].
  const zylib::Matrix34& a = before.m_locator.m_mtxRotation;
  const zylib::Matrix34& b = m_view.m_locator.m_mtxRotation;
  float x = 0.0f, y = 0.0f;
  for (int32_t k = 0; k < 3; ++k) {
    x += a.row[k].z * b.row[k].x;
    y += a.row[k].z * b.row[k].y;
  }
  // A broken matrix must not spread NaN or infinity to the users of the offset, so such values
  // become 0.
  m_afShakeOffset[0] = std::isfinite(x) ? x : 0.0f;
  m_afShakeOffset[1] = std::isfinite(y) ? y : 0.0f;
}

// Slot order is priority: a non-additive modifier that is still active suppresses all later slots.
// The state is tested after Apply, so one that ends in this frame no longer suppresses the others.
// Suppressed modifiers are still called and can keep their own timing.
void COrv7CameraGameDirector::ApplyModifiers(float fDelta) {
  bool bSuppress = false;
  for (COrv7CameraModifier* p : m_apModifiers) {
    if (!p) continue;
    p->Apply(fDelta, bSuppress, &m_view);
    if (p->additive == 0 && p->state != COrv7CameraModifier::kIdle) bSuppress = true;
  }
}

// Runs one frame in a fixed order: events and switching, cameras, blend, modifiers, sight queries,
// classification and post effects. Events raised after the flags are cleared in the middle are
// handled in the next call.
void COrv7CameraGameDirector::Update(float fDelta) {
  ++m_nUpdates;
  const int32_t nType = m_pWorld->GetGameModeType();
  if (nType != 5) {
    m_viewParameters = m_view.m_lens;
    WatchCameraOption();
  } else {
    const int32_t nCurrent = GetCameraNumber();
    // Mode 5 runs the full update only if the current camera is 59 or its reaction to event 54
    // leads there. Otherwise only modifier 4 runs and the view stays frozen. The range test keeps
    // -1 from indexing the table.
    const bool bPauseCamera = nCurrent == 59 || (nCurrent >= 0 && m_aTable[nCurrent][54].targetCamera == 59);
    if (!bPauseCamera) {
      if (m_apModifiers[4]) m_apModifiers[4]->Apply(fDelta, false, &m_view);
      return;
    }
  }
  m_bSkipNextInitialize = 0;
  m_focus.Update(GetStepDelta(), this);
  m_eventContext.Update(fDelta);
  m_followSet.Tick(fDelta);
  const COrv7CameraModifier* pGameOver = m_apModifiers[3];
  m_bFreeLookAllowed =
      (pGameOver && pGameOver->state != COrv7CameraModifier::kIdle) || m_focus.state == CameraFocus::kFocusing ? 0 : 1;
  m_bFreeLookActive = m_bFreeLookAllowed && m_pWorld->GetPlayer() && !m_pWorld->TestPlayerCameraFlag() ? 1 : 0;
  UpdateEventTriggers(fDelta);
  ProcessEvent();
  if (m_bSwitchRefused) {
    // The refused flag stays set during this call, so that the base selection avoids the special
    // weapon camera, and is cleared afterwards.
    SelectBaseCamera(nullptr);
    m_bSwitchRefused = 0;
  }
  if (m_followSet.IsTimedOut()) {
    m_followSet.Clear();
    SelectBaseCamera(nullptr);
  }
  for (uint8_t& b : m_abEventFlags) b = 0;
  // Without a current camera (no player at Initialize) the last view stays.
  if (!m_pCamera) return;
  const GameInputRecord* pInput = m_pWorld->GetInput();
  m_pCamera->HandleInput(fDelta, pInput, m_bFreeLookActive, m_bFreeLookAllowed);
  // The flags have already been cleared, so event 59 survives until the next Update.
  if (m_pCamera->Update(fDelta) == 1) RaiseEvent(59);
  if (m_pAuxiliaryCamera) {
    m_pAuxiliaryCamera->HandleInput(fDelta, pInput, m_bFreeLookActive, false);
    m_pAuxiliaryCamera->Update(fDelta);
    m_auxiliaryView.FromCamera(*m_pAuxiliaryCamera);
  }
  if (m_pCloneCamera) {
    m_pCloneCamera->HandleInput(fDelta, pInput, m_bFreeLookActive, false);
    m_pCloneCamera->Update(fDelta);
    m_cloneView.FromCamera(*m_pCloneCamera);
  }
  // Saved before the view is overwritten, which makes it the position of the previous frame.
  m_vLastCameraPosition = m_view.GetWorldPosition();
  m_vLastCameraPosition.w = 1.0f;
  m_view.FromCamera(*m_pCamera);
  if (GetCameraNumber() == 63) return;
  if (m_pTransition) {
    bool bDone = true;
    if (m_pBlendCamera) {
      m_pBlendCamera->Update(fDelta);
      // The target is copied because m_view also receives the blended result.
      const CameraView to = m_view;
      bDone = m_pTransition->Step(fDelta, m_pBlendCamera->GetView(), to, &m_view);
    }
    if (bDone) {
      // Without a follow-up event the blend camera goes at once, while the transition is retired
      // and deleted only when its timer of 1 runs out. With a follow-up, both are kept for now, so
      // the switch made by that event can blend on from the current picture.
      if (m_nFollowUpEvent == -1 || m_nFollowUpEvent > 59) {
        delete m_pBlendCamera;
        m_pBlendCamera = nullptr;
        delete m_pRetiredTransition;
        m_pRetiredTransition = m_pTransition;
        m_fRetiredTimer = 1.0f;
        m_pTransition = nullptr;
      } else {
        RaiseEvent(m_nFollowUpEvent);
        m_nFollowUpEvent = -1;
      }
    }
  } else if (m_nFollowUpEvent >= 0 && m_nFollowUpEvent < kEventCount) {
    RaiseEvent(m_nFollowUpEvent);
    m_nFollowUpEvent = -1;
  }
  m_fRetiredTimer -= fDelta;
  if (m_fRetiredTimer < 0.0f && m_pRetiredTransition) {
    delete m_pRetiredTransition;
    m_pRetiredTransition = nullptr;
  }
  const CameraView before = m_view;
  if (nType != 5) {
    // The blended view before any modifier, for users who need it without shake or look offsets.
    m_rawView = m_view;
    ApplyModifiers(fDelta);
  }
  ComputeShakeOffset(before);
  CameraSightFrame frame;
  frame.pView = &m_view;
  frame.pPlayer = m_pWorld->GetPlayer();
  frame.nActivePass = m_pCamera->GetActivePassNumber();
  frame.nLookMode = frame.nActivePass == -1 ? 1 : 0;
  frame.nCameraNumber = GetCameraNumber();
  frame.bTransitionRunning = m_pTransition != nullptr;
  frame.fDelta = fDelta;
  // The queries use the finished view of this frame; LateUpdate applies their results to it.
  m_lineOfSight.IssueLineOfSightQueries(frame);
  // May switch cameras when the delayed timer runs out. The view of this frame is already built,
  // so the new camera first shows in the next one.
  ClassifyView(fDelta);
  UpdatePostEffects();
  if (m_eventContext.holdByte) {
    m_view.m_flags.bTimeScale = 1;
    m_view.m_flags.fTimeScale = ParameterValue(492, 1.0f);
  }
  // Comes after the hold above, so online play never has its time scaled.
  if (m_pWorld->IsOnline()) m_view.m_flags.bTimeScale = 0;
}

// The frame data is built afresh, because ClassifyView may have replaced the camera or transition
// since the queries were issued.
void COrv7CameraGameDirector::LateUpdate(float fDelta) {
  ++m_nLateUpdates;
  if (!m_pCamera) return;
  CameraSightFrame frame;
  frame.pView = &m_view;
  frame.pPlayer = m_pWorld->GetPlayer();
  frame.nActivePass = m_pCamera->GetActivePassNumber();
  frame.nLookMode = frame.nActivePass == -1 ? 1 : 0;
  frame.nCameraNumber = GetCameraNumber();
  frame.bTransitionRunning = m_pTransition != nullptr;
  frame.fDelta = fDelta;
  m_lineOfSight.ApplyLineOfSight(frame);
}

// True means that the inside view may stay. Without a player in play, cameras other than 49 and 50
// are not measured and count as inside, as they do when there is no cockpit point. Squared
// distances are compared, which avoids a square root.
bool COrv7CameraGameDirector::IsInsideViewContainment(int32_t nView, const COrv7ObjBase* pPlayer, int32_t nCamera) {
  if (!IsPlayerInPlay(pPlayer) && nCamera != 49 && nCamera != 50) return true;
  zylib::Vector4 point;
  if (!m_pWorld->GetPlayerPassPosition(&point)) return true;
  const zylib::Vector4 v = m_view.GetWorldPosition();
  const float dx = v.x - point.x, dy = v.y - point.y, dz = v.z - point.z;
  const float fDistance = m_pWorld->GetContainmentDistance(nView);
  return dx * dx + dy * dy + dz * dz <= fDistance * fDistance;
}

// Finishes a delayed start view, then works out which view the frame counts as: 0 outside, 1
// cockpit, 2 HUD. The world is told only when the result differs from the one before.
void COrv7CameraGameDirector::ClassifyView(float fDelta) {
  if (m_fDelayedSwitchTimer > 0.0f) {
    m_fDelayedSwitchTimer -= fDelta;
    // While the delay runs the classification is left alone, so the temporary view set by
    // ResetToBaseCamera stays in force. A timer of 1 with steps of 0.25 passes 0 on the fifth
    // call.
    if (m_fDelayedSwitchTimer >= 0.0f) return;
    m_fDelayedSwitchTimer = 0.0f;
    const int32_t nCategory = m_pWorld->GetAircraftCategory();
    if (nCategory == 3) {
      if (m_nSavedViewChoice == 0) SwitchCamera(65, 11, false);
      else if (m_nSavedViewChoice == 2) SwitchCamera(67, 4, false);
    } else if (m_pWorld->GetDfmBits() >= 0 && (m_pWorld->GetPlayerModeWord() & 0x10)) {
      m_nEffectiveView = m_nSavedViewChoice;
      const int32_t an[3] = {11, 7, 7};
      SelectBaseCamera(an);
      // Set back to the view that was last reported, so the comparison with nBefore below notices
      // the change and the world is told.
      m_nEffectiveView = 1;
    } else if (m_nEffectiveView != 0) {
      if (m_nSavedViewChoice == 0) SwitchCamera(0, 11, false);
      else if (m_nSavedViewChoice == 2) SwitchCamera(2, 4, false);
      m_nEffectiveView = 1;
    } else {
      if (m_nSavedViewChoice == 1) SwitchCamera(1, 12, false);
      else if (m_nSavedViewChoice == 2) SwitchCamera(2, 14, false);
      m_nEffectiveView = 0;
    }
  }
  const int32_t nBefore = m_nEffectiveView;
  m_nClassifiedKind = -1;
  COrv7ObjBase* pPlayer = m_pWorld->GetPlayer();
  if (!pPlayer) return;
  static constexpr int32_t kCockpit[] = {1, 4, 7, 10, 13, 16, 28, 30, 34, 37, 43, 46, 49, 52, 55, 66};
  static constexpr int32_t kHud[] = {2, 5, 8, 11, 14, 17, 29, 31, 35, 38, 44, 47, 50, 53, 56, 67};
  const int32_t nCategory = m_pWorld->GetAircraftCategory();
  const int32_t nCamera = GetCameraNumber();
  int32_t nView = 0;
  bool bMarkCockpit = false;
  bool bContainmentTest = true;
  if (nCategory == 4 || nCategory == 5) {
    nView = 0;
  } else if (nCategory == 6) {
    nView = InRange(nCamera, 72, 74) ? 2 : 0;
  } else if (IsViewChangeTransitionRunning()) {
    const auto* pChange = dynamic_cast<const COrv7CameraTransition_ChangeView*>(m_pTransition);
    const int32_t nVariant = pChange ? pChange->m_nVariant : 0;
    // During a view change the transition's variant decides, not the camera number: 2 and 3 count
    // as HUD, all others as cockpit.
    nView = (nVariant == 2 || nVariant == 3) ? 2 : 1;
    bMarkCockpit = nView == 1;
  } else {
    for (int32_t c : kCockpit)
      if (c == nCamera) nView = m_nClassifiedKind = 1;
    for (int32_t c : kHud)
      if (c == nCamera) {
        // While the hold timer runs, a HUD camera still counts as cockpit.
        nView = m_fHudHoldTimer > 0.0f ? 1 : 2;
        m_nClassifiedKind = nView;
      }
    if (nCamera == 26 && m_pBlendCamera) {
      const int32_t nTarget = m_pBlendCamera->GetTargetCameraNumber();
      // Camera 26 takes the view of the camera its blend leads to, so 4 and 13 give cockpit, and 5
      // and 14 give HUD. The distance test does not apply to it.
      nView = (nTarget == 4 || nTarget == 13) ? 1 : (nTarget == 5 || nTarget == 14) ? 2 : 0;
      bContainmentTest = false;
    } else if (nCamera == 26) {
      nView = 0;
    }
    if (nCamera == 39 && m_pCamera) {
      const int32_t nPass = m_pCamera->GetActivePassNumber();
      // These two passes carry on from an inside view, so the earlier result is kept instead of
      // dropping to 0.
      if ((nPass == 206 || nPass == 207) && (nBefore == 1 || nBefore == 2)) nView = nBefore;
    }
    // Too far from the cockpit point, the frame counts as outside. m_nClassifiedKind was set
    // earlier and keeps the value of the camera number, so the two can differ.
    if (nView != 0 && bContainmentTest && !IsInsideViewContainment(nView, pPlayer, nCamera)) nView = 0;
  }
  m_nEffectiveView = nView;
  if (m_nClassifiedKind == -1) m_nClassifiedKind = nView;
  if (nView != nBefore) m_pWorld->TellViewMode(nView);
  m_nViewKind = bMarkCockpit ? 1 : nView;
  m_fHudHoldTimer = m_fHudHoldTimer > fDelta ? m_fHudHoldTimer - fDelta : 0.0f;
}

}  // namespace ORV

namespace ORV {

// Raises event 16 only on the step that crosses the limit. With a limit of 2, going from 1.5 to
// 2.5 raises it and going on to 3.5 does not.
void COrv7CameraGameDirector::StepInFlightTimer(float fDelta) {
  const bool bBefore = m_fInFlightTimer > m_fInFlightLimit;
  m_fInFlightTimer += fDelta;
  if (!bBefore && m_fInFlightTimer > m_fInFlightLimit) RaiseEvent(16);
}

// The counterpart that counts down: event 17 is raised once, when the timer first drops below 0.
// Reaching exactly 0 is not enough.
void COrv7CameraGameDirector::StepOnGroundTimer(float fDelta) {
  const bool bBefore = m_fOnGroundTimer < 0.0f;
  m_fOnGroundTimer -= fDelta;
  if (!bBefore && m_fOnGroundTimer < 0.0f) RaiseEvent(17);
}

// Only notes the request and counts it; the current camera is not switched. The last two
// parameters and the record pointer are ignored.
void COrv7CameraGameDirector::StartCameraRequest(int32_t nCamera, int32_t nParameter, int32_t, int32_t,
                                                 const void*) {
  ++m_nCameraRequests;
  m_nLastRequestedCamera = nCamera;
  m_nLastRequestParameter = nParameter;
}

void COrv7CameraGameDirector::SelectDefaultView() { ++m_nDefaultViewSelections; }
void COrv7CameraGameDirector::StartEventRecord(const void* pRecord) {
  if (pRecord) ++m_nStartedRecords;
}
void COrv7CameraGameDirector::TriggerNamedPass(const char* pszName, int32_t, float, int32_t) {
  if (pszName) ++m_nNamedPassTriggers;
}

}  // namespace ORV
