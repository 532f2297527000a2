/*
 * Connects the engine, sound, render and menu layers to the game by handing them small functions.
 * The Install functions pass these on, mostly gathered in hook structures, and the functions look
 * up the current map, mission or player only when called. Many answer 0, false or null, or do
 * nothing, when that object does not exist, so they can be installed before a mission is loaded.
 * InstallSoundHooks also installs the mission sound's hooks. The device-loss pair frees and
 * rebuilds render targets and map buffers around a reset.
 */
#include "app/EngineHooks.h"

#include <cstdio>

#include "app/Language.h"
#include "app/info/InfoTables.h"
#include "app/ModeManager.h"
#include "app/framework/CutsceneFramework.h"
#include "app/settings/GfxSettings.h"
#include "core/NameHash.h"
#include "effector/EffectManager.h"
#include "engine/system/DeviceLoss.h"
#include "engine/vgpu/ShaderTable.h"
#include "game/cinema/CinemaManager.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/map/MapAreaTable.h"
#include "effector/cloud/CloudManager.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/hud/Hud.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjManager.h"
#include "game/factory/ObjFactory.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/world/ObjRenderer.h"
#include "game/object/ObjSoundWorld.h"
#include "render/Light.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SettingParamList.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/VexilMovie.h"
#include "win32/misc.h"

namespace {
void GetGraphicsRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = g_GraphicsSettings.m_nRenderWidth;
  *pHeight = g_GraphicsSettings.m_nRenderHeight;
}

// Leaves pOut untouched when there is no map set, so the caller's preset value stands.
void GetMapFogColor(float* pOut) {
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) pSet->GetFogColor(pOut);
}

// Both device hooks use this test, so the buffers released before a reset are the ones rebuilt
// after it.
bool IsMapGeometryLive() {
  const int32_t n = COrv7MapMesh::GetGeometryState();
  return n == 1 || n == 2;
}
}  // namespace

// Direct3D 9 refuses a reset while default-pool resources are alive. The geometry state is
// deliberately not changed here, since OnDeviceResetHook reads it to decide whether to rebuild.
void OnDeviceLostHook() {
  GetRenderTexturePool().ReleaseAll();
  if (IsMapGeometryLive()) MapGeometryRelease(nullptr, nullptr);
}

void OnDeviceResetHook() {
  COrv7RenderTexturePool& pool = GetRenderTexturePool();
  // The descriptions come first, as the targets are created from them.
  pool.SetupDescriptions();
  pool.CreateAll();
  if (!IsMapGeometryLive()) return;
  SOrv7MapGeometry geometry;
  // Without a map the default-constructed record serves both calls below. With one, its copy
  // supplies the four creation parameters, while the fill works on the map's own record.
  if (g_pMap) geometry = g_pMap->m_geometry;
  MapGeometryCreate(nullptr, geometry.auParam[0], geometry.auParam[1], geometry.auParam[2], geometry.auParam[3]);
  MapGeometryFill(g_pMap ? &g_pMap->m_geometry : &geometry);
  // Set last, once the buffers exist and are filled; a state of 1 also ends up as 2.
  COrv7MapMesh::SetGeometryState(2);
}

void ResetCameraAspectHook(float fAspect) { COrv7CameraSet::GetInstance().SetAspect(fAspect); }

int32_t GetStartupErrorCode() { return 0; }

// Null is ignored. No line break is added, so the text must bring its own.
void DebugPrint(const char* pszText) {
  if (!pszText) return;
  OutputDebugStringA(pszText);
  std::fputs(pszText, stdout);
}

COrv7RenderTexturePool* GetRenderTexturePoolHook() { return &GetRenderTexturePool(); }
CModeManager* GetModeManagerHook() { return &GetModeManager(); }
COrv7Map* GetMapObject() { return g_pMap; }

void InstallEngineHooks() {
  QX::System::DeviceResourceHooks hooks;
  hooks.pfnRelease = OnDeviceLostHook;
  hooks.pfnRestore = OnDeviceResetHook;
  QX::System::SetDeviceResourceHooks(hooks);
  VirtualGPU::SetActiveViewKindSource(&Effector::CEffectManager::GetActiveViewKind);
}

