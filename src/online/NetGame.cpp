/*
 * Runs the session side of an online game over one network object: it creates or attaches the
 * network, steps set-up, searching, joining and leaving, and carries the game's own messages
 * between host and members. RunSessionStateMachine is the per-frame driver: it steps the network,
 * drains its event queue, moves the shared State through the battle room's phases and then lets
 * errors settle. Incoming messages reach OnGameMessage through a callback and mostly change that
 * same State or a member's user block, which the next step reads. Accessors look the active room
 * up afresh, so they fall back to neutral values when there is none.
 */
#include "online/NetGame.h"

#include <chrono>
#include <cstring>
#include <new>

#include "net/KelvNetContext.h"
#include "net/KelvNetwork0.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "online/MissionNetwork.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/GameParamFactory.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/NetworkCancel.h"
#include "online/netgame/SessionInfo.h"
#include "online/netgame/RoomSettings.h"
#include "online/netgame/StartSync.h"

using KELV::CKelvRoomMember;
using KELV::CKelvRoomParam;

namespace {

// The network all the code here works with. It can be one that Start created or one handed in
// through AttachNetwork; g_pOwnNetwork tells them apart, because Shutdown destroys only what Start
// created.
CKelvNetwork2* g_pNetwork = nullptr;
CKelvNetwork2* g_pOwnNetwork = nullptr;
COrv7NetworkCancel* g_pCancel = nullptr;
uint8_t g_nCancelRequest = 0;
int32_t g_nSlowLoadNotices = 0;
SNetGameCalls g_calls;

// Counts from the first call, so values start near 0 and never run backwards when the system's
// date is changed.
double MonotonicSeconds() {
  using namespace std::chrono;
  static const steady_clock::time_point s_start = steady_clock::now();
  return duration<double>(steady_clock::now() - s_start).count();
}
// Timers store a start value read from this clock. Replacing the clock while a timer runs makes
// its elapsed time the difference of two unrelated time bases.
COrv7NetGame::ClockFn g_pfnClock = MonotonicSeconds;

// Reports to the game what happened to a member; nMember is -1 where the notice concerns no single
// member. Without an installed call the notice is lost.
void Notice(int32_t nKind, int32_t nMember) {
  if (g_calls.pfnMissionNotice != nullptr) g_calls.pfnMissionNotice(nKind, nMember);
}

void PushError(int32_t nCode) {
  if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) p->Push(nCode);
}

// The library hands every received game message here, with the member of the link it came on.
void ReceiveUserData(KELV::CKelvNetwork0*, const uint8_t* p, uint32_t n, int32_t nMember) {
  COrv7NetGame::OnGameMessage(p, n, nMember);
}

// The three readers and writers copy bytes because message fields lie at odd places, such as the
// word at byte 6 of message 2, where a direct int32_t access would be misaligned. The bytes keep
// the machine's own order, so both ends have to share it.
int32_t Get32(const uint8_t* p) {
  int32_t n;
  std::memcpy(&n, p, 4);
  return n;
}
void Put32(uint8_t* p, int32_t n) { std::memcpy(p, &n, 4); }
void Put16(uint8_t* p, int16_t n) { std::memcpy(p, &n, 2); }
int16_t Get16(const uint8_t* p) {
  int16_t n;
  std::memcpy(&n, p, 2);
  return n;
}

COrv7NetGame::State& S() { return COrv7NetGame::GetState(); }

// The game state word of a member's user block.
constexpr int32_t kGameStateOffset = 96;

// The lobby record of the room's settings (callbacks 1 and 2).
uint16_t WriteRoom(KELV::CKelvNetwork0*, uint8_t* pOut, uint32_t nCapacity) {
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (p == nullptr || nCapacity < uint32_t(kLobbyRecordSize)) return 0;
  return static_cast<uint16_t>(PackLobbyRecord(pOut, *p, COrv7NetGame::GetActiveRoom()));
}
bool ReadRoom(KELV::CKelvNetwork0*, const uint8_t* p, uint32_t n) {
  // The pointer leads into the live room block. The record is unpacked over a copy of the present
  // settings, so whatever the unpacking does not touch keeps its value, and the result is then
  // written back whole.
  uint8_t* pBlock = COrv7NetGame::GetRoomGameParam();
  if (pBlock == nullptr || p == nullptr || n != uint32_t(kLobbyRecordSize)) return false;
  SOrv7RoomSettings settings;
  std::memcpy(&settings, pBlock, sizeof settings);
  UnpackLobbyRecord(settings, p, COrv7NetGame::GetActiveRoom());
  std::memcpy(pBlock, &settings, sizeof settings);
  // Marks the settings as changed and derives the team-room flag again; without the second step
  // the flag would still describe the old rule.
  COrv7NetGame::GetState().bRoomChanged = 1;
  COrv7NetGame::UpdateTeamRoomFlag();
  return true;
}
// Member records (callbacks 5 and 6): an empty slot writes 30 zero bytes.
uint16_t WriteMember(KELV::CKelvNetwork0*, const KELV::CKelvSharedBlock* pBlock, uint8_t* pOut, uint32_t nCapacity) {
  if (nCapacity < uint32_t(kMemberRecordSize)) return kMemberRecordSize;
  SOrv7UserBlock* b = pBlock != nullptr && pBlock->Get() != nullptr && pBlock->Size() >= sizeof(SOrv7UserBlock)
                          ? reinterpret_cast<SOrv7UserBlock*>(pBlock->Get())
                          : nullptr;
  if (b == nullptr) {
    std::memset(pOut, 0, kMemberRecordSize);
    return kMemberRecordSize;
  }
  return static_cast<uint16_t>(PackMemberParams(pOut, b));
}
// One record, or a table of sixteen (one per member slot) of which the member's is taken.
bool ApplyMember(KELV::CKelvNetwork0*, int32_t nMember, const uint8_t* p, uint32_t n) {
  if (p == nullptr || nMember < 0 || nMember >= COrv7NetGame::kMembers) return false;
  // The record's size tells the two forms apart. With 30-byte records a table is 480 bytes and
  // member 3's record starts at byte 90; any other size is refused.
  if (n == uint32_t(kMemberRecordSize)) return UnpackMemberParams(nMember, p, 0);
  if (n == uint32_t(kMemberRecordSize * COrv7NetGame::kMembers))
    return UnpackMemberParams(nMember, p + kMemberRecordSize * nMember, nMember);
  return false;
}
void LocalMember(KELV::CKelvNetwork0*, int32_t nMember) {
  if (nMember >= 0 && nMember < COrv7NetGame::kMembers) InitJoiningMemberParams(nMember);
}
// The session information record searching players see (callbacks 3 and 4).
uint16_t WriteSessionInfo(KELV::CKelvNetwork0*, uint8_t* pOut, uint32_t nCapacity) {
  return static_cast<uint16_t>(COrv7NetGame::PackSessionInfo(pOut, nCapacity));
}
void ReadSessionInfo(KELV::CKelvNetwork0*, KELV::CKelvSearchEntry* e, const uint8_t* p, uint32_t n) {
  if (e == nullptr || e->gameParam.Get() == nullptr) return;
  UnpackRoomParameters(e->gameParam.Get(), e->gameParam.Size(), p, n);
}
// The cancel callbacks (9 and 10).
bool OnCancelBegin(uint8_t*) {
  // With no cancel object the request still counts as begun, and OnCancelPoll then reports it
  // finished with result 0, so a caller waiting for the answer is not held up.
  g_nCancelRequest = 0;
  return g_pCancel == nullptr || g_pCancel->Begin(&g_nCancelRequest);
}
bool OnCancelPoll(uint8_t* pResult) {
  if (g_pCancel == nullptr) {
    if (pResult != nullptr) *pResult = 0;
    return true;
  }
  return g_pCancel->End(pResult);
}

}  // namespace

// Takes a copy of the whole struct. Any of its function pointers may be null: each use here tests
// the pointer first and falls back to a default or does nothing.
void SetNetGameCalls(const SNetGameCalls& calls) { g_calls = calls; }
const SNetGameCalls& GetNetGameCalls() { return g_calls; }

// ---- clock and timers

