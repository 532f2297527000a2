/*
 * Gives the game a flat set of functions over the engine's memory, device, request queue, render
 * textures and viewport state. Drawing calls mostly build a small request in the frame's arena and
 * queue it in a draw order, while the other calls forward to an engine object at once. Memory has
 * to be started before the device, and QxSystemInitialize does this if QxMemConfigure has not.
 * QxSystemFinalize takes things down in the opposite direction, with the heap last. The memory
 * configuration, clear values and scene flag kept here are shared between calls.
 */
#include "engine/frontend/QxFrontEnd.h"

#include "engine/frontend/QxModel.h"

#include <new>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/EngineSync.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/MotionDecoder.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/DeviceLoss.h"
#include "engine/system/RenderTexture.h"
#include "engine/system/RenderContext.h"
#include "engine/system/RenderHost.h"
#include "engine/system/VSync.h"
#include "win32/misc.h"

namespace {

using QX::Draw::RequestManager;

// Word 0 is the size the engine memory is started with, 160 MiB by default. Word 2 is the dynamic
// vertex buffer's size, 15 MiB by default, and 0 means that start-up creates none.
QxMemoryConfig g_memoryConfig = {{0x0A000000, 0x0E000000, 0x00F00000, 0, 0, 0}};
// Guards against starting or finalising engine memory twice; each path that does either must keep
// it in step.
bool g_bMemoryStarted = false;
// Colour and depth stay set from one clear to the next; QxDrawClear replaces only the flags.
QX::Draw::ClearParams g_clear = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0};
// The front end's scene record.
uint32_t g_nSceneCount = 0;
int32_t g_bSceneBegun = 0;
int32_t g_nFrontEndMode = 0;
QX::Draw::DynamicVertexBuffer g_dynamicVertexBuffer;

int32_t CreateDynamicVertexBuffer(uint32_t nSize) {
  const int32_t nResult = g_dynamicVertexBuffer.Create(QX::System::DeviceState::Get().GetDevice(), nSize);
  if (!nResult) QX::EngineDebugPrint("QX::Draw::DynamicVertexBuffer: %u bytes could not be created\n", nSize);
  QX::Draw::DynamicVertexBuffer::SetInstance(&g_dynamicVertexBuffer);
  return nResult;
}

// Builds a request in the frame's arena. It returns null without an arena, so callers test the
// result before queueing. nSize must be at least sizeof(T), because the object is constructed
// directly in that block. A failed allocation marks the frame as overflowed.
template <class T, class... A>
T* BuildRequest(uint32_t nSize, A&&... args) {
  void* p = nullptr;
  if (!RequestManager::Get().HasArena()) return nullptr;
  if (QX::Draw::QxDrawAllocRequest(nSize, &p) != 0) RequestManager::Get().SetOverflow();
  return new (p) T(static_cast<A&&>(args)...);
}

}  // namespace

void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* pAllocator) {
  // Kind 0 is the only one that can be replaced; other kinds are ignored.
  if (nKind == 0) QX::EngineMemory::Get().Install(pAllocator);
}
qxOrvCustomMemory* QxMemGetAllocator() { return QX::EngineMemory::Get().GetAllocator(); }

void QxMemFree(void* pBlock) {
  // The ownership test lets a caller pass a block from another heap, which is then left alone.
  if (pBlock && QX::EngineMemory::Get().Owns(pBlock)) QX::EngineMemory::Get().Free(pBlock);
}

void QxMemConfigure(const QxMemoryConfig* pConfig) {
  if (!pConfig) return;
  QX::EngineMemoryConfig c;
  for (int i = 0; i < 6; ++i) c.anWord[i] = pConfig->anWord[i];
  QX::EngineMemory::Get().Configure(c);
  // Reads the words back from engine memory, so QxSystemGetMemoryConfig reports what is held there
  // and not merely what was asked for. Once memory is running, a new word 0 is recorded but does
  // not restart it; QxMemReinitialize does that.
  for (int i = 0; i < 6; ++i) g_memoryConfig.anWord[i] = QX::EngineMemory::Get().GetConfig().anWord[i];
  // Words 3 to 5 are for a platform hook that does nothing here.
  if (!g_bMemoryStarted) g_bMemoryStarted = QX::EngineMemory::Get().Initialize(g_memoryConfig.anWord[0]);
}
const QxMemoryConfig* QxSystemGetMemoryConfig() { return &g_memoryConfig; }

