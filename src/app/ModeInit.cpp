#include "app/ModeInit.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "app/EngineHooks.h"
#include "app/FileHooks.h"
#include "app/info/InfoTables.h"
#include "app/modes/UiPackages.h"
#include "app/Language.h"
#include "app/ModeTable.h"
#include "app/UiDisplayServices.h"
#include "core/ServiceThread.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/TranslucentModelSet.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/ContentPack.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplList.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "effector/EffectFiles.h"
#include "game/camera/CameraParameter.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/effect/Debris.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/effect/Effect.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/object/Vibration.h"
#include "game/map/MapSet.h"
#include "game/flight/ManeuverDataBase.h"
#include "game/world/ObjBreakupView.h"
#include "physics/manager/DebrisManager.h"
#include "render/Light.h"
#include "save/platform/DlcInfoManager.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/StatsManager.h"
#include "save/progression/SkillDataBase.h"
#include "sound/SoundDirector.h"
#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "ui/UIManager.h"
#include "win32/misc.h"

using ORV::COrv7ResourceDpl;
using ORV::COrv7ResourceManager;
using ORV::ResourceKey;

namespace {

constexpr uint32_t kVibrationListNumber = 9;

// One record per process, from the first "Init" until the worker is released.
struct SInitWorker {
  ResourceKey auKey[6] = {};  // common data, two effect packages, debris, camera pass, info tables
  ResourceKey uProgressionKey = {};  // the level and unlock tables
  CServiceThread* pThread = nullptr;
};
SInitWorker* g_pInitWorker = nullptr;

const char* const kGroupNames[kStandingGroupCount] = {
    "UserInterface", "Mission",  "CutsceneCommonUI", "CutsceneCommon", "Cutscene1",  "Cutscene2",
    "Hangar",        "Player01", "Player02",         "Player03",       "Player04",   "Player05",
    "Player06",      "Player07", "Player08",         "Player09",       "Player10",   "Player11",
    "Player12",      "Player13", "Player14",         "Player15",       "Player16",   "ColorCustomizeInit1",
    "ColorCustomizeInit2", "ColorCustomizeInGame", "Dd", "DLCCheck"};

CDplPackage* PackageOf(ResourceKey uKey) {
  if (uKey == 0) return nullptr;
  ORV::COrv7Resource* r = COrv7ResourceManager::GetRoot().FindResource(uKey, true);
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

void* Item(CDplPackage* p, uint32_t uIndex) { return p && uIndex < p->GetItemCount() ? p->GetItemData(uIndex) : nullptr; }
uint32_t ItemSize(CDplPackage* p, uint32_t uIndex) { return p && uIndex < p->GetItemCount() ? p->GetItemSize(uIndex) : 0; }

// The post-process chain's resources from its three packages: every item of the shader package,
// items 0 and 1 of the texture package, and the sub-package's texture pack (item 0) with its data
// (item 1). The render pass's post-process state is the chain's own.
void SetupPostProcessCommands(const SRenderPassPostProcessState*, CDplPackage* pShaders, CDplPackage* pTextures,
                              CDplPackage* pSub) {
  std::vector<const void*> apPacks;
  std::vector<size_t> anSizes;
  for (uint32_t i = 0; pShaders && i < pShaders->GetItemCount(); ++i) {
    apPacks.push_back(Item(pShaders, i));
    anSizes.push_back(ItemSize(pShaders, i));
  }
  SPostProcessPackages k;
  k.apShaderPacks = apPacks.data();
  k.anShaderPackSizes = anSizes.data();
  k.nShaderPacks = static_cast<uint32_t>(apPacks.size());
  for (uint32_t i = 0; i < 2; ++i) {
    k.apTexturePacks[i] = Item(pTextures, i);
    k.anTexturePackSizes[i] = ItemSize(pTextures, i);
  }
  k.pSubPack = Item(pSub, 0);
  k.nSubPackSize = ItemSize(pSub, 0);
  k.pSubData = Item(pSub, 1);
  k.nSubDataSize = ItemSize(pSub, 1);
  SetupPostProcessCommands(k);
}

// Steps the root group until every queued loader is done. A failed package does not stop the
// others; once they are done the worker goes on without it, since quitting waits for its run.
void LoadAll(const char* pszWho) {
  for (;;) {
    const int32_t rc = COrv7ResourceManager::GetRoot().UpdateLoadKeepOthers();
    if (rc == ORV::kLoadDone) return;
    if (rc == ORV::kLoadFailed) {
      char line[96];
      std::snprintf(line, sizeof(line), "%s: a package failed to load; going on without it\n", pszWho);
      OutputDebugStringA(line);
      continue;  // the next loader steps at once
    }
    Sleep(kInitWorkerStepMs);
  }
}

}  // namespace

const char* GetStandingGroupName(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kStandingGroupCount ? kGroupNames[nIndex] : nullptr;
}

void CreateStandingResourceGroups() {
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  for (const char* pszName : kGroupNames) root.MakeGroup(pszName);
}

CModeInit::CModeInit() {
  InstallEngineHooks();
  InstallFileHooks();
  InstallUiDisplayServices();
  if (!g_pInitWorker) {
    // The property (and the settings its reset writes, which the main loop reads every frame)
    // is made here, before the worker that first asks for it starts.
    COrv7Property::GetInstance();
    g_pInitWorker = new SInitWorker();
    g_pInitWorker->pThread = new CServiceThread();
    g_pInitWorker->pThread->Create(0x10000, "Init", 2);
  }
}

int32_t CModeInit::FirstState(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    CProfileManagerSteam& profile = GetProfileManager();
    for (int32_t nBit : {7, 2, 3, 4, 5}) profile.SetFlag(nBit);
  } else if (nEvent == kFsmTick) {
    ChangeState(&CModeInit::StateGroup);
  }
  return 0;
}