void COrv7NetGame::SetClock(ClockFn pfn) { g_pfnClock = pfn != nullptr ? pfn : MonotonicSeconds; }
double COrv7NetGame::Now() { return g_pfnClock(); }
// Starting a running timer sets its zero point to now, so the time already elapsed is lost.
void COrv7NetGame::Timer::Start() {
  dStart = Now();
  bRunning = 1;
}
// A stopped timer reads 0.0, the same as one just started. Where the difference matters bRunning
// has to be tested first, as GetCountdownRemaining does.
double COrv7NetGame::Timer::Elapsed() const { return bRunning ? Now() - dStart : 0.0; }

COrv7NetGameStartSync& COrv7NetGame::GetStartSync() {
  static COrv7NetGameStartSync s_sync;
  return s_sync;
}

// The one State that every method here shares. It is built on first use, so it does not depend on
// the order in which globals are constructed.
COrv7NetGame::State& COrv7NetGame::GetState() {
  static State s_state;
  return s_state;
}

// ---- life cycle

void COrv7NetGame::Start() {
  // An attached network counts too: while one is in place Start creates nothing.
  if (g_pNetwork) return;
  ORV::CGameParamFactory factory;
  KELV::SKelvNetCallbacks callbacks;
  callbacks.pfnWriteRoom = WriteRoom;
  callbacks.pfnReadRoom = ReadRoom;
  callbacks.pfnWriteGameParam = WriteMember;
  callbacks.pfnApplyGameParam = ApplyMember;
  callbacks.pfnLocalMember = LocalMember;
  callbacks.pfnUserData = ReceiveUserData;
  FillSessionCallbacks(callbacks);
  KELV::SKelvNetworkSettings settings;
  // The factory, the callbacks and these settings are locals of Start, so pointers to them may be
  // used only until Start returns.
  settings.pFactory = &factory;
  settings.pCallbacks = &callbacks;
  settings.nCompatibility = kNetworkVersion;
  CKelvSteamNetwork2* p = CKelvSteamNetwork2::Create(settings);
  if (p == nullptr) return;
  p->Initialize();
  // Recorded as the own network as well, so that Shutdown knows it has to terminate and destroy
  // it.
  g_pOwnNetwork = g_pNetwork = p;
  // A failed allocation leaves null, which the cancel callbacks and the Begin and End methods
  // handle. An object left from an earlier Start is kept.
  if (g_pCancel == nullptr) g_pCancel = new (std::nothrow) COrv7SteamNetworkCancel();
  State& s = S();
  s.nRule = 0;
  // -1 stands for no known remaining time; 0 would mean that the time has run out.
  s.nRemainingMs = -1;
  for (uint8_t& b : s.abReady) b = 0;
  // Events queued during initialisation are thrown away, so the first dispatch sees only what
  // happens afterwards.
  if (KELV::CKelvEventQueue* q = p->GetEventQueue()) q->Clear();
}

// The early half of the network's frame. The main update and the events belong to
// RunSessionStateMachine.
void COrv7NetGame::Update() {
  if (g_pNetwork) g_pNetwork->PreUpdate();
}

void COrv7NetGame::ReportLocalProfileState() {
  if (g_pNetwork == nullptr) return;
  // Without the call the status is taken as 2, which lets the flags decide. Status 0 wins over the
  // flags, and bit 2 wins over bit 4: status 1 with flags 6 gives state 3.
  const int32_t nStatus = g_calls.pfnProfileStatus != nullptr ? g_calls.pfnProfileStatus() : 2;
  const uint32_t uFlags = g_calls.pfnProfileFlags != nullptr ? g_calls.pfnProfileFlags() : 0;
  int32_t nState = 0;
  if (nStatus == 0) nState = 1;
  else if ((uFlags & 2u) != 0) nState = 3;
  else if ((uFlags & 4u) != 0) nState = 2;
  g_pNetwork->SetLocalUserState(nState, 0);
}

// One step of the session. The network and its events come first, because they can change the room
// and the members' states that the rest reads; errors come last, so they include what this step
// raised.
void COrv7NetGame::RunSessionStateMachine() {
  State& s = S();
  if (g_pNetwork) {
    g_pNetwork->Update();
    DispatchSessionEvents();
  }
  // Looked up after the network's update, so a room that became active or ended in this step is
  // already seen as such.
  if (CKelvRoomParam* pRoom = GetActiveRoom()) {
    ReportLocalProfileState();
    UpdateBattleValues();
    // The host notes its battle's decision while the mission that decided it still runs.
    if (s.bHost) IsBattleJoinable();
    // Carries on a refresh that the host's message 6 started; the host has no such steps to run.
    if (!s.bHost) UpdateRoomRefresh();
    // A room created or joined is the session's battle room from then on.
    if (s.nSessionState == 0) s.nSessionState = 1;
    // Reports each change of a member's state once. A slot without a joined member reads 0, so a
    // departure resets the remembered value without a notice, and a later joiner in that slot is
    // reported as soon as its state is not 0.
    for (int32_t i = 0; i < kMembers; ++i) {
      const int32_t n = GetMemberGameState(i);
      if (n == s.anSeenGameState[i]) continue;
      s.anSeenGameState[i] = n;
      if (GetJoinedMember(i) != nullptr) Notice(5, i);
    }
    switch (s.nSessionState) {
      case 1: {
        // Done before the countdown below, so that the countdown works with this step's count.
        if (s.bHost) CountMembers();
        // The host's state steers every machine, the host's own included. It reads 0 when the host
        // has left or its slot is unknown, which leads to the last branch below.
        const int32_t nHostState = GetMemberGameState(GetHostPlayerNo());
        if (nHostState == 1) {
          if (s.bHost)
            UpdateHostCountdown();
          else
            UpdateClientCountdown();
        } else if (nHostState == 3 || nHostState == 6) {
          // The host's battle decided (phase 2): the battle ends for every member (message 15).
          if (s.bHost && s.nPhase == 2) {
            // The argument is true on the host only, where leaving has to end the battle for the
            // others too. A member that gets message 15 calls LeaveBattle(false) and so passes
            // nothing on.
            LeaveBattle(true);
          } else if (CheckBattleContinues() != 1) {
            // A battle that cannot continue is left only from phase 1; in later phases nothing is
            // done here.
            if (s.nPhase == 1) LeaveBattle(s.bHost != 0);
          } else if (s.bHost) {
            UpdateJoinQueue();
          }
        } else if (!s.bHost && nHostState == 0 && s.nPhase == 1) {
          // The host gone from the launched battle: this member leaves it.
          LeaveBattle(false);
        }
        // A separate test after the branches above, so a phase 6 set by one of them is acted on in
        // the same step. Moving on to 7 makes sure the closing message is sent once.
        if (s.nPhase == 6) {
          if (s.bHost) {
            g_pNetwork->SendRoomClosed();
          } else {
            uint8_t msg[kMessageSize] = {};
            Put32(msg, 23);
            // The host compares this number with the slot the message came from and drops the
            // message when they differ.
            Put32(msg + 4, pRoom->m_nOwnIndex);
            SendToHost(msg, MessageLength(23));
          }
          s.nPhase = 7;
        }
        break;
      }
      // States 6 and 7 wait for an interruption to begin and then to end: 6 until the own state
      // becomes 2 or an error is being shown, 7 until neither holds. GetResultState makes 7 and 8
      // visible to callers.
      case 6: {
        const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
        if (GetMemberGameState(GetOwnPlayerNo()) == 2 || (pError != nullptr && pError->IsBusy())) s.nSessionState = 7;
        break;
      }
      case 7: {
        const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
        if (GetMemberGameState(GetOwnPlayerNo()) != 2 && (pError == nullptr || !pError->IsBusy())) s.nSessionState = 8;
        break;
      }
      default: break;
    }
  } else if (s.bSearching && g_pNetwork) {
    // Searching is stepped only while no room is active; bSearching alone is not enough.
    g_pNetwork->RunSearch();
  }
  // Runs without a room as well, since the loss of the room is itself a cause of errors.
  UpdateErrors();
}