namespace {
// Looks the list up on each call, so the sound director sees a changed setting without
// reinstalling the hooks.
int32_t SoundSetting(int32_t nKey) { return GetCurrentSettingParamList().GetValue(nKey); }
int32_t SoundVoiceLanguage() {
  char ac[3] = {};
  GetSaveRecord().GetSetting().GetVoiceLanguage(ac);
  // Packs two letters into one number, first letter high: "en" is 0x65 and 0x6E, giving 0x656E.
  // The casts matter where char is signed, since 0xFF would otherwise be -1 and the "not set" pair
  // would never match.
  const uint8_t a = static_cast<uint8_t>(ac[0]), b = static_cast<uint8_t>(ac[1]);
  if (a == 0xFF && b == 0xFF) return -1;
  return a << 8 | b;
}
bool SoundLanguageEnabled(int32_t nIndex) { return IsVoiceLanguageAvailable(nIndex); }
void SoundVoiceSelectable(uint16_t uCode, bool bSelectable) {
  // The reverse of the packing above: 0x656E becomes 'e', 'n' and a terminator.
  const char ac[3] = {static_cast<char>(uCode >> 8), static_cast<char>(uCode & 0xFF), 0};
  COrv7PropertyLanguage& l = COrv7Property::GetInstance().m_language;
  if (bSelectable) l.AddVoiceLanguage(ac);
  else l.RemoveVoiceLanguage(ac);
}
int32_t SoundProgramLanguage() {
  for (int32_t i = 0; i < kLanguageCount; ++i)
    if (PackLanguageCode(GetLanguageCode(i)) == SelectedLanguage) return i;
  // A selected language that is not in the table falls back to index 0.
  return 0;
}
void SoundChannelVolume(int32_t nChannel, int32_t nValue) { COrv7SoundVolume::SetVolume(nChannel, nValue); }
// The music reads and writes the running flight mission's flags by name (0 and nothing outside one).
int32_t SoundMissionFlag(const char* pszName) {
  // Flags are found by the CRC-32 of their name, so reader and writer must spell the name
  // identically.
  const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent();
  return p && pszName ? p->GetMissionFlag(CalcCrc32(pszName)) : 0;
}
// The running mission's replay store, while a mission (not its replay) plays; null otherwise.
COrv7ReplayStore* RecordingReplayStore() {
  // Playing back a replay must not add entries to the replay store.
  if (COrv7PlayMode::IsReplay()) return nullptr;
  COrv7ReplayManager* m = COrv7ReplayManager::GetInstance();
  return m ? &m->GetStore() : nullptr;
}
bool SoundRecordBgm(int32_t nA, int32_t nB) {
  COrv7ReplayStore* p = RecordingReplayStore();
  if (p) p->RecordMusic(nA, nB);
  // Tells whether there was a store to record into, not whether the entry was accepted.
  return p != nullptr;
}
void SoundRecordCue(int32_t nCode, int32_t nArgument) {
  if (COrv7ReplayStore* p = RecordingReplayStore()) p->RecordSoundCue(nCode, nArgument);
}

void SoundSetMissionFlag(const char* pszName, int32_t nValue) {
  if (COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent())
    if (pszName) p->SetMissionFlag(CalcCrc32(pszName), nValue);
}
}  // namespace

void InstallSoundHooks() {
  SSoundDirectorHooks h;
  h.pfnGetSetting = &SoundSetting;
  h.pfnGetVoiceLanguage = &SoundVoiceLanguage;
  h.pfnIsLanguageEnabled = &SoundLanguageEnabled;
  h.pfnSetVoiceLanguageSelectable = &SoundVoiceSelectable;
  h.pfnGetLanguageIndex = &SoundProgramLanguage;
  h.pfnGetMissionFlag = &SoundMissionFlag;
  h.pfnSetMissionFlag = &SoundSetMissionFlag;
  h.pfnRecordBgm = &SoundRecordBgm;
  SetSoundDirectorHooks(h);
  COrv7SavePropertySetting::SetChannelVolumeRoutine(&SoundChannelVolume);
  InstallMissionSoundHooks();
}

