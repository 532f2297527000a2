// Controller 7, the online lobby: every online screen's messages (found sessions, rules, the
// member list, call signs, the pre-battle countdown), the lobby operations the movies and the
// online modes post as requests and poll as results, and the information strings ("larg"
// variables) handed to the movies.
#pragma once
#include <cstdint>
#include <deque>

#include "ui/UICtrl.h"
#include "ui/UISelectListRanking.h"
#include "ui/UIStatisticsGraph.h"
#include "ui/online/OnlineLists.h"
#include "ui/online/SessionRules.h"

struct SOrv7VexilTexRef;
class COrv7UIMovie;

// The session rule kind shared with the online modes (messages 2102 and 2103).
extern int32_t g_nSessionRuleKind;

namespace lobbyevents {
// Writes "event: frame F member M STEP" and notes the step for the UI script.
void Line(const char* pszStep);
}  // namespace lobbyevents

namespace lobbytext {
// Copies a remote text with '&' and '=' replaced by codes 1 and 2, so that it cannot add or
// change a movie variable; bounded by the source field and the destination.
void EscapeRemote(const char* pszIn, size_t nInBytes, char* pszOut, size_t nOutBytes);
}  // namespace lobbytext

class COrv7UICtrlOnline : public COrv7UICtrl {
public:
  struct SLobbyMessage {
    int32_t nKind = 0;
    uint8_t* pData = nullptr;
    uint32_t uSize = 0;
  };
  COrv7UICtrlOnline();
  ~COrv7UICtrlOnline() override;
  COrv7UICtrlOnline(const COrv7UICtrlOnline&) = delete;
  COrv7UICtrlOnline& operator=(const COrv7UICtrlOnline&) = delete;

  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  void SetCtrlId() override { m_nId = 7; }
  int32_t Open() override { return 1; }
  void Close() override;
  void Update() override;
  // A gamer icon for "gamer_icon" and "btn_gamer_iconNN" (01 to 16): 1 when it filled the
  // reference and its destination rectangle.
  virtual int32_t GetTextureReference(const char* pszName, SOrv7VexilTexRef* pRef);

  // The request and result queues.
  void PostRequest(int32_t nKind, const void* pData, uint32_t uSize, int32_t bWake);
  // 0 while no result of the kind is queued; else takes the first one: 1 when its value is 1,
  // else -1.
  int32_t PollResult(int32_t nKind);
  void PostResult(int32_t nKind, int32_t nValue);
  // The online modes' form: a request with one value, and its result.
  void PostMessage(int32_t nKind, int32_t nData, int32_t bWake) { PostRequest(nKind, &nData, 4, bWake); }
  int32_t TakeResult(int32_t nKind) { return PollResult(nKind); }
  void SetResult(int32_t nKind, int32_t nValue) { PostResult(nKind, nValue); }
  void RequestBattleStart();
  // 0 the battle is starting, 1 the session was lost, 2 the session ended.
  void NotifySessionEvent(int32_t nEvent);

  int32_t GetCurrent() const { return m_nCurrent; }
  size_t GetRequestCount() const { return m_requests.size(); }
  size_t GetResultCount() const { return m_results.size(); }

  // The countdown watch (one step of the per-frame update); its event code and kind.
  void RunCountdownWatch();
  // Fills the battle information strings and answers the "larg" text (128 bytes).
  void BuildBattleInfo(char* pszOut, uint32_t uBytes);
  // The information strings (0 bytes written for a null buffer).
  void BuildOwnPlayer(char* pszOut, uint32_t uBytes);
  void BuildSessionRow(int32_t nRow, char* pszOut, uint32_t uBytes);
  void BuildMemberRow(int32_t nRow, char* pszOut, uint32_t uBytes);
  void BuildMissionRow(int32_t nEntry, char* pszOut, uint32_t uBytes) const;
  // Ranking row k (0 the player's own row, else the window's row top + k - 1).
  void BuildRankingRow(int32_t nRow, char* pszOut, uint32_t uBytes);
  // 1 when the ranking window is empty or the cursor is at the board's top (0) or end (1).
  int32_t RankingEdgeReached(int32_t nEnd) const;
  int32_t BuildMissionTable(int32_t nKind, int32_t bContent);
  static int32_t TeamBalance(int32_t x, int32_t y);
  // The connection state of message 4012.
  int32_t GetConnectionState();