CKelvNetwork2* COrv7NetGame::GetNetwork() { return g_pNetwork; }
bool COrv7NetGame::HasNetwork() { return g_pNetwork != nullptr; }
// Does not take ownership. Shutdown drops an attached network without terminating or destroying
// it, so the caller has to do that.
void COrv7NetGame::AttachNetwork(CKelvNetwork2* pNetwork) { g_pNetwork = pNetwork; }
void COrv7NetGame::Shutdown() {
  if (g_pOwnNetwork != nullptr) {
    g_pOwnNetwork->Terminate();
    // The cast holds because only Start gives g_pOwnNetwork a value other than null, and what it
    // stores there is a CKelvSteamNetwork2.
    CKelvSteamNetwork2::Destroy(static_cast<CKelvSteamNetwork2*>(g_pOwnNetwork));
  }
  // Both pointers are cleared, an attached one too, so a later Start can create a network again.
  g_pOwnNetwork = g_pNetwork = nullptr;
  delete g_pCancel;
  g_pCancel = nullptr;
}

void COrv7NetGame::FillSessionCallbacks(KELV::SKelvNetCallbacks& callbacks) {
  callbacks.pfnWriteLobbyDescription = WriteSessionInfo;
  callbacks.pfnReadLobbyDescription = ReadSessionInfo;
  callbacks.pfnCancel = OnCancelBegin;
  callbacks.pfnCancelPoll = OnCancelPoll;
}

COrv7NetworkCancel* COrv7NetGame::GetNetworkCancel() { return g_pCancel; }

// Without a cancel object this returns false, unlike OnCancelBegin, which lets the library go on
// as if the request had begun.
bool COrv7NetGame::BeginNetworkCancel() {
  uint8_t nRequest = 0;
  return g_pCancel != nullptr && g_pCancel->Begin(&nRequest);
}

// 0 has three causes: no cancel object, a request that has not ended, or one that ended with
// result 0. The caller cannot tell them apart.
uint8_t COrv7NetGame::EndNetworkCancel() {
  if (g_pCancel == nullptr) return 0;
  uint8_t nResult = 0;
  return g_pCancel->End(&nResult) ? nResult : 0;
}

// CreateRoom installs this as the create callback when the request brings none, which is why it
// takes a value that it ignores. Nothing is written until the room has a lobby number.
void COrv7NetGame::PublishRoomSettings(uint32_t) {
  if (g_pNetwork == nullptr || g_calls.pfnWriteLobbyData == nullptr) return;
  const CKelvRoomParam* pRoom = g_pNetwork->GetRoom();
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (pRoom == nullptr || p == nullptr || pRoom->m_lobbyId.nValue == 0) return;
  g_calls.pfnWriteLobbyData(pRoom->m_lobbyId.nValue, *p, kNetworkVersion);
}

int32_t COrv7NetGame::PackSessionInfo(uint8_t* pOut, uint32_t nCapacity) {
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (pOut == nullptr || p == nullptr || nCapacity < uint32_t(kSessionInfoSize)) return 0;
  SOrv7SessionInfoExtra x;
  // Whole minutes, as one signed byte.
  x.nMinutesLeft = IsBattleRunning() && S().nRemainingMs >= 0 ? S().nRemainingMs / 60000 : -1;
  // Division drops the part of a minute: 179999 ms gives 2, and 30000 ms gives 0, which still
  // differs from the -1 used when no timed battle runs. The cap keeps longer battles from wrapping
  // to a negative byte.
  if (x.nMinutesLeft > 127) x.nMinutesLeft = 127;
  if (g_pNetwork != nullptr) {
    uint64_t anLink[3] = {};
    g_pNetwork->GetLinkInfo(anLink);
    // The first word holds the bits of a double, hence the copy instead of a conversion. It is
    // used only when the second word is 1 and the quotient fits 16 bits, since converting a larger
    // double to uint16_t is undefined. For example 1000000.0 / 8192 gives 122.
    double dLink;
    std::memcpy(&dLink, &anLink[0], sizeof dLink);
    if (anLink[1] == 1 && dLink > 0.0 && dLink < 65536.0 * 8192.0) x.nLinkQuality = static_cast<uint16_t>(dLink / 8192.0);
  }
  // The remaining two values describe the own player and keep their defaults outside a room.
  if (IsRoomActive()) {
    if (g_calls.pfnProfileByte != nullptr) x.nProfileByte = g_calls.pfnProfileByte();
    if (const SOrv7UserBlock* b = GetUserBlock(GetOwnPlayerNo())) x.nMemberByte = b->nLevel;
  }
  return PackRoomParameters(pOut, *p, x);
}

// ---- session events and errors

void COrv7NetGame::DispatchSessionEvents() {
  KELV::CKelvEventQueue* q = g_pNetwork != nullptr ? g_pNetwork->GetEventQueue() : nullptr;
  if (q == nullptr) return;
  State& s = S();
  // These three flags are taken once before the loop, so all events of one pass are judged by the
  // same state. While leaving, a lost connection is expected and raises no error; otherwise the
  // code depends on whether a battle is under way, and a battle that is just ending raises none.
  const bool bLeaving = s.nSessionState >= 2 && s.nSessionState <= 5;
  const bool bOutside = s.nPhase == 0 || s.nPhase == 9;
  const bool bEnding = s.nPhase == 6 || s.nPhase == 7;
  for (size_t i = 0; i < q->Count(); ++i) {
    const KELV::CKelvEvent& e = q->At(i);
    int32_t nMember = -1;
    // The payload starts with the member's slot. A shorter or empty payload leaves -1, which the
    // range tests below refuse.
    if (e.nSize >= 4 && e.payload.Get() != nullptr) nMember = Get32(e.payload.Get());
    switch (e.nKind) {
      case 2:
        if (nMember >= 0 && nMember < kMembers) Notice(1, nMember);
        break;
      case 3:
        if (nMember >= 0 && nMember < kMembers) OnJoinRequest(nMember);
        break;
      case 4:
        Notice(2, -1);
        if (!bLeaving) {
          if (bOutside)
            PushError(12);
          else if (!bEnding)
            PushError(13);
        }
        break;
      case 5:
        // Only the host reports this event; the same event on a member is passed over.
        if (s.bHost && !bLeaving) {
          if (bOutside)
            PushError(5);
          else if (!bEnding)
            PushError(6);
        }
        break;
      case 7:
        // On a member, the host's own slot leaving is the host gone.
        if (s.bHost || nMember != GetHostPlayerNo()) {
          if (nMember >= 0 && nMember < kMembers) {
            SetMemberGameState(nMember, 0);
            Notice(3, nMember);
          }
          break;
        }
        [[fallthrough]];
      case 6:
        // Clearing the host's state here is what lets the state machine see host state 0 and leave
        // a battle in phase 1.
        SetMemberGameState(GetHostPlayerNo(), 0);
        Notice(2, -1);
        Notice(3, 0);
        if (!bLeaving) {
          if (bOutside)
            PushError(10);
          else if (!bEnding)
            PushError(11);
        }
        break;
      case 8: PushError(73); break;
      default: break;
    }
  }
  // Emptied only after the loop, so the indexes stay valid while the events are handled.
  q->Clear();
}

void COrv7NetGame::UpdateErrors() {
  State& s = S();
  // bPendingError asks for one look at the profile, and it is cleared whether or not an error came
  // of it. Error 3 wins over 4; 4 also needs the player to be in a battle phase or in own state 3
  // to 5.
  if (s.bPendingError) {
    const int32_t nStatus = g_calls.pfnProfileStatus != nullptr ? g_calls.pfnProfileStatus() : 0;
    const int32_t nMode = g_calls.pfnProfileMode != nullptr ? g_calls.pfnProfileMode() : 0;
    const int32_t nOwn = GetMemberGameState(GetOwnPlayerNo());
    if (nStatus == 1)
      PushError(3);
    else if (nMode != 6 && !s.bErrorKind && ((s.nPhase != 0 && s.nPhase != 9) || (nOwn >= 3 && nOwn <= 5)))
      PushError(4);
    s.bPendingError = 0;
  }
  COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
  if (pError == nullptr) return;
  pError->Update();
  // Follows how a result ends. ResetBattleState arms it with 1; one of the listed errors moves it
  // to 2, and the end of the error display to 3. The else keeps both moves from happening in one
  // step, so state 2 can be seen from outside.
  if (s.nResultState == 1) {
    const COrv7NetworkError::Row* p = pError->GetCurrent();
    if (p != nullptr && (p->nCode == 4 || p->nCode == 6 || p->nCode == 11 || p->nCode == 13 || p->nCode == 43))
      s.nResultState = 2;
  } else if (s.nResultState == 2 && !pError->IsBusy()) {
    s.nResultState = 3;
  }
}

