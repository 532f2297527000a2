#include "app/framework/GameFramework.h"

#include <cstdio>

#include "app/info/InfoTables.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/cinema/DdCinema.h"
#include "game/cinema/GunnerSceneCinema.h"
#include "core/math/Random.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplPackage.h"
#include "file/param/MissionData.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceReleaser.h"
#include "game/resource/PlayerSwitchManager.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/ai/BotAI.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/effect/Effect.h"
#include "game/flight/DFM.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/factory/ObjFactory.h"
#include "game/object/ObjGunner.h"
#include "game/world/ObjBattleWorld.h"
#include "game/world/ObjMissionWorld.h"
#include "game/camera/CameraGameReplayDirector.h"
#include "game/input/Orv7Input.h"
#include "game/input/PlaneInputSettings.h"
#include "game/camera/CameraGameDirector.h"
#include "game/hud/Hud.h"
#include "file/dpl/DplList.h"
#include "game/mission/DamageParamTable.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/map/Map.h"
#include "game/map/MapMesh.h"
#include "game/mission/MissionData.h"
#include "game/mission/event/MissionEvent.h"
#include "game/world/ObjDdServices.h"
#include "game/object/ObjMissionModels.h"
#include "game/object/OnlineObjectSync.h"
#include "game/mission/MissionModelSet.h"
#include "game/unit/UnitAdjustTarget.h"
#include "game/world/ObjMissionEventServices.h"
#include "game/ai/bot/Pathfinding.h"
#include "game/mission/MissionManager.h"
#include "game/mission/RadioManager.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/MissionSound.h"
#include "sound/Sound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "online/MissionOnline.h"
#include "online/rules/SimpleCommunication.h"
#include "app/RewardHooks.h"
#include "online/RespawnControl.h"
#include "online/OnlineGameInfo.h"
#include "game/mission/OnlineBattleParam.h"
#include "game/mission/SuspensionManager.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/manager/DebrisManager.h"
#include "physics/collision/CollisionHeightField.h"
#include "physics/collision/CollisionWorld.h"
#include "render/PostProcessScene.h"
#include "render/PostProcessChain.h"
#include "render/RenderPass.h"
#include "render/ShadowMap.h"
#include "save/Property.h"
#include "save/StatsManager.h"
#include "save/progression/GameStats.h"
#include "save/progression/SkillManager.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "game/mission/PlayRecord.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/Vibration.h"
#include "game/world/ObjRenderer.h"
#include "ui/UICtrlDemo.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

using ORV::COrv7ResourceManager;

namespace {

// The terrain's area models become one-frame model bodies of the collision world; an area matrix
// must be 16-byte aligned as the world reads it.
void AddMapAreaBody(COrv7CollisionModel* pModel, const float* pMatrix, uint32_t uOwner, uint32_t uCategory,
                    uint32_t uMask, uint32_t /*bOneFrame*/, uint32_t uValue) {
  COrv7CollisionWorld* pWorld = COrv7CollisionWorld::GetInstance();
  if (!pWorld || !pModel || !pMatrix || reinterpret_cast<uintptr_t>(pMatrix) % alignof(zylib::Matrix44) != 0) return;
  pWorld->CreateFrameModelBody(pModel, reinterpret_cast<const zylib::Matrix44*>(pMatrix), static_cast<uint8_t>(uOwner),
                               static_cast<uint8_t>(uCategory), static_cast<uint8_t>(uMask), uValue != 0);
}

// A debris box's landing effect: started once at a temporary object at the impact point.
void StartDebrisImpactEffect(int32_t nNumber, const physics::Vector3& point) {
  CEffect::RequestEffectAt(nNumber, zylib::Vector4{point.x, point.y, point.z, 1.0f}, 0);
}

constexpr uint32_t kSharedMenuPackage = 0xB3CA07F1u;
constexpr uint32_t kOnlineBattleParamItem = 4;

constexpr uint32_t kHudPausedFlag = 0x40000000u;
constexpr uint32_t kRenderPassEffectsSlot = 64;

// The loaded package of a DPL id in a group (child groups searched), or null.
CDplPackage* FindPackage(COrv7ResourceManager* pGroup, uint32_t uId) {
  ORV::COrv7Resource* r = pGroup ? pGroup->FindResource(ORV::MakeDplResourceKey(uId), true) : nullptr;
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

// An item of a package with its size; false (nothing handed out) when the package or the item
// is missing.
bool GetItem(const CDplPackage* p, uint32_t uIndex, const void** ppData, uint32_t* puSize) {
  *ppData = nullptr;
  *puSize = 0;
  if (!p || uIndex >= p->GetItemCount()) return false;
  *ppData = p->GetItemData(uIndex);
  *puSize = p->GetItemSize(uIndex);
  return *ppData != nullptr;
}

CDplPackage* GetSubPackage(const CDplPackage* p, uint32_t uIndex) {
  return p && uIndex < p->GetItemCount() ? p->GetSubPackage(uIndex) : nullptr;
}

// The mission's screen fades: the timer list the mission's fades run on while a mission is built,
// stepped with the framework and shown through the active post-process scene's fade colour.
COrv7PostProcessState g_screenFades;

void StepScreenFades(float fDelta) {
  if (COrv7PostProcessState::Get() != &g_screenFades) return;
  g_screenFades.Update(fDelta);
  if (PostProcessScene* pScene = PostProcessSceneSlot::GetScene()) pScene->m_uFadeColour = g_screenFades.GetFadeColour();
}

int32_t CurrentPhase() { return g_pMissionManager ? g_pMissionManager->GetPhase() : 0; }

// The update word of a state number: the state machine's mask when it drives the mission, else
// the least form's word of the phase.
uint32_t UpdateWord(int32_t nPhase) {
  if (COrv7MissionManager::IsStateMachineDriven()) return COrv7MissionState::GetUpdateMask(nPhase);
  return g_pMissionManager->GetPhaseFlags(nPhase);
}

// The play phase's word while no mission script gives the phase words: objects and collision,
// arms, the frame pass, cameras, UI and HUD, and the replay.
constexpr int32_t kPlayPhase = 2;
constexpr uint32_t kPlayPhaseWord = 0x1u | 0x2u | 0x8u | 0x10u | 0x80u | 0x100u;

// The local player's flight record from the flight action map of this frame.
void FillPlayerFlightRecord() {
  const zylib::CZyUserInput& map = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight];
  ORV::COrv7InputRecord& record = ORV::GetPlayerFlightRecord();
  record.uHeld = map.m_uCurrent;
  record.uPressed = map.m_uPressed;
  for (int32_t i = 0; i < ORV::COrv7InputRecord::kChannels; ++i) record.afAnalog[i] = map.m_afAxis[i];
}

}  // namespace

