/*
 * Brings the engine and the game's subsystems up in a fixed order and takes them down when the
 * game ends. The start goes from engine memory and the render device through drawing, input,
 * files, network and profiles to the hooks and the mode manager, and stops early only when the
 * device start fails. Two adapters join engine and shell: one serves engine memory from the
 * program heap, the other hands device work to the window thread and carries display settings
 * between the engine and g_GraphicsSettings.
 */
#include "app/GameStartup.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/EngineHooks.h"
#include "app/MainWindow.h"
#include "app/ModeInit.h"
#include "app/ModeManager.h"
#include "app/SysUtil.h"
#include "app/WindowOps.h"
#include "app/settings/GfxSettings.h"
#include "core/ProgramHeap.h"
#include "core/Task.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/QxShader.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "engine/input/ControllerManager.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/FileManager.h"
#include "game/input/Orv7Input.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "script/LuaVm.h"
#include "sound/SoundDirector.h"
#include "sound/PlatformSound.h"
#include "sound/VoiceChatAudio.h"
#include "ui/HudScreenSpace.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace {

// The HUD numbers the display aspects 1 16:9, 2 1.6, 3 4:3, 4 2.35; the graphics setting's aspect
// kinds are 1 4:3, 2 16:9, 3 16:10, 4 2.35. Auto (and anything else) stays auto: width over height.
int32_t HudAspectChoice(int32_t nAspectKind) {
  switch (nAspectKind) {
    case 1: return 3;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    default: return 0;
  }
}

// Created by GetGamerIconManager, deleted and cleared by ShutdownGame.
COrv7GamerIconManager* g_pGamerIconManager = nullptr;

CRITICAL_SECTION* GamerIconLock() {
  static CRITICAL_SECTION s_cs;
  // The comma expression runs InitializeCriticalSection and yields true. As the initialiser of a
  // local static it runs once, on the first call, so the section is ready before its address is
  // returned.
  static const bool s_bInit = (InitializeCriticalSection(&s_cs), true);
  (void)s_bInit;
  return &s_cs;
}

// The engine allocator: the engine's main heap served by the program heap.
class CEngineMemory final : public qxOrvCustomMemory {
public:
  // The size is ignored: blocks come from the program heap one by one, so no region has to be set
  // up here or given back in Finalize.
  void Initialize(uint32_t) override {}
  void Finalize() override {}
  void* Allocate(size_t nSize, size_t nAlignment) override {
    return GetProgramHeap().AllocAligned(nSize, static_cast<uint32_t>(nAlignment));
  }
  void Free(void* pBlock) override {
    if (pBlock) GetProgramHeap().Free(pBlock);
  }
  // Ownership is read from the size lookup: all bits set means the heap does not hold the block,
  // and any other size, 0 included, means it does.
  int32_t Contains(void* pBlock) override { return GetProgramHeap().GetBlockSize(pBlock) != ~static_cast<size_t>(0); }
  // Reports the machine's available physical memory, not the room left in the program heap; a
  // failed query gives 0.
  uint64_t GetFreeSize() override {
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's length is filled in first.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
  }
  void Reserved() override {}
};

// A local static, so the allocator exists from the first request on, whatever the order in which
// globals are built.
qxOrvCustomMemory& GetEngineMemory() {
  static CEngineMemory s_memory;
  return s_memory;
}

