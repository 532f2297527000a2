/*
 * Checks the network game object through its static calls in three settings: with no network, with
 * the facade that Start makes, and attached to the client or host of the fixture's two-member
 * room. Incoming traffic is simulated at the entry points: messages go straight to the message
 * handler and events are posted on the facade's queue, after which the state and accessors are
 * read back. The object, its callbacks, the error queue and the clock are shared by the whole
 * process, so a test resets them before use; the room tests get this from the fixture's set-up and
 * tear-down. The room tests first choose a side, since that decides which facade is attached and
 * whether the state counts as host.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ProgramHeap.h"
#include "net/KelvFacadeFixture.h"
#include "net/KelvNetContext.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/RoomSettings.h"
#include "online/netgame/GameParamFactory.h"
#include "NetGameRoomFixture.h"

namespace {

using namespace netgametest;

// A block carries its own size in its first four bytes and is otherwise zero. Kind 1 is the
// exception: bytes 16 to 19 are 0xFF, so the key stored there reads as -1, the unset key of the
// search selection below.
TEST(GameParamFactoryTest, BlocksOfEachKind) {
  ORV::COrv7NetworkAllocator alloc;
  ORV::CGameParamFactory factory;
  KELV::CGameParamFactory* pInstance = factory.CreateInstance(&alloc);
  ASSERT_NE(pInstance, nullptr);
  struct Case {
    int32_t nKind;
    uint32_t nSize;
  };
  for (const Case& c : {Case{0, 100}, Case{1, 60}, Case{2, 100}}) {
    auto* p = static_cast<uint8_t*>(pInstance->CreateBlock(c.nKind, &alloc));
    ASSERT_NE(p, nullptr) << c.nKind;
    uint32_t n = 0;
    std::memcpy(&n, p, 4);
    EXPECT_EQ(n, c.nSize);
    // Starts at 4 because the first four bytes hold the size just compared.
    for (uint32_t i = 4; i < c.nSize; ++i) {
      const bool bKey = c.nKind == 1 && i >= 16 && i < 20;
      EXPECT_EQ(p[i], bKey ? 0xFF : 0) << "kind " << c.nKind << " byte " << i;
    }
    alloc.Release(p);
  }
  // Kinds run from 0 to 2; a number on either side gives null, not a default block.
  EXPECT_EQ(pInstance->CreateBlock(3, &alloc), nullptr);
  EXPECT_EQ(pInstance->CreateBlock(-1, &alloc), nullptr);
  pInstance->Release();
  // Releasing null has no result to look at, so the heap's bytes in use are compared before and
  // after.
  const int64_t nBefore = GetProgramHeap().GetBytesInUse();
  alloc.Release(nullptr);
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore);
}

// Lengths include the four-byte type word at the front. A type without a length of its own, such
// as 26 or -1, yields 4, the bare type word; that does not make it acceptable, as type 26 is still
// refused as malformed on delivery.
TEST(GameMessageTest, WireLengths) {
  for (int32_t n : {0, 12, 13, 14, 16, 18, 20, 23, 24}) EXPECT_EQ(COrv7NetGame::MessageLength(n), 8) << n;
  for (int32_t n : {26, 100, -1}) EXPECT_EQ(COrv7NetGame::MessageLength(n), 4) << n;
  struct Case {
    int32_t nType, nLength;
  };
  // Lengths are packed, not rounded to four: type 3 is the type word and a single byte, 5 in all.
  // Fields behind the type word may therefore be unaligned and are copied in bytewise.
  for (const Case& c : {Case{1, 21}, Case{2, 468}, Case{3, 5}, Case{4, 33}, Case{5, 36}, Case{7, 136}, Case{9, 34},
                        Case{10, 424}, Case{11, 31}, Case{22, 816}, Case{25, 14}})
    EXPECT_EQ(COrv7NetGame::MessageLength(c.nType), c.nLength) << c.nType;
}

// The candidates are ranked by quality first, then by the key at byte 16 of their kind 1 block,
// then by the order figure. In the third case result 0 has the larger key, 255 against 10, yet
// loses because its quality is 3 against 5. In the last case the order figure -1 counts as
// 0xFFFFFFFF and so beats 9.
TEST(SelectBestSearchResultTest, QualityThenKeyThenOrder) {
  ORV::CGameParamFactory factory;
  auto entry = [&](int32_t nKey, int32_t nOrder) {
    KELV::CKelvSearchEntry e;
    e.gameParam = KELV::CKelvSharedBlock(factory.CreateBlock(1, nullptr));
    std::memcpy(e.gameParam.Get() + 16, &nKey, 4);
    e.nDescriptionWord = nOrder;
    return e;
  };
  struct Case {
    std::vector<int32_t> anQuality, anKey, anOrder;
    int32_t nBest;
  };
  const Case cases[] = {
      {{5}, {255}, {1}, 0},                  // one result
      {{5, 3}, {255, 255}, {1, 9}, 0},       // 5 never yields to 3
      {{3, 5}, {255, 10}, {1, 1}, 1},        // 4 or more always wins over less
      {{4, 5}, {10, 20}, {1, 1}, 1},         // larger key
      {{4, 4}, {10, -1}, {1, 1}, 1},         // an unset key wins over a set one
      {{4, 4}, {-1, -1}, {5, 9}, 1},         // both unset: larger order figure
      {{4, 4}, {-1, -1}, {-1, 9}, 0},        // order figures compare unsigned
  };
  for (const Case& c : cases) {
    std::vector<KELV::CKelvSearchEntry> v;
    for (size_t i = 0; i < c.anQuality.size(); ++i) v.push_back(entry(c.anKey[i], c.anOrder[i]));
    // The pointers are taken in a second pass, once the vector is full, because a push_back that
    // reallocates would leave earlier ones dangling.
    std::vector<const KELV::CKelvSearchEntry*> ap;
    for (auto& e : v) ap.push_back(&e);
    EXPECT_EQ(COrv7NetGame::SelectBestOf(int32_t(v.size()), ap.data(), c.anQuality.data()), c.nBest);
  }
}

TEST(NetGameOfflineTest, AccessorsAreEmptyAndTheErrorUpdateRuns) {
  ResetNetGame();
  EXPECT_FALSE(COrv7NetGame::HasNetwork());
  EXPECT_EQ(COrv7NetGame::GetOwnPlayerNo(), 0) << "offline the player is slot 0";
  EXPECT_EQ(COrv7NetGame::GetHostPlayerNo(), -1);
  EXPECT_EQ(COrv7NetGame::GetRoomGameParam(), nullptr);
  EXPECT_EQ(COrv7NetGame::GetMemberUserParam(0), nullptr);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(0), 0);
  EXPECT_EQ(COrv7NetGame::GetSearchResultQuality(0), 0);
  EXPECT_EQ(COrv7NetGame::GetCountdownRemaining(), -1.0f);
  EXPECT_EQ(COrv7NetGame::GetLeaveState(), 1);
  EXPECT_FALSE(COrv7NetGame::IsBattleRunning());
  EXPECT_EQ(COrv7NetGame::IsReadyToEnter(), 2);
  // Created after the reset, which destroys the error object. One run of the session state machine
  // is enough to make the pushed code the current error, even with no network attached.
  COrv7NetworkError* p = COrv7NetworkError::Create();
  p->SetMode(2);
  p->Push(17);
  COrv7NetGame::RunSessionStateMachine();
  ASSERT_NE(p->GetCurrent(), nullptr) << "the error update runs offline";
  EXPECT_EQ(p->GetCurrent()->nCode, 17);
  ResetNetGame();
}

// Time moves only when the test adds to g_dNow, which counts seconds. The countdown lasts 20 s by
// default: after 19 s there is 1 s left, and after 24 s the remainder is held at 0. A negative
// result would be confused with the -1 that means no countdown is running.
TEST(NetGameTimerTest, CountdownNeverNegativeOnTheInjectedClock) {
  ResetNetGame();
  COrv7NetGame::GetState().countdown.Start();
  g_dNow += 19.0;
  EXPECT_FLOAT_EQ(COrv7NetGame::GetCountdownRemaining(), 1.0f);
  g_dNow += 5.0;
  EXPECT_EQ(COrv7NetGame::GetCountdownRemaining(), 0.0f);
  // Past the 32-bit millisecond tick's wrap the timers still run.
  g_dNow = 4294967.0;
  // 2^32 milliseconds are 4294967.296 s, so the 16 s added next cross that point after about 0.3
  // s. An elapsed time kept in whole 32-bit milliseconds would be at risk here; the expected 16.0
  // shows that the timer is not.
  COrv7NetGame::GetState().battleInfo.Start();
  g_dNow += 16.0;
  EXPECT_NEAR(COrv7NetGame::GetState().battleInfo.Elapsed(), 16.0, 1e-6);
  ResetNetGame();
}

TEST(NetGameStartTest, StartMakesTheFacadeAndOfflineFramesChangeNothing) {
  ResetWorld();
  ResetNetGame();
  COrv7NetGame::Start();
  ASSERT_TRUE(COrv7NetGame::HasNetwork());
  EXPECT_TRUE(COrv7NetGame::GetNetwork()->IsInitialized());
  EXPECT_EQ(COrv7NetGame::GetNetwork()->GetCompatibilityValue(), COrv7NetGame::kNetworkVersion);
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  // A second start must keep the existing facade, as replacing it would invalidate pointers such
  // as p that callers already hold.
  COrv7NetGame::Start();
  EXPECT_EQ(COrv7NetGame::GetNetwork(), p) << "made once";
  // With a facade but no room, frames must leave the session state and phase at 0 and drop no
  // message.
  for (int i = 0; i < 3; ++i) {
    COrv7NetGame::Update();
    COrv7NetGame::RunSessionStateMachine();
  }
  const COrv7NetGame::State& s = COrv7NetGame::GetState();
  EXPECT_EQ(s.nSessionState, 0);
  EXPECT_EQ(s.nPhase, 0);
  EXPECT_EQ(s.nDroppedMessages, 0);
  EXPECT_FALSE(COrv7NetGame::IsRoomActive());
  ResetNetGame();
}

TEST_F(NetGameRoomTest, RoomAccessors) {
  AsClient();
  ASSERT_TRUE(COrv7NetGame::IsRoomActive());
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
  EXPECT_NE(nOwn, nHost);
  ASSERT_NE(COrv7NetGame::GetOwnUserParam(), nullptr);
  COrv7NetGame::SetMemberGameState(nOwn, 3);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(nOwn), 3);
  // Own state 3 gives 1 here; without a network the same call gives 2.
  EXPECT_EQ(COrv7NetGame::IsReadyToEnter(), 1);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(15), 0) << "no member in slot 15";
}

// The profile's status and flag words, as the app reads them from its profile manager.
int32_t g_nProfileStatus = 0;
// The two callbacks take no arguments, so the values they report are kept at file scope, where the
// test can change them between frames.
uint32_t g_uProfileFlags = 0;
int32_t ProfileStatusOf() { return g_nProfileStatus; }
uint32_t ProfileFlagsOf() { return g_uProfileFlags; }

// Status 0 gives state 1 whatever the flags are. With any other status tried here, flag value 2
// gives 3, otherwise flag value 4 gives 2, otherwise 0. Flags 6 hold both bits and give 3, so the
// order of the two checks matters; flag value 1 alone has no effect. A user that was not reported
// reads -1.
TEST_F(NetGameRoomTest, TheRoomFrameReportsTheLocalProfileStateForUserZero) {
  AsClient();
  EXPECT_EQ(players[1].pNet->GetLocalUserState(0), -1) << "nothing reported before a frame";
  COrv7NetGame::RunSessionStateMachine();
  EXPECT_EQ(players[1].pNet->GetLocalUserState(0), 0) << "no calls: signed in, no flags";
  SNetGameCalls calls;
  calls.pfnProfileStatus = ProfileStatusOf;
  calls.pfnProfileFlags = ProfileFlagsOf;
  SetNetGameCalls(calls);
  struct Case {
    int32_t nStatus;
    uint32_t uFlags;
    int32_t nState;
  } const cases[] = {
      {0, 0, 1}, {0, 6, 1},      // no user
      {2, 0, 0}, {2, 1, 0},      // signed in, neither bit
      {2, 2, 3}, {2, 6, 3},      // bit 1 first
      {2, 4, 2}, {1, 4, 2},      // bit 2
      {2, 4095, 3},              // the platform's full mask
  };
  for (const Case& c : cases) {
    g_nProfileStatus = c.nStatus;
    g_uProfileFlags = c.uFlags;
    // The state is refreshed by the room frame, so each case needs a run of its own before it is
    // read.
    COrv7NetGame::RunSessionStateMachine();
    EXPECT_EQ(players[1].pNet->GetLocalUserState(0), c.nState) << "status " << c.nStatus << " flags " << c.uFlags;
  }
  EXPECT_EQ(players[1].pNet->GetLocalUserState(1), -1) << "only local user 0";
  EXPECT_EQ(players[1].pNet->GetLocalUserState(4), -1);
  EXPECT_EQ(players[1].pNet->GetLocalUserState(-1), -1);
}

// Weighs the two arguments differently so that a swap would show: rule 2 and mission 3 give 203,
// the other way round 302.
int32_t FindMissionOf(int32_t nRule, int32_t nMission) { return nRule * 100 + nMission; }

// The player slots as the room screens read them, in the lobby and in the battle, and the room's
// mission.
TEST_F(NetGameRoomTest, SlotKindsNamesAndTheRoomMission) {
  AsClient();
  // The settings are a view onto the room's own parameter block, so the writes below change what
  // the accessors read, with no message in between.
  auto* pSettings = reinterpret_cast<SOrv7RoomSettings*>(COrv7NetGame::GetRoomGameParam());
  ASSERT_NE(pSettings, nullptr);
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo(), nHost = COrv7NetGame::GetHostPlayerNo();
  pSettings->nBots = 0;
  // The own member state selects the source of the slot kinds: with state 1 they come from the
  // room's members and the bots setting, with state 3 from the online game information.
  COrv7NetGame::SetMemberGameState(nOwn, 1);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(nOwn), 1);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(nHost), 1);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(15), 0) << "an empty slot without bots";
  EXPECT_EQ(COrv7NetGame::GetSlotName(15), nullptr);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(16), 0);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(-1), 0);
  pSettings->nBots = 1;
  EXPECT_EQ(COrv7NetGame::GetSlotKind(15), 2) << "bots fill the empty slots";
  EXPECT_STREQ(COrv7NetGame::GetSlotName(15), "CPU");
  // A joined member's name is its user record's, cut to its field.
  KELV::CKelvUserParam* u = COrv7NetGame::GetActiveRoom()->GetMember(nHost)->GetUser();
  ASSERT_NE(u, nullptr);
  // Needed for the copy further down: "LEAD" and its terminator take five bytes.
  ASSERT_GT(u->GetNameCapacity(), 4);
  std::memset(u->GetName(), 'A', size_t(u->GetNameCapacity()));  // no terminator in the field
  const char* pszHost = COrv7NetGame::GetSlotName(nHost);
  ASSERT_NE(pszHost, nullptr);
  EXPECT_EQ(std::strlen(pszHost), std::min<size_t>(size_t(u->GetNameCapacity()), 128));
  std::strcpy(u->GetName(), "LEAD");
  EXPECT_STREQ(COrv7NetGame::GetSlotName(nHost), "LEAD");

  // In the battle (own state 3): the online game information's kinds.
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  // The information object is shared by the process, so it is initialised before its kinds are set
  // and again once they are no longer needed.
  info.Initialize();
  info.SetKind(nHost, 1);
  info.SetKind(4, 3);
  info.SetKind(15, 0);
  COrv7NetGame::SetMemberGameState(nOwn, 3);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(nHost), 1);
  EXPECT_EQ(COrv7NetGame::GetSlotKind(4), 3) << "left the battle";
  EXPECT_EQ(COrv7NetGame::GetSlotName(4), nullptr);
  // nBots is still 1 here, so the same slot that was a bot in the lobby reads 0 from the battle's
  // kinds.
  EXPECT_EQ(COrv7NetGame::GetSlotKind(15), 0) << "the bots setting is the lobby's";
  EXPECT_STREQ(COrv7NetGame::GetSlotName(nHost), "LEAD");
  info.Initialize();

  pSettings->nRule = 2;
  pSettings->nMission = 3;
  EXPECT_EQ(COrv7NetGame::GetRoomMission(), 0) << "no mission table installed";
  SNetGameCalls calls;
  calls.pfnFindMission = FindMissionOf;
  SetNetGameCalls(calls);
  EXPECT_EQ(COrv7NetGame::GetRoomMission(), 203);
  // The mission callback is still installed, so the 0 that follows comes from the detached network
  // alone.
  COrv7NetGame::AttachNetwork(nullptr);
  EXPECT_EQ(COrv7NetGame::GetRoomMission(), 0) << "no room";
}

TEST_F(NetGameRoomTest, BattleParametersFromTheHost) {
  AsClient();
  const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
  std::vector<uint8_t> m = Msg(2);
  const int32_t nCountdown = 150;
  // The countdown field lies at byte 6, which is not aligned for a 32-bit value, hence the memcpy.
  std::memcpy(&m[6], &nCountdown, 4);
  Deliver(m, nHost);
  const COrv7NetGame::State& s = COrv7NetGame::GetState();
  // The 150 in the message leaves 18.5 s, which is 1.5 s less than the default 20.
  EXPECT_FLOAT_EQ(s.fCountdownDuration, 18.5f);
  EXPECT_TRUE(s.countdown.bRunning);
  EXPECT_EQ(s.bParamsAccepted, 1);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo()), 1);

  // Clears the countdown that the first message started; otherwise bRunning would still be set
  // when the -1 case is checked.
  COrv7NetGame::GetState() = COrv7NetGame::State();
  m = Msg(2);
  const int32_t nNone = -1;
  std::memcpy(&m[6], &nNone, 4);
  Deliver(m, nHost);
  EXPECT_FALSE(COrv7NetGame::GetState().countdown.bRunning) << "-1 leaves the countdown";
  EXPECT_FLOAT_EQ(COrv7NetGame::GetState().fCountdownDuration, 20.0f);
}

TEST_F(NetGameRoomTest, AircraftResultWithBitZeroClearChangesNothing) {
  AsClient();
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  std::vector<uint8_t> m = Msg(5);
  // The word holds the slot number shifted left by one, with bit 0 left clear. If the own slot is
  // 1, the other slot is 0 and gives the word 0, while the own slot gives 2. The first leaves the
  // change step at 0; the second names this member and moves it to 3.
  const int32_t nOther = (nOwn ^ 1) << 1;
  std::memcpy(&m[4], &nOther, 4);
  Deliver(m, COrv7NetGame::GetHostPlayerNo());
  EXPECT_EQ(COrv7NetGame::GetState().nAircraftChangeStep, 0);
  const int32_t nMine = nOwn << 1;
  std::memcpy(&m[4], &nMine, 4);
  Deliver(m, COrv7NetGame::GetHostPlayerNo());
  EXPECT_EQ(COrv7NetGame::GetState().nAircraftChangeStep, 3) << "rejected";
}

TEST_F(NetGameRoomTest, ForgedShortAndHostOnlyMessagesChangeNothing) {
  struct Case {
    const char* pszWhat;
    bool bHost;         // the receiver hosts
    int32_t nType;
    int32_t nLength;    // -1: the type's length
    int32_t nSender;    // -1 the host, -2 the client, else that number
    int32_t nNamed;     // member number written at byte 4 (-1: none)
    const char* pszWhy;  // the reason it is counted under
  };
  // Refusals are counted by reason, with these texts as the keys, so they must stay the same as
  // the reasons the receiving code counts under.
  const char* const kHostOnly = "a host's game message from a member";
  const char* const kNotOwn = "a member's game message not the sender's";
  const char* const kMalformed = "a malformed game message";
  const Case cases[] = {
      {"host-only lobby proceed from a client", true, 3, -1, -2, -1, kHostOnly},
      {"host-only battle end from a client, at the client", false, 15, -1, -2, -1, kHostOnly},
      {"ready naming another member", true, 16, -1, -2, 0, kNotOwn},
      {"leave request naming the host", true, 23, -1, -2, 0, kNotOwn},
      {"short parameters", false, 2, 100, -1, -1, kMalformed},
      {"sender above 15", false, 3, -1, 16, -1, kMalformed},
      {"negative sender", false, 3, -1, -3, -1, kMalformed},
      {"unknown type", false, 26, 8, -1, -1, kMalformed},
      {"client type at a client", false, 16, -1, -1, -1, "a member's game message at a member"},
  };
  for (const Case& c : cases) {
    if (c.bHost)
      AsHost();
    else
      AsClient();
    const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
    // Read from the client's own room, because the attached network may be the host's, where the
    // own number is a different one.
    const int32_t nClient = players[1].Room().m_nOwnIndex;
    // Only -1 and -2 are codes; any other value is passed on as it stands, which is how -3 reaches
    // the handler as a negative sender.
    const int32_t nSender = c.nSender == -1 ? nHost : c.nSender == -2 ? nClient : c.nSender;
    std::vector<uint8_t> m = Msg(c.nType, c.nLength);
    // A named number of 0 stands for the host's actual slot, whatever it is, and not for slot 0 as
    // such.
    if (c.nNamed >= 0) std::memcpy(&m[4], c.nNamed == 0 ? &nHost : &c.nNamed, 4);
    // State carries over from case to case, so each one is compared with a copy taken just before
    // its delivery, and the counters by their increase.
    COrv7NetGame::State before = COrv7NetGame::GetState();
    const int32_t nDropped = before.nDroppedMessages;
    const uint64_t nRefused = KELV::KelvNetRefusedCount(c.pszWhy);
    Deliver(m, nSender);
    const COrv7NetGame::State& s = COrv7NetGame::GetState();
    EXPECT_EQ(s.nDroppedMessages, nDropped + 1) << c.pszWhat;
    EXPECT_EQ(KELV::KelvNetRefusedCount(c.pszWhy), nRefused + 1) << c.pszWhat;
    EXPECT_EQ(s.bLobbyProceed, before.bLobbyProceed) << c.pszWhat;
    EXPECT_EQ(s.nSessionState, before.nSessionState) << c.pszWhat;
    EXPECT_EQ(s.nPhase, before.nPhase) << c.pszWhat;
    EXPECT_EQ(std::memcmp(s.abReady, before.abReady, sizeof s.abReady), 0) << c.pszWhat;
    EXPECT_EQ(s.bParamsAccepted, before.bParamsAccepted) << c.pszWhat;
  }
  // The same lobby proceed from the host is taken.
  AsClient();
  // The counterpart to the table: the type refused above when a client sent it takes effect when
  // the sender is the host, so it was the sender that mattered.
  Deliver(Msg(3), COrv7NetGame::GetHostPlayerNo());
  EXPECT_EQ(COrv7NetGame::GetState().bLobbyProceed, 1);
}

TEST_F(NetGameRoomTest, ReadyFromAClientIsAcknowledgedAndQueuedOnce) {
  AsHost();
  const int32_t nClient = players[1].Room().m_nOwnIndex;
  COrv7NetGame::SetMemberGameState(nClient, 4);
  std::vector<uint8_t> m = Msg(16);
  std::memcpy(&m[4], &nClient, 4);
  Deliver(m, nClient);
  // The repeat must leave one queue entry, or the same client would be taken from the join queue
  // twice.
  Deliver(m, nClient);
  const COrv7NetGame::State& s = COrv7NetGame::GetState();
  EXPECT_EQ(s.abReady[nClient], 1);
  ASSERT_EQ(s.joinQueue.size(), 1u);
  EXPECT_EQ(s.joinQueue.front(), nClient);
}

TEST_F(NetGameRoomTest, SessionEventsWalkedInOrderThenEmptied) {
  AsClient();
  // Static so that the lambda below can reach it without a capture; it outlives the test body and
  // is therefore cleared first.
  static std::vector<std::pair<int32_t, int32_t>> s_notices;
  s_notices.clear();
  SNetGameCalls calls;
  calls.pfnMissionNotice = [](int32_t k, int32_t n) { s_notices.push_back({k, n}); };
  SetNetGameCalls(calls);
  COrv7NetworkError* pError = COrv7NetworkError::Create();
  KELV::CKelvEventQueue& q = *players[1].pNet->GetEventQueue();
  // Drops whatever is already queued, so that the notices come from the three events posted here
  // alone.
  q.Clear();
  q.PostIndex(2, 1);
  q.Post(4);
  q.PostIndex(7, 1);
  COrv7NetGame::DispatchSessionEvents();
  EXPECT_EQ(q.Count(), 0u);
  // Events 2, 4 and 7 become notices 1, 2 and 3 in the order posted. Event 4 was posted without an
  // index, which arrives as -1.
  const std::vector<std::pair<int32_t, int32_t>> want = {{1, 1}, {2, -1}, {3, 1}};
  EXPECT_EQ(s_notices, want);
  EXPECT_TRUE(pError->IsQueued(12)) << "session ended in phase 0";

  struct Case {
    int32_t nPhase;
    int32_t nError;  // 0 none
  };
  // What event 4 queues depends on the phase: nothing in 6 and 7, error 13 in phase 3, error 12 in
  // 0 and 9.
  for (const Case& c : {Case{6, 0}, Case{7, 0}, Case{0, 12}, Case{9, 12}, Case{3, 13}}) {
    // Empties the error queue, so the count checked below belongs to this case only.
    pError->Reset();
    COrv7NetGame::GetState().nPhase = c.nPhase;
    q.Post(4);
    COrv7NetGame::DispatchSessionEvents();
    EXPECT_EQ(pError->GetQueuedCount(), c.nError != 0 ? 1 : 0) << "phase " << c.nPhase;
    if (c.nError != 0) EXPECT_TRUE(pError->IsQueued(c.nError)) << "phase " << c.nPhase;
  }
}

}  // namespace