int32_t CModeInit::StateGroup(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    ORV::GetFileDplSetup().MountMainPack(600, true);
  } else if (nEvent == kFsmTick) {
    if (ORV::GetFileDplSetup().HasPendingRequest()) return 0;
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    m_anResourceKey[0] = root.RequestDpl(kDplPostProcessTables);
    m_anResourceKey[1] = root.RequestDpl(kDplShaders);
    for (int i = 0; i < 3; ++i) m_anResourceKey[2 + i] = root.RequestDpl(kDplPostProcessCommands[i]);
    root.RequestDpl(kDplKeptWithRender);
    if (const uint32_t uUiPackage = COrv7UIManager::GetPackageId()) root.RequestDpl(uUiPackage);
    // The vibration patterns' package, kept loaded, when the package list holds one.
    if (ORV::GetDplList().GetDplIdByNumber(kVibrationListNumber)) root.RequestDplListEntry(kVibrationListNumber);
    root.BeginLoad();
    CreateStandingResourceGroups();
    ChangeState(&CModeInit::StateApply);
  }
  return 0;
}

int32_t CModeInit::StateApply(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  // A failed package fails only itself: the others go on loading, and the mode waits here.
  const int32_t rc = root.UpdateLoadKeepOthers();
  if (rc == ORV::kLoadFailed && !m_bLoadFailed) {
    m_bLoadFailed = 1;
    OutputDebugStringA("CModeInit: a render package failed to load; waiting in the apply state\n");
  }
  if (rc != ORV::kLoadDone || m_bLoadFailed) return 0;
  ORV::COrv7VibrationManager::GetInstance().LoadPatternsFromPackage();
  QxSystemLockDevice();
  CDplPackage* pTables = PackageOf(m_anResourceKey[0]);
  SetupToneTables(Item(pTables, 1), ItemSize(pTables, 1));
  SetupColourLookup(Item(pTables, 2), ItemSize(pTables, 2));
  if (CDplPackage* pShaders = PackageOf(m_anResourceKey[1])) {
    for (uint32_t i = 0; i < pShaders->GetItemCount(); ++i) {
      void* pPack = pShaders->GetItemData(i);
      const uint32_t nSize = ItemSize(pShaders, i);
      const int32_t n = QxShaderCreateFromPack(pPack, nSize, 0, 0, 16);
      const int32_t nApply = n >= 0 ? QxShaderAddPackToApplyTable(pPack, nSize) : 0;
      char line[96];
      std::snprintf(line, sizeof(line), "CModeInit: shader pack %u: %d shaders, %d apply records\n", i, n, nApply);
      OutputDebugStringA(line);
    }
  }
  VirtualGPU::Initialize();
  SetupPostProcessCommands(GetRenderPassSubState(), PackageOf(m_anResourceKey[2]), PackageOf(m_anResourceKey[3]),
                           PackageOf(m_anResourceKey[4]));
  for (int i = 0; i < 4; ++i) root.UnloadResource(m_anResourceKey[i], true);
  root.PurgeUnreferenced();
  ApplyLanguage();
  SelectLanguages();
  QxSystemUnlockDevice();
  ChangeState(&CModeInit::LastState);
  return 0;
}

