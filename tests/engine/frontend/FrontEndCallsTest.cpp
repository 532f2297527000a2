// The engine front end's system calls without a device: memory configuration and kinds, the
// value ring and render flags with the override, text conversion, timer arithmetic, the grouped
// parameter block with its cursor, and the proximity tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/RelOffset.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxGroupedBlock.h"
#include "engine/frontend/QxMemory.h"
#include "engine/frontend/QxSystemCalls.h"
#include "engine/system/QxTextUtf.h"

namespace {

// Records what the engine asks of its allocator; blocks come from the C runtime.
class RecordingAllocator final : public qxOrvCustomMemory {
public:
  void Initialize(uint32_t nSize) override { m_nInitialized = nSize; }
  void Finalize() override { ++m_nFinalized; }
  void* Allocate(size_t nSize, size_t nAlignment) override {
    void* p = std::aligned_alloc(nAlignment < 16 ? 16 : nAlignment, (nSize + 127) & ~size_t{127});
    m_blocks.push_back(p);
    return p;
  }
  void Free(void* p) override {
    for (auto& b : m_blocks)
      if (b == p) b = nullptr;
    std::free(p);
  }
  int32_t Contains(void* p) override {
    for (void* b : m_blocks)
      if (b && b == p) return 1;
    return 0;
  }
  uint64_t GetFreeSize() override { return 12345; }
  void Reserved() override {}
  uint32_t m_nInitialized = 0;
  int m_nFinalized = 0;
  std::vector<void*> m_blocks;
};

class FrontEndCallsTest : public ::testing::Test {
protected:
  void SetUp() override {
    QxMemSetAllocator(0, &m_allocator);
    QxMemoryConfig config{{0x100000, 0, 0, 0, 0, 0}};
    QxMemConfigure(&config);
  }
  void TearDown() override {
    QxDrawFreeValueRing();
    QxDrawResetFlagOverride();
    QxMemShutdown();
    QxMemSetAllocator(0, nullptr);
  }
  RecordingAllocator m_allocator;
};

TEST_F(FrontEndCallsTest, ZeroConfigurationWordsTakeTheDefaults) {
  QxMemShutdown();
  QxMemoryConfig config{{0, 0, 0, 0x8000, 0x400000, 0x80}};
  QxMemConfigure(&config);
  const QxMemoryConfig* p = QxSystemGetMemoryConfig();
  EXPECT_EQ(p->anWord[0], 0xA000000u);
  EXPECT_EQ(p->anWord[1], 0xE000000u);
  EXPECT_EQ(p->anWord[2], 0xF00000u);  // the dynamic vertex buffer's size at engine start
  EXPECT_EQ(p->anWord[3], 0x8000u);
  // The main heap starts through the installed allocator with word 0.
  EXPECT_EQ(m_allocator.m_nInitialized, 0xA000000u);
  QxMemShutdown();
  EXPECT_EQ(m_allocator.m_nFinalized, 2);
}

TEST_F(FrontEndCallsTest, MemoryKindsAndFree) {
  void* p = QxMemAlloc(0, 16, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  EXPECT_EQ(m_allocator.Contains(p), 1);
  EXPECT_FALSE(QxMemIsPhysical(p));
  QxMemFree(p);
  EXPECT_EQ(m_allocator.Contains(p), 0);
  for (uint32_t nKind : {1u, 2u, 3u}) EXPECT_EQ(QxMemAlloc(nKind, 16, 64), nullptr) << nKind;
  int nOther = 0;
  QxMemFree(&nOther);  // not the main heap's: ignored
  EXPECT_EQ(QxMemGetFreeSize(0), 12345u);
  EXPECT_EQ(QxMemGetFreeSize(1), 0u);
}

TEST_F(FrontEndCallsTest, TwoFlipsBringTheCursorBack) {
  ASSERT_EQ(QxDrawInitValueRing(4096), 1);
  const uint8_t* pHalf0 = QxDrawGetValueRingBase(0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pHalf0) % 128, 0u);
  EXPECT_EQ(QxDrawGetValueRingBase(1), pHalf0 + 4096);
  EXPECT_EQ(QxDrawGetValueRingCursor(), pHalf0);
  QxDrawPushRenderFlags(7, 0, 0.0f);  // kind 0: nothing queued, the value still taken
  EXPECT_EQ(QxDrawGetValueRingCursor(), pHalf0 + 4);
  QxDrawFlipValueRing();
  EXPECT_EQ(QxDrawGetValueRingHalf(), 1u);
  EXPECT_EQ(QxDrawGetValueRingCursor(), pHalf0 + 4096);
  QxDrawFlipValueRing();
  EXPECT_EQ(QxDrawGetValueRingHalf(), 0u);
  EXPECT_EQ(QxDrawGetValueRingCursor(), pHalf0);
}

TEST_F(FrontEndCallsTest, APushPastTheHalfKeepsThePreviousValue) {
  ASSERT_EQ(QxDrawInitValueRing(4096), 1);
  for (int i = 0; i < 1024; ++i) QxDrawPushRenderFlags(i, 0, 0.0f);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), 1023);
  const uint8_t* pFull = QxDrawGetValueRingCursor();
  EXPECT_EQ(pFull, QxDrawGetValueRingBase(0) + 4096);
  EXPECT_EQ(QxDrawPushRenderFlags(5000, 2, 0.0f), 0);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), 1023);
  EXPECT_EQ(QxDrawGetValueRingCursor(), pFull);
  // The other half takes pushes again.
  QxDrawFlipValueRing();
  QxDrawPushRenderFlags(5000, 0, 0.0f);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), 5000);
  // Without a ring nothing is taken.
  QxDrawFreeValueRing();
  EXPECT_EQ(QxDrawPushRenderFlags(6, 0, 0.0f), 0);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), 5000);
}

