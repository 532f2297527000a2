// The online menu mode: connects the online session behind a connecting message, joins a lobby
// the player was invited to, measures the network link, loads the online menu screens and hands
// over to the sortie mode once the lobby screen reports that a room was entered.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

class COrv7UICtrlOnline;
namespace KELV {
struct SLobbyJoinRecord;
}

// What the online modes ask of the session and the platform; each entry defaults to the real
// service (tests install fakes; null entries restore the default).
struct SOrv7OnlineModeCalls {
  void (*pfnBeginConnect)() = nullptr;
  void (*pfnStepConnect)() = nullptr;
  // 0 pending, 1 connected, 2 failed.
  int32_t (*pfnConnectResult)() = nullptr;
  // The active user's sign-in state (2 signed in to the online service), -1 without a record.
  int32_t (*pfnSignInState)() = nullptr;
  bool (*pfnHasOnlinePrivilege)() = nullptr;
  // The lobby of a pending invitation, taken once; 0 when none.
  uint64_t (*pfnTakeInviteLobby)() = nullptr;
  void (*pfnJoinLobby)(const KELV::SLobbyJoinRecord& record) = nullptr;
  // The link information's third value is set.
  bool (*pfnLinkKnown)() = nullptr;
  void (*pfnStartLinkTest)() = nullptr;
  void (*pfnStepLinkTest)() = nullptr;
  void (*pfnAbortLinkTest)() = nullptr;
  // 1 or 2 once the measurement has finished.
  int32_t (*pfnLinkTestState)() = nullptr;
  bool (*pfnIsInRoom)() = nullptr;
  // The current room's game parameters (the settings), null without a room.
  const uint8_t* (*pfnRoomGameParam)() = nullptr;
};
void SetOnlineModeCalls(const SOrv7OnlineModeCalls& calls);
const SOrv7OnlineModeCalls& GetOnlineModeCalls();

// Joins the invited lobby with the request {1, lobby id} when an invitation is held.
void JoinInvitedLobby();

// What the online menu and sortie modes share.
namespace onlinemode {
// The online rule of a room's rule: 1 -> 0, 2 -> 2, 3 -> 3, 4 -> 1, else 0.
int32_t OnlineRuleOf(int32_t nRule);
// Requests both online menu packages into the UI group, begins loading and starts the loading
// screen with (2, 0).
void RequestMenuPackages();
// Loads the UI data of both packages' sub-package 0 (each when loaded).
void LoadMenuUiData();
// The leave's first step: front-end mode off, the UI's rendering events detached, the
// leaderboard's request released.
void BeginLeave();
// The leave's tick: once the UI group accepts cancelling and no leaderboard shuts down, drops
// both online menu packages, finalises the UI and ends the mode (towards "NetworkError" when
// bNetworkError); false while waiting.
bool EndLeave(COrv7Mode& mode, bool bNetworkError, int32_t nFinishIndex);
}  // namespace onlinemode

// "OnlineMenu" (argument 0): finish 0 "OnlineMenuExit", 1 "OnlineSortie"; "NetworkError" by name.
class COrv7ModeOnlineMenu : public COrv7ModeBase<COrv7ModeOnlineMenu> {
public:
  static constexpr uint32_t kMenuPackage = 0x3C779BA5u;
  static constexpr uint32_t kMenuPackage2 = 0xB3CA07F1u;
  static constexpr int32_t kMenuMovie = 2100;
  static constexpr int32_t kMsgConnecting = 811;
  static constexpr int32_t kMsgNoPrivilege = 751;

  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StateConnect(int32_t nEvent);
  int32_t StateLinkCheck(int32_t nEvent);
  int32_t StateLoadMenu(int32_t nEvent);
  int32_t StateMenu(int32_t nEvent);
  int32_t StateLobby(int32_t nEvent);
  int32_t StateNoPrivilege(int32_t nEvent);
  // 0 continue, 1 connected, -1 failed, -2 stopped (not signed in).
  int32_t CheckConnection();

  COrv7UICtrlOnline* m_pLobby = nullptr;
  int32_t m_nFinishIndex = 0;
  uint8_t m_bNetworkError = 0;
  int32_t m_nConnectStep = 0;
  // Error 18 was pushed for this visit (not pushed again).
  uint8_t m_bNotSignedInReported = 0;

private:
  void LoadMenuScreens();
  void LeaveWith(int32_t nFinishIndex);
  // On an interrupt request: closes the connecting message and leaves with index 0.
  void LeaveOnInterrupt();
};