int32_t CModeInit::LastState(int32_t nEvent) {
  if (nEvent == kFsmTick) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->SetMode(2);
    Finish(0);
  }
  return 0;
}

COrv7Mode* CreateModeInit(void** ppSlot) { return CreateModeObject<CModeInit>(ppSlot); }
void DestroyModeInit(void* pMode) { DestroyModeObject<CModeInit>(pMode); }

bool HasInitWorker() { return g_pInitWorker != nullptr; }

void StartInitResourceLoad() {
  SInitWorker* w = g_pInitWorker;
  if (!w) return;
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  const uint32_t auId[6] = {kDplCommonData, kDplEffects[0], kDplEffects[1], kDplDebris, kDplCameraPass, kDplInfoTables};
  for (int i = 0; i < 6; ++i) w->auKey[i] = root.RequestDpl(auId[i]);
  w->uProgressionKey = root.RequestDpl(kDplProgression);
  root.BeginLoad();
  if (w->pThread) w->pThread->Post(InitWorkerMain, w);
}

bool IsInitWorkerDone() {
  SInitWorker* w = g_pInitWorker;
  if (!w) return true;
  if (w->pThread) {
    if (!w->pThread->WaitIdle(0)) return false;
    w->pThread->Stop();
    w->pThread->Close();
    delete w->pThread;
  }
  delete w;
  g_pInitWorker = nullptr;
  return true;
}

namespace {
// The skill lists (common data items 7 and 8) to the skill table, the level and unlock tables
// (progression entries 9 and 10) to the statistics manager; a bad table loads as empty.
void LoadProgressionTables(CDplPackage* pCommon, CDplPackage* pProgression) {
  COrv7SkillDataBase& skills = COrv7SkillDataBase::GetInstance();
  skills.Load(Item(pCommon, 7), ItemSize(pCommon, 7), Item(pCommon, 8), ItemSize(pCommon, 8));
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  stats.SetTables(Item(pProgression, 9), ItemSize(pProgression, 9), Item(pProgression, 10), ItemSize(pProgression, 10));
  char line[112];
  std::snprintf(line, sizeof(line), "Init worker: skill table: %d skills, ids %d to %d\n", skills.GetCount(),
                skills.GetLowestId(), skills.GetHighestId());
  OutputDebugStringA(line);
  std::snprintf(line, sizeof(line), "Init worker: progression tables: %d levels, %d unlocks\n",
                stats.GetLevelDataBase().GetCount(), stats.GetUnlockDataBase().GetEntryCount());
  OutputDebugStringA(line);
}
}  // namespace

