// The render core's flat front end: engine memory, system and device start, the request arena,
// scenes, clears and draw callbacks by order kind, resolves, viewport and clip rectangle,
// present and shutdown, render textures and the engine state getters. The value ring and render
// flags are in QxDrawFlags.h, the matrix calls in QxMatrix.h, timers and small system calls in
// QxSystemCalls.h, memory by kind in QxMemory.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineMemory.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxMemory.h"

class IDirect3DDevice9;
namespace QX::System {
class IRenderHost;
}

// Kind 0 installs the main-heap allocator.
void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* pAllocator);
qxOrvCustomMemory* QxMemGetAllocator();
// Frees only blocks the main heap owns.
void QxMemFree(void* pBlock);

// Engine memory configuration: six words {1, 0x0F900000, 0x00A00000, 0x8000, 0x400000, 0x80}
// at start-up; zero in the first three stands for 0x0A000000, 0x0E000000 and 0x00F00000.
struct QxMemoryConfig {
  uint32_t anWord[6];
};
// Keeps a copy with the defaults filled in and starts the main heap with word 0 (through the
// installed allocator, else the built-in pool).
void QxMemConfigure(const QxMemoryConfig* pConfig);
const QxMemoryConfig* QxSystemGetMemoryConfig();
// Tells the allocator to finish, or frees the built-in pool.
void QxMemShutdown();
// Shuts the main heap down and starts it again with the two sizes (0: the defaults).
void QxMemReinitialize(uint32_t nMainSize, uint32_t nSecondSize);
// Kind 0: the main heap's free bytes; kind 2: the process's available virtual memory; else 0.
uint64_t QxMemGetFreeSize(uint32_t nKind);

// The application's window, Direct3D object, window-thread device operations and display
// settings; installed before QxSystemInitialize.
void QxSystemSetRenderHost(QX::System::IRenderHost* pHost);

// The four display words of the video output (render width, render height, buffering 2,
// flags 0).
struct QxDisplayWords {
  uint32_t anWord[4];
};
// Starts engine memory, the draw system with its render thread and the render context, which
// creates the device on the host's window. nSwapCount is the swap count (2 at start-up). 0 on
// success, else the error (E_FAIL when the device could not be created, E_INVALIDARG for a
// buffering value outside 1 to 3).
int32_t QxSystemInitialize(const QxDisplayWords& display, int32_t nSwapCount);
// Re-configures the render context with the display words and swap count (0 leaves the swap
// interval); the device takes new display settings at its next reset.
void QxSystemChangeDisplay(const QxDisplayWords& display, int32_t nSwapCount);
// Stops the render thread, releases the device and the engine's memory.
void QxSystemFinalize();

// The request arena (16 MiB at start-up, two halves). 1 on success, 0 without memory.
int32_t QxDrawInitRequestArena(uint32_t nBytes);
// Bytes left in the arena's current half and the half size.
void QxDrawGetArenaUsage(uint32_t* pLeft, uint32_t* pHalfSize);

// A callback the render thread calls with the Direct3D device, inside the scene.
using QxDrawCallback = void (*)(IDirect3DDevice9* pDevice, void* pUser);
// Kind 1: in the request list at once.
void QxDrawPushCallback(QxDrawCallback pfnCallback, void* pUser);
void QxDrawPushCallbackOpaque(QxDrawCallback pfnCallback, void* pUser);
void QxDrawPushCallbackSorted(QxDrawCallback pfnCallback, void* pUser, float fDepth);
void QxDrawPushCallbackFar(QxDrawCallback pfnCallback, void* pUser);
void QxDrawPushCallbackNear(QxDrawCallback pfnCallback, void* pUser);
// By order kind: 1 list, 2 opaque, 4 sorted by fKey, 8 far, 16 near; any other kind queues
// nothing. False when nothing was queued.
bool QxDrawQueueCallback(uint32_t nKind, float fKey, QxDrawCallback pfnCallback, void* pUser);
// A release of what the frame being built may still draw from: it runs on the render thread
// after that frame's list (a dropped frame's releases after the next list; those left when the
// render thread stops, then). False, with nothing queued, while no render thread runs: the caller
// releases at once.
bool QxDrawQueueRelease(QxDrawCallback pfnRelease, void* pUser);
// A performance event marker (a null name ends one): on the render thread, or with no render
// thread running, it goes to the device at once; else it is queued with the frame's requests
// (into the opaque order while a scene is open), so it brackets the draws queued beside it.
void QxDrawEventMarker(const char16_t* pszName);
namespace QX::Draw {
class IRequestBase;
class RequestManager;
}  // namespace QX::Draw
// A request already built in the arena, into the opaque order.
void QxDrawPushOpaque(QX::Draw::IRequestBase* pRequest);
// Resolve: bit 0 clear resolves colour, bit 1 clear depth; bits 2-4 place it (0 at once without
// a request, 4 opaque, 8 far, 12 near; other values build the request and queue nothing).
void QxDrawPushResolve(uint32_t nFlags);
// Once per scene; a second begin before the end does nothing.
void QxDrawBeginScene();
void QxDrawEndScene();
int32_t QxSystemIsSceneBegun();
// Scenes opened since the engine started.
uint32_t QxDrawGetSceneCount();
// Flags: 1 target, 2 depth, 4 stencil. A bound render texture's clear handler goes first: its
// non-zero answer is returned and nothing is queued; else a clear request is appended and 0
// returned.
int32_t QxDrawClear(uint32_t nFlags);
void QxDrawSetClearColor(float r, float g, float b, float a);
void QxDrawSetClearDepth(float fDepth);
// Keeps the viewport, clips the clip rectangle to the render target and gives the viewport to
// the view state.
void QxDrawSetViewport(float x, float y, float fWidth, float fHeight, float fMinZ, float fMaxZ);
void QxDrawGetViewport(float* pX, float* pY, float* pWidth, float* pHeight, float* pMinZ, float* pMaxZ);
void QxDrawSetClipRect(float x, float y, float fWidth, float fHeight);
void QxDrawGetClipRect(float* pX, float* pY, float* pWidth, float* pHeight);
// Added by the viewport request to the viewport and clip positions.
void QxDrawSetOrigin(float x, float y);
// The render target's size the clip rectangle is clipped to.
void QxDrawStateSetTargetSize(uint32_t nWidth, uint32_t nHeight);
// Returns when the render thread has finished the published list.
void QxDrawWaitIdle();
// Waits for idle, clears the lists and joins the render thread.
void QxDrawStopRenderThread();
QX::Draw::RequestManager* QxDrawGetRequestManager();

