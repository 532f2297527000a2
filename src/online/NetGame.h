// The online-play manager: owns the session facade and what the game keeps about the room and
// the battle on top of it (host flag, lobby and battle phases, ready flags, join queue, battle
// clock and values, squad colours, result state). One program-lifetime object; offline until
// Start. The process shell calls Update before the mode manager's update (the facade's
// begin-of-frame step) and RunSessionStateMachine after it (the frame update).
#pragma once
#include <cstdint>
#include <deque>

class CKelvNetwork2;
class COrv7NetGameStartSync;
class COrv7NetworkCancel;
struct SOrv7RoomSettings;
namespace KELV {
struct SKelvNetCallbacks;
class CKelvRoomParam;
class CKelvRoomMember;
struct CKelvSearchEntry;
struct CKelvCreateRequest;
}  // namespace KELV

// What online play reads of the libraries above it, installed by the app at start-up: the
// message window, the lobby screen, the local profile and the mission's online notices. Every
// entry may be null (the neutral answer is used).
struct SNetGameCalls {
  void (*pfnShowMessage)(int32_t nId, bool bHigh) = nullptr;
  // The message window holds message id (queued, showing or answered and not yet forgotten).
  bool (*pfnHoldsMessage)(int32_t nId) = nullptr;
  // The message window holds id and its dialog has answered.
  bool (*pfnMessageClosed)(int32_t nId) = nullptr;
  bool (*pfnIsLobbyPageOpen)(int32_t nPage) = nullptr;
  // The local profile's status word (its record's sign-in state: 0 no user, 1 signed out, 2
  // signed in), flag word and the profile manager's mode value.
  int32_t (*pfnProfileStatus)() = nullptr;
  uint32_t (*pfnProfileFlags)() = nullptr;
  int32_t (*pfnProfileMode)() = nullptr;
  // The mission's online notices: 1 member entered, 2 session ended, 3 member left, 4 a member
  // taken into the running battle, 5 a member's game state changed (as this machine sees it).
  void (*pfnMissionNotice)(int32_t nKind, int32_t nMember) = nullptr;
  // The id of the rule's mission (the rule is the mission group, the mission its number; 0 when
  // unknown).
  int32_t (*pfnFindMission)(int32_t nRule, int32_t nMission) = nullptr;
  // The play type of the rule's mission (0 when unknown).
  int32_t (*pfnMissionPlayType)(int32_t nRule, int32_t nMission) = nullptr;
  // The player's selected online aircraft (base number, variant; 0 when none).
  void (*pfnSelectedAircraft)(int32_t* pnBase, int32_t* pnVariant) = nullptr;
  // An aircraft's online special weapon and six performance ratings.
  void (*pfnAircraftDetails)(int32_t nBase, int32_t* pnWeapon, int32_t* anTuning) = nullptr;
  // The local player's selected skill deck, pilot level and flags (bit 0: campaign cleared).
  void (*pfnLocalPlayer)(uint8_t* abySkill6, uint8_t* pnLevel, uint8_t* pnFlags) = nullptr;
  // Writes the room's settings as the lobby's data (false when a write was refused).
  bool (*pfnWriteLobbyData)(uint64_t nLobbyId, const SOrv7RoomSettings& settings, int32_t nMatchingVersion) = nullptr;
  // The byte of the local user's profile the session information carries.
  uint16_t (*pfnProfileByte)() = nullptr;
  // The bot AI's reset, before the battle's computer players take their places in the teams and
  // squads.
  void (*pfnResetBotAI)() = nullptr;
};
void SetNetGameCalls(const SNetGameCalls& calls);
const SNetGameCalls& GetNetGameCalls();

class COrv7NetGame {
public:
  static constexpr int32_t kNetworkVersion = 1011;
  static constexpr int32_t kMembers = 16;

  // A timer on the seconds clock.
  struct Timer {
    double dStart = 0.0;
    uint8_t bRunning = 0;
    uint8_t bEnabled = 1;
    void Start();
    void Stop() { bRunning = 0; }
    double Elapsed() const;
  };