void QxMemShutdown() {
  if (g_bMemoryStarted) QX::EngineMemory::Get().Finalize();
  g_bMemoryStarted = false;
}

void QxMemReinitialize(uint32_t nMainSize, uint32_t nSecondSize) {
  // Shutting down first clears the started flag, without which QxMemConfigure would not start
  // memory at the new size. Blocks from the old heap must no longer be in use.
  QxMemShutdown();
  QxMemoryConfig c = g_memoryConfig;
  c.anWord[0] = nMainSize;
  c.anWord[1] = nSecondSize;
  QxMemConfigure(&c);
}

// Kind 0 asks the engine heap and kind 2 the process's unreserved virtual address space; other
// kinds answer 0.
uint64_t QxMemGetFreeSize(uint32_t nKind) {
  if (nKind == 0) return QX::EngineMemory::Get().GetFreeSize();
  if (nKind == 2) {
    MEMORYSTATUSEX status{};
    // Windows requires the structure's size to be set before the call, which otherwise fails.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailVirtual : 0;
  }
  return 0;
}

void QxSystemSetRenderHost(QX::System::IRenderHost* pHost) { QX::System::SetRenderHost(pHost); }

// Returns 0 on success and also when a context already exists, in which case the new display words
// are not applied. If the device cannot be made, engine memory stays started.
int32_t QxSystemInitialize(const QxDisplayWords& display, int32_t nSwapCount) {
  if (QX::System::GetSystemState().pContext) return 0;
  if (!g_bMemoryStarted) {
    if (!QX::EngineMemory::Get().Initialize(g_memoryConfig.anWord[0])) return E_OUTOFMEMORY;
    g_bMemoryStarted = true;
  }
  QX::System::ResetDeviceLossMarks();
  // The module start's last step, done whether or not the device can then be made.
  QxMotionInitialize();
  const int32_t nResult = QX::System::SystemInitialize(display.anWord[0], display.anWord[1], display.anWord[2],
                                                       display.anWord[3], nSwapCount);
  // Needs the device, so it comes after a successful start. A failed vertex buffer is only
  // reported in the debug output and does not change the result.
  if (nResult == 0 && g_memoryConfig.anWord[2] != 0) CreateDynamicVertexBuffer(g_memoryConfig.anWord[2]);
  return nResult;
}

void QxSystemChangeDisplay(const QxDisplayWords& display, int32_t nSwapCount) {
  QX::System::SystemChangeDisplay(display.anWord[0], display.anWord[1], display.anWord[2], display.anWord[3],
                                  nSwapCount);
}

void QxSystemFinalize() {
  QxModelFinalizeModule();
  QxShaderFinalize();   // its shaders and declarations go before the device
  QxTextureFinalize();  // its device textures go before the device
  // Like the shaders and textures, the vertex buffer is a device object and is released while the
  // device still exists.
  g_dynamicVertexBuffer.Release();
  QX::System::SystemFinalize();
  // The ring's block comes from the engine heap, so it must be freed before the heap is finalised
  // below.
  QxDrawFreeValueRing();
  if (g_bMemoryStarted) QX::EngineMemory::Get().Finalize();
  g_bMemoryStarted = false;
  // Resetting the scene record lets a later start open a scene even if this shutdown came in the
  // middle of one.
  g_nSceneCount = 0;
  g_bSceneBegun = 0;
}

int32_t QxDrawInitRequestArena(uint32_t nBytes) { return RequestManager::Get().InitArena(nBytes); }

void QxDrawGetArenaUsage(uint32_t* pLeft, uint32_t* pHalfSize) { RequestManager::Get().GetArenaUsage(pLeft, pHalfSize); }