namespace {
// What the statistics read of the running mission. The player's aircraft counts as flying
// while it exists and is not down.
SOrv7StatsWorld MissionStatsWorld() {
  SOrv7StatsWorld w;
  w.pfnMissionRunning = [] { return g_pMissionManager != nullptr; };
  w.pfnMissionPhase = [] { return g_pMissionManager ? g_pMissionManager->GetMissionState()->m_nPhase : 0; };
  w.pfnHasMissionRecord = [] { return COrv7Property::GetInstance().GetPlayRecord().m_nMissionId != 0; };
  w.pfnMissionId = [] { return COrv7Property::GetInstance().GetPlayRecord().m_nMissionId; };
  w.pfnIsOnline = [] { return COrv7PlayMode::IsOnline(); };
  w.pfnMissionRules = [] { return COrv7PlayMode::IsMissionRules(); };
  w.pfnPlayerAircraft = [](int32_t* pnId, bool* pbDestroyed, uint32_t* puBits) {
    ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
    const ORV::COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
    if (!pPlayer) return false;
    *pnId = COrv7Property::GetPlayerAircraftId();
    *pbDestroyed = pPlayer->HasState(0x80007fu);
    *puBits = *pbDestroyed ? 0u : 3u;
    return true;
  };
  return w;
}
}  // namespace

COrv7GameFramework::~COrv7GameFramework() { Shutdown(); }

int32_t COrv7GameFramework::ComposeSeed() {
  ORV::Util::ClockRecord clock;
  ORV::Util::ReadClockRecord(&clock);
  return clock.m_anField[3] * 10000 + clock.m_anField[4] * 100 + clock.m_anField[5];
}

