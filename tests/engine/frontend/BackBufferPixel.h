// The device's back-buffer pixel (RGB, alpha dropped) after a frame; 0xDEADBEEF when it cannot be
// read.
#pragma once
#include <cstdint>
#include <cstring>

#include "d3d9/d3d9.h"
#include "engine/frontend/QxFrontEnd.h"

namespace enginetest {

inline uint32_t BackBufferPixel(int x, int y) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  IDirect3DSurface9* pBack = nullptr;
  if (!d || FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack)) || !pBack) return 0xDEADBEEF;
  D3DLOCKED_RECT lr{};
  uint32_t c = 0xDEADBEEF;
  if (SUCCEEDED(pBack->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
    std::memcpy(&c, static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, 4);
    pBack->UnlockRect();
  }
  pBack->Release();
  return c & 0x00FFFFFFu;
}

}  // namespace enginetest
