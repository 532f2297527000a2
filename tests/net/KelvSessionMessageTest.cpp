// Session messages: the record format, which kinds are handled, who may send what, and the
// room records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelvSessionFixture.h"

using namespace kelvsession;

namespace {

// Lays out a record as 2 bytes of size, 4 bytes of a fixed value, 1 byte of kind and then the
// payload. The size field doesn't count itself, so it holds 4 + 1 + payload: an 8-byte payload
// makes a 15-byte vector whose size field says 13.
std::vector<uint8_t> Record(uint8_t nKind, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> v(7 + payload.size());
  KelvPut16(v.data(), uint16_t(5 + payload.size()));
  KelvPut32(v.data() + 2, 0x11223344u);
  v[6] = nKind;
  std::copy(payload.begin(), payload.end(), v.begin() + 7);
  return v;
}

// A payload that starts with a user id, padded with zeros to nTotal bytes. nTotal must be at least
// 8, since KelvPut64 writes eight bytes whatever the vector holds.
std::vector<uint8_t> Id(uint64_t n, size_t nTotal = 8) {
  std::vector<uint8_t> v(nTotal, 0);
  KelvPut64(v.data(), n);
  return v;
}

// A sender known only by its node id. The core has to find the slot through the node records that
// SetUp fills, where node 2000 + i belongs to slot i.
SKelvMessageSender FromNode(uint16_t n) {
  SKelvMessageSender s;
  s.nNodeId = n;
  s.eSource = EKelvMessageSource::ServerMode;
  return s;
}

class KelvSessionMessageTest : public ::testing::Test {
protected:
  // Creates a real room, which puts the host into slot 0, then writes three joined members
  // straight into slots 1 to 3 without any join exchange. The user id goes into both the user and
  // the node record, because senders are matched by node or platform id while payloads name
  // members by user id. Tests count sends from zero, so nothing here may reach SendToMember.
  void SetUp() override {
    ResetWorld();
    // The pointer is borrowed: host owns the core, and spy dangles once host.Drop() has run.
    spy = host.Make<SpyCore>(kHostUser);
    ASSERT_EQ(CreateRoom(host, 8), 1);
    for (int i = 1; i <= 3; ++i) {
      CKelvSteamRoomMember* m = host->SteamRoom().Slot(i);
      // Status 16 is a joined member. Relays skip lower stages such as 11.
      m->m_nStatus = 16;
      m->User().SetUserId(Joiner(i));
      m->GetNodeRecord()->SetUserId(Joiner(i));
      m->GetNodeRecord()->SetNodeId(uint16_t(2000 + i));
      m->GetNodeRecord()->SetPlatformId(Joiner(i));
    }
  }
  // The core goes first, while its user and the simulated platform still exist. ResetWorld
  // installs the fixture's clock again, so the tick source has to be cleared once more after it or
  // it would stay set for later tests.
  void TearDown() override {
    host.Drop();
    KelvSetTickSource(nullptr);
    ResetWorld();
    KelvSetTickSource(nullptr);
  }
  void Dispatch(const std::vector<uint8_t>& v, const SKelvMessageSender& s) {
    host.Use();
    host->DispatchMessage(v.data(), v.size(), s);
  }
  Machine host;
  SpyCore* spy = nullptr;
};

// Sizes are those of the body, which includes the 5 bytes of value and kind ahead of the payload.
TEST(KelvNetMessageTest, BodySizesByKind) {
  uint8_t p[200] = {};
  KelvPut16(p + 152, 10);
  // Kind 4 has a variable length: 152 bytes, a 2-byte size field and the 10 bytes it announces
  // make 164.
  EXPECT_EQ(CKelvNetMessage::GetBodySize(4, p, sizeof(p)), 5 + 164);
  EXPECT_EQ(CKelvNetMessage::GetBodySize(4, p, 153), -1);  // the size field is cut off
  // Fixed kinds get their size from the kind alone, so a payload length of 0 is enough here: 425
  // is 5 + 420, and 360 is 5 + 355.
  EXPECT_EQ(CKelvNetMessage::GetBodySize(1, p, 0), 425);
  EXPECT_EQ(CKelvNetMessage::GetBodySize(5, p, 0), 360);
  EXPECT_EQ(CKelvNetMessage::GetBodySize(0, p, 0), 5);
  EXPECT_EQ(CKelvNetMessage::GetBodySize(42, p, 0), 101);
  // A number with no payload of its own gives the bare 5. A valid size therefore doesn't mean that
  // the kind is handled.
  EXPECT_EQ(CKelvNetMessage::GetBodySize(200, p, 0), 5);
}

TEST(KelvNetMessageTest, CheckRefusesShortAndMismatchedRecords) {
  std::vector<uint8_t> v = Record(9, Id(7));
  uint8_t k;
  const uint8_t* p;
  int32_t n;
  EXPECT_TRUE(CKelvNetMessage::Check(v.data(), v.size(), &k, &p, &n));
  EXPECT_EQ(k, 9);
  EXPECT_EQ(n, 8);
  // One byte short: the size field still says 13, but only 12 bytes follow it.
  EXPECT_FALSE(CKelvNetMessage::Check(v.data(), v.size() - 1, &k, &p, &n));
  // Here the size field (14) agrees with the vector, so only the comparison with the kind's own
  // 8-byte payload can refuse it.
  std::vector<uint8_t> w = Record(9, Id(7, 9));  // one byte more than the kind holds
  EXPECT_FALSE(CKelvNetMessage::Check(w.data(), w.size(), &k, &p, &n));
  // Six bytes end just before the kind byte at offset 6, so the header itself is incomplete.
  EXPECT_FALSE(CKelvNetMessage::Check(v.data(), 6, &k, &p, &n));
}

// The sender is a joined member, so the kind is the only ground for ignoring these records.
TEST_F(KelvSessionMessageTest, UnhandledKindsChangeNothing) {
  const uint8_t kinds[] = {0, 2, 40, 41, 42, 43, 200, 255};
  for (uint8_t k : kinds) {
    std::vector<uint8_t> payload(size_t(CKelvNetMessage::PayloadSize(k, nullptr, 0) < 0 ? 0 : 0));
    if (k == 40) payload.assign(18, 0);
    if (k == 41) payload.assign(4, 0);
    // Kind 42 has a body of 101 bytes, 5 + 96. With another payload size the record would fail on
    // its length and never test the kind.
    if (k == 42) payload.assign(96, 0);
    Dispatch(Record(k, payload), FromNode(2001));
  }
  EXPECT_EQ(spy->nSent, 0);
  EXPECT_EQ(host->Events().Count(), 0u);
  EXPECT_EQ(host->GameData().Count(), 0u);
}

// The sender (slot 3), the host's own slot 0 and the half-joined slot 5 are all left out, which
// leaves exactly slots 1 and 2. The host also keeps the block in its own game data.
TEST_F(KelvSessionMessageTest, GameBlockReachesEveryOtherJoinedMember) {
  host->SteamRoom().Slot(5)->m_nStatus = 11;  // not joined yet
  host->SteamRoom().Slot(5)->GetNodeRecord()->SetNodeId(2005);
  Dispatch(Record(1, std::vector<uint8_t>(420, 0xAB)), FromNode(2003));
  EXPECT_EQ(host->GameData().Count(), 1u);
  ASSERT_EQ(spy->nSent, 2);
  EXPECT_EQ(spy->sent[0].kind, 1);
  EXPECT_EQ(spy->sent[0].member, 1);
  EXPECT_EQ(spy->sent[1].member, 2);
}

// Node 2001 is slot 1, so naming Joiner(2) speaks for someone else. Leaving for itself clears slot
// 1 and moves the member to the leaving entry of the same index with status 17.
TEST_F(KelvSessionMessageTest, LeaveRoomNamingAnotherMemberFromANonHostIsDropped) {
  Dispatch(Record(35, Id(Joiner(2))), FromNode(2001));
  EXPECT_EQ(host->SteamRoom().Slot(2)->m_nStatus, 16);
  EXPECT_EQ(spy->nSent, 0);
  Dispatch(Record(35, Id(Joiner(1))), FromNode(2001));
  EXPECT_EQ(host->SteamRoom().Slot(1)->m_nStatus, 0);
  EXPECT_EQ(host->SteamRoom().Leaving(1)->m_nStatus, 17);
  // Slots 2 and 3 are both still joined, yet there is one send: kind 36 goes out in a single call,
  // not in one per member as kind 1 does.
  ASSERT_EQ(spy->nSent, 1);
  EXPECT_EQ(spy->sent[0].kind, 36);
  ASSERT_EQ(host->Events().Count(), 1u);
  EXPECT_EQ(host->Events().At(0).nKind, 7);
}

// Each payload names slot 3 while the sender is slot 2. Afterwards the same kind 14 record from
// slot 3 itself is taken, which shows that the records were well formed and only the sender was
// wrong.
TEST_F(KelvSessionMessageTest, KindsNamingAMemberActOnlyForTheSendersOwn) {
  struct Case {
    uint8_t k;
    size_t n;
  };
  const Case cases[] = {{12, 8}, {14, 8}, {19, 12}, {9, 8}};
  for (const Case& c : cases) {
    Dispatch(Record(c.k, Id(Joiner(3), c.n)), FromNode(2002));
    // The cast makes a failure print the kind as a number; a uint8_t would be printed as a
    // character.
    EXPECT_EQ(host->SteamRoom().Slot(3)->m_nStatus, 16) << int(c.k);
    EXPECT_EQ(host->SteamRoom().Slot(3)->m_nPhase, 0) << int(c.k);
    EXPECT_EQ(host->SteamRoom().Slot(3)->m_bTablesRequested, 0) << int(c.k);
  }
  EXPECT_EQ(spy->nSent, 0);
  Dispatch(Record(14, Id(Joiner(3))), FromNode(2003));
  EXPECT_EQ(host->SteamRoom().Slot(3)->m_nPhase, 2);
}

TEST_F(KelvSessionMessageTest, HostOnlyKindsAndTheDatagramChannel) {
  // On the host, a host-to-client kind is never taken.
  Dispatch(Record(37, {0}), FromNode(2001));
  // State 2 is the open room. A kind 37 that took effect would leave 3, as it does on a client.
  EXPECT_EQ(host->SteamRoom().m_nState, 2);
  // The datagram channel takes kinds 3 to 6 only.
  SKelvMessageSender udp;
  // Joiner(1) is a member asking to leave for itself, which is accepted from node 2001 above, so
  // the channel alone decides here.
  udp.nPlatformId = Joiner(1);
  udp.eSource = EKelvMessageSource::Udp;
  Dispatch(Record(35, Id(Joiner(1))), udp);
  EXPECT_EQ(host->SteamRoom().Slot(1)->m_nStatus, 16);
  SKelvMessageSender peer;
  peer.nPlatformId = Joiner(1);
  std::vector<uint8_t> probe(12, 0);
  Dispatch(Record(3, probe), peer);  // a probe off the datagram channel: dropped
  // An accepted probe would have left an answer waiting for Joiner(1).
  EXPECT_EQ(steamsim::P2PWaiting(Joiner(1), 10000), 0u);
}

// Each refused record counts once under its reason and its sender, and changes nothing.
TEST_F(KelvSessionMessageTest, RefusedRecordsAreCountedBySenderAndReason) {
  // A platform id that no slot of the room holds.
  SKelvMessageSender outsider;
  outsider.nPlatformId = 0x0110000100009999ull;
  std::vector<uint8_t> grown = Record(21, Id(Joiner(2), 24));
  // The size field keeps the 29 written for a 24-byte payload, while 30 bytes now follow it; the
  // cut record has 28.
  grown.push_back(0);
  std::vector<uint8_t> cut = Record(21, Id(Joiner(2), 24));
  cut.pop_back();
  struct Case {
    std::vector<uint8_t> record;
    SKelvMessageSender from;
    const char* pszWhy;
  };
  // The last row names the sender's own id and is still refused: naming oneself is not enough
  // without a slot in the room. Kind 23 names nobody, so the same outsider gets a different reason
  // there.
  const Case cases[] = {
      {grown, FromNode(2002), "a record that does not match its length"},
      {cut, FromNode(2002), "a record that does not match its length"},
      {Record(2, {}), FromNode(2002), "an unknown kind"},
      {Record(35, Id(Joiner(1))), outsider, "another machine's user"},
      {Record(35, Id(Joiner(1))), FromNode(2002), "another machine's user"},
      {Record(37, {0}), FromNode(2001), "a host's kind from another machine"},
      {Record(23, {1}), outsider, "a machine outside the room"},
      {Record(14, Id(0x0110000100009999ull)), outsider, "another machine's user"},
  };
  host.Use();
  for (const Case& c : cases) {
    // Differences are compared because several rows share a reason. The total must also rise by
    // just one, so a record can't be counted under two reasons.
    const uint64_t nBefore = KelvNetRefusedCount(c.pszWhy), nAll = KelvNetRefusedCount();
    Dispatch(c.record, c.from);
    host.Use();
    EXPECT_EQ(KelvNetRefusedCount(c.pszWhy), nBefore + 1) << c.pszWhy;
    EXPECT_EQ(KelvNetRefusedCount(), nAll + 1) << c.pszWhy;
  }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(host->SteamRoom().Slot(i)->m_nStatus, 16);
    EXPECT_EQ(host->SteamRoom().Slot(i)->m_nPhase, 0);
    EXPECT_EQ(host->SteamRoom().Slot(i)->m_nReady, 0);
  }
  EXPECT_EQ(host->SteamRoom().m_nState, 2);
  EXPECT_EQ(spy->nSent, 0);
  // A whole record of a member's own is taken and counts nothing.
  const uint64_t nAll = KelvNetRefusedCount();
  Dispatch(Record(14, Id(Joiner(3))), FromNode(2003));
  host.Use();
  EXPECT_EQ(host->SteamRoom().Slot(3)->m_nPhase, 2);
  EXPECT_EQ(KelvNetRefusedCount(), nAll);
}

