#include <gtest/gtest.h>

#include <cstring>

#include "online/packets/FlowPayloads.h"
#include "online/packets/PacketAuthority.h"
#include "online/packets/PacketCatalogue.h"

using namespace ORV::OnlineGame;

namespace {

// Every packet type has a row whose subject lies inside its payload; the no-types have none; the
// types the link holds to the host are exactly the host's bot, score, rule and join data.
TEST(PacketAuthorityTest, TableCoversEveryType) {
  const int32_t anLink[] = {4, 11, 23, 31, 32, 38, 40, 41, 44, 45, 46, 47, 48, 49, 50, 51};
  for (int32_t nType = -1; nType <= kPacketTypeCount + 1; ++nType) {
    SCOPED_TRACE(nType);
    const SPacketAuthority& a = GetPacketAuthority(nType);
    const uint32_t nSize = GetPacketPayloadSize(nType);
    EXPECT_EQ(a.sender == EPacketSender::kNone, nSize == 0);
    const uint32_t nSubject = a.subject == EPacketSubject::kUnit     ? 2u
                              : a.subject == EPacketSubject::kObject ? 4u
                              : a.subject == EPacketSubject::kMember ? (a.bWideMember ? 4u : 1u)
                                                                     : 0u;
    EXPECT_LE(a.uSubjectOffset + nSubject, nSize);
    if (a.sender == EPacketSender::kOwner) {
      EXPECT_NE(a.subject, EPacketSubject::kNone);
    }
    bool bLink = false;
    for (int32_t n : anLink) bLink = bLink || n == nType;
    EXPECT_EQ(IsHostOnlyPacketType(nType), bLink);
    if (bLink) {
      EXPECT_EQ(a.sender, EPacketSender::kHost);
    }
  }
}

class COwnsOdd final : public IPacketOwnership {
public:
  bool OwnsUnit(const uint8_t* p, int32_t n) const override { return p[0] % 2 == 1 && n == 3; }
  bool OwnsObject(const uint8_t* p, int32_t n) const override { return p[0] % 2 == 1 && n == 3; }
};

struct SCase {
  int32_t nType;
  int32_t nSender;
  uint8_t uSubject;
  bool bAccepted;
};

// A forged sender (not the host, not the owner, not a member) is refused and counted by type.
TEST(PacketAuthorityTest, ForgedSenderIsRefusedAndCounted) {
  const COwnsOdd owners;
  const SCase aCases[] = {
      {23, 0, 0, true},   {23, 3, 0, false},  // scores: the host's alone
      {41, 0, 0, true},   {41, 5, 0, false},  // blend level
      {10, 3, 1, true},   {10, 0, 1, false},  // a forecast of the owner's object, not the host's
      {10, 3, 2, false},                      // nor of another's object
      {1, 3, 1, true},    {1, 4, 1, false},   // a unit's order
      {30, 3, 3, true},   {30, 3, 4, false},  // an aircraft change names its sender
      {22, 7, 0, true},   {22, 16, 0, false},  // events from any member, none from outside
      {12, 0, 0, false},  {60, 0, 0, false},   // no packet type
  };
  ResetRefusedPackets();
  int32_t nRefused = 0;
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.nType * 100 + c.nSender);
    uint8_t ab[4] = {c.uSubject, 0, 0, 0};
    const int32_t nBefore = GetRefusedPacketCount(c.nType);
    EXPECT_EQ(IsPacketSenderAccepted(c.nType, c.nSender, 0, ab, &owners), c.bAccepted);
    if (!c.bAccepted) ++nRefused;
    if (c.nType <= kPacketTypeCount) {
      EXPECT_EQ(GetRefusedPacketCount(c.nType), nBefore + (c.bAccepted ? 0 : 1));
    }
  }
  EXPECT_EQ(GetRefusedPacketTotal(), nRefused);
  // An owner type without the subject or without anyone to ask is refused.
  EXPECT_FALSE(IsPacketSenderAccepted(10, 3, 0, nullptr, &owners));
  EXPECT_FALSE(IsPacketSenderAccepted(10, 3, 0, reinterpret_cast<const uint8_t*>("\1\0\0\0"), nullptr));
  // The flow check reads the same table: a host type from a client is refused on a client.
  uint8_t abPayload[412] = {};
  SFlowSenderView v;
  v.nSender = 2, v.nHost = 0, v.nOwn = 1;
  EXPECT_FALSE(IsFlowPacketAccepted(25, abPayload, GetPacketPayloadSize(25), v));
  v.nSender = 0;
  EXPECT_TRUE(IsFlowPacketAccepted(25, abPayload, GetPacketPayloadSize(25), v));
  ResetRefusedPackets();
  EXPECT_EQ(GetRefusedPacketTotal(), 0);
}

// The one question of the table at both stages: the link holds back only the host's types from
// anyone but the host (uncounted); a receiver that found the subject's controller itself is
// answered by the owner rule.
TEST(PacketAuthorityTest, TheLinkAndAKnownControllerAskTheSameTable) {
  struct SQ {
    int32_t nType;
    int32_t nSender;
    EPacketStage stage;
    int32_t nController;
    bool bAllowed;
  };
  const SQ aCases[] = {
      {11, 0, EPacketStage::kLink, kControllerAsked, true},   // the host's bot states from the host
      {11, 2, EPacketStage::kLink, kControllerAsked, false},  // ... not from a member
      {10, 2, EPacketStage::kLink, kControllerAsked, true},   // a state passes the link
      {10, 40, EPacketStage::kLink, kControllerAsked, true},  // its sender is judged by its receiver
      {10, 40, EPacketStage::kApply, 40, false},              // ... which knows no member 40
      {10, 2, EPacketStage::kApply, 2, true},                 // the mirror's own member
      {10, 0, EPacketStage::kApply, 2, false},                // the host does not fly it
      {10, 2, EPacketStage::kApply, kControllerNone, false},  // this machine's own aircraft
      {23, 0, EPacketStage::kApply, 5, true},                 // a host type ignores the controller
      {23, 5, EPacketStage::kApply, 5, false},
  };
  ResetRefusedPackets();
  for (const SQ& c : aCases) {
    SCOPED_TRACE(c.nType * 100 + c.nSender);
    SPacketSenderQuestion q;
    q.nType = c.nType, q.nSender = c.nSender, q.nHost = 0, q.stage = c.stage, q.nController = c.nController;
    EXPECT_EQ(IsPacketSenderAllowed(q), c.bAllowed);
  }
  EXPECT_EQ(GetRefusedPacketTotal(), 0);
  // The receivers' question counts a refusal by type.
  SPacketSenderQuestion q;
  q.nType = 10, q.nSender = 0, q.nHost = 0, q.nController = 2;
  EXPECT_FALSE(IsPacketSenderAccepted(q));
  EXPECT_EQ(GetRefusedPacketCount(10), 1);
  ResetRefusedPackets();
}

}  // namespace
