// One aircraft selection of a play record and the set-up block defaults.
#pragma once
#include <cstdint>

// One aircraft selection of a play record: aircraft id, weapon (arms) id, the 60-byte
// customisation block and a trailing word.
class COrv7SavePropertySelectAircraft {
public:
  static constexpr uint32_t kCustomizeSize = 60;
  // Zeroes the aircraft id, the weapon id and the whole customisation block; the trailing word
  // stays.
  void Reset();
  void CopyFrom(const COrv7SavePropertySelectAircraft& source) { *this = source; }

  int32_t m_nAircraftId = 0;
  int32_t m_nArmsId = 0;
  uint8_t m_abCustomize[kCustomizeSize] = {};
  uint32_t m_uTrailing = 0;
};

// Fills a 60-byte setup block with an aircraft's defaults: the aircraft id, customize id 0, an
// empty name, the aircraft's six ratings and flag byte 0; the rest of the name area stays. The
// ratings come from the routine the game installs (the aircraft table's); without one they are 0.
void InitAircraftSelection(uint8_t* pBlock60, int32_t nAircraftId);
// Rating nIndex (0 to 5) of an aircraft; null removes the routine.
void SetAircraftRatingsRoutine(int32_t (*pfn)(int32_t nAircraftId, int32_t nIndex));
