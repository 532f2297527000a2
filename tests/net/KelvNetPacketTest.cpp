/*
 * Checks the wire format of the base packet and of the Steam packet, which puts a two-byte frame
 * length in front of the same layout. Build writes header, payload and checksum into the packet's
 * buffer, and Parse accepts bytes only if size, checksum and stated payload length agree. Several
 * tests alter built bytes and then recompute the checksum, so that the check under test is the one
 * that decides. The rest covers sequence numbers, copies, defaults and the live object counts.
 */
#include "net/KelvNetPacket.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/KelvNetUtil.h"

namespace {

using KELV::CKelvNetPacket;
using KELV::CKelvSteamNetPacket;

// Takes a copy, so a test can alter the bytes or build the packet again without one affecting the
// other.
std::vector<uint8_t> Bytes(const CKelvNetPacket& p) { return {p.GetBytes(), p.GetBytes() + p.GetByteCount()}; }

TEST(KelvNetPacketTest, CrcIsTheMsbFirstVariant) {
  const uint8_t ab[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(KELV::KelvCrc32Msb(ab, sizeof(ab)), 0xFC891918u);  // CRC-32/BZIP2 check value
  CKelvNetPacket p;
  EXPECT_EQ(p.ComputeCrc(ab, sizeof(ab)), 0xFC891918u);
  // Byte order 1 switches the packet to the reflected CRC-32 that zlib computes; the default is
  // the most-significant-bit-first form.
  p.m_nByteOrder = 1;
  EXPECT_EQ(p.ComputeCrc(ab, sizeof(ab)), uint32_t(crc32(0, ab, sizeof(ab))));
}

TEST(KelvNetPacketTest, EmptyPacketIs27BytesBigEndian) {
  CKelvNetPacket p;
  ASSERT_TRUE(p.Build(0, 3, 1, 0x1234, 0x5678, 9, 255, nullptr, 0, 0));
  const auto b = Bytes(p);
  ASSERT_EQ(b.size(), 27u);
  // The base packet size leaves out the 4 checksum bytes: 27 - 4 = 23. The checksum covers those
  // same 23 bytes and is stored high byte first.
  EXPECT_EQ(p.GetPacketSize(), 23);
  const uint32_t nCrc = uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  EXPECT_EQ(nCrc, KELV::KelvCrc32Msb(b.data() + 4, 23));
  EXPECT_EQ(b[10], 0); EXPECT_EQ(b[13], 1);  // reserved word 1
  EXPECT_EQ(b[14], 3); EXPECT_EQ(b[15], 1);
  EXPECT_EQ(b[16], 0x12); EXPECT_EQ(b[17], 0x34);
  EXPECT_EQ(b[18], 0x56); EXPECT_EQ(b[19], 0x78);
  EXPECT_EQ(b[20], 9); EXPECT_EQ(b[21], 0); EXPECT_EQ(b[22], 255);
}

TEST(KelvNetPacketTest, ParseRestoresTheFields) {
  const uint8_t ab[5] = {1, 2, 3, 4, 5};
  CKelvNetPacket p;
  ASSERT_TRUE(p.Build(7, 4, 2, 3, 4, 14, 0x1FF, ab, 5, 1));
  CKelvNetPacket q;
  ASSERT_TRUE(q.Parse(p.GetBytes(), p.GetByteCount()));
  EXPECT_EQ(q.GetKind(), 7);
  EXPECT_EQ(q.GetSequence(), p.GetSequence());
  EXPECT_EQ(q.GetCommand(), 4);
  EXPECT_EQ(q.GetPhase(), 2);
  EXPECT_EQ(q.GetSubjectNodeId(), 3);
  EXPECT_EQ(q.GetLinkNodeId(), 4);
  EXPECT_EQ(q.GetDataType(), 14);
  EXPECT_EQ(q.GetParam(), 0xFF);  // low byte only
  ASSERT_EQ(q.GetPayloadLength(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(q.GetPayload(), q.GetPayload() + 5), std::vector<uint8_t>(ab, ab + 5));
}

TEST(KelvNetPacketTest, ConsecutiveBuildsAndCopiesTakeNewSequenceNumbers) {
  CKelvNetPacket a, b;
  a.Build(0, 3, 1, 0, 0, 4, 0, "x", 1, 1);
  b.Build(0, 3, 1, 0, 0, 4, 0, "x", 1, 1);
  // Different packet objects draw from one running counter. The two builds are otherwise equal, so
  // the sequence number alone makes their checksums differ.
  EXPECT_EQ(b.GetSequence(), a.GetSequence() + 1);
  const auto ba = Bytes(a), bb = Bytes(b);
  EXPECT_NE(std::vector<uint8_t>(ba.begin(), ba.begin() + 4), std::vector<uint8_t>(bb.begin(), bb.begin() + 4));
  CKelvNetPacket r;
  ASSERT_TRUE(r.Parse(b.GetBytes(), b.GetByteCount()));
  // The copy constructor makes a new packet to send: same payload, fresh sequence number. NewKept,
  // tested further down, is the way to keep the received number.
  CKelvNetPacket c(r);
  EXPECT_NE(c.GetSequence(), r.GetSequence());
  EXPECT_EQ(c.GetPayloadLength(), 1u);
  EXPECT_EQ(c.GetPayload()[0], 'x');
}

TEST(KelvNetPacketTest, SizeLimits) {
  std::vector<uint8_t> payload(2000, 0xAB);
  struct Case { uint32_t nLength; bool bSteam; bool bOk; };
  // Both kinds stop at 1999 bytes in all. The base header takes 27, which leaves 1972 for the
  // payload; the Steam header takes 29, which leaves 1970.
  for (const Case& c : {Case{1972, false, true}, Case{1973, false, false}, Case{1990, false, false},
                        Case{1970, true, true}, Case{1971, true, false}, Case{2000, true, false}}) {
    if (c.bSteam) {
      CKelvSteamNetPacket p;
      EXPECT_EQ(p.Build(0, 3, 1, 0, 0, 4, 0, payload.data(), c.nLength, 1), c.bOk) << c.nLength;
      if (c.bOk) EXPECT_EQ(p.GetByteCount(), 1999);
    } else {
      CKelvNetPacket p;
      EXPECT_EQ(p.Build(0, 3, 1, 0, 0, 4, 0, payload.data(), c.nLength, 1), c.bOk) << c.nLength;
      if (c.bOk) EXPECT_EQ(p.GetByteCount(), 1999);
    }
  }
}

TEST(KelvNetPacketTest, SteamFrameLength) {
  CKelvSteamNetPacket p;
  ASSERT_TRUE(p.Build(0, 3, 1, 0, 0, 3, 0, "abcd", 4, 1));
  auto b = Bytes(p);
  ASSERT_EQ(b.size(), 33u);
  // The frame length is stored low byte first and does not count its own two bytes: 33 - 2 = 31.
  EXPECT_EQ(b[0] | b[1] << 8, 31);
  EXPECT_EQ(p.GetPacketSize(), 33);
  // With data type 8 the frame length is 0, though the payload and the stream flag are the same as
  // before.
  ASSERT_TRUE(p.Build(0, 3, 1, 0, 0, 8, 0, "abcd", 4, 1));
  b = Bytes(p);
  EXPECT_EQ(b[0] | b[1] << 8, 0);
  // The frame length is outside the CRC: changing it still parses.
  b[0] = 0x55;
  CKelvSteamNetPacket q;
  ASSERT_TRUE(q.Parse(b.data(), int32_t(b.size())));
  EXPECT_EQ(q.GetFrameLength(), 0x55);
  EXPECT_EQ(q.GetPayloadLength(), 4u);
}

TEST(KelvNetPacketTest, AnyFlippedBitAfterTheCrcFieldFailsParse) {
  CKelvNetPacket p;
  p.Build(0, 3, 1, 1, 2, 3, 4, "hello", 5, 1);
  CKelvSteamNetPacket s;
  s.Build(0, 3, 1, 1, 2, 3, 4, "hello", 5, 1);
  for (int nSteam = 0; nSteam < 2; ++nSteam) {
    const CKelvNetPacket& src = nSteam ? static_cast<const CKelvNetPacket&>(s) : p;
    auto b = Bytes(src);
    // The flips begin with the checksum field itself. For Steam they start at byte 2, because the
    // two frame length bytes before it are not covered and a change there still parses.
    for (size_t i = nSteam ? 2 : 0; i < b.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        b[i] ^= uint8_t(1 << bit);
        CKelvSteamNetPacket qs;
        CKelvNetPacket qb;
        EXPECT_FALSE(nSteam ? qs.Parse(b.data(), int32_t(b.size())) : qb.Parse(b.data(), int32_t(b.size())))
            << i << ":" << bit;
        // Flipping the same bit again restores the packet, so the next round also tests a single
        // wrong bit.
        b[i] ^= uint8_t(1 << bit);
      }
    }
  }
}

// Recomputes the checksum over all that follows its 4-byte field and stores it high byte first.
// The field starts at 0 in a base packet and at 2 in a Steam packet. It must be called after the
// last change to the bytes.
uint32_t PutCrc(std::vector<uint8_t>& b, size_t nAt) {
  const uint32_t c = KELV::KelvCrc32Msb(b.data() + nAt + 4, b.size() - nAt - 4);
  b[nAt] = uint8_t(c >> 24); b[nAt + 1] = uint8_t(c >> 16); b[nAt + 2] = uint8_t(c >> 8); b[nAt + 3] = uint8_t(c);
  return c;
}

TEST(KelvNetPacketTest, ParseLengthChecks) {
  // Too short, too long.
  std::vector<uint8_t> b(22, 0);
  CKelvNetPacket p;
  EXPECT_FALSE(p.Parse(b.data(), 22));
  b.assign(2001, 0);
  // The checksum is made valid, so the length of 2001 is what gets the packet refused.
  PutCrc(b, 0);
  EXPECT_FALSE(p.Parse(b.data(), 2001));
  CKelvSteamNetPacket s;
  b.assign(24, 0);
  PutCrc(b, 2);
  EXPECT_FALSE(s.Parse(b.data(), 24));
  // 23 bytes (Steam 25) pass; the missing fields read as zero.
  b.assign(23, 0);
  b[14] = 9;
  PutCrc(b, 0);
  ASSERT_TRUE(p.Parse(b.data(), 23));
  EXPECT_EQ(p.GetCommand(), 9);
  EXPECT_EQ(p.GetPayloadLength(), 0u);
  EXPECT_EQ(p.GetParam(), 0);
  b.assign(25, 0);
  PutCrc(b, 2);
  EXPECT_TRUE(s.Parse(b.data(), 25));
}

// Bytes read into the packet's own buffer parse where they lie, as bytes from outside do; a
// short packet after a long one still reads the header fields it lacks as zero.
TEST(KelvNetPacketTest, BytesParsedInPlaceReadAsFromOutside) {
  // The longest Steam payload, all 0xFF, leaves non-zero bytes through the whole buffer, so a
  // field read from stale data would not come out as zero.
  const std::vector<uint8_t> payload(1970, 0xFF);
  CKelvSteamNetPacket long_;
  ASSERT_TRUE(long_.Build(0xFFFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, payload.data(), 1970, 1));
  const std::vector<uint8_t> fill = Bytes(long_);
  for (const int32_t nLength : {25, 26, 28, 29, 30, 64}) {
    std::vector<uint8_t> b(size_t(nLength), 0);
    for (int32_t i = 6; i < nLength; ++i) b[size_t(i)] = uint8_t(i == 28 ? 1 : i == 26 || i == 27 ? 0 : 7 + i);
    PutCrc(b, 2);
    CKelvSteamNetPacket fresh, reused;
    const bool bFresh = fresh.Parse(b.data(), nLength);
    // Parsing the long packet first fills the buffer that the short one then overwrites in part.
    ASSERT_TRUE(reused.Parse(fill.data(), int32_t(fill.size())));
    std::memcpy(reused.GetReceiveBuffer(), b.data(), b.size());
    // In-place parsing must reach the same verdict as parsing from outside, also where that
    // verdict is a refusal. The fields are compared only after both have accepted.
    ASSERT_EQ(reused.Parse(reused.GetReceiveBuffer(), nLength), bFresh) << nLength;
    if (!bFresh) continue;
    EXPECT_EQ(reused.GetPayloadLength(), fresh.GetPayloadLength()) << nLength;
    EXPECT_EQ(reused.GetParam(), fresh.GetParam()) << nLength;
    EXPECT_EQ(reused.GetDataType(), fresh.GetDataType()) << nLength;
    EXPECT_EQ(reused.GetFrameLength(), fresh.GetFrameLength()) << nLength;
    EXPECT_EQ(Bytes(reused), Bytes(fresh)) << nLength;
  }
}

// A received packet's kept copy has its fields, sequence number, sender and bytes as they came,
// and its payload in its own buffer.
TEST(KelvNetPacketTest, AKeptCopyIsTheReceivedPacket) {
  CKelvSteamNetPacket sent, received;
  ASSERT_TRUE(sent.Build(7, 3, 2, 0x1234, 0x5678, 14, 9, "state", 5, 0));
  ASSERT_TRUE(received.Parse(sent.GetBytes(), sent.GetByteCount()));
  received.SetSenderNodeId(20001);
  received.SetSource(3);
  // Packets already alive are part of the total, so the test compares against this starting value
  // and not against fixed numbers.
  const int32_t nLive = CKelvNetPacket::LiveCount();
  CKelvNetPacket* k = CKelvNetPacket::NewKept(received);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(CKelvNetPacket::LiveCount(), nLive + 1);
  EXPECT_EQ(Bytes(*k), Bytes(received));
  // Unlike the copy constructor, NewKept takes no new sequence number, which is also why the
  // bytes, checksum included, can match exactly.
  EXPECT_EQ(k->GetSequence(), received.GetSequence());
  EXPECT_EQ(k->GetKind(), 7);
  EXPECT_EQ(k->GetCommand(), 3);
  EXPECT_EQ(k->GetPhase(), 2);
  EXPECT_EQ(k->GetSubjectNodeId(), 0x1234);
  EXPECT_EQ(k->GetLinkNodeId(), 0x5678);
  EXPECT_EQ(k->GetDataType(), 14);
  EXPECT_EQ(k->GetParam(), 9);
  EXPECT_EQ(k->GetStreamFlag(), received.GetStreamFlag());
  EXPECT_EQ(k->GetSenderNodeId(), 20001);
  EXPECT_EQ(k->GetSource(), 3);
  ASSERT_EQ(k->GetPayloadLength(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(k->GetPayload()), 5), "state");
  // The payload pointer must lie inside the copy's own bytes. If it still pointed into the
  // received packet, resetting or reusing that packet would change the kept data.
  EXPECT_TRUE(k->GetPayload() >= k->GetBytes() && k->GetPayload() + 5 <= k->GetBytes() + k->GetByteCount());
  received.Reset();  // the copy keeps nothing of the packet it came from
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(k->GetPayload()), 5), "state");
  delete k;
  EXPECT_EQ(CKelvNetPacket::LiveCount(), nLive);
}

