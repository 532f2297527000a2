/*
 * Holds campaign progress and moves it to and from the save buffer field by field, in a fixed
 * order that each Write and Read pair must share. A mission's aircraft, arms and setup come from
 * its stored entry if there is one, otherwise from defaults supplied by an installed routine. The
 * two routine pointers are shared by all records and are not touched by Reset. An entry with
 * mission id 0 is a free slot, so real missions need a nonzero id.
 */
#include "save/SavePropertyCampaign.h"

#include <cstdio>
#include <cstring>

namespace {
int32_t (*g_pfnNameText)(int32_t) = nullptr;
COrv7SavePropertyCampaign::MissionDefaults g_pfnDefaults = nullptr;

void MissionDefaultsOf(int32_t nMissionId, int32_t* pnNumber, int32_t* pnArms) {
  *pnNumber = 0;
  *pnArms = 0;
  // The values are zeroed again on failure because the routine may have written one of them before
  // answering false.
  if (g_pfnDefaults == nullptr || !g_pfnDefaults(nMissionId, pnNumber, pnArms)) *pnNumber = *pnArms = 0;
}
}  // namespace

// The order is 4 + 4 + 60 = 68 bytes, the same figure ReadSelection skips for a null buffer.
void WriteSelection(const COrv7SavePropertySelectAircraft& s, void* pBuffer, uint32_t* puOffset) {
  COrv7SavePropertyBase::WriteU32(pBuffer, puOffset, static_cast<uint32_t>(s.m_nAircraftId));
  COrv7SavePropertyBase::WriteU32(pBuffer, puOffset, static_cast<uint32_t>(s.m_nArmsId));
  COrv7SavePropertyBase::WriteBytes(pBuffer, puOffset, s.m_abCustomize, sizeof(s.m_abCustomize));
}

void ReadSelection(COrv7SavePropertySelectAircraft& s, const void* pBuffer, uint32_t* puOffset) {
  if (pBuffer == nullptr) {
    *puOffset += 68;
    return;
  }
  s.m_nAircraftId = static_cast<int32_t>(COrv7SavePropertyBase::ReadU32(pBuffer, puOffset));
  s.m_nArmsId = static_cast<int32_t>(COrv7SavePropertyBase::ReadU32(pBuffer, puOffset));
  COrv7SavePropertyBase::ReadBytes(s.m_abCustomize, sizeof(s.m_abCustomize), pBuffer, puOffset);
}

bool GetDisplayName(const uint8_t* pSetup60, char* pszOut, uint32_t uLength) {
  if (pSetup60 == nullptr || pszOut == nullptr || uLength == 0) return false;
  int32_t nAircraftId, nCustomizeId;
  // The block is plain bytes and may not be aligned for an int32_t, so the ids are copied out.
  std::memcpy(&nAircraftId, pSetup60, 4);
  std::memcpy(&nCustomizeId, pSetup60 + 4, 4);
  if (nCustomizeId != 0) {
    // The 20 name bytes at offset 8 may fill the field with no terminator, hence the extra byte.
    // snprintf then cuts the name to the caller's buffer if that is shorter.
    char szName[21];
    std::memcpy(szName, pSetup60 + 8, 20);
    szName[20] = 0;
    std::snprintf(pszOut, uLength, "%s", szName);
    return false;
  }
  const int32_t nText = g_pfnNameText != nullptr ? g_pfnNameText(nAircraftId) : 0;
  // Adding 1000 keeps a negative number in 0 to 999: 12345 gives "345", 7 gives "007" and -5 gives
  // "995".
  std::snprintf(pszOut, uLength, "%03d", static_cast<int>(((nText % 1000) + 1000) % 1000));
  return true;
}

void SetAircraftNameTextRoutine(int32_t (*pfn)(int32_t)) { g_pfnNameText = pfn; }

void COrv7SavePropertyMission::Reset() {
  m_nLevel = 1;
  m_nMissionId = 0;
  m_nStageId = 0;
  m_primary.Reset();
  m_secondary.Reset();
  m_nSuspended = 0;
  m_nCampaignMissionRef = 0;
}

// Three ids, two selections and the flag make 12 + 136 + 4 = 152 bytes, which must stay equal to
// kStoredSize. m_nCampaignMissionRef is left out, so Read leaves it as it was.
bool COrv7SavePropertyMission::Write(void* pBuffer, uint32_t* puOffset) {
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nLevel));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nMissionId));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nStageId));
  WriteSelection(m_primary, pBuffer, puOffset);
  WriteSelection(m_secondary, pBuffer, puOffset);
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nSuspended));
  return true;
}

bool COrv7SavePropertyMission::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  m_nLevel = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_nMissionId = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_nStageId = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  ReadSelection(m_primary, pBuffer, puOffset);
  ReadSelection(m_secondary, pBuffer, puOffset);
  m_nSuspended = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  return true;
}

void COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(MissionDefaults pfn) { g_pfnDefaults = pfn; }