void COrv7GameFramework::Build() {
  m_bShutDown = false;
  g_screenFades.Clear();
  g_screenFades.m_auFadeColour[0] = g_screenFades.m_auFadeColour[1] = 0;
  COrv7PostProcessState::SetInstance(&g_screenFades);
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = GetCurrentMissionKey(property);
  ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();

  COrv7Map::Create();
  if (g_pMap) {
    g_pMap->Load(property.GetCurrentPlay().nMapNumber, property.GetCurrentPlay().nMissionId, 0);
    // The ground queries' field over the terrain's height blocks; the map data outlives it.
    const COrv7MapMesh& terrain = g_pMap->m_terrain;
    COrv7CollisionHeightField::GetGlobal().Build(terrain.m_pHeightIndex, terrain.m_pHeights,
                                                 terrain.m_uBlockCount * COrv7MapMesh::kHeightBlockBytes,
                                                 terrain.m_nGridMode);
  }
  Mark("Map");

  m_nSeed = ComposeSeed();
  ORV::RandomSeed(m_nSeed);
  Mark("GameResource");

  CDplPackage* pMission = FindPackage(COrv7ResourceManager::GetMissionResourceGroup(), missions.GetField2C(nMission));
  COrv7ModelTextureManager::Create();
  LoadMissionSoundBanks(pMission);
  COrv7GameStats::SetWorld(MissionStatsWorld());
  InstallRewardHooks(true);
  COrv7StatsManager::GetInstance().Begin();
  Mark("Stats");

  // The radio sets: entries 23, 21, 22 and 24 fill sets 0, 1, 2 and 4; entry 25 the talker table.
  {
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    radio.ReleaseSets();
    radio.BeginMission();  // nothing of the mission before: mutes, players, situation
    static constexpr uint32_t kSetEntries[4][2] = {{23, 0}, {21, 1}, {22, 2}, {24, 4}};
    for (const auto& e : kSetEntries) {
      const void* pSet = nullptr;
      uint32_t uSetSize = 0;
      GetItem(pMission, e[0], &pSet, &uSetSize);
      radio.LoadScriptSet(static_cast<const uint8_t*>(pSet), uSetSize, static_cast<int32_t>(e[1]));
    }
    const void* pTalkers = nullptr;
    uint32_t uTalkersSize = 0;
    GetItem(pMission, 25, &pTalkers, &uTalkersSize);
    radio.LoadTalkerTable(static_cast<const uint8_t*>(pTalkers), uTalkersSize);
  }

  COrv7MissionEvent::Create()->SetFramework(this);
  Mark("MissionEvent");

  if (!m_pIntersect) m_pIntersect = new ORV::COrv7IntersectManager();
  ORV::COrv7IntersectManager::SetInstance(m_pIntersect);
  m_pIntersect->Setup();
  COrv7CollisionWorld::GetInstance()->Init();
  SetMapFrameModelBodyHook(&AddMapAreaBody);
  Mark("Collision");

  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) {
    pDebris->Setup();
    if (physics::ExplosionFramework* pWorld = pDebris->GetWorld()) pWorld->setImpactEffectSink(&StartDebrisImpactEffect);
  }
  if (COrv7PlayMode::IsPilotMission()) {
    if (!m_pMissionTree) m_pMissionTree = new ORV::COrv7MissionDataTree();
    if (!m_pMissionTree->LoadFromPackage(pMission)) m_pMissionTree->Unload();
  }
  ORV::COrv7ObjMissionModels::Install(true);
  if (m_pMissionTree && m_pMissionTree->IsLoaded()) InstallMissionData(pMission);
  Mark("Mission Data");

  ORV::COrv7ObjMissionWorld::Install(true);
  ORV::COrv7ObjMissionEvents::Install(true);
  ORV::COrv7ObjDdServices::Install(true);
  // The DDs the mission state plays are the cinema library's.
  IOrv7DdCinema::SetMaker(&COrv7DD::Make);
  // The gunner sequencer's scene is the cinema-backed one, made as the mission control starts.
  if (!COrv7PlayMode::IsPilotMission()) COrv7GunnerScene::SetMaker(&COrv7GunnerSceneCinema::Make);
  CreateMissionManager()->Setup(m_pMissionTree && m_pMissionTree->IsLoaded() ? &m_pMissionTree->GetRoot() : nullptr);
  if (m_pMissionTree && m_pMissionTree->IsLoaded()) {
    bool bWords = false;
    for (uint32_t w : g_pMissionManager->m_auPhaseFlags) bWords = bWords || w != 0;
    if (!bWords) g_pMissionManager->m_auPhaseFlags[kPlayPhase] = kPlayPhaseWord;
  }
  // The mission's script, current before the objects are made so that their walkers take its
  // node network.
  if (!m_pGameScript && !COrv7GameScript::GetInstance() && ORV::Lua::GetGlobalVM().GetLuaState()) {
    m_pGameScript = new COrv7GameScript(ORV::Lua::GetGlobalVM());
    COrv7GameScript::SetInstance(m_pGameScript);
  }
  {
    // The aircraft damage parameters: item 5 of the common package of DPL list number 13.
    const void* pItem = nullptr;
    uint32_t uItemSize = 0;
    CDplPackage* pDamage = FindPackage(COrv7ResourceManager::GetMissionResourceGroup(),
                                       ORV::GetDplList().GetDplIdByNumber(COrv7DamageParamTable::kDplList));
    if (GetItem(pDamage, COrv7DamageParamTable::kItem, &pItem, &uItemSize)) COrv7DamageParamTable::Load(pItem, uItemSize);
    // Online, item 4 of the same package replaces the battle tuning when it is 80 bytes.
    if (COrv7PlayMode::IsOnline() && GetItem(pDamage, kOnlineBattleParamItem, &pItem, &uItemSize) &&
        SetOnlineBattleParam(pItem, uItemSize))
      OutputDebugStringA("online: the battle parameters are the mission data's (80 bytes)\n");
  }
  {
    // The respawn control mirrors the versus rule control's bases; only online battles have one.
    COrv7RespawnControl& respawn = COrv7RespawnControl::GetInstance();
    respawn.Reset();
    respawn.SetSource(g_pMissionManager->m_state.GetOnlineBattleControl());
    COrv7RespawnControl::SetCurrent(COrv7PlayMode::IsOnline() ? &respawn : nullptr);
    COrv7RespawnControl::SetWorld(&ORV::GetObjRespawnWorld());
    // A new battle comes back at its first point until the player chooses another.
    if (auto* pMenu = static_cast<COrv7UICtrlGameMenu*>(COrv7UIManager::GetInstance().GetGameMenuCtrl()))
      pMenu->m_nRespawnChoice = 0;
  }
  Mark("Mission(System)");

  Mark("EFFECT");

  ORV::COrv7UnitManager::CreateInstance();
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(0);
  ORV::SetCurrentObjManager(pObjects);
  if (COrv7PlayMode::IsPilotMission()) {
    SetupPilotUnits();
    SetupPlayerFromMission();
    // Online, the co-op changes of the units of a few missions, once they and their members exist.
    ORV::COrv7UnitAdjustTarget::Apply();
  } else {
    SetupGunnerMission();
  }
  pObjects->SetupAll();
  COrv7BotAI::GetInstance().Reset();
  // No cone radar until the script enables them; their mode follows the player's aircraft.
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.Reset();
  cones.SetMissionSettings(
      ORV::COrv7AircraftInformation::GetBaseNumber(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId())),
      COrv7PlayRecord::GetDifficulty());
  Mark("Obj & Unit");

  m_pArmsResource = new COrv7ArmsResource();
  m_pArmsResource->Load();
  Mark("ArmsResource");

  m_pSkills = new COrv7SkillManager();
  COrv7SkillManager::SetInstance(m_pSkills);
  m_pSkills->SetPlayMode(COrv7PlayMode::IsOnline(), COrv7PlayMode::IsMissionRules(),
                         COrv7Property::GetInstance().m_nSequenceMode);
  Mark("SKILL");

  COrv7SimpleCommunication::GetInstance().Clear();
  COrv7SimpleCommunication::GetInstance().Reset();
  COrv7SimpleCommunication::GetInstance().Init();
  Mark("SimpleCommunication");

  m_pArms = new COrv7ArmsManager(m_pArmsResource);
  COrv7ArmsManager::SetInstance(m_pArms);
  m_pArms->Setup();
  if (COrv7PlayMode::IsOnline()) m_pArms->SetAuthorityMode(COrv7PlayMode::HasAuthority() ? 2 : 3);
  SetupArmsTuner(COrv7PlayMode::IsOnline() && !COrv7PlayMode::IsMissionRules());
  m_bNpcTuner = COrv7ArmsNpcTuner::Setup();
  Mark("Arms");

  const void* pData = nullptr;
  uint32_t uSize = 0;
  // The path grid; a block the grid refuses leaves the search without one.
  ORV::COrv7Pathfinding::GetInstance().SetGrid(GetItem(pMission, 17, &pData, &uSize) ? pData : nullptr, uSize);
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Initialize(0);
  // The demo overlay (created when absent) takes the mission's scene-change caption row.
  COrv7UICtrl* pDemoCtrl = ui.FindCtrl(9);
  if (!pDemoCtrl) pDemoCtrl = ui.CreateCtrl(9);
  if (auto* pDemo = dynamic_cast<COrv7UICtrlDemo*>(pDemoCtrl))
    pDemo->SelectSceneText(GetCurrentMissionKey(COrv7Property::GetInstance()), 0);
  if (CDplPackage* pUi = GetSubPackage(pMission, 12)) ui.LoadUIData(pUi, 1);
  if (CDplPackage* pMenu = GetSubPackage(FindPackage(COrv7ResourceManager::GetUserInterfaceResourceGroup(),
                                                     kSharedMenuPackage), 0)) {
    ui.LoadUIData(pMenu, 1);
  }
  Mark("UI");

  COrv7Hud::Create();
  if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->Load();
  Mark("Hud");

  COrv7FlightPathDataBase::Create();
  if (COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance()) {
    const void* pData2 = nullptr;
    uint32_t uSize2 = 0;
    GetItem(pMission, 8, &pData, &uSize);
    GetItem(pMission, 9, &pData2, &uSize2);
    pPaths->Load(pData, uSize, pData2, uSize2);
    pPaths->ResolveAnchors();
  }
  Mark("FlightPath");

  COrv7DFM::Create();
  COrv7DFM::Setup();
  Mark("DFM");

  // Task list 0 carries the sound objects while the mode lives.
  COrv7TaskList::Create(0, 1024, 512, 512, 32, 0, 0, 0);
  COrv7MissionSound::Get().Reset();
  COrv7MissionSound::Get().SetupMissionSound();
  Mark("MissionSound");
  COrv7RadioManager::GetInstance().BindObjects();

  COrv7ReplayManager::Create();
  Mark("Replay");

  COrv7CameraManager::Create();
  // The replay's recorded camera-input words stand in the flight map the cameras read while the
  // game-replay director updates.
  SetReplayUserInputRecord(&ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight]);
  // Mission flag changes run the camera triggers registered on the game director.
  COrv7FlightMissionControl::SetFlagChangeHook(&ORV::RunDirectorCameraTriggers);
  // The player aircraft's cockpit passes, aircraft pass table and look block.
  if (ORV::COrv7CameraPassDataBase* pPasses = ORV::COrv7CameraPassDataBase::GetInstance())
    pPasses->LoadGameResourcePasses();
  Mark("Camera");

  COrv7CutsceneResourceManager::GetInstance().m_nState = 0;
  SetObjectRendering(true);
  Mark("RenderPass");
  COrv7CollisionWorld::GetInstance()->ResetPools();
}

