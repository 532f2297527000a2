/*
 * Turns loaded data blobs into lookup tables and answers queries by reading fixed offsets out of
 * the raw bytes. The mission and tips setters check the counts against the blob's size before they
 * write self-relative offsets into it, which spares the lookups most of that work. A getter that
 * takes a mission id goes through FindRecord, a linear search, and then reads from the record it
 * found. Releasing a mission or tips table has to happen while its blob is still loaded, because
 * the blob's own bytes are rewritten. The object and objectives classes just keep a pointer and a
 * size.
 */
#include "app/InfoTables.h"

#include <cstring>

#include "core/RelOffset.h"
#include "save/ProfileRecord.h"
#include "save/Property.h"

namespace ORV {
namespace {

// Record offsets of the two relocated words.
constexpr uint32_t kTableWord = 0x38;
constexpr uint32_t kAircraftCountWord = 0x50;
constexpr uint32_t kAircraftListWord = 0x54;
constexpr uint32_t kIdWord = 0x20;

// Copies the bit pattern through an integer, since reading the bytes through a float pointer would
// break the aliasing rules.
float ReadFloat(const uint8_t* p) {
  const uint32_t u = RelReadU32(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

// COrv7MissionInformation

COrv7MissionInformation& COrv7MissionInformation::GetInstance() {
  static COrv7MissionInformation s_instance;
  return s_instance;
}

// The blob is left alone here, so undoing the relocation takes a ReleaseTable call while the bytes
// are still loaded.
COrv7MissionInformation::~COrv7MissionInformation() = default;

int32_t COrv7MissionInformation::SetTable(void* pBlob, size_t nSize) {
  if (!pBlob) return kInfoTableOk;
  if (pBlob == m_pTable) return kInfoTableOk;  // already relocated
  uint8_t* pBytes = static_cast<uint8_t*>(pBlob);
  // Comes before the count is read from the header, and keeps nSize - kHeaderSize below from
  // wrapping round.
  if (nSize < kHeaderSize) return kInfoTableTooSmall;
  const RelBlock block{pBytes, nSize};
  const int32_t nCount = RelReadS32(pBytes + 8);
  // Dividing the room instead of multiplying the count cannot overflow. A 436-byte blob has room
  // for (436 - 12) / 212 = 2 records, so a count of 3 is refused.
  if (nCount > 0 && static_cast<uint64_t>(nCount) > (nSize - kHeaderSize) / kRecordSize) return kInfoTableTooSmall;
  // Check every record before changing any byte, so a refused blob stays as loaded.
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pRecord = pBytes + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    const uint32_t uTable = RelReadU32(pRecord + kTableWord);
    const int32_t nAircraft = RelReadS32(pRecord + kAircraftCountWord);
    const uint32_t uList = RelReadU32(pRecord + kAircraftListWord);
    // Only the start of the per-mission table is checked here; GetTableValue checks the column it
    // is asked for. Once uList has passed, nSize - uList below cannot wrap round.
    if (uTable > nSize || uList > nSize) return kInfoTableBadOffset;
    // With nSize 1000 and a list at 888, the 112 bytes left hold 112 / 56 = 2 entries, so a count
    // of 3 is refused.
    if (nAircraft < 0 || static_cast<uint64_t>(nAircraft) > (nSize - uList) / kAircraftEntrySize) return kInfoTableBadCount;
  }
  // Waits until the new blob has passed, so a refusal keeps the previous table in use.
  ReleaseTable();
  for (int32_t i = 0; i < nCount; ++i) {
    uint8_t* pRecord = pBytes + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    RelRelocate(block, pRecord + kTableWord);
    RelRelocate(block, pRecord + kAircraftListWord);
  }
  m_pTable = pBytes;
  m_nSize = nSize;
  return kInfoTableOk;
}

// The record count comes from the blob itself, so its header must not have changed since SetTable.
// Pointer and size are cleared last because the loop still needs them.
void COrv7MissionInformation::ReleaseTable() {
  if (!m_pTable) return;
  const RelBlock block{m_pTable, m_nSize};
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    uint8_t* pRecord = m_pTable + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    RelUnrelocate(block, pRecord + kTableWord);
    RelUnrelocate(block, pRecord + kAircraftListWord);
  }
  m_pTable = nullptr;
  m_nSize = 0;
}

int32_t COrv7MissionInformation::GetRecordCount() const {
  if (!m_pTable) return 0;
  const int32_t n = RelReadS32(m_pTable + 8);
  return n > 0 ? n : 0;
}

const uint8_t* COrv7MissionInformation::FindRecord(int32_t nMissionId) const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pRecord = m_pTable + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    if (RelReadS32(pRecord + kIdWord) == nMissionId) return pRecord;
  }
  return nullptr;
}

