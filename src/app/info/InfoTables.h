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
  // The id of the record at an index of the table, 0 outside.
  int32_t GetMissionIdAt(int32_t nIndex) const;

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
  // The first nCount columns of the per-mission table, cut to those inside the blob (0 for none).
  int32_t CountTableColumns(int32_t nMissionId, int32_t nCount) const;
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
  // The mission's sound field (2, 3 or 4 a special sound kind and bank; anything else the normal
  // one): the first of the record's plain int values, at 0x58.
  static constexpr uint32_t kSoundFieldOffset = 0x58;
  int32_t GetSoundField(int32_t n) const { return Int(n, kSoundFieldOffset); }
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

  // Which result rows a mission shows (types 0 to 4); the record's field for it is not
  // located, so a mission has the type set for it here, else -1 (every row).
  int32_t GetResultType(int32_t nMissionId) const;
  void SetResultType(int32_t nMissionId, int32_t nType);
  // The id of the record with this group id and number within the group, or 0.
  int32_t FindMissionInGroup(int32_t nGroupId, int32_t nNumber) const;

  const uint8_t* GetRecord(int32_t nMissionId) const { return FindRecord(nMissionId); }
  int32_t GetCount() const { return GetRecordCount(); }
  bool IsCategory2(int32_t n) const { return GetCategory(n) == 2; }
  float GetFloat44(int32_t n) const { return Float(n, 0x44); }
  float GetFloat48(int32_t n) const { return Float(n, 0x48); }
  float GetFloat80(int32_t n) const { return Float(n, 0x80); }
  float GetFloatBC(int32_t n) const { return Float(n, 0xBC); }
  float GetFloatC0(int32_t n) const { return Float(n, 0xC0); }
  int32_t GetField6C(int32_t n) const { return Int(n, 0x6C); }
  int32_t GetField70(int32_t n) const { return Int(n, 0x70); }
  int32_t GetField74(int32_t n) const { return Int(n, 0x74); }
  int32_t GetField88(int32_t n) const { return Int(n, 0x88); }
  uint8_t GetByteC8(int32_t n) const { return GetFieldC8(n); }
  int32_t GetAircraftEntryCount(int32_t n) const { return GetAircraftCount(n); }
  // The 16-byte vectors at 148 and 164 of the record (null when absent).
  const float* GetVectorA(int32_t nMissionId) const;
  const float* GetVectorB(int32_t nMissionId) const;

  int32_t CountCategory1() const { return CountCategory(1); }
  int32_t CountCategory2() const { return CountCategory(2); }
  int32_t CountCategory3() const { return CountCategory(3); }
  // Id of the first record of category 1, else 0.
  int32_t FirstCategory1Id() const;
  // Id of the record whose name equals the text (names hold at most 32 bytes), else 0.
  int32_t FindIdByName(const char* pszName) const;
  // The record's name (at most 32 bytes, not always terminated: read with strnlen), or null.
  const char* GetName(int32_t nMissionId) const;
  // Id of the record whose next mission is the id, else 0.
  int32_t FindPreviousMission(int32_t nMissionId) const;
  // Id of the record stored after the first match (the last record is not searched), else 0.
  int32_t GetFollowingRecordId(int32_t nMissionId) const;

  // The aircraft list by entry index (0 for an index outside the list).
  int32_t GetAircraftEntryKey(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 0); }
  bool IsAircraftEntryFlag(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 4) != 0; }
  // First (key) and second (value) int of pair nItem (0 to 3) of the entry.
  int32_t GetAircraftEntryPairKey(int32_t nMissionId, int32_t nEntry, int32_t nItem) const;
  int32_t GetAircraftEntryPairValue(int32_t nMissionId, int32_t nEntry, int32_t nItem) const;
  // Value of the entry's pair with that key among the four, else 0.
  int32_t FindAircraftEntryPair(int32_t nMissionId, int32_t nEntry, int32_t nKey) const;
  // The entry's third int (its default special weapon), by entry index.
  int32_t GetAircraftEntryValueAt(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 8); }
  int32_t GetAircraftEntry44(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 44); }
  int32_t GetAircraftEntry48(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 48); }
  int32_t GetAircraftEntryFlags(int32_t nMissionId, int32_t nEntry) const { return EntryInt(nMissionId, nEntry, 52); }
  // Index of the entry with that aircraft key, else 0 (also for mission id 0 or an empty list).
  int32_t FindAircraftEntryIndex(int32_t nMissionId, int32_t nAircraftKey) const;

