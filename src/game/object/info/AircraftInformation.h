// The read-only aircraft table of the game data: 208-byte records keyed by aircraft id, read in
// place from the loaded block.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

// One aircraft record as stored (little-endian 32-bit fields).
struct SAircraftInfoRecord {
  int32_t nAircraftId;         // 0: key
  int32_t anResourceHash[7];   // 4: A, B, C (models), D, E, F (game resources), G (bot set-up)
  int32_t nValueG2;            // 32
  int32_t anWeaponId[4];       // 36: -1 for an empty slot
  int32_t anSlotValue[4];      // 52
  int32_t anStickCode[5];      // 68: centre, two horizontal, two vertical
  int32_t anParam[4];          // 88: parameter array; 0 category, 1 attribute mask
  int32_t nUnlockType;         // 104
  int32_t nNameTextNumber;     // 108
  int32_t anSecondParam[5];    // 112
  int32_t nValueH;             // 132
  int32_t nBalanceClass;       // 136
  float afOffset[3];           // 140
  int32_t nSortKey;            // 152
  int32_t nValueJ;             // 156
  int32_t anSpecRating[6];     // 160
  int32_t nFlagB8;             // 184
  int32_t nBaseValueK;         // 188
  uint8_t abReserved[16];      // 192
};
static_assert(sizeof(SAircraftInfoRecord) == 208);

class COrv7AircraftInformation {
public:
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kRecordSize = sizeof(SAircraftInfoRecord);

  // The global instance, null until the game data's table is attached.
  static COrv7AircraftInformation* GetInstance();
  // Installs an instance the caller keeps (tests install their own); null removes it.
  static void SetInstance(COrv7AircraftInformation* pInfo);

  // A table without records (every look-up answers empty).
  COrv7AircraftInformation() = default;
  // Wraps the loaded block of nSize bytes. A block whose record count does not fit it, or that
  // is not 4-byte aligned, is not attached: the table is then empty.
  COrv7AircraftInformation(const void* pBlock, size_t nSize);
  virtual ~COrv7AircraftInformation();
  COrv7AircraftInformation(const COrv7AircraftInformation&) = delete;
  COrv7AircraftInformation& operator=(const COrv7AircraftInformation&) = delete;

  bool IsAttached() const { return m_pRecords != nullptr; }

  static uint32_t MakeAircraftId(uint32_t uBase, uint32_t uVariant) { return (uBase << 16) | (uVariant & 0xFF); }
  static uint32_t GetBaseNumber(uint32_t uAircraftId) { return (uAircraftId >> 16) & 0xFF; }
  static uint32_t GetVariant(uint32_t uAircraftId) { return uAircraftId & 0xFF; }

  int32_t GetCount() const { return m_nCount; }
  // The record at the index, null outside 0..count - 1 or without a table.
  const SAircraftInfoRecord* GetRecordAt(int32_t nIndex) const;
  // The record of the id; an id that is not in the table reads record 0 (null without records).
  const SAircraftInfoRecord* Find(uint32_t uAircraftId) const;
  // Index of the record with the id, 0 when absent.
  int32_t FindIndex(uint32_t uAircraftId) const;

  // Virtual so that tests can stand in for the table.
  virtual bool Exists(uint32_t uAircraftId) const;
  virtual int32_t GetUnlockType(uint32_t uAircraftId) const;
  // Resource name hash n (0..6 for A..G); 0 for another index or without records.
  virtual uint32_t GetResourceHash(uint32_t uAircraftId, int32_t nIndex) const;

  uint32_t GetResourceHashA(uint32_t u) const { return GetResourceHash(u, 0); }
  uint32_t GetResourceHashB(uint32_t u) const { return GetResourceHash(u, 1); }
  uint32_t GetResourceHashC(uint32_t u) const { return GetResourceHash(u, 2); }
  uint32_t GetResourceHashD(uint32_t u) const { return GetResourceHash(u, 3); }
  uint32_t GetResourceHashE(uint32_t u) const { return GetResourceHash(u, 4); }
  uint32_t GetResourceHashF(uint32_t u) const { return GetResourceHash(u, 5); }
  uint32_t GetResourceHashG(uint32_t u) const { return GetResourceHash(u, 6); }
  int32_t GetValueG2(uint32_t uAircraftId) const;
  // Weapon id of slot 0..3; -1 for another index.
  int32_t GetWeaponId(uint32_t uAircraftId, int32_t nIndex) const;
  // The slot 0..3 holding the weapon id, else 0.
  int32_t FindWeaponIndex(uint32_t uAircraftId, int32_t nWeaponId) const;
  // Number of slots whose weapon id is not -1.
  int32_t GetWeaponCount(uint32_t uAircraftId) const;
  // Per-slot value of slot 0..3; 0 for another index.
  int32_t GetSlotValue(uint32_t uAircraftId, int32_t nIndex) const;
  // Indexed fields of the record; the index is the caller's business and must stay within it
  // (an index that leaves the record reads 0).
  int32_t GetStickCode(uint32_t uAircraftId, int32_t nIndex) const { return IndexedInt(uAircraftId, 68, nIndex); }
  int32_t GetParam(uint32_t uAircraftId, int32_t nIndex) const { return IndexedInt(uAircraftId, 88, nIndex); }
  int32_t GetSecondParam(uint32_t uAircraftId, int32_t nIndex) const {
    return IndexedInt(uAircraftId, 112, nIndex);
  }
  int32_t GetSpecRating(uint32_t uAircraftId, int32_t nIndex) const {
    return IndexedInt(uAircraftId, 160, nIndex);
  }
  // Whether the attribute mask has a bit of uMask (0x40: afterburner); false without records.
  bool HasAttribute(uint32_t uAircraftId, uint32_t uMask) const;
  int32_t GetNameTextNumber(uint32_t uAircraftId) const;
  int32_t GetValueH(uint32_t uAircraftId) const;
  int32_t GetBalanceClass(uint32_t uAircraftId) const;
  float GetOffsetX(uint32_t uAircraftId) const;
  float GetOffsetY(uint32_t uAircraftId) const;
  float GetOffsetZ(uint32_t uAircraftId) const;
  int32_t GetSortKey(uint32_t uAircraftId) const;
  // The order key of the aircraft lists.
  int32_t GetListOrder(uint32_t uAircraftId) const { return GetSortKey(uAircraftId); }
  int32_t GetValueJ(uint32_t uAircraftId) const;
  int32_t GetFlagB8(uint32_t uAircraftId) const;
  // Value K of the variant-1 record of the base number (record 0 when it has none).
  int32_t GetBaseValueK(uint32_t uBaseNumber) const;
  // The assignment id the assign tables map other players' and bots' aircraft with: value K of
  // the variant-1 record of the type number.
  uint32_t GetAssignId(uint32_t uTypeNumber) const { return static_cast<uint32_t>(GetBaseValueK(uTypeNumber)); }

private:
  int32_t IndexedInt(uint32_t uAircraftId, size_t nOffset, int32_t nIndex) const;

  const uint8_t* m_pBlock = nullptr;
  const SAircraftInfoRecord* m_pRecords = nullptr;
  int32_t m_nCount = 0;
  int32_t* m_pWork = nullptr;  // count entries, kept for the table's lifetime
};

// Makes the global instance over the block (replacing one made before); returns it.
COrv7AircraftInformation* CreateAircraftInformation(const void* pBlock, size_t nSize);
// Deletes the instance CreateAircraftInformation made and clears the global pointer.
void DestroyAircraftInformation();

}  // namespace ORV
