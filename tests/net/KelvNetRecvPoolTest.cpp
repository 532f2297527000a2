#include <gtest/gtest.h>

#include <vector>

#include "net/KelvNetSim.h"

namespace {

using namespace kelvsim;

// A joined host takes one frame's worth of datagrams from one link; the kept packets come in
// the order sent and, once the pool has blocks, from the pool.
TEST(KelvNetRecvPoolTest, AFrameOfDatagramsIsKeptInOrderFromThePoolOnceWarm) {
  Session s(1);
  ASSERT_TRUE(s.JoinAll());
  s.Frames(3);
  const uint16_t nOwn = s.ClientId(0);
  auto sendFrame = [&] {
    for (uint32_t i = 0; i < kRecvKeepPerFrame; ++i) {
      const uint8_t ab[2] = {uint8_t(i), uint8_t(i >> 8)};
      SendRaw(ClientUser(0), kHost, nOwn, false, E_NET_CMD_DATA, 1, nOwn, nOwn, 4, 255, ab, 2);
    }
    steamsim::SetUserId(kHost);
    s.host->RunModule();
  };
  // The first frame warms the pool; the next one must take every kept packet from it.
  sendFrame();
  s.host->PreProc();
  s.host->ClearSessionList();
  const int32_t nPooled = CKelvNetPacket::PooledCount();
  ASSERT_GE(nPooled, int32_t(kRecvKeepPerFrame));
  sendFrame();
  EXPECT_EQ(CKelvNetPacket::PooledCount(), nPooled - int32_t(kRecvKeepPerFrame));
  uint32_t i = 0;
  for (const CKelvNetPacket* p = s.HostModule()->GetRecvList(); p != nullptr; p = p->GetNext(), ++i) {
    ASSERT_EQ(p->GetPayloadLength(), 2u);
    EXPECT_EQ(uint32_t(p->GetPayload()[0] | p->GetPayload()[1] << 8), i);
  }
  EXPECT_EQ(i, kRecvKeepPerFrame);
}

// Appending keeps the order whether the head was popped through the list's own call or by hand,
// and whether packets were linked behind the tail by hand.
TEST(KelvNetRecvPoolTest, AppendingKeepsTheOrderAfterPopsAndLinksByHand) {
  std::vector<CKelvNetPacket*> v;
  for (int i = 0; i < 6; ++i) {
    v.push_back(new CKelvNetPacket());
    v.back()->SetSenderNodeId(uint16_t(i));
  }
  CKelvNetPacket* pList = nullptr;
  CKelvNetPacket::AppendToList(&pList, v[0]);
  CKelvNetPacket::AppendToList(&pList, v[1]);
  v[1]->SetNext(v[2]);  // linked by hand behind the tail
  CKelvNetPacket::AppendToList(&pList, v[3]);
  EXPECT_EQ(CKelvNetPacket::PopListHead(&pList), v[0]);
  CKelvNetPacket::AppendToList(&pList, v[4]);
  pList = pList->GetNext();  // v[1] taken off by hand
  v[1]->SetNext(nullptr);
  CKelvNetPacket::AppendToList(&pList, v[5]);
  std::vector<int> seen;
  while (CKelvNetPacket* p = CKelvNetPacket::PopListHead(&pList)) seen.push_back(p->GetSenderNodeId());
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5}));
  for (CKelvNetPacket* p : v) delete p;
}

}  // namespace