void COrv7GameFramework::SetupPilotUnits() {
  ORV::COrv7Unit_Factory& factory = ORV::COrv7Unit_Factory::GetInstance();
  factory.SetMission(m_pMissionTree && m_pMissionTree->IsLoaded() ? m_pMissionTree : nullptr);
  // Online, the session's own member and its computer players choose the seats' unit kinds.
  if (COrv7PlayMode::IsOnline()) {
    COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
    factory.m_nLocalSlot = info.m_nOwnMember;
    factory.m_uComputerSlots = 0;
    for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n)
      if (const SOrv7OnlinePlayerRecord* p = info.GetRecord(n); p != nullptr && p->nKind == 2)
        factory.m_uComputerSlots = static_cast<uint16_t>(factory.m_uComputerSlots | (1u << n));
  }
  factory.CreateAllUnits();
}

void COrv7GameFramework::SetupPlayerFromMission() {
  ORV::InstallFlightObjClasses();
  // The aircraft change makes a unit's new aircraft by the same unit rules.
  ORV::SetUnitAircraftMaker(&ORV::COrv7Obj_Factory::MakeUnitAircraft);
  ORV::COrv7Obj_Factory::CreateAllUnitObjs();
  // The flight map for the player's vehicle.
  ORV::COrv7Input::GetInstance().Update();
}

namespace {
size_t MissionTreeBytes(const void* pTree, const void* p) {
  return static_cast<const ORV::COrv7MissionDataTree*>(pTree)->ValueBytes(p);
}
}  // namespace

void COrv7GameFramework::InstallMissionData(CDplPackage* pMission) {
  ReleaseMissionData();
  m_pMissionData = new COrv7MissionData();
  m_pMissionData->SetUnitList(m_pMissionTree->GetUnitList(), m_pMissionTree, &MissionTreeBytes);
  m_pMissionData->SetHeader(m_pMissionTree->GetHeader(), m_pMissionTree->ValueBytes(m_pMissionTree->GetHeader()));
  m_pMissionData->SetTree(m_pMissionTree);
  COrv7MissionData::SetInstance(m_pMissionData);
  ORV::COrv7MissionModelSet* pModels = ORV::COrv7MissionModelSet::GetInstance();
  pModels->Load(pMission);
  int32_t nMade = 0;
  for (int32_t n = 0; n < pModels->GetCount(); ++n) nMade += pModels->GetEntry(n)->pInstance != nullptr;
  if (nMade > 0) {
    char szLine[64];
    std::snprintf(szLine, sizeof szLine, "mission models: %d of %d made\n", static_cast<int>(nMade),
                  static_cast<int>(pModels->GetCount()));
    OutputDebugStringA(szLine);
  }
}

