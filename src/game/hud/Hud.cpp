/*
 * Runs the in-mission HUD through one installed instance and two file-level models. Update settles
 * the frame's subtitle, has UpdateMode choose a mode number, and steps the parts that mode allows;
 * Draw and DrawOverlay later read the same number to choose what appears. RegisterRenderingEvents
 * places both draw calls in render-pass slots, and the destructor takes out those that still point
 * at the dying HUD. Lower libraries reach the HUD through a table of callbacks installed during
 * static initialisation, each of which looks up the current instance when called.
 */
#include "game/hud/Hud.h"

#include <cmath>
#include <new>

#include "app/info/InfoTables.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraManager.h"
#include "ui/HudRenderer.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/unit/UnitManager.h"
#include "render/RenderPass.h"
#include "save/Property.h"

namespace {

using Event = COrv7RenderingEvent<COrv7Hud>;
// RegisterRenderingEvents constructs the event inside the slot with placement new, which checks
// neither size nor alignment, so both are checked here.
static_assert(sizeof(Event) <= kRenderingEventStorage, "the HUD's rendering event must fit a render-pass slot");
static_assert(alignof(Event) <= 16, "the HUD's rendering event must fit a render-pass slot's alignment");

int32_t s_nRadarSteps = 0;
float s_fRadarDelta = 0.0f;
COrv7Hud* s_pInstance = nullptr;
// The models belong to the file and not to one HUD object: Load, AdoptModels and the destructor of
// whichever HUD dies delete them.
ORV::COrv7Actor* s_pModelA = nullptr;
ORV::COrv7Actor* s_pModelB = nullptr;

constexpr uint32_t kPausedObject = 246;

// Gives null when the package or the sub-package is absent, so callers must accept a HUD without
// models. A built actor belongs to the caller.
ORV::COrv7Actor* BuildModel(const ORV::COrv7Resource* pPackage, ORV::COrv7ResourceManager* pGroup, int32_t nSub) {
  if (!pPackage) return nullptr;
  const void* pSub = ORV::COrv7ActorBuilder::GetSubPackage(pPackage, nSub);
  return pSub ? ORV::COrv7ActorBuilder::CreateActorFromModelSets(pSub, 0x98, pGroup) : nullptr;
}

int32_t CurrentPlayType() {
  const int32_t nKey = GetCurrentMissionKey(COrv7Property::GetInstance());
  return ORV::COrv7MissionInformation::GetInstance().GetPlayType(nKey);
}

}  // namespace

COrv7Hud* COrv7Hud::GetInstance() { return s_pInstance; }
// Replaces the pointer without deleting the HUD that was installed; that one stays with its owner.
void COrv7Hud::SetInstance(COrv7Hud* pHud) { s_pInstance = pHud; }
ORV::COrv7Actor* COrv7Hud::GetModelA() { return s_pModelA; }
ORV::COrv7Actor* COrv7Hud::GetModelB() { return s_pModelB; }

void COrv7Hud::AdoptModels(ORV::COrv7Actor* pA, ORV::COrv7Actor* pB) {
  // A model handed in again for the same place is kept, since deleting it would leave the stored
  // pointer dangling.
  if (pA != s_pModelA) delete s_pModelA;
  if (pB != s_pModelB) delete s_pModelB;
  s_pModelA = pA;
  s_pModelB = pB;
}

// The old pointer is overwritten without a delete, so Destroy must come before a second Create.
void COrv7Hud::Create() { s_pInstance = new (std::nothrow) COrv7Hud(); }

void COrv7Hud::Destroy() {
  if (s_pInstance) delete s_pInstance;
  s_pInstance = nullptr;
}

// m_parameter is declared before m_common, so it is already constructed when it is passed on. Keep
// that order of declaration.
COrv7Hud::COrv7Hud() : m_common(m_parameter) {}

COrv7Hud::~COrv7Hud() {
  delete s_pModelA;
  delete s_pModelB;
  s_pModelA = s_pModelB = nullptr;
  m_parameter.Finalize();
  m_common.Unload();
  // A HUD that leaves while its events sit in the render pass takes them along.
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    for (uint32_t nSlot : {kDrawSlot, kOverlaySlot}) {
      // Another HUD's event may occupy the slot, so only one whose target is this object is reset.
      // An empty or foreign slot makes the cast null and is left alone.
      if (const auto* p = dynamic_cast<const Event*>(pPass->PeekEvent(nSlot)); p && p->GetTarget() == this) {
        pPass->ResetEvent(nSlot);
      }
    }
  }
  // A HUD that was never installed must not clear the pointer to the one that is.
  if (s_pInstance == this) s_pInstance = nullptr;
}