bool QxDrawQueueCallback(uint32_t nKind, float fKey, QxDrawCallback pfnCallback, void* pUser) {
  if (!pfnCallback) return false;
  // The kinds are single values, not a mask: 3 is refused. The test comes before the request is
  // built, so a refused call uses no arena space.
  if (nKind != 1 && nKind != 2 && nKind != 4 && nKind != 8 && nKind != 16) return false;
  auto* p = BuildRequest<QX::Xenon::RequestDrawCallback>(16, pfnCallback, pUser);
  if (!p) return false;
  RequestManager::Get().Queue(p, nKind, fKey);
  return true;
}
bool QxDrawQueueRelease(QxDrawCallback pfnRelease, void* pUser) {
  return RequestManager::Get().QueueRelease(pfnRelease, pUser);
}
// This and the four wrappers below each fix one order kind: 1 list, 2 opaque, 4 sorted, 8 far, 16
// near. Only the sorted one passes a real key, and none of them reports a failure.
void QxDrawPushCallback(QxDrawCallback pfnCallback, void* pUser) { QxDrawQueueCallback(1, 0.0f, pfnCallback, pUser); }
void QxDrawPushCallbackOpaque(QxDrawCallback pfnCallback, void* pUser) {
  QxDrawQueueCallback(2, 0.0f, pfnCallback, pUser);
}
void QxDrawPushCallbackSorted(QxDrawCallback pfnCallback, void* pUser, float fDepth) {
  QxDrawQueueCallback(4, fDepth, pfnCallback, pUser);
}
void QxDrawPushCallbackFar(QxDrawCallback pfnCallback, void* pUser) { QxDrawQueueCallback(8, 0.0f, pfnCallback, pUser); }
void QxDrawPushCallbackNear(QxDrawCallback pfnCallback, void* pUser) {
  QxDrawQueueCallback(16, 0.0f, pfnCallback, pUser);
}
void QxDrawPushOpaque(QX::Draw::IRequestBase* pRequest) {
  if (pRequest) RequestManager::Get().PushOpaque(pRequest);
}

void QxDrawEventMarker(const char16_t* pszName) {
  RequestManager& rm = RequestManager::Get();
  // On the render thread the marker is already in its place among the device calls, and without a
  // running thread nothing would take it from a queue, so both cases execute a temporary request
  // here.
  if (RequestManager::OnRenderThread() || !rm.IsRunning()) {
    QX::Draw::RequestEvent(0xFF000000u, pszName).Execute();
    return;
  }
  // The scope stays open from the allocation until the request is queued.
  QX::Draw::RequestBuildScope g;
  if (!rm.HasArena()) return;
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(sizeof(QX::Draw::RequestEvent), &p) != 0) {
    // An event that does not fit is dropped, and the frame is marked as overflowed.
    rm.SetOverflow();
    return;
  }
  // In the frame's commands (the opaque order while a scene is open, where the draws it marks
  // go), so it brackets them on the render thread instead of landing among another frame's calls.
  rm.Queue(new (p) QX::Draw::RequestEvent(0xFF000000u, pszName), rm.IsSceneOpen() ? 2u : 1u, 0.0f);
}

void QxDrawPushResolve(uint32_t nFlags) {
  // Bits 2 to 4 choose the draw order, and bits 0 and 1 each switch off one of the request's two
  // options. Flags 0x0D give place 12, the near order, with the first option 0 and the second 1.
  const uint32_t nPlace = nFlags & 0x1C;
  // Resolving at once does nothing on this platform.
  if (nPlace == 0) return;
  auto* p = BuildRequest<QX::Draw::RequestResolve>(16, (nFlags & 1) ? 0 : 1, (nFlags & 2) ? 0 : 1);
  if (!p) return;
  if (nPlace == 4)
    RequestManager::Get().PushOpaque(p);
  else if (nPlace == 8)
    RequestManager::Get().PushFar(p);
  else if (nPlace == 12)
    RequestManager::Get().PushNear(p);
}

void QxDrawBeginScene() {
  // Scenes do not nest: a second begin is ignored and not counted, and the first end closes the
  // scene.
  if (g_bSceneBegun) return;
  RequestManager::Get().BeginScene(QX::System::GetSystemState().viewport.Record());
  ++g_nSceneCount;
  g_bSceneBegun = 1;
}
int32_t QxSystemIsSceneBegun() { return g_bSceneBegun; }
uint32_t QxDrawGetSceneCount() { return g_nSceneCount; }

void QxDrawEndScene() {
  if (!g_bSceneBegun) return;
  RequestManager::Get().EndScene();
  g_bSceneBegun = 0;
}

