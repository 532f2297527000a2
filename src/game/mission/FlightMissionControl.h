// The mission rule control of a pilot mission: it walks the mission's phase list, checks the clear
// flag, the failed conditions, the objectives updates, the game over (player destroyed, mission
// area, time limit) and the cone radars and altitude limit each frame, and holds what the mission
// script hands it (flags, area rectangles, event areas, the unit roaming table's radii). The
// mission manager creates it for a pilot mission under mission rules and makes it the current
// one (tests may install their own with SetCurrent). It owns the mission flags and runs their
// rules and holds the take-off, bomber and event-area controls and the unit roaming table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "game/mission/BomberControl.h"
#include "game/mission/EventAreaControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/ObjHandle.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/UnitRoamingTable.h"

// A respawn point of online play: id, team (a side code), a kind value, position, the flying and
// helicopter heights and the yaw.
struct SOrv7SpawnPoint {
  int32_t nId = -1;
  int32_t nTeam = 0;
  int32_t nKind = 3;
  float fX = 0.0f;
  float fZ = 0.0f;
  float fHeight = 0.0f;
  float fHeliHeight = 0.0f;
  float fYaw = 0.0f;
};

namespace ORV {
struct MissionPhaseListView;
struct MissionFlagListView;
}

class COrv7FlightMissionControl : public COrv7MissionControl {
public:
  static COrv7FlightMissionControl* GetCurrent();
  // The caller keeps ownership; null clears it.
  static void SetCurrent(COrv7FlightMissionControl* pControl);

  // Phase kinds of the mission data.
  enum : int32_t { kFlightPhase = 0, kCutPhase = 1, kOtherPhase = 2, kBranchPhase = 3 };
  // Game-over reasons (the base maps them to failure codes); 10 is none.
  enum : int32_t { kReasonNone = 10, kReasonTimeOver = 1, kReasonLeftArea = 5, kReasonAllPlayersDown = 6 };
  static constexpr float kNoAltitudeLimit = 3.4028235e38f;

  // The mission data's phase list (null: the mission has no phases and finishes at once). The
  // list outlives the control.
  void SetPhaseList(const ORV::MissionPhaseListView* pPhases) { m_pPhases = pPhases; }
  // The mission data's flag list and group count: Start builds the flags over them, so the data's
  // flag indices name them.
  void SetFlagList(const ORV::MissionFlagListView* pFlags, int32_t nGroups = 1) {
    m_pFlagList = pFlags;
    m_nFlagGroups = nGroups;
  }
  int32_t GetPhaseCount() const;
  // The mission data's header record (at least 542 bytes, as the reader checks), or null. It
  // outlives the control.
  void SetHeader(const uint8_t* pHeader) { m_pHeader = pHeader; }
  const uint8_t* m_pHeader = nullptr;

  int32_t GetKind() const override { return kKindFlight; }
  void Start() override;
  void Reset() override;
  void BeginPhase() override;
  void NextPhase() override { JumpToPhase(-1); }
  void RequestSkip() override { m_uControlFlags |= kSkipRequested; }
  void Update(float fDelta) override;
  // The player destroyed, out of the mission area or out of time ends the mission; events 24
  // (in a cone radar) and 20 (at the altitude limit) repeat every frame their condition holds.
  virtual void CheckGameOver();
  // Online co-op host: with no player slot left in play the mission ends, reason 6.
  void CheckAllPlayersDown();

