// The mission record (level, mission, stage, two aircraft selections, the
// suspended flag) and the campaign record (a mission record, run counters, the
// aircraft chosen for up to 32 missions and the "Susp" mission checkpoint).
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"
#include "save/SavePropertySelectAircraft.h"
#include "save/SuspensionRecord.h"

// Writes / reads the 68 stored bytes of a selection: aircraft id, arms id, setup.
void WriteSelection(const COrv7SavePropertySelectAircraft& s, void* pBuffer, uint32_t* puOffset);
void ReadSelection(COrv7SavePropertySelectAircraft& s, const void* pBuffer, uint32_t* puOffset);

// The display name of a setup block: a customised setup (customize id not 0)
// writes its name and answers false; a standard one writes the aircraft's name
// text number modulo 1000 as three digits and answers true. No buffer: false.
bool GetDisplayName(const uint8_t* pSetup60, char* pszOut, uint32_t uLength);
// The aircraft's name text number as the aircraft information gives it; none
// installed: 0.
void SetAircraftNameTextRoutine(int32_t (*pfn)(int32_t nAircraftId));

class COrv7SavePropertyMission : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kStoredSize = 152;
  COrv7SavePropertyMission() { Reset(); }
  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  int32_t m_nLevel = 1;
  int32_t m_nMissionId = 0;
  int32_t m_nStageId = 0;
  COrv7SavePropertySelectAircraft m_primary;
  COrv7SavePropertySelectAircraft m_secondary;
  int32_t m_nSuspended = 0;
  int32_t m_nCampaignMissionRef = 0;  // not saved
};

class COrv7SavePropertyCampaign : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kEntries = 32;
  static constexpr uint32_t kStoredSize = COrv7SavePropertyMission::kStoredSize + 16 + kEntries * 72 +
                                          ORV::SuspensionRecord::kSize;  // 16288
  struct Entry {
    int32_t nMissionId;
    COrv7SavePropertySelectAircraft selection;
  };

  // A mission's default aircraft number and default weapon, as the mission
  // information gives them; false for an unknown mission (both then 0).
  using MissionDefaults = bool (*)(int32_t nMissionId, int32_t* pnAircraftNumber, int32_t* pnArmsId);
  static void SetMissionDefaultsRoutine(MissionDefaults pfn);

  COrv7SavePropertyCampaign() { Reset(); }
  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // The stored checkpoint replaces the kept one only when its header is fresh.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  const Entry* FindMissionEntry(int32_t nMissionId) const;
  int32_t CountMissionEntries() const;
  int32_t GetMissionAircraftId(int32_t nMissionId) const;
  int32_t GetMissionArmsId(int32_t nMissionId) const;
  const Entry& BuildDefaultEntry(int32_t nMissionId);
  const uint8_t* GetMissionSetup(int32_t nMissionId);
  void StoreMissionSelection(int32_t nMissionId, const COrv7SavePropertySelectAircraft& selection);
  const ORV::SuspensionRecord& GetCheckpoint() const { return m_checkpoint; }
  ORV::SuspensionRecord& GetCheckpoint() { return m_checkpoint; }

  COrv7SavePropertyMission m_mission;
  int32_t m_nClearCount = 0;
  int32_t m_nClearedHard = 0;
  int32_t m_nFullRun = 0;
  int32_t m_nFullRunLevel = 4;

private:
  Entry m_aEntries[kEntries];
  Entry m_scratch;  // not saved
  // The mission checkpoint kept with the campaign until the suspension manager holds it.
  ORV::SuspensionRecord m_checkpoint;
};
