/*
 * Reads a table of aircraft records in place from a caller's memory block and answers lookups by
 * aircraft id. The constructor checks the block and returns before setting the table when it does
 * not fit. The field getters go through Find, which falls back to the first record for an unknown
 * id and gives null only for an empty table. The block is not copied, so it must outlive the
 * object. CreateAircraftInformation and DestroyAircraftInformation manage one owned instance,
 * while SetInstance can publish another without owning it.
 */
#include "game/object/info/AircraftInformation.h"

#include <cstring>

#include "core/ProgramHeap.h"

namespace ORV {

namespace {
COrv7AircraftInformation* s_pInstance = nullptr;
COrv7AircraftInformation* s_pCreated = nullptr;  // the instance CreateAircraftInformation owns

// Copies the bytes instead of casting the pointer, so the read needs no alignment and breaks no
// aliasing rule.
int32_t ReadS32(const void* p) {
  int32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}
}  // namespace

COrv7AircraftInformation* COrv7AircraftInformation::GetInstance() { return s_pInstance; }
void COrv7AircraftInformation::SetInstance(COrv7AircraftInformation* pInfo) { s_pInstance = pInfo; }

COrv7AircraftInformation::COrv7AircraftInformation(const void* pBlock, size_t nSize) {
  if (!pBlock || nSize < kHeaderSize) return;
  // The records are read through a struct pointer into the block, so it must start on a 4-byte
  // boundary.
  if ((reinterpret_cast<uintptr_t>(pBlock) & 3u) != 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(pBlock);
  const int32_t nCount = ReadS32(p + 8);
  // Dividing the space left, rather than multiplying the count, cannot overflow on a huge count.
  // The size check above keeps the subtraction from wrapping. Spare bytes after the last record
  // are accepted.
  if (nCount < 0 || static_cast<uint64_t>(nCount) > (nSize - kHeaderSize) / kRecordSize) return;
  // The pointer slot at byte 12 is not written: an address does not fit it here, and the records
  // are always found at byte 16.
  m_pBlock = p;
  m_pRecords = reinterpret_cast<const SAircraftInfoRecord*>(p + kHeaderSize);
  m_nCount = nCount;
  // One int32_t for each record; the destructor must return it to this same heap. An empty table
  // allocates nothing.
  if (nCount > 0) m_pWork = static_cast<int32_t*>(GetProgramHeap().Alloc(static_cast<size_t>(nCount) * sizeof(int32_t)));
}

COrv7AircraftInformation::~COrv7AircraftInformation() {
  if (m_pWork) GetProgramHeap().Free(m_pWork);
  // Keeps GetInstance from handing out a destroyed object, whoever published it.
  if (s_pInstance == this) s_pInstance = nullptr;
}

const SAircraftInfoRecord* COrv7AircraftInformation::GetRecordAt(int32_t nIndex) const {
  if (!m_pRecords || nIndex < 0 || nIndex >= m_nCount) return nullptr;
  return m_pRecords + nIndex;
}

// Linear search in which the first of any repeated ids wins. Index 0 also answers an unknown id,
// so Exists is the way to tell a real match from the fallback.
int32_t COrv7AircraftInformation::FindIndex(uint32_t uAircraftId) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (static_cast<uint32_t>(m_pRecords[i].nAircraftId) == uAircraftId) return i;
  }
  return 0;
}

const SAircraftInfoRecord* COrv7AircraftInformation::Find(uint32_t uAircraftId) const {
  return m_nCount > 0 ? m_pRecords + FindIndex(uAircraftId) : nullptr;
}

bool COrv7AircraftInformation::Exists(uint32_t uAircraftId) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (static_cast<uint32_t>(m_pRecords[i].nAircraftId) == uAircraftId) return true;
  }
  return false;
}

int32_t COrv7AircraftInformation::GetUnlockType(uint32_t uAircraftId) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  return r ? r->nUnlockType : 0;
}

uint32_t COrv7AircraftInformation::GetResourceHash(uint32_t uAircraftId, int32_t nIndex) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r || nIndex < 0 || nIndex >= 7) return 0;
  return static_cast<uint32_t>(r->anResourceHash[nIndex]);
}

int32_t COrv7AircraftInformation::GetValueG2(uint32_t uAircraftId) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  return r ? r->nValueG2 : 0;
}

