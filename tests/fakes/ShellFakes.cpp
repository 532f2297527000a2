/*
 * Defines the functions and members that the process shell links against, so the shell runs
 * without a device, sound engine or network. Most calls format one line through Rec into a shared
 * log, and some answers are read from the knobs at the moment of the call. Create and start-up
 * calls build light objects behind file-level pointers, and the matching getters return null until
 * then. Other services are function-local statics that outlive a test, so Reset has to put their
 * changed fields back by hand.
 */
#include "tests/fakes/ShellFakes.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "app/FileServices.h"
#include "app/Language.h"
#include "app/ModeInit.h"
#include "app/ModeManager.h"
#include "app/EngineHooks.h"
#include "app/SaveHooks.h"
#include "app/SysUtil.h"
#include "game/effect/Effect.h"
#include "engine/input/ControllerManager.h"
#include "game/input/ControllerManager.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "file/FileManager.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "movie/MovieManager.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "script/LuaVm.h"
#include "sound/PlatformSound.h"
#include "sound/VoiceChatAudio.h"
#include "sound/SoundDirector.h"
#include "sound/XAudio2Brix.h"
#include "ui/MessageWindow.h"
#include "ui/UIManager.h"

namespace fakes {
namespace {
std::vector<std::string> g_log;
Knobs g_knobs;
std::vector<QueuedCallback> g_callbacks;
// Counts the IsInitWorkerDone calls since the last Reset; it is compared with the
// nInitWorkerBusyPolls knob.
int g_nWorkerPolls = 0;

// The attribute makes the compiler check arguments against the format, so a wrong type in a fake
// shows up at build time.
void Rec(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void Rec(const char* pszFormat, ...) {
  // vsnprintf cuts the text at 255 characters and still terminates it, so an overlong call yields
  // a shortened entry rather than an overrun.
  char buf[256];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(buf, sizeof(buf), pszFormat, ap);
  va_end(ap);
  g_log.emplace_back(buf);
}
}  // namespace

// This is the live log, not a copy: a caller may clear it between steps, and a reference kept
// across Reset sees the emptied log.
std::vector<std::string>& Log() { return g_log; }
void Record(const std::string& line) { g_log.push_back(line); }
// Reset assigns fresh values into this same object, so a kept reference stays valid but its
// settings are gone.
Knobs& Get() { return g_knobs; }
std::vector<QueuedCallback>& Callbacks() { return g_callbacks; }
// Matches whole entries, arguments included. To check order, pass the last hit plus one as nFrom:
// with entries A, B, A, a search for A from 0 gives 0 and from 1 gives 2.
int Find(const std::string& line, size_t nFrom) {
  for (size_t i = nFrom; i < g_log.size(); ++i)
    if (g_log[i] == line) return static_cast<int>(i);
  return -1;
}
size_t Count(const std::string& line) {
  size_t n = 0;
  for (auto& l : g_log)
    if (l == line) ++n;
  return n;
}
}  // namespace fakes

using fakes::Rec;

namespace {
// These five objects are owned here. Each pointer is null until its create or start call, and
// whoever deletes the object must null the pointer too, or the next create would return a dead
// object.
COrv7StereoScopic3D* g_pStereo = nullptr;
COrv7GameSurface* g_pSurface = nullptr;
COrv7RenderPass* g_pPass = nullptr;
COrv7Sound* g_pSound = nullptr;
CKelvNetwork2* g_pNetwork = nullptr;
VirtualGPU::CLayeredDrawCallBackX360 g_layers;
// The one display mode reported here, by SetDefaults and GetMode alike; GetMode works even before
// SetDefaults has been called.
QxDisplayWords g_mode = {{1280, 720, 2, 0}};
}  // namespace

// Brings the fakes back to a fresh start. The owned objects are deleted so that the next create
// call builds new ones, while the static services stay alive and get only selected fields cleared.
// Pointers a test took from GetInstance before this call are dangling afterwards.
void fakes::Reset() {
  g_log.clear();
  g_knobs = Knobs();
  g_callbacks.clear();
  g_nWorkerPolls = 0;
  delete g_pStereo;
  g_pStereo = nullptr;
  delete g_pSurface;
  g_pSurface = nullptr;
  delete g_pPass;
  g_pPass = nullptr;
  delete g_pSound;
  g_pSound = nullptr;
  delete g_pNetwork;
  g_pNetwork = nullptr;
  // The presence holder and profile manager are function-local statics, so codes and pending
  // events from one test would otherwise leak into the next.
  GetPresenceHolder().ResetCodes();
  GetProfileManager().m_anPendingEvent[0] = 0;
  GetProfileManager().m_anPendingEvent[1] = 0;
  // The mode manager as start-up leaves it: in "Init".
  GetModeManager().Start();
  // Cleared a second time because starting the mode manager has just logged "ModeManager::Start";
  // without this, each test would begin with that entry at index 0.
  g_log.clear();
}

// Render core front end.
void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* p) { Rec("QxMemSetAllocator %d %s", nKind, p ? "object" : "null"); }
// Null whatever was passed to QxMemSetAllocator: the set call is logged but the allocator is not
// remembered.
qxOrvCustomMemory* QxMemGetAllocator() { return nullptr; }
void QxMemConfigure(const QxMemoryConfig* p) {
  Rec("QxMemConfigure 0x%X 0x%X 0x%X 0x%X 0x%X 0x%X", p->anWord[0], p->anWord[1], p->anWord[2], p->anWord[3],
      p->anWord[4], p->anWord[5]);
}
const QxMemoryConfig* QxSystemGetMemoryConfig() { return nullptr; }
int32_t QxDrawInitValueRing(uint32_t n) {
  Rec("QxDrawInitValueRing %u", n);
  return 1;
}
void QxDrawSetStateValues(int32_t a, int32_t b, int32_t c) { Rec("QxDrawSetStateValues %d %d %d", a, b, c); }
void QxTextureSetRelocatableIdRange(uint32_t a, uint32_t b) { Rec("QxTextureSetRelocatableIdRange 0x%X 0x%X", a, b); }
int32_t QxSystemInitialize(const QxDisplayWords& d, int32_t nMode) {
  Rec("QxSystemInitialize %u %u %u %u %d", d.anWord[0], d.anWord[1], d.anWord[2], d.anWord[3], nMode);
  // The attempt is logged before the scripted result is returned, so a failed initialization still
  // leaves its entry.
  return fakes::Get().nInitializeResult;
}
void QxSystemFinalize() { Rec("QxSystemFinalize"); }
int32_t QxDrawInitRequestArena(uint32_t n) {
  Rec("QxDrawInitRequestArena 0x%X", n);
  return 1;
}
// The render host is the shell's own object; installing it is not part of the logged order.
void QxSystemSetRenderHost(QX::System::IRenderHost*) {}
int32_t QxTextureInitialize(uint32_t a, uint32_t b) {
  Rec("QxTextureInitialize %u %u", a, b);
  return 1;
}
int32_t QxModelInitialize(uint32_t a, uint32_t n) {
  Rec("QxModelInitialize %u %u", a, n);
  return 1;
}
int32_t QxShaderInitialize(uint32_t n, uint32_t c) {
  Rec("QxShaderInitialize 0x%X %u", n, c);
  return 1;
}
// The callback is queued, not run. A test that wants its effects has to walk Callbacks() and call
// each function with its stored user pointer. Ending a scene or presenting does not empty the
// queue.
void QxDrawPushCallback(QxDrawCallback pfn, void* pUser) {
  Rec("QxDrawPushCallback");
  fakes::Callbacks().push_back(fakes::QueuedCallback{pfn, pUser});
}
void QxDrawBeginScene() { Rec("QxDrawBeginScene"); }
void QxDrawEndScene() { Rec("QxDrawEndScene"); }
int32_t QxDrawClear(uint32_t n) {
  Rec("QxDrawClear %u", n);
  return 0;
}
void QxDrawSetClearColor(float r, float g, float b, float a) {
  // A float passed through variable arguments becomes a double anyway; the casts spell that out.
  // With %g the values print in short form, so 1.0 is logged as "1" and 0.5 as "0.5".
  Rec("QxDrawSetClearColor %g %g %g %g", double(r), double(g), double(b), double(a));
}
void QxDrawSetClearDepth(float f) { Rec("QxDrawSetClearDepth %g", double(f)); }
void QxDrawSetViewport(float x, float y, float w, float h, float a, float b) {
  Rec("QxDrawSetViewport %g %g %g %g %g %g", double(x), double(y), double(w), double(h), double(a), double(b));
}
int32_t QxDrawResetRenderFlags(int32_t n, float f) {
  Rec("QxDrawResetRenderFlags %d %g", n, double(f));
  return 0;
}
void QxDrawFlipValueRing() { Rec("QxDrawFlipValueRing"); }
void QxShaderResetConstants() { Rec("QxShaderResetConstants"); }
// Logs whether storage was given instead of its address, since an address would differ between
// runs and could not be matched by Find.
void QxMatrixInitStack(void* p, uint32_t n) { Rec("QxMatrixInitStack %s %u", p ? "storage" : "null", n); }
void QxMatrixSetPerspective(int32_t a, float asp, float n, float f) {
  // The aspect ratio gets seven significant digits: 1.7777778 is logged as 1.777778, where plain
  // %g would give 1.77778. Expected lines in tests must use the longer form.
  Rec("QxMatrixSetPerspective %d %.7g %g %g", a, double(asp), double(n), double(f));
}
// Answers from the knob without logging, so device polls do not appear between the entries a test
// compares.
int32_t QxSystemTestDevice() { return fakes::Get().nTestDeviceResult; }
int32_t QxSystemPresent() {
  Rec("QxSystemPresent");
  return 0;
}
bool QxSystemIsResetPending() { return fakes::Get().bResetPending; }

