// The render core's flat front end: engine memory, system and device start, the request arena,
// scenes, clears and draw callbacks, viewport, present and shutdown, plus the draw-state
// viewport record and the render-texture and state getters that the utility library's
// graphics bridges call.
//
// Built: memory (main heap, built-in pool), the request arena and render thread, scenes with
// their draw orders, clears, draw callbacks, the viewport, the device with its reset, present
// and device loss, render textures. Still pending (docs/pending-services.md): the dynamic
// vertex buffer, shaders, models, matrices beyond the thread's stack.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineMemory.h"

class IDirect3DDevice9;
namespace QX::System {
class IRenderHost;
}

// Kind 0 installs the main-heap allocator.
void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* pAllocator);
qxOrvCustomMemory* QxMemGetAllocator();
// Main-heap blocks; null for sizes above 4 GiB or when the heap has none. QxMemFree frees only
// blocks the main heap owns.
void* QxMemAlloc(size_t nSize, size_t nAlignment);
void QxMemFree(void* pBlock);

// Engine memory configuration: six words {1, 0x0F900000, 0x00A00000, 0x8000, 0x400000, 0x80}
// at start-up; zero in the first three stands for 0x0A000000, 0x0E000000 and 0x00F00000.
struct QxMemoryConfig {
  uint32_t anWord[6];
};
void QxSystemSetMemoryConfig(const QxMemoryConfig* pConfig);
const QxMemoryConfig* QxSystemGetMemoryConfig();

void QxSystemSetup4096(uint32_t nValue);
void QxSystemSetLimits(int32_t a, int32_t b, int32_t c);
void QxSystemSetAddressWindow(uint32_t nBase, uint32_t nEnd);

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
bool QxSystemSetup2048(int32_t a, int32_t b);
void QxModelInitialize(int32_t a, int32_t nCount);
// 1 when the 64-byte aligned block of nBytes could be allocated from the engine heap.
int32_t QxSystemSetupPools(uint32_t nBytes, int32_t nCount);
// Bytes left in the arena's current half and the half size.
void QxDrawGetArenaUsage(uint32_t* pLeft, uint32_t* pHalfSize);

// A callback the render thread calls with the Direct3D device, inside the scene.
using QxDrawCallback = void (*)(IDirect3DDevice9* pDevice, void* pUser);
// Kind 1: in the request list at once.
void QxDrawPushCallback(QxDrawCallback pfnCallback, void* pUser);
// By order kind: 1 list, 2 opaque, 4 sorted by fKey, 8 far, 16 near.
void QxDrawQueueCallback(uint32_t nKind, float fKey, QxDrawCallback pfnCallback, void* pUser);
void QxDrawBeginScene();
void QxDrawEndScene();
// Flags: 1 target, 2 depth, 4 stencil.
void QxDrawClear(uint32_t nFlags);
void QxDrawSetClearColor(float r, float g, float b, float a);
void QxDrawSetClearDepth(float fDepth);
void QxDrawSetViewport(float x, float y, float fWidth, float fHeight, float fMinZ, float fMaxZ);
void QxDrawResetRenderFlags(int32_t nDrawOrder, float fValue);
void QxDrawFlipValueRing();
// Returns when the render thread has finished the published list.
void QxDrawWaitIdle();

void QxShaderResetConstants();
// Gives the calling thread its matrix stack: nDepth matrices of 64 bytes at pStorage.
void QxMatrixInitStack(void* pStorage, uint32_t nDepth);
// Field of view in engine angle units (65536 to a turn).
void QxMatrixSetPerspective(int32_t nAngle, float fAspect, float fNear, float fFar);

// The device's cooperative level: 0 usable, negative lost or not reset, 1 without a device.
int32_t QxSystemTestDevice();
IDirect3DDevice9* QxSystemGetDevice();
void QxSystemLockDevice();
void QxSystemUnlockDevice();
// Ends the frame: the list goes to the render thread, the previous frame is presented, a lost
// device or changed display settings are handled.
void QxSystemPresent();
// True while the display settings ask for a device reset (set by the present step).
bool QxSystemIsResetPending();
// Frames the present step counted while the device was not lost.
uint64_t QxSystemGetFrameCount();

// The draw state's viewport record: the viewport and the render target's size it is clipped to.
struct QxViewportRecord {
  float fX, fY, fWidth, fHeight, fMinZ, fMaxZ;
  uint32_t uTargetWidth, uTargetHeight;
};

struct QxDrawSystemState;
struct QxRenderContext;

// Keeps the viewport, width and height clipped to the target when its size is known.
void QxDrawStateSetViewport(float x, float y, float width, float height, float minZ, float maxZ);
void QxDrawStateSetTargetSize(uint32_t width, uint32_t height);
const QxViewportRecord* QxDrawStateGetViewport();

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
QxDrawSystemState* QxDrawGetSystemState();
QxRenderContext* QxDrawGetRenderContext(uint32_t index);
