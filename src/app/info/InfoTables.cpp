/*
 * Gives typed lookups into information tables that stay in the memory blobs they were loaded in;
 * the blobs belong to the caller and must outlive their use here. The mission and tips tables turn
 * stored offsets inside the blob into relocated words when set and put the loaded words back when
 * released, while the keyed tables only read. Lookups scan records in order, take the first match
 * and answer with a default such as 0 or null when there is none. AttachInformationTables installs
 * a set of tables and DetachInformationTables undoes it, which has to happen while the blobs still
 * exist.
 */
#include "app/info/InfoTables.h"

#include <algorithm>
#include <cstring>

#include "core/RelOffset.h"
#include "core/math/Random.h"
#include "file/ProfileRecord.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

namespace ORV {
namespace {

// Record offsets of the two relocated words.
constexpr uint32_t kTableWord = 0x38;
// The number of entries in the list that the word at 0x54 leads to. It is a plain count, so it is
// checked but never relocated.
constexpr uint32_t kAircraftCountWord = 0x50;
constexpr uint32_t kAircraftListWord = 0x54;
// The mission id follows directly on the 32 bytes of the name at the start of the record.
constexpr uint32_t kIdWord = 0x20;

// Copies the bits instead of casting the pointer, so the float may lie at any address of the blob.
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

// The destructor does not write to the blob, which may be gone by then; only ReleaseTable restores
// the relocated words.
COrv7MissionInformation::~COrv7MissionInformation() = default;

// Installs a blob in two passes: check everything, then relocate. A null blob is accepted and
// changes nothing, and a refused one leaves the earlier table installed, because ReleaseTable runs
// only after all checks have passed.
int32_t COrv7MissionInformation::SetTable(void* pBlob, size_t nSize) {
  if (!pBlob) return kInfoTableOk;
  // The words of this blob are no longer offsets from its start, so checking or relocating them a
  // second time would misread them.
  if (pBlob == m_pTable) return kInfoTableOk;  // already relocated
  uint8_t* pBytes = static_cast<uint8_t*>(pBlob);
  if (nSize < kHeaderSize) return kInfoTableTooSmall;
  const RelBlock block{pBytes, nSize};
  const int32_t nCount = RelReadS32(pBytes + 8);
  // Dividing the bytes that are left, instead of multiplying the count, keeps a huge count from
  // wrapping. A count of 0 or less passes, and the table then reads as empty.
  if (nCount > 0 && static_cast<uint64_t>(nCount) > (nSize - kHeaderSize) / kRecordSize) return kInfoTableTooSmall;
  // Check every record before changing any byte, so a refused blob stays as loaded.
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pRecord = pBytes + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    const uint32_t uTable = RelReadU32(pRecord + kTableWord);
    const int32_t nAircraft = RelReadS32(pRecord + kAircraftCountWord);
    const uint32_t uList = RelReadU32(pRecord + kAircraftListWord);
    // This must come before the next check: with uList above nSize, the subtraction there would
    // wrap to a huge unsigned value and let any count pass.
    if (uTable > nSize || uList > nSize) return kInfoTableBadOffset;
    if (nAircraft < 0 || static_cast<uint64_t>(nAircraft) > (nSize - uList) / kAircraftEntrySize) return kInfoTableBadCount;
  }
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

// Returns the blob to its loaded bytes, so the same blob can be given to SetTable again. It writes
// into the blob, so it has to run before that memory is freed.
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

// A negative stored count reads as 0, as does a missing table. The loops over the records rely on
// this instead of testing m_pTable themselves.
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

// A mission that is not in the table reads as 0, which cannot be told from a stored 0. nOffset is
// used as given, so it must leave four bytes inside the record.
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

// Tests one bit of the flag word at 0x24: with a word of 0x0A, bit 3 is set and bit 2 is not. Bits
// from 32 up answer false before the shift, which would be undefined for them.
bool COrv7MissionInformation::IsFlag(int32_t nMissionId, uint32_t nBit) const {
  return nBit < 32 && ((static_cast<uint32_t>(Int(nMissionId, 0x24)) >> nBit) & 1u) != 0;
}

int32_t COrv7MissionInformation::GetTableValue(int32_t nMissionId, int32_t nColumn) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  if (!pRecord || nColumn < 0) return 0;
  const RelBlock block{m_pTable, m_nSize};
  // The size asked for reaches to the end of the wanted column: column 2 needs 12 bytes and is
  // read at byte 8.
  const uint8_t* pColumns = RelResolveSelf(block, pRecord + kTableWord, (static_cast<size_t>(nColumn) + 1) * 4);
  return pColumns ? RelReadS32(pColumns + static_cast<size_t>(nColumn) * 4) : 0;
}

// The table stores no column count of its own, so nCount is limited by the end of the blob: with
// 10 asked for and 24 bytes left, the answer is 6. Columns past the table's own end but inside the
// blob are counted too.
int32_t COrv7MissionInformation::CountTableColumns(int32_t nMissionId, int32_t nCount) const {
  const uint8_t* pRecord = FindRecord(nMissionId);
  if (!pRecord || nCount <= 0) return 0;
  const RelBlock block{m_pTable, m_nSize};
  const uint8_t* pColumns = RelResolveSelf(block, pRecord + kTableWord, 4);
  if (!pColumns) return 0;
  const size_t nInside = static_cast<size_t>(m_pTable + m_nSize - pColumns) / 4;
  return static_cast<int32_t>(std::min(static_cast<size_t>(nCount), nInside));
}

// Looks an entry up by the aircraft number in its first word, unlike EntryInt, which takes the
// entry's position in the list. The whole list is resolved at once, so the loop needs no check for
// each entry.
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

// Items are 8 bytes apart from 0x0C, so item 2 is read at 0x1C. For the first four items this is
// the word GetAircraftEntryPairKey reads, found here by aircraft number.
int32_t COrv7MissionInformation::GetAircraftEntryField(int32_t nMissionId, int32_t nAircraftNumber,
                                                        int32_t nItem) const {
  if (nItem < 0 || static_cast<uint32_t>(nItem) >= kAircraftItemCount) return 0;
  const uint8_t* pEntry = FindAircraftEntry(nMissionId, nAircraftNumber);
  return pEntry ? RelReadS32(pEntry + 0x0C + static_cast<size_t>(nItem) * 8) : 0;
}

// The result types live in two parallel arrays of this object, not in the blob, so they outlast a
// ReleaseTable. -1 means that none was set for the mission.
int32_t COrv7MissionInformation::GetResultType(int32_t nMissionId) const {
  for (int32_t i = 0; i < m_nResultTypes; ++i)
    if (m_anResultMission[i] == nMissionId) return m_anResultType[i];
  return -1;
}

// Keeps one pair for each mission: a known mission has its type overwritten, a new one is
// appended. When all kResultTypes places are taken, a new mission is dropped without a sign, and
// GetResultType goes on answering -1 for it.
void COrv7MissionInformation::SetResultType(int32_t nMissionId, int32_t nType) {
  for (int32_t i = 0; i < m_nResultTypes; ++i) {
    if (m_anResultMission[i] != nMissionId) continue;
    m_anResultType[i] = nType;
    return;
  }
  if (m_nResultTypes >= kResultTypes) return;
  m_anResultMission[m_nResultTypes] = nMissionId;
  m_anResultType[m_nResultTypes++] = nType;
}

// Both words must match in the same record, the group at 0x40 and the number at 0x5C. The answer
// is a mission id, with 0 for no match.
int32_t COrv7MissionInformation::FindMissionInGroup(int32_t nGroupId, int32_t nNumber) const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* pRecord = m_pTable + kHeaderSize + static_cast<size_t>(i) * kRecordSize;
    if (RelReadS32(pRecord + 0x40) == nGroupId && RelReadS32(pRecord + 0x5C) == nNumber)
      return RelReadS32(pRecord + kIdWord);
  }
  return 0;
}