// ---- the room and its members

CKelvRoomParam* COrv7NetGame::GetActiveRoom() {
  // The gate for room access. A result other than null also means that g_pNetwork is set, which is
  // why callers that hold a room use the network without testing it.
  CKelvRoomParam* p = g_pNetwork != nullptr ? g_pNetwork->GetRoom() : nullptr;
  return p != nullptr && p->IsActive() ? p : nullptr;
}

// Stricter than the slot existing: a member still on its way in has another status and counts as
// absent here.
CKelvRoomMember* COrv7NetGame::GetJoinedMember(int32_t n) {
  CKelvRoomParam* pRoom = GetActiveRoom();
  if (pRoom == nullptr || n < 0 || n >= kMembers) return nullptr;
  CKelvRoomMember* p = pRoom->GetMember(n);
  return p != nullptr && p->m_nStatus == 16 ? p : nullptr;
}

int32_t COrv7NetGame::GetSlotKind(int32_t n) {
  if (n < 0 || n >= kMembers) return 0;
  const int32_t nOwn = GetMemberGameState(GetOwnPlayerNo());
  // In own states 0 to 2 the answer comes from the live room: 1 for a joined player, and 2 for
  // each empty slot when the room uses bots. From state 3 on, the game's player records decide, so
  // a slot keeps its kind there whatever happens to the room.
  if (nOwn >= 0 && nOwn <= 2) {
    if (GetJoinedMember(n) != nullptr) return 1;
    const SOrv7RoomSettings* p = GetRoomSettings();
    return p != nullptr && p->nBots != 0 ? 2 : 0;
  }
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(n);
  return r != nullptr ? r->nKind : 0;
}

const char* COrv7NetGame::GetSlotName(int32_t n) {
  // The buffer is shared by all calls, so a returned player name lasts only until the next one;
  // copy it before asking for another. A player slot whose member has gone gives an empty string,
  // not null.
  static char s_szName[129];
  const int32_t nKind = GetSlotKind(n);
  if (nKind == 2) return "CPU";
  if (nKind != 1) return nullptr;
  s_szName[0] = 0;
  CKelvRoomMember* m = GetJoinedMember(n);
  KELV::CKelvUserParam* u = m != nullptr ? m->GetUser() : nullptr;
  const char* psz = u != nullptr ? u->GetName() : nullptr;
  if (psz != nullptr) {
    // The name as the member's record holds it, read within its field.
    const size_t nCap = u->GetNameCapacity() > 0 ? static_cast<size_t>(u->GetNameCapacity()) : 0u;
    size_t i = 0;
    // Stops at whichever comes first: the field's capacity, 128 characters or the terminator. The
    // field may thus be full without a terminator of its own.
    for (; i < nCap && i + 1 < sizeof s_szName && psz[i] != 0; ++i) s_szName[i] = psz[i];
    s_szName[i] = 0;
  }
  return s_szName;
}

int32_t COrv7NetGame::GetRoomMission() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (p == nullptr || g_calls.pfnFindMission == nullptr) return 0;
  return g_calls.pfnFindMission(p->nRule, p->nMission);
}

// Offline (no active room) the player is slot 0, as the offline game numbers it.
int32_t COrv7NetGame::GetOwnPlayerNo() {
  const CKelvRoomParam* p = GetActiveRoom();
  return p != nullptr ? p->m_nOwnIndex : 0;
}

int32_t COrv7NetGame::GetHostPlayerNo() {
  // Without a room this is -1 while the own number is 0, so a test for own equal to host does not
  // make the offline player a host.
  const CKelvRoomParam* p = GetActiveRoom();
  return p != nullptr ? p->m_nHostIndex : -1;
}

uint8_t* COrv7NetGame::GetRoomGameParam() {
  CKelvRoomParam* p = GetActiveRoom();
  if (p == nullptr || p->m_roomGameParam.Get() == nullptr || p->m_roomGameParam.Size() < 4) return nullptr;
  // The settings start after a four-byte head. The pointer leads into the room's own block, so
  // writing through it changes the room at once.
  return p->m_roomGameParam.Get() + 4;
}

// Does not ask whether the member has joined; the game state accessors add that test. The size
// test guarantees a full user block, which covers the state word at byte 96.
uint8_t* COrv7NetGame::GetMemberUserParam(int32_t n) {
  CKelvRoomParam* pRoom = GetActiveRoom();
  if (pRoom == nullptr || n < 0 || n >= kMembers) return nullptr;
  CKelvRoomMember* p = pRoom->GetMember(n);
  if (p == nullptr || p->m_gameParam.Get() == nullptr ||
      p->m_gameParam.Size() < uint32_t(sizeof(SOrv7UserBlock)))
    return nullptr;
  return p->m_gameParam.Get();
}

uint8_t* COrv7NetGame::GetOwnUserParam() {
  const CKelvRoomParam* p = GetActiveRoom();
  return p != nullptr ? GetMemberUserParam(p->m_nOwnIndex) : nullptr;
}

// 0 means either state 0 or no joined member, so a slot needs no separate test before it is
// compared with a later state.
int32_t COrv7NetGame::GetMemberGameState(int32_t n) {
  if (GetJoinedMember(n) == nullptr) return 0;
  const uint8_t* p = GetMemberUserParam(n);
  return p != nullptr ? Get32(p + kGameStateOffset) : 0;
}

// Changes this machine's copy only and sends nothing. A host that wants the others to know has to
// notify them afterwards, as the handling of message 13 does.
void COrv7NetGame::SetMemberGameState(int32_t n, int32_t nState) {
  if (GetJoinedMember(n) == nullptr) return;
  if (uint8_t* p = GetMemberUserParam(n)) Put32(p + kGameStateOffset, nState);
}

int32_t COrv7NetGame::GetSearchResultQuality(int32_t i) {
  if (g_pNetwork == nullptr) return 0;
  const KELV::CKelvSearchEntry* e = g_pNetwork->GetSearchResultEntry(i);
  // Entries in these states cannot be joined, and JoinSearchResult refuses the same three. Full
  // rooms score 0 too.
  if (e == nullptr || e->nState == 0 || e->nState == 5 || e->nState == 6) return 0;
  if (e->nMembers >= e->nMaxMembers) return 0;
  // Stays 0 when the entry's block is too short to hold the figure at byte 28, and the level is
  // then worked out from the probe counts and the host class.
  uint32_t nFigure = 0;
  if (e->gameParam.Get() != nullptr && e->gameParam.Size() >= 32) std::memcpy(&nFigure, e->gameParam.Get() + 28, 4);
  return KELV::GetConnectionQualityLevel(nFigure, e->nHostClass, uint32_t(e->nProbesSent), uint32_t(e->nAnswers), 0);
}

int32_t COrv7NetGame::GetMemberQuality(int32_t n) {
  const CKelvRoomMember* p = GetJoinedMember(n);
  if (p == nullptr) return 0;
  // Seconds become whole milliseconds before the bands are applied: 0.18 s is 180 ms and gives 4.
  // A latency below one millisecond gives 0, the same as for an absent member.
  const int32_t nMs = static_cast<int32_t>(p->m_fLatency * 1000.0f);
  if (nMs <= 0) return 0;
  if (nMs <= 150) return 5;
  if (nMs <= 200) return 4;
  if (nMs <= 300) return 3;
  if (nMs <= 500) return 2;
  return 1;
}

float COrv7NetGame::GetHalfRoundTrip() {
  return g_pNetwork != nullptr ? g_pNetwork->GetAverageLatency() * 0.5f : 0.0f;
}

float COrv7NetGame::GetCountdownRemaining() {
  const State& s = S();
  if (!s.countdown.bRunning) return -1.0f;
  // Clamped so that a countdown that has run over reads 0: a 20 s countdown after 21.5 s gives 0,
  // while -1 is kept for one that is not running.
  const float f = s.fCountdownDuration - static_cast<float>(s.countdown.Elapsed());
  return f > 0.0f ? f : 0.0f;
}