// VirtualGPU.
namespace VirtualGPU {
CLayeredDrawCallBack::~CLayeredDrawCallBack() = default;
void CLayeredDrawCallBack::DrawLayer(uint32_t, uint32_t, float, uint32_t) {}
CLayeredDrawCallBackX360::CLayeredDrawCallBackX360() = default;
CLayeredDrawCallBackX360::~CLayeredDrawCallBackX360() = default;
void CLayeredDrawCallBackX360::DrawLayer(uint32_t, uint32_t, float, uint32_t) {}
void CLayeredDrawCallBackX360::ResetFrame() { Rec("LayeredDrawCallBack::ResetFrame"); }
// One static object is handed out or withheld by the knob, so flipping the knob between frames
// makes the layers appear or vanish without any construction.
CLayeredDrawCallBackX360* GetLayeredDrawCallBack() { return fakes::Get().bLayersExist ? &g_layers : nullptr; }
}  // namespace VirtualGPU

// Input.
void QxInputInitialize() { Rec("QxInputInitialize"); }
void QxInputFinalize() { Rec("QxInputFinalize"); }
void QxInputSetRepeat(int32_t a, int32_t b) { Rec("QxInputSetRepeat %d %d", a, b); }
int32_t QxInputSetCooperativeLevel(HWND__* h, int32_t n) {
  Rec("QxInputSetCooperativeLevel %s %d", h ? "window" : "null", n);
  return 0;
}
CControllerManagerX360::CControllerManagerX360() {}
CControllerManagerX360::~CControllerManagerX360() = default;
// Built on first use and kept until the program ends. It is not touched by Reset, so a field added
// to this fake would carry over between tests.
CControllerManagerX360& CControllerManagerX360::GetInstance() {
  static CControllerManagerX360 s;
  return s;
}
// Logged under the short prefix "Controllers::", not the class name; expected lines have to use
// that spelling. The same holds for the other controller calls below.
void CControllerManagerX360::RequestEnumerate() { Rec("Controllers::RequestEnumerate"); }
void CControllerManagerX360::SetInputEnabled(bool b) { Rec("Controllers::SetInputEnabled %d", b ? 1 : 0); }
void CControllerManagerX360::StopVibrationOnce() { Rec("Controllers::StopVibrationOnce"); }
void CControllerManagerX360::ClearVibrationStopped() { Rec("Controllers::ClearVibrationStopped"); }
void CControllerManagerX360::Update() { Rec("Controllers::Update"); }
void COrv7Input::Init() { Rec("COrv7Input::Init"); }
int32_t ChooseLanguage() { return 0; }
void COrv7Property::SetLanguageSource(int32_t (*)()) {}
void InstallSaveHooks() {}
void InstallRenderHooks() {}
void InstallSoundHooks() {}
void InstallMenuHooks() {}
void InstallOnlineHooks() {}
void InstallUiTrace() {}
void InstallMissionServices() {}
void InstallHangarHooks() {}
namespace ORV::Hud {
void SetAspectChoice(int32_t) {}
}  // namespace ORV::Hud
// A variable the linked code expects, not a function. Its value is 16:9, in agreement with the
// 1280 by 720 mode above.
float QxDisplayAspectRatio = 1.7777778f;
void ResetCameraAspectHook(float) {}
void COrv7Input::StepControllers(float) { Rec("COrv7Input::StepControllers"); }