int32_t COrv7MissionInformation::GetMissionIdAt(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= GetRecordCount()) return 0;
  return RelReadS32(RecordAt(nIndex) + kIdWord);
}

// Does no check of its own: the index must be below GetRecordCount, which is 0 without a table and
// so keeps callers from using a null m_pTable.
const uint8_t* COrv7MissionInformation::RecordAt(int32_t nIndex) const {
  return m_pTable + kHeaderSize + static_cast<size_t>(nIndex) * kRecordSize;
}

int32_t COrv7MissionInformation::CountCategory(int32_t nCategory) const {
  int32_t n = 0;
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) n += RelReadS32(RecordAt(i) + 0x28) == nCategory ? 1 : 0;
  return n;
}

int32_t COrv7MissionInformation::FirstCategory1Id() const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    if (RelReadS32(RecordAt(i) + 0x28) == 1) return RelReadS32(RecordAt(i) + kIdWord);
  }
  return 0;
}

// The name field is 32 bytes and may fill them without a terminator, so its length is taken with a
// bound and compared first. A full 32-character name can match, a longer one cannot; case counts.
int32_t COrv7MissionInformation::FindIdByName(const char* pszName) const {
  if (!pszName) return 0;
  const size_t nLength = std::strlen(pszName);
  if (nLength > 32) return 0;
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const char* pName = reinterpret_cast<const char*>(RecordAt(i));
    if (strnlen(pName, 32) == nLength && std::memcmp(pName, pszName, nLength) == 0)
      return RelReadS32(RecordAt(i) + kIdWord);
  }
  return 0;
}

