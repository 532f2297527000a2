// The information tables of the game data: missions, objects, objective updates and
// loading tips. Each is a process-wide singleton over a loaded blob that stays owned by its
// package; setting a table checks the blob against its size and relocates its offsets in
// place (self-relative, undone exactly when the table is released).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

// Results of setting a table.
enum EInfoTableResult : int32_t {
  kInfoTableOk = 0,
  kInfoTableTooSmall = -1,     // the header or the records do not fit the blob
  kInfoTableBadCount = -2,     // a record's count is negative or its entries do not fit
  kInfoTableBadOffset = -3,    // an offset points outside the blob
};

// The mission table: a 12-byte header with the record count at offset 8, then records of
// kRecordSize bytes keyed by the mission id at 0x20. Lookups search the records in order
// and see the first match; a missing id or no table gives 0 (false, null).
class COrv7MissionInformation {
public:
  static constexpr uint32_t kHeaderSize = 12;
  static constexpr uint32_t kRecordSize = 212;
  static constexpr uint32_t kAircraftEntrySize = 56;
  static constexpr uint32_t kAircraftItemCount = 5;  // 8-byte items from entry offset 0x0C

  static COrv7MissionInformation& GetInstance();

  COrv7MissionInformation() = default;
  virtual ~COrv7MissionInformation();
  COrv7MissionInformation(const COrv7MissionInformation&) = delete;
  COrv7MissionInformation& operator=(const COrv7MissionInformation&) = delete;

  // Null is ignored. A blob that does not fit its size is refused and left untouched;
  // otherwise any previous table is released first and the two offsets of every record
  // (per-mission table and aircraft list) are relocated. A count of 0 or below relocates
  // nothing and finds nothing.
  int32_t SetTable(void* pBlob, size_t nSize);
  // Undoes the relocation (the blob's bytes are as loaded again) and forgets the table.
  void ReleaseTable();
  const void* GetTable() const { return m_pTable; }
  int32_t GetRecordCount() const;

  // The record of the mission (first match), or null.
  const uint8_t* FindRecord(int32_t nMissionId) const;

  bool IsFlag(int32_t nMissionId, uint32_t nBit) const;
  bool IsFlag0(int32_t n) const { return IsFlag(n, 0); }
  bool IsFlag1(int32_t n) const { return IsFlag(n, 1); }
  bool IsFlag2(int32_t n) const { return IsFlag(n, 2); }
  bool IsFlag3(int32_t n) const { return IsFlag(n, 3); }
  bool IsFlag4(int32_t n) const { return IsFlag(n, 4); }
  bool IsFlag5(int32_t n) const { return IsFlag(n, 5); }
  bool IsFlag6(int32_t n) const { return IsFlag(n, 6); }
  bool IsFlag7(int32_t n) const { return IsFlag(n, 7); }
  bool IsFlag8(int32_t n) const { return IsFlag(n, 8); }
  bool IsFlag9(int32_t n) const { return IsFlag(n, 9); }

  int32_t GetCategory(int32_t n) const { return Int(n, 0x28); }
  // DPL id of the mission's package.
  uint32_t GetField2C(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x2C)); }
  // First map DPL id.
  uint32_t GetField30(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x30)); }
  // Phase packages are requested only while phase + 1 is below this bound.
  int32_t GetField34(int32_t n) const { return Int(n, 0x34); }
  // Column of the per-mission table (column 0 names the loading cinema); 0 when the
  // column lies outside the blob.
  int32_t GetTableValue(int32_t nMissionId, int32_t nColumn) const;
  int32_t GetPlayType(int32_t n) const { return Int(n, 0x3C); }
  int32_t GetGroupId(int32_t n) const { return Int(n, 0x40); }
  float GetField44(int32_t n) const { return Float(n, 0x44); }
  float GetField48(int32_t n) const { return Float(n, 0x48); }
  int32_t GetDefaultAircraftNumber(int32_t n) const { return Int(n, 0x4C); }
  int32_t GetAircraftCount(int32_t n) const { return Int(n, 0x50); }
  // The aircraft-list entry whose first int is the aircraft number, or null.
  const uint8_t* FindAircraftEntry(int32_t nMissionId, int32_t nAircraftNumber) const;
  // The entry's third int.
  int32_t GetAircraftEntryValue(int32_t nMissionId, int32_t nAircraftNumber) const;
  // The first int of the entry's item (0 to 4).
  int32_t GetAircraftEntryField(int32_t nMissionId, int32_t nAircraftNumber, int32_t nItem) const;
  int32_t GetField58(int32_t n) const { return Int(n, 0x58); }
  // Number within the group, from 1.
  int32_t GetGroupNumber(int32_t n) const { return Int(n, 0x5C); }
  int32_t GetMapId(int32_t n) const { return Int(n, 0x60); }
  int32_t GetNextMission(int32_t n) const { return Int(n, 0x64); }
  int32_t GetLinkedMission(int32_t n) const { return Int(n, 0x68); }
  int32_t GetHangarKind(int32_t n) const { return Int(n, 0x6C); }
  uint32_t GetCutscene1Id(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x70)); }
  uint32_t GetCutscene2Id(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x74)); }
  // Second map DPL id.
  uint32_t GetField78(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x78)); }
  int32_t GetField7C(int32_t n) const { return Int(n, 0x7C); }
  float GetField80(int32_t n) const { return Float(n, 0x80); }
  // Stage id remembered by the loading mode.
  int32_t GetField84(int32_t n) const { return Int(n, 0x84); }
  uint32_t GetCutscene3Id(int32_t n) const { return static_cast<uint32_t>(Int(n, 0x88)); }
  int32_t GetField90(int32_t n) const { return Int(n, 0x90); }
  int32_t GetFieldB4(int32_t n) const { return Int(n, 0xB4); }
  int32_t GetFieldB8(int32_t n) const { return Int(n, 0xB8); }
  int32_t GetFieldC4(int32_t n) const { return Int(n, 0xC4); }
  uint8_t GetFieldC8(int32_t n) const;

  // The id of the record with this group id and number within the group, or 0.
  int32_t FindMissionInGroup(int32_t nGroupId, int32_t nNumber) const;