// Frame composition.
QxDisplayWords COrv7VideoOutput::SetDefaults() {
  Rec("VideoOutput::SetDefaults");
  return g_mode;
}
const QxDisplayWords& COrv7VideoOutput::GetMode() { return g_mode; }
void COrv7VideoOutput::InstallVideoOutputEvent() {}
// Each call is logged, but an object is built only when there is none: two calls in a row give two
// entries and the same pointer. After Destroy the next call builds a new one.
COrv7StereoScopic3D* COrv7StereoScopic3D::Create() {
  Rec("StereoScopic3D::Create");
  if (!g_pStereo) g_pStereo = new COrv7StereoScopic3D();
  return g_pStereo;
}
COrv7StereoScopic3D* COrv7StereoScopic3D::GetInstance() { return g_pStereo; }
void COrv7StereoScopic3D::Destroy() {
  Rec("StereoScopic3D::Destroy");
  delete g_pStereo;
  g_pStereo = nullptr;
}
// There is no destroy call for the surface here, so once created it lasts until Reset.
COrv7GameSurface* COrv7GameSurface::Create() {
  Rec("GameSurface::Create");
  if (!g_pSurface) g_pSurface = new COrv7GameSurface();
  return g_pSurface;
}
COrv7GameSurface* COrv7GameSurface::GetInstance() { return g_pSurface; }
COrv7RenderPass* COrv7RenderPass::Create() {
  Rec("RenderPass::Create");
  if (!g_pPass) g_pPass = new COrv7RenderPass();
  return g_pPass;
}
COrv7RenderPass* COrv7RenderPass::GetInstance() { return g_pPass; }
// Unlike the stereo object's Destroy, this leaves no log entry, so a test can see it only through
// GetInstance turning null.
void COrv7RenderPass::Destroy() {
  delete g_pPass;
  g_pPass = nullptr;
}
COrv7RenderPass::COrv7RenderPass() {}
COrv7RenderPass::~COrv7RenderPass() {}
// The request is logged and the answer is null, so callers take their path for an event that does
// not exist. PeekEvent answers null as well but stays silent.
void* COrv7RenderPass::GetEvent(uint32_t n) {
  Rec("RenderPass::GetEvent %u", n);
  return nullptr;
}
COrv7RenderingEventBase* COrv7RenderPass::PeekEvent(uint32_t) { return nullptr; }
void COrv7RenderPass::ResetEvent(uint32_t n) { Rec("RenderPass::ResetEvent %u", n); }
void COrv7RenderPass::EnableEvent(uint32_t n) { Rec("RenderPass::EnableEvent %u", n); }
void COrv7RenderPass::DisableEvent(uint32_t n) { Rec("RenderPass::DisableEvent %u", n); }
// The entry reads "RenderPass::SetMode", which differs from the method's name; a search for the
// method name finds nothing.
void COrv7RenderPass::SetRenderMode(int32_t n) { Rec("RenderPass::SetMode %d", n); }
void COrv7RenderPass::Render() { Rec("RenderPass::Render"); }
void COrv7RenderPass::BeginFrame() { Rec("RenderPass::BeginFrame"); }
void COrv7RenderPass::FrameSetup() { Rec("RenderPass::FrameSetup"); }