// The name is the start of the record, so an unknown mission gives null. A name that fills all 32
// bytes has no terminator, and the id's bytes follow it, so readers must stop at 32.
const char* COrv7MissionInformation::GetName(int32_t nMissionId) const {
  return reinterpret_cast<const char*>(FindRecord(nMissionId));
}

// The pointer leads into the blob and is good only as long as the blob is. The other vector starts
// 16 bytes further on, which leaves room for four floats here.
const float* COrv7MissionInformation::GetVectorA(int32_t nMissionId) const {
  const uint8_t* p = FindRecord(nMissionId);
  return p ? reinterpret_cast<const float*>(p + 148) : nullptr;
}

const float* COrv7MissionInformation::GetVectorB(int32_t nMissionId) const {
  const uint8_t* p = FindRecord(nMissionId);
  return p ? reinterpret_cast<const float*>(p + 164) : nullptr;
}

// Searches backwards along the links: the word at 0x64 holds the id of the mission that comes
// next, and the first record that names nMissionId is the answer. Asked for 0, it gives the first
// record whose link is 0.
int32_t COrv7MissionInformation::FindPreviousMission(int32_t nMissionId) const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i < nCount; ++i) {
    if (RelReadS32(RecordAt(i) + 0x64) == nMissionId) return RelReadS32(RecordAt(i) + kIdWord);
  }
  return 0;
}

// Goes by the order of the records, not by the link at 0x64. The loop stops one short of the end,
// so the last record, like an unknown id, gives 0.
int32_t COrv7MissionInformation::GetFollowingRecordId(int32_t nMissionId) const {
  const int32_t nCount = GetRecordCount();
  for (int32_t i = 0; i + 1 < nCount; ++i) {
    if (RelReadS32(RecordAt(i) + kIdWord) == nMissionId) return RelReadS32(RecordAt(i + 1) + kIdWord);
  }
  return 0;
}

// Sets the count to 0 first and to the stored count only together with a list, so a caller may
// loop over the count without testing the pointer.
const uint8_t* COrv7MissionInformation::AircraftList(int32_t nMissionId, int32_t* pnCount) const {
  *pnCount = 0;
  const uint8_t* pRecord = FindRecord(nMissionId);
  if (!pRecord) return nullptr;
  const int32_t nCount = RelReadS32(pRecord + kAircraftCountWord);
  if (nCount <= 0) return nullptr;
  const uint8_t* pList = RelResolveSelf(RelBlock{m_pTable, m_nSize}, pRecord + kAircraftListWord,
                                        static_cast<size_t>(nCount) * kAircraftEntrySize);
  if (pList) *pnCount = nCount;
  return pList;
}