private:
  int32_t Int(int32_t nMissionId, uint32_t nOffset) const;
  float Float(int32_t nMissionId, uint32_t nOffset) const;

  uint8_t* m_pTable = nullptr;
  size_t m_nSize = 0;
};

// The object-information blob (item 3 of the information-table package). Setting ignores
// null, so a missing item keeps the previous blob.
class COrv7ObjectInformation {
public:
  static COrv7ObjectInformation& GetInstance();
  virtual ~COrv7ObjectInformation();
  void SetTable(const void* pBlob, size_t nSize);
  const void* GetTable() const { return m_pTable; }
  size_t GetSize() const { return m_nSize; }

private:
  const void* m_pTable = nullptr;
  size_t m_nSize = 0;
};

// The objectives-update blob (item 5). Setting stores the blob or null.
class COrv7ObjectivesUpdateInformation {
public:
  static COrv7ObjectivesUpdateInformation& GetInstance();
  virtual ~COrv7ObjectivesUpdateInformation();
  void SetTable(const void* pBlob, size_t nSize);
  const void* GetTable() const { return m_pTable; }
  size_t GetSize() const { return m_nSize; }

private:
  const void* m_pTable = nullptr;
  size_t m_nSize = 0;
};

// The loading-tips blob (item 4): a 48-byte header with seven category counts at 8, the
// per-mission entry count at 36 and two offset slots, at 40 (category entries, 12 bytes
// each, from byte 48) and at 44 (per-mission entries, 36 bytes each, after them). Setting
// resets the last pick to -1, -1 and, with a blob that fits its size, fills the two slots
// with self-relative offsets; releasing puts the slots' loaded bytes back.
class COrv7TipsInformation {
public:
  static constexpr uint32_t kHeaderSize = 48;
  static constexpr uint32_t kCategoryCount = 7;
  static constexpr uint32_t kCategoryEntrySize = 12;
  static constexpr uint32_t kMissionEntrySize = 36;

  static COrv7TipsInformation& GetInstance();
  virtual ~COrv7TipsInformation();
  // Null clears the table. A blob that does not fit its size is refused (the table is
  // then empty).
  int32_t SetTable(void* pBlob, size_t nSize);
  void ReleaseTable();
  const void* GetTable() const { return m_pTable; }
  // Resolved entry arrays (null without a table).
  const uint8_t* GetCategoryEntries() const;
  const uint8_t* GetMissionEntries() const;

  int32_t m_nLastCategory = -1;
  int32_t m_nLastIndex = -1;

private:
  uint8_t* m_pTable = nullptr;
  size_t m_nSize = 0;
  uint32_t m_auLoadedSlot[2] = {};
};

}  // namespace ORV

class COrv7Property;
struct SOrv7ProfileRecord;
struct SRenderPassPostProcessState;

// The mission id of the property's current play record (chosen by the sequence mode).
int32_t GetCurrentMissionKey(COrv7Property& property);
// The post-process state inside the render pass, or null while there is no render pass.
SRenderPassPostProcessState* GetRenderPassSubState();
// True when the profile record has user data: its user pointer is set and that record's third
// word is not 0.
bool HasProfileUserData(const SOrv7ProfileRecord* pRecord);