// Sound: the manager and the engine wrapper as the shell sees them (pause reasons, frame,
// start-up and shutdown, master volume, device check), recorded.
namespace {
// The concrete type that SoundStartup creates. Paths come back unchanged, and a null path becomes
// an empty string because assigning a null pointer to a std::string is undefined.
class CFakeSound : public COrv7Sound {
public:
  int32_t PlatformShutdown() override { return -1; }
  void ResolvePath(std::string* pOut, const char* pszIn) override { *pOut = pszIn ? pszIn : ""; }
};
// One wrapper around a null engine, shared by all callers. It has static storage, so it must not
// be deleted.
XAudio2Brix* FakeAudio() {
  static XAudio2Brix s_audio(nullptr);
  return &s_audio;
}
}  // namespace
COrv7Sound::COrv7Sound() {}
COrv7Sound::~COrv7Sound() {}
int32_t COrv7Sound::PlayOneShot(int32_t, int32_t, int32_t) { return 0; }
void COrv7Sound::Pause(uint32_t n) { Rec("Sound::Pause %u", n); }
void COrv7Sound::Resume(uint32_t n) { Rec("Sound::Resume %u", n); }
void COrv7Sound::Update() { Rec("Sound::Update"); }
COrv7Sound* GetSoundManager() { return g_pSound; }
// Starting twice logs twice but keeps the first manager. Until the first call, and again after
// Shutdown, GetSoundManager returns null.
int32_t SoundStartup() {
  Rec("SoundStartup");
  if (!g_pSound) g_pSound = new CFakeSound();
  return 1;
}
void InstallVoiceChatAudio() { Rec("InstallVoiceChatAudio"); }
void COrv7Sound::Shutdown() {
  Rec("Sound::Shutdown");
  // If this runs on the manager itself, the object is gone after the delete, so no member may be
  // touched past this point.
  delete g_pSound;
  g_pSound = nullptr;
}
void CSound::CheckAudioDevice() { Rec("XAudio2::CheckDevice"); }
void COrv7SoundVolume::Destroy() {}
XAudio2Brix* GetXAudio2Brix() { return FakeAudio(); }
XAudio2Brix::XAudio2Brix(IXAudio2*) {}
XAudio2Brix::~XAudio2Brix() {}
// The log rounds to one decimal while the member keeps the exact value: 0.54 is logged as "0.5".
// Tests that need finer steps should read the member.
void XAudio2Brix::SetMasterVolume(float f) {
  Rec("XAudio2::SetMasterVolume %.1f", double(f));
  m_fMasterVolume = f;
}
// S_FALSE counts as success for the SUCCEEDED macro although it differs from S_OK, and the output
// pointers are left unwritten. The same goes for the device and voice calls below that return it.
HRESULT XAudio2Brix::QueryInterface(REFIID, void**) { return S_FALSE; }
// The count is constant because the wrapper is static: no number of Release calls may destroy it.
ULONG XAudio2Brix::AddRef() { return 1; }
ULONG XAudio2Brix::Release() { return 1; }
HRESULT XAudio2Brix::GetDeviceCount(UINT*) { return S_FALSE; }
HRESULT XAudio2Brix::GetDeviceDetails(UINT, XAUDIO2_DEVICE_DETAILS*) { return S_FALSE; }
HRESULT XAudio2Brix::Initialize(UINT, UINT) { return S_FALSE; }
HRESULT XAudio2Brix::RegisterForCallbacks(IXAudio2EngineCallback*) { return S_FALSE; }
void XAudio2Brix::UnregisterForCallbacks(IXAudio2EngineCallback*) {}
HRESULT XAudio2Brix::CreateSourceVoice(IXAudio2SourceVoice**, const WAVEFORMATEX*, UINT, float, IXAudio2VoiceCallback*,
                                       const XAUDIO2_VOICE_SENDS*, const XAUDIO2_EFFECT_CHAIN*) {
  return S_FALSE;
}
HRESULT XAudio2Brix::CreateSubmixVoice(IXAudio2Voice**, UINT, UINT, UINT, UINT, const XAUDIO2_VOICE_SENDS*,
                                       const XAUDIO2_EFFECT_CHAIN*) {
  return S_FALSE;
}
HRESULT XAudio2Brix::CreateMasteringVoice(IXAudio2MasteringVoice**, UINT, UINT, UINT, UINT,
                                          const XAUDIO2_EFFECT_CHAIN*) {
  return S_FALSE;
}
HRESULT XAudio2Brix::StartEngine() { return S_FALSE; }
void XAudio2Brix::StopEngine() {}
HRESULT XAudio2Brix::CommitChanges(UINT) { return S_OK; }
void XAudio2Brix::GetPerformanceData(XAUDIO2_PERFORMANCE_DATA*) {}
void XAudio2Brix::SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION*, void*) {}

