/*
 * Does all the work of a check point on one enter event. StateUpdate branches on m_nArgument and
 * edits three records: the current play, the saved play record with its suspended mark, and the
 * campaign progress. A shared tail then fills in the map and the default aircraft and applies the
 * selections, unless the branch has switched a part of that off through bResetAircraft or
 * bResetMap. Control passes to StateFinish, which reports m_nFinishIndex once; argument 8 holds
 * that report back until the save manager is idle.
 */
#include "app/modes/ModeCheckPoint.h"

#include <cstdio>
#include <cstring>

#include "app/ModeTable.h"
#include "app/info/InfoTables.h"
#include "game/mission/SuspensionManager.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"

namespace {

constexpr int32_t kSequenceCampaign = 1;
constexpr int32_t kSequenceFree = 2;
constexpr int32_t kSequenceReplay = 4;
constexpr int32_t kSaveKind = 2;
constexpr int32_t kMissionWithoutSave = 15;
constexpr int32_t kPlayTypeNoAircraft = 4;

ORV::COrv7MissionInformation& Missions() { return ORV::COrv7MissionInformation::GetInstance(); }

void SetPresence(int32_t nState) {
  GetPresenceHolder().SetPresence(nState);
}

// The aircraft number sits above bit 16 and the low half is 1: number 5 becomes 0x50001, and
// AircraftNumber turns that back into 5. The way back keeps eight bits of the number.
int32_t DefaultAircraftId(int32_t nMission) { return (Missions().GetDefaultAircraftNumber(nMission) << 16) | 1; }
int32_t AircraftNumber(int32_t nAircraftId) { return (nAircraftId >> 16) & 0xFF; }

// The mission's aircraft, its weapon from the mission's aircraft list (0 when the list has no
// entry for the aircraft's number) and a fresh setup block.
void SetDefaultSelection(COrv7SavePropertySelectAircraft& select, int32_t nAircraftId, int32_t nMission,
                         int32_t nWeaponNumber) {
  select.m_nAircraftId = nAircraftId;
  select.m_nArmsId = Missions().GetAircraftEntryValue(nMission, nWeaponNumber);
  // The block starts zeroed and replaces the old one whole, so no setting of a previously selected
  // aircraft carries over to the new one.
  uint8_t abBlock[COrv7SavePropertySelectAircraft::kCustomizeSize] = {};
  InitAircraftSelection(abBlock, nAircraftId);
  std::memcpy(select.m_abCustomize, abBlock, sizeof(abBlock));
}

}  // namespace