  // Everything the object keeps (tests read and set it).
  struct State {
    uint8_t bHost = 0;
    int32_t nJoinStep = 0;
    int32_t anLink[4] = {};
    uint8_t bSearching = 0;
    int32_t nParamStep = 0;
    int32_t nRefreshStep = 0;
    int32_t nAircraftChangeStep = 0;
    int32_t nLeaveStep = 0;
    uint8_t bSystemSetup = 0, bRefreshDone = 0, bHostInBattle = 0, bParamsAccepted = 0, bErrorKind = 0;
    Timer countdown;
    float fCountdownDuration = 20.0f;
    Timer battleInfo;
    Timer battleClock;
    int32_t nRule = 0;
    int32_t nRemainingMs = -1;
    int32_t nTimeLimitMs = 0;
    float afRatio[2] = {};
    int32_t anScore[2] = {};
    int32_t nRoyalePoint = 0, nRoyaleRank = 0;
    int32_t nLobbySelection = 0;
    uint8_t bRoomChanged = 0, bTeamRoom = 0;
    int32_t nLobbyStep = 1;
    int32_t nSessionState = 0;
    int32_t nPhase = 0;
    int32_t nPresence = 0;
    int32_t anTeamCount[4] = {};
    int32_t nTakingPart = 0, nReady = 0;
    uint8_t bLobbyProceed = 0;
    uint8_t abReady[kMembers] = {};
    Timer ready;
    Timer paramTimer;
    std::deque<int32_t> joinQueue;
    int32_t nJoiningMember = -1;
    int32_t nJoinFrame = -1;
    // The members' game states the last session step saw.
    int32_t anSeenGameState[kMembers] = {};
    uint8_t abySquadColour[4] = {0, 1, 2, 3};
    int32_t nResultState = 0;
    uint8_t bPendingError = 0, bErrorReturn = 0, bParamsExpected = 0, bSetupReceived = 0;
    // The host's battle was decided (its rule's result); cleared when the room's next battle starts.
    uint8_t bBattleDecided = 0;
    int32_t anResult[6] = {};
    // The battle's launch was prepared: the members' sessions started.
    uint8_t bLaunchReady = 0;
    // Counts of game messages dropped as malformed or not the sender's to send.
    int32_t nDroppedMessages = 0;
  };
  static State& GetState();
  // The battle start synchroniser.
  static COrv7NetGameStartSync& GetStartSync();

  // Creates the session facade (factory, callbacks, version 1011) and starts it.
  static void Start();
  // The facade's begin-of-frame step.
  static void Update();
  // The frame update after the mode manager: the facade's end-of-frame step, the session events,
  // the room's per-frame work, the room search and the error update.
  static void RunSessionStateMachine();
  static CKelvNetwork2* GetNetwork();
  static bool HasNetwork();
  // Sets the session information (3, 4) and cancel (9, 10) callbacks of a facade's table.
  static void FillSessionCallbacks(KELV::SKelvNetCallbacks& callbacks);
  // The cancel object Start makes (kept until Shutdown); null before.
  static COrv7NetworkCancel* GetNetworkCancel();
  // The cancel object's Begin (the request byte is not set); false without one.
  static bool BeginNetworkCancel();
  // The cancel object's End into a cleared byte, answering that byte; 0 without one.
  static uint8_t EndNetworkCancel();
  // The value the room creation record and the lobby search carry.
  static int32_t GetMatchingValue() { return 3; }
  // The room creation record's callback: writes the current room's settings as its lobby data.
  static void PublishRoomSettings(uint32_t nValue);
  // The session information record of the current room (callback 3): 19, or 0 when the capacity
  // is short or there are no settings.
  static int32_t PackSessionInfo(uint8_t* pOut, uint32_t nCapacity);
  // Uses a facade made elsewhere (tests: several facades in one process); null goes offline. Not
  // owned.
  static void AttachNetwork(CKelvNetwork2* pNetwork);
  // Destroys the facade Start made (the process lives with it; tests end it) and goes offline.
  static void Shutdown();
  // The seconds clock of the timers (a 64-bit monotonic clock by default; null restores it).
  using ClockFn = double (*)();
  static void SetClock(ClockFn pfn);
  static double Now();

