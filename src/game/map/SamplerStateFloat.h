// A sampler state whose value is a float (the mip-map level-of-detail bias), handed to the
// device as the float's bits.
#pragma once
#include <cstring>

#include "d3d9/d3d9.h"

inline HRESULT SetSamplerStateFloat(IDirect3DDevice9* pDevice, DWORD dwSampler, D3DSAMPLERSTATETYPE eType,
                                    float fValue) {
  if (!pDevice) return E_FAIL;
  DWORD dw;
  std::memcpy(&dw, &fValue, sizeof(dw));
  return pDevice->SetSamplerState(dwSampler, eType, dw);
}