private:
  int32_t Int(int32_t nMissionId, uint32_t nOffset) const;
  float Float(int32_t nMissionId, uint32_t nOffset) const;
  int32_t CountCategory(int32_t nCategory) const;
  const uint8_t* RecordAt(int32_t nIndex) const;
  // The aircraft list of the mission with its entry count (null when empty).
  const uint8_t* AircraftList(int32_t nMissionId, int32_t* pnCount) const;
  int32_t EntryInt(int32_t nMissionId, int32_t nEntry, uint32_t nOffset) const;

  uint8_t* m_pTable = nullptr;
  size_t m_nSize = 0;
  static constexpr int32_t kResultTypes = 16;
  int32_t m_anResultMission[kResultTypes] = {};
  int32_t m_anResultType[kResultTypes] = {};
  int32_t m_nResultTypes = 0;
};

// A keyed table of the game data: a 12-byte header with the record count at 8, then records of
// nRecordSize bytes whose key is the int at nKeyOffset. A count that does not fit the blob reads
// as no records. Lookups search in order; the first match wins.
class CKeyedTableView {
public:
  CKeyedTableView(const void* pBlob, size_t nSize, uint32_t nRecordSize, uint32_t nKeyOffset);
  int32_t GetCount() const { return m_nCount; }
  const uint8_t* GetRecordAt(int32_t nIndex) const;
  const uint8_t* Find(int32_t nKey) const;
  // The first record whose int at nOffset equals nValue, or null.
  const uint8_t* FindBy(uint32_t nOffset, int32_t nValue) const;

private:
  const uint8_t* m_pRecords = nullptr;
  int32_t m_nCount = 0;
  uint32_t m_nRecordSize;
  uint32_t m_nKeyOffset;
};

// The accessors the object-information and objectives-update tables share: 32-byte records
// keyed by the int at 4.
class CKeyedTable32 {
public:
  static constexpr uint32_t kRecordSize = 32;
  virtual ~CKeyedTable32() = default;
  const void* GetTable() const { return m_pTable; }
  size_t GetSize() const { return m_nSize; }
  int32_t GetCount() const;
  bool Exists(int32_t nKey) const { return FindRecord(nKey) != nullptr; }
  const uint8_t* FindRecord(int32_t nKey) const;
  int32_t GetValue08(int32_t nKey) const { return Int(nKey, 8); }
  int32_t GetValue10(int32_t nKey) const { return Int(nKey, 16); }
  int32_t GetValue14(int32_t nKey) const { return Int(nKey, 20); }
  // The word at 24 as unsigned, at most 10.
  uint32_t GetValue18(int32_t nKey) const;
  float GetValue1C(int32_t nKey) const;

protected:
  int32_t Int(int32_t nKey, uint32_t nOffset) const;
  const void* m_pTable = nullptr;
  size_t m_nSize = 0;
};

// The object-information blob (item 3 of the information-table package). Setting ignores
// null, so a missing item keeps the previous blob.
class COrv7ObjectInformation : public CKeyedTable32 {
public:
  static COrv7ObjectInformation& GetInstance();
  ~COrv7ObjectInformation() override;
  void SetTable(const void* pBlob, size_t nSize);
  void Clear() {
    m_pTable = nullptr;
    m_nSize = 0;
  }
};

// The objectives-update blob (item 5). Setting stores the blob or null.
class COrv7ObjectivesUpdateInformation : public CKeyedTable32 {
public:
  static COrv7ObjectivesUpdateInformation& GetInstance();
  ~COrv7ObjectivesUpdateInformation() override;
  void SetTable(const void* pBlob, size_t nSize);
};