  int32_t GetPhase() const { return m_nPhaseIndex; }
  bool IsAllPhasesDone() const { return m_nPhaseIndex >= GetPhaseCount(); }
  // A cut phase is pending and it is the last phase.
  bool IsFinalPhase() const { return (m_uPhaseFlags & kDdFollows) && GetPhaseCount() == m_nPhaseIndex + 1; }
  // The cut id of the current phase when it is a cut phase, else 0.
  int32_t GetPhaseCutId() const;
  // A negative index moves on by one, else the index is set; then the walk runs from there.
  void JumpToPhase(int32_t nIndex);
  // Time over: timer 2 at 0 or below.
  bool IsTimeUp() const { return m_aTimers[2].fValue <= 0.0f; }
  // The objective is the current one and the phase clock has run the seconds.
  bool IsObjectiveRunningFor(int32_t nObjective, float fSeconds) const {
    return m_nObjective == nObjective && m_aTimers[1].fValue >= fSeconds;
  }
  // The failure kind of the destroyed player's cause (left the area when its destruction bit 20
  // is set), whose tips text the game-over screen shows; 0 without a destroyed player.
  int32_t GetGameOverMessage() const override;
  // The player's destruction cause: 2..4 and 7..9, or 10 when it is not destroyed.
  int32_t GetDestructionReason() const;
  // The player left the mission area: a one-second hold; offline 5 (10 once cleared), online 10.
  int32_t OnLeftArea();
  // The mission area test at the player's position (inside without a player or with a destroyed
  // one).
  bool IsPlayerInsideArea() const;
  bool IsPlayerInConeRadar() const;
  // The player's position the seconds ahead along its heading; false without a player.
  bool GetPredictedPosition(zylib::Vector4* pOut, float fSeconds) const;
  // The current flight phase is cleared (time shift in seconds, result kind for the director).
  void ClearMission(float fTimeShift, int32_t nArgument);
  // The script's overheat-cancel watch: the flag's index or -1 when no flag has the name.
  int32_t SetOverheatCancelFlag(NameHash uName, int32_t nValue);
  // A flag changed: the overheat-cancel watch marks whether it reached its value.
  void OnFlagChanged(int32_t nIndex, int32_t nNewValue);
  bool IsOverheatCancelReached() const { return m_overheatCancel.nFlag >= 0 && m_overheatCancel.nDone != 0; }

  // A visible flag of the name takes the value (cut to 16 bits); -1 when none is visible. A change
  // of the value is told to the installed flag-change hook.
  int32_t SetMissionFlag(NameHash uName, int32_t nValue);
  // Told of each change of a flag's value: its name, index, old and new value. The cameras'
  // triggers install it; null removes it.
  using FlagChangeHook = void (*)(NameHash uName, int32_t nIndex, int32_t nOldValue, int32_t nNewValue);
  static void SetFlagChangeHook(FlagChangeHook pfnHook);
  // 0 for a name that is not visible.
  int32_t GetMissionFlag(NameHash uName) const { return m_missionFlag.GetValueByHash(uName); }
  void SetRoamingAreaSize(float fSize) { m_roaming.SetDefaultRadius(fSize); }
  // The radius of the first unit of that name; nothing when no unit has it.
  void SetUnitRoamingAreaSize(NameHash uUnit, float fSize) { m_roaming.SetRoamingSize(uUnit, fSize); }