int32_t COrv7NetGame::GetJoinResult() {
  // Turns the internal step into the form used by callers: 0 still going, 1 done, 2 failed. The
  // two methods below do the same with their own step numbers.
  const int32_t n = S().nJoinStep;
  return n == 2 ? 1 : n == 3 ? 2 : 0;
}
int32_t COrv7NetGame::GetParamExchangeResult() {
  const int32_t n = S().nParamStep;
  return n == 3 ? 1 : n == 4 ? 2 : 0;
}
int32_t COrv7NetGame::GetAircraftChangeResult() {
  const int32_t n = S().nAircraftChangeStep;
  // Steps 2 and 3 are both answers from the host, with and without a changed aircraft, so both
  // count as finished.
  return n == 2 || n == 3 ? 1 : n == 4 ? 2 : 0;
}
int32_t COrv7NetGame::GetResultState() {
  const State& s = S();
  // In result state 1 the session's states 7 and 8 show through as 3 and 4; the other values come
  // from the error watch in UpdateErrors.
  if (s.nResultState == 1) return s.nSessionState == 7 ? 3 : s.nSessionState == 8 ? 4 : 0;
  return s.nResultState == 2 ? 1 : s.nResultState == 3 ? 2 : 0;
}

bool COrv7NetGame::IsBattleRunning() {
  if (GetActiveRoom() == nullptr) return false;
  // Either sign is enough: the host's state shows a battle this machine has not entered, and the
  // phase shows one it takes part in.
  return GetMemberGameState(GetHostPlayerNo()) == 7 || (S().nPhase != 0 && S().nPhase != 1);
}

int32_t COrv7NetGame::IsReadyToEnter() {
  if (GetActiveRoom() == nullptr) return 2;
  const int32_t n = GetMemberGameState(GetOwnPlayerNo());
  // State 4 is ready only once message 19 has set nJoiningMember to 0. ResetBattleState puts it at
  // -1, so a fresh state does not count as permission.
  return n == 3 || (n == 4 && S().nJoiningMember == 0) ? 1 : 0;
}

int32_t COrv7NetGame::GetLobbySelection() {
  return GetMemberGameState(GetHostPlayerNo()) != 7 ? S().nLobbySelection : 0;
}

void COrv7NetGame::UpdatePresenceValue() {
  State& s = S();
  // Phases outside the cases leave the previous values standing, so the presence does not fall
  // back by itself when the phase returns to 0; the reset and the create or join calls do that.
  switch (s.nPhase) {
    case 2:
    case 3: s.nPresence = 1, s.anResult[1] = 0; break;
    case 4:
    case 5: s.nPresence = 2, s.anResult[1] = 0; break;
    case 6:
    case 7: s.nPresence = 3, s.anResult[1] = 1; break;
    case 8: s.nPresence = 4, s.anResult[1] = 2; break;
    default: break;
  }
}

uint8_t COrv7NetGame::GetSquadColour(int32_t nTeam, int32_t nSquad) {
  if (nTeam < 0 || nTeam > 1 || nSquad < 0 || nSquad > 1) return 0;
  // Two squads per team: team 1, squad 0 is entry 2. The 0 returned for a bad index is also a
  // valid colour, the one ResetSquadColours gives to entry 0.
  return S().abySquadColour[nTeam * 2 + nSquad];
}
void COrv7NetGame::SetSquadColour(int32_t nTeam, int32_t nSquad, uint8_t nColour) {
  if (nTeam < 0 || nTeam > 1 || nSquad < 0 || nSquad > 1) return;
  S().abySquadColour[nTeam * 2 + nSquad] = nColour;
}
void COrv7NetGame::ResetSquadColours() {
  for (int i = 0; i < 4; ++i) S().abySquadColour[i] = uint8_t(i);
}

// A derived value, so it has to be worked out again after each change of the settings, as ReadRoom
// and SetRoomSettings both do.
void COrv7NetGame::UpdateTeamRoomFlag() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  S().bTeamRoom = p != nullptr && (p->nRule == 1 || p->nRule == 4) && p->nTeamRoom == 1 ? 1 : 0;
}

bool COrv7NetGame::SetRoomSettings(const SOrv7RoomSettings& settings) {
  uint8_t* pBlock = GetRoomGameParam();
  if (!S().bHost || pBlock == nullptr || g_pNetwork == nullptr) return false;
  // The block is changed before the request starts, since the record for the lobby is written from
  // the room's current settings. If the request then fails, the new settings stay in place
  // locally.
  std::memcpy(pBlock, &settings, sizeof settings);
  S().bRoomChanged = 1;
  UpdateTeamRoomFlag();
  return g_pNetwork->StartRoomRequest(nullptr);
}

bool COrv7NetGame::PublishRoomState(bool bClosed) {
  CKelvRoomParam* pRoom = GetActiveRoom();
  if (pRoom == nullptr || GetRoomGameParam() == nullptr) return false;
  pRoom->m_bClosed = bClosed ? 1 : 0;
  // The host also tells the joined members with message 6. On their side a nonzero byte starts a
  // refresh, and zero does nothing.
  if (S().bHost) {
    uint8_t msg[kMessageSize] = {};
    Put32(msg, 6);
    msg[4] = pRoom->m_bClosed;
    const int32_t nOwn = GetOwnPlayerNo();
    for (int32_t i = 0; i < kMembers; ++i)
      if (i != nOwn && GetJoinedMember(i) != nullptr) SendToMember(msg, MessageLength(6), i);
  }
  return g_pNetwork->StartRoomRequest(nullptr);
}

int32_t COrv7NetGame::UpdateRoomRefresh() {
  State& s = S();
  CKelvRoomParam* pRoom = GetActiveRoom();
  // Step 1 starts the request and step 2 polls it until its result is not 0. The step then returns
  // to 0, so another message 6 can start a new refresh; bRefreshDone is set only by a success.
  switch (s.nRefreshStep) {
    case 1:
      if (pRoom == nullptr || GetRoomGameParam() == nullptr) {
        s.nRefreshStep = 0;
        return 2;
      }
      pRoom->m_bClosed = 1;
      s.nRefreshStep = g_pNetwork->StartRoomRequest(nullptr) ? 2 : 0;
      return 0;
    case 2: {
      g_pNetwork->UpdateRoomRequest();
      const int32_t n = g_pNetwork->GetRoomRequestResult();
      if (n == 1) s.bRefreshDone = 1;
      if (n != 0) s.nRefreshStep = 0;
      return n;
    }
    default: return 0;
  }
}

void COrv7NetGame::ResetBattleState() {
  State& s = S();
  s.nLobbyStep = 1;
  s.bLobbyProceed = 0;
  s.nParamStep = 0;
  s.fCountdownDuration = 20.0f;
  s.nPresence = 0;
  // Arms the error watch in UpdateErrors; ResetOnline sets 0 instead, which switches it off.
  s.nResultState = 1;
  s.bSetupReceived = 0;
  s.bBattleDecided = 0;
  s.bLaunchReady = 0;
  s.nRule = 0;
  s.nRemainingMs = -1;
  s.nTimeLimitMs = 0;
  s.afRatio[0] = s.afRatio[1] = 0.0f;
  s.anScore[0] = s.anScore[1] = 0;
  s.nRoyalePoint = s.nRoyaleRank = 0;
  for (int32_t& n : s.anResult) n = 0;
  s.ready.Stop();
  s.joinQueue.clear();
  // -1 and not 0, because 0 is what allows a member in state 4 to enter.
  s.nJoiningMember = -1;
}

void COrv7NetGame::ResetOnline() {
  State& s = S();
  COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
  if (pError != nullptr) pError->SetMode(2);
  s.nPhase = 0;
  s.nResultState = 0;
  // Errors are cleared only while the system set-up has not succeeded; after that they are kept.
  if (!s.bSystemSetup && pError != nullptr) pError->Reset();
}

// ---- lobby operations

bool COrv7NetGame::StartSystemSetup() {
  if (g_pNetwork == nullptr) return false;
  if (!S().bSystemSetup) g_pNetwork->StartSetup();
  return true;
}

int32_t COrv7NetGame::UpdateSystemSetup() {
  State& s = S();
  // Success is remembered, so later calls return 1 without touching the network. A failure is not,
  // and StartSystemSetup may then start the set-up again.
  if (s.bSystemSetup) return 1;
  if (g_pNetwork == nullptr) return 2;
  g_pNetwork->UpdateSetup();
  const int32_t n = g_pNetwork->GetSetupResult();
  if (n == 1) s.bSystemSetup = 1;
  return n;
}