namespace {
// The cloud parameters' word of the object cloud height.
constexpr int32_t kObjectCloudHeightWord = 14;
// On false neither output is written. The 3x3 rotation is widened to 4x4 with zeros in the fourth
// column and an identity last row; the translation travels separately in pPosition.
bool MissionSoundCamera(zylib::Vector4* pPosition, zylib::Matrix44* pRotation) {
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (!pCameras) return false;
  const CameraView& v = pCameras->GetView();
  *pPosition = v.GetWorldPosition();
  const zylib::Matrix34& r = v.GetRotation();
  for (int i = 0; i < 3; ++i) pRotation->row[i] = {r.row[i].x, r.row[i].y, r.row[i].z, 0.0f};
  pRotation->row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  return true;
}
int32_t MissionSoundPlayerCategory() {
  return ORV::COrv7Obj_Factory::GetAircraftCategory(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()));
}
// Fills a snapshot of the player for the sound code. False means no player, with pOut untouched.
// Fields that depend on a plane, a camera director or a map are written only when those exist, so
// the caller must pass an initialised record.
bool MissionSoundPlayerInput(SPlayerSoundInput* pOut) {
  ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  ORV::COrv7ObjBase* pObj = m ? m->GetPlayerObj() : nullptr;
  if (!pObj) return false;
  pOut->bHasPlayer = true;
  pOut->bInPlay = pObj->HasState(ORV::COrv7ObjBase::kActive);
  pOut->position = pObj->GetPosition();
  // The displacement is the way from the current to the next position: x going from 100 to 103.5
  // gives 3.5.
  const zylib::Vector4& next = pObj->m_next.m_vPosition;
  pOut->displacement = {next.x - pOut->position.x, next.y - pOut->position.y, next.z - pOut->position.z, 0.0f};
  pOut->forward = pObj->m_current.m_mtxRotation.row[2];
  // A default for players that are not planes; the plane branch below replaces it, so it must come
  // first.
  pOut->engineLocator = pOut->position;
  if (ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(pObj)) {
    pOut->fThrottle = pPlane->m_engine.m_netThrottle;
    pOut->engineLocator = pPlane->GetEngineLocatorA()->m_vPosition;
    pOut->bAfterburner = pPlane->m_engine.m_hasAfterburner;
  }
  if (ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pObj)) pOut->bGunFiring = pPlayer->IsGunFiring();
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (const COrv7CameraDirector* d = pCameras ? pCameras->GetCurrentDirector() : nullptr)
    pOut->nViewIndex = d->m_nEffectiveView;
  // The state word (0x20 with a marked surface under the player takes the other surface cue).
  pOut->uStateFlags = pObj->m_life.m_uFlags;
  // Only a result of exactly 1 counts as marked.
  pOut->bSurfaceMarked = MapSurfaceMask::IsMarkedAt(pOut->position.x, pOut->position.z) == 1;
  // The map's three weather intensities (environment block 2, committed copy, words 160 + 5k),
  // held against the object cloud height while the camera is below it.
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (pSet && COrv7Map::Exists()) {
    const float* pBlock = pSet->GetParameterBlock(2, 1);
    pOut->bHasWeather = true;
    // Reads words 160, 165 and 170 for k = 0, 1 and 2.
    for (int32_t k = 0; k < 3; ++k) pOut->afWeather[k] = pBlock[160 + 5 * k];
    pOut->fCloudHeight = Effector::CCloudManager::Get().GetParameters()[kObjectCloudHeightWord];
    zylib::Vector4 camera{};
    zylib::Matrix44 rotation{};
    // Falls back to the player's own height without a camera. The rotation is unused here but must
    // be supplied, because the function writes through both pointers.
    pOut->fCameraHeight = MissionSoundCamera(&camera, &rotation) ? camera.y : pOut->position.y;
  }
  return true;
}
}  // namespace

void InstallMissionSoundHooks() {
  // Starts from the hooks already in place, so entries not assigned below keep their value when
  // the set is written back.
  SMissionSoundHooks h = COrv7MissionSound::GetHooks();
  h.pfnGetCamera = &MissionSoundCamera;
  // The warning loops follow the HUD display's messages 5 (the mission area) and 4 (the player's
  // flags) while it shows them.
  h.pfnIsWarningShown = [](int32_t nWarning) {
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    return pHud && pHud->GetDisplay().IsMessageShown(nWarning) != 0;
  };
  h.pfnGetPlayerAircraftCategory = &MissionSoundPlayerCategory;
  h.pfnGetPlayerSoundInput = &MissionSoundPlayerInput;
  h.pfnRecordSoundEvent = &SoundRecordCue;
  // The mission id is read at call time, so the name follows the current mission without
  // installing the hooks again.
  h.pfnGetMissionName = [] { return ORV::COrv7MissionInformation::GetInstance().GetName(COrv7PlayMode::GetCurrentMissionId()); };
  h.pfnGetMissionSoundField = [] {
    return ORV::COrv7MissionInformation::GetInstance().GetSoundField(COrv7PlayMode::GetCurrentMissionId());
  };
  // Gives 0 while no mission manager exists.
  h.pfnGetPhase = [] { return g_pMissionManager ? g_pMissionManager->GetPhase() : 0; };
  // Online play as the play mode reports it; the mission manager's bit 0 (a restart requested)
  // keeps the sound held when the menu's pause ends.
  h.pfnIsOnlinePlay = [] { return COrv7PlayMode::IsOnline(); };
  h.pfnIsManagerHeld = [] { return g_pMissionManager && (g_pMissionManager->m_uFlags & COrv7MissionManager::kRestartRequested) != 0; };
  h.pfnClearDebrisCounters = [] {
    if (g_pMissionManager) g_pMissionManager->ClearDebrisCounters();
  };
  COrv7MissionSound::SetHooks(h);
  ORV::InstallSoundWorld();
}