// The report: a line at the first refusal of a sender and reason and at every power of two; the
// table is bounded, further pairs share its last row.
TEST(KelvNetRefusalTest, ReportedAtPowersOfTwoInABoundedTable) {
  KelvNetResetContexts();
  testing::internal::CaptureStderr();
  // Five refusals print at counts 1, 2 and 4; the third and fifth are counted silently.
  for (int i = 0; i < 5; ++i) KelvNetRefuse(0xABull, 2, "a test reason");
  // Another user starts its own row and so its own first line, although the reason is the same.
  KelvNetRefuse(0xCDull, -1, "a test reason");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "online: refused 1 packets from member 2 user 00000000000000ab (a test reason)\n"
            "online: refused 2 packets from member 2 user 00000000000000ab (a test reason)\n"
            "online: refused 4 packets from member 2 user 00000000000000ab (a test reason)\n"
            "online: refused 1 packets from member -1 user 00000000000000cd (a test reason)\n");
  EXPECT_EQ(KelvNetRefusedCount("a test reason"), 6u);
  // Captured only to keep up to a hundred report lines out of the test output.
  testing::internal::CaptureStderr();
  for (uint64_t n = 0; n < 100; ++n) KelvNetRefuse(0x1000 + n, -1, "another test reason");
  testing::internal::GetCapturedStderr();
  // With the two earlier pairs there are 102 different pairs, more than the table has rows.
  EXPECT_EQ(KelvNetContext().nRefusalRows, SKelvNetContext::kRefusalRows);
  EXPECT_EQ(KelvNetRefusedCount(), 106u);
  // Pairs without a row of their own still count under their reason, and the total stays exact: 6
  // + 100 = 106.
  EXPECT_EQ(KelvNetRefusedCount("another test reason"), 100u);
  KelvNetResetContexts();
  EXPECT_EQ(KelvNetRefusedCount(), 0u);
}

