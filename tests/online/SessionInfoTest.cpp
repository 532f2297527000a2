/*
 * Packs room settings into the 19-byte session record, reads them back into a search block and
 * compares the fields, first by direct calls and then with a host and a searcher on the network
 * fixture. The record tests share no state, but the room tests go through the static COrv7NetGame,
 * so they reset it first and attach a player's network before they use its rooms. The last test
 * hooks the lobby write to see which settings CreateRoom passes on. The cancel tests run Begin and
 * End on the cancel objects and through the net game's forwarders.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NetGameRoomFixture.h"
#include "net/KelvNetwork0.h"
#include "online/netgame/NetworkCancel.h"
#include "online/netgame/RoomSettings.h"
#include "online/netgame/SessionInfo.h"

namespace {

// nSize is set before the block reaches UnpackRoomParameters, and RoundTripsByMode checks that it
// still holds after unpacking. nMinutesLeft starts at -1, the value also read back when no battle
// runs.
SOrv7SessionSearchBlock FreshBlock() {
  SOrv7SessionSearchBlock b;
  std::memset(&b, 0, sizeof b);
  b.nSize = sizeof b;
  b.nMinutesLeft = -1;
  return b;
}

SOrv7SessionSearchBlock RoundTrip(const SOrv7RoomSettings& s, const SOrv7SessionInfoExtra& x) {
  uint8_t rec[kSessionInfoSize + 1];
  // The fill is non-zero so that a stray zero in the spare last byte shows up, and so that bits
  // left unset by packing do not read as zero by luck.
  std::memset(rec, 0xEE, sizeof rec);
  // ASSERT macros return without a value, so a function that returns the block has to use EXPECT;
  // the unpacking below therefore runs even if packing failed.
  EXPECT_EQ(PackRoomParameters(rec, s, x), kSessionInfoSize);
  EXPECT_EQ(rec[kSessionInfoSize], 0xEE);  // nothing beyond the record
  SOrv7SessionSearchBlock b = FreshBlock();
  EXPECT_TRUE(UnpackRoomParameters(reinterpret_cast<uint8_t*>(&b), sizeof b, rec, kSessionInfoSize));
  return b;
}

TEST(SessionInfoTest, RoundTripsByMode) {
  struct Case {
    int32_t nRule, nRoyaleRule, nPoints, nMinutes;
    int32_t nWantRule, nWantRoyale, nWantPoints, nWantMinutes;
  };
  // Each row holds four inputs, then the four values expected back. The target travels in two
  // bits, in thousands for royale rule 1 and in tens for rule 2: 3000 is sent as 3 and returns
  // whole, while 5000 is sent as 5, binary 101, whose low two bits give 1000.
  const Case cases[] = {
      {2, 1, 3000, 5, 2, 1, 3000, 5},
      {2, 2, 30, 0, 2, 2, 30, 0},
      {2, 1, 5000, -1, 2, 1, 1000, -1},  // 5 does not fit two bits: 1 is kept
      {2, 2, 70, 12, 2, 2, 30, 12},      // 7 -> 3
      {3, 1, 3000, -1, 3, 0, 0, -1},     // the deathmatch fields belong to mode 2 only
      {1, 1, 3000, 127, 1, 0, 0, 127},
  };
  for (const Case& c : cases) {
    SOrv7RoomSettings s{};
    s.nRule = c.nRule;
    s.nMission = 9;
    s.nTimeLimit = 20;
    s.nSkills = 1;
    s.nRoyaleRule = c.nRoyaleRule;
    s.nRoyaleTarget = c.nPoints;
    // 0xA5 has its top bit set, so a field narrower than eight bits or a sign extension would
    // change it.
    s.nSetting60 = 0xA5;
    s.nCatalog = 3;
    s.nContentMap = 1;
    SOrv7SessionInfoExtra x;
    x.nMinutesLeft = c.nMinutes;
    x.nLinkQuality = 0x1234;
    x.nProfileByte = 7;
    x.nMemberByte = 9;
    const SOrv7SessionSearchBlock b = RoundTrip(s, x);
    SCOPED_TRACE(testing::Message() << "rule " << c.nRule << " points " << c.nPoints);
    EXPECT_EQ(b.nRule, c.nWantRule);
    EXPECT_EQ(b.nRoyaleRule, c.nWantRoyale);
    EXPECT_EQ(b.nRoyaleTarget, c.nWantPoints);
    EXPECT_EQ(b.nMinutesLeft, c.nWantMinutes);
    EXPECT_EQ(b.nMission, 9);
    EXPECT_EQ(b.nTimeLimit, 20);
    EXPECT_EQ(b.nSkills, 1);
    EXPECT_EQ(b.nSetting60, 0xA5);
    EXPECT_EQ(b.nLink, 0x1234u);
    EXPECT_EQ(b.nCatalog, 3);
    EXPECT_EQ(b.nContentMap, 1);
    EXPECT_EQ(b.nProfileByte, 7);
    EXPECT_EQ(b.nMemberByte, 9);
    EXPECT_EQ(b.nSize, sizeof b);
  }
}

TEST(SessionInfoTest, RecordLayoutAndSwitchesOff) {
  SOrv7RoomSettings s{};
  s.nRule = 2;
  s.nMission = 63;
  s.nTimeLimit = 1;
  s.nSkills = 2;
  s.nRoyaleRule = 1;
  s.nRoyaleTarget = 2000;
  s.nCatalog = 0x7F;
  s.nContentMap = 2;
  uint8_t rec[kSessionInfoSize];
  SOrv7SessionInfoExtra x;
  ASSERT_EQ(PackRoomParameters(rec, s, x), 19);
  // Mode 2 fills the low three bits of byte 0 and mission 63 the next six, giving 0xFA and bit 0
  // of byte 1; time limit 1 starts at bit 1 there, hence 0x03. Byte 4 is -1 minutes. Byte 5 is
  // royale rule 1 in bit 0 plus 2000 / 1000 = 2 in the two bits above it: 1 + 4 = 5.
  const uint8_t want[19] = {0xFA, 0x03, 0, 0, 0xFF, 0x05, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(rec, want, 19), 0);
  SOrv7SessionSearchBlock b = FreshBlock();
  ASSERT_TRUE(UnpackRoomParameters(reinterpret_cast<uint8_t*>(&b), sizeof b, rec, 19));
  // The value 2 sets no bit in the record for either switch, so a clear bit has to be read back as
  // 2 and not as 0.
  EXPECT_EQ(b.nSkills, 2);
  EXPECT_EQ(b.nContentMap, 2);
  EXPECT_EQ(b.nMinutesLeft, -1);
}

TEST(SessionInfoTest, PeerRecordsOnlyAtTheirLengthAndModesBounded) {
  uint8_t rec[32] = {};
  // Mode 4 is stored so that an unpack that went ahead at a wrong length would move nRule away
  // from 0.
  rec[0] = 4;
  SOrv7SessionSearchBlock b = FreshBlock();
  uint8_t* pb = reinterpret_cast<uint8_t*>(&b);
  for (uint32_t n : {0u, 1u, 18u, 20u, 32u}) {
    EXPECT_FALSE(UnpackRoomParameters(pb, sizeof b, rec, n)) << n;
    EXPECT_EQ(b.nRule, 0) << "the block is left alone";
  }
  EXPECT_FALSE(UnpackRoomParameters(pb, sizeof b, nullptr, 19));
  EXPECT_FALSE(UnpackRoomParameters(pb, 59, rec, 19));
  EXPECT_FALSE(UnpackRoomParameters(nullptr, 60, rec, 19));
  for (int mode = 0; mode < 8; ++mode) {
    rec[0] = uint8_t(mode);
    rec[5] = 0x07;
    ASSERT_TRUE(UnpackRoomParameters(pb, sizeof b, rec, 19));
    // Modes 0 and 5 to 7 do not fail the unpack; they read as 0. Byte 5 carries target bits 3,
    // which give 3000 in mode 2 and are dropped in the other modes.
    EXPECT_EQ(b.nRule, mode >= 1 && mode <= 4 ? mode : 0) << mode;
    EXPECT_EQ(b.nRoyaleTarget, mode == 2 ? 3000 : 0) << mode;
  }
}

TEST(SessionInfoTest, PropertyNames) {
  EXPECT_STREQ(SessionPropertyNames[0], "NONE");
  EXPECT_STREQ(SessionPropertyNames[5], "MATCHING_VER");
  EXPECT_STREQ(SessionPropertyNames[9], "MISSION_ID");
  EXPECT_STREQ(SessionPropertyNames[10], "ENABLE_JOIN");
  EXPECT_STREQ(SessionPropertyNames[22], "DLC_MAP");
  EXPECT_STREQ(SessionPropertyNames[32], "GAME_DIFFICULTY");
}

TEST(NetworkCancelTest, BeginAndEnd) {
  COrv7SteamNetworkCancel c;
  uint8_t nResult = 0x5A;
  EXPECT_TRUE(c.End(&nResult));  // End without Begin
  EXPECT_EQ(nResult, 0x5A);
  // Begin needs a request to read, so null is refused and no worker is left behind.
  EXPECT_FALSE(c.Begin(nullptr));
  EXPECT_FALSE(c.HasWorker());
  const uint8_t nRequest = 3;
  ASSERT_TRUE(c.Begin(&nRequest));
  EXPECT_TRUE(c.HasWorker());
  EXPECT_EQ(c.GetRequest(), 3);
  EXPECT_TRUE(c.End(&nResult));  // nothing is posted: idle at once
  EXPECT_EQ(nResult, 0);
  EXPECT_FALSE(c.HasWorker());
  // A second cycle, and a worker still running at destruction.
  ASSERT_TRUE(c.Begin(&nRequest));
  ASSERT_TRUE(c.Begin(&nRequest));
  // Unlike COrv7SteamNetworkCancel, this class accepts a null request.
  COrv7NetworkCancel base;
  EXPECT_TRUE(base.Begin(nullptr));
  EXPECT_TRUE(base.End(nullptr));
}

TEST(NetworkCancelTest, NetGameForwardersWithoutCancelObject) {
  netgametest::ResetNetGame();
  ASSERT_EQ(COrv7NetGame::GetNetworkCancel(), nullptr);
  EXPECT_FALSE(COrv7NetGame::BeginNetworkCancel());
  EXPECT_EQ(COrv7NetGame::EndNetworkCancel(), 0);
  KELV::SKelvNetCallbacks cb;
  COrv7NetGame::FillSessionCallbacks(cb);
  // The 9 makes sure that the 0 checked below was written by the callbacks.
  uint8_t n = 9;
  EXPECT_TRUE(cb.pfnCancel(&n));
  EXPECT_TRUE(cb.pfnCancelPoll(&n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(COrv7NetGame::GetMatchingValue(), 3);
}

// A searching player reads the host's session information through the real facades.
class SessionInfoRoomTest : public kelvfacade::FacadeTest {
protected:
  // The net game is reset before the base TearDown because the tests attach a player's network to
  // it.
  void TearDown() override {
    netgametest::ResetNetGame();
    FacadeTest::TearDown();
  }
};

TEST_F(SessionInfoRoomTest, SearcherSeesHostsSettings) {
  netgametest::ResetNetGame();
  Host();
  KELV::SKelvNetCallbacks cb;
  COrv7NetGame::FillSessionCallbacks(cb);
  players[0].pNet->GetCore()->SetCallbacks(cb);
  COrv7NetGame::AttachNetwork(players[0].pNet);
  uint8_t* pBlock = COrv7NetGame::GetRoomGameParam();
  ASSERT_NE(pBlock, nullptr);
  SOrv7RoomSettings s{};
  s.nRule = 2;
  s.nMission = 5;
  s.nTimeLimit = 15;
  s.nSkills = 1;
  s.nRoyaleRule = 2;
  // Under royale rule 2 this is sent as 2 tens and fits the two bits; 40 would be sent as 4 and
  // come back as 0.
  s.nRoyaleTarget = 20;
  std::memcpy(pBlock, &s, sizeof s);
  players[1].Make(kelvfacade::Joiner(0));
  players[1].pNet->GetCore()->SetCallbacks(cb);
  players[1].Use();
  KELV::CKelvSearchCriteria crit;
  ASSERT_TRUE(players[1].pNet->StartSearch(crit));
  const KELV::CKelvSearchEntry* e = nullptr;
  // The entry is fetched anew on each try, since it can be null or lack its parameters at first. A
  // non-zero rule marks the host's settings as arrived, and e keeps that entry for the checks
  // below.
  ASSERT_TRUE(FramesUntil(
      [&] {
        e = players[1].pNet->GetSearchResultEntry(0);
        if (e == nullptr || e->gameParam.Get() == nullptr) return false;
        SOrv7SessionSearchBlock b;
        std::memcpy(&b, e->gameParam.Get(), sizeof b);
        return b.nRule != 0;
      },
      600, 33, [&] { players[1].Use(), players[1].pNet->UpdateSearch(); }));
  SOrv7SessionSearchBlock b;
  std::memcpy(&b, e->gameParam.Get(), sizeof b);
  EXPECT_EQ(b.nRule, 2);
  EXPECT_EQ(b.nMission, 5);
  EXPECT_EQ(b.nTimeLimit, 15);
  EXPECT_EQ(b.nRoyaleRule, 2);
  EXPECT_EQ(b.nRoyaleTarget, 20);
  EXPECT_EQ(b.nMinutesLeft, -1);  // no battle runs
  players[1].Use();
  players[1].pNet->CloseSearch();
}

}  // namespace

namespace {

struct LobbyWrite {
  int32_t nCalls = 0;
  uint64_t nLobby = 0;
  int32_t nRule = 0, nMission = 0, nVersion = 0;
};
LobbyWrite g_lobbyWrite;

// Room creation through the net game writes the room's settings as its lobby data, once the
// lobby exists, with the lobby's id.
TEST_F(SessionInfoRoomTest, RoomCreationPublishesTheSettings) {
  netgametest::ResetNetGame();
  g_lobbyWrite = LobbyWrite();
  SNetGameCalls calls;
  // The lambda captures nothing, so what it sees is passed to the test through g_lobbyWrite.
  calls.pfnWriteLobbyData = [](uint64_t nLobby, const SOrv7RoomSettings& s, int32_t nVersion) {
    ++g_lobbyWrite.nCalls;
    g_lobbyWrite.nLobby = nLobby;
    g_lobbyWrite.nRule = s.nRule;
    g_lobbyWrite.nMission = s.nMission;
    g_lobbyWrite.nVersion = nVersion;
    return true;
  };
  SetNetGameCalls(calls);
  kelvfacade::Player& h = players[0];
  h.Make(kelvsession::kHostUser);
  COrv7NetGame::AttachNetwork(h.pNet);
  uint8_t abyBlock[100] = {};
  // The source block opens with its own size, 100, in four bytes; the settings follow at offset 4.
  const uint32_t nSize = sizeof abyBlock;
  std::memcpy(abyBlock, &nSize, 4);
  SOrv7RoomSettings s{};
  s.nRule = 4;
  s.nMission = 2;
  std::memcpy(abyBlock + 4, &s, sizeof s);
  KELV::CKelvCreateRequest r;
  r.nMaxMembers = 4;
  r.pSourceGameParam = abyBlock;
  ASSERT_TRUE(COrv7NetGame::CreateRoom(r));
  ASSERT_TRUE(FramesUntil([&] { return h.pNet->GetCreateRoomResult() != 0; }, 100, 33,
                          [&] { h.Use(), h.pNet->UpdateCreateRoom(); }));
  ASSERT_EQ(h.pNet->GetCreateRoomResult(), 1);
  EXPECT_GE(g_lobbyWrite.nCalls, 1);
  // Without this check the comparison below could pass with both ids zero.
  EXPECT_NE(g_lobbyWrite.nLobby, 0u);
  EXPECT_EQ(g_lobbyWrite.nLobby, h.pNet->GetRoom()->m_lobbyId.nValue);
  EXPECT_EQ(g_lobbyWrite.nRule, 4);
  EXPECT_EQ(g_lobbyWrite.nMission, 2);
  EXPECT_EQ(g_lobbyWrite.nVersion, COrv7NetGame::kNetworkVersion);
  h.pNet->EndCreateRoom();
}

}  // namespace