// Packets are counted by the thread that makes or frees them: the sum holds a packet made on a
// thread that has ended and freed on another.
TEST(KelvNetPacketTest, LiveCountsHoldAcrossThreads) {
  const int32_t nLive = CKelvNetPacket::LiveCount();
  const int32_t nSteam = CKelvSteamNetPacket::LiveCount();
  CKelvNetPacket* p = nullptr;
  // The join comes at once, so the thread that made the packet has ended before the counts are
  // read. Its share of the sum must outlive it.
  std::thread([&p] { p = CKelvSteamNetPacket::NewReceiving(); }).join();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CKelvNetPacket::LiveCount(), nLive + 1);
  // A Steam packet counts in both totals, as a packet and as a Steam packet.
  EXPECT_EQ(CKelvSteamNetPacket::LiveCount(), nSteam + 1);
  std::thread([p] { delete p; }).join();
  EXPECT_EQ(CKelvNetPacket::LiveCount(), nLive);
  EXPECT_EQ(CKelvSteamNetPacket::LiveCount(), nSteam);
}

TEST(KelvNetPacketTest, ParseRefusesAPayloadPastTheReceivedBytes) {
  CKelvNetPacket p;
  p.Build(0, 3, 1, 0, 0, 3, 0, "abc", 3, 1);
  auto b = Bytes(p);
  // Byte 26 is the low byte of the payload length. The checksum is renewed after this and each
  // later change, so the stated length alone decides the outcome.
  b[26] = 4;  // states 4 payload bytes; 3 arrived
  PutCrc(b, 0);
  CKelvNetPacket q;
  EXPECT_FALSE(q.Parse(b.data(), int32_t(b.size())));
  // With the high byte set the stated length is 0xFF000004, far more than the 3 bytes that
  // arrived.
  b[23] = 0xFF;  // a huge stated length
  PutCrc(b, 0);
  EXPECT_FALSE(q.Parse(b.data(), int32_t(b.size())));
  b[23] = 0; b[26] = 2;  // fewer than arrived is fine
  PutCrc(b, 0);
  EXPECT_TRUE(q.Parse(b.data(), int32_t(b.size())));
  EXPECT_EQ(q.GetPayloadLength(), 2u);
}

