// The surface mask as the object layer reads it, without linking the map: the map installs its
// mask look-up while it exists. Without one every position reads -1 (no data).
#pragma once
#include <cstdint>

class MapSurfaceProbe {
public:
  using Source = int32_t (*)(float fX, float fZ);
  // Mask bit 0 or 1 under the position, -1 where the map has no data.
  static int32_t IsMarkedAt(float fX, float fZ) { return s_pfnSource ? s_pfnSource(fX, fZ) : -1; }
  static void SetSource(Source pfn) { s_pfnSource = pfn; }

private:
  static inline Source s_pfnSource = nullptr;
};