TEST_F(FrontEndCallsTest, ResetPushesNoneAndClearsTheOverride) {
  ASSERT_EQ(QxDrawInitValueRing(4096), 1);
  QxDrawPushRenderFlags(0x20000001, 0, 0.0f);
  EXPECT_EQ(QxDrawHasRenderFlags(), 1);
  QxDrawSetForcedFlags(0x800);
  QxDrawSetFlagMask(0xF);
  EXPECT_EQ(QxDrawResetRenderFlags(0, 0.0f), 0);
  EXPECT_EQ(QxDrawHasRenderFlags(), 0);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), -1);
  EXPECT_EQ(QxDrawGetForcedFlags(), 0u);
  EXPECT_EQ(QxDrawGetFlagMask(), 0u);
}

TEST_F(FrontEndCallsTest, FlagOverride) {
  struct Case {
    uint32_t nForced, nMask, nMaterial, nExpected;
  };
  const Case cases[] = {
      {0x800, 0, 0x20000800, 0x20010800},  // low nibble 0: 0x600 cleared, 0x10000 set
      {0x800, 0, 0x20000001, 0x20000001},  // 0x800 dropped: the material lacks it
      {0x800, 0, 0x00000800, 0x00000800},  // without 0x20000000 unchanged
      {0x200, 0, 0x20000003, 0x20000003},  // 0x200 of the forced value is cleared
      {0x4, 0x3, 0x20000603, 0x20000604},  // masked bits come from the forced value
      {0x0, 0xF, 0x20000602, 0x20010000},  // nothing left in the low nibble
  };
  for (const Case& c : cases) {
    QxDrawResetFlagOverride();
    QxDrawSetForcedFlags(c.nForced);
    QxDrawSetFlagMask(c.nMask);
    EXPECT_EQ(QxDrawApplyFlagOverride(c.nMaterial), c.nExpected) << std::hex << c.nMaterial;
  }
  QxDrawClearForcedFlags(0x4);
  QxDrawClearFlagMask(0x3);
  EXPECT_EQ(QxDrawGetForcedFlags(), 0u);
  EXPECT_EQ(QxDrawGetFlagMask(), 0xCu);
}

TEST(TextConversionTest, Utf16ToUtf8KeepsRoomForTheTerminator) {
  struct Case {
    char16_t unit;
    size_t nOut;
    std::vector<uint8_t> expected;  // bytes written, then the terminator when it fits
  };
  const Case cases[] = {
      {0xFF21, 4, {'A', 0}},
      {0x00E9, 3, {0xC3, 0xA9, 0}},
      {0x00E9, 2, {0}},
      {0x3042, 4, {0xE3, 0x81, 0x82, 0}},
      {0x3042, 3, {0}},
      {u'z', 1, {'z'}},
  };
  for (const Case& c : cases) {
    uint8_t out[8];
    std::memset(out, 0xAA, sizeof(out));
    const size_t n = QxTextUtf16ToUtf8(reinterpret_cast<char*>(out), c.nOut, &c.unit, 2);
    const size_t nChars = c.expected.back() == 0 ? c.expected.size() - 1 : c.expected.size();
    EXPECT_EQ(n, nChars) << std::hex << uint32_t{c.unit};
    EXPECT_EQ(std::vector<uint8_t>(out, out + c.expected.size()), c.expected) << std::hex << uint32_t{c.unit};
    EXPECT_EQ(out[c.nOut < 8 ? c.nOut : 7], 0xAA);  // nothing past the destination
  }
}