// Takes the entry's position in the list and a byte offset inside the entry; both are checked, and
// a value outside reads as 0.
int32_t COrv7MissionInformation::EntryInt(int32_t nMissionId, int32_t nEntry, uint32_t nOffset) const {
  int32_t nCount = 0;
  const uint8_t* pList = AircraftList(nMissionId, &nCount);
  if (!pList || nEntry < 0 || nEntry >= nCount || nOffset + 4 > kAircraftEntrySize) return 0;
  return RelReadS32(pList + static_cast<size_t>(nEntry) * kAircraftEntrySize + nOffset);
}

// An entry holds four key and value pairs from byte 12, 8 bytes each: item 1 has its key at byte
// 20 and its value at byte 24.
int32_t COrv7MissionInformation::GetAircraftEntryPairKey(int32_t nMissionId, int32_t nEntry, int32_t nItem) const {
  return nItem >= 0 && nItem < 4 ? EntryInt(nMissionId, nEntry, 12 + static_cast<uint32_t>(nItem) * 8) : 0;
}

int32_t COrv7MissionInformation::GetAircraftEntryPairValue(int32_t nMissionId, int32_t nEntry, int32_t nItem) const {
  return nItem >= 0 && nItem < 4 ? EntryInt(nMissionId, nEntry, 16 + static_cast<uint32_t>(nItem) * 8) : 0;
}

// Gives the value of the first pair whose key matches. In a missing entry all keys read as 0, so a
// search for key 0 stops at the first pair, but the value is then 0 as well.
int32_t COrv7MissionInformation::FindAircraftEntryPair(int32_t nMissionId, int32_t nEntry, int32_t nKey) const {
  for (int32_t k = 0; k < 4; ++k) {
    if (GetAircraftEntryPairKey(nMissionId, nEntry, k) == nKey) return GetAircraftEntryPairValue(nMissionId, nEntry, k);
  }
  return 0;
}

// The answer 0 stands for the first entry and also for no match, no list or mission 0;
// FindAircraftEntry tells these apart by its null.
int32_t COrv7MissionInformation::FindAircraftEntryIndex(int32_t nMissionId, int32_t nAircraftKey) const {
  if (nMissionId == 0) return 0;
  int32_t nCount = 0;
  const uint8_t* pList = AircraftList(nMissionId, &nCount);
  for (int32_t i = 0; i < nCount; ++i) {
    if (RelReadS32(pList + static_cast<size_t>(i) * kAircraftEntrySize) == nAircraftKey) return i;
  }
  return 0;
}

// Keyed tables

CKeyedTableView::CKeyedTableView(const void* pBlob, size_t nSize, uint32_t nRecordSize, uint32_t nKeyOffset)
    : m_nRecordSize(nRecordSize), m_nKeyOffset(nKeyOffset) {
  // A view is built only over a blob whose records all fit: 108 bytes hold three records of 32
  // after the 12-byte header, and a count of 4 is refused. The test of the key's place also rules
  // out a record size of 0 before the division.
  if (!pBlob || nSize < 12 || nRecordSize < nKeyOffset + 4) return;
  const uint8_t* p = static_cast<const uint8_t*>(pBlob);
  const int32_t nCount = RelReadS32(p + 8);
  if (nCount <= 0 || static_cast<uint64_t>(nCount) > (nSize - 12) / nRecordSize) return;
  m_pRecords = p + 12;
  m_nCount = nCount;
}

const uint8_t* CKeyedTableView::GetRecordAt(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
  return m_pRecords + static_cast<size_t>(nIndex) * m_nRecordSize;
}

const uint8_t* CKeyedTableView::Find(int32_t nKey) const { return FindBy(m_nKeyOffset, nKey); }

// Any word of the record can be the search key, as long as its four bytes lie inside the record.
// With duplicates the first record wins.
const uint8_t* CKeyedTableView::FindBy(uint32_t nOffset, int32_t nValue) const {
  if (nOffset + 4 > m_nRecordSize) return nullptr;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const uint8_t* r = GetRecordAt(i);
    if (RelReadS32(r + nOffset) == nValue) return r;
  }
  return nullptr;
}

int32_t CKeyedTable32::GetCount() const { return CKeyedTableView(m_pTable, m_nSize, kRecordSize, 4).GetCount(); }