void COrv7GameFramework::ReleaseMissionData() {
  ORV::RemoveOnlineObjectSync();
  ORV::COrv7MissionModelSet::GetInstance()->Release();
  if (COrv7MissionData::GetInstance() == m_pMissionData) COrv7MissionData::SetInstance(nullptr);
  delete m_pMissionData;
  m_pMissionData = nullptr;
}

void COrv7GameFramework::SetupGunnerMission() {
  ORV::InstallFlightObjClasses();
  ORV::COrv7ObjBase* pSeat = ORV::COrv7Obj_Factory::CreatePlayerSeatObj();
  if (!pSeat) return;
  if (ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) pObjects->SetPlayer(pSeat);
  ORV::COrv7Obj_Factory::CreateGunnerPair();
  ORV::COrv7Input::GetInstance().Update();
}

void COrv7GameFramework::RedoGunnerSetup() {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ORV::COrv7ObjBase* pSeat = pObjects ? pObjects->GetPlayerObj() : nullptr;
  // The seat lets go of the figure and gun before the clear frees them.
  if (auto* pView = dynamic_cast<ORV::COrv7GunnerSeatView*>(pSeat)) pView->AttachGunner(nullptr, nullptr);
  for (int32_t n : {1, 0})
    if (ORV::COrv7ObjManager* p = ORV::GetObjManager(n)) p->Clear(true);
  if (!pSeat) {
    SetupGunnerMission();
    return;
  }
  ORV::COrv7Obj_Factory::CreateGunnerPair();
}

void COrv7GameFramework::StartMissionPhase(int32_t nPhase) {
  ORV::COrv7UnitManager::GetInstance().CheckAppearAll(nPhase);
  if (ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) pObjects->CommitPlayerStart();
}

bool COrv7GameFramework::Reset(int32_t nKind) {
  ++m_nResets;
  m_nLastResetKind = nKind;
  m_nSeed = ComposeSeed();
  ORV::RandomSeed(m_nSeed);
  m_uFlags &= ~(kFlagEndRequested | kFlagPaused);
  m_nEndCode = 0;
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  if (pObjects) pObjects->LateSetupAll();
  if (COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance()) pReplay->ResetForRestart(nKind == 0 || nKind == 1 ? 0 : 1);
  if (!COrv7PlayMode::IsPilotMission()) RedoGunnerSetup();
  if (g_pMissionManager) {
    if (COrv7MissionManager::IsStateMachineDriven()) {
      COrv7SuspensionManager::GetInstance().PrepareStart(nKind);
      g_pMissionManager->Start(nKind);
    } else {
      g_pMissionManager->Reset(nKind);
    }
  }
  if (m_pGameScript) {
    m_pGameScript->Start();
    m_pGameScript->Reset();
  }
  if (COrv7Hud* pHud = COrv7Hud::GetInstance()) {
    if (nKind == 1 || nKind == 2) {
      pHud->Restart();
    } else {
      pHud->Start();
    }
  }
  // The scene's effects cleared and its weather, sand and placed effects started again.
  if (CEffect* pEffect = CEffect::GetInstance()) pEffect->ResetScene(0.0f, false);
  ORV::COrv7UnitManager::GetInstance().ResetAll();
  if (pObjects) pObjects->RestartAll();
  if (m_pArms) m_pArms->Reset();
  COrv7CollisionWorld::GetInstance()->ResetPools();
  ORV::CGlobalTimer::GetInstance().ResetTimeScale();
  ApplyMissionObjectFlags();
  if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->Initialize(1);
  if (COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance()) pPaths->ResetAsmPaths();
  if (pObjects) {
    ORV::COrv7UnitManager::GetInstance().DisappearAll();
    pObjects->DeactivateAll();
    pObjects->ActivatePending();
  }
  StartMissionPhase(0);
  COrv7DFM::Reset();
  COrv7MissionOnline::Initialize();
  // Online the aircraft states are sent and the peers' records applied to the objects.
  if (COrv7PlayMode::IsOnline()) ORV::InstallOnlineObjectSync();
  else ORV::RemoveOnlineObjectSync();
  COrv7MissionOnline::Reset();
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->Reset();
  // Every start runs the mission's chunk and its "OnInit"; the node network is built once.
  if (m_pGameScript) m_pGameScript->LoadMissionScript();
  if (g_pMissionManager && COrv7MissionManager::IsStateMachineDriven()) g_pMissionManager->CallScriptInit(nKind != 0);
  SetObjectRendering(true);
  m_bOnline = COrv7PlayMode::IsOnline();
  return m_bOnline;
}

void COrv7GameFramework::ApplyMissionObjectFlags() {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  if (!pObjects) return;
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = GetCurrentMissionKey(property);
  ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  const bool bFlag2 = missions.IsFlag2(nMission), bFlag4 = missions.IsFlag4(nMission);
  for (int32_t n = 0; n < ORV::COrv7ObjManager::kSlots; ++n) {
    if (ORV::COrv7ObjBase* pObj = pObjects->GetObj(n)) pObj->SetModelVisible(bFlag2, bFlag4);
  }
  COrv7ShadowMap::GetInstance()->SetMission(nMission);
}

void COrv7GameFramework::Pause() {
  if (COrv7PlayMode::IsOnline() || (m_uFlags & kFlagEndRequested)) return;
  const int32_t nPhase = CurrentPhase();
  if (nPhase == 0 || nPhase == 1 || nPhase == 8) return;
  m_uFlags |= kFlagPaused;
  if (g_pMissionManager) g_pMissionManager->OnPause();
  COrv7MissionSound::Get().SetMenuPause(true);
  SetHudFlag(kHudPausedFlag);
}