  COrv7MissionFlag m_missionFlag;
  int32_t m_nFlagGroups = 1;
  // A checkpoint was restored and its phase has not begun again.
  bool m_bRestoredPhasePending = false;
  const ORV::MissionPhaseListView* m_pPhases = nullptr;
  const ORV::MissionFlagListView* m_pFlagList = nullptr;
  int32_t m_nPhaseIndex = 0;
  // The current flight phase's record (null until one begins).
  const uint8_t* m_pFlight = nullptr;
  float m_fAltitudeLimit = kNoAltitudeLimit;
  int32_t m_nLastObjectivesUpdate = -1;
  // How many NPC aircraft may chase one player at a time.
  int32_t m_nNpcAttackerLimit = 255;
  // Where a soldier boards in a phase: its pose and how long it waits.
  struct Boarding {
    ORV::COrv7ObjHandle object;
    int32_t nPhase;
    zylib::CZyLocator locator;
    float fTime;
  };
  std::vector<Boarding> m_boarding;
  const Boarding* FindBoarding(const ORV::COrv7ObjBase* pObj, int32_t nPhase) const {
    for (const Boarding& b : m_boarding)
      if (b.nPhase == nPhase && b.object.IsObject(pObj)) return &b;
    return nullptr;
  }
  // The route network: objects registered with it (no nodes are loaded yet).
  std::vector<ORV::COrv7ObjHandle> m_routeObjects;
  void RegisterRouteObject(const ORV::COrv7ObjBase* pObj) {
    m_routeObjects.emplace_back();
    m_routeObjects.back().Set(pObj);
  }
  // The node nearest to a point for a unit: -1, none is loaded.
  int32_t FindNearestRouteNode(const zylib::Vector4& /*point*/, int32_t /*nUnit*/) const { return -1; }
  // The mission's spawn points (none until the mission sets them).
  std::vector<SOrv7SpawnPoint> m_spawnPoints;
  // A mission-area rectangle: centre, width, depth and angle (radians).
  struct AreaRect {
    float fX, fZ, fWidth, fDepth, fAngle;
  };
  int32_t GetAreaRectCount() const { return static_cast<int32_t>(m_areaRects.size()); }
  // Null outside 0 .. count - 1.
  const AreaRect* GetAreaRect(int32_t n) const {
    return n >= 0 && n < GetAreaRectCount() ? &m_areaRects[static_cast<size_t>(n)] : nullptr;
  }
  std::vector<AreaRect> m_areaRects;
  // Inside the mission area: inside one of the rectangles when there are any, else inside the
  // bounds.
  bool IsInsideArea(float fX, float fZ) const;
  // The scripted event areas and attack objects.
  COrv7EventAreaControl& GetEventAreaControl() { return m_eventArea; }
  const COrv7EventAreaControl& GetEventAreaControl() const { return m_eventArea; }
  const SOrv7EventArea* GetEventArea(int32_t n) const { return m_eventArea.GetEventArea(n); }
  // Mission-area bounds: min x, min z, max x, max z.
  float m_afAreaBounds[4] = {-25000.0f, -25000.0f, 25000.0f, 25000.0f};
  // What the mission script hands the control: the lists keep at most the counts below, a flag
  // index is the place of the flag in m_flags (-1 for a name never set).
  static constexpr size_t kMaxFailedConditions = 8;
  static constexpr size_t kMaxObjectivesUpdates = 40;
  static constexpr size_t kMaxAreaRects = 8;
  struct FlagEntry {
    int32_t nFlag;
    int32_t nFirst;
    int32_t nSecond;
    int32_t nDone;
  };
  struct Labeling {
    ORV::COrv7ObjHandle first;
    ORV::COrv7ObjHandle second;
    float fValue;
    int32_t nLast;
  };
  int32_t FindFlagIndex(NameHash uName) const { return m_missionFlag.FindIndexByHash(uName); }
  std::vector<FlagEntry> m_failedConditions;
  std::vector<FlagEntry> m_objectivesUpdates;
  std::vector<Labeling> m_labeling;
  FlagEntry m_overheatCancel = {-1, 0, 0, 0};
  // Appended unless 8 are set or a value is not finite; false when dropped.
  bool AddAreaRect(const AreaRect& rect);
  // A visible flag's failed condition (8 at most) and objectives update (40 at most, not yet
  // fired); false when dropped.
  bool AppendFailedCondition(NameHash uFlag, int32_t nValue, int32_t nMessageId);
  bool AppendObjectivesUpdateInfo(NameHash uFlag, int32_t nValue, int32_t nUpdate);
  // The base's save, then the phase index (third word) and the flag values.
  void SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) override;
  // The base's restore, the objective one below the saved one, the phase index (a saved index
  // past the phase count reads as the count, a negative one as 0) and the flag values.
  void RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord) override;
  // The last flight phase's objective number: one below the phase count.
  int32_t GetLastObjective() const override;
  // A checkpoint was restored and its phase has not begun again (the objective number is one
  // below the saved one until then).
  bool IsRestoredPhasePending() const { return m_bRestoredPhasePending; }
  void EnablePhaseNotify() override { m_uControlFlags |= kPhaseNotify; }
  void End() override;

  COrv7TakeoffControl* GetTakeoffControl() { return &m_takeoff; }
  int32_t GetTakeoffState() const { return m_takeoff.GetState(); }
  COrv7UnitRoamingTable* GetUnitRoamingTable() { return &m_roaming; }
  const COrv7UnitRoamingTable* GetUnitRoamingTable() const { return &m_roaming; }
  COrv7BomberControl* GetBomberControl() { return &m_bomber; }
  COrv7TakeoffControl m_takeoff;
  COrv7UnitRoamingTable m_roaming;
  COrv7BomberControl m_bomber;
  COrv7EventAreaControl m_eventArea;

private:
  void AdvancePhases();
  // False when the phase has no flight record.
  bool BeginFlightPhase();
  void CheckPhaseConditions();
  void CheckObjectivesUpdates();
  void CheckAreaWarnings();
  void CheckCompletionFlag();
  int32_t FlagValue(int32_t nIndex) const { return m_missionFlag.GetValueByIndex(nIndex); }
};
