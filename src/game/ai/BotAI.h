// The online bot AI and the path search as the game framework sets them up. No bot flies yet:
// the objects count their set-ups and steps; the path search keeps the size of its data.
#pragma once
#include <cstdint>

class COrv7BotAI {
public:
  // Constructed on first use.
  static COrv7BotAI& GetInstance();
  void Setup() { ++m_nSetups; }
  void Step(float) { ++m_nSteps; }

  int32_t m_nSetups = 0;
  int32_t m_nSteps = 0;
};

class COrv7Pathfinding {
public:
  // Constructed on first use.
  static COrv7Pathfinding& GetInstance();
  // Mission item 17 (data and size).
  void Load(const void* pData, uint32_t uSize) { m_uSize = pData ? uSize : 0; }

  uint32_t m_uSize = 0;
};
