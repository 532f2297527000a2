// The console-style GPU layer's layered draw-callback lists. The object is created by the
// Init worker; until then GetLayeredDrawCallbacks answers null.
#pragma once
#include <cstdint>

namespace VirtualGPU {

class CLayeredDrawCallBackX360 {
public:
  // Layers 2 to 9, at most 8191 entries together.
  bool SetLayerCapacity(uint32_t nLayer, uint32_t nEntries);
  // Clears the current frame half's lists.
  void ResetFrame();

private:
  uint32_t m_anCapacity[10] = {};
  uint32_t m_nResets = 0;
};

CLayeredDrawCallBackX360* CreateLayeredDrawCallbacks();
// The object, or null while it was not created.
CLayeredDrawCallBackX360* GetLayeredDrawCallbacks();

}  // namespace VirtualGPU
