// The online sortie mode: the room side of online play. Before a battle it enters the room,
// runs the room screens, synchronises the members and starts the battle; after a battle it
// uploads the results, shows the online result screen and returns to the room or the lobby.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

class COrv7UICtrlOnline;
class COrv7UICtrl;
class COrv7StatsUploader;

// What the sortie asks of the room, the battle set-up and the game resources; each entry
// defaults to the service that exists (tests install fakes; null entries restore the default).
struct SOrv7SortieCalls {
  bool (*pfnIsHost)() = nullptr;
  // The room's game parameters (the settings), null without a room.
  const uint8_t* (*pfnRoomGameParam)() = nullptr;
  // The state word of the host member's parameters, -1 when it has none.
  int32_t (*pfnHostMemberState)() = nullptr;
  void (*pfnBeginRoomEntry)() = nullptr;
  bool (*pfnIsRoomReady)() = nullptr;
  bool (*pfnIsHostReady)() = nullptr;
  bool (*pfnPublishRoomState)(bool bFlag) = nullptr;
  // 0 running, 1 done, 2 failed.
  int32_t (*pfnUpdateRoomRequest)() = nullptr;
  void (*pfnAssignTeams)() = nullptr;
  // One step; 0 running, 1 done, 2 failed.
  int32_t (*pfnStepMemberSync)() = nullptr;
  void (*pfnApplyRoomParameters)() = nullptr;
  // The battle's launch, prepared when the briefing starts it.
  void (*pfnPrepareLaunch)() = nullptr;
  bool (*pfnIsLaunchReady)() = nullptr;
  int32_t (*pfnStepLaunchRequest)() = nullptr;
  // 1 launchable, 2 no room, 0 not yet.
  int32_t (*pfnOwnMemberLaunchable)() = nullptr;
  // 0 running, 1 done, 2 failed (the member list, then the parameters).
  int32_t (*pfnConfirmMembers)() = nullptr;
  bool (*pfnBeginTimeSync)() = nullptr;
  int32_t (*pfnStepTimeSync)() = nullptr;
  void (*pfnEndTimeSync)() = nullptr;
  // 2 when the room is not ready.
  int32_t (*pfnRoomReadiness)() = nullptr;
  bool (*pfnSendResultReport)() = nullptr;
  int32_t (*pfnStepResultExchange)() = nullptr;
  // 3 once closed.
  int32_t (*pfnStepClosing)() = nullptr;
  // Game-resource requests of a kind and their state (1 loaded, 0 loading, 2 failed).
  void (*pfnRequestResource)(int32_t nKind) = nullptr;
  int32_t (*pfnResourceState)(int32_t nKind) = nullptr;
  // True once the loader has cancelled its requests with their groups.
  bool (*pfnCancelResources)() = nullptr;
  void (*pfnRequestRelease)(int32_t nSlot) = nullptr;
  bool (*pfnIsReleaseDone)(int32_t nSlot) = nullptr;
};
void SetSortieCalls(const SOrv7SortieCalls& calls);
const SOrv7SortieCalls& GetSortieCalls();

// "OnlineSortie" (argument 1) and "OnlineResult" (argument 2): finish 0 "OnlineMenu", 1
// "OnlineGame"; "NetworkError" by name.
class COrv7ModeOnlineSortie : public COrv7ModeBase<COrv7ModeOnlineSortie> {
public:
  static constexpr uint32_t kStatsSwitchPackage = 0x7A6D040Fu;

  ~COrv7ModeOnlineSortie() override;
  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StateRoom(int32_t nEvent);
  int32_t StateRoomScreen(int32_t nEvent);
  int32_t StateRoomReady(int32_t nEvent);
  int32_t StateMemberSync(int32_t nEvent);
  int32_t StateAircraftSetup(int32_t nEvent);
  int32_t StateBriefing(int32_t nEvent);
  int32_t StateLoadGame(int32_t nEvent);
  int32_t StateStartGame(int32_t nEvent);
  int32_t StateReleaseResources(int32_t nEvent);
  int32_t StateResultUpload(int32_t nEvent);
  int32_t StateResultSkip(int32_t nEvent);
  int32_t StateResultScreen(int32_t nEvent);
  int32_t StateRoomMenu(int32_t nEvent);
  int32_t StateRoomUpdate(int32_t nEvent);

  // True (and the state changed) when an interrupt or a network error ends the tick.
  bool Checks(bool bNetworkToo = true);
  // A network error of action 2 (phase 4) or 3..7 (phase 6; 4 and 6 only when leaving is
  // allowed) is pending: the phase is set unless one is, and the answer is true.
  bool CheckNetworkError(bool bLeavingAllowed = true);
  // True while the phase is 0 or 1 and the room is ready; else to the release of resources.
  bool CheckPhase();
  // The release of game-resource slots 1 and 5: true once done.
  bool ReleaseGameResources();
  // Asks the aircraft screen to end its hangar; true once no hangar scene runs.
  static bool HangarEnded();
  // Once the battle's start condition holds: a member takes part (state 3) and the lobby is told
  // (it posts its start result once).
  void UpdateMemberDisplay();
  void JoinSteps();
  void SyncSteps();
  // The result path's steps 25 to 28; bSetPhase: step 28 sets phase 9.
  void ResultTail(bool bSetPhase);
  void DropUploads();

  COrv7UICtrlOnline* m_pLobby = nullptr;
  COrv7UICtrl* m_pSelect = nullptr;
  int32_t m_nFinishIndex = 0;
  uint8_t m_bNetworkError = 0;
  int32_t m_nScreenVariant = 0;
  int32_t m_nRoomStep = 0;
  int32_t m_nJoinStep = 0;
  int32_t m_nLoadStep = 0;
  int32_t m_nResultStep = 0;
  int32_t m_nSyncState = 0;
  uint8_t m_bRankingWanted = 1;
  uint8_t m_bStatsAllowed = 1;
  uint8_t m_bBattleStarted = 1;
  int32_t m_nReleaseStep = 0;
  uint8_t m_bResultMode = 0;
  uint8_t m_bCloseNeeded = 0;
  COrv7StatsUploader* m_pUploader = nullptr;
  int32_t m_nStartStage = 0;
  uint8_t m_bPublished = 0;
  uint8_t m_bResultShown = 0;

private:
  void LeaveWith(int32_t nFinishIndex);
  void DeleteUploader();
};