int32_t COrv7NetGame::SelectBestSearchResult() {
  if (g_pNetwork == nullptr) return 0;
  const int32_t nCount = static_cast<int32_t>(g_pNetwork->GetSearchResultCount());
  const KELV::CKelvSearchEntry* apEntry[KELV::CKelvSearchResults::kMaxResults] = {};
  int32_t anQuality[KELV::CKelvSearchResults::kMaxResults] = {};
  // Limited to the size of the two arrays above, so results beyond it are not considered.
  const int32_t n = nCount < KELV::CKelvSearchResults::kMaxResults ? nCount : KELV::CKelvSearchResults::kMaxResults;
  for (int32_t i = 0; i < n; ++i) {
    apEntry[i] = g_pNetwork->GetSearchResultEntry(i);
    anQuality[i] = GetSearchResultQuality(i);
  }
  return SelectBestOf(n, apEntry, anQuality);
}

int32_t COrv7NetGame::SelectBestOf(int32_t nCount, const KELV::CKelvSearchEntry* const* apEntry, const int32_t* anQuality) {
  auto hasBlock = [](const KELV::CKelvSearchEntry* e) { return e != nullptr && e->gameParam.Get() != nullptr; };
  // 0 is also returned for an empty list or a first entry without data, so it does not prove that
  // a usable entry exists; JoinSearchResult tests the entry itself.
  if (nCount < 2 || !hasBlock(apEntry[0])) return 0;
  // The key is the room's status word: its low byte the minutes left, 255 in the lobby.
  auto key = [](const KELV::CKelvSearchEntry* e) {
    return e->gameParam.Size() >= 20 ? Get32(e->gameParam.Get() + 16) : -1;
  };
  int32_t nBest = 0;
  int32_t nBestQuality = anQuality[0];
  int32_t nBestKey = key(apEntry[0]);
  uint32_t nBestOrder = static_cast<uint32_t>(apEntry[0]->nDescriptionWord);
  for (int32_t i = 1; i < nCount; ++i) {
    const KELV::CKelvSearchEntry* e = apEntry[i];
    if (!hasBlock(e)) continue;
    const int32_t nQuality = anQuality[i];
    const int32_t nKey = key(e);
    const uint32_t nOrder = static_cast<uint32_t>(e->nDescriptionWord);
    // Quality counts only as 4 and better against below 4. Within the same class a negative key
    // beats the others, then the larger key wins, and between two negative keys the larger order
    // word. With qualities 5 and 4 and keys 12 and 30 the second entry is taken, although its
    // quality is lower.
    bool bTake;
    if (nBestQuality >= 4 && nQuality < 4)
      bTake = false;
    else if (nBestQuality < 4 && nQuality >= 4)
      bTake = true;
    else if (nBestKey >= 0)
      bTake = nKey < 0 || nKey > nBestKey;
    else
      bTake = nKey < 0 && nOrder > nBestOrder;
    if (bTake) {
      nBest = i;
      nBestQuality = nQuality;
      nBestKey = nKey;
      nBestOrder = nOrder;
    }
  }
  return nBest;
}

bool COrv7NetGame::CreateRoom(const KELV::CKelvCreateRequest& given) {
  if (g_pNetwork == nullptr) return false;
  // Worked on as a copy, so that the default callback can be filled in without changing the
  // caller's request.
  KELV::CKelvCreateRequest request = given;
  if (request.pfnCreateCallback == nullptr) {
    request.pfnCreateCallback = PublishRoomSettings;
    request.nCallbackValue = uint32_t(GetMatchingValue());
  }
  State& s = S();
  // The state is reset before the request starts, so nothing of an earlier room carries over. It
  // stays reset, with bHost set, when the start fails.
  s.bHost = 1;
  s.nSessionState = s.nLobbyStep = s.nPresence = s.nPhase = 0;
  s.bRefreshDone = s.bHostInBattle = s.bErrorKind = 0;
  uint64_t anLink[3] = {};
  g_pNetwork->GetLinkInfo(anLink);
  double dFirst;
  std::memcpy(&dFirst, &anLink[0], sizeof dFirst);
  s.anLink[0] = static_cast<uint16_t>(static_cast<int64_t>(dFirst / 8192.0));
  s.anLink[1] = static_cast<int32_t>(anLink[1]);
  s.anLink[2] = s.anLink[3] = 0;
  s.bParamsExpected = 1;
  return g_pNetwork->StartCreateRoom(request);
}

bool COrv7NetGame::JoinRoom() {
  if (g_pNetwork == nullptr) return false;
  State& s = S();
  s.bHost = 0;
  s.nSessionState = s.nLobbyStep = s.nPresence = s.nPhase = 0;
  s.bRefreshDone = s.bHostInBattle = s.bErrorKind = 0;
  // Back to the first step, so that UpdateJoin polls this join and does not report the result of
  // an earlier one.
  s.nJoinStep = 0;
  return g_pNetwork->StartJoin();
}

int32_t COrv7NetGame::UpdateJoin() {
  State& s = S();
  // The first call only moves the step on and reports 0; the network is polled from the second
  // call. If the network has gone by then, the join counts as failed.
  if (s.nJoinStep == 0) {
    s.nJoinStep = 1;
    return 0;
  }
  if (s.nJoinStep == 1 && g_pNetwork != nullptr) {
    g_pNetwork->UpdateJoin();
    const int32_t n = g_pNetwork->GetJoinResult();
    if (n == 1) s.nJoinStep = 2;
    if (n == 2) s.nJoinStep = 3;
  } else if (s.nJoinStep == 1) {
    s.nJoinStep = 3;
  }
  return GetJoinResult();
}

bool COrv7NetGame::JoinSearchResult(int32_t i) {
  State& s = S();
  s.nPresence = 0;
  if (g_pNetwork == nullptr) return false;
  const KELV::CKelvSearchEntry* e = g_pNetwork->GetSearchResultEntry(i);
  // Returns before the search is stopped, so after a refused choice the search can go on.
  if (e == nullptr || e->nState == 0 || e->nState == 5 || e->nState == 6) return false;
  s.bSearching = 0;
  g_pNetwork->StopSearch(i);
  const bool b = JoinRoom();
  s.bParamsExpected = 1;
  return b;
}

// Does one step per call and has to be called until nLeaveStep is 3, where it rests.
void COrv7NetGame::UpdateLeave() {
  State& s = S();
  switch (s.nLeaveStep) {
    case 0: s.nLeaveStep = 1; break;
    case 1:
      s.bSearching = 0;
      if (g_pNetwork != nullptr) g_pNetwork->StartLeave();
      s.nLeaveStep = 2;
      break;
    case 2: {
      if (g_pNetwork != nullptr) g_pNetwork->UpdateLeave();
      // Without a network there is nothing to leave, so the leave counts as complete.
      const int32_t n = g_pNetwork != nullptr ? g_pNetwork->GetLeaveResult() : 1;
      // A failed leave is cleaned up like a successful one, so the room, search and create states
      // do not outlive it.
      if (n == 1 || n == 2) {
        if (g_pNetwork != nullptr) {
          g_pNetwork->DeleteRoomState();
          g_pNetwork->DeleteSearchState();
          g_pNetwork->DeleteCreateState();
        }
        // State 4 lies in the range that DispatchSessionEvents treats as leaving, so events
        // arriving late raise no connection errors.
        s.nSessionState = 4;
        s.nLeaveStep = 3;
      }
      break;
    }
    default: break;
  }
}

// ---- leaving and the session as the game flow sees it

COrv7NetGame::SessionState& COrv7NetGame::GetSessionState() {
  static SessionState s_state;
  return s_state;
}

void COrv7NetGame::BeginLeave() {
  // Counts requests, not completed leaves: it also grows when there is no room. ResetSession does
  // not set it back.
  ++GetSessionState().nLeaves;
  S().bSearching = 0;
  if (g_pNetwork != nullptr && GetActiveRoom() != nullptr) g_pNetwork->StartLeave();
}