// Kind 23 carries no user id; the slot comes from the sender's node alone. An unknown node
// therefore changes nothing and sends nothing.
TEST_F(KelvSessionMessageTest, ReadyChangeFromTheSendersSlot) {
  Dispatch(Record(23, {1}), FromNode(2002));
  EXPECT_EQ(host->SteamRoom().Slot(2)->m_nReady, 1);
  ASSERT_EQ(host->Events().Count(), 1u);
  EXPECT_EQ(host->Events().At(0).nKind, 3);
  ASSERT_EQ(spy->nSent, 1);
  EXPECT_EQ(spy->sent[0].kind, 24);
  Dispatch(Record(23, {1}), FromNode(2999));  // unknown node
  EXPECT_EQ(spy->nSent, 1);
}

// Slot and leaving entry share an index, so a slot taken again can meet an entry still in use. The
// second removal then does nothing: the entry keeps Joiner(2) and the new member stays joined
// until the entry is released.
TEST_F(KelvSessionMessageTest, RemoveMemberKeepsABusyLeavingEntry) {
  CKelvRoomParam* r = host->Room();
  host->RemoveMember(2);
  ASSERT_EQ(r->GetLeavingMember(2)->m_nStatus, 17);
  r->GetMember(2)->m_nStatus = 16;  // taken again before the entry was released
  r->GetMember(2)->GetUser()->Reset();
  host->SteamRoom().Slot(2)->User().SetUserId(Joiner(9));
  host->RemoveMember(2);
  EXPECT_EQ(r->GetLeavingMember(2)->GetUserId(), Joiner(2));
  EXPECT_EQ(r->GetMember(2)->m_nStatus, 16);
  host->RemoveMember(0);  // the own slot: notification 6
  // Reads the last notification, since the earlier removal may have queued its own.
  EXPECT_EQ(host->Events().At(host->Events().Count() - 1).nKind, 6);
  EXPECT_EQ(r->GetLeavingMember(0)->m_nStatus, 17);
}