  // The room: the facade's current room when it is active (state 2 or 3), else null.
  static KELV::CKelvRoomParam* GetActiveRoom();
  static bool IsRoomActive() { return GetActiveRoom() != nullptr; }
  static KELV::CKelvRoomMember* GetJoinedMember(int32_t n);
  static int32_t GetOwnPlayerNo();
  static int32_t GetHostPlayerNo();
  static uint8_t* GetRoomGameParam();
  static uint8_t* GetMemberUserParam(int32_t n);
  static uint8_t* GetOwnUserParam();
  static int32_t GetMemberGameState(int32_t n);
  static void SetMemberGameState(int32_t n, int32_t nState);
  // Player slot n as the room screens show it: its kind (in the lobby, own game state 0 to 2: 1
  // a joined member, else 2 when the room's bots fill empty places, else 0; in the battle the
  // online game information's kind) and its name (kind 1 the joined member's display name, empty
  // without one; kind 2 "CPU"; else null). The name stays until the next call.
  static int32_t GetSlotKind(int32_t n);
  static const char* GetSlotName(int32_t n);
  // The room's mission (0 without settings or when unknown).
  static int32_t GetRoomMission();
  static int32_t GetSearchResultQuality(int32_t i);
  static int32_t GetMemberQuality(int32_t n);
  static float GetHalfRoundTrip();
  static float GetCountdownRemaining();
  static int32_t GetJoinResult();
  static int32_t GetParamExchangeResult();
  static int32_t GetAircraftChangeResult();
  static int32_t GetResultState();
  static bool IsBattleRunning();
  static int32_t IsReadyToEnter();
  static int32_t GetLobbySelection();
  static void SetPhase(int32_t n) { GetState().nPhase = n; }
  static void UpdatePresenceValue();
  // Reports the local profile's state to the facade for local user 0: 1 when its status word is
  // 0, else 3 when its flag word has bit 1, 2 when it has bit 2, else 0 (no calls: signed in,
  // no flags).
  static void ReportLocalProfileState();
  static uint8_t GetSquadColour(int32_t nTeam, int32_t nSquad);
  static void SetSquadColour(int32_t nTeam, int32_t nSquad, uint8_t nColour);
  static void ResetSquadColours();
  static void SetSearching(bool b) { GetState().bSearching = b ? 1 : 0; }
  static void ResetBattleState();
  // Room settings: the team-room flag from them; the host's change (published by a room request);
  // the room's closed state (the host tells the members with message 6); a client's refresh
  // after message 6.
  static void UpdateTeamRoomFlag();
  static bool SetRoomSettings(const struct SOrv7RoomSettings& settings);
  static bool PublishRoomState(bool bClosed);
  static int32_t UpdateRoomRefresh();
  static void ResetOnline();

  // Lobby operations.
  static bool StartSystemSetup();
  static int32_t UpdateSystemSetup();
  static int32_t SelectBestSearchResult();
  // The choice over given results (null entries and entries without a lobby block are passed
  // over) and their qualities.
  static int32_t SelectBestOf(int32_t nCount, const KELV::CKelvSearchEntry* const* apEntry, const int32_t* anQuality);
  // Hosts a room from the creation request; false when a creation is already running.
  static bool CreateRoom(const KELV::CKelvCreateRequest& request);
  static bool JoinRoom();
  static int32_t UpdateJoin();
  static bool JoinSearchResult(int32_t i);
  static void UpdateLeave();
  static void ResetLeave() { GetState().nLeaveStep = 0; }
  static bool IsLeaveDone() { return GetState().nLeaveStep == 3; }

  // Leaving the session: the facade's leave procedure (offline: done at once).
  static void BeginLeave();
  static int32_t StepLeave();
  // Offline 1; left 0; failed 1; running 2.
  static int32_t GetLeaveState();
  static void EndNetworkSide();
  static bool IsSessionGone();
  static void StepSession();
  // Clears the three session flags and the session data, then resets the network session.
  static void ResetSession();
  // Non-zero once the network session is closed (1 closed; other values a failure).
  static int32_t PollSessionClosed();
  // Connecting to the online service: connected once the network facade is up, failed without
  // it (result 0 pending, 1 connected, 2 failed; once non-zero it stays until the next begin).
  static void BeginConnect();
  static void StepConnect();
  static int32_t GetConnectResult();
  // Set when a network error was reported to the flow.
  static uint8_t& ErrorReported();