// The offset is not checked: it must be 208 or below for the 4 bytes to stay inside the 212-byte
// record. A stored 0 and a missing mission look the same to the caller.
int32_t COrv7MissionInformation::Int(int32_t nMissionId, uint32_t nOffset) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  return pRecord ? RelReadS32(pRecord + nOffset) : 0;
}

float COrv7MissionInformation::Float(int32_t nMissionId, uint32_t nOffset) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  return pRecord ? ReadFloat(pRecord + nOffset) : 0.0f;
}

uint8_t COrv7MissionInformation::GetFieldC8(int32_t nMissionId) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  return pRecord ? pRecord[0xC8] : 0;
}

bool COrv7MissionInformation::IsFlag(int32_t nMissionId, uint32_t nBit) const {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined. A flag
  // word of 0x0A gives true for bits 1 and 3.
  return nBit < 32 && ((static_cast<uint32_t>(Int(nMissionId, 0x24)) >> nBit) & 1u) != 0;
}

int32_t COrv7MissionInformation::GetTableValue(int32_t nMissionId, int32_t nColumn) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  if (!pRecord || nColumn < 0) return 0;
  const RelBlock block{m_pTable, m_nSize};
  // Asks for room up to the end of the wanted column: column 2 needs (2 + 1) * 4 = 12 bytes and is
  // read at byte 8.
  const uint8_t* pColumns = RelResolveSelf(block, pRecord + kTableWord, (static_cast<size_t>(nColumn) + 1) * 4);
  return pColumns ? RelReadS32(pColumns + static_cast<size_t>(nColumn) * 4) : 0;
}

const uint8_t* COrv7MissionInformation::FindAircraftEntry(int32_t nMissionId, int32_t nAircraftNumber) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  if (!pRecord) return nullptr;
  const int32_t nCount = RelReadS32(pRecord + kAircraftCountWord);
  if (nCount <= 0) return nullptr;
  const RelBlock block{m_pTable, m_nSize};
  const uint8_t* pList =
      RelResolveSelf(block, pRecord + kAircraftListWord, static_cast<size_t>(nCount) * kAircraftEntrySize);
  if (!pList) return nullptr;
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pEntry = pList + static_cast<size_t>(i) * kAircraftEntrySize;
    if (RelReadS32(pEntry) == nAircraftNumber) return pEntry;
  }
  return nullptr;
}

int32_t COrv7MissionInformation::GetAircraftEntryValue(int32_t nMissionId, int32_t nAircraftNumber) const {
  const uint8_t* pEntry = FindAircraftEntry(nMissionId, nAircraftNumber);
  return pEntry ? RelReadS32(pEntry + 8) : 0;
}

int32_t COrv7MissionInformation::GetAircraftEntryField(int32_t nMissionId, int32_t nAircraftNumber,
                                                        int32_t nItem) const {
  if (nItem < 0 || static_cast<uint32_t>(nItem) >= kAircraftItemCount) return 0;
  const uint8_t* pEntry = FindAircraftEntry(nMissionId, nAircraftNumber);
  // Items are 8 bytes apart, so item 4 is read at 12 + 4 * 8 = 44 within the 56-byte entry.
  return pEntry ? RelReadS32(pEntry + 0x0C + static_cast<size_t>(nItem) * 8) : 0;
}

// Walks the records itself because FindRecord matches on the id alone. The first record that
// matches both words wins.
int32_t COrv7MissionInformation::FindMissionInGroup(int32_t nGroupId, int32_t nNumber) const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pRecord = m_pTable + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    if (RelReadS32(pRecord + 0x40) == nGroupId && RelReadS32(pRecord + 0x5C) == nNumber)
      return RelReadS32(pRecord + kIdWord);
  }
  return 0;
}

// COrv7ObjectInformation

COrv7ObjectInformation& COrv7ObjectInformation::GetInstance() {
  static COrv7ObjectInformation s_instance;
  return s_instance;
}

COrv7ObjectInformation::~COrv7ObjectInformation() = default;

void COrv7ObjectInformation::SetTable(const void* pBlob, size_t nSize) {
  if (!pBlob) return;
  m_pTable = pBlob;
  m_nSize = nSize;
}

