// The end of a frame: hand the list to the render thread, present, count the frame, and watch
// for a lost device or changed display settings, releasing what does not survive a reset and
// telling the DeviceLostAware listeners around the reset.
#pragma once
#include <cstdint>

#include "engine/draw/DeviceLostAware.h"

class IDirect3DDevice9;

namespace QX::System {

class IRenderContext;

void QxSystemBroadcastDeviceLost();
void QxSystemBroadcastDeviceReset();
bool IsDeviceLost();
// The last IsResetRequired answer.
bool IsResetRequested();

// Hooks around a reset for device resources of the game (render-texture pool, map buffers);
// empty until those subsystems install them.
struct DeviceResourceHooks {
  void (*pfnRelease)() = nullptr;
  void (*pfnRestore)() = nullptr;
};
void SetDeviceResourceHooks(const DeviceResourceHooks& hooks);

// The GPU layer's dynamic vertex buffers around a reset: released after the game's resources
// and the device textures, made again on the reset device before them. The GPU layer installs
// them when it first lists a dynamic buffer.
struct DynamicBufferHooks {
  void (*pfnRelease)() = nullptr;
  void (*pfnRecreate)(IDirect3DDevice9* pDevice) = nullptr;
};
void SetDynamicBufferHooks(const DynamicBufferHooks& hooks);

// One frame's end; returns 0.
int32_t EndFrame(IRenderContext* pContext);
// Frames counted by EndFrame while the device was not lost.
uint64_t GetFrameCounter();
// Forgets the marks (tests; a new engine start).
void ResetDeviceLossMarks();

}  // namespace QX::System