// May be called again: the old models are deleted before new ones are built. When the resource
// group or the package is not found, both models end up null and the parts still load.
void COrv7Hud::Load() {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
  // The current mission's package, as the framework finds it.
  const int32_t nMission = GetCurrentMissionKey(COrv7Property::GetInstance());
  const uint32_t uDpl = ORV::COrv7MissionInformation::GetInstance().GetField2C(nMission);
  const ORV::COrv7Resource* pPackage = pGroup ? pGroup->FindResource(ORV::MakeDplResourceKey(uDpl), true) : nullptr;
  delete s_pModelA;
  delete s_pModelB;
  s_pModelA = BuildModel(pPackage, pGroup, 11);
  s_pModelB = BuildModel(pPackage, pGroup, 15);
  m_parameter.Initialize();
  m_common.Load();
  m_flight.Load();
  m_gunner.Load();
}

void COrv7Hud::Start() {
  m_parameter.Clear();
  m_common.Reset();
  m_flight.Reset();
  m_gunner.Reset();
  // Mode 1 makes both draw paths return at once, so nothing appears until an Update has chosen a
  // real mode.
  m_nMode = 1;
}

// Lighter than Start: the gunner part and the mode number are left as they are, and the common
// part resets only its container.
void COrv7Hud::Restart() {
  m_parameter.ClearForRetry();
  m_common.ResetContainer();
  m_flight.Reset();
}

// Chooses the mode by priority. The phase sets a first value, later tests overwrite it or return
// at once, and the camera and tips are consulted only while it is still 0. Without a mission state
// the phase counts as 0, which gives mode 1.
void COrv7Hud::UpdateMode() {
  m_nMode = 0;
  const COrv7MissionState* pState = g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
  const int32_t n = pState ? pState->m_nPhase : 0;
  const bool bSuspend = pState && pState->IsInTimedHold();
  const bool bStartWait = pState && pState->IsInStartWait();
  // Phase 2 keeps mode 0, as does phase 5 during a timed hold, which leaves the choice to the
  // later tests.
  if (n == 2) {
  } else if (n == 5) {
    if (!bSuspend) m_nMode = 2;
  } else {
    m_nMode = 1;
  }
  if (COrv7PlayMode::IsOnline() && ORV::IsOnlinePlay()) {
    m_nMode = 7;
    return;
  }
  const COrv7MissionControl* pControl = pState ? pState->GetMissionControl() : nullptr;
  if (pControl && pControl->GetTimer(5).IsRunning()) {
    m_nMode = 6;
    return;
  }
  // This value is provisional: the checks below may still replace it. Mode 4 can come out here
  // only when the mode is online but IsOnlinePlay is false, since the earlier test has returned
  // otherwise.
  if (pState && (pState->m_uFlags & 0x4u)) {
    m_nMode = (COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline()) ? 4 : 3;
  }
  if (bSuspend && m_parameter.TestFlag(COrv7HudParameter::kFlagMissileCamera)) {
    m_nMode = 8;
    return;
  }
  // The order matters, as the later line wins: phase 6 during a start wait gives mode 5, not 4.
  if (bStartWait) m_nMode = 4;
  if (n == 6) m_nMode = 5;
  if (m_nMode != 0) return;
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* pDirector = pCameras ? pCameras->GetCurrentDirector() : nullptr;
  // A missing director counts as state 1, which has no case and so keeps mode 0, the full view.
  switch (pDirector ? pDirector->m_nDisplayState : 1) {
    case 0: m_nMode = 9; break;
    case 2: case 6: m_nMode = 10; break;
    case 3: m_nMode = 11; break;
    case 4: m_nMode = 12; break;
    case 5: m_nMode = 13; break;
    default: break;
  }
  if (m_nMode != 0) return;
  // The opening flag is tested first, so with both tips flags set the mode is 14.
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagTipsOpening)) {
    m_nMode = 14;
  } else if (m_parameter.TestFlag(COrv7HudParameter::kFlagTipsShown)) {
    m_nMode = 10;
  }
}