namespace {
bool HasCurrentObjManager() { return ORV::CurrentObjManager() != nullptr; }
void ResetPlayerParts() {
  ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  // Does nothing without an object manager or when From yields no player object.
  if (ORV::COrv7ObjPlayer* p = m ? ORV::COrv7ObjPlayer::From(m->GetPlayerObj()) : nullptr) p->ResetPartAnimation();
}
void SetObjectRendererCamera(int32_t n) { ORV::COrv7Obj_Renderer::GetInstance().m_nViewIndex = n; }
int32_t MissionPlayType(int32_t n) { return ORV::COrv7MissionInformation::GetInstance().GetPlayType(n); }
// Without a map, map number 0 decides the kind.
int32_t MapEntryPlayType() { return GetMapShadowKind(g_pMap ? g_pMap->m_nMapNumber : 0); }
int32_t PlayListSelector() { return COrv7Property::GetInstance().m_nSequenceMode; }
int32_t CurrentMissionId() { return GetCurrentMissionKey(COrv7Property::GetInstance()); }
bool IsMissionRules() { return COrv7PlayMode::IsMissionRules(); }
// Negative slots are turned away before the cast, since -1 would become 4294967295.
const float* CinemaLightSlot(int32_t n) { return n < 0 ? nullptr : COrv7CinemaManager::GetCinemaLightSlot(static_cast<uint32_t>(n)); }
}  // namespace

void InstallRenderHooks() {
  SetRenderSizeSource(&GetGraphicsRenderSize);
  SRenderPassWorld world;
  world.pfnHasObjectManager = &HasCurrentObjManager;
  world.pfnResetPlayerParts = &ResetPlayerParts;
  world.pfnSetObjectCamera = &SetObjectRendererCamera;
  COrv7RenderPass::SetWorld(world);
  COrv7Light::SetFogColorSource(&GetMapFogColor);
  COrv7Light::SetCinemaLightSource(&CinemaLightSlot);
  SShadowPlayHooks play;
  play.pfnMissionPlayType = &MissionPlayType;
  play.pfnMapPlayType = &MapEntryPlayType;
  play.pfnGameModeKind = &PlayListSelector;
  play.pfnCurrentMissionId = &CurrentMissionId;
  play.pfnMissionRules = &IsMissionRules;
  COrv7ShadowMap::SetPlayHooks(play);
}

void InstallUiTrace() {
  // The lambda captures nothing, so it converts to a plain function pointer.
  COrv7VexilMovie::SetTraceSink([](const char* pszLine) { OutputDebugStringA(pszLine); });
}

void InstallMenuHooks() {
  SOrv7GameMenuHooks menu;
  // A request made while no mission manager exists is dropped.
  menu.pfnMissionRequest = [](int32_t nCode) {
    if (g_pMissionManager) g_pMissionManager->GetMissionState()->RaiseMissionEnd(nCode);
  };
  menu.pfnHudFlag = [](uint32_t uFlag, bool bSet) { bSet ? SetHudFlag(uFlag) : ClearHudFlag(uFlag); };
  COrv7UICtrlGameMenu::SetHooks(menu);

  // The menu background holds the cut-scene only as a void pointer, so each function casts it back
  // to the type made in pfnCreate. Ownership passes to the caller, who has to end it with
  // pfnDelete.
  SOrv7MenuBGCutscene scene;
  scene.pfnCreate = [](uint32_t uSceneKey) -> void* {
    auto* p = new COrv7CutsceneFramework();
    // The scene key and the group flag are set before Build so that it can take them into account.
    p->m_uCinemaArgument = uSceneKey;
    p->m_bUseUiGroup = 1;
    p->Build();
    return p;
  };
  scene.pfnUpdate = [](void* p, float fDelta) { static_cast<COrv7CutsceneFramework*>(p)->Step(fDelta); };
  scene.pfnIsFinished = [](void* p) { return static_cast<COrv7CutsceneFramework*>(p)->IsFinished(); };
  // The held cinema object's release happens in the flag read.
  scene.pfnRelease = [](void* p) { static_cast<COrv7CutsceneFramework*>(p)->GetCinemaFlags(); };
  // The cast is essential: deleting through a void pointer is undefined and would not run the
  // destructor.
  scene.pfnDelete = [](void* p) { delete static_cast<COrv7CutsceneFramework*>(p); };
  COrv7UICtrlMenuBG::SetCutscene(scene);
}