void COrv7GameFramework::Resume() {
  if (COrv7PlayMode::IsOnline()) return;
  m_uFlags &= ~kFlagPaused;
  ClearHudFlag(kHudPausedFlag);
  COrv7MissionSound::Get().SetMenuPause(false);
}

bool COrv7GameFramework::HasEnded() const { return CurrentPhase() == COrv7MissionManager::kPhaseEnded; }

void COrv7GameFramework::RequestRestart() {
  m_uFlags |= kFlagRestart;
  if (ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser()) r->RequestRelease(kRestartReleaseSlot, false);
  SetObjectRendering(false);
}

void COrv7GameFramework::RequestCheckpointRestart() {
  m_uFlags |= kFlagCheckpoint;
  RequestRestart();
}

void COrv7GameFramework::ResetSubsystems() {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ORV::COrv7UnitManager::GetInstance().ResetAll();
  if (pObjects) {
    pObjects->RestartAll();
    ORV::COrv7UnitManager::GetInstance().DisappearAll();
    pObjects->DeactivateAll();
    pObjects->ActivatePending();
  }
  StartMissionPhase(0);
  if (m_pArms) m_pArms->Reset();
  if (CEffect* pEffect = CEffect::GetInstance()) pEffect->ResetScene(0.0f, false);
  COrv7CollisionWorld::GetInstance()->ResetPools();
  ApplyMissionObjectFlags();
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->Reset();
  COrv7RadioManager::GetInstance().Reset(0);
}

void COrv7GameFramework::SetEndCode(int32_t nCode) {
  if (nCode == 0) return;
  m_nEndCode = nCode;
  SetObjectRendering(false);
  if (g_pMissionManager) g_pMissionManager->NotifyEnded();
  if (nCode == 1) COrv7SuspensionManager::GetInstance().DiscardCampaignSuspend();
}

void COrv7GameFramework::SetObjectRendering(bool bOn) {
  COrv7BaseFramework::SetObjectRendering(bOn);
  if (m_pArms) m_pArms->EnableRendering(bOn);
  if (COrv7Hud* pHud = COrv7Hud::GetInstance()) {
    if (bOn) {
      pHud->RegisterRenderingEvents();
      COrv7UIManager::GetInstance().BindHudEvent();
    } else {
      pHud->UnregisterRenderingEvents();
      COrv7UIManager::GetInstance().UnbindHudEvent();
    }
  }
  if (g_pMissionManager) g_pMissionManager->EnableRendering(bOn);
  ResetSceneEvents();
  if (bOn) ORV::COrv7Obj_Renderer::GetInstance().InstallShadowFocus(COrv7RenderPass::GetInstance());
}

void COrv7GameFramework::ApplyPhaseRenderSettings() {
  if (!g_pMissionManager) return;
  const int32_t nPhase = (m_uFlags & kFlagPhaseChanged) ? 1 : g_pMissionManager->GetPhase();
  const bool bDriven = COrv7MissionManager::IsStateMachineDriven();
  const uint32_t uWord = bDriven ? COrv7MissionState::GetDrawMask(nPhase) : g_pMissionManager->GetPhaseFlags(nPhase);
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  pPass->m_bSceneSkip = uWord == 0 ? 1 : 0;
  // The draw mask's effect bit is bit 3.
  if (uWord & (bDriven ? 0x8u : 0x10u)) {
    pPass->EnableEvent(kRenderPassEffectsSlot);
  } else {
    pPass->DisableEvent(kRenderPassEffectsSlot);
  }
}

void COrv7GameFramework::FullUpdate(float fDelta, int32_t nPhase, uint32_t uWord) {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (g_pMap) g_pMap->BeginStep();
  COrv7CollisionWorld* pCollision = COrv7CollisionWorld::GetInstance();
  if (uWord & 0x1u) pCollision->BeginFrame();
  COrv7DFM::Update(fDelta);
  // The replay's frame header comes before anything moves; its updates follow the objects'.
  COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  const bool bReplay = pReplay && (uWord & 0x100u) && COrv7PlayMode::IsPilotMission();
  if (pReplay) pReplay->GetStore().RecordFrameHeader();
  if (uWord & 0x8u) {
    ORV::COrv7UnitManager::GetInstance().CommitAll();
    if (pObjects) pObjects->UpdateFrame(fDelta);
    if (m_pArms) m_pArms->PreStep(fDelta);
  }
  if (uWord & 0x1u) {
    COrv7BotAI::GetInstance().Update(fDelta);
    ORV::COrv7UnitManager::GetInstance().Update(fDelta);
    COrv7ConeRadarManager::GetInstance().UpdateAll(fDelta);
    if (pObjects) {
      pObjects->UpdateObjects(fDelta);
      pObjects->UpdatePlayerRangeFlags();
    }
    COrv7DFM::UpdatePlayer(fDelta);
    COrv7StatsManager::GetInstance().Update(fDelta);
    COrv7SimpleCommunication::GetInstance().Update(fDelta);
  }
  if (bReplay) pReplay->Update(fDelta);
  if (uWord & 0x2u) {
    if (m_pArms) m_pArms->Step(fDelta);
  }
  if ((uWord & 0x1u) && g_pMap) g_pMap->Update(fDelta);
  if (uWord & 0x1u) pCollision->Update();
  if ((uWord & 0x10u) && pCameras) pCameras->Update(fDelta);
  if (uWord & 0x1u) {
    if (pObjects) pObjects->UpdateMovements(fDelta);
    ORV::COrv7UnitManager::GetInstance().FollowCarriers(fDelta);
  }
  if ((uWord & 0x2u) && m_pArms) m_pArms->Step2(fDelta);
  if (uWord & 0x1u) ORV::COrv7MissionModelSet::GetInstance()->UpdateAll();
  // The wrecks' break-up and the debris world's step.
  if (((uWord & 0x1u) || nPhase == 3) && pObjects) pObjects->UpdateCrashedAircraft(fDelta);
  if ((uWord & 0x1u) && pObjects) pObjects->UpdateAfterMoveAll(fDelta);
  // The effects follow their objects as the actors were posed this frame (the actor manager's
  // tasks are done).
  if (uWord & 0x1u)
    if (CEffect* pEffect = CEffect::GetInstance()) pEffect->Update(fDelta);
  if ((uWord & 0x10u) && pCameras && !g_pMissionManager->GetMissionState()->IsInPlay()) pCameras->LateUpdate(fDelta);
  if (bReplay) pReplay->LateUpdate(fDelta);
  UpdateCommon();
  if ((uWord & 0x2u) && m_pArms) m_pArms->LateStep(fDelta);
  if (uWord & 0x80u) {
    COrv7UIManager::GetInstance().Update();
    if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->Update(fDelta);
  }
}

