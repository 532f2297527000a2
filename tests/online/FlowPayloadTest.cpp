// The mission-flow payloads as the game receives them: score transport, the end event's delay,
// the aircraft-change and join senders, and the layouts' bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "online/mission/JumpInControl.h"
#include "online/packets/FlowPayloads.h"

namespace {

using namespace ORV::OnlineGame;

// The receiver's view in these tests: player 2 on a client, with player 0 as the host.
struct ClientWorld : IOrv7JumpInWorld {
  int32_t GetOwnPlayerNo() const override { return 2; }
  int32_t GetHostPlayerNo() const override { return 0; }
  bool HasAuthority() const override { return false; }
};

class FlowPayloadTest : public ::testing::Test {
protected:
  // The mission gets its control before the global pointer is set, so whoever reads the pointer
  // finds both. Reset comes last, so each test starts with no event and no countdown left over.
  void SetUp() override {
    SetJumpInWorld(&world);
    COrv7MissionNetwork::InstallHubReceivers(true);
    mission.m_state.m_pMissionControl = &control;
    g_pMissionManager = &mission;
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(false);
    COrv7MissionOnline::Reset();
  }
  // The globals point at members of this fixture, so they must be cleared before the fixture is
  // destroyed. The event sink goes first, so that nothing done later in the teardown can reach a
  // test's counter.
  void TearDown() override {
    COrv7MissionOnline::SetMissionEventSink(nullptr);
    COrv7MissionOnline::Reset();
    COrv7PlayMode::Set(true, true, false);
    g_pMissionManager = nullptr;
    mission.m_state.m_pMissionControl = nullptr;
    COrv7MissionNetwork::InstallHubReceivers(false);
    SetJumpInWorld(nullptr);
  }
  ClientWorld world;
  COrv7MissionControl control;
  COrv7MissionManager mission;
};

// The wire carries tenths, cut toward zero: 1234 travels as 123 and returns as 1230, and -57
// travels as -5 and returns as -50. The side total 400009 would be 40000 tenths, more than 16
// signed bits hold, so it stops at 32767; 99 becomes 9 and returns as 90.
TEST_F(FlowPayloadTest, AScoreOf1234ArrivesAs1230) {
  int32_t an[16] = {};
  an[2] = 1234;
  an[5] = -57;
  uint8_t ab[kScoreDataSize];
  WriteScoreData(an, 400009, 99, ab);
  // The last argument is the sending player. The same bytes are refused from 4 and taken from 0,
  // so the refusal rests on the sender and not on the payload.
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(23, ab, sizeof ab, 0.0f, 4)) << "only the host sends scores";
  ASSERT_TRUE(COrv7MissionOnline::ApplyPacket(23, ab, sizeof ab, 0.0f, 0));
  EXPECT_EQ(control.m_score.m_aPlayers[2].nScore, 1230);
  EXPECT_EQ(control.m_score.m_aPlayers[5].nScore, -50);
  EXPECT_EQ(control.m_score.m_nTotal, 1230) << "the local player's own entry";
  EXPECT_EQ(control.m_score.m_nSideA, 32767 * 10) << "a total past the wire's range saturates";
  EXPECT_EQ(control.m_score.m_nSideB, 90);
}

// The end countdown runs five seconds from the event's own time, not from its arrival. An event at
// 13 seen at 20 is seven seconds old, and the remainder of -2 is held at 0.
TEST_F(FlowPayloadTest, AnEndEventSevenSecondsBackEndsTheCountdownAtOnce) {
  static int32_t s_nEvents = 0;
  // The counter is static because the sink is a lambda without captures; it is cleared here so
  // that a repeated run in the same process starts from zero.
  s_nEvents = 0;
  COrv7MissionOnline::SetMissionEventSink([](int32_t) { ++s_nEvents; });
  mission.m_fMissionTime = 20.0f;
  SEventData e;
  e.nKind = 4;
  e.fTime = 13.0f;
  uint8_t ab[kEventDataSize];
  WriteEventData(e, ab);
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(22, ab, sizeof ab, 13.0f, 5)) << "not the host";
  ASSERT_TRUE(COrv7MissionOnline::ApplyPacket(22, ab, sizeof ab, 13.0f, 0));
  EXPECT_TRUE(COrv7MissionOnline::IsEndCountdownRunning());
  EXPECT_EQ(COrv7MissionOnline::GetTimer(0).fValue, 0.0f);
  COrv7MissionOnline::Update(1.0f / 60.0f);
  EXPECT_EQ(s_nEvents, 1) << "the countdown ended in the next step";
  // Two seconds back leaves three; a second end is not restarted.
  COrv7MissionOnline::Reset();
  e.nKind = 5;
  e.fTime = 18.0f;
  WriteEventData(e, ab);
  ASSERT_TRUE(COrv7MissionOnline::ApplyPacket(22, ab, sizeof ab, 18.0f, 0));
  EXPECT_FLOAT_EQ(COrv7MissionOnline::GetTimer(0).fValue, 3.0f);
  // Had this event restarted the countdown, the timer would read 4.5, since it is only half a
  // second old. Staying at 3.0 shows that the first end wins.
  e.fTime = 19.5f;
  WriteEventData(e, ab);
  COrv7MissionOnline::ApplyPacket(22, ab, sizeof ab, 19.5f, 0);
  EXPECT_FLOAT_EQ(COrv7MissionOnline::GetTimer(0).fValue, 3.0f);
}

