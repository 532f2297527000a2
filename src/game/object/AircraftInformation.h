// The aircraft-information table as the assign tables use it.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7AircraftInformation {
public:
  // The table the Init worker builds from the information-table package; null until then.
  static COrv7AircraftInformation* GetInstance();
  // Installs the table (tests install their own); null removes it.
  static void SetInstance(COrv7AircraftInformation* pInfo);
  virtual ~COrv7AircraftInformation() = default;
  // Whether a record of the aircraft id exists, and its unlock type (10: downloadable content).
  virtual bool Exists(uint32_t uAircraftId) const;
  virtual int32_t GetUnlockType(uint32_t uAircraftId) const;
  // The assignment id of the record keyed (id << 16) + 1, else of the first record; 0 with no
  // records.
  uint32_t GetAssignId(uint32_t uAircraftId) const;
  // The six DPL ids of the aircraft record (the first three for the local player's aircraft, the
  // last three for other players' copies); 0 while no record is known.
  virtual uint32_t GetResourceHash(uint32_t uAircraftId, int32_t nIndex) const;
  uint32_t GetResourceHashA(uint32_t u) const { return GetResourceHash(u, 0); }
  uint32_t GetResourceHashB(uint32_t u) const { return GetResourceHash(u, 1); }
  uint32_t GetResourceHashC(uint32_t u) const { return GetResourceHash(u, 2); }
  uint32_t GetResourceHashD(uint32_t u) const { return GetResourceHash(u, 3); }
  uint32_t GetResourceHashE(uint32_t u) const { return GetResourceHash(u, 4); }
  uint32_t GetResourceHashF(uint32_t u) const { return GetResourceHash(u, 5); }
  // Whether the aircraft's attribute mask has a bit of uMask (0x40: afterburner); false with no
  // records.
  bool HasAttribute(uint32_t uAircraftId, uint32_t uMask) const;
  static uint32_t MakeAircraftId(uint32_t uBase, uint32_t uVariant) { return (uBase << 16) | (uVariant & 0xFF); }
};

}  // namespace ORV
