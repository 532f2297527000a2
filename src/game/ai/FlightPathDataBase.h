// The flight-path database as the game framework builds it from mission items 8 and 9. No path
// is built yet: the database keeps the sizes it was handed.
#pragma once
#include <cstdint>

class COrv7FlightPathDataBase {
public:
  static void Create();
  // Null while none was created.
  static COrv7FlightPathDataBase* GetInstance();
  static void Release();

  void Load(const void* pData, uint32_t uSize, const void* pData2, uint32_t uSize2);
  void Build() { ++m_nBuilds; }
  void Reset() { ++m_nResets; }

  uint32_t m_uSize = 0;
  uint32_t m_uSize2 = 0;
  int32_t m_nBuilds = 0;
  int32_t m_nResets = 0;
};
