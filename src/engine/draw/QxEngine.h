// The render core's flat front end as the process shell calls it: memory set-up, system and
// device start, the draw-request queue, scene and clear, shader and model set-up, the
// projection and viewport, present and shutdown.
//
// The render core is not built yet. This front end keeps what it is given, creates the
// device through the window-thread operations, and runs queued draw callbacks and the
// scene/clear requests on the calling thread when the frame is presented.
#pragma once
#include <cstddef>
#include <cstdint>

class IDirect3DDevice9;

// The engine's allocator interface (its main heap). Slot order: destructor, Initialise,
// Shutdown, Allocate, Free, Owns, GetFreeBytes, and an eighth without arguments.
class qxOrvCustomMemory {
public:
  virtual ~qxOrvCustomMemory() = default;
  virtual void Initialise(uint32_t nPoolSize) = 0;
  virtual void Shutdown() = 0;
  virtual void* Allocate(size_t nSize, size_t nAlignment) = 0;
  virtual void Free(void* pBlock) = 0;
  virtual bool Owns(void* pBlock) = 0;
  virtual uint64_t GetFreeBytes() = 0;
  virtual void Reserved() = 0;
};

// Kind 0 installs the main-heap allocator.
void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* pAllocator);
qxOrvCustomMemory* QxMemGetAllocator();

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

// The four display words of the video output (render width, render height, 2, 0).
struct QxDisplayWords {
  uint32_t anWord[4];
};
// Starts the engine and creates the Direct3D device on the main window (through the
// window-thread operation CreateDeviceOnWindow). 0 on success, else the device's error.
int32_t QxSystemInitialize(const QxDisplayWords& display, int32_t nMode);
// Releases the device (DeviceRelease on the window thread).
void QxSystemFinalize();

void QxDrawInitRequestArena(uint32_t nBytes);
bool QxSystemSetup2048(int32_t a, int32_t b);
void QxModelInitialize(int32_t a, int32_t nCount);
// 1 when the 64-byte aligned block of nBytes could be allocated from the engine heap.
int32_t QxSystemSetupPools(uint32_t nBytes, int32_t nCount);

// A callback the render thread calls with the Direct3D device, in queue order.
using QxDrawCallback = void (*)(IDirect3DDevice9* pDevice, void* pUser);
void QxDrawPushCallback(QxDrawCallback pfnCallback, void* pUser);
void QxDrawBeginScene();
void QxDrawEndScene();
// Flags: 1 target, 2 depth, 4 stencil.
void QxDrawClear(uint32_t nFlags);
void QxDrawSetClearColor(float r, float g, float b, float a);
void QxDrawSetClearDepth(float fDepth);
void QxDrawSetViewport(float x, float y, float fWidth, float fHeight, float fMinZ, float fMaxZ);
void QxDrawResetRenderFlags(int32_t nDrawOrder, float fValue);
void QxDrawFlipValueRing();

void QxShaderResetConstants();
// Gives the calling thread its matrix stack: nDepth matrices of 64 bytes at pStorage.
void QxMatrixInitStack(void* pStorage, uint32_t nDepth);
// Field of view in engine angle units (65536 to a turn).
void QxMatrixSetPerspective(int32_t nAngle, float fAspect, float fNear, float fFar);

// The device's cooperative level: 0 usable, negative lost or not reset (also without a device).
int32_t QxSystemTestDevice();
// Runs the frame's queued requests on the device and presents (DevicePresent on the window
// thread); a lost device is reset on a later present.
void QxSystemPresent();
// True while a device reset is pending (set by the present step).
bool QxSystemIsResetPending();