int32_t QxDrawClear(uint32_t nFlags) {
  g_clear.nFlags = nFlags;
  // An open multisampled render texture clears when its begin executes.
  if (const int32_t n = QX::RenderTexture::RenderTextureManager::Get().OfferClear(g_clear)) return n;
  // Reached only when the render texture manager answered 0; otherwise its answer is returned and
  // no clear is queued. Without an arena the clear is skipped and the result is still 0.
  if (auto* p = BuildRequest<QX::Draw::RequestClear>(48, g_clear)) RequestManager::Get().Append(p);
  return 0;
}
void QxDrawSetClearColor(float r, float g, float b, float a) {
  g_clear.fRed = r;
  g_clear.fGreen = g;
  g_clear.fBlue = b;
  g_clear.fAlpha = a;
}
void QxDrawSetClearDepth(float fDepth) { g_clear.fDepth = fDepth; }

void QxDrawSetViewport(float x, float y, float w, float h, float minZ, float maxZ) {
  QX::System::GetSystemState().viewport.SetViewport(x, y, w, h, minZ, maxZ);
  // The viewport is held in two places, the draw state and the view state in the math code, and
  // both must change together.
  QX::QxViewStateSetViewport(x, y, w, h, minZ, maxZ);
}
void QxDrawGetViewport(float* pX, float* pY, float* pWidth, float* pHeight, float* pMinZ, float* pMaxZ) {
  const QX::System::ViewportState& v = QX::System::GetSystemState().viewport;
  // Each output pointer may be null, so a caller can ask for just the values it needs.
  if (pX) *pX = v.fX;
  if (pY) *pY = v.fY;
  if (pWidth) *pWidth = v.fWidth;
  if (pHeight) *pHeight = v.fHeight;
  if (pMinZ) *pMinZ = v.fMinZ;
  if (pMaxZ) *pMaxZ = v.fMaxZ;
}
void QxDrawSetClipRect(float x, float y, float w, float h) { QX::System::GetSystemState().viewport.SetClipRect(x, y, w, h); }
void QxDrawGetClipRect(float* pX, float* pY, float* pWidth, float* pHeight) {
  const QX::System::ViewportState& v = QX::System::GetSystemState().viewport;
  if (pX) *pX = v.fClipX;
  if (pY) *pY = v.fClipY;
  if (pWidth) *pWidth = v.fClipWidth;
  if (pHeight) *pHeight = v.fClipHeight;
}
void QxDrawSetOrigin(float x, float y) { QX::System::GetSystemState().viewport.SetOrigin(x, y); }
void QxDrawStateSetTargetSize(uint32_t nWidth, uint32_t nHeight) {
  QX::System::GetSystemState().viewport.SetBufferSize(static_cast<float>(nWidth), static_cast<float>(nHeight));
}
void QxDrawWaitIdle() { RequestManager::Get().WaitIdle(); }
void QxDrawStopRenderThread() { RequestManager::Get().Stop(); }
QX::Draw::RequestManager* QxDrawGetRequestManager() { return &RequestManager::Get(); }

int32_t QxSystemTestDevice() { return QX::System::DeviceState::Get().TestCooperativeLevel(); }
IDirect3DDevice9* QxSystemGetDevice() { return QX::System::DeviceState::Get().GetDevice(); }
// Each call must be matched by QxSystemUnlockDevice.
void QxSystemLockDevice() {
  QX::System::DeviceState::Get().Init();  // idempotent: callers may lock before the engine starts
  QX::System::DeviceState::Get().Lock();
}
void QxSystemUnlockDevice() { QX::System::DeviceState::Get().Unlock(); }

int32_t QxSystemPresent() {
  QX::System::SystemState& s = QX::System::GetSystemState();
  // Before initialisation there is no context, and presenting does nothing and returns 0.
  if (!s.pContext) return 0;
  return QX::System::EndFrame(s.pContext);
}
void QxSystemSetVSyncCallback(void (*pfnCallback)(uint32_t nValue), uint32_t nValue) {
  QX::System::GetVSync().SetCallback(pfnCallback, nValue);
}
uint64_t QxSystemGetFrameTime() { return 0; }
bool QxSystemIsResetPending() { return QX::System::IsResetRequested(); }
uint64_t QxSystemGetFrameCount() { return QX::System::GetFrameCounter(); }
float QxSystemGetFrameRate() { return QX::System::GetVSync().GetRefreshRate(); }