// The device's cooperative level: 0 usable, negative lost or not reset, 1 without a device.
int32_t QxSystemTestDevice();
IDirect3DDevice9* QxSystemGetDevice();
void QxSystemLockDevice();
void QxSystemUnlockDevice();
// Ends the frame: the list goes to the render thread, the previous frame is presented, a lost
// device or changed display settings are handled. The present path's result (0).
int32_t QxSystemPresent();
// The VSync object's callback, called with nValue on each tick.
void QxSystemSetVSyncCallback(void (*pfnCallback)(uint32_t nValue), uint32_t nValue);
// The frame-timing block's current slot; nothing writes the slots on this platform (0).
uint64_t QxSystemGetFrameTime();
// True while the display settings ask for a device reset (set by the present step).
bool QxSystemIsResetPending();
// Frames the present step counted while the device was not lost.
uint64_t QxSystemGetFrameCount();
// The engine's nominal frame rate, frames a second: 60 once the render context is set up (the
// display rate it sets), 0 before.
float QxSystemGetFrameRate();


// Releases the dynamic vertex buffer and, for a non-zero size, creates it again with that size
// (1 or 0); size 0 only releases and answers 1.
int32_t QxDrawRecreateDynamicVertexBuffer(uint32_t nSize);
// Remaining bytes of the current half, then the half size; 1, or 0 for a null destination.
int32_t QxSystemGetDynamicVertexBufferState(uint32_t* pTwoWords);

// Render textures (at most 64). Format word: low 16 bits the colour kind (1 A8R8G8B8, 2
// X8R8G8B8, 3 A16B16G16R16F, 4 R32F, 5 G32R32F, 6 G16R16F, 7 R5G6B5, 8 A1R5G5B5), high 16 bits
// the depth kind (0x10000 D24S8, 0x20000 D24X8, 0x30000 D24FS8, 0x40000 D16). Flags: bits 0-1
// multisample kind, bit 15 normal and bit 16 reversed depth test. The creations return the id
// (the multiple one 1), or 0 when it could not be made.
uint32_t QxSystemCreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t format, uint32_t flags);
uint32_t QxSystemCreateRenderTexture2(uint32_t id, uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                      uint32_t flags);
int32_t QxSystemCreateRenderTextureMultiple(uint32_t count, const uint32_t* ids, uint32_t depthId, uint32_t width,
                                            uint32_t height, uint32_t format, uint32_t flags);
void QxSystemDestroyRenderTexture(uint32_t id);
// Begin drawing into element 0, with the extended flags, or into a surface (mip level); 1, or 0
// for an unknown id. Each end restores the back-buffer viewport; without an open begin it does
// nothing.
int32_t QxSystemBeginRenderTexture(uint32_t id);
int32_t QxSystemBeginRenderTextureEx(uint32_t id, uint32_t flags);
int32_t QxSystemBeginRenderTexture2(uint32_t id, uint32_t surface);
void QxSystemEndRenderTexture();
void QxSystemEndRenderTexture2(uint32_t value);
void QxSystemEndRenderTextureEx(uint32_t value);
class IDirect3DSurface9;
// Everything 0 for an id that is not registered.
void QxSystemGetRenderTextureInfo(uint32_t id, uint32_t element, IDirect3DSurface9** ppSurface,
                                  IDirect3DSurface9** ppDepth, uint32_t* pFormat, const uint32_t** ppDesc);
namespace QX::System {
struct SystemState;
class RenderContextDefault;
}  // namespace QX::System
QX::System::SystemState* QxDrawGetSystemState();
// The render context (index 0; there is one), or null before the engine starts.
QX::System::RenderContextDefault* QxDrawGetRenderContext(uint32_t index);

// The front-end mode flag the game's menu modes set and the UI draw callback reads.
void QxSystemSetFrontEndMode(int32_t nMode);
// The display's aspect ratio as the presentation parameters give it; 1.7777778 until the render
// context writes it (nothing writes it yet).
extern float QxDisplayAspectRatio;
int32_t QxSystemGetFrontEndMode();