// A new view is made for each lookup, with the key at byte 4, so the blob's header is checked
// every time and no view has to be renewed when the table changes.
const uint8_t* CKeyedTable32::FindRecord(int32_t nKey) const {
  return CKeyedTableView(m_pTable, m_nSize, kRecordSize, 4).Find(nKey);
}

int32_t CKeyedTable32::Int(int32_t nKey, uint32_t nOffset) const {
  const uint8_t* r = FindRecord(nKey);
  return r ? RelReadS32(r + nOffset) : 0;
}

uint32_t CKeyedTable32::GetValue18(int32_t nKey) const {
  // The cast makes a negative value a large unsigned one, so -1 becomes 10, just as 25 does; a
  // missing key gives 0.
  const uint32_t u = static_cast<uint32_t>(Int(nKey, 24));
  return u > 10 ? 10 : u;
}

float CKeyedTable32::GetValue1C(int32_t nKey) const {
  const uint8_t* r = FindRecord(nKey);
  return r ? ReadFloat(r + 28) : 0.0f;
}

int32_t CKeyedTable16::GetValue4(int32_t nKey) const {
  const uint8_t* r = m_view.Find(nKey);
  return r ? RelReadS32(r + 4) : 0;
}

int32_t CKeyedTable16::GetValue8(int32_t nKey) const {
  const uint8_t* r = m_view.Find(nKey);
  return r ? RelReadS32(r + 8) : 0;
}

bool CKeyedTable16::GetFlag(int32_t nKey) const {
  const uint8_t* r = m_view.Find(nKey);
  return r && (RelReadU32(r + 12) & 1u) != 0;
}

int32_t CKeyedTableText::GetValue(int32_t nKey) const {
  const uint8_t* r = m_view.Find(nKey);
  return r ? RelReadS32(r + 4) : 0;
}

// The reverse of GetValue: searches the word at byte 4 and gives the first word of that record.
// When several keys share a value, the first in the table is returned.
int32_t CKeyedTableText::FindKey(int32_t nValue) const {
  const uint8_t* r = m_view.FindBy(4, nValue);
  return r ? RelReadS32(r) : 0;
}

// COrv7ObjectInformation

COrv7ObjectInformation& COrv7ObjectInformation::GetInstance() {
  static COrv7ObjectInformation s_instance;
  return s_instance;
}

COrv7ObjectInformation::~COrv7ObjectInformation() = default;

// A null blob keeps the earlier table, unlike the objectives table below, which a null blob
// empties; Clear is what DetachInformationTables uses here.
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

// Installs a blob whose two arrays follow the header directly: the category entries, then the
// mission entries. The earlier table is released before the new one is checked, so a refused blob
// leaves no table at all, unlike the mission table.
int32_t COrv7TipsInformation::SetTable(void* pBlob, size_t nSize) {
  // The blob is already relocated, so only the memory of the last pick is reset; the words at 40
  // and 44 must not be saved again, or the loaded ones would be lost.
  if (pBlob && pBlob == m_pTable) {
    m_nLastCategory = -1;
    m_nLastIndex = -1;
    return kInfoTableOk;
  }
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
    // Summed in 64 bits, so large counts cannot wrap round and pass the size check below.
    nCategoryEntries += static_cast<uint64_t>(n);
  }
  const int32_t nMissions = RelReadS32(pBytes + 36);
  if (nMissions < 0) return kInfoTableBadCount;
  const uint64_t nMissionAt = kHeaderSize + nCategoryEntries * kCategoryEntrySize;
  const uint64_t nEnd = nMissionAt + static_cast<uint64_t>(nMissions) * kMissionEntrySize;
  if (nEnd > nSize) return kInfoTableTooSmall;
  // The words are kept before they are overwritten, so that ReleaseTable can put the loaded bytes
  // back.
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

// Writes the two saved words back into the blob, which must therefore still exist. The counts were
// never changed and need no restoring.
void COrv7TipsInformation::ReleaseTable() {
  if (!m_pTable) return;
  RelWriteU32(m_pTable + 40, m_auLoadedSlot[0]);
  RelWriteU32(m_pTable + 44, m_auLoadedSlot[1]);
  m_pTable = nullptr;
  m_nSize = 0;
}

