/*
 * Connects the aircraft-select screen to the hangar behind it through two tables of function
 * pointers, one for the hangar and one for its sounds. Through them the screen can request the
 * hangar's resources, poll until they are no longer pending, create the framework, step it and
 * destroy it, and meanwhile create, place, hide and remove the aircraft of two players. The shared
 * state is the current framework in g_pHangar, whose m_anAircraftSlot ties each player to an
 * object slot; without a framework the aircraft calls do nothing.
 */
#include "app/HangarHooks.h"

#include <cstdio>

#include "app/EngineHooks.h"
#include "app/framework/HangarFramework.h"
#include "app/info/InfoTables.h"
#include "engine/model/Actor.h"
#include "game/cinema/Cinema.h"
#include "game/mission/PostProcessTimer.h"
#include "game/world/HangarObjects.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "sound/Sound.h"
#include "sound/SoundDirector.h"
#include "sound/SoundPlayer.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

namespace {

using ORV::COrv7ObjBase;
using ORV::COrv7ObjManager;

constexpr int32_t kHangarRequest = ORV::COrv7GameResourceLoader::kRequesterHangar;
constexpr int32_t kHangarReleaseSlot = 8;
constexpr int32_t kLoadError = 6;
// The finish state's bit in the cinema's set of registered states, tested by EndScene.
constexpr uint32_t kSceneEndFlag = 1u << COrv7Cinema::kStateFinish;

// Set by CreateFramework, which also hands the pointer to the screen; DestroyFramework clears it.
COrv7HangarFramework* g_pHangar = nullptr;
// Once set, a failed load stays quiet until CreateFramework clears it.
bool g_bResourceErrorReported = false;

void Line(const char* psz) { OutputDebugStringA(psz); }

void ReportLoadError(int32_t nCode) {
  char sz[96];
  std::snprintf(sz, sizeof sz, "hangar: a hangar package failed to load (error %d)\n", static_cast<int>(nCode));
  Line(sz);
  GetProfileManager().RecordInterrupt(nCode);
}

ORV::COrv7GameResourceLoader* Loader() { return GetGameResource().GetLoader(); }

// Only state 0 counts as pending. Without a loader the state is taken as 1, so the screen is not
// held up by a request nobody can serve.
bool ResourcesPending() {
  ORV::COrv7GameResourceLoader* p = Loader();
  const int32_t n = p ? p->GetRequestState(kHangarRequest) : 1;
  if (n != 2) return n == 0;
  // A failed hangar request stays listed: it is reported once and the hangar goes on without it.
  if (!g_bResourceErrorReported) ReportLoadError(kLoadError);
  g_bResourceErrorReported = true;
  return false;
}

void* CreateFramework() {
  g_bResourceErrorReported = false;
  // One framework exists at a time: one left from before is deleted first, and deleting null does
  // nothing.
  delete g_pHangar;
  g_pHangar = new COrv7HangarFramework();
  // The build goes on over the frames that follow (the screen waits while it runs); its lines
  // tell how it ended.
  g_pHangar->Build();
  return g_pHangar;
}

void DestroyFramework(void* p) {
  // Cleared before the delete, so code that asks for the hangar while the destructor runs gets
  // null.
  if (p == g_pHangar) g_pHangar = nullptr;
  delete static_cast<COrv7HangarFramework*>(p);
}

// The cast relies on controller 4 being the aircraft-select screen. The result can be null, which
// Place tests for.
const COrv7UICtrlACSelect* Screen() {
  return static_cast<const COrv7UICtrlACSelect*>(COrv7UIManager::GetInstance().FindCtrl(4));
}

// Null both without a hangar and without an aircraft, so callers need one test for the two cases.
COrv7ObjBase* Aircraft(int32_t nPlayer) { return g_pHangar ? g_pHangar->GetAircraftObject(nPlayer) : nullptr; }

// The hangar's first object: the lowest slot of the hangar's objects that is no player's aircraft.
COrv7ObjBase* HangarObject() {
  COrv7ObjManager* pManager = ORV::CurrentObjManager();
  if (!pManager || !g_pHangar) return nullptr;
  for (int32_t n = 0; n < COrv7ObjManager::kSlots; ++n) {
    COrv7ObjBase* p = pManager->GetObj(n);
    // With aircraft in slots 0 and 3 and other objects in 1 and 2, slot 1 is returned. A removed
    // aircraft's slot is -1 and excludes nothing.
    if (p && n != g_pHangar->m_anAircraftSlot[0] && n != g_pHangar->m_anAircraftSlot[1]) return p;
  }
  return nullptr;
}

// The hangar cinema's state: 7 while its scene plays.
int32_t SceneState() { return g_pHangarCinema ? g_pHangarCinema->GetState() : 0; }

void EndScene() {
  // The finish state is requested only if the cinema has it registered; otherwise the call has no
  // effect.
  if (g_pHangarCinema && (g_pHangarCinema->m_uRegistered & kSceneEndFlag) != 0)
    g_pHangarCinema->RequestState(COrv7Cinema::kStateFinish);
}

// Takes the aircraft out of view but keeps its object and slot, unlike Remove. False means there
// was no aircraft.
bool Deactivate(int32_t nPlayer) {
  COrv7ObjBase* p = Aircraft(nPlayer);
  if (!p) return false;
  p->Deactivate();
  return true;
}

bool Remove(int32_t nPlayer) {
  if (!g_pHangar || nPlayer < 0 || nPlayer > 1) return false;
  const bool bRemoved = ORV::RemoveHangarAircraft(nPlayer, g_pHangar->m_anAircraftSlot[nPlayer]);
  // Cleared whatever the removal returned, so the old number cannot later point at another object
  // that takes the slot.
  g_pHangar->m_anAircraftSlot[nPlayer] = -1;
  return bRemoved;
}

void Create(int32_t nPlayer, int32_t nAircraftId, int32_t /*nWeapon*/, bool /*bExtras*/) {
  if (!g_pHangar || nPlayer < 0 || nPlayer > 1) return;
  COrv7ObjBase* p = ORV::CreateHangarAircraft(nPlayer, static_cast<uint32_t>(nAircraftId));
  if (!p) return;
  // Recorded only after a successful creation; this number is how Remove finds the aircraft and
  // how HangarObject skips it.
  g_pHangar->m_anAircraftSlot[nPlayer] = p->m_nObjId;
  char sz[96];
  std::snprintf(sz, sizeof sz, "hangar: player %d's aircraft 0x%08X stands in the hangar\n", static_cast<int>(nPlayer + 1),
                static_cast<unsigned>(nAircraftId));
  Line(sz);
  if (COrv7ObjManager* pManager = ORV::CurrentObjManager()) pManager->RefreshSnapshot();
}

void Place(int32_t nPlayer, const uint8_t* pBlock60, bool bHide, int32_t /*nHighlightWeapon*/, int32_t nPreviewSlot,
           uint32_t uPreviewColour) {
  COrv7ObjBase* pAircraft = Aircraft(nPlayer);
  if (!pAircraft) return;
  // Hiding returns early: position and colours stay as they were until the next call without
  // bHide.
  if (bHide) {
    pAircraft->Deactivate();
    return;
  }
  COrv7Property& property = COrv7Property::GetInstance();
  const COrv7UICtrlACSelect* pScreen = Screen();
  ORV::SHangarStandInput in;
  // Without a screen the mode, view and shown aircraft fall back to 0, and a stand is still worked
  // out.
  in.nSelectMode = pScreen ? pScreen->m_selectMode : 0;
  in.nViewKind = pScreen ? pScreen->m_viewKind : 0;
  in.nMissionKey = GetCurrentMissionKey(property);
  in.nHangarKind = ORV::COrv7MissionInformation::GetInstance().GetHangarKind(in.nMissionKey);
  // The category follows the aircraft the screen shows in this player's slot, not the object being
  // placed.
  const int32_t nShown = pScreen ? pScreen->m_slot[nPlayer != 0 ? 1 : 0].nShownAircraft : 0;
  in.nCategory = ORV::COrv7Obj_Factory::GetAircraftCategory(static_cast<uint32_t>(nShown));
  ORV::PlaceHangarAircraft(pAircraft, HangarObject(), ORV::HangarStandLocator(in));
  ORV::ColourHangarAircraft(pAircraft->GetActor(), pBlock60, nPreviewSlot, uPreviewColour);
}

void SetOverlayAlpha(void*, int32_t nAlphaByte) {
  COrv7RenderPass* p = COrv7RenderPass::GetInstance();
  if (!p) return;
  // Clamped first, since a value above 255 would lose its high bits in the shift. Only the top
  // byte is replaced: 128 turns 0x00102030 into 0x80102030.
  const uint32_t a = static_cast<uint32_t>(nAlphaByte < 0 ? 0 : nAlphaByte > 255 ? 255 : nAlphaByte);
  p->m_postProcessState.uOverlayColour = (p->m_postProcessState.uOverlayColour & 0x00FFFFFFu) | a << 24;
}

// The aircraft-select screen's two voices: the hangar music (0) and the confirmation sound (1).
COrv7SoundHandle g_aScreenVoices[2];

void StartScreenSound(int32_t nHandle, int32_t nCue) {
  if (nHandle < 0 || nHandle > 1) return;
  COrv7SoundHandle& h = g_aScreenVoices[nHandle];
  // A voice still held is stopped without a fade before its handle is used again, so one handle
  // does not play two cues at once.
  if (h.IsValid()) h.Stop(0);
  if (COrv7Sound* p = GetSoundManager()) p->Play(&h, 0, nCue, 0x7FFF);
}

void StopScreenSound(int32_t nHandle, int32_t nFadeMs) {
  if (nHandle < 0 || nHandle > 1) return;
  COrv7SoundHandle& h = g_aScreenVoices[nHandle];
  // A negative fade time counts as 0, an immediate stop.
  if (h.IsValid()) h.Stop(nFadeMs < 0 ? 0 : nFadeMs);
  h.Release();
}

}  // namespace

