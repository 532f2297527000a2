#include "engine/vgpu/LayeredDrawCallBack.h"

namespace VirtualGPU {
namespace {
CLayeredDrawCallBackX360* g_pLayers = nullptr;
constexpr uint32_t kMaxEntries = 8191;
}  // namespace

bool CLayeredDrawCallBackX360::SetLayerCapacity(uint32_t nLayer, uint32_t nEntries) {
  if (nLayer < 2 || nLayer > 9) return false;
  uint32_t nOthers = 0;
  for (uint32_t i = 2; i <= 9; ++i)
    if (i != nLayer) nOthers += m_anCapacity[i];
  if (nOthers + nEntries > kMaxEntries) return false;
  m_anCapacity[nLayer] = nEntries;
  return true;
}

void CLayeredDrawCallBackX360::ResetFrame() { ++m_nResets; }

CLayeredDrawCallBackX360* CreateLayeredDrawCallbacks() {
  if (!g_pLayers) g_pLayers = new CLayeredDrawCallBackX360();
  return g_pLayers;
}

CLayeredDrawCallBackX360* GetLayeredDrawCallbacks() { return g_pLayers; }

}  // namespace VirtualGPU