void COrv7Hud::Update(float fDelta) {
  // A request lasts for one update: ShowRadioSubtitle raises both marks, this Update keeps the
  // text shown and lowers the asked mark, and the next Update hides it unless it was asked again.
  // This stands before the mode's early return so that subtitles also expire while the parts are
  // frozen.
  m_radioSubtitle.bShown = m_bRadioSubtitleAsked;
  m_bRadioSubtitleAsked = 0;
  UpdateMode();
  // These modes freeze the parts. Mode 5 is still drawn, from the state it last had.
  if (m_nMode == 1 || m_nMode == 5 || m_nMode == 7) return;
  m_parameter.Update(fDelta, m_nMode);
  m_common.Update(fDelta);
  if (COrv7PlayMode::IsPilotMission()) {
    // Modes 2 and 3 do not draw the flight part, but its radar is kept stepping.
    if (m_nMode == 2 || m_nMode == 3) {
      m_flight.UpdateRadarOnly(fDelta);
    } else {
      m_flight.Update(fDelta);
    }
  } else {
    m_gunner.Update(fDelta);
  }
}

// The events hold a pointer to this HUD, so it must stay alive while they are in the slots. A slot
// the pass does not hand out is skipped, leaving that draw unregistered.
void COrv7Hud::RegisterRenderingEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  if (void* p = pPass->GetEvent(kDrawSlot)) new (p) Event(this, &COrv7Hud::Draw);
  if (void* p = pPass->GetEvent(kOverlaySlot)) new (p) Event(this, &COrv7Hud::DrawOverlay);
}

// Resets both slots whoever their events point at, unlike the destructor, which checks the target.
void COrv7Hud::UnregisterRenderingEvents() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    pPass->ResetEvent(kDrawSlot);
    pPass->ResetEvent(kOverlaySlot);
  }
}

void COrv7Hud::RequestMessage(int32_t nId, float /*fIgnored*/) { m_common.m_display.RequestMessage(nId, 0.0f); }

void COrv7Hud::AddMissionInfo(int32_t n) { m_common.m_display.m_banner.AddNotice(n); }

void COrv7Hud::AddObjectiveInfo(int32_t nUpdate) { m_common.m_display.m_banner.AddObjectivesUpdate(nUpdate); }

// Objects of class kRadarClass go to the radar list and others to the arms handling. RemoveObject
// must split by the same test, or an object would be removed from a list it never entered.
void COrv7Hud::AddObject(const SArmsWeapon* pWeapon) {
  if (!pWeapon) return;
  if (pWeapon->nClass == kRadarClass) {
    m_flight.AddRadarObject(pWeapon);
  } else {
    m_flight.OnArmsObjectAdded(pWeapon);
  }
}

void COrv7Hud::RemoveObject(const SArmsWeapon* pWeapon) {
  if (!pWeapon) return;
  if (pWeapon->nClass == kRadarClass) {
    m_flight.RemoveRadarObject(pWeapon);
  } else {
    m_flight.OnArmsObjectRemoved(pWeapon);
  }
}

// Answers 0 only in phase 2 with flag 0x4 clear, or during a timed hold. Without a mission state
// the view counts as hidden.
int32_t COrv7Hud::IsMessageViewHidden() const {
  const COrv7MissionState* pState = g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
  if (!pState) return 1;
  if (pState->m_nPhase == 2 && (pState->m_uFlags & 0x4u) == 0) return 0;
  if (pState->IsInTimedHold()) return 0;
  return 1;
}

void COrv7Hud::Draw() {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (r) r->m_nTargetSlot = 0;
  DrawParts();
  DrawRadioSubtitle();
  // Drawn outside DrawParts and after it, so the pause object appears over the rest and also in
  // modes where DrawParts returns at once.
  if (r && m_parameter.TestFlag(COrv7HudParameter::kFlagPaused)) {
    const zylib::Vector2 centre = {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f};
    r->DrawObject(kPausedObject, centre, nullptr, 0.0f, zylib::Vector2{1.0f, 1.0f}, 1.0f, nullptr, 1, 0);
  }
}

void COrv7Hud::DrawRadioSubtitle() {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || !m_radioSubtitle.bShown) return;
  const SRadioSubtitle& s = m_radioSubtitle;
  // A text of 0 means none, so a line may appear without a speaker and the reverse.
  if (s.uSpeakerText != 0)
    r->DrawLabelText(s.uSpeakerText, zylib::Vector2{640.0f, kSubtitleSpeakerY}, s.uSpeakerArgb, 1, nullptr, 0, -1.0f,
                     true, true);
  if (s.uLineText != 0)
    r->DrawLabelText(s.uLineText, zylib::Vector2{640.0f, kSubtitleLineY}, 0xFFFFFFFFu, 1, nullptr, 0, -1.0f, true,
                     true);
}

