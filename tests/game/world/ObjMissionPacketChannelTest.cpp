// The hub's packets through the game's services and the mission packet channel, from one machine
// to the hub of another, with the sender each record carries.
#include <gtest/gtest.h>

#include <vector>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/MissionOnline.h"

namespace {

class ObjMissionPacketChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    uMission = COrv7PlayMode::GetMissionWord();
    uOnline = COrv7PlayMode::GetOnlineWord();
    nLocal = COrv7MissionOnline::GetLocalMember();
    ORV::COrv7ObjMissionEvents::Install(true);
    COrv7MissionOnline::GetLoopback().clear();
    COrv7MissionOnline::Reset();
    pHub = COrv7MissionEvent::Create();
  }
  void TearDown() override {
    COrv7MissionEvent::Destroy();
    COrv7MissionOnline::GetLoopback().clear();
    COrv7MissionOnline::Reset();
    COrv7MissionEventServices::Get().Clear();
    ORV::COrv7ObjMissionEvents::Install(false);
    COrv7MissionOnline::SetLocalMember(nLocal);
    COrv7PlayMode::SetWords(uMission, uOnline);
  }
  uint32_t uMission = 0, uOnline = 0;
  int32_t nLocal = 0;
  COrv7MissionEvent* pHub = nullptr;
};

TEST_F(ObjMissionPacketChannelTest, AHostsBattleEndReachesTheClientAndAPeersCopyIsDropped) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  COrv7MissionOnline::SetLocalMember(0);
  pHub->m_online.OnBattleEnd(13);
  std::vector<COrv7MissionOnline::SPacket> sent = COrv7MissionOnline::GetLoopback();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].nType, 22);
  EXPECT_EQ(sent[0].nSender, 0);
  EXPECT_EQ(sent[0].nMember, COrv7MissionOnline::kToAll);
  COrv7MissionOnline::GetLoopback().clear();

  // The client, member 3, takes the host's record and refuses the same record from member 5.
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  COrv7MissionOnline::SetLocalMember(3);
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.Clear();
  COrv7MissionOnline::SPacket forged = sent[0];
  forged.nSender = 5;
  ASSERT_TRUE(COrv7MissionOnline::Receive(forged));
  EXPECT_EQ(COrv7MissionOnline::Update(1.0f / 60.0f), 0);
  EXPECT_TRUE(s.m_auHudMessages.empty());
  ASSERT_TRUE(COrv7MissionOnline::Receive(sent[0]));
  EXPECT_EQ(COrv7MissionOnline::Update(1.0f / 60.0f), 1);
  EXPECT_EQ(s.m_auHudMessages, std::vector<uint32_t>{16});
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty()) << "a client does not send the battle end on";
}

TEST_F(ObjMissionPacketChannelTest, TheChannelRefusesUnknownTypesLongPayloadsAndOtherDestinations) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  COrv7MissionOnline::SetLocalMember(4);
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  const uint8_t ab[64] = {};
  s.SendPacket(12, ab, 4, 0xE0);
  s.SendPacket(34, ab, 5, 0xE0);
  s.SendPacket(34, ab, 4, 0x20);
  s.SendPacket(34, ab, 4, 0x50);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
  s.SendPacket(33, ab, 4, 0x4F);
  ASSERT_EQ(COrv7MissionOnline::GetLoopback().size(), 1u);
  EXPECT_EQ(COrv7MissionOnline::GetLoopback()[0].nMember, 15);
  EXPECT_EQ(COrv7MissionOnline::GetLoopback()[0].nSender, 4);
}

}  // namespace

// A unit order's new value reaches the online part when the order sends it: the host's next
// round sends it as the unit's order update (unit number, order, step), once; a value without the
// send flag stays home.
TEST_F(ObjMissionPacketChannelTest, AUnitOrdersSentValueGoesOutAsTheUnitsOrderUpdate) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  COrv7MissionOnline::SetLocalMember(0);
  ORV::COrv7Unit sent, kept;
  sent.m_nUnitId = 7;
  kept.m_nUnitId = 8;
  pHub->m_unit.OnUnitOrderValue(&sent, 1203, true);
  pHub->m_unit.OnUnitOrderValue(&kept, 1204, false);
  const auto updates = [] {
    std::vector<std::vector<uint8_t>> out;
    for (const COrv7MissionOnline::SPacket& p : COrv7MissionOnline::GetLoopback())
      if (p.nType == 4) out.emplace_back(p.auData, p.auData + p.nSize);
    COrv7MissionOnline::GetLoopback().clear();
    return out;
  };
  COrv7MissionOnline::Update(1.0f / 60.0f);
  EXPECT_EQ(updates(), (std::vector<std::vector<uint8_t>>{{7, 0, 12, 3}}));
  COrv7MissionOnline::Update(1.0f / 60.0f);
  EXPECT_TRUE(updates().empty());
}
