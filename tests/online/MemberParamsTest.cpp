/*
 * Checks how the room's settings and the members' blocks are packed into byte records and read
 * back, and how the host chooses teams, squads and aircraft. The fixture builds a host's room of
 * sixteen members with a block each, and ResetBlocks brings it back to that state between the
 * cases of a test. Round trips pack as the host, switch to the client with AsClient, and unpack
 * into the blocks seen from there. GetUserBlock and the game state follow the machine in use, so
 * bParamsExpected is set again after the switch. Failed calls are checked as well, mostly for
 * leaving the block as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NetGameRoomFixture.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/RoomSettings.h"

namespace {

using namespace netgametest;

TEST(LobbyRecordTest, PacksAndUnpacksTheSettings) {
  SOrv7RoomSettings s = {};
  s.nRule = 4;
  s.nMission = 7;
  s.nTimeLimit = 15;
  s.nBots = 1;
  s.nTeamRoom = 1;
  s.nSkills = 2;
  s.nRoyaleRule = 1;
  s.nRoyaleTarget = 0x1234;
  s.nCatalog = 5;
  s.nContentMap = 2;
  s.anClassLimit[0] = 3;
  s.anClassLimit[2] = 2;
  s.nSetting60 = 9;
  // Left without initial values, so the zero checked in byte 3 has to be written by the packing
  // itself.
  uint8_t rec[kLobbyRecordSize];
  EXPECT_EQ(PackLobbyRecord(rec, s, nullptr), kLobbyRecordSize);
  EXPECT_EQ(rec[4], (1 << 2) | (1 << 3)) << "bots and team room set, skills and the variant clear";
  EXPECT_EQ(rec[3], 0) << "no room: no member limit";
  // The royale target goes low byte first: 0x1234 becomes 0x34 and then 0x12.
  EXPECT_EQ(rec[7], 0x34);
  EXPECT_EQ(rec[8], 0x12);
  SOrv7RoomSettings t = {};
  UnpackLobbyRecord(t, rec, nullptr);
  EXPECT_EQ(t.nRule, 4);
  EXPECT_EQ(t.nMission, 7);
  EXPECT_EQ(t.nBots, 1);
  EXPECT_EQ(t.nTeamRoom, 1);
  // The skills bit is clear in the record, and a clear bit reads back as 2. The target started at
  // zero, so the 2 comes from the unpacking.
  EXPECT_EQ(t.nSkills, 2);
  EXPECT_EQ(t.nRoyaleRule, 1);
  EXPECT_EQ(t.nRoyaleTarget, 0x1234);
  EXPECT_EQ(t.nCatalog, 5);
  EXPECT_EQ(t.nContentMap, 2);
  EXPECT_EQ(t.anClassLimit[0], 3);
  EXPECT_EQ(t.anClassLimit[2], 2);
  EXPECT_EQ(t.nSetting60, 9);
}

TEST(LobbyRecordTest, MemberLimitAndClosedFlagFromAnActiveRoom) {
  KELV::CKelvSteamRoomParam room;
  room.m_nState = 2;
  room.m_nMaxMembers = 16;
  room.m_bClosed = 1;
  const SOrv7RoomSettings s = {};
  uint8_t rec[kLobbyRecordSize];
  PackLobbyRecord(rec, s, &room);
  // With a room given, byte 3 carries its member limit and bit 6 of byte 4 its closed flag. Both
  // reach the second room on unpacking.
  EXPECT_EQ(rec[3], 16);
  EXPECT_EQ(rec[4] & (1 << 6), 1 << 6);
  KELV::CKelvSteamRoomParam other;
  other.m_nState = 3;
  SOrv7RoomSettings t = {};
  UnpackLobbyRecord(t, rec, &other);
  EXPECT_EQ(other.m_nMaxMembers, 16);
  EXPECT_EQ(other.m_bClosed, 1);
}

// The host's room with sixteen members made joined, each with its block.
class MemberParamsTest : public NetGameRoomTest {
protected:
  void SetUp() override {
    NetGameRoomTest::SetUp();
    ResetBlocks();
  }
  // Also called in the middle of tests, so it has to undo the team, squad, rule and member limit
  // that a test changed.
  void ResetBlocks() {
    AsHost();
    COrv7NetGame::GetState().bParamsExpected = 1;
    KELV::CKelvSteamNetwork0& core = players[0].Core();
    for (int32_t i = 0; i < 16; ++i) {
      KELV::CKelvRoomMember* m = core.SteamRoom().GetMember(i);
      m->m_nStatus = 16;
      // Existing parameters are kept, so a repeated reset creates nothing new and just writes the
      // block again.
      if (m->m_gameParam.Get() == nullptr) m->m_gameParam = core.CreateGameParam(2);
      InitUserBlock(*GetUserBlock(i));
      // Team 2 and squad 8 mean not placed. Members left so don't count towards teams 0 and 1.
      GetUserBlock(i)->nTeam = 2;
      GetUserBlock(i)->nSquad = 8;
    }
    if (core.SteamRoom().m_roomGameParam.Get() == nullptr) core.SteamRoom().m_roomGameParam = core.CreateGameParam(0);
    Settings() = SOrv7RoomSettings{};
    Settings().nRule = 1;
    // A limit of 8 gives each of the two teams four places.
    core.SteamRoom().m_nMaxMembers = 8;
    COrv7NetGame::SetMemberGameState(COrv7NetGame::GetHostPlayerNo(), 1);
  }
  // The settings are a view of the room's parameter memory, so writes go straight into the room.
  // That memory has to exist first, which ResetBlocks sees to.
  SOrv7RoomSettings& Settings() { return *reinterpret_cast<SOrv7RoomSettings*>(COrv7NetGame::GetRoomGameParam()); }
  // Members from 2 on placed as given: {team, squad} pairs.
  void Place(std::initializer_list<std::pair<int32_t, int32_t>> members) {
    // Starts at member 2, and the tests assign a slot to member 15, so a list must not hold more
    // than thirteen pairs.
    int32_t i = 2;
    for (auto [t, s] : members) {
      SOrv7UserBlock& b = *GetUserBlock(i);
      b.nTeam = t, b.nSquad = s, b.nNumber = i, b.nPosition = i;
      ++i;
    }
  }
};

TEST_F(MemberParamsTest, AutomaticTeamAndSquad) {
  struct Case {
    std::initializer_list<std::pair<int32_t, int32_t>> others;
    int32_t nTeam, nSquad;
  };
  const Case cases[] = {
      {{{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, 0},  // 3 and 3: team 0
      {{{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}}, 1, 0},          // 3 and 2: team 1
      {{{1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}}, 0, 0},          // team 0 empty: squad 0
  };
  for (const Case& c : cases) {
    // Needed for each case, as the previous one left member 15 and the placed members in teams.
    ResetBlocks();
    Place(c.others);
    ASSERT_TRUE(AssignSlot(true, 15, SOrv7Slot::FromWord(kAutoSlot)));
    EXPECT_EQ(GetUserBlock(15)->nTeam, c.nTeam);
    EXPECT_EQ(GetUserBlock(15)->nSquad, c.nSquad);
  }
}

TEST_F(MemberParamsTest, SquadsAndFullTeams) {
  Settings().nRule = 4;
  // Eight places per team, so team 0 with its five members can still take one.
  players[0].Core().SteamRoom().m_nMaxMembers = 16;
  Place({{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}});
  // The slot asks for team 0 and leaves the squad open with 8. Squad 0 has two members and squad 1
  // three, so the new one goes to squad 1.
  ASSERT_TRUE(AssignSlot(true, 15, SOrv7Slot{0, 0, 8, 0}));
  EXPECT_EQ(GetUserBlock(15)->nSquad, 1) << "2 and 3: the fuller squad";
  ResetBlocks();
  Settings().nRule = 4;
  players[0].Core().SteamRoom().m_nMaxMembers = 18;  // room in team 0 beside its eight
  Place({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}});
  ASSERT_TRUE(AssignSlot(true, 15, SOrv7Slot{0, 0, 8, 0}));
  EXPECT_EQ(GetUserBlock(15)->nSquad, 0) << "4 and 4: squad 0";
  ResetBlocks();  // limit 8
  Place({{0, 0}, {0, 0}, {0, 1}, {0, 1}});
  const SOrv7UserBlock before = *GetUserBlock(15);
  // Four others already fill half of the limit of 8, so even a direct wish for team 0 fails.
  EXPECT_FALSE(AssignSlot(true, 15, SOrv7Slot{0, 0, 8, 0})) << "a team with 4 others at limit 8";
  EXPECT_EQ(std::memcmp(&before, GetUserBlock(15), sizeof before), 0) << "the block stays as it was";
  EXPECT_FALSE(AssignSlot(true, 15, SOrv7Slot{3, 0, 0, 0})) << "no team 3";
  EXPECT_FALSE(AssignSlot(true, 15, SOrv7Slot{1, 0, 5, 0})) << "no squad 5";
}

TEST_F(MemberParamsTest, WireRecordRoundTrip) {
  SOrv7UserBlock& b = *GetUserBlock(3);
  b.nTeam = 1, b.nNumber = 4, b.nSquad = 1, b.nPosition = 2;
  b.nLevel = 7;
  b.nChosenColour = 2;
  b.nAircraftBase = 14;
  b.nSpecialWeapon = 5;
  b.nVariant = 3;
  b.nFlags = 1;
  b.nGameState = 1;
  // Wider than 16 bits on purpose: the record keeps 0x2345 and drops the leading 1.
  b.nLink1 = 0x12345;
  b.nLink2 = 77;
  for (int i = 0; i < 6; ++i) b.abySkill[i] = uint8_t(10 + i);
  b.nPendingKind = 0;
  uint8_t rec[kMemberRecordSize];
  EXPECT_EQ(PackMemberParams(rec, &b), kMemberRecordSize);
  EXPECT_EQ(rec[0] & 0x7F, 0);
  EXPECT_EQ(SOrv7Slot::FromWord(rec[4] | rec[5] << 8).nSquad, 1);
  EXPECT_EQ(rec[17], 14);
  EXPECT_EQ(rec[22] | rec[23] << 8, 0x2345) << "the link value's low 16 bits";
  // A client takes everything, the host's colour table from the record at index 0 only.
  AsClient();
  COrv7NetGame::GetState().bParamsExpected = 1;
  // Changed by hand after packing, so a 9 in the client's colour table can only come from this
  // record.
  rec[26] = 9;
  const int32_t nMember = COrv7NetGame::GetOwnPlayerNo();
  ASSERT_NE(GetUserBlock(nMember), nullptr);
  ASSERT_TRUE(UnpackMemberParams(nMember, rec, 1));
  EXPECT_EQ(COrv7NetGame::GetSquadColour(0, 0), 0) << "index 1 keeps the table";
  ASSERT_TRUE(UnpackMemberParams(nMember, rec, 0));
  EXPECT_EQ(COrv7NetGame::GetSquadColour(0, 0), 9);
  const SOrv7UserBlock& c = *GetUserBlock(nMember);
  EXPECT_EQ(c.nTeam, 1);
  EXPECT_EQ(c.nNumber, 4);
  EXPECT_EQ(c.nPosition, 2);
  EXPECT_EQ(c.nLevel, 7);
  EXPECT_EQ(c.nAircraftBase, 14);
  EXPECT_EQ(c.nVariant, 3);
  EXPECT_EQ(c.abySkill[5], 15);
  // Refused: no block expected yet, an unknown kind, an impossible slot.
  COrv7NetGame::GetState().bParamsExpected = 0;
  EXPECT_FALSE(UnpackMemberParams(nMember, rec, 0));
  // Set again so that the next two refusals come from the record and not from the flag.
  COrv7NetGame::GetState().bParamsExpected = 1;
  rec[0] = 6;
  EXPECT_FALSE(UnpackMemberParams(nMember, rec, 0));
  // A known kind again, which leaves the slot as the one reason for refusal.
  rec[0] = 1;
  const int32_t nBad = SOrv7Slot{3, 0, 0, 0}.ToWord();
  std::memcpy(rec + 4, &nBad, 4);
  EXPECT_FALSE(UnpackMemberParams(nMember, rec, 0));
  // None of the three refused records changed the block; it keeps team 1 from the accepted one.
  EXPECT_EQ(GetUserBlock(nMember)->nTeam, 1);
}

// A joiner that entered the running battle keeps that when a host's record sent before the host
// heard of it (a keep-alive reply crossing the "entered" message) still says set-up; other states
// from the host, and every other member's, are taken.
TEST_F(MemberParamsTest, HostRecordBehindTheOwnJoinStepIsKept) {
  // bOwn tells whether the record is about the client's own member. nLocal is the state the client
  // holds, nRecord the one the host sends and nAfter the one expected.
  struct Case {
    bool bOwn;
    int32_t nLocal, nRecord, nAfter;
  };
  const Case cases[] = {
      {true, 5, 4, 5},   // entered; the host's copy still says set-up taken
      {true, 6, 4, 6},   // and in game
      {true, 6, 5, 5},   // the host taking a playing member into a join is its word
      {true, 5, 6, 6},   // a step ahead is the host's to give
      {true, 5, 7, 7},   // the battle ended
      {true, 6, 1, 1},   // back in the room
      {true, 4, 2, 2},
      {false, 5, 4, 4},  // another member's state is the host's word
  };
  uint8_t rec[kMemberRecordSize];
  for (const Case& c : cases) {
    ResetBlocks();
    // A copy serves as the host's view, so the record can differ from what the client holds.
    SOrv7UserBlock hostCopy = *GetUserBlock(2);
    hostCopy.nGameState = c.nRecord;
    hostCopy.nPendingKind = 2;
    PackMemberParams(rec, &hostCopy);
    AsClient();
    COrv7NetGame::GetState().bParamsExpected = 1;
    const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
    const int32_t nMember = c.bOwn ? nOwn : COrv7NetGame::GetHostPlayerNo();
    // Makes sure that the row tests what it says: the own number is valid, or the other member
    // really is another.
    ASSERT_NE(nMember, c.bOwn ? -1 : nOwn);
    ASSERT_NE(GetUserBlock(nMember), nullptr);
    COrv7NetGame::SetMemberGameState(nMember, c.nLocal);
    ASSERT_EQ(COrv7NetGame::GetMemberGameState(nMember), c.nLocal);
    // True is expected in the rows that keep the local state too: the older state is passed over
    // without refusing the record.
    ASSERT_TRUE(UnpackMemberParams(nMember, rec, 0));
    EXPECT_EQ(COrv7NetGame::GetMemberGameState(nMember), c.nAfter)
        << (c.bOwn ? "own" : "other") << " member in " << c.nLocal << ", record " << c.nRecord;
  }
}

TEST_F(MemberParamsTest, PendingKindClearedAndEmptySlotsWriteZeros) {
  SOrv7UserBlock& b = *GetUserBlock(2);
  b.nPendingKind = 3;
  b.nAircraftBase = 27;
  uint8_t rec[kMemberRecordSize];
  // Filled with a value other than zero, so the 0 in byte 8 shows that the packing clears the
  // fields its kind doesn't carry.
  std::memset(rec, 0xCC, sizeof rec);
  PackMemberParams(rec, &b);
  EXPECT_EQ(rec[0] & 0x7F, 3);
  EXPECT_EQ(rec[17], 27);
  EXPECT_EQ(rec[8], 0) << "kind 3 carries only the aircraft";
  // Packing takes the pending kind out of the block, so a change is not sent again with the next
  // record.
  EXPECT_EQ(b.nPendingKind, 0);
}

TEST_F(MemberParamsTest, DefaultAircraftByClassLimits) {
  // Static, because a lambda passed as a plain function pointer can't capture a local.
  static int32_t s_nSelected = 0;
  SNetGameCalls calls;
  calls.pfnMissionPlayType = [](int32_t, int32_t) { return 1; };
  calls.pfnSelectedAircraft = [](int32_t* pn, int32_t* pv) { *pn = s_nSelected, *pv = 2; };
  SetNetGameCalls(calls);
  struct Case {
    int32_t nRule;
    int32_t anLimit[4];
    int32_t nBase;
  };
  // The limits stand for classes A, B, C and D. A 3 forbids a class and a 2 still allows it,
  // though with another aircraft: B gives 14 without a limit and 16 at 2. In the royale row A and
  // B are forbidden, and D comes before C, so 27 is chosen.
  const Case cases[] = {
      {1, {0, 0, 0, 0}, 14},  // team rules, play type 1: B first
      {1, {0, 3, 0, 0}, 1},   // B forbidden: A
      {1, {3, 2, 0, 0}, 16},  // B at 2
      {2, {3, 3, 2, 0}, 27},  // battle royale: A, B, D, C
      {1, {3, 3, 3, 3}, 40},  // all forbidden: the selected aircraft
  };
  s_nSelected = 40;
  for (const Case& c : cases) {
    // InitUserBlock is given no settings and reads the room's, so rule and limits must be in place
    // before the call.
    Settings().nRule = c.nRule;
    std::memcpy(Settings().anClassLimit, c.anLimit, sizeof c.anLimit);
    SOrv7UserBlock b;
    InitUserBlock(b);
    EXPECT_EQ(b.nAircraftBase, c.nBase) << c.nRule << " " << c.anLimit[0] << c.anLimit[1] << c.anLimit[2] << c.anLimit[3];
    EXPECT_EQ(b.abySkill[0], 0xFF);
  }
}

TEST_F(MemberParamsTest, AircraftChangeOnTheHostRatesItself) {
  SNetGameCalls calls;
  calls.pfnAircraftDetails = [](int32_t nBase, int32_t* pnWeapon, int32_t* an) {
    *pnWeapon = 3;
    // Ratings follow from the aircraft, so 21 gives 210 to 215 and can't be mistaken for the 0x7F
    // bytes in the request.
    for (int i = 0; i < 6; ++i) an[i] = nBase * 10 + i;
  };
  SetNetGameCalls(calls);
  const int32_t nClient = players[1].Room().m_nOwnIndex;
  uint8_t rec[28] = {};
  rec[0] = 21;
  for (int i = 3; i < 27; ++i) rec[i] = 0x7F;  // a peer's inflated ratings
  OnAircraftChangeRequest(nClient, rec);
  const SOrv7UserBlock& b = *GetUserBlock(nClient);
  EXPECT_EQ(b.nAircraftBase, 21);
  EXPECT_EQ(b.anTuning[0], 210) << "the host's own ratings";
  EXPECT_EQ(b.anTuning[5], 215);
  // While the host starts a battle the change is refused for a member taking part.
  COrv7NetGame::SetMemberGameState(COrv7NetGame::GetHostPlayerNo(), 3);
  // Both the host and the member are in state 3 here, the pair that makes the host refuse the
  // change.
  COrv7NetGame::SetMemberGameState(nClient, 3);
  rec[0] = 25;
  OnAircraftChangeRequest(nClient, rec);
  // The block still shows the first aircraft, so the refused request for 25 left no trace in it.
  EXPECT_EQ(GetUserBlock(nClient)->nAircraftBase, 21);
}

}  // namespace