int32_t QxDrawRecreateDynamicVertexBuffer(uint32_t nSize) {
  // The old buffer goes first, so a failed creation does not bring it back. Size 0 just releases
  // it and counts as success.
  g_dynamicVertexBuffer.Release();
  if (nSize == 0) return 1;
  return CreateDynamicVertexBuffer(nSize);
}

int32_t QxSystemGetDynamicVertexBufferState(uint32_t* pTwoWords) {
  if (!pTwoWords) return 0;
  // First the space remaining, then the size of one half.
  pTwoWords[0] = g_dynamicVertexBuffer.GetRemaining();
  pTwoWords[1] = g_dynamicVertexBuffer.GetHalfSize();
  return 1;
}

using QX::RenderTexture::RenderTextureManager;

uint32_t QxSystemCreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t format, uint32_t flags) {
  return QxSystemCreateRenderTexture2(id, width, height, 1, format, flags);
}
uint32_t QxSystemCreateRenderTexture2(uint32_t id, uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                      uint32_t flags) {
  // Success returns the id itself, so a caller needs a nonzero id to tell it from failure.
  return RenderTextureManager::Get().Create(static_cast<int32_t>(id), width, height, levels, format, flags) ? id : 0;
}
int32_t QxSystemCreateRenderTextureMultiple(uint32_t count, const uint32_t* ids, uint32_t depthId, uint32_t width,
                                            uint32_t height, uint32_t format, uint32_t flags) {
  // The limit protects the six-entry arrays below. All targets share one format, one size and a
  // single level.
  if (!ids || count == 0 || count > 6) return 0;
  int32_t anIds[6];
  uint32_t anFormats[6];
  for (uint32_t i = 0; i < count; ++i) {
    anIds[i] = static_cast<int32_t>(ids[i]);
    anFormats[i] = format;
  }
  return RenderTextureManager::Get().CreateMultiple(count, anIds, static_cast<int32_t>(depthId), width, height, 1,
                                                    anFormats, flags);
}
void QxSystemDestroyRenderTexture(uint32_t id) { RenderTextureManager::Get().Destroy(static_cast<int32_t>(id)); }
int32_t QxSystemBeginRenderTexture(uint32_t id) { return RenderTextureManager::Get().BeginElement(static_cast<int32_t>(id), 0); }
int32_t QxSystemBeginRenderTextureEx(uint32_t id, uint32_t flags) {
  return RenderTextureManager::Get().BeginEx(static_cast<int32_t>(id), flags);
}
int32_t QxSystemBeginRenderTexture2(uint32_t id, uint32_t surface) {
  return RenderTextureManager::Get().Begin(static_cast<int32_t>(id), surface);
}
void QxSystemEndRenderTexture() { RenderTextureManager::Get().End(0); }
void QxSystemEndRenderTexture2(uint32_t value) { RenderTextureManager::Get().End(value); }
void QxSystemEndRenderTextureEx(uint32_t value) { RenderTextureManager::Get().EndEx(value); }
void QxSystemGetRenderTextureInfo(uint32_t id, uint32_t element, IDirect3DSurface9** ppSurface,
                                  IDirect3DSurface9** ppDepth, uint32_t* pFormat, const uint32_t** ppDesc) {
  RenderTextureManager::Get().GetInfo(static_cast<int32_t>(id), element, ppSurface, ppDepth, pFormat, ppDesc);
}
QX::System::SystemState* QxDrawGetSystemState() { return &QX::System::GetSystemState(); }
QX::System::RenderContextDefault* QxDrawGetRenderContext(uint32_t index) {
  // Index 0 is the only context, and it is null until the system has been initialised.
  return index == 0 ? QX::System::GetSystemState().pContext : nullptr;
}

// 16:9, as 16 / 9 = 1.7777778.
float QxDisplayAspectRatio = 1.7777778f;

void QxSystemSetFrontEndMode(int32_t nMode) { g_nFrontEndMode = nMode; }
int32_t QxSystemGetFrontEndMode() { return g_nFrontEndMode; }
