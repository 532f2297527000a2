// The session facade over the stand-in platform, several users in one process, one virtual
// clock: room creation, search and join, the member procedure, keep-alive, publication, the
// synchronised start, load synchronisation and the leave.
#include <gtest/gtest.h>

#include "KelvFacadeFixture.h"

using namespace kelvfacade;

namespace {

TEST_F(FacadeTest, HostCreatesARoomAndAClientJoinsIt) {
  Host();
  Player& h = players[0];
  EXPECT_EQ(h.Room().m_nState, 2);
  EXPECT_EQ(h.Own()->m_nStatus, 16);
  ASSERT_EQ(Join(1), 1);
  Player& c = players[1];
  // Both sides announce the other and the client itself.
  ASSERT_TRUE(FramesUntil([&] { return c.Own()->m_nStatus == 16 && h.Room().Slot(1)->m_nStatus == 16; }, 60));
  EXPECT_TRUE(h.HasEvent(2, 1));
  EXPECT_TRUE(c.HasEvent(2, c.Room().m_nOwnIndex));
  EXPECT_EQ(c.Room().m_nOwnIndex, 1);
  EXPECT_EQ(c.Room().m_nHostIndex, 0);
  EXPECT_EQ(c.Room().Slot(0)->m_nStatus, 16);
  EXPECT_EQ(c.Room().Slot(0)->GetUserId(), kHostUser);
  EXPECT_EQ(h.Room().m_nFilledSlots, 2);
  EXPECT_EQ(c.Room().m_nFilledSlots, 2);
  ASSERT_TRUE(FramesUntil([&] { return c.pNet->IsInRoom(); }, 20));
}

TEST_F(FacadeTest, UpdateBeforeInitializeDoesNothing) {
  players[0].Use();
  TestFactory f;
  SKelvNetworkSettings s;
  s.pFactory = &f;
  CKelvSteamNetwork2* p = CKelvSteamNetwork2::Create(s);
  ASSERT_NE(p, nullptr);
  p->CreateRoomState();
  p->Update();
  EXPECT_FALSE(p->IsInRoom());
  EXPECT_EQ(p->GetLeaveResult(), 2);
  p->UpdateLeave();
  EXPECT_EQ(p->GetCompatibilityValue(), 0);
  p->Terminate();
  CKelvSteamNetwork2::Destroy(p);
  CKelvNetwork2 base;
  EXPECT_EQ(base.GetSearchResultEntry(0), nullptr);
  EXPECT_FALSE(base.StartLeave());
  EXPECT_EQ(base.GetCreateRoomResult(), 2);
  EXPECT_EQ(base.GetUserIndex(), -1);
}

}  // namespace