// UI, movies, effects.
COrv7UIManager& COrv7UIManager::GetInstance() {
  // Lives until the program exits and is not rebuilt by Reset, so its state is shared by all tests
  // in the process.
  static COrv7UIManager s;
  return s;
}
void COrv7UIManager::Update() { Rec("UIManager::Update"); }
// The UI manager's HUD renderer records nothing here.
COrv7HudRenderer::COrv7HudRenderer() {}
COrv7HudRenderer::~COrv7HudRenderer() {}
// Nor does its data manager, which holds nothing here.
void COrv7UIDataManager::ReleaseGroup(bool, int32_t) {}
// Nor its movie list, which plays nothing here.
COrv7VexilMovieList::COrv7VexilMovieList(COrv7UIMemory*, void*) : m_pMemory(nullptr), m_pOwner(nullptr) {}
COrv7VexilMovieList::~COrv7VexilMovieList() {}
// Nor its HUD text list, which holds no tables here.
void COrv7TextDataList::Clear() {}
// Nor its font and style registries.
int32_t COrv7FontManager::Unregister(const COrv7FontData*) { return 0; }
int32_t COrv7TextStyleManager::Unregister(const COrv7TextStyleData*) { return 0; }
// Nor its render manager and render objects.
void COrv7UIRenderManager::Finalize() {}
void COrv7UIRenderObjList::Clear() {}
// Its draw lists never get command buffers here.
DrawList2D::~DrawList2D() {}
COrv7MovieManager* COrv7MovieManager::FindInstance() {
  // Only Update is called on it here, and it is faked too: no manager is built.
  alignas(COrv7MovieManager) static unsigned char s[sizeof(COrv7MovieManager)];
  // The storage is raw zeroed bytes, not a constructed manager. That works only as long as the
  // code reached through the pointer touches no member; a fake that reads or writes one needs a
  // real object here.
  return fakes::Get().bMovieManagerExists ? reinterpret_cast<COrv7MovieManager*>(s) : nullptr;
}
void COrv7MovieManager::Update() { Rec("MovieManager::Update"); }
bool CEffect::Exists() { return fakes::Get().bEffectExists; }
// Shares its knob with Exists, so the two cannot disagree. The static is built on the first call
// even when null is returned.
CEffect* CEffect::GetInstance() {
  static CEffect s;
  return fakes::Get().bEffectExists ? &s : nullptr;
}
CEffect::CEffect() {}
CEffect::~CEffect() {}
void CEffect::EndFrame() { Rec("Effect::EndFrame"); }