void COrv7SavePropertyCampaign::Reset() {
  m_mission.Reset();
  m_nClearCount = 0;
  m_nClearedHard = 0;
  m_nFullRun = 0;
  m_nFullRunLevel = 4;
  for (Entry& e : m_aEntries) {
    e.nMissionId = 0;
    e.selection.Reset();
  }
  m_scratch.nMissionId = 0;
  m_scratch.selection.Reset();
  m_checkpoint.Init();
}

bool COrv7SavePropertyCampaign::Write(void* pBuffer, uint32_t* puOffset) {
  m_mission.Write(pBuffer, puOffset);
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nClearCount));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nClearedHard));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nFullRun));
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nFullRunLevel));
  for (const Entry& e : m_aEntries) {
    WriteU32(pBuffer, puOffset, static_cast<uint32_t>(e.nMissionId));
    WriteSelection(e.selection, pBuffer, puOffset);
  }
  // The checkpoint goes out as raw memory, so its size must equal the SuspensionRecord::kSize by
  // which Read steps.
  WriteBytes(pBuffer, puOffset, &m_checkpoint, sizeof(m_checkpoint));
  return true;
}

bool COrv7SavePropertyCampaign::Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) {
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  m_mission.Read(pBuffer, puOffset, uVersion);
  m_nClearCount = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_nClearedHard = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_nFullRun = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  m_nFullRunLevel = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
  for (Entry& e : m_aEntries) {
    e.nMissionId = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
    ReadSelection(e.selection, pBuffer, puOffset);
  }
  // The stored checkpoint is tested in place before anything is copied. The offset moves on by its
  // full size either way, so whatever follows the campaign is still found when the checkpoint is
  // rejected.
  const uint8_t* pStored = static_cast<const uint8_t*>(pBuffer) + *puOffset;
  if (ORV::SuspensionRecord::IsHeaderValid(pStored, ORV::SuspensionRecord::kSize))
    std::memcpy(&m_checkpoint, pStored, sizeof(m_checkpoint));
  *puOffset += ORV::SuspensionRecord::kSize;
  return true;
}

// Asking for mission 0 finds the first free slot while there is one, not null.
const COrv7SavePropertyCampaign::Entry* COrv7SavePropertyCampaign::FindMissionEntry(int32_t nMissionId) const {
  for (const Entry& e : m_aEntries)
    if (e.nMissionId == nMissionId) return &e;
  return nullptr;
}

int32_t COrv7SavePropertyCampaign::CountMissionEntries() const {
  int32_t n = 0;
  for (const Entry& e : m_aEntries) n += e.nMissionId != 0 ? 1 : 0;
  return n;
}

int32_t COrv7SavePropertyCampaign::GetMissionAircraftId(int32_t nMissionId) const {
  if (const Entry* e = FindMissionEntry(nMissionId)) return e->selection.m_nAircraftId;
  int32_t nNumber, nArms;
  MissionDefaultsOf(nMissionId, &nNumber, &nArms);
  // Default aircraft number 5 gives (5 << 16) + 1 = 327681; a mission without defaults gives 1.
  return (nNumber << 16) + 1;
}

int32_t COrv7SavePropertyCampaign::GetMissionArmsId(int32_t nMissionId) const {
  if (const Entry* e = FindMissionEntry(nMissionId)) return e->selection.m_nArmsId;
  int32_t nNumber, nArms;
  MissionDefaultsOf(nMissionId, &nNumber, &nArms);
  return nArms;
}

// The result lives in m_scratch and is overwritten by the next call, so a caller that needs it
// longer has to copy it.
const COrv7SavePropertyCampaign::Entry& COrv7SavePropertyCampaign::BuildDefaultEntry(int32_t nMissionId) {
  int32_t nNumber, nArms;
  MissionDefaultsOf(nMissionId, &nNumber, &nArms);
  m_scratch.nMissionId = nMissionId;
  m_scratch.selection.m_nAircraftId = (nNumber << 16) + 1;
  m_scratch.selection.m_nArmsId = nArms;
  // This comes after the aircraft id is set, because it takes that id as its input.
  InitAircraftSelection(m_scratch.selection.m_abCustomize, m_scratch.selection.m_nAircraftId);
  return m_scratch;
}

// The pointer leads either into the stored entry or into m_scratch, depending on whether the
// mission has an entry. The scratch case is why this method is not const.
const uint8_t* COrv7SavePropertyCampaign::GetMissionSetup(int32_t nMissionId) {
  if (const Entry* e = FindMissionEntry(nMissionId)) return e->selection.m_abCustomize;
  return BuildDefaultEntry(nMissionId).selection.m_abCustomize;
}

// All entries are searched for the mission before a free slot is taken, so a mission stored behind
// a gap is updated and not entered twice. With all 32 slots taken by other missions the selection
// is dropped.
void COrv7SavePropertyCampaign::StoreMissionSelection(int32_t nMissionId,
                                                      const COrv7SavePropertySelectAircraft& selection) {
  for (Entry& e : m_aEntries)
    if (e.nMissionId == nMissionId) {
      e.selection.CopyFrom(selection);
      return;
    }
  for (Entry& e : m_aEntries)
    if (e.nMissionId == 0) {
      e.nMissionId = nMissionId;
      e.selection.CopyFrom(selection);
      return;
    }
}