// What the render core takes from the shell: the window, the Direct3D object, the
// window-thread device operations (each through RunCallbackAsTask with its record) and the
// graphics settings.
class CRenderHost final : public QX::System::IRenderHost {
public:
  IDirect3D9* GetDirect3D() override { return g_pD3D; }
  HWND__* GetWindow() override { return g_hMainWindow; }
  D3DDISPLAYMODE* GetDesktopMode() override { return &g_D3DDisplayMode; }
  HRESULT CreateDevice(UINT uAdapter, D3DDEVTYPE eType, D3DPRESENT_PARAMETERS* pParams,
                       IDirect3DDevice9** ppDevice) override {
    // The record lives on this stack frame and its result is read straight after the call, so all
    // five device calls rely on RunCallbackAsTask returning only once the callback has run. The
    // E_FAIL stays as the answer if the callback stores no result.
    SCreateDeviceRecord record{pParams, ppDevice, uAdapter, eType, E_FAIL};
    RunCallbackAsTask(CreateDeviceOnWindow, &record);
    return record.hResult;
  }
  HRESULT ResetDevice(IDirect3DDevice9* pDevice, D3DPRESENT_PARAMETERS* pParams, bool bExclusive, DWORD dwStyle,
                      int32_t nWidth, int32_t nHeight, int32_t nX, int32_t nY) override {
    // Filled by position: the values must keep the order of the record's fields.
    SResetDeviceRecord record{pDevice, pParams, static_cast<uint8_t>(bExclusive ? 1 : 0), dwStyle, nWidth, nHeight,
                              nX, nY, E_FAIL};
    RunCallbackAsTask(ResetDeviceAndWindow, &record);
    return record.hResult;
  }
  HRESULT Present(IDirect3DDevice9* pDevice) override {
    SDeviceRecord record{pDevice, E_FAIL};
    RunCallbackAsTask(DevicePresent, &record);
    return record.hResult;
  }
  HRESULT TestCooperativeLevel(IDirect3DDevice9* pDevice) override {
    SDeviceRecord record{pDevice, E_FAIL};
    RunCallbackAsTask(DeviceTestCooperativeLevel, &record);
    return record.hResult;
  }
  ULONG ReleaseDevice(IDirect3DDevice9* pDevice) override {
    SReleaseRecord record{pDevice, 0};
    RunCallbackAsTask(DeviceRelease, &record);
    return record.nCount;
  }
  int32_t GetCurrentFullScreen() override { return g_GraphicsSettings.m_bFullScreen ? 1 : 0; }
  // Passes on the requested full-screen state. PublishDisplaySettings writes the state reached to
  // another field, m_bFullScreen, so a request is not overwritten by its outcome.
  void ReadDisplaySettings(QX::System::DisplaySettings& s) override {
    const GraphicsSettings& gs = g_GraphicsSettings;
    s.bRequestFullScreen = gs.m_bRequestFullScreen ? 1 : 0;
    s.nFullWidth = static_cast<uint32_t>(gs.m_nDisplayWidth);
    s.nFullHeight = static_cast<uint32_t>(gs.m_nDisplayHeight);
    s.nWindowWidth = static_cast<uint32_t>(gs.m_nWindowedWidth);
    s.nWindowHeight = static_cast<uint32_t>(gs.m_nWindowedHeight);
    s.nRefreshRate = gs.m_nRefreshRate;
    s.bVsync = gs.m_bVsync ? 1 : 0;
    s.fScale = gs.m_fAntialias;
    s.nAspectKind = gs.m_nAspectKind;
    s.bFakeFullScreen = gs.m_bFakeFullScreen ? 1 : 0;
  }
  // The sizes may come back different from those read, and replace them. The render size and
  // aspect travel only in this direction; InitializeGame takes its projection and viewport from
  // them.
  void PublishDisplaySettings(const QX::System::DisplaySettings& s) override {
    GraphicsSettings& gs = g_GraphicsSettings;
    gs.m_bFullScreen = s.bFullScreen != 0;
    gs.m_nDisplayWidth = static_cast<int32_t>(s.nFullWidth);
    gs.m_nDisplayHeight = static_cast<int32_t>(s.nFullHeight);
    gs.m_nWindowedWidth = static_cast<int32_t>(s.nWindowWidth);
    gs.m_nWindowedHeight = static_cast<int32_t>(s.nWindowHeight);
    gs.m_nRenderWidth = s.nRenderWidth;
    gs.m_nRenderHeight = s.nRenderHeight;
    gs.m_fRenderWidth = s.fRenderWidth;
    gs.m_fRenderHeight = s.fRenderHeight;
    gs.m_fRenderAspect = s.fAspectRatio;
    // Uses the aspect kind that was applied, not the one asked for: an applied 3 (16:10) becomes
    // HUD choice 2.
    ORV::Hud::SetAspectChoice(HudAspectChoice(s.nAppliedAspectKind));
    // The display aspect the model LOD, the UI and the credits read, and the cameras' lens.
    QxDisplayAspectRatio = s.fAspectRatio;
    ResetCameraAspectHook(s.fAspectRatio);
  }
};

CRenderHost g_renderHost;

// The main thread's matrix stack: 64 matrices of 16 floats.
alignas(16) float g_afMatrixStack[64][16];

}  // namespace

QX::System::IRenderHost& GetGameRenderHost() { return g_renderHost; }

COrv7GamerIconManager* GetGamerIconManager() {
  if (!g_pGamerIconManager) {
    EnterCriticalSection(GamerIconLock());
    // Tested again under the lock, because another thread may have created the manager between the
    // first test and the lock. If Create gives null, the next call tries again.
    if (!g_pGamerIconManager) g_pGamerIconManager = COrv7GamerIconManager::Create();
    LeaveCriticalSection(GamerIconLock());
  }
  return g_pGamerIconManager;
}