TEST(KelvRoomParamTest, SlotsAndUsers) {
  CKelvSteamRoomParam r;
  r.Reset();
  EXPECT_EQ(r.FindFreeMember(), 0);
  // Any status other than 0 makes a slot taken; it need not have reached 16.
  for (int i = 0; i < kRoomSlots; ++i) r.GetMember(i)->m_nStatus = 1;
  EXPECT_EQ(r.FindFreeMember(), -1);
  EXPECT_EQ(r.GetMember(16), nullptr);
  EXPECT_EQ(r.GetMember(-1), nullptr);
  EXPECT_EQ(r.GetLeavingMember(16), nullptr);
  EXPECT_EQ(r.CountMembers(), 16);
  EXPECT_TRUE(r.IsSameUser(r.GetMember(3), r.GetMember(3)));
  // The comparison uses the ids alone, so two unset members count as the same user. Check for an
  // empty slot before relying on it.
  EXPECT_TRUE(r.IsSameUser(r.GetMember(3), r.GetMember(4)));  // both ids zero
  EXPECT_FALSE(r.IsSameUser(r.GetMember(3), nullptr));
  r.m_nOwnIndex = 4;
  r.m_nHostIndex = 2;
  // Reset clears the members but keeps the own and host index, and m_nRoomOption2 goes to 1, not
  // 0.
  r.Reset();
  EXPECT_EQ(r.m_nOwnIndex, 4);
  EXPECT_EQ(r.m_nHostIndex, 2);
  EXPECT_EQ(r.m_nRoomOption2, 1);
}

