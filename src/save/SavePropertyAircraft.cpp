/*
 * Keeps two lists in fixed arrays, one of aircraft and one of setups, and turns them into save
 * bytes and back. The used slots lie in front, up to m_uAircraft and m_uSetups; lookups scan only
 * that part and give null, false or 0 when nothing matches. The storing calls update a matching
 * entry or append a new one, and an append to a full list is dropped silently. Slots behind the
 * counts have to be zero, because Write copies the arrays whole.
 */
#include "save/SavePropertyAircraft.h"

#include <cstring>

void COrv7SavePropertyAircraft::Reset() {
  std::memset(m_aAircraft, 0, sizeof(m_aAircraft));
  std::memset(m_aSetups, 0, sizeof(m_aSetups));
  m_uAircraft = 0;
  m_uSetups = 0;
}

bool COrv7SavePropertyAircraft::Write(void* pBuffer, uint32_t* puOffset) {
  // Unused slots are kept zeroed, so the arrays go out as they lie.
  WriteU32(pBuffer, puOffset, m_uAircraft);
  WriteBytes(pBuffer, puOffset, m_aAircraft, sizeof(m_aAircraft));
  WriteU32(pBuffer, puOffset, m_uSetups);
  WriteBytes(pBuffer, puOffset, m_aSetups, sizeof(m_aSetups));
  return true;
}

// Reset runs first and the counts are set last, once both have passed, so a refused read leaves
// both lists empty by count and the old contents gone.
bool COrv7SavePropertyAircraft::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  Reset();
  const uint32_t uAircraft = ReadU32(pBuffer, puOffset);
  // The check also keeps kCapacity - uAircraft below from wrapping as an unsigned value; 1024
  // itself passes and leaves nothing to clear.
  if (uAircraft > kCapacity) return false;
  ReadBytes(m_aAircraft, sizeof(m_aAircraft), pBuffer, puOffset);
  const uint32_t uSetups = ReadU32(pBuffer, puOffset);
  if (uSetups > kCapacity) return false;
  ReadBytes(m_aSetups, sizeof(m_aSetups), pBuffer, puOffset);
  m_uAircraft = uAircraft;
  m_uSetups = uSetups;
  // Slots behind the counts stay zero, as a write leaves them.
  std::memset(m_aAircraft + uAircraft, 0, (kCapacity - uAircraft) * sizeof(Aircraft));
  std::memset(m_aSetups + uSetups, 0, (kCapacity - uSetups) * sizeof(Setup));
  return true;
}

COrv7SavePropertyAircraft::Aircraft* COrv7SavePropertyAircraft::FindAircraftMutable(int32_t nAircraftId) {
  for (uint32_t i = 0; i < m_uAircraft; ++i)
    if (m_aAircraft[i].nAircraftId == nAircraftId) return &m_aAircraft[i];
  return nullptr;
}

const COrv7SavePropertyAircraft::Aircraft* COrv7SavePropertyAircraft::FindAircraft(int32_t nAircraftId) const {
  return const_cast<COrv7SavePropertyAircraft*>(this)->FindAircraftMutable(nAircraftId);
}

bool COrv7SavePropertyAircraft::IsAircraftUnlocked(int32_t nAircraftId) const {
  const Aircraft* p = FindAircraft(nAircraftId);
  return p != nullptr && p->nUnlock != 0;
}

// Changing the flag of a known aircraft also clears its new mark; StoreAircraft sets both from the
// entry.
void COrv7SavePropertyAircraft::SetAircraftUnlock(int32_t nAircraftId, int32_t nFlag) {
  if (Aircraft* p = FindAircraftMutable(nAircraftId)) {
    p->nUnlock = nFlag;
    p->nNewMark = 0;
  } else if (m_uAircraft < kCapacity) {
    m_aAircraft[m_uAircraft++] = Aircraft{nAircraftId, nFlag, 0};
  }
}