  // Members (tests read and set them).
  int32_t m_nLobbyKind = -1;
  COrv7UIStatisticsGraph m_graph;
  COrv7SessionRuleParamList m_rules;
  COrv7UISelectListSession m_sessions;
  int32_t m_anMission[32] = {};
  int32_t m_nCurrent = 0;
  int32_t m_nRuleKind = 0;
  COrv7SessionRuleParamList* m_pRules = &m_rules;
  // Operation work fields.
  int32_t m_bLobbyFailed = 0;
  int32_t m_nCreateStep = 0, m_nSearchStep = 0, m_nQuickStep = 0, m_nMemberStep = 0, m_nAircraftStep = 0,
          m_nCancelStep = 0, m_nStartStep = 0, m_nKickStep = 0;
  // The battle start's ready mark: 0 not asked, 1 asked, 2 noted as set.
  int32_t m_nReadyStep = 0;
  // The members whose ready mark the lobby has seen set (bit per member).
  uint32_t m_uSeenReady = 0;
  // Countdown watch.
  int32_t m_nCountdownEvent = 0, m_nCountdownKind = 0;
  float m_fCountdown = -1.0f, m_fCountdownPrev = -1.0f;
  // Battle information strings.
  int32_t m_nDisplayKind = 0;
  char m_aszInfo[3][16] = {};
  char m_szCountdown[16] = {};
  int32_t m_nInfoEvent = 0, m_nInfoKind = 0;
  COrv7UISelectListMember m_members;
  COrv7UISelectListCallSign m_callSigns;
  uint32_t m_uInfoMovie = 0, m_uMemberMovie = 0, m_uRespawnMovie = 0;
  int32_t m_nFreeValue = 0;
  int32_t m_bInfoLocked = 0;
  int32_t m_nChosenRoom = 0, m_nKickMember = -1;
  // The leave word (2 while leaving through the lobby, 4 once left) and the room-state flag.
  int32_t m_nLeaveState = 0;
  int32_t m_bRoomStatePublished = 0;
  // The room's chat setting (1 to 3), handed to the session's voice mode.
  int32_t m_nChatSetting = 1;
  COrv7UISelectListRespawn m_respawns;
  COrv7UISelectListRankingType m_rankingTypes;
  // The leaderboard window: its own row, total, wanted start and position are the list's.
  COrv7UISelectListRanking m_ranking;
  int32_t m_nRequestedBoard = 0;
  uint8_t m_bAroundMe = 0;
  int32_t m_bIconsReady = 0;
  uint8_t m_abScratch[64] = {};
  int32_t m_bIconRequest = 1;
  // What the online modes read and write.
  int32_t m_nInLobby = 0;
  int32_t m_nResultMode = 0;
  int32_t m_nLastPosted = 0;
  // The session game parameters and search conditions the operations fill.
  SOrv7SessionGameParams m_gameParams;
  SOrv7SearchConditions m_conditions;

private:
  void HandleRequests();
  void StartOperation(int32_t nKind, const uint8_t* pData, uint32_t uSize);
  void StepOperation();
  void Finish(int32_t nResultKind, int32_t nValue);
  static void FreeMessage(SLobbyMessage& m);

  // The operations.
  bool StartSessionSearch(bool bQuick);
  int32_t JoinCheck(int32_t nRoom) const;
  bool LeaveStep();
  void StartCreate();
  void StepCreate();
  void StartSearch(int32_t nKind);
  void StepSearch();
  void StepCancel();
  void StartQuickMatch(int32_t nKind);
  int32_t QuickMatchStep();
  void HandToCancel();
  void StartAbandon();
  void StartJoin(const uint8_t* pData, uint32_t uSize);
  void StepJoin();
  void StartLeave();
  void StepLeave();
  void StartPublishRules();
  void StepPublishRules();
  void StartMemberUpdate(int32_t nKind, const uint8_t* pData, uint32_t uSize);
  void StepMemberUpdate(int32_t nMessage, int32_t nResult, int32_t nErrorA, int32_t nErrorB);
  void StartPublishRoomState();
  void StepPublishRoomState();
  void StartAircraftChange(const uint8_t* pData, uint32_t uSize);
  void StepAircraftChange();
  void StartBattle();
  void StepBattle();
  // Asks for the own ready mark (the host sets its own, a member asks the host); true once the
  // mark is set, and the step's event line written. A refused or failed request asks again.
  bool StepReadyMark(bool bOwner);
  void WatchReadyMarks();
  void StartReadBoard(const uint8_t* pData, uint32_t uSize);
  void StepReadBoard();
  void StartKick(int32_t nKind, const uint8_t* pData, uint32_t uSize);
  void StepKick();

  std::deque<SLobbyMessage> m_results;
  std::deque<SLobbyMessage> m_requests;
};