const uint8_t* COrv7TipsInformation::GetCategoryEntries() const {
  if (!m_pTable) return nullptr;
  return RelResolveSelf(RelBlock{m_pTable, m_nSize}, m_pTable + 40, 0);
}

// Asks for no bytes beyond the start, because SetTable has already checked that both arrays end
// inside the blob.
const uint8_t* COrv7TipsInformation::GetMissionEntries() const {
  if (!m_pTable) return nullptr;
  return RelResolveSelf(RelBlock{m_pTable, m_nSize}, m_pTable + 44, 0);
}


int32_t COrv7TipsInformation::GetTotalCount() const {
  int32_t n = 0;
  for (int32_t c = 0; c < static_cast<int32_t>(kCategoryCount); ++c) n += GetCategoryCount(c);
  return n;
}

int32_t COrv7TipsInformation::GetCategoryCount(int32_t nCategory) const {
  if (!m_pTable || nCategory < 0 || nCategory >= static_cast<int32_t>(kCategoryCount)) return 0;
  return RelReadS32(m_pTable + 8 + static_cast<size_t>(nCategory) * 4);
}

int32_t COrv7TipsInformation::GetMissionEntryCount() const { return m_pTable ? RelReadS32(m_pTable + 36) : 0; }

const uint8_t* COrv7TipsInformation::FindMissionEntry(int32_t nMissionId) const {
  const uint8_t* pEntries = GetMissionEntries();
  if (!pEntries) return nullptr;
  const int32_t nCount = GetMissionEntryCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const uint8_t* e = pEntries + static_cast<size_t>(i) * kMissionEntrySize;
    if (RelReadS32(e) == nMissionId) return e;
  }
  return nullptr;
}

// A mission without an entry gives 1 here, not the 0 of the other lookups.
int32_t COrv7TipsInformation::GetMissionEntryValue(int32_t nMissionId) const {
  const uint8_t* e = FindMissionEntry(nMissionId);
  return e ? RelReadS32(e + 32) : 1;
}

// An entry has room for six tips from byte 4, and the first 0 ends the list: 501, 502, 0, 504
// counts as two. The limit of 6 also keeps the loop out of the float at byte 28.
int32_t COrv7TipsInformation::GetMissionTipCount(int32_t nMissionId) const {
  const uint8_t* e = FindMissionEntry(nMissionId);
  if (!e) return 0;
  int32_t n = 0;
  while (n < 6 && RelReadS32(e + 4 + static_cast<size_t>(n) * 4) != 0) ++n;
  return n;
}

int32_t COrv7TipsInformation::GetMissionEntryText(int32_t nMissionId) const {
  const uint8_t* e = FindMissionEntry(nMissionId);
  return e ? RelReadS32(e + 4) : 0;
}

// Draws a random tip of a category and remembers it, so that the next draw from the same category
// does not repeat it. An empty or unknown category gives 0 and leaves the remembered pick as it
// was.
int32_t COrv7TipsInformation::PickCategoryTip(int32_t nCategory) {
  const uint8_t* pEntries = GetCategoryEntries();
  const int32_t nCount = GetCategoryCount(nCategory);
  if (!pEntries || nCount <= 0) return 0;
  int32_t nFirst = 0;
  // The entries of all categories lie in one array, in category order, so a category starts after
  // the sum of those before it: with counts 5, 3 and 4, category 2 starts at entry 8.
  for (int32_t c = 0; c < nCategory; ++c) nFirst += GetCategoryCount(c);
  const uint8_t* pCategory = pEntries + static_cast<size_t>(nFirst) * kCategoryEntrySize;
  int32_t nPick = 0;
  // A single tip is taken without looking at its flag or the last pick, as there is nothing else
  // to choose.
  if (nCount >= 2) {
    // The limit ends the search when no tip qualifies, for example when all are flagged for
    // another mode; the last one drawn is then used anyway.
    for (int32_t nTry = 0; nTry < 1000; ++nTry) {
      nPick = CrtRand() % nCount;
      if (nCategory == m_nLastCategory && nPick == m_nLastIndex) continue;
      const uint32_t uFlags = RelReadU32(pCategory + static_cast<size_t>(nPick) * kCategoryEntrySize + 8);
      // A tip with bit 0 set is drawn again unless GameModeSelector is 3.
      if ((uFlags & 1u) != 0 && GameModeSelector != 3) continue;
      break;
    }
  }
  m_nLastCategory = nCategory;
  m_nLastIndex = nPick;
  return RelReadS32(pCategory + static_cast<size_t>(nPick) * kCategoryEntrySize);
}