// Null before the first framework is created and after the current one is destroyed.
COrv7HangarFramework* GetRunningHangar() { return g_pHangar; }

void InstallHangarHooks() {
  SUIHangarHooks h;
  h.pfnStopAllSound = [] {
    if (COrv7SoundDirector* p = COrv7SoundDirector::Get()) p->StopAll();
  };
  h.pfnRequestResources = [] {
    // Without a loader nothing is requested, and ResourcesPending then answers that nothing is
    // pending.
    if (ORV::COrv7GameResourceLoader* p = Loader()) p->Request(kHangarRequest);
  };
  h.pfnResourcesPending = &ResourcesPending;
  h.pfnCreateFramework = &CreateFramework;
  // The step, finished and building calls use the pointer untested, so they need one that
  // CreateFramework returned and that is still alive; only the camera call accepts null.
  h.pfnStepFramework = [](void* p, float fDelta) { static_cast<COrv7HangarFramework*>(p)->Step(fDelta); };
  h.pfnIsFrameworkFinished = [](void* p) { return static_cast<COrv7HangarFramework*>(p)->IsDone(); };
  h.pfnIsFrameworkBuilding = [](void* p) { return static_cast<COrv7HangarFramework*>(p)->IsBuilding(); };
  h.pfnDestroyFramework = &DestroyFramework;
  h.pfnSetCameraMode = [](void* p, int32_t nMode) {
    if (p) static_cast<COrv7HangarFramework*>(p)->OnHangarEvent(nMode);
  };
  h.pfnSetOverlayAlpha = &SetOverlayAlpha;
  h.pfnStartScreenFade = &StartScreenFade;
  h.pfnGetSceneState = &SceneState;
  h.pfnEndScene = &EndScene;
  h.pfnIsReleaseDone = [] {
    ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser();
    // No releaser counts as done, so the screen does not wait for a release that cannot happen.
    return !r || r->IsReleaseDone(kHangarReleaseSlot);
  };
  h.pfnSetPresence = [](int32_t nState) {
    GetPresenceHolder().SetPresence(nState);
  };
  h.pfnReportLoadError = &ReportLoadError;
  h.pfnDeactivate = &Deactivate;
  h.pfnRemove = &Remove;
  h.pfnCreate = &Create;
  h.pfnHasAircraft = [](int32_t nPlayer) { return Aircraft(nPlayer) != nullptr; };
  h.pfnIsShown = [](int32_t nPlayer) {
    const COrv7ObjBase* p = Aircraft(nPlayer);
    // An aircraft that exists but is not activated counts as not shown, while pfnHasAircraft still
    // reports it.
    return p && p->HasState(COrv7ObjBase::kActivated);
  };
  h.pfnPlace = &Place;
  COrv7UICtrlACSelect::SetHangarHooks(h);
  SUIACSelectSounds sounds;
  sounds.pfnStart = &StartScreenSound;
  sounds.pfnStop = &StopScreenSound;
  COrv7UICtrlACSelect::SetSounds(sounds);
}