int32_t COrv7NetGame::StepLeave() {
  if (g_pNetwork == nullptr || g_pNetwork->GetRoom() == nullptr || !g_pNetwork->GetRoom()->Exists()) return 0;
  g_pNetwork->UpdateLeave();
  // 2 means the leave is still going on. Success and failure both come back as 0, so a caller that
  // needs the difference has to ask GetLeaveState.
  return GetLeaveState() == 2 ? 2 : 0;
}

int32_t COrv7NetGame::GetLeaveState() {
  if (g_pNetwork == nullptr) return 1;
  const int32_t n = g_pNetwork->GetLeaveResult();
  // Renumbers the network's result: its 1 (done) becomes 0, its 2 (failed) becomes 1, and still
  // running becomes 2.
  return n == 1 ? 0 : n == 2 ? 1 : 2;
}

// The end of the network side after a leave: the facade drops its room, create, search and leave
// states, as the lobby does after its own leave, so the next room can be left again.
void COrv7NetGame::EndNetworkSide() {
  if (g_pNetwork != nullptr) g_pNetwork->Terminate();
}
bool COrv7NetGame::IsSessionGone() { return GetActiveRoom() == nullptr; }
void COrv7NetGame::StepSession() {}
void COrv7NetGame::ResetSession() {
  SessionState& s = GetSessionState();
  for (uint8_t& b : s.abFlag) b = 0;
  for (int32_t& n : s.anData) n = 0;
  if (g_pNetwork) g_pNetwork->ResetSession();
}
int32_t COrv7NetGame::PollSessionClosed() { return GetActiveRoom() == nullptr ? 1 : 0; }
namespace {
int32_t g_nConnectResult = 0;
}  // namespace
void COrv7NetGame::BeginConnect() {
  // Cleared before the start, since the missing network sets it to 2 a few lines below and
  // StepConnect does nothing once it is not 0.
  g_nConnectResult = 0;
  SessionState& s = GetSessionState();
  for (uint8_t& b : s.abFlag) b = 0;
  for (int32_t& n : s.anData) n = 0;
  if (!StartSystemSetup()) g_nConnectResult = 2;
}
// The network's system set-up (the platform check that fills the own user and node) is the
// connection; without a network it fails.
void COrv7NetGame::StepConnect() {
  if (g_nConnectResult != 0) return;
  if (g_pNetwork == nullptr || !g_pNetwork->IsInitialized()) {
    g_nConnectResult = 2;
    return;
  }
  // A result of 0 leaves the connection pending, and the next call polls again.
  const int32_t n = UpdateSystemSetup();
  if (n == 1 || n == 2) g_nConnectResult = n;
}
int32_t COrv7NetGame::GetConnectResult() { return g_nConnectResult; }
uint8_t& COrv7NetGame::ErrorReported() {
  static uint8_t s_bReported = 0;
  return s_bReported;
}
void COrv7NetGame::NotifySlowLoad() { ++g_nSlowLoadNotices; }
int32_t COrv7NetGame::GetSlowLoadNotices() { return g_nSlowLoadNotices; }

// ---- game messages

int32_t COrv7NetGame::MessageLength(int32_t nType) {
  // Lengths include the four-byte type. Message 2 has 20 bytes of head and sixteen aircraft
  // records of 28, which makes 468; message 25 has the type, a 16-bit time and two words, which
  // makes 14. Types in range without an entry are a type and one word. OnGameMessage uses these as
  // minimum lengths, so a handler that reads further needs a larger entry here.
  switch (nType) {
    case 1: return 21;
    case 2: return 468;
    case 3:
    case 6:
    case 8:
    case 15:
    case 17:
    case 19:
    case 21: return 5;
    case 4: return 33;
    case 5: return 36;
    case 7: return 136;
    case 9: return 34;
    case 10: return 424;
    case 11: return 31;
    case 22: return 816;
    case 25: return 14;
    default: return nType >= 0 && nType <= 25 ? 8 : 4;
  }
}

int32_t COrv7NetGame::MessageLength(const uint8_t* pMessage) { return pMessage != nullptr ? MessageLength(Get32(pMessage)) : 0; }

bool COrv7NetGame::SendToHost(const uint8_t* pMessage, int32_t nLength) {
  // The upper limit matches the receiver's buffer, beyond which bytes would be cut off.
  if (g_pNetwork == nullptr || pMessage == nullptr || nLength <= 0 || nLength > kMessageSize) return false;
  return g_pNetwork->SendUserDataToHost(pMessage, static_cast<uint32_t>(nLength));
}

bool COrv7NetGame::SendToMember(const uint8_t* pMessage, int32_t nLength, int32_t nMember) {
  if (g_pNetwork == nullptr || pMessage == nullptr || nLength <= 0 || nLength > kMessageSize) return false;
  return g_pNetwork->SendUserDataToMember(pMessage, static_cast<uint32_t>(nLength), nMember);
}

namespace {

// Types a client sends to the host; each names its sender's member number at byte 4.
bool IsClientType(int32_t nType) {
  switch (nType) {
    case 1:
    case 4:
    case 9:
    case 12:
    case 13:
    case 16:
    case 23:
    case 24: return true;
    default: return false;
  }
}

// The member number a client type names (type 9 names none), -1 when the type has none.
int32_t NamedMember(int32_t nType, const uint8_t* p) {
  switch (nType) {
    case 1:
    // These two types carry the number in a single byte, while the ones below use a full word.
    case 4: return p[4];
    case 12:
    case 13:
    case 16:
    case 23:
    case 24: return Get32(p + 4);
    default: return -1;
  }
}

void BuildBattleValues(uint8_t* p, int32_t nRule, const COrv7NetGame::State& s) {
  // Ratios travel as whole hundredths, so 0.375 is sent as 37 and arrives as 0.37. They must not
  // be negative, because they are converted to unsigned. Other rules write nothing and leave the
  // message's zeros.
  if (nRule == 1) {
    Put32(p, static_cast<int32_t>(static_cast<uint32_t>(s.afRatio[0] * 100.0f)));
    Put32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(s.afRatio[1] * 100.0f)));
  } else if (nRule == 4) {
    Put32(p, s.anScore[0]);
    Put32(p + 4, s.anScore[1]);
  }
}

void ReadBattleValues(const uint8_t* p, COrv7NetGame::State& s) {
  // Goes by the rule already stored here, not by anything in the message, so values that arrive
  // before the rule is known are ignored.
  if (s.nRule == 1) {
    s.afRatio[0] = static_cast<float>(static_cast<uint32_t>(Get32(p))) / 100.0f;
    s.afRatio[1] = static_cast<float>(static_cast<uint32_t>(Get32(p + 4))) / 100.0f;
  } else if (s.nRule == 4) {
    s.anScore[0] = Get32(p);
    s.anScore[1] = Get32(p + 4);
  }
}


}  // namespace

namespace {
COrv7NetGame::ResultReceiver g_pfnResultReceiver = nullptr;
}  // namespace

void COrv7NetGame::SetResultReceiver(ResultReceiver pfn) { g_pfnResultReceiver = pfn; }

bool COrv7NetGame::SendResults(const uint8_t* pRecord, uint32_t nSize) {
  if (pRecord == nullptr || nSize != kResultRecordSize || !S().bHost) return false;
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 22);
  std::memcpy(msg + 4, pRecord, kResultRecordSize);
  const int32_t nOwn = GetOwnPlayerNo();
  bool bSent = false;
  // The send stands before the test of bSent; the other way round, the first success would stop
  // the remaining members from being sent anything.
  for (int32_t i = 0; i < kMembers; ++i)
    if (i != nOwn && GetJoinedMember(i) != nullptr) bSent = SendToMember(msg, MessageLength(22), i) || bSent;
  return bSent;
}