TEST(TextConversionTest, Utf8ToUtf16StopsAtBadSequencesAndTerminates) {
  struct Case {
    const char* pIn;
    size_t nIn;
    std::vector<char16_t> expected;
  };
  const Case cases[] = {
      {"a\xF0\x9F\x98\x80z", 6, {u'a', 0}},  // four-byte sequence
      {"a\x80z", 3, {u'a', 0}},              // lone continuation byte
      {"\xC3\xA9\xE3\x81\x82", 5, {0xE9, 0x3042, 0}},
      {"\xE3\x81", 2, {0}},  // truncated by the source size
  };
  for (const Case& c : cases) {
    char16_t out[8];
    std::memset(out, 0xAA, sizeof(out));
    const size_t n = QxTextUtf8ToUtf16(out, sizeof(out), c.pIn, c.nIn);
    EXPECT_EQ(n, (c.expected.size() - 1) * 2) << c.pIn;
    EXPECT_EQ(std::vector<char16_t>(out, out + c.expected.size()), c.expected) << c.pIn;
  }
  // A unit that does not fit is not written, nor a terminator without room.
  char16_t two[2] = {1, 1};
  EXPECT_EQ(QxTextUtf8ToUtf16(two, 3, "ab", 2), 2u);
  EXPECT_EQ(two[0], u'a');
  EXPECT_EQ(two[1], 1);
}

TEST(TimerTest, MicrosecondsAndNanosecondsFromTicks) {
  EXPECT_EQ(QX::System::TicksToMicroseconds(1000, 26000, 10000000), 2500u);
  // A counter below the mark wraps.
  EXPECT_EQ(QX::System::TicksToMicroseconds(~uint64_t{0} - 9999, 15000, 10000000), 2500u);
  EXPECT_EQ(QX::System::TicksToNanoseconds(0, 25000, 10000000), 2500000u);
  // A frequency below 1 MHz has no microsecond divisor.
  EXPECT_EQ(QX::System::TicksToMicroseconds(0, 25000, 999999), 0u);
  EXPECT_EQ(QX::System::TicksToNanoseconds(0, 25000, 0), 0u);
  EXPECT_NE(QxSystemInitTimer(), 0);
  EXPECT_GT(QxSystemGetTimerFrequency(), 0.0);
  QxSystemStartTimer();
  EXPECT_LT(QxSystemGetElapsedTicks(), uint64_t{1} << 62);
  float fRate = 0.0f;
  EXPECT_EQ(QX::System::GetRefreshRate(&fRate), 0);
  EXPECT_EQ(fRate, 60.0f);
}