bool InitializeGame() {
  // 1. Video-output defaults.
  InstallRenderHooks();
  // Kept for QxSystemInitialize below, which starts the device with these words.
  const QxDisplayWords display = COrv7VideoOutput::SetDefaults();

  // 2 - 4. Engine memory and set-up values.
  QxMemSetAllocator(0, &GetEngineMemory());
  QxMemoryConfig config;
  // The length is that of the destination, so kEngineMemoryConfig must have at least as many words
  // as QxMemoryConfig.
  std::memcpy(config.anWord, kEngineMemoryConfig, sizeof(config.anWord));
  QxMemConfigure(&config);
  QxDrawInitValueRing(4096);
  QxDrawSetStateValues(1, 8, 5);
  QxTextureSetRelocatableIdRange(0x20000000, 0x30000000);

  // 5. The engine's system and device; the only start-up failure.
  QxSystemSetRenderHost(&g_renderHost);
  // Any value but 0 ends the start here, before input, files, network, profiles and sound have
  // been started.
  if (QxSystemInitialize(display, 2) != 0) return false;

  // 6 - 9.
  QxDrawInitRequestArena(kRequestArenaBytes);
  QxTextureInitialize(0, 2048);
  QxModelInitialize(0, 4096);
  QxShaderInitialize(0x00B43800, 2560);
  QxDrawPushCallback(VirtualGPU::ApplyStartupStates, nullptr);
  // An empty scene: nothing is drawn between begin and end.
  QxDrawBeginScene();
  QxDrawEndScene();
  QxShaderResetConstants();
  QxDrawResetRenderFlags(2, 0.0f);
  // The count must match the first dimension of g_afMatrixStack.
  QxMatrixInitStack(g_afMatrixStack, 64);
  const GraphicsSettings& gs = g_GraphicsSettings;
  // The angle 0x206D is 8301 of 65536 units, about 45.6 degrees; the near plane lies at 1 and the
  // far plane at 24000.
  QxMatrixSetPerspective(kFieldOfView, gs.m_fRenderAspect, 1.0f, kFarPlane);
  QxDrawSetViewport(0.0f, 0.0f, gs.m_fRenderWidth, gs.m_fRenderHeight, 0.0f, 1.0f);

  // 10 - 12.
  COrv7StereoScopic3D::Create();
  COrv7GameSurface::Create();
  COrv7RenderPass::Create();
  COrv7VideoOutput::InstallVideoOutputEvent();
  if (COrv7GamerIconManager* pIcons = GetGamerIconManager()) pIcons->Start();
  QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  QxDrawSetClearDepth(0.0f);

  // 13 - 19.
  QxInputInitialize();
  QxInputSetRepeat(kButtonRepeatDelay, kButtonRepeatInterval);
  COrv7Input::Init();
  ORV::FileSystemStart();
  COrv7NetGame::Start();
  GetProfileManager().Start();
  GetPresenceHolder().CreatePresenceController();
  CreateGlobalLuaVm();
  SysUtilInitRegion();

  // 20. "+connect_lobby" <id>.
  uint64_t nLobbyId = 0;
  // With the arguments "+connect_lobby 123" the request carries lobby id 123. This has to follow
  // COrv7NetGame::Start, and without a network object the option is dropped.
  if (ParseConnectLobby(&nLobbyId)) {
    KELV::SLobbyJoinRecord record;
    record.nFlag = 1;
    record.nLobbyId = nLobbyId;
    if (CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork()) pNetwork->JoinLobbyById(&record);
  }

  // 21 - 22. Sound, and last the mode manager, which enters "Init".
  InstallSoundHooks();
  InstallMenuHooks();
  InstallOnlineHooks();
  InstallProfileHooks();
  InstallUiTrace();
  InstallMissionServices();
  InstallHangarHooks();
  SoundStartup();  // without an engine the game runs silent
  InstallVoiceChatAudio();
  // Started after the hooks and services above, so the first mode finds them installed.
  GetModeManager().Start();
  return true;
}

// Polls every 16 ms until the first mode's worker is done, so that nothing is taken down while it
// still runs. The order is not the start's in reverse: the engine system goes before the files,
// profiles, sound and input.
bool ShutdownGame() {
  while (!IsInitWorkerDone()) Sleep(16);
  delete GetGamerIconManager();
  // Cleared so that a later GetGamerIconManager call cannot return the deleted object.
  g_pGamerIconManager = nullptr;
  QxSystemFinalize();
  ORV::FileSystemStop();
  GetProfileManager().Stop();
  COrv7SoundVolume::Destroy();
  COrv7Sound::Shutdown();
  QxInputFinalize();
  COrv7StereoScopic3D::Destroy();
  return true;
}