// The 200-character name must be cut to the buffer, but not before its 128th character. Reset
// leaves m_bLocal at 1, so a cleared user isn't all zeros.
TEST(KelvRoomParamTest, SteamUserNameIsBoundedAndCopied) {
  CKelvSteamUserParam a, b;
  std::string s(200, 'x');
  a.SetName(s.c_str());
  a.SetUserId(42);
  EXPECT_EQ(a.m_szName[127], 'x');
  b.CopyFrom(a);
  EXPECT_EQ(b.GetUserId(), 42u);
  EXPECT_TRUE(b.IsSameUser(a));
  b.Reset();
  EXPECT_EQ(b.GetUserId(), 0u);
  EXPECT_EQ(b.m_szName[0], 0);
  EXPECT_EQ(b.m_bLocal, 1);
}

// The same text goes through both parsers: "12" is 0x12 (18) as an owner id and 12 as a decimal.
// An owner id takes at most 16 hex digits and no sign; a decimal must fit int32_t, so 2147483648
// fails by one. Blanks, a plus sign and trailing characters fail in both.
TEST(KelvLobbyTextTest, NumbersOrAbsent) {
  struct Case {
    const char* psz;
    bool bHex;
    uint64_t nHex;
    bool bDec;
    int32_t nDec;
  };
  const Case cases[] = {
      {"0110000100000201", true, 0x0110000100000201ull, false, 0},
      {"FFFFFFFFFFFFFFFF", true, ~0ull, false, 0},
      {"12", true, 0x12, true, 12},
      {"-5", false, 0, true, -5},
      {"", false, 0, false, 0},
      {" 12", false, 0, false, 0},
      {"12x", false, 0, false, 0},
      {"01234567890123456", false, 0, false, 0},
      {"2147483648", true, 0x2147483648ull, false, 0},
      {"-2147483648", false, 0, true, INT32_MIN},
      {"+1", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    uint64_t h = 0;
    int32_t d = 0;
    EXPECT_EQ(KelvParseOwnerId(c.psz, &h), c.bHex) << c.psz;
    if (c.bHex) EXPECT_EQ(h, c.nHex) << c.psz;
    const bool bDec = KelvParseDecimal(c.psz, &d);
    if (c.bDec) {
      EXPECT_TRUE(bDec) << c.psz;
      if (c.nDec != 0) EXPECT_EQ(d, c.nDec) << c.psz;
    } else {
      EXPECT_FALSE(bDec) << c.psz;
    }
  }
}

// From the top, an id holds the universe (two hex digits), the type (one), the instance (five) and
// the account (eight). 0x0110000100000201 is universe 1, type 1, instance 1, account 0x201.
TEST(KelvSteamIdTest, ValidIds) {
  EXPECT_TRUE(CKelvSteamId::IsValid(0x0110000100000201ull));
  EXPECT_FALSE(CKelvSteamId::IsValid(0));
  EXPECT_FALSE(CKelvSteamId::IsValid(0x0110000100000000ull));  // type 1 without an account
  EXPECT_FALSE(CKelvSteamId::IsValid(0x0110000500000001ull));  // type 1, instance 5
  EXPECT_FALSE(CKelvSteamId::IsValid(0x0510000100000001ull));  // universe 5
}

}  // namespace

