// The NPC weapon tuner: the tuning record of the computer-controlled aircraft's weapons. The
// global weapon parameter tables are not built yet, so the record is only kept by its size.
#pragma once
#include <cstdint>

class COrv7ArmsNpcTuner {
public:
  static COrv7ArmsNpcTuner& GetInstance();
  virtual ~COrv7ArmsNpcTuner() = default;
  // Loads the mission's record (DPL id 0x32903A97, item 2); false when it is missing.
  static bool Setup();
  // False for null data; the record is handed on with its size.
  virtual bool Load(const void* pData, uint32_t uSize);

  uint32_t m_uLoadedSize = 0;
};
