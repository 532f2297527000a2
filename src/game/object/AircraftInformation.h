// The aircraft-information table as the assign tables use it.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7AircraftInformation {
public:
  // The table the Init worker builds from the information-table package; null until then.
  static COrv7AircraftInformation* GetInstance();
  // Installs the table (null removes it); tests install fakes.
  static void SetInstance(COrv7AircraftInformation* pInfo);
  virtual ~COrv7AircraftInformation() = default;
  // The assignment id of the record keyed (id << 16) + 1, else of the first record; 0 with no
  // records.
  uint32_t GetAssignId(uint32_t uAircraftId) const;

  // Whether the table knows the aircraft.
  virtual bool Exists(uint32_t uAircraftId) const;
  // The six DPL ids of the aircraft's record: A to C for the local player's aircraft, D to F
  // for other players' copies of it; 0 for an unknown aircraft.
  virtual uint32_t GetResourceHash(uint32_t uAircraftId, int32_t nIndex) const;
  uint32_t GetResourceHashA(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 0); }
  uint32_t GetResourceHashB(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 1); }
  uint32_t GetResourceHashC(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 2); }
  uint32_t GetResourceHashD(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 3); }
  uint32_t GetResourceHashE(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 4); }
  uint32_t GetResourceHashF(uint32_t uAircraftId) const { return GetResourceHash(uAircraftId, 5); }
  static uint32_t MakeAircraftId(uint32_t uBase, uint32_t uVariant) { return (uBase << 16) | (uVariant & 0xFF); }
};

}  // namespace ORV