void COrv7NetGame::OnGameMessage(const uint8_t* pMessage, uint32_t nLength, int32_t nSender) {
  State& s = S();
  if (pMessage == nullptr || nLength < 4) return;
  // Handlers read at fixed offsets, so the message is copied to a zeroed buffer of full size:
  // bytes that did not arrive read as 0, and anything past the buffer is cut off.
  uint8_t m[kMessageSize] = {};
  std::memcpy(m, pMessage, nLength < uint32_t(kMessageSize) ? nLength : uint32_t(kMessageSize));
  const int32_t nType = Get32(m);
  const int32_t nOwn = GetOwnPlayerNo();
  const int32_t nHost = GetHostPlayerNo();
  const char* pszWhy = "a malformed game message";
  // Captures the reason by reference, so each refusal reports the text that is current at that
  // point.
  auto drop = [&s, &pszWhy, nSender] {
    ++s.nDroppedMessages;
    const CKelvRoomMember* p = GetJoinedMember(nSender);
    KELV::KelvNetRefuse(p != nullptr ? p->GetUserId() : 0, nSender, pszWhy);
  };
  // Malformed: shorter than its type, an unknown type, a sender that is no member.
  if (nType < 1 || nType > 25 || nLength < uint32_t(MessageLength(nType)) || nSender < 0 || nSender >= kMembers ||
      GetActiveRoom() == nullptr)
    return drop();
  if (IsClientType(nType)) {
    // Only the host takes them, and only about their sender.
    const int32_t nNamed = NamedMember(nType, m);
    pszWhy = !s.bHost ? "a member's game message at a member" : "a member's game message not the sender's";
    if (!s.bHost || (nNamed >= 0 && nNamed != nSender) || GetJoinedMember(nSender) == nullptr) return drop();
  } else if (nSender != nHost || s.bHost) {
    // Reached when the sender is not the host, and also when this machine is the host, which takes
    // none of these types.
    pszWhy = "a host's game message from a member";
    return drop();
  }
  // Set back for the cases below that find a bad member number inside the message.
  pszWhy = "a malformed game message";
  switch (nType) {
    case 1: OnMemberParams(nSender, m); break;
    case 2: {
      SetMemberGameState(nOwn, m[4] == 1 ? 2 : 1);
      if (m[4] != 0) {
        // The time comes in seconds: 600 becomes 600000 ms, used both as the limit and as the
        // remaining time counted from now.
        s.nRemainingMs = s.nTimeLimitMs = Get16(m + 10) * 1000;
        s.battleClock.Start();
        ReadBattleValues(m + 12, s);
        s.battleInfo.Start();
      }
      const int32_t nCountdown = Get32(m + 6);
      if (nCountdown >= 0) {
        // The host sends how much of the 20 s has passed, in hundredths: 500 leaves 15 s. A
        // negative number means that no countdown is running.
        s.fCountdownDuration = 20.0f - static_cast<float>(nCountdown) / 100.0f;
        s.countdown.Start();
      }
      // Slot n's record starts at 20 + 28 * n, so slot 3 is at byte 104. Records exist for empty
      // slots too, and those are skipped.
      for (int32_t i = 0; i < kMembers; ++i)
        if (GetJoinedMember(i) != nullptr)
          if (SOrv7UserBlock* b = GetUserBlock(i)) ApplyAircraftRecord(*b, m + 20 + 28 * i);
      if (m[5] != 0 && m[5] != 1) LeaveBattle(false);
      s.bParamsAccepted = 1;
      break;
    }
    case 3: s.bLobbyProceed = 1; break;
    case 4: OnAircraftChangeRequest(nSender, m + 5); break;
    case 5: {
      // The word holds the member in its upper bits and, in bit 0, whether a new aircraft record
      // follows: 7 is member 3 with a record, 6 is member 3 without one.
      const int32_t nWord = Get32(m + 4);
      const int32_t nMember = nWord >> 1;
      if (nMember < 0 || nMember >= kMembers) return drop();
      if (nWord & 1)
        if (SOrv7UserBlock* b = GetUserBlock(nMember)) ApplyAircraftRecord(*b, m + 8);
      // The other members' changes only update their blocks; the waiting step belongs to the
      // player who asked.
      if (nMember == nOwn) {
        s.nAircraftChangeStep = (nWord & 1) ? 2 : 3;
        s.ready.Stop();
      }
      break;
    }
    case 6:
      if (m[4] != 0) s.nRefreshStep = 1;
      break;
    case 7: OnBattleSetup(m); break;
    case 8: GetStartSync().OnPrepare(); break;
    case 9: GetStartSync().OnSyncData(nSender, m); break;
    case 10: GetStartSync().OnAirframes(m); break;
    case 11:
      if (m[28] >= kMembers) return drop();
      GetStartSync().OnOneAirframe(m);
      break;
    case 12: OnEntered(nSender); break;
    case 13:
      // The host's copy is changed first and then passed on to the members.
      SetMemberGameState(nSender, 6);
      g_pNetwork->NotifyMembers();
      break;
    case 14: s.nLobbySelection = Get32(m + 4); break;
    case 15: LeaveBattle(false); break;
    case 16: {
      uint8_t msg[kMessageSize] = {};
      Put32(msg, 17);
      // The member counts as ready only if the answer could be sent; otherwise nothing changes and
      // it can ask again. Members in state 4 are joining a battle in progress and are queued, once
      // each however often they ask.
      if (SendToMember(msg, MessageLength(17), nSender)) {
        if (GetMemberGameState(nSender) == 4) {
          bool bQueued = false;
          for (int32_t n : s.joinQueue) bQueued = bQueued || n == nSender;
          if (!bQueued) s.joinQueue.push_back(nSender);
        }
        s.abReady[nSender] = 1;
      }
      break;
    }
    // On a member, entries 0 and 1 of abReady record that messages 17 and 18 arrived. On the host
    // the same array is indexed by member slot.
    case 17: s.abReady[0] = 1; break;
    case 18: s.abReady[1] = 1; break;
    case 19: s.nJoiningMember = 0; break;
    case 20:
      if (Get32(m + 4) < 0 || Get32(m + 4) >= kMembers) return drop();
      // A member taken into the battle: its record as the host has it, and this one waits for the
      // host's positions of the join.
      if (COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive(); p != nullptr && !p->IsHostSide()) {
        // The own record is left alone; only another player's is filled again from the room.
        if (Get32(m + 4) != GetOwnPlayerNo()) FillPlayerRecord(Get32(m + 4), nullptr);
        p->GetJumpInControl()->Start(Get32(m + 4));
      }
      break;
    case 21:
      // Accepted only before the battle has begun here, so a late copy cannot throw a later phase
      // back to 3.
      if (s.nPhase == 0 || s.nPhase == 1) s.nPhase = 3;
      break;
    case 22:
      if (g_pfnResultReceiver != nullptr) g_pfnResultReceiver(m + 4, kResultRecordSize);
      break;
    case 23: g_pNetwork->RemoveMember(nSender); break;
    case 24: {
      uint8_t msg[kMessageSize] = {};
      Put32(msg, 25);
      // Outside state 6 the answer still goes out, with its values at zero. An unknown remaining
      // time of -1 is sent as 0 seconds.
      if (GetMemberGameState(nOwn) == 6) {
        Put16(msg + 4, static_cast<int16_t>(s.nRemainingMs >= 0 ? s.nRemainingMs / 1000 : 0));
        BuildBattleValues(msg + 6, s.nRule, s);
      }
      SendToMember(msg, MessageLength(25), nSender);
      break;
    }
    case 25:
      ReadBattleValues(m + 6, s);
      s.battleInfo.Start();
      break;
    default: break;
  }
}

void COrv7NetGame::SendLobbyProceed() {
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 3);
  for (int32_t n = 0; n < kMembers; ++n) SendToMember(msg, MessageLength(3), n);
}

bool COrv7NetGame::SetLobbySelection(int32_t n) {
  State& s = S();
  s.nLobbySelection = n;
  if (!s.bHost) return false;
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 14);
  Put32(msg + 4, n);
  // Starts at 1 for the host itself, so the result is true only if at least one other member was
  // reached. A member's call stores the choice locally and returns false.
  int32_t nReached = 1;
  const int32_t nOwn = GetOwnPlayerNo();
  for (int32_t i = 0; i < kMembers; ++i)
    if (i != nOwn && GetJoinedMember(i) != nullptr && SendToMember(msg, MessageLength(14), i)) ++nReached;
  return nReached > 1;
}

bool COrv7NetGame::RequestLeave() {
  if (GetActiveRoom() == nullptr) return false;
  if (S().bHost) {
    // Neither side leaves by this call alone: the host announces that the room is closed, and a
    // member asks the host to remove it, which the host does on message 23.
    g_pNetwork->SendRoomClosed();
    return true;
  }
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 23);
  Put32(msg + 4, GetOwnPlayerNo());
  return SendToHost(msg, MessageLength(23));
}
