// The mission's cone radars as the HUD radar reads them. Least form: nothing loads cones yet;
// the list stays empty unless a caller fills it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Locator.h"

class COrv7ConeRadarManager {
public:
  enum : uint32_t { kDirectional = 0x1 };
  struct Cone {
    float fX = 0.0f;
    float fZ = 0.0f;
    float fBaseAltitude = 0.0f;
    float fRadiusAtHeight = 0.0f;
    float fRadiusAtBase = 0.0f;
    uint32_t uFlags = 0;
    zylib::CZyLocator locator;
  };

  // Created on first use.
  static COrv7ConeRadarManager& GetInstance();

  int32_t GetCount() const { return static_cast<int32_t>(m_cones.size()); }
  // Null outside 0 .. count - 1.
  const Cone* GetCone(int32_t n) const {
    return n >= 0 && n < GetCount() ? &m_cones[static_cast<size_t>(n)] : nullptr;
  }
  // The ceiling height of every cone (metres).
  float GetHeight() const { return m_fHeight; }

  std::vector<Cone> m_cones;
  float m_fHeight = 0.0f;
};