void COrv7SavePropertyAircraft::StoreAircraft(const Aircraft& entry) {
  if (Aircraft* p = FindAircraftMutable(entry.nAircraftId)) {
    p->nUnlock = entry.nUnlock;
    p->nNewMark = entry.nNewMark;
  } else if (m_uAircraft < kCapacity) {
    m_aAircraft[m_uAircraft++] = entry;
  }
}

void COrv7SavePropertyAircraft::SetAircraftNewMark(int32_t nAircraftId, int32_t nMark) {
  if (Aircraft* p = FindAircraftMutable(nAircraftId)) p->nNewMark = nMark;
}

int32_t COrv7SavePropertyAircraft::GetAircraftNewMark(int32_t nAircraftId) const {
  const Aircraft* p = FindAircraft(nAircraftId);
  return p != nullptr ? p->nNewMark : 0;
}

// The key is the pair of ids, so one customize id under two aircraft makes two entries.
void COrv7SavePropertyAircraft::StoreSetup(const Setup& setup) {
  for (uint32_t i = 0; i < m_uSetups; ++i)
    if (m_aSetups[i].nAircraftId == setup.nAircraftId && m_aSetups[i].nCustomizeId == setup.nCustomizeId) {
      m_aSetups[i] = setup;
      return;
    }
  if (m_uSetups < kCapacity) m_aSetups[m_uSetups++] = setup;
}

void COrv7SavePropertyAircraft::RemoveSetup(int32_t nAircraftId, int32_t nCustomizeId) {
  uint32_t uKept = 0;
  for (uint32_t i = 0; i < m_uSetups; ++i) {
    if (m_aSetups[i].nAircraftId == nAircraftId && m_aSetups[i].nCustomizeId == nCustomizeId) continue;
    // Later entries move down over removed ones and keep their order, which GetSetup's index
    // depends on.
    if (uKept != i) m_aSetups[uKept] = m_aSetups[i];
    ++uKept;
  }
  // With 5 setups and one match uKept ends at 4, and the old last slot, now a leftover copy, is
  // cleared.
  std::memset(m_aSetups + uKept, 0, (m_uSetups - uKept) * sizeof(Setup));
  m_uSetups = uKept;
}

int32_t COrv7SavePropertyAircraft::CountSetups(int32_t nAircraftId) const {
  int32_t n = 0;
  for (uint32_t i = 0; i < m_uSetups; ++i) n += m_aSetups[i].nAircraftId == nAircraftId ? 1 : 0;
  return n;
}

// The base is bits 16 to 23 of the aircraft id: 0x00050001 counts for base 5.
int32_t COrv7SavePropertyAircraft::CountSetupsOfBase(int32_t nBase) const {
  int32_t n = 0;
  for (uint32_t i = 0; i < m_uSetups; ++i) n += ((m_aSetups[i].nAircraftId >> 16) & 0xFF) == nBase ? 1 : 0;
  return n;
}

const COrv7SavePropertyAircraft::Setup* COrv7SavePropertyAircraft::GetSetup(int32_t nAircraftId, int32_t n) const {
  // The index drops only on a match, since && skips n-- for other aircraft; n = 1 gives the second
  // setup of this one.
  for (uint32_t i = 0; i < m_uSetups; ++i)
    if (m_aSetups[i].nAircraftId == nAircraftId && n-- == 0) return &m_aSetups[i];
  return nullptr;
}

const COrv7SavePropertyAircraft::Setup* COrv7SavePropertyAircraft::FindSetupByCustomizeId(int32_t nCustomizeId) const {
  for (uint32_t i = 0; i < m_uSetups; ++i)
    if (m_aSetups[i].nCustomizeId == nCustomizeId) return &m_aSetups[i];
  return nullptr;
}

// For base 3 the first candidate is 0x00030001. The search covers the setups of all aircraft, so
// the id is free in the whole list, but it is not reserved until a setup is stored with it.
int32_t COrv7SavePropertyAircraft::NewCustomizeId(int32_t nBase) const {
  for (int32_t n = 1; n <= 16; ++n) {
    const int32_t nId = (nBase << 16) | n;
    if (FindSetupByCustomizeId(nId) == nullptr) return nId;
  }
  return 0;
}