void COrv7GameFramework::Step(float fDelta) {
  UpdateDemoCreditList();
  StepScreenFades(fDelta);
  if (!g_pMissionManager) return;
  // The pad motors follow every frame, paused ones too, except while the mission is in phase 3.
  if (g_pMissionManager->GetPhase() != 3) ORV::COrv7VibrationManager::GetInstance().Update(fDelta);
  // The mission sound, then the sweep of the sound objects' tasks.
  COrv7MissionSound::Get().Update();
  if (COrv7TaskList* pTasks = COrv7TaskList::Get(0)) pTasks->Sweep();
  const int32_t nNow = g_pMissionManager->GetPhase();
  if ((m_uFlags & kFlagEndRequested) && nNow != 1 && nNow != 8) {
    Resume();
    if (COrv7MissionEvent* pEvents = COrv7MissionEvent::GetInstance()) pEvents->Raise(COrv7MissionEvent::kEndQuit);
  }
  if (m_uFlags & kFlagRestart) {
    ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser();
    if (r && !r->IsReleaseDone(kRestartReleaseSlot)) return;
    const bool bCheckpoint = (m_uFlags & kFlagCheckpoint) != 0;
    m_uFlags &= ~(kFlagRestart | kFlagCheckpoint);
    Reset(bCheckpoint ? 2 : 1);
    return;
  }
  if (m_uFlags & kFlagPaused) {
    if (COrv7PlayMode::IsPilotMission()) COrv7HudRadar::Step(0.0f);
    m_uFlags &= ~kFlagPhaseChanged;
    ApplyPhaseRenderSettings();
    return;
  }
  m_uFlags &= ~kFlagPhaseChanged;
  COrv7MissionState& state = *g_pMissionManager->GetMissionState();
  int32_t nP = g_pMissionManager->GetPhase();
  const bool bHoldBefore = state.IsInTimedHold();
  if (COrv7MissionManager::IsStateMachineDriven()) {
    g_pMissionManager->Update(fDelta);
  } else {
    g_pMissionManager->Step(fDelta);
  }
  // The script steps with the mission control, while the mission plays.
  if (m_pGameScript && g_pMissionManager->GetPhase() == 2 && g_pMissionManager->m_state.GetMissionControl()) {
    m_pGameScript->Update(fDelta);
  }
  // The mission's online part steps after the mission, except in states 1, 6 and 8.
  if (const int32_t nState = g_pMissionManager->GetPhase(); nState != 1 && nState != 6 && nState != 8)
    COrv7MissionOnline::Update(fDelta);
  // The respawn control steps with the mission state's versus play (its respawn step).
  COrv7RadioManager::GetInstance().Update(fDelta);
  // Last frame's requests were fetched in its movement pass; objects queue anew from here.
  if (m_pIntersect) m_pIntersect->BeginFrame();
  const int32_t nPhase = g_pMissionManager->GetPhase();
  FillPlayerFlightRecord();
  if (COrv7PlayMode::IsPilotMission()) {
    if ((nP == 2 && nPhase == 5 && state.IsInTimedHold()) || (nP == 5 && nPhase == 2 && bHoldBefore)) {
      COrv7HudRadar::Step(fDelta);
    }
  }
  if (nP == 2 && nPhase == 4) {
    ApplyPhaseRenderSettings();
    nP = 4;
  }
  const uint32_t uWord = UpdateWord(nP);
  const bool bFull = nPhase == nP || (nP == 4 && (nPhase == 2 || nPhase == 7)) || (nP == 7 && nPhase == 2);
  if (bFull) {
    FullUpdate(fDelta, nP, uWord);
  } else {
    if (nP != 5 && nPhase != 5) m_uFlags |= kFlagPhaseChanged;
    UpdateCommon();
  }
  ApplyPhaseRenderSettings();
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->FrameSetup();
}

