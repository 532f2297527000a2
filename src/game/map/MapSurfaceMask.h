// The map's surface mask: one bit a cell under the play area. No map is loaded yet, so it has no
// data (-1) unless a source is installed (what the map will do when it loads its mask).
#pragma once
#include <cstdint>

class MapSurfaceMask {
public:
  using Source = int32_t (*)(float fX, float fZ);
  // Mask bit 0 or 1 under the position, -1 where the map has no data.
  static int32_t IsMarkedAt(float fX, float fZ) { return s_pfnSource ? s_pfnSource(fX, fZ) : -1; }
  static void SetSource(Source pfn) { s_pfnSource = pfn; }

private:
  static inline Source s_pfnSource = nullptr;
};