// Network and online play.
void CKelvNetwork2::JoinLobbyById(const KELV::SLobbyJoinRecord* p) {
  // The lobby number is 64 bits wide, so it is printed with PRIu64 after a cast to the exact type;
  // a plain %u would not match the argument.
  Rec("JoinLobbyById %u %" PRIu64, unsigned(p->nFlag), static_cast<uint64_t>(p->nLobbyId));
}
void COrv7NetGame::Start() {
  Rec("NetGame::Start");
  // The network appears with the first Start and stays until Reset; HasNetwork and GetNetwork
  // switch from false and null to true and the object at this point.
  if (!g_pNetwork) g_pNetwork = new CKelvNetwork2();
}
void COrv7NetGame::Update() { Rec("NetGame::Update"); }
COrv7MessageWindow& COrv7MessageWindow::GetInstance() {
  static COrv7MessageWindow s;
  return s;
}
void COrv7MessageWindow::Update() { Rec("MessageWindow::Update"); }
void COrv7NetGame::RunSessionStateMachine() { Rec("NetGame::RunSessionStateMachine"); }
CKelvNetwork2* COrv7NetGame::GetNetwork() { return g_pNetwork; }
bool COrv7NetGame::HasNetwork() { return g_pNetwork != nullptr; }

// Platform services.
COrv7ProfileManager::COrv7ProfileManager() = default;
COrv7ProfileManager::~COrv7ProfileManager() = default;
void COrv7ProfileManager::Stop() { Rec("ProfileManager::Stop"); }
// The callback members need the object and a handler at construction, even though both handlers do
// nothing here.
CProfileManagerSteam::CProfileManagerSteam()
    : m_joinRequested(this, &CProfileManagerSteam::OnJoinLobbyRequested),
      m_personaChanged(this, &CProfileManagerSteam::OnPersonaStateChange) {}