void COrv7GameFramework::LoadMissionSoundBanks(const CDplPackage* pMission) {
  COrv7Sound* pSound = GetSoundManager();
  if (!pSound) return;
  // The mission's positioned sounds are heard as far as the cut-scenes' (a mission the campaign
  // enters without one would otherwise keep the manager's 100 m and drop every distant cue).
  pSound->SetDefault3DDistance(kMissionMinDistance, kMissionMaxDistance);
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  const CDplPackage* pCommon = FindPackage(pGroup, ORV::GetDplList().GetDplIdByNumber(kCommonSoundList));
  // The mission category's package: the resource number the mission sound chooses by the mission.
  const int32_t nCategory = COrv7MissionSound::Get().SelectMissionSoundKind();
  const CDplPackage* pCategory =
      nCategory >= 0 ? FindPackage(pGroup, ORV::GetDplList().GetDplIdByNumber(static_cast<uint32_t>(nCategory))) : nullptr;
  const struct {
    const CDplPackage* pPackage;
    uint32_t uItem, uSlot;
  } kBanks[] = {{pCommon, 11, 1}, {pCategory, 0, 2}, {pMission, 18, 7}, {pMission, 20, 11}, {pMission, 19, 10},
                {pMission, kRadioVoiceItem, kRadioVoiceSlot}, {pMission, kRadioVoiceItem, kRadioSubVoiceSlot}};
  for (const auto& b : kBanks) {
    const void* pData = nullptr;
    uint32_t uSize = 0;
    // An item that is not a bank leaves its slot empty.
    if (GetItem(b.pPackage, b.uItem, &pData, &uSize)) pSound->LoadBank(pData, uSize, b.uSlot);
  }
}

void COrv7GameFramework::UnloadMissionSoundBanks() {
  if (COrv7Sound* pSound = GetSoundManager())
    for (uint32_t uSlot : {1u, 2u, 7u, 10u, 11u, kRadioVoiceSlot, kRadioSubVoiceSlot}) pSound->UnloadBank(uSlot);
}

void COrv7GameFramework::Shutdown() {
  if (m_bShutDown) {
    ShutdownBase();
    return;
  }
  m_bShutDown = true;
  if ((m_uFlags & kFlagPaused) && !COrv7PlayMode::IsOnline()) Resume();
  // The mission's sounds end with the mode, and its banks with them.
  COrv7MissionSound::Get().StopAll();
  UnloadMissionSoundBanks();
  COrv7RadioManager::GetInstance().ReleaseSets();
  ORV::COrv7PlayerSwitchManager::GetInstance().Finish();
  COrv7StatsManager::GetInstance().End();
  COrv7SimpleCommunication::GetInstance().Clear();
  InstallRewardHooks(false);
  if (&COrv7SkillManager::Get() == m_pSkills) COrv7SkillManager::SetInstance(nullptr);
  delete m_pSkills;
  m_pSkills = nullptr;
  if (m_pArms) m_pArms->Release();
  if (m_pArmsResource) m_pArmsResource->Release();
  if (COrv7ArmsManager::GetInstance() == m_pArms) COrv7ArmsManager::SetInstance(nullptr);
  delete m_pArms;
  delete m_pArmsResource;
  m_pArms = nullptr;
  m_pArmsResource = nullptr;
  if (m_pIntersect) {
    m_pIntersect->Release();
    if (ORV::COrv7IntersectManager::GetInstance() == m_pIntersect) ORV::COrv7IntersectManager::SetInstance(nullptr);
    delete m_pIntersect;
    m_pIntersect = nullptr;
  }
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->Release();
  ReleaseDfmData();
  COrv7DFM::Release();
  COrv7FlightMissionControl::SetFlagChangeHook(nullptr);
  // The gunner scene lets its bound objects go before the objects are cleared.
  if (COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent()) pGunner->GetSequencer().Reset();
  COrv7Hud::Destroy();
  COrv7UIManager::GetInstance().Finalize();
  // The script goes first: the objects it took out of the game are deleted with it.
  delete m_pGameScript;
  m_pGameScript = nullptr;
  if (ORV::COrv7ObjManager* p = ORV::GetObjManager(0)) p->Clear(false);
  ORV::SetUnitAircraftMaker(nullptr);
  ORV::COrv7UnitManager::DestroyInstance();
  // The objects stopped their sounds in the list; now every task goes with it.
  COrv7TaskList::Destroy(0);
  ORV::COrv7Unit_Factory::GetInstance().SetMission(nullptr);
  ReleaseMissionData();
  delete m_pMissionTree;
  m_pMissionTree = nullptr;
  COrv7FlightPathDataBase::Release();
  COrv7SuspensionManager::GetInstance().Clear();
  COrv7ReplayManager::Destroy();
  // The path grid lies in the mission's package.
  ORV::COrv7Pathfinding::GetInstance().SetGrid(nullptr, 0);
  COrv7RespawnControl::GetInstance().SetSource(nullptr);
  COrv7RespawnControl::SetCurrent(nullptr);
  COrv7RespawnControl::SetWorld(nullptr);
  DeleteMissionManager();
  ORV::COrv7ObjMissionWorld::Install(false);
  ORV::COrv7ObjMissionEvents::Install(false);
  g_screenFades.Clear();
  if (COrv7PostProcessState::Get() == &g_screenFades) COrv7PostProcessState::SetInstance(nullptr);
  ORV::COrv7ObjDdServices::Install(false);
  IOrv7DdCinema::SetMaker(nullptr);
  ORV::COrv7ObjMissionModels::Install(false);
  ORV::SetCurrentObjManager(nullptr);
  COrv7MissionEvent::Destroy();
  if (g_pMap) g_pMap->Unload();
  COrv7Map::Destroy();
  SetMapFrameModelBodyHook(nullptr);
  COrv7CollisionHeightField::GetGlobal().Release();
  COrv7CollisionWorld::GetInstance()->Destroy();
  ShutdownBase();
  if (ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser()) {
    r->RequestRelease(1, true);
    r->RequestRelease(5, true);
  }
  COrv7CutsceneResourceManager& cut = COrv7CutsceneResourceManager::GetInstance();
  if (cut.m_nState == 5) cut.Release();
}