int32_t InitWorkerMain(void* pArg) {
  SInitWorker* w = static_cast<SInitWorker*>(pArg);
  OutputDebugStringA("Init worker: loading the common packages\n");
  LoadAll("Init worker");
  CDplPackage* pCommon = PackageOf(w->auKey[0]);

  // Sound: the DSP bus settings (item 11), the common cue bank (item 12) into slot 0, and the
  // sound parameters.
  if (COrv7Sound* pSound = GetSoundManager()) {
    if (void* p = Item(pCommon, 11)) pSound->LoadDspSettings(p, ItemSize(pCommon, 11));
    if (void* p = Item(pCommon, 12)) pSound->LoadBank(p, ItemSize(pCommon, 12), 0);
  }
  SetupSoundParameters();
  // The volume object and with it the music director and its stream banks.
  COrv7SoundVolume::Create();

  // The cinema-information table (item 15); the common package holds it for the process.
  if (void* p = Item(pCommon, 15)) {
    COrv7CinemaInfoManager& cinemas = COrv7CinemaInfoManager::GetInstance();
    char line[80];
    if (cinemas.LoadInfoTable(p, ItemSize(pCommon, 15)))
      std::snprintf(line, sizeof(line), "Init worker: cinema information: %d records\n", cinemas.GetInfoCount());
    else
      std::snprintf(line, sizeof(line), "Init worker: cinema information refused (%u bytes)\n", ItemSize(pCommon, 15));
    OutputDebugStringA(line);
  }

  // The common texture pack: sub-package 17, items 0 and 1.
  if (pCommon) {
    CDplPackage* pTextures = pCommon->GetItemCount() > 17 ? pCommon->GetSubPackage(17) : nullptr;
    if (pTextures && QxTextureRelocatePack(Item(pTextures, 0), ItemSize(pTextures, 0), Item(pTextures, 1),
                                           ItemSize(pTextures, 1))) {
      const int32_t n = QxTextureCreateFromPack(Item(pTextures, 0), ItemSize(pTextures, 0), 0, 0, 48,
                                                Item(pTextures, 1), ItemSize(pTextures, 1));
      char line[96];
      std::snprintf(line, sizeof(line), "Init worker: common texture pack: %d textures, group 48 holds %u\n", n,
                    QxTextureGetGroupCount(48));
      OutputDebugStringA(line);
    }
  }

  if (VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack()) {
    static const uint32_t kReserve[][2] = {{2, 2048}, {3, 256}, {4, 256}, {5, 128},
                                           {6, 16},   {7, 8},   {8, 8},   {9, 2048}};
    for (const auto& c : kReserve) pLayers->ReserveLayer(c[0], c[1]);
    pLayers->ResetFrame();
    char line[80];
    std::snprintf(line, sizeof(line), "Init worker: %u layer slots reserved\n", pLayers->GetSlotCursor());
    OutputDebugStringA(line);
  }

  ORV::COrv7TranslucentModelSet::Create();
  // The cameras before the assign files: assign file 1 resolves its names in the pass table.
  COrv7CameraParameter* pCameraParameter = COrv7CameraParameter::Create();
  if (void* p = Item(pCommon, 5)) pCameraParameter->Load(p, ItemSize(pCommon, 5));
  ORV::COrv7CameraPassDataBase* pPasses = ORV::COrv7CameraPassDataBase::Create();
  pPasses->LoadCommonPasses(PackageOf(w->auKey[4]));
  {
    char line[64];
    std::snprintf(line, sizeof(line), "Init worker: %d camera passes\n", pPasses->GetPassCount());
    OutputDebugStringA(line);
  }
  ORV::COrv7GlobalAssignTable* pAssign = ORV::COrv7GlobalAssignTable::Create();
  ORV::CreateManeuverDataBase();
  COrv7DebrisManager* pDebris = COrv7DebrisManager::Create();
  if (COrv7MapSet::Create()) OutputDebugStringA("Init worker: map environment set created\n");
  // The scene light (slot 22) and the shadow map singleton; the shadow map's slots are the
  // object renderer's to install.
  CreateLight();
  COrv7ShadowMap::GetInstance();
  if (pDebris) pDebris->SetActorViews(&ORV::ActorBreakupViews());

  // The manoeuvre table (item 3) before the assign files: file 3 resolves its names in it.
  if (ORV::COrv7MayaManeuverDataBase* pManeuvers = ORV::COrv7MayaManeuverDataBase::GetInstance()) {
    if (pCommon && pManeuvers->LoadTable(pCommon)) {
      char line[64];
      std::snprintf(line, sizeof(line), "Init worker: %d manoeuvres\n", pManeuvers->GetCount());
      OutputDebugStringA(line);
    }
  }
  if (pAssign) {
    for (uint32_t i = 0; i < 3; ++i) {
      if (void* p = Item(pCommon, i)) pAssign->SetFile(static_cast<int32_t>(i) + 1, p, ItemSize(pCommon, i));
    }
  }

  // The effect bridge after the assign table: the effect data package binds and resolves its
  // assign file 0. The demo effect object pool right after it.
  COrv7Debris::Create();
  CEffect::Create();
  COrv7DemoEffectObjPool::Create();
  if (COrv7DemoEffectObjPool* pPool = COrv7DemoEffectObjPool::GetInstance()) {
    char line[80];
    std::snprintf(line, sizeof(line), "Init worker: demo effect pool created, %d entries\n", pPool->GetEntryCount());
    OutputDebugStringA(line);
  }
  if (CEffect* pEffect = CEffect::GetInstance()) {
    pEffect->LoadEffectPackages(PackageOf(w->auKey[1]), PackageOf(w->auKey[2]));
    char line[112];
    std::snprintf(line, sizeof(line), "Init worker: effect bridge created, %d definitions, %d composites, %d load steps\n",
                  Effector::CBFX::Get().GetEntryCount(0) + Effector::CBFX::Get().GetEntryCount(1),
                  Effector::CBCF::Get().GetEntryCount(0),
                  pEffect->GetLoadSteps());
    OutputDebugStringA(line);
  }
  if (COrv7Debris* pDrawer = COrv7Debris::GetInstance()) {
    pDrawer->LoadModels(PackageOf(w->auKey[3]));
    char line[64];
    std::snprintf(line, sizeof(line), "Init worker: %d debris models\n", pDrawer->GetModelCount());
    OutputDebugStringA(line);
  }

  CDplPackage* pInfo = PackageOf(w->auKey[5]);
  ORV::SInfoTableItem aItems[6];
  for (uint32_t i = 0; i < 6; ++i) aItems[i] = {Item(pInfo, i), ItemSize(pInfo, i)};
  if (pInfo) {
    char szTables[80];
    std::snprintf(szTables, sizeof(szTables), "Init worker: aircraft table: %d records\n",
                  ORV::AttachInformationTables(aItems));
    OutputDebugStringA(szTables);
  }

  LoadProgressionTables(pCommon, PackageOf(w->uProgressionKey));

  CreateFullScreenQuad();
  // The post effects' slots (13, 40, 41, 43, 44, 47 to 49, 51, 57) while the render pass is idle.
  CreatePostEffect();
  CreateReductionBuffer();
  CreateSandFilter();
  CreateMotionBlur();
  QxShaderLinkApplyTable();
  // What this thread installed in the render pass reaches the window thread's first frame.
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->PublishEvents();

  int32_t nLoaded = 0;
  for (ResourceKey k : w->auKey) nLoaded += PackageOf(k) != nullptr ? 1 : 0;
  char line[80];
  std::snprintf(line, sizeof(line), "Init worker: done, %d of 6 packages loaded\n", nLoaded);
  OutputDebugStringA(line);
  return 0;
}