// Chooses between the mission's own tips and the category of the player's aircraft. A mission
// without an entry gives 0 and does not fall back to the category.
int32_t COrv7TipsInformation::PickTip(int32_t nMissionId) {
  const uint8_t* e = FindMissionEntry(nMissionId);
  if (!e) return 0;
  const int32_t nTips = GetMissionTipCount(nMissionId);
  // The float at byte 28 is the chance of a mission tip. The factor is about 1/32767: at a chance
  // of 0.25, a draw of 8000 gives 0.244 and takes a mission tip, a draw of 9000 gives 0.275 and
  // goes to the category. A mission without tips makes no draw here.
  if (nTips > 0 && ReadFloat(e + 28) > static_cast<float>(CrtRand()) * 0.00003051851f)
    return RelReadS32(e + 4 + static_cast<size_t>(CrtRand() % nTips) * 4);
  return PickCategoryTip(CategoryForPlayerAircraft());
}

// Returns the number of aircraft, 0 without item 0; a refused mission or tips table does not show
// in the result. Item 2 is not used here. A missing item 0 still removes the old aircraft table
// and a missing item 5 empties the objectives, while the mission, object and tips tables stay as
// they were.
int32_t AttachInformationTables(const SInfoTableItem (&items)[6]) {
  DestroyAircraftInformation();
  int32_t nAircraft = 0;
  if (items[0].pData) nAircraft = CreateAircraftInformation(items[0].pData, items[0].nSize)->GetCount();
  if (items[1].pData) COrv7MissionInformation::GetInstance().SetTable(items[1].pData, items[1].nSize);
  COrv7ObjectInformation::GetInstance().SetTable(items[3].pData, items[3].nSize);
  if (items[4].pData) COrv7TipsInformation::GetInstance().SetTable(items[4].pData, items[4].nSize);
  COrv7ObjectivesUpdateInformation::GetInstance().SetTable(items[5].pData, items[5].nSize);
  return nAircraft;
}

// Must run while the blobs still exist, because the mission and tips tables write their loaded
// words back into them.
void DetachInformationTables() {
  DestroyAircraftInformation();
  COrv7MissionInformation::GetInstance().ReleaseTable();
  COrv7ObjectInformation::GetInstance().Clear();
  COrv7TipsInformation::GetInstance().ReleaseTable();
  COrv7ObjectivesUpdateInformation::GetInstance().SetTable(nullptr, 0);
}

// Read by PickCategoryTip, where the value 3 admits the flagged tips.
int32_t GameModeSelector = 0;

// Turns the aircraft's parameter 0 into a tip category. The numbers do not run in step: 5 gives 2
// and 6 gives 5, and 1 gives 0 or 1 by a random draw. Without a table or an aircraft the category
// is 0.
int32_t CategoryForPlayerAircraft() {
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  const int32_t nId = COrv7Property::GetPlayerAircraftId();
  if (!pInfo || nId == 0) return 0;
  switch (pInfo->GetParam(static_cast<uint32_t>(nId), 0)) {
    case 1: return (CrtRand() & 1) != 0 ? 1 : 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    case 5: return 2;
    case 6: return 5;
    default: return 0;
  }
}

}  // namespace ORV

int32_t GetCurrentMissionKey(COrv7Property& property) { return property.GetCurrentPlay().nMissionId; }

// Mission 0 means that no mission is set, so the table is not asked and the type is 0.
int32_t GetCurrentPlayType() {
  const int32_t nMission = GetCurrentMissionKey(COrv7Property::GetInstance());
  return nMission != 0 ? ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission) : 0;
}

// Goes by the privilege word: a record with a user whose privilege is 0 counts as having none, as
// does a null record or user.
bool HasProfileUserData(const SOrv7ProfileRecord* pRecord) {
  return pRecord && pRecord->pUser && pRecord->pUser->uPrivilege != 0;
}