// 16-byte records keyed by the int at 0: values at 4 and 8, a flag at bit 0 of 12.
class CKeyedTable16 {
public:
  CKeyedTable16(const void* pBlob, size_t nSize) : m_view(pBlob, nSize, 16, 0) {}
  const uint8_t* FindRecord(int32_t nKey) const { return m_view.Find(nKey); }
  int32_t GetValue4(int32_t nKey) const;
  int32_t GetValue8(int32_t nKey) const;
  bool GetFlag(int32_t nKey) const;

private:
  CKeyedTableView m_view;
};

// 8-byte records of a key (a text hash or an int) at 0 and a value at 4, with the reverse
// look-up.
class CKeyedTableText {
public:
  CKeyedTableText(const void* pBlob, size_t nSize) : m_view(pBlob, nSize, 8, 0) {}
  // The value of the key, 0 when absent.
  int32_t GetValue(int32_t nKey) const;
  // The key of the first record holding the value, 0 when absent.
  int32_t FindKey(int32_t nValue) const;

private:
  CKeyedTableView m_view;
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

  // Sum of the seven category counts; the count of one category (0 outside 0..6).
  int32_t GetTotalCount() const;
  int32_t GetCategoryCount(int32_t nCategory) const;
  int32_t GetMissionEntryCount() const;
  // The per-mission entry of the mission, or null.
  const uint8_t* FindMissionEntry(int32_t nMissionId) const;
  // The entry's value at 32; 1 when absent or without a table.
  int32_t GetMissionEntryValue(int32_t nMissionId) const;
  // Number of non-zero tip ids before the first zero (at most 6); 0 when absent.
  int32_t GetMissionTipCount(int32_t nMissionId) const;
  // The first tip id of the entry, 0 when absent.
  int32_t GetMissionEntryText(int32_t nMissionId) const;
  // A tip of the category that differs from the last pick; restricted tips only while
  // GameModeSelector is 3. 0 for an empty category.
  int32_t PickCategoryTip(int32_t nCategory);
  // A tip for the mission's loading screen: by the mission entry's chance one of its own tips,
  // else one of the player aircraft's category; 0 without an entry.
  int32_t PickTip(int32_t nMissionId);

  int32_t m_nLastCategory = -1;
  int32_t m_nLastIndex = -1;

private:
  uint8_t* m_pTable = nullptr;
  size_t m_nSize = 0;
  uint32_t m_auLoadedSlot[2] = {};
};

// One data item of the information-table package (null when the package lacks it).
struct SInfoTableItem {
  void* pData;
  size_t nSize;
};
// Attaches the information-table package's items 0 (aircraft), 1 (missions), 3 (objects),
// 4 (tips) and 5 (objective updates), at start-up and again when downloadable content is
// applied: the aircraft table is made again over item 0 (none without it); a missing item 1, 3
// or 4 keeps the table attached before, a missing item 5 clears its table. A table that does not
// fit its item is not attached. Returns the aircraft table's record count.
int32_t AttachInformationTables(const SInfoTableItem (&items)[6]);
// Lets every table of the package go (the mission table's relocation undone) before the package
// itself is unloaded: until the next attach, nothing is found in them.
void DetachInformationTables();

// Written by the game modes; the tips picker offers restricted tips only while it is 3.
extern int32_t GameModeSelector;

// Tip category of the player's aircraft for the current play (from its aircraft category).
int32_t CategoryForPlayerAircraft();

}  // namespace ORV

class COrv7Property;
struct SOrv7ProfileRecord;
struct SRenderPassPostProcessState;

// The mission id of the property's current play record (chosen by the sequence mode).
int32_t GetCurrentMissionKey(COrv7Property& property);
// The play type of the property's current mission, 0 without one.
int32_t GetCurrentPlayType();
// The post-process state inside the render pass, or null while there is no render pass.
SRenderPassPostProcessState* GetRenderPassSubState();
// True when the profile record has user data: its user pointer is set and that record's third
// word is not 0.
bool HasProfileUserData(const SOrv7ProfileRecord* pRecord);
