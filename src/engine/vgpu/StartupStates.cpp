// The start-up render states. Kept on its own: it needs nothing but the device it is given.
#include <cstring>

#include "engine/vgpu/VirtualGPU.h"

namespace VirtualGPU {

void ApplyStartupStates(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_LASTPIXEL, 0);
  const float fZero = 0.0f;
  DWORD dwZero;
  std::memcpy(&dwZero, &fZero, sizeof(dwZero));
  pDevice->SetRenderState(D3DRS_POINTSIZE_MIN, dwZero);
}

}  // namespace VirtualGPU