void COrv7Hud::DrawParts() {
  if (m_nMode == 1 || m_nMode == 2 || m_nMode == 6 || m_nMode == 7) return;
  COrv7HudDisplay& display = m_common.m_display;
  // Drawn before the suppression test, so the hint stays while that flag hides the rest.
  display.DrawFocusHint();
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagDrawingSuppressed)) return;
  // This flag outranks the mode: the reticle and the target markers replace whatever the switch
  // would have drawn.
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagReticleOnly)) {
    m_flight.DrawReticleOnly();
    m_common.m_container.DrawTargetMarkers();
    return;
  }
  // Cases that return replace the flight or gunner view. Mode 14 goes on to that view but leaves
  // out the markers and the online parts, which mode 0 draws through the default case.
  switch (m_nMode) {
    case 4: case 5:
      display.DrawTipsScreen();
      return;
    case 9:
      display.m_banner.Draw(m_parameter);
      display.DrawClassTwoMessage();
      return;
    case 3: case 10:
      display.DrawClassTwoMessage();
      display.DrawTimers();
      return;
    case 11: case 12:
      m_common.m_container.DrawTargetMarkers();
      display.m_banner.Draw(m_parameter);
      display.DrawClassTwoMessage();
      return;
    case 8:
      display.DrawTutorialScreen();
      return;
    case 13:
      m_common.m_container.DrawTargetMarkers();
      display.DrawClassTwoMessage();
      display.DrawTimers();
      m_common.m_online.DrawLogAndScoreboard();
      return;
    case 14:
      break;
    default:
      m_common.DrawMarkersAndOnline();
      break;
  }
  if (COrv7PlayMode::IsPilotMission()) {
    m_flight.Draw();
  } else {
    m_gunner.Draw();
  }
  display.DrawMessages();
}

void COrv7Hud::DrawOverlay() {
  switch (m_nMode) {
    case 1: case 2: case 3: case 6: case 7: return;
    default: break;
  }
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagDrawingSuppressed)) return;
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagReticleOnly)) {
    m_flight.DrawReticleOnly();
    m_common.m_container.DrawTargetMarkers();
    return;
  }
  // Of the modes UpdateMode can set, only 0 and 14 get past this line. The reticle-only branch
  // above comes first and so also serves modes 4, 5 and 8 to 13.
  if (m_nMode >= 4 && m_nMode <= 13) return;
  if (COrv7PlayMode::IsPilotMission()) m_flight.DrawOverlay();
  // Tested on its own and not as the alternative to a pilot mission, so both overlays are drawn
  // when both conditions hold.
  if (CurrentPlayType() == 4) m_gunner.DrawOverlay();
}

namespace {

// The requests of the lower game libraries, answered by the HUD that exists (none: nothing).
const SOrv7HudRequests kHudRequests = {
    [](uint32_t uBits) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->GetParameter().SetFlag(uBits);
    },
    [](uint32_t uBits) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->GetParameter().ClearFlag(uBits);
    },
    []() -> uint32_t {
      COrv7Hud* p = COrv7Hud::GetInstance();
      // Without a HUD no flag reads as set, so callers need no check of their own.
      return p ? p->GetParameter().GetFlags() : 0u;
    },
    [](int32_t nId) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->RequestMessage(nId, 0.0f);
    },
    [](int32_t nObjective) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->AddObjectiveInfo(nObjective);
    },
    [](uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->ShowRadioSubtitle(uSpeakerText, uArgb, uLineText);
    },
    [](const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction, int32_t nKind) {
      if (COrv7Hud* p = COrv7Hud::GetInstance()) p->GetParameter().AddDamageDirection(pAttacker, direction, nKind);
    },
};

// Installed with the HUD's code: any program that can make a HUD has this file.
const bool s_bHudRequestsInstalled = (SetHudRequests(&kHudRequests), true);

}  // namespace

// Only counts the call and keeps its delta; the counts are shared by the whole program until
// ResetCounts.
void COrv7HudRadar::Step(float fDelta) {
  ++s_nRadarSteps;
  s_fRadarDelta = fDelta;
}
int32_t COrv7HudRadar::GetStepCount() { return s_nRadarSteps; }
float COrv7HudRadar::GetLastDelta() { return s_fRadarDelta; }
void COrv7HudRadar::ResetCounts() {
  s_nRadarSteps = 0;
  s_fRadarDelta = 0.0f;
}

void UpdateDemoCreditList() {
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) r->BeginFrame();
}
zylib::Vector4 RotationMatrixToQuaternion(const zylib::Vector4& r0, const zylib::Vector4& r1,
                                          const zylib::Vector4& r2) {
  zylib::Matrix34 m;
  m.row[0] = r0;
  m.row[1] = r1;
  m.row[2] = r2;
  return zylib::RotationMatrixToQuaternion(m);
}