namespace {
// The content refresh takes the game's data again from the packs as they are mounted now: the
// information tables and the menus' shared UI data are let go with their packages, which are
// loaded anew and attached again. The UI data goes back only where it was loaded: the
// packages the refresh found loaded in the user-interface group are the ones it loads again.
ResourceKey g_uReloadedTables = 0;
// The menus' shared packages and the nested package of each whose UI data goes to group 5.
constexpr uint32_t kReloadedUiPackages[2] = {0xB3CA07F1u, 0x7A6D040Fu};
constexpr uint32_t kReloadedUiItems[2] = {0, 1};
constexpr int32_t kMenuUiDataGroup = 5;
bool g_abUiReloaded[2] = {};

void ReleaseReloadedData() {
  COrv7UIManager::GetInstance().UnloadUIData(kMenuUiDataGroup);
  for (int32_t i = 0; i < 2; ++i) {
    g_abUiReloaded[i] = uipack::LoadedPackage(kReloadedUiPackages[i]) != nullptr;
    if (COrv7ResourceManager* g = COrv7ResourceManager::GetUserInterfaceResourceGroup())
      if (g_abUiReloaded[i]) g->UnloadResource(ORV::MakeDplResourceKey(kReloadedUiPackages[i]), false);
  }
  ORV::DetachInformationTables();
  COrv7ResourceManager::GetRoot().UnloadResource(ORV::MakeDplResourceKey(kDplInfoTables), false);
  g_uReloadedTables = 0;
}

void RequestInformationTables() {
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  g_uReloadedTables = ORV::GetDplList().ContainsDpl(kDplInfoTables) ? root.RequestDpl(kDplInfoTables) : 0;
  root.BeginLoad();
}

int32_t UpdateInformationTables() {
  if (COrv7ResourceManager::GetRoot().UpdateLoad() == 0) return 0;
  CDplPackage* pInfo = PackageOf(g_uReloadedTables);
  if (!pInfo) {
    OutputDebugStringA("content refresh: the information tables did not load\n");
    return -1;
  }
  ORV::SInfoTableItem aItems[6];
  for (uint32_t i = 0; i < 6; ++i) aItems[i] = {Item(pInfo, i), ItemSize(pInfo, i)};
  char line[80];
  std::snprintf(line, sizeof(line), "content refresh: aircraft table: %d records\n",
                ORV::AttachInformationTables(aItems));
  OutputDebugStringA(line);
  return 1;
}

void RequestUiData() {
  for (int32_t i = 0; i < 2; ++i)
    if (g_abUiReloaded[i] && ORV::GetDplList().ContainsDpl(kReloadedUiPackages[i])) uipack::Request(kReloadedUiPackages[i]);
  uipack::StartUiGroup();
}

int32_t UpdateUiData() {
  if (uipack::StepUiGroup() == 0) return 0;
  int32_t nItems = 0;
  for (int32_t i = 0; i < 2; ++i) {
    if (!g_abUiReloaded[i]) continue;
    g_abUiReloaded[i] = false;
    if (CDplPackage* p = uipack::SubPackage(kReloadedUiPackages[i], kReloadedUiItems[i]))
      nItems += COrv7UIManager::GetInstance().LoadUIData(p, kMenuUiDataGroup) > 0 ? 1 : 0;
  }
  char line[64];
  std::snprintf(line, sizeof(line), "content refresh: %d menu UI data packages\n", nItems);
  OutputDebugStringA(line);
  return 1;
}
}  // namespace

void InstallContentReload() {
  COrv7DlcInfoManager::SReload reload;
  reload.pfnRelease = ReleaseReloadedData;
  reload.pfnRequestDatabases = RequestInformationTables;
  reload.pfnUpdateDatabases = UpdateInformationTables;
  reload.pfnRequestData = RequestUiData;
  reload.pfnUpdateData = UpdateUiData;
  COrv7DlcInfoManager::SetReload(reload);
}