int32_t COrv7AircraftInformation::GetWeaponId(uint32_t uAircraftId, int32_t nIndex) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r || nIndex < 0 || nIndex > 3) return -1;
  return r->anWeaponId[nIndex];
}

// Slot 0 answers both a match there and a weapon the aircraft does not carry; comparing
// GetWeaponId for the returned slot tells them apart.
int32_t COrv7AircraftInformation::FindWeaponIndex(uint32_t uAircraftId, int32_t nWeaponId) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r) return 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (r->anWeaponId[i] == nWeaponId) return i;
  }
  return 0;
}

int32_t COrv7AircraftInformation::GetWeaponCount(uint32_t uAircraftId) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r) return 0;
  int32_t n = 0;
  // An id of -1 marks an empty slot, wherever it stands: 5, -1, 7, -1 counts as 2.
  for (int32_t id : r->anWeaponId) n += id != -1 ? 1 : 0;
  return n;
}

int32_t COrv7AircraftInformation::GetSlotValue(uint32_t uAircraftId, int32_t nIndex) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r || nIndex < 0 || nIndex > 3) return 0;
  return r->anSlotValue[nIndex];
}

int32_t COrv7AircraftInformation::IndexedInt(uint32_t uAircraftId, size_t nOffset, int32_t nIndex) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  if (!r || nIndex < 0) return 0;
  // The index steps in 4-byte units from the byte offset: offset 8 with index 3 reads bytes 20 to
  // 23. The check below refuses a read that would run past this record.
  const size_t nAt = nOffset + static_cast<size_t>(nIndex) * 4;
  if (nAt + 4 > kRecordSize) return 0;
  return ReadS32(reinterpret_cast<const uint8_t*>(r) + nAt);
}

// True when at least one bit of the mask is set, not necessarily all: a word of 6 with mask 3
// shares bit 2 and passes. A zero mask is always false.
bool COrv7AircraftInformation::HasAttribute(uint32_t uAircraftId, uint32_t uMask) const {
  const SAircraftInfoRecord* r = Find(uAircraftId);
  return r && (static_cast<uint32_t>(r->anParam[1]) & uMask) != 0;
}

int32_t COrv7AircraftInformation::GetNameTextNumber(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nNameTextNumber : 0;
}
int32_t COrv7AircraftInformation::GetValueH(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nValueH : 0;
}
int32_t COrv7AircraftInformation::GetBalanceClass(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nBalanceClass : 0;
}
float COrv7AircraftInformation::GetOffsetX(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->afOffset[0] : 0.0f;
}
float COrv7AircraftInformation::GetOffsetY(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->afOffset[1] : 0.0f;
}
float COrv7AircraftInformation::GetOffsetZ(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->afOffset[2] : 0.0f;
}
int32_t COrv7AircraftInformation::GetSortKey(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nSortKey : 0;
}
int32_t COrv7AircraftInformation::GetValueJ(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nValueJ : 0;
}
int32_t COrv7AircraftInformation::GetFlagB8(uint32_t u) const {
  const SAircraftInfoRecord* r = Find(u);
  return r ? r->nFlagB8 : 0;
}
int32_t COrv7AircraftInformation::GetBaseValueK(uint32_t uBaseNumber) const {
  // Builds the aircraft id with the base number in the upper 16 bits and 1 in the lower: base 2
  // looks up 0x20001. An unknown base reads the first record, as in the other getters.
  const SAircraftInfoRecord* r = Find((uBaseNumber << 16) + 1);
  return r ? r->nBaseValueK : 0;
}

COrv7AircraftInformation* CreateAircraftInformation(const void* pBlock, size_t nSize) {
  // The earlier owned instance goes first, so pointers from a previous call become invalid here.
  DestroyAircraftInformation();
  s_pCreated = new COrv7AircraftInformation(pBlock, nSize);
  s_pInstance = s_pCreated;
  return s_pCreated;
}

void DestroyAircraftInformation() {
  COrv7AircraftInformation* p = s_pCreated;
  s_pCreated = nullptr;
  // An instance published through SetInstance that is not the owned one stays in place. With
  // nothing created, the delete below acts on null and does nothing.
  if (s_pInstance == p) s_pInstance = nullptr;
  delete p;
}

}  // namespace ORV