// A grouped block: two groups; group 0 has entry A and an empty slot, group 1 entry B.
// Header 0..12, group table 16, groups 24 and 32, entry tables 40 and 48, A 56, B 96, data 128.
std::vector<uint8_t> MakeBlock(uint16_t nVersion = 3) {
  std::vector<uint8_t> b(160, 0);
  auto w32 = [&](size_t at, uint32_t v) { ORV::RelWriteU32(&b[at], v); };
  auto w16 = [&](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  w32(0, 16);
  w16(4, 2);
  w16(10, nVersion);
  w32(16, 24);
  w32(20, 32);
  w32(24, 40);
  w16(28, 2);
  w32(32, 48);
  w16(36, 1);
  w32(40, 56);
  w32(44, 0);
  w32(48, 96);
  w32(56 + 4, 72);   // A + 72 = 128
  w32(56 + 12, 76);  // 132
  w32(56 + 28, 80);  // 136
  w32(96 + 4, 40);   // 136
  w32(96 + 24, 48);  // 144
  for (size_t i = 128; i < 160; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

class GroupedBlockTest : public ::testing::Test {
protected:
  void TearDown() override { SetGroupedBlock(nullptr, 0); }
  const uint8_t* Select(uint32_t g, uint32_t e) {
    SelectGroup(g);
    SelectEntry(e);
    return GetSelectedEntry();
  }
};

TEST_F(GroupedBlockTest, FixedUpBlockResolvesThroughTheCursor) {
  EXPECT_EQ(GetSelectedEntry(), nullptr);  // no block yet
  std::vector<uint8_t> b = MakeBlock();
  ASSERT_TRUE(FixUpGroupedBlock(b.data(), b.size()));
  EXPECT_EQ(b[12] & 0x80, 0x80);
  // The block moves: every offset is relative to its own word.
  std::vector<uint8_t> moved(b);
  SetGroupedBlock(moved.data(), moved.size());
  const uint8_t* p = moved.data();
  EXPECT_EQ(Select(0, 0), p + 56);
  EXPECT_EQ(GetEntryField(p + 56, 4), p + 128);
  EXPECT_EQ(GetEntryField(p + 56, 12), p + 132);
  EXPECT_EQ(GetEntryField(p + 56, 24), nullptr);  // absent
  EXPECT_EQ(GetEntryField(p + 56, 28), p + 136);
  EXPECT_EQ(GetEntryField(p + 56, 8), nullptr);  // not an offset field
  EXPECT_EQ(Select(0, 1), nullptr);              // an empty slot
  EXPECT_EQ(Select(1, 0), p + 96);
  EXPECT_EQ(GetEntryField(p + 96, 24), p + 144);
  EXPECT_EQ(Select(1, 1), nullptr);
  EXPECT_EQ(Select(2, 0), nullptr);
  EXPECT_EQ(moved[6], 2);  // the selections live in the block
}

TEST_F(GroupedBlockTest, SecondFixUpAndOldVersionsChangeNothing) {
  std::vector<uint8_t> b = MakeBlock();
  ASSERT_TRUE(FixUpGroupedBlock(b.data(), b.size()));
  const std::vector<uint8_t> once(b);
  EXPECT_TRUE(FixUpGroupedBlock(b.data(), b.size()));
  EXPECT_EQ(b, once);
  std::vector<uint8_t> old = MakeBlock(2);
  const std::vector<uint8_t> original(old);
  EXPECT_FALSE(FixUpGroupedBlock(old.data(), old.size()));
  EXPECT_EQ(old, original);
  // Not fixed up: the cursor hands out nothing.
  SetGroupedBlock(old.data(), old.size());
  EXPECT_EQ(Select(0, 0), nullptr);
}

TEST_F(GroupedBlockTest, AnEntryNamedTwiceIsFixedOnce) {
  std::vector<uint8_t> b = MakeBlock();
  ORV::RelWriteU32(&b[44], 56);  // group 0's second slot names entry A too
  ASSERT_TRUE(FixUpGroupedBlock(b.data(), b.size()));
  SetGroupedBlock(b.data(), b.size());
  EXPECT_EQ(Select(0, 1), b.data() + 56);
  EXPECT_EQ(GetEntryField(Select(0, 0), 4), b.data() + 128);
}

TEST_F(GroupedBlockTest, BadBlocksAreRefusedUntouched) {
  struct Case {
    const char* pName;
    size_t nAt;  // a 32-bit word to overwrite (or ~0 for none)
    uint32_t nValue;
    size_t nSize;
  };
  const Case cases[] = {
      {"group table past the end", 0, 158, 160},
      {"group table over the header", 0, 8, 160},
      {"group past the end", 20, 156, 160},
      {"entry table over the group table", 24, 16, 160},
      {"entry past the end", 48, 140, 160},
      {"entries overlap", 48, 60, 160},
      {"entry field past the end", 56 + 28, 104, 160},
      {"block cut short", ~size_t{0}, 0, 130},
      {"header only", ~size_t{0}, 0, 13},
      {"shorter than the header", ~size_t{0}, 0, 12},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = MakeBlock();
    if (c.nAt != ~size_t{0}) ORV::RelWriteU32(&b[c.nAt], c.nValue);
    const std::vector<uint8_t> original(b);
    EXPECT_FALSE(FixUpGroupedBlock(b.data(), c.nSize)) << c.pName;
    EXPECT_EQ(b, original) << c.pName;
  }
  // A group count the table cannot hold.
  std::vector<uint8_t> b = MakeBlock();
  b[4] = 0xFF;
  const std::vector<uint8_t> original(b);
  EXPECT_FALSE(FixUpGroupedBlock(b.data(), b.size()));
  EXPECT_EQ(b, original);
}

TEST(ProximityTest, VertexNearTriangleByKind) {
  // Three 80-byte vertices; vertex 2 lies within 0.01 of vertex 0.
  std::vector<float> v(60, 0.0f);
  v[20] = 5.0f;
  v[40] = 0.005f;
  const uint16_t triangles[3] = {0, 1, 0};
  EXPECT_TRUE(IsVertexNearTriangle(triangles, 1, 0, 2, v.data(), 3, 0x12, 0.01f));
  EXPECT_FALSE(IsVertexNearTriangle(triangles, 1, 0, 2, v.data(), 3, 0x12, 0.001f));
  EXPECT_FALSE(IsVertexNearTriangle(triangles, 1, 0, 2, v.data(), 3, 4, 0.01f));  // unknown kind
  EXPECT_FALSE(IsVertexNearTriangle(triangles, 1, 1, 2, v.data(), 3, 2, 0.01f));  // no such triangle
  EXPECT_FALSE(IsNearTriangle80(v.data(), 3, 3, 0, 1, 2, 0.01f));                 // no such vertex
}

}  // namespace