// COrv7ObjectivesUpdateInformation

COrv7ObjectivesUpdateInformation& COrv7ObjectivesUpdateInformation::GetInstance() {
  static COrv7ObjectivesUpdateInformation s_instance;
  return s_instance;
}

COrv7ObjectivesUpdateInformation::~COrv7ObjectivesUpdateInformation() = default;

// Null also zeroes the size, so the pointer and size stay in step.
void COrv7ObjectivesUpdateInformation::SetTable(const void* pBlob, size_t nSize) {
  m_pTable = pBlob;
  m_nSize = pBlob ? nSize : 0;
}

// COrv7TipsInformation

COrv7TipsInformation& COrv7TipsInformation::GetInstance() {
  static COrv7TipsInformation s_instance;
  return s_instance;
}

COrv7TipsInformation::~COrv7TipsInformation() = default;

int32_t COrv7TipsInformation::SetTable(void* pBlob, size_t nSize) {
  // The slots of this blob are filled already, so only the last pick is reset and nSize is not
  // looked at.
  if (pBlob && pBlob == m_pTable) {
    m_nLastCategory = -1;
    m_nLastIndex = -1;
    return kInfoTableOk;
  }
  // Unlike in the mission table, the old blob is released before the new one is checked, which is
  // why a refusal leaves no table.
  ReleaseTable();
  m_nLastCategory = -1;
  m_nLastIndex = -1;
  if (!pBlob) return kInfoTableOk;
  uint8_t* pBytes = static_cast<uint8_t*>(pBlob);
  if (nSize < kHeaderSize) return kInfoTableTooSmall;
  uint64_t nCategoryEntries = 0;
  for (uint32_t c = 0; c < kCategoryCount; ++c) {
    const int32_t n = RelReadS32(pBytes + 8 + c * 4);
    if (n < 0) return kInfoTableBadCount;
    nCategoryEntries += static_cast<uint64_t>(n);
  }
  const int32_t nMissions = RelReadS32(pBytes + 36);
  if (nMissions < 0) return kInfoTableBadCount;
  // Ten category entries and two missions put the mission array at 48 + 10 * 12 = 168 and the end
  // at 168 + 2 * 36 = 240, so a 239-byte blob is refused.
  const uint64_t nMissionAt = kHeaderSize + nCategoryEntries * kCategoryEntrySize;
  const uint64_t nEnd = nMissionAt + static_cast<uint64_t>(nMissions) * kMissionEntrySize;
  if (nEnd > nSize) return kInfoTableTooSmall;
  // The slots are overwritten just below, so their loaded words must be saved first for
  // ReleaseTable.
  m_auLoadedSlot[0] = RelReadU32(pBytes + 40);
  m_auLoadedSlot[1] = RelReadU32(pBytes + 44);
  // Each slot gets the block offset of its array, then is relocated like any stored offset.
  const RelBlock block{pBytes, nSize};
  RelWriteU32(pBytes + 40, kHeaderSize);
  RelWriteU32(pBytes + 44, static_cast<uint32_t>(nMissionAt));
  RelRelocate(block, pBytes + 40);
  RelRelocate(block, pBytes + 44);
  m_pTable = pBytes;
  m_nSize = nSize;
  return kInfoTableOk;
}

void COrv7TipsInformation::ReleaseTable() {
  if (!m_pTable) return;
  RelWriteU32(m_pTable + 40, m_auLoadedSlot[0]);
  RelWriteU32(m_pTable + 44, m_auLoadedSlot[1]);
  m_pTable = nullptr;
  m_nSize = 0;
}

const uint8_t* COrv7TipsInformation::GetCategoryEntries() const {
  if (!m_pTable) return nullptr;
  // Asks for no bytes, so the caller has to bound its reads by the counts in the header.
  return RelResolveSelf(RelBlock{m_pTable, m_nSize}, m_pTable + 40, 0);
}

const uint8_t* COrv7TipsInformation::GetMissionEntries() const {
  if (!m_pTable) return nullptr;
  return RelResolveSelf(RelBlock{m_pTable, m_nSize}, m_pTable + 44, 0);
}

}  // namespace ORV

int32_t GetCurrentMissionKey(COrv7Property& property) { return property.GetCurrentPlay().nMissionId; }

bool HasProfileUserData(const SOrv7ProfileRecord* pRecord) {
  return pRecord && pRecord->pUser && pRecord->pUser->uPrivilege != 0;
}