TEST(KelvNetPacketTest, ResetDefaults) {
  CKelvSteamNetPacket p;
  // Building with other values first makes the defaults visible. Reset does not simply clear to
  // zero: command, phase, data type and stream flag get set values, and both node ids become
  // 0xFFFF.
  p.Build(1, 2, 2, 3, 4, 5, 6, "z", 1, 0);
  p.Reset();
  EXPECT_EQ(p.GetKind(), 0);
  EXPECT_EQ(p.GetSequence(), 1u);
  EXPECT_EQ(p.GetReserved(), 1u);
  EXPECT_EQ(p.GetCommand(), 3);
  EXPECT_EQ(p.GetPhase(), 1);
  EXPECT_EQ(p.GetSubjectNodeId(), 0xFFFF);
  EXPECT_EQ(p.GetLinkNodeId(), 0xFFFF);
  EXPECT_EQ(p.GetDataType(), 4);
  EXPECT_EQ(p.GetStreamFlag(), 1);
  EXPECT_EQ(p.GetFrameLength(), 0);
  EXPECT_EQ(p.GetByteCount(), 0);
}

TEST(KelvNetPacketTest, InterfaceFactory) {
  // The 16-bit id 0xFFFF is refused and gives null, while 0xFFFE is accepted and reads back as the
  // signed value -2.
  EXPECT_EQ(KELV::CKelvNetPacketInterfaceFactory::Create(0xFFFF), nullptr);
  const int32_t nLive = KELV::CKelvNetPacketInterface::LiveCount();
  KELV::CKelvNetPacketInterface* p = KELV::CKelvNetPacketInterfaceFactory::Create(0xFFFE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNodeId(), -2);  // sign-extended
  EXPECT_EQ(KELV::CKelvNetPacketInterface::LiveCount(), nLive + 1);
  // Objects from Create go back through Destroy, which brings the live count down to where it
  // started.
  KELV::CKelvNetPacketInterfaceFactory::Destroy(p);
  EXPECT_EQ(KELV::CKelvNetPacketInterface::LiveCount(), nLive);
}

}  // namespace