namespace {

// A client in an active room: slot 0 the host, slot 1 its own.
class KelvClientMessageTest : public ::testing::Test {
protected:
  // The room is filled in by hand, without a host machine or a join. No node ids are set, so
  // senders are recognised by their platform id.
  void SetUp() override {
    ResetWorld();
    client.Make(Joiner(1));
    CKelvSteamRoomParam& r = client->SteamRoom();
    r.m_nState = 2;
    r.m_nOwnIndex = 1;
    r.m_nHostIndex = 0;
    for (int i = 0; i < 2; ++i) {
      CKelvSteamRoomMember* m = r.Slot(i);
      const uint64_t u = i == 0 ? kHostUser : Joiner(1);
      m->m_nStatus = 16;
      m->User().SetUserId(u);
      m->GetNodeRecord()->SetUserId(u);
      m->GetNodeRecord()->SetPlatformId(u);
    }
  }
  void TearDown() override {
    client.Drop();
    KelvSetTickSource(nullptr);
    ResetWorld();
    KelvSetTickSource(nullptr);
  }
  void Dispatch(const std::vector<uint8_t>& v, uint64_t nFrom) {
    SKelvMessageSender s;
    s.nPlatformId = nFrom;
    s.eSource = EKelvMessageSource::Peer;
    client.Use();
    client->DispatchMessage(v.data(), v.size(), s);
  }
  Machine client;
};

// Joiner(2) has no slot here; only the user in the slot at m_nHostIndex may close the room.
// Closing sets state 3 and queues notification 4.
TEST_F(KelvClientMessageTest, RoomClosedOnlyFromTheHost) {
  Dispatch(Record(37, {0}), Joiner(2));
  EXPECT_EQ(client->SteamRoom().m_nState, 2);
  EXPECT_EQ(client->Events().Count(), 0u);
  Dispatch(Record(37, {0}), kHostUser);
  EXPECT_EQ(client->SteamRoom().m_nState, 3);
  ASSERT_EQ(client->Events().Count(), 1u);
  EXPECT_EQ(client->Events().At(0).nKind, 4);
}

TEST_F(KelvClientMessageTest, TimingAnswerWithAnIndexOutOfRangeChangesNothing) {
  // Set before both records, so that the index is the only difference between the ignored answer
  // and the one taken.
  client->SteamRoom().Slot(1)->m_nStartFlags |= 0x4u;
  std::vector<uint8_t> p(5, 0);
  KelvPutFloat(p.data(), 0.25f);
  // The index byte follows the 4-byte float; 5 lies beyond the three samples checked below.
  p[4] = 5;
  Dispatch(Record(31, p), kHostUser);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client->TimingSample(i), 0.0f);
  p[4] = 1;
  Dispatch(Record(31, p), kHostUser);
  EXPECT_EQ(client->TimingSample(1), -0.25f);  // timer 25 not running: 0 minus the echo
}

// The last record repeats kind 38 from the host, which shows that its form was right and the
// sender was the ground for dropping it.
TEST_F(KelvClientMessageTest, HostKindsFromAnotherPeerAreDropped) {
  std::vector<uint8_t> p(109, 0);
  Dispatch(Record(22, p), Joiner(2));
  Dispatch(Record(38, {0}), Joiner(2));
  EXPECT_EQ(client->Events().Count(), 0u);
  Dispatch(Record(38, {0}), kHostUser);
  ASSERT_EQ(client->Events().Count(), 1u);
  EXPECT_EQ(client->Events().At(0).nKind, 8);
}

}  // namespace