  struct SessionState {
    uint8_t abFlag[3] = {};
    int32_t anData[8] = {};
    int32_t nLeaves = 0;
  };
  static SessionState& GetSessionState();
  // Tells the session that this peer is slow to load (only counted).
  static void NotifySlowLoad();
  static int32_t GetSlowLoadNotices();

  // Game messages (an 816-byte buffer, the type in its first word).
  static constexpr int32_t kMessageSize = 816;
  static int32_t MessageLength(const uint8_t* pMessage);
  static int32_t MessageLength(int32_t nType);
  static bool SendToHost(const uint8_t* pMessage, int32_t nLength);
  static bool SendToMember(const uint8_t* pMessage, int32_t nLength, int32_t nMember);
  // The receive callback: the message as received, its length and the member it came from (the
  // link's sender). Malformed messages, and messages that are not the sender's to send, are
  // dropped and counted.
  static void OnGameMessage(const uint8_t* pMessage, uint32_t nLength, int32_t nSender);
  // The battle's results (message 22, the 812-byte record after the type word): the host sends
  // them to every joined member; a member hands the host's record to the installed receiver.
  static constexpr uint32_t kResultRecordSize = 812;
  using ResultReceiver = void (*)(const uint8_t* pRecord, uint32_t nSize);
  static void SetResultReceiver(ResultReceiver pfn);
  static bool SendResults(const uint8_t* pRecord, uint32_t nSize);
  static void SendLobbyProceed();
  static bool SetLobbySelection(int32_t n);
  static bool RequestLeave();

  // The battle side: member counts, the lobby countdown, the start, the battle set-up and the
  // online game information, the ready handshake, the join queue, leaving and the battle values.
  static void CountMembers();
  static void UpdateHostCountdown();
  static void UpdateClientCountdown();
  static bool CanStartBattle();
  static int32_t GetStartState();
  // 1 the battle's start condition holds (the host set it up, a member has its set-up), 0 not
  // yet, 2 not applicable (no active room).
  static int32_t GetStartReadiness();
  static bool StartBattle();
  static void BuildBattleSetup(uint8_t* pMessage);
  static void OnBattleSetup(const uint8_t* pMessage);
  // Entries: null on the host; the sixteen 8-byte entries of message 7 on a client.
  static void SetupOnlineGameInfo(const uint8_t* pEntries);
  static void FillPlayerRecord(int32_t n, const uint8_t* pEntries);
  static bool SendReady();
  static int32_t GetReadyAckResult();
  static int32_t UpdateReadyCheck();
  // The members' sessions of a battle's launch: the own member's ping becomes its block's second
  // sample, then every joined member taking part (state 3) is marked in the 16 slots handed to
  // the facade's load synchronisation; its start's answer.
  static bool StartMemberSessions();
  // The sortie's launch: prepared when the briefing starts the battle (the members' sessions);
  // ready once they started.
  static void PrepareLaunch();
  static bool IsLaunchReady() { return GetState().bLaunchReady != 0; }
  // The host plays a battle a member may still be taken into: begun, neither decided nor ended.
  static bool IsBattleJoinable();
  static void OnJoinRequest(int32_t n);
  static void UpdateJoinQueue();
  static bool SendEntered();
  static bool SendInGame();
  static void OnEntered(int32_t n);
  static int32_t CheckBattleContinues();
  static void LeaveBattle(bool bAsHost);
  static void EndSession();
  static void UpdateBattleValues();
  // The bots' aircraft choice of the host (an aircraft id; 0 leaves the default).
  using BotAircraftFn = uint32_t (*)(int32_t nPlayer);
  static void SetBotAircraftChoice(BotAircraftFn pfn);
  // That choice for the bot in the player slot (0 when nothing is installed).
  static uint32_t ChooseBotAircraft(int32_t nPlayer);

  // The session events of the frame, walked in order, then emptied.
  static void DispatchSessionEvents();
  static void UpdateErrors();
};
