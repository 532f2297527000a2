// A sampler state whose value is a float (the mip-map level-of-detail bias), handed to the
// device as the float's bits.
#pragma once
#include <cstring>

#include "d3d9/d3d9.h"
#include "engine/vgpu/CommandBuffer.h"

inline HRESULT SetSamplerStateFloat(IDirect3DDevice9* pDevice, DWORD dwSampler, D3DSAMPLERSTATETYPE eType,
                                    float fValue) {
  if (!pDevice) return E_FAIL;
  DWORD dw;
  std::memcpy(&dw, &fValue, sizeof(dw));
  return pDevice->SetSamplerState(dwSampler, eType, dw);
}

// The same into a command buffer being recorded when there is one, else on the device.
inline HRESULT SetSamplerStateFloat(IDirect3DDevice9* pDevice, VirtualGPU::DirectXCommandBuffer* pRecording,
                                    DWORD dwSampler, D3DSAMPLERSTATETYPE eType, float fValue) {
  if (!pRecording) return SetSamplerStateFloat(pDevice, dwSampler, eType, fValue);
  DWORD dw;
  std::memcpy(&dw, &fValue, sizeof(dw));
  return pRecording->SetSamplerState(dwSampler, eType, dw);
}