TEST_F(FlowPayloadTest, AMembersAirframeIsKeptOnlyFromThatMember) {
  uint8_t ab[32] = {};
  // The member number lies at offset 4 and the airframe bytes start at offset 8. The number must
  // match the sender, or one member could overwrite another's airframe.
  PutLE32(ab + 4, 6);
  ab[8] = 77;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.SetKind(6, 1);
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(35, ab, sizeof ab, 0.0f, 5)) << "another member's record";
  EXPECT_EQ(info.GetRecord(6)->abyAirframe[0], 0);
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(35, ab, sizeof ab, 0.0f, 6));
  EXPECT_EQ(info.GetRecord(6)->abyAirframe[0], 77);
  // The info object is shared by the whole process, so the record must not be left for later
  // tests.
  info.Clear();
}

// Who may send what, by type, as a client (host 0, this machine 2) and as the host running the
// join of member 3.
TEST(FlowPacketSenders, EachTypeComesOnlyFromWhoMaySendIt) {
  uint8_t ab[412] = {};
  // The size passed is the type's own full size, so a refusal in the rows comes from the sender
  // rules and not from the length. With bHere this machine is the host, player 0, running the join
  // of member 3; otherwise it is player 2 and no join is running.
  auto accepted = [&](int32_t nType, int32_t nSender, bool bHere) {
    SFlowSenderView v;
    v.nSender = nSender;
    v.nHost = 0;
    v.nOwn = bHere ? 0 : 2;
    v.bHere = bHere;
    v.nJoiner = bHere ? 3 : -1;
    return IsFlowPacketAccepted(nType, ab, GetPacketPayloadSize(nType), v);
  };
  struct Row {
    int32_t nType;
    int32_t nSender;
    bool bHere;
    bool bAccepted;
    const char* pszWhat;
  };
  // The payload is still all zeros for these rows. Sender 16 is one past the last member, and
  // sender 2 is the client itself, whose own packets must not be taken back in.
  const Row rows[] = {
      {23, 0, false, true, "scores from the host"},       {23, 4, false, false, "scores from a client"},
      {23, 4, true, false, "scores to the host"},         {46, 0, false, true, "join players from the host"},
      {46, 4, false, false, "join players from a client"}, {51, 4, false, false, "domination state from a client"},
      {25, 4, false, false, "a stage from a client"},     {27, 4, true, true, "a capture request to the host"},
      {27, 0, false, false, "a capture request to a client"}, {42, 3, true, true, "the joiner's event"},
      {42, 4, true, false, "another member's join event"}, {43, 4, false, false, "an assignment not from the host"},
      {43, 0, false, true, "the host's assignment"},     {22, 16, false, false, "no member"},
      {22, 2, false, false, "this machine's own"},
  };
  for (const Row& r : rows) EXPECT_EQ(accepted(r.nType, r.nSender, r.bHere), r.bAccepted) << r.pszWhat;
  // Aircraft changes only for the sender's own member; stage 2 only from the host.
  SAircraftChangeStart c;
  // The change names member 4, so 4 may send it and 5 may not. With stage 2 even member 4 is
  // refused, and only the host passes.
  c.nMember = 4;
  WriteAircraftChangeStart(c, ab);
  EXPECT_TRUE(accepted(29, 4, true));
  EXPECT_FALSE(accepted(29, 5, true));
  c.nStage = 2;
  WriteAircraftChangeStart(c, ab);
  EXPECT_FALSE(accepted(29, 4, false));
  EXPECT_TRUE(accepted(29, 0, false));
  // Type 30 keeps its member number in the second byte, so that byte is what must equal the
  // sender.
  ab[0] = 7;
  ab[1] = 4;
  EXPECT_TRUE(accepted(30, 4, true));
  EXPECT_FALSE(accepted(30, 5, true));
  PutLE32(ab + 4, 6);
  EXPECT_TRUE(accepted(35, 6, true));
  EXPECT_FALSE(accepted(35, 4, true));
  // A short payload is never taken.
  SFlowSenderView v;
  v.nSender = 0;
  v.nOwn = 2;
  // Type 46 from player 0 passes at full size in the rows above; here 100 bytes are too few.
  EXPECT_FALSE(IsFlowPacketAccepted(46, ab, 100, v));
}

TEST(FlowPayloadLayouts, CountsAndNamesAreBounded) {
  uint8_t ab[412];
  // Filling with 0xFF leaves no terminating zero in any name, so the reader has to end each one
  // itself: 127 characters and the zero. The count is then set by hand, 1000 to be cut to the
  // packet's capacity and -5 to be raised to 0.
  std::memset(ab, 0xFF, sizeof ab);
  PutLE32(ab + 4, 1000);
  EXPECT_EQ(ReadJumpInUnitPriority(ab).nCount, kUnitsPerPacket);
  EXPECT_EQ(ReadJumpInObjPriority(ab).nCount, kObjPrioritiesPerPacket);
  PutLE32(ab + 4, -5);
  EXPECT_EQ(ReadJumpInObjPriority(ab).nCount, 0);
  const SJumpInOnlinePlayerData d = ReadJumpInPlayers(ab);
  for (const SJumpInPlayerEntry& e : d.aEntry) EXPECT_EQ(std::strlen(e.acName), 127u);
  EXPECT_EQ(EncodeScoreValue(1234), 123);
  // The cast sends the negative value through the unsigned 16-bit wire form: -1234 becomes -123,
  // travels as 65413, and must be read as signed again to give -1230.
  EXPECT_EQ(DecodeScoreValue(static_cast<uint16_t>(EncodeScoreValue(-1234))), -1230);
}

}  // namespace
