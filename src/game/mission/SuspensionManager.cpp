/*
 * Holds a mission's checkpoint in a working record and a committed record, beside three tables of
 * unit and object times. Save gathers live state and the tables into the working record one part
 * at a time and, for a campaign mission that allows it, copies that record to the committed one.
 * PrepareStart rebuilds or clears the tables for a new attempt and must run before Restore, which
 * replays unit and object times from the tables and not from the record. LoadFromSave and
 * CommitToCampaign move the committed record from and to the campaign save.
 */
#include "game/mission/SuspensionManager.h"

#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "save/Property.h"
#include "save/SaveProperty.h"

namespace {
template <size_t N>
void FillUnset(float (&af)[N]) {
  for (float& f : af) f = COrv7SuspensionManager::kUnset;
}
uint8_t* RecordBytes(ORV::SuspensionRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* RecordBytes(const ORV::SuspensionRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }
float MissionClock() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
}  // namespace

COrv7SuspensionManager::COrv7SuspensionManager() {
  m_working.Init();
  m_committed.Init();
  // The snapshot starts equal to the freshly initialised committed record, so CommitToCampaign
  // requests no save until the compared bytes change.
  std::memcpy(m_abExtract, RecordBytes(m_committed) + kExtractOffset, kExtractSize);
  FillUnset(m_afUnitAppear);
  FillUnset(m_afUnitEnd);
  FillUnset(m_afObjectRemoved);
}

COrv7SuspensionManager& COrv7SuspensionManager::GetInstance() {
  static COrv7SuspensionManager s_manager;
  return s_manager;
}

// NaN never compares equal to kUnset, so a NaN kept in a table would look like a recorded time and
// block the Record methods from storing one there.
float COrv7SuspensionManager::SanitizeTime(float f) { return std::isfinite(f) ? f : kUnset; }

void COrv7SuspensionManager::CopyTablesFromRecord() {
  for (int32_t i = 0; i < kUnits; ++i) {
    m_afUnitAppear[i] = SanitizeTime(m_working.floatPairs.afFirst[i]);
    m_afUnitEnd[i] = SanitizeTime(m_working.floatPairs.afSecond[i]);
  }
  for (int32_t i = 0; i < kObjectSlots; ++i) m_afObjectRemoved[i] = SanitizeTime(m_working.floatTable.afValues[i]);
}

void COrv7SuspensionManager::PrepareStart(int32_t nKind) {
  switch (nKind) {
    case 3:
      // A resumption first replaces the working record with the committed one, then rebuilds the
      // tables as kind 2 does. Kind 2 keeps the working record, so times noted since parts 2 and 3
      // were last saved are dropped.
      m_working = m_committed;
      [[fallthrough]];
    case 2:
      CopyTablesFromRecord();
      break;
    case 0:
    case 1:
      m_working.ResetBody();
      FillUnset(m_afUnitAppear);
      FillUnset(m_afUnitEnd);
      FillUnset(m_afObjectRemoved);
      break;
    default:
      break;
  }
}

bool COrv7SuspensionManager::IsCampaignCopy() {
  COrv7Property& property = COrv7Property::GetInstance();
  if (property.m_nSequenceMode != 1) return false;
  return !ORV::COrv7MissionInformation::GetInstance().IsFlag5(property.GetCurrentPlay().nMissionId);
}

void COrv7SuspensionManager::Save(int32_t nPart) {
  switch (nPart) {
    case 0:
      if (g_pMissionManager) g_pMissionManager->SaveCheckpoint(&m_working.entryBlock);
      if (const COrv7TutorialControl* t = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr)
        t->SaveCheckpoint(m_working.auTail);
      break;
    case 1: {
      uint8_t ab[16];
      // A failed capture leaves the previous player data in place. Restore reads from the same
      // element offset, so the two must change together.
      if (COrv7MissionServices::Get().SavePlayerCheckpoint(ab)) std::memcpy(m_working.auFirstBlock + 3, ab, sizeof(ab));
      break;
    }
    case 2:
      std::memcpy(m_working.floatPairs.afFirst, m_afUnitAppear, sizeof(m_afUnitAppear));
      std::memcpy(m_working.floatPairs.afSecond, m_afUnitEnd, sizeof(m_afUnitEnd));
      break;
    case 3:
      std::memcpy(m_working.floatTable.afValues, m_afObjectRemoved, sizeof(m_afObjectRemoved));
      break;
    default:
      return;
  }
  // The whole record is copied whichever part was saved, so the committed record also takes what
  // earlier calls left in the other parts. An unknown part returns above and commits nothing.
  if (IsCampaignCopy()) m_committed = m_working;
}

void COrv7SuspensionManager::Restore(int32_t nPart) {
  COrv7MissionServices& services = COrv7MissionServices::Get();
  const float fClock = MissionClock();
  switch (nPart) {
    case 0:
      if (g_pMissionManager) g_pMissionManager->RestoreCheckpoint(&m_working.entryBlock);
      if (COrv7TutorialControl* t = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr)
        t->RestoreCheckpoint(m_working.auTail);
      break;
    case 1:
      if (services.HasPlayer())
        services.RestorePlayerCheckpoint(reinterpret_cast<const uint8_t*>(m_working.auFirstBlock + 3));
      break;
    case 2:
      for (int32_t i = 0; i < kUnits; ++i) {
        const float fAppear = m_afUnitAppear[i];
        // A unit is advanced when it appeared before the current clock and has no end time:
        // appearing at 40 with the clock at 100 gives it 60 elapsed.
        if (fAppear != kUnset && fAppear < fClock && m_afUnitEnd[i] == kUnset)
          services.SetUnitElapsed(i, fClock - fAppear);
      }
      break;
    case 3:
      for (int32_t i = 0; i < kObjectSlots; ++i) {
        const float fRemoved = m_afObjectRemoved[i];
        if (fRemoved != kUnset && fRemoved < fClock) services.DestroyObjectAgain(i, 3600.0f);
      }
      break;
    default:
      break;
  }
}

bool COrv7SuspensionManager::SetRecording(int32_t nFlag) {
  const bool bRules = COrv7PlayMode::IsMissionRules();
  if (bRules && nFlag != 0) {
    m_uFlags |= kRecording;
  } else {
    m_uFlags &= ~kRecording;
  }
  return bRules;
}

void COrv7SuspensionManager::RecordObjectRemoved(int32_t nSlot, uint32_t uAttributes) {
  if (!IsRecording() || !(uAttributes & kRemovalAttribute) || !InSlots(nSlot)) return;
  if (m_afObjectRemoved[nSlot] == kUnset) m_afObjectRemoved[nSlot] = MissionClock();
}

void COrv7SuspensionManager::RecordUnitAppeared(int32_t nUnit, bool bHasType2Member) {
  if (!IsRecording() || !bHasType2Member || !InUnits(nUnit)) return;
  if (m_afUnitAppear[nUnit] == kUnset) m_afUnitAppear[nUnit] = MissionClock();
}

void COrv7SuspensionManager::RecordUnitEnded(int32_t nUnit, bool bHasType2Member) {
  if (!IsRecording() || !bHasType2Member || !InUnits(nUnit)) return;
  if (m_afUnitEnd[nUnit] == kUnset) m_afUnitEnd[nUnit] = MissionClock();
}

bool COrv7SuspensionManager::LoadFromSave(const void* pRecord, size_t nSize) {
  if (!ORV::SuspensionRecord::IsHeaderValid(pRecord, nSize)) return false;
  std::memcpy(&m_committed, pRecord, ORV::SuspensionRecord::kSize);
  // The snapshot follows the loaded record, so data just read from the save does not count as a
  // change in the next CommitToCampaign.
  std::memcpy(m_abExtract, RecordBytes(m_committed) + kExtractOffset, kExtractSize);
  return true;
}

void COrv7SuspensionManager::CommitToCampaign() {
  if (!IsCampaignCopy()) return;
  // The save's play record names the suspended mission and its level; the suspended flag is set
  // before the save is asked for, which may write it at once.
  COrv7Property& property = COrv7Property::GetInstance();
  property.GetPlayRecord().m_nMissionId = property.GetCurrentPlay().nMissionId;
  property.GetPlayRecord().m_nLevel = property.GetCurrentPlay().nLevel;
  SetPlaySuspended(1);
  // Only bytes 44 to 3135 decide whether a save is requested. The full record is copied before the
  // request, so that an immediate write already holds it.
  if (std::memcmp(RecordBytes(m_committed) + kExtractOffset, m_abExtract, kExtractSize) != 0) {
    GetSaveRecord().GetCampaign().GetCheckpoint() = m_committed;
    COrv7MissionServices::Get().RequestCampaignSave();
  }
  std::memcpy(m_abExtract, RecordBytes(m_committed) + kExtractOffset, kExtractSize);
}

void COrv7SuspensionManager::DiscardCampaignSuspend() {
  COrv7Property& property = COrv7Property::GetInstance();
  if (property.m_nSequenceMode != 1) return;
  if (ORV::COrv7MissionInformation::GetInstance().IsFlag5(property.GetCurrentPlay().nMissionId)) return;
  property.GetPlayRecord().m_nSuspended = 0;
}

void COrv7SuspensionManager::SetPlaySuspended(int32_t nValue) {
  COrv7Property::GetInstance().GetPlayRecord().m_nSuspended = nValue;
}

int32_t COrv7SuspensionManager::GetSavedObjective() const {
  // The stored word 0xFFFFFFFF reads as -1 and passes unchanged, while 0xFFFFFFFE reads as -2 and
  // is raised to -1.
  const int32_t n = static_cast<int32_t>(m_working.entryBlock.auHead[1]);
  return n < -1 ? -1 : n > COrv7MissionControl::kLastObjective ? COrv7MissionControl::kLastObjective : n;
}
