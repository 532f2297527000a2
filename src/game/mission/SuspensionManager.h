// The suspension manager as the title mode calls it. No mission is ever suspended yet.
#pragma once
#include <cstdint>

class COrv7SuspensionManager {
public:
  static COrv7SuspensionManager& GetInstance();
  // Clears the suspension state.
  void Clear() { m_uFlags = 0; ++m_nClears; }
  // Bit 0: resume the suspended mission when the campaign mission loads.
  void RequestResume() { m_uFlags |= 1u; }
  uint32_t m_uFlags = 0;
  int32_t m_nClears = 0;
};