CProfileManagerSteam::~CProfileManagerSteam() = default;
void CProfileManagerSteam::Start() { Rec("ProfileManager::Start"); }
void CProfileManagerSteam::Update() { Rec("ProfileManager::Update"); }
int32_t CProfileManagerSteam::GetInviteState() const { return 0; }
int32_t CProfileManagerSteam::IsNotSignedIn() const { return 0; }
int32_t CProfileManagerSteam::HasUserFlag() const { return 0; }
void CProfileManagerSteam::StepSignIn() {}
int32_t CProfileManagerSteam::RequestSettingsApply() { return 0; }
void CProfileManagerSteam::ApplySettingsIfReady() {}
int32_t CProfileManagerSteam::TakeLobbyInvite() { return 1; }
void CProfileManagerSteam::OnJoinLobbyRequested(GameLobbyJoinRequested_t*) {}
void CProfileManagerSteam::OnPersonaStateChange(PersonaStateChange_t*) {}
// Gives an empty name. With a size of 0 there is no room even for the terminator, so nothing is
// written then, nor to a null buffer.
void CProfileSteam::GetName(char* pszBuffer, uint32_t uSize) const {
  if (pszBuffer != nullptr && uSize != 0) pszBuffer[0] = 0;
}
void InstallProfileHooks() {}
CProfileManagerSteam& GetProfileManager() {
  static CProfileManagerSteam s;
  return s;
}
// Builds a new object on each call and keeps no pointer to it, unlike the create calls above. The
// caller has to delete it, and Reset will not.
COrv7GamerIconManager* COrv7GamerIconManager::Create() {
  Rec("GamerIconManager::Create");
  return new COrv7GamerIconManager();
}
COrv7GamerIconManager::COrv7GamerIconManager() {}
// Logged so that a test can tell from "GamerIconManager::Delete" that the owner released the
// manager, and when.
COrv7GamerIconManager::~COrv7GamerIconManager() { Rec("GamerIconManager::Delete"); }
int32_t COrv7GamerIconManager::Start() {
  Rec("GamerIconManager::Start");
  return 1;
}
int32_t COrv7GamerIconManager::Stop() { return 1; }
int32_t COrv7GamerIconManager::GetIconSize(int32_t) { return 0; }
int32_t COrv7GamerIconManager::CreateTextures() { return 1; }
COrv7PresenceHolder::~COrv7PresenceHolder() {}
void COrv7PresenceHolder::ResetCodes() { m_nRequestedCode = m_nAppliedCode = m_bCodeSet = 0; }
void COrv7PresenceHolder::CreatePresenceController() { Rec("Presence::CreatePresenceController"); }
void COrv7PresenceHolder::UpdatePresence() { Rec("Presence::UpdatePresence"); }
// Stores the request without a log entry, so tests check m_nRequestedCode. The applied code stays
// as it was, since UpdatePresence here only logs.
bool COrv7PresenceHolder::SetPresence(int32_t nCode) {
  m_nRequestedCode = nCode;
  return true;
}
COrv7PresenceHolder& GetPresenceHolder() {
  static COrv7PresenceHolder s;
  return s;
}
void CreateGlobalLuaVm() { Rec("CreateGlobalLuaVm"); }
void COrv7MissionManager::SetStateMachineDriven(bool) {}