int32_t COrv7ModeCheckPoint::StateUpdate(int32_t nEvent) {
  // Everything below must run once per entry: a second pass would raise the clear count again or
  // step on to yet another mission.
  if (nEvent != kFsmEnter) return 0;
  COrv7Property& property = COrv7Property::GetInstance();
  ORV::COrv7MissionInformation& missions = Missions();
  // The campaign's progress is the save record's campaign record, so a later process goes on
  // from where this one stood.
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  // Both resets are on unless a branch turns them off, so a new branch that has to keep the
  // player's selection or map must clear the matching flag.
  bool bResetAircraft = true, bResetMap = true;
  auto clearChoice = [&] {
    property.m_bAircraftChosen = 0;
    property.m_bSelectAircraft = 0;
  };

  switch (m_nArgument) {
    case 1: {
      SOrv7PlayRecord& play = property.GetCurrentPlay();
      const int32_t nMission = GetCurrentMissionKey(property);
      // The selection is stored under the finished mission, so this has to come before the record
      // moves on to the next one. Missions with flag 0 store the second selection, others the
      // first.
      campaign.StoreMissionSelection(nMission, play.aSelect[missions.IsFlag0(nMission) ? 1 : 0]);
      property.m_nSequenceMode = kSequenceCampaign;
      clearChoice();
      SOrv7PlayRecord& record = property.GetCurrentPlay();
      // A mission that names no next mission the table holds ends the campaign like its last one:
      // the flow never loads mission 0.
      const int32_t nFollowing = missions.GetNextMission(nMission);
      if (missions.IsFlag1(nMission) || nFollowing == 0 || !missions.FindRecord(nFollowing)) {
        // Judged before the lines below clear m_nFullRun and raise the count. On the very first
        // clear the count is still 0 here and the flag becomes 1; after the increment it would
        // read 1 and the clear would be missed.
        property.m_bFirstClear = (campaign.m_nFullRun == 1 || campaign.m_nClearCount == 0) ? 1 : 0;
        if (campaign.m_nFullRun == 1) {
          campaign.m_nFullRun = 0;
          // Marked once and kept: it takes a full run whose level, noted when the campaign was
          // entered, was 2.
          if (campaign.m_nClearedHard == 0 && campaign.m_nFullRunLevel == 2) campaign.m_nClearedHard = 1;
        }
        ++campaign.m_nClearCount;
        // Mission 0 means no mission is in play, and the tail skips its map and aircraft defaults
        // for it. Finish index 1 separates the campaign's end from the step to a next mission,
        // which reports 0.
        record.nMissionId = 0;
        record.nMapNumber = 0;
        property.GetPlayRecord().m_nSuspended = 0;
        m_nFinishIndex = 1;
        bResetAircraft = false;
        SetPresence(0x41);
        break;
      }
      const int32_t nNext = nFollowing;
      record.nMissionId = nNext;
      record.nMapNumber = missions.GetMapId(nNext);
      // After a mission flown with a second aircraft, that selection moves to the first place and
      // the second is emptied. If a player aircraft is set once the selections are applied, it is
      // kept; with none, the tail puts in the next mission's default.
      if (missions.GetPlayType(nNext) != kPlayTypeNoAircraft && !missions.IsFlag3(nNext)) {
        if (record.aSelect[1].m_nAircraftId != 0) {
          record.aSelect[0].CopyFrom(record.aSelect[1]);
          record.aSelect[1].Reset();
        }
        property.ApplyPlaySelections();
        if (COrv7Property::GetPlayerAircraftId() != 0) bResetAircraft = false;
      }
      property.GetPlayRecord().m_nSuspended = 0;
      if (nNext != kMissionWithoutSave) GetSaveLoadManager().Request(kSaveKind);
      SetPresence(3);
      break;
    }
    case 2:
    case 3: {
      property.m_nSequenceMode = kSequenceCampaign;
      SOrv7PlayRecord& record = property.GetCurrentPlay();
      // A continue after a restart: the suspended mission and its level come from the save.
      const COrv7SavePropertyMission& saved = property.GetPlayRecord();
      // The saved mission is taken when the current record is empty; a record that already names a
      // mission keeps its own mission and level.
      if (m_nArgument == 3 && saved.m_nSuspended == 1 && record.nMissionId == 0 && saved.m_nMissionId != 0) {
        record.nMissionId = saved.m_nMissionId;
        record.nMapNumber = missions.GetMapId(saved.m_nMissionId);
        record.nLevel = saved.m_nLevel;
      }
      // A record without a mission, or one left on a mission of another category than 1, starts
      // the campaign at mission 1.
      if (record.nMissionId == 0 || missions.GetCategory(record.nMissionId) != 1) {
        record.nMissionId = 1;
        record.nMapNumber = missions.GetMapId(1);
      }
      clearChoice();
      const int32_t nMission = record.nMissionId;
      if (m_nArgument == 2) {
        // The selection is asked for from mission 3 on: missions 1 and 2 go without, 3 asks for
        // it, 8 does not. For flag 3 missions the cut-scene mode opens the selection from the
        // first cut-scene instead.
        if (nMission > 2 && nMission != 8 && !missions.IsFlag3(nMission)) property.m_bSelectAircraft = 1;
        property.GetPlayRecord().m_nSuspended = 0;
        // Entering at mission 1 starts a full run, and entering anywhere else drops one. The check
        // point at the campaign's end reads both fields for its first-clear and hard-clear marks.
        campaign.m_nFullRun = nMission == 1 ? 1 : 0;
        campaign.m_nFullRunLevel = record.nLevel;
      } else if (property.GetPlayRecord().m_nSuspended == 1) {
        // m_nSuspended stays 1 on this path, because the game mode reads it when it resets its
        // framework and then starts from the stored checkpoint. The campaign entry above clears it
        // and so starts the mission from its beginning.
        COrv7SuspensionManager::GetInstance().RequestResume();
        // The selection flown is kept; after a restart none is, and the default is taken.
        bResetAircraft = record.aSelect[0].m_nAircraftId == 0;
        m_nFinishIndex = 1;
      }
      SetPresence(3);
      break;
    }
    case 4:
      GetSaveLoadManager().Request(kSaveKind);
      break;
    case 5:
      // The sequence mode is left as it was. Clearing the suspended mark makes the next start
      // begin the mission anew, and the tail puts the default aircraft back.
      property.m_bAircraftChosen = 0;
      property.GetPlayRecord().m_nSuspended = 0;
      SetPresence(3);
      break;
    case 6:
      property.m_nSequenceMode = kSequenceFree;
      SetPresence(3);
      break;
    case 7:
      property.m_nSequenceMode = kSequenceFree;
      GetSaveLoadManager().Request(kSaveKind);
      SetPresence(3);
      break;
    case 8:
      property.m_nSequenceMode = kSequenceReplay;
      // The record's map and aircraft are kept as they stand, since the mission's defaults would
      // overwrite the ones to be replayed.
      bResetAircraft = bResetMap = false;
      SetPresence(0x3E);
      break;
    default:
      break;
  }

  SOrv7PlayRecord& record = property.GetCurrentPlay();
  if (const int32_t nMission = record.nMissionId; nMission != 0) {
    if (bResetMap) record.nMapNumber = missions.GetMapId(nMission);
    if (bResetAircraft) {
      SetDefaultSelection(record.aSelect[0], DefaultAircraftId(nMission), nMission,
                          AircraftNumber(COrv7Property::GetPlayerAircraftId()));
      // The second selection's weapon is looked up by its aircraft's number like the first's.
      if (const int32_t nLinked = missions.GetLinkedMission(nMission); nLinked != 0) {
        const int32_t nSecond = DefaultAircraftId(nLinked);
        SetDefaultSelection(record.aSelect[1], nSecond, nLinked, AircraftNumber(nSecond));
      } else {
        // Without a linked mission the second selection is emptied, so one from an earlier mission
        // cannot reach this one.
        record.aSelect[1].Reset();
      }
    }
  }
  // Outside the mission test on purpose: the replay entry and a record reset to mission 0 need
  // their selections applied too.
  property.ApplyPlaySelections();
  if (property.m_nSequenceMode == kSequenceCampaign) {
    property.StoreCampaignPlay();
    std::fprintf(stderr, "campaign: mission %d, clears %d, full run %d\n", record.nMissionId, campaign.m_nClearCount,
                 campaign.m_nFullRun);
  }
  this->ChangeState(&COrv7ModeCheckPoint::StateFinish);
  return 0;
}

int32_t COrv7ModeCheckPoint::StateFinish(int32_t nEvent) {
  // The replay entry goes on once the replay file's load has ended: the replay game plays what
  // it read.
  const bool bWait = m_nArgument == 8 && !GetSaveLoadManager().IsIdle();
  // The latch keeps later ticks from reporting the result a second time. The wait is tested anew
  // on each event, so a replay entry finishes on the first tick that finds the manager idle.
  if ((nEvent == kFsmEnter || nEvent == kFsmTick) && !m_bFinished && !bWait) {
    m_bFinished = 1;
    Finish(m_nFinishIndex);
  }
  return 0;
}

COrv7Mode* CreateModeCheckPoint(void** ppSlot) { return CreateModeObject<COrv7ModeCheckPoint>(ppSlot); }
void DestroyModeCheckPoint(void* pMode) { DestroyModeObject<COrv7ModeCheckPoint>(pMode); }
