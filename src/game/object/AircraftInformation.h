// The aircraft-information table as the assign tables use it.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7AircraftInformation {
public:
  // The table the Init worker builds from the information-table package; null until then.
  static COrv7AircraftInformation* GetInstance();
  // The assignment id of the record keyed (id << 16) + 1, else of the first record; 0 with no
  // records.
  uint32_t GetAssignId(uint32_t uAircraftId) const;
  // Whether the aircraft's attribute mask has a bit of uMask (0x40: afterburner); false with no
  // records.
  bool HasAttribute(uint32_t uAircraftId, uint32_t uMask) const;
};

}  // namespace ORV