// Files and the rest of the app.
void ORV::FileSystemStart() { Rec("FileSystemStart"); }
void ORV::FileSystemStop() { Rec("FileSystemStop"); }
bool COrv7FileDplSetup::HasPendingRequest() const { return fakes::Get().bContentPackPending; }
COrv7FileDplSetup& GetFileDplSetup() {
  static COrv7FileDplSetup s;
  return s;
}
namespace {
// A resource service with nothing loaded: lookups give null and aircraft numbers give 0. The
// exceptions are the group kind, fixed at 25, and the mission rules query, which is true. Update
// alone is logged.
class CFakeGameResource final : public IOrv7GameResource {
public:
  ORV::COrv7ResourceManager* GetGroup(int32_t) override { return nullptr; }
  ORV::COrv7ResourceManager* GetPlayerGroup(int32_t) override { return nullptr; }
  int32_t GetPlayerGroupKind(int32_t) override { return 25; }
  ORV::COrv7GameResourceLoader* GetLoader() override { return nullptr; }
  ORV::COrv7GameResourceReleaser* GetReleaser() override { return nullptr; }
  void UnbindPlayerAllocators() override {}
  void UnbindColorCustomizeAllocator() override {}
  void ResetPlayerAllocators(int32_t) override {}
  void Update() override { Rec("GameResource::Update"); }
  ORV::COrv7Resource* FindPlayerAircraftPackageA() override { return nullptr; }
  ORV::COrv7AircraftChangeControl* GetAircraftChangeControl() override { return nullptr; }
  bool IsMissionRules() override { return true; }
  ORV::COrv7Resource* FindPlayerAircraftDpl() override { return nullptr; }
  uint32_t GetPlayerAircraftId(int32_t) override { return 0; }
  uint32_t GetPlayerAircraftHashA(int32_t) override { return 0; }
  uint32_t GetPlayerAircraftHashB(int32_t) override { return 0; }
  uint32_t GetPlayerAircraftHashC(int32_t) override { return 0; }
  ORV::COrv7Resource* FindPlayerAircraftPackageByPlayerA(int32_t) override { return nullptr; }
  ORV::COrv7Resource* FindPlayerAircraftPackageByPlayerB(int32_t) override { return nullptr; }
};
}  // namespace
IOrv7GameResource& GetGameResource() {
  static CFakeGameResource s;
  return s;
}
// The 5 in the text is written by hand and must change together with the value SysUtilGetRegion
// returns.
void SysUtilInitRegion() { Rec("SysUtilInitRegion 5"); }
int32_t SysUtilGetRegion() { return 5; }
bool HasInitWorker() { return fakes::Get().bInitWorker; }
bool IsInitWorkerDone() {
  Rec("IsInitWorkerDone");
  // The old count is compared, then raised. With the knob at 2, the counts 0 and 1 give false and
  // 2 gives true, so the third poll succeeds and later ones do too. At the default 0 the first
  // poll succeeds.
  return fakes::g_nWorkerPolls++ >= fakes::Get().nInitWorkerBusyPolls;
}

// The mode manager.
COrv7ModeManager::~COrv7ModeManager() = default;
// The base version is silent; the entry "ModeManager::Start" comes from the derived class at the
// end.
void COrv7ModeManager::Start() {}
void COrv7ModeManager::Update() { Rec("ModeManager::Update"); }
void COrv7ModeManager::Draw() {}
void COrv7ModeManager::Switch() {}
// Nothing is queued or switched by a request. The current mode changes only through the init flag,
// which UpdateInitFlag sets.
int32_t COrv7ModeManager::Request(int32_t) { return 0; }
bool COrv7ModeManager::IsTerminating() { return false; }
void COrv7ModeManager::UpdateInitFlag() {
  Rec("ModeManager::UpdateInitFlag");
  // The knob takes effect here and not when it is set: after bStayInInit turns false, the flag
  // remains 1 until the shell next calls this.
  m_bCurrentIsInit = fakes::Get().bStayInInit ? 1 : 0;
}
void COrv7ModeManager::RegisterModeTable(SModeDescriptor*) {}
// Finds nothing, even after RegisterModeTable, because the table passed there is dropped.
const SModeDescriptor* COrv7ModeManager::FindModeByHash(NameHash) const { return nullptr; }
const SModeDescriptor* COrv7ModeManager::FindModeByName(const char*) const { return nullptr; }
CModeManager::CModeManager() = default;
CModeManager::~CModeManager() = default;
// Puts the flag at 1 whatever the bStayInInit knob says, so a run always begins in the init mode.
// Reset relies on this.
void CModeManager::Start() {
  Rec("ModeManager::Start");
  m_bCurrentIsInit = 1;
}
CModeManager& GetModeManager() {
  static CModeManager s;
  return s;
}
