// Effect-definition, composite-effect and path files: slots, look-ups, the load pass and the
// checks against hostile blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "effector/ColourRamps.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"

using namespace Effector;
using namespace effecttest;

namespace {

// The tables are process-wide and point into the blocks the tests pass in, so they are emptied on
// both sides of a test; otherwise one test's entries would answer the next one's look-ups.
class EffectFilesTest : public ::testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    CBFX::Get().Reset();
    CBCF::Get().Reset();
    CBSO::Get().Reset();
    ColourRamps::Get().Reset();
  }
  // Reads a word of definition i out of the caller's own block. This works because the load writes
  // its results into that block in place and makes no copy.
  static int32_t Row(const std::vector<uint8_t>& b, size_t nEntries, size_t i, size_t at) {
    return ReadI32(b.data() + BfxDefinitionAt(nEntries, i) + at);
  }
};

// The smallest block that loads: entry 0 owns link 0, which names definition 0, all in slot 0.
// Tests damage one field of it at a time.
std::vector<uint8_t> OneEntry(uint32_t key, uint8_t type = 3) {
  return BuildBfx({{key, 0, 1, 1, 0, 0}}, {type}, {{0.0f, 0, 0, 0}});
}

}  // namespace

TEST_F(EffectFilesTest, KeyInSlotsZeroAndTwoResolvesToSlotZero) {
  auto s0 = BuildBfx({{0x11, 0, 1, 1, 0, 0}, {0x22, 0, 1, 1, 0, 0}}, {3}, {{0, 0, 0, 0}});
  auto s1 = OneEntry(0x33);
  auto s2 = BuildBfx({{0x44, 0, 1, 1, 0, 0}, {0x22, 0, 1, 1, 0, 0}}, {3}, {{0, 0, 0, 0}});
  // The builder left slot 0 in the entry and in its link; both have to name slot 1 for a block
  // that goes there.
  s1[32 + 11] = 1;
  s1[32 + 16 + 352 + 7] = 1;
  ASSERT_TRUE(CBFX::Get().Load(s0.data(), s0.size(), 0));
  ASSERT_TRUE(CBFX::Get().Load(s1.data(), s1.size(), 1));
  ASSERT_TRUE(CBFX::Get().Load(s2.data(), s2.size(), 2));
  // Indices are slot * 10000 + entry. Key 0x22 is entry 1 in slots 0 and 2, and the answer 1, not
  // 20001, shows that slot 0 is searched first.
  EXPECT_EQ(CBFX::Get().FindKey(0x22, false), 1);
  EXPECT_EQ(CBFX::Get().FindKey(0x44, false), 20000);
  // With false as the second argument only slots 0 and 2 answer; true is needed to find a key of
  // slot 1.
  EXPECT_EQ(CBFX::Get().FindKey(0x33, false), -1);
  EXPECT_EQ(CBFX::Get().FindKey(0x33, true), 10000);
  EXPECT_EQ(CBFX::Get().FindKeyAnySlot(0x33), 10000);
  EXPECT_EQ(CBFX::Get().FindKeyAnySlot(0x99), -1);
  // Slot 2 marks every entry and link with slot 2, whatever the file said.
  EXPECT_EQ(s2[32 + 11], 2);
  EXPECT_EQ(s2[32 + 16 + 11], 2);
  EXPECT_EQ(ReadI32(s2.data() + 20), 2);
  const uint8_t* e = CBFX::Get().GetEntry(20001);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(CBFX::Get().GetLinkDefinition(e, 0), s2.data() + BfxDefinitionAt(2, 0));
  // The entry has one link, so link 1 is refused, although the index is only one past the end. The
  // same goes for entry 2 of slot 0, which holds entries 0 and 1.
  EXPECT_EQ(CBFX::Get().GetLink(e, 1), nullptr);
  EXPECT_EQ(CBFX::Get().GetEntry(2), nullptr);
  EXPECT_EQ(CBFX::Get().GetEntry(-1), nullptr);
  EXPECT_TRUE(CBFX::Get().Unload(2));
  // A second unload of the same slot reports that there was nothing to remove.
  EXPECT_FALSE(CBFX::Get().Unload(2));
  EXPECT_EQ(CBFX::Get().FindKey(0x44, false), -1);
}

TEST_F(EffectFilesTest, RampRowsRecountFromZeroAfterEveryLoadAndUnload) {
  // Types 1 and 2 take two ramp rows each and types 15 and 16 one, at offsets that differ by type:
  // five rows for this block and one for the next.
  auto a = BuildBfx({{1, 0, 1, 1, 0, 0}}, {1, 15, 2}, {{0, 0, 0, 0}});
  auto b = BuildBfx({{2, 0, 1, 1, 0, 1}}, {16}, {{0, 0, 0, 1}});
  ASSERT_TRUE(CBFX::Get().Load(a.data(), a.size(), 0));
  EXPECT_EQ(Row(a, 1, 0, 296), 0);
  EXPECT_EQ(Row(a, 1, 0, 300), 1);
  EXPECT_EQ(Row(a, 1, 1, 156), 2);
  EXPECT_EQ(Row(a, 1, 2, 256), 3);
  EXPECT_EQ(Row(a, 1, 2, 260), 4);
  ASSERT_TRUE(CBFX::Get().Load(b.data(), b.size(), 1));
  EXPECT_EQ(Row(a, 1, 0, 296), 0);  // counted again from row 0
  // Slot 1 is counted after slot 0, so its single row is 5 and the next free one 6.
  EXPECT_EQ(Row(b, 1, 0, 140), 5);
  EXPECT_EQ(ColourRamps::Get().GetNext(), 6);
  ASSERT_TRUE(CBFX::Get().Unload(0));
  // With slot 0 gone the remaining block is rewritten to start at row 0. Row numbers are thus only
  // good until the next load or unload.
  EXPECT_EQ(Row(b, 1, 0, 140), 0);
}

TEST_F(EffectFilesTest, FlipBookDefinitionsFindTheirPathEntry) {
  auto paths = BuildBso({{0xA0, 2, 3}, {0xB0, 1, 1}});
  // The paths go in first: the definition load looks the path keys up and stores the index it
  // finds.
  ASSERT_TRUE(CBSO::Get().Load(paths.data(), paths.size()));
  EXPECT_EQ(CBSO::Get().FindIndex(0xB0), 1);
  // A return of 0 from FindIndex is ambiguous, entry 0 or no match; FindKey tells the two apart
  // with a null pointer.
  EXPECT_EQ(CBSO::Get().FindIndex(0xC0), 0);  // missing: the first entry's index
  EXPECT_EQ(CBSO::Get().FindKey(0xC0), nullptr);
  EXPECT_EQ(CBSO::Get().GetParticleCount(0), 2);
  ASSERT_NE(CBSO::Get().GetParticle(0, 1), nullptr);
  EXPECT_EQ(ReadF32(CBSO::Get().GetParticle(0, 1)), 1.0f);
  EXPECT_EQ(CBSO::Get().GetParticle(0, 2), nullptr);
  auto d = BuildBfx({{1, 0, 2, 2, 0, 0}}, {29, 29}, {{0, 0, 0, 0}, {0, 1, 0, 0}});
  // Offset 212 holds the path key, 232 receives the index, and 228 is filled with junk to show
  // that the load clears it.
  Put32(&d, BfxDefinitionAt(1, 0) + 212, 0xB0);
  Put32(&d, BfxDefinitionAt(1, 1) + 212, 0xC0);
  Put32(&d, BfxDefinitionAt(1, 0) + 228, 0xDEADBEEF);
  ASSERT_TRUE(CBFX::Get().Load(d.data(), d.size(), 0));
  EXPECT_EQ(Row(d, 1, 0, 232), 1);
  EXPECT_EQ(Row(d, 1, 0, 228), 0);  // no address in the block
  EXPECT_EQ(Row(d, 1, 1, 232), 0);
  EXPECT_EQ(CBFX::Get().GetPathEntry(d.data() + BfxDefinitionAt(1, 0)), CBSO::Get().GetEntry(1));
  // Its stored index is 0, like a real match on the first entry, yet GetPathEntry gives null
  // because the key 0xC0 matches nothing.
  EXPECT_EQ(CBFX::Get().GetPathEntry(d.data() + BfxDefinitionAt(1, 1)), nullptr);
}

TEST_F(EffectFilesTest, BadDefinitionBlocksAreRefusedAndTheSlotKeepsItsBlock) {
  // This block stays in slot 0 during the loop, so a refused load can be seen to leave the old
  // contents working.
  auto good = OneEntry(0x55);
  ASSERT_TRUE(CBFX::Get().Load(good.data(), good.size(), 0));
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool word;
  };
  // In a block with one entry, one definition and one link, the entry starts at 32, the definition
  // at 48 and the link at 400. Each case pushes a single field just or far out of range, for
  // instance a link count of 2 where the table holds 1.
  const Case cases[] = {{"entry count", 8, 1000, true},       {"negative count", 12, 0xFFFFFFFFu, true},
                        {"link count", 16, 0x10000000u, true}, {"first link", 32 + 4, 5, false},
                        {"link count past the table", 32 + 6, 2, false}, {"entry slot byte", 32 + 11, 3, false},
                        {"link definition", 32 + 16 + 352 + 4, 1, false}, {"link slot byte", 32 + 16 + 352 + 7, 0xFF, false}};
  for (const Case& c : cases) {
    auto bad = OneEntry(0x66);
    if (c.word)
      Put32(&bad, c.at, c.value);
    else if (c.at % 2 == 0 && c.value > 0xFF)
      Put16(&bad, c.at, static_cast<uint16_t>(c.value));
    else
      bad[c.at] = static_cast<uint8_t>(c.value);
    // The load patches a block in place, so all checks have to pass before its first write;
    // comparing with this copy would show a block left half patched.
    const auto before = bad;
    EXPECT_FALSE(CBFX::Get().Load(bad.data(), bad.size(), 0)) << c.what;
    EXPECT_EQ(bad, before) << c.what;  // nothing written
    EXPECT_EQ(CBFX::Get().FindKey(0x55, false), 0) << c.what;
  }
  // 31 bytes are less than the header alone, one byte short cuts into the last link, and slot 3
  // does not exist.
  EXPECT_FALSE(CBFX::Get().Load(good.data(), 31, 1));
  EXPECT_FALSE(CBFX::Get().Load(good.data(), good.size() - 1, 1));
  EXPECT_FALSE(CBFX::Get().Load(good.data(), good.size(), 3));
  // A link into another slot's table is checked when it is read.
  auto cross = OneEntry(0x77);
  cross[32 + 16 + 352 + 7] = 1;
  // Definition 500 of slot 1 cannot be checked while that slot is empty, and slot 1 may be loaded
  // or replaced later. So the load accepts the link and the look-up returns null; callers have to
  // test for it.
  Put16(&cross, 32 + 16 + 352 + 4, 500);
  ASSERT_TRUE(CBFX::Get().Load(cross.data(), cross.size(), 0));
  EXPECT_EQ(CBFX::Get().GetLinkDefinition(CBFX::Get().GetEntry(0), 0), nullptr);
}

TEST_F(EffectFilesTest, PackedRotationsDecode) {
  // Parts run from -0.7071 to 0.7071 in 1023 steps, so no code stands for exactly 0: 512 / 1023 *
  // 1.41421 - 0.70711 = 0.00069. The omitted w is the square root of 1 minus the three squares.
  const zylib::Vector4 q = DecodePackedRotation(PackRotation(512, 512, 512, 3));
  EXPECT_NEAR(q.x, 0.00069121f, 1e-7f);
  EXPECT_NEAR(q.y, 0.00069121f, 1e-7f);
  EXPECT_NEAR(q.z, 0.00069121f, 1e-7f);
  EXPECT_NEAR(q.w, 0.99999928f, 1e-7f);
  const zylib::Vector4 r = DecodePackedRotation(PackRotation(0, 1023, 512, 0));
  EXPECT_FLOAT_EQ(r.y, -0.70710677f);
  EXPECT_FLOAT_EQ(r.z, 0.70710677f);
  // Stored parts beyond unit length leave 0 for the omitted one, never NaN.
  const zylib::Vector4 s = DecodePackedRotation(PackRotation(0, 0, 0, 1));
  // Three parts of -0.7071 have squares that add up to 1.5. The root of 1 - 1.5 would be NaN,
  // hence the clamp to 0.
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_FALSE(std::isnan(s.x + s.y + s.z + s.w));
}

TEST_F(EffectFilesTest, CompositesResolveTheirDefinitionsAndSample) {
  // Loaded before the composites, whose elements look their definition keys up here: 0x20 is entry
  // 1, and 0x99 is missing and gives -1.
  auto defs = BuildBfx({{0x10, 0, 1, 1, 0, 0}, {0x20, 0, 1, 1, 0, 0}}, {3}, {{0, 0, 0, 0}});
  ASSERT_TRUE(CBFX::Get().Load(defs.data(), defs.size(), 0));
  const uint32_t id = PackRotation(512, 512, 512, 3);
  const float h = std::sqrt(0.5f);
  // A quarter turn about y: stored x = 0 (512), z = 0 (512), w = h (1023), omitted y.
  const uint32_t quarter = PackRotation(512, 512, 1023, 1);
  auto bcf = BuildBcf({{0xC1, 1.0f, 0, {{0, 0, 0, id}, {10, 0, 0, quarter}}, {{0, 0, 0x20, 0}, {2, 0, 0x99, 3}}},
                       {0xC2, 0.0f, 0, {{5, 6, 7, id}}, {{1, 1, 0x10, 0}}}});
  ASSERT_TRUE(CBCF::Get().Load(0, bcf.data(), bcf.size()));
  EXPECT_EQ(CBCF::Get().FindKey(0xC2), 1);
  EXPECT_EQ(CBCF::Get().FindKey(0xC3), -1);
  EXPECT_EQ(CBCF::Get().GetElementCount(0), 2);
  EXPECT_EQ(CBCF::Get().GetElementDefinitionIndex(0, 0), 1);
  EXPECT_EQ(CBCF::Get().GetElementDefinitionIndex(0, 1), -1);
  EXPECT_EQ(CBCF::Get().GetVertexCount(0, 1), 3);
  EXPECT_NE(CBCF::Get().GetVertexBlock(0, 1), nullptr);
  EXPECT_EQ(CBCF::Get().GetVertexBlock(0, 0), nullptr);
  EXPECT_EQ(CBCF::Get().GetEntry(10000), nullptr);
  zylib::Matrix44 pose;
  EXPECT_EQ(CBCF::Get().SampleAnimation(0.5f, 0, 0, &pose), 1);
  // Halfway between the keys at x = 0 and x = 10, which are 1 s apart. The translation is in row
  // 3, with w = 1.
  EXPECT_NEAR(pose.row[3].x, 5.0f, 1e-5f);
  EXPECT_EQ(pose.row[3].w, 1.0f);
  // Key 1 sits at 1 s, but the animation lasts keys * interval = 2 s, so the last pose is held for
  // one more interval before the 0 at 2.0.
  EXPECT_EQ(CBCF::Get().SampleAnimation(1.5f, 0, 0, &pose), 1);  // last key held
  EXPECT_NEAR(pose.row[0].z, -1.0f, 1e-3f);
  EXPECT_NEAR(pose.row[2].x, 1.0f, 1e-3f);
  EXPECT_NEAR(h, 0.70710677f, 1e-6f);
  EXPECT_EQ(CBCF::Get().SampleAnimation(2.0f, 0, 0, &pose), 0);  // ended
  // K = 1, interval 0: key 0, and the end at once unless it loops.
  EXPECT_EQ(CBCF::Get().SampleAnimation(0.0f, 1, 0, &pose), 0);
  // The return value says only whether the animation is still running: the pose is written even
  // when it is 0.
  EXPECT_EQ(pose.row[3].z, 7.0f);
  EXPECT_EQ(CBCF::Get().SampleAnimation(-5.0f, 1, 0, &pose), 1);
  // Slot 2 loads only while it is empty.
  auto other = BuildBcf({{0xD1, 1.0f, 1, {{0, 0, 0, id}}, {{0, 0, 0x10, 0}}}});
  auto third = BuildBcf({{0xE1, 1.0f, 1, {{0, 0, 0, id}}, {{0, 0, 0x10, 0}}}});
  EXPECT_TRUE(CBCF::Get().Load(2, other.data(), other.size()));
  // Unlike slot 1, which a new load replaces, slot 2 has to be unloaded before it takes another
  // block.
  EXPECT_FALSE(CBCF::Get().Load(2, third.data(), third.size()));
  EXPECT_EQ(CBCF::Get().FindKey(0xD1), 20000);
  // 7.25 s is far beyond the single key's 1 s; with the loop word set the animation goes on
  // running.
  EXPECT_EQ(CBCF::Get().SampleAnimation(7.25f, 20000, 0, &pose), 1);  // loops
  EXPECT_FALSE(CBCF::Get().Load(3, third.data(), third.size()));
  CBCF::Get().Unload(2);
  EXPECT_EQ(CBCF::Get().FindKey(0xD1), -1);
}

TEST_F(EffectFilesTest, BadCompositeAndPathBlocksAreRefused) {
  const uint32_t id = PackRotation(512, 512, 512, 3);
  // One entry at 24 with its element table at 52 and its only element at 56: a 36-byte head, one
  // 16-byte key and one 20-byte vertex, 128 bytes in total.
  auto good = BuildBcf({{0xC1, 1.0f, 0, {{0, 0, 0, id}}, {{2, 0, 0x20, 1}}}});
  ASSERT_TRUE(CBCF::Get().Load(0, good.data(), good.size()));
  // Offsets: header 20, table 4, entry: 28 + 4 element table, element at 52.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // The element's fields are reached from 56: its type there and its vertex count at 80. A vertex
  // count of 3 would need 60 bytes where 20 are left.
  const Case cases[] = {{"magic", 0, 0x20464342u ^ 1}, {"version", 4, 0x31303030u}, {"entry count", 8, 2},
                        {"entry offset", 20, 4096},     {"element count", 28, 100}, {"key count", 32, 1000},
                        {"element offset", 52, 400},    {"element type", 56, 4},    {"vertex count", 80, 0xFFFFFFFFu},
                        {"vertices past the end", 80, 3}};
  for (const Case& c : cases) {
    auto bad = good;
    Put32(&bad, c.at, c.value);
    EXPECT_FALSE(CBCF::IsValidBlock(bad.data(), bad.size())) << c.what;
    EXPECT_FALSE(CBCF::Get().Load(1, bad.data(), bad.size())) << c.what;
  }
  // The last vertex loses one byte, which is enough to refuse the block.
  EXPECT_FALSE(CBCF::IsValidBlock(good.data(), good.size() - 1));
  // The refused loads went to slot 1, so slot 0 keeps answering and slot 1 stays empty.
  EXPECT_EQ(CBCF::Get().FindKey(0xC1), 0);
  EXPECT_FALSE(CBCF::Get().IsLoaded(1));

  auto paths = BuildBso({{0xA0, 2, 3}});
  ASSERT_TRUE(CBSO::Get().Load(paths.data(), paths.size()));
  // The words are the entry count, the particle count, the frame count and the first particle's
  // offset. 0x40000000 times 4 or 16 wraps to 0 in 32 bits, so a size check done in 32 bits would
  // let the counts through.
  for (size_t at : {size_t{8}, size_t{24 + 4}, size_t{24 + 8}, size_t{24 + 32}}) {
    auto bad = paths;
    Put32(&bad, at, 0x40000000u);
    EXPECT_FALSE(CBSO::Get().Load(bad.data(), bad.size())) << at;
  }
  EXPECT_FALSE(CBSO::Get().Load(paths.data(), paths.size() - 4));
  // The path table still holds the block loaded before the refusals.
  EXPECT_EQ(CBSO::Get().FindIndexOrNone(0xA0), 0);
}

namespace {
// A chunk file of n entries that all name one entry, whose e table words all name one element
// (composite) or one particle (path).
std::vector<uint8_t> SharedTables(const char* szMagic, uint32_t n, uint32_t e) {
  const bool bComposite = szMagic[1] == 'C';
  const size_t nEntryHead = bComposite ? 28 : 32;
  // The offset tables are left at zero, which makes their words name the first item behind the
  // table. The 24 spare bytes hold that one shared element or particle, which without keys or
  // frames needs no more.
  std::vector<uint8_t> b(20 + 4 * static_cast<size_t>(n) + nEntryHead + 4 * static_cast<size_t>(e) + 24, 0);
  std::memcpy(b.data(), szMagic, 4);
  std::memcpy(b.data() + 4, "1000", 4);
  Put32(&b, 8, n);
  const size_t at = 20 + 4 * static_cast<size_t>(n);
  Put32(&b, at, 0xAB);
  Put32(&b, at + 4, e);
  Put32(&b, at + 8, 0);  // no keys or frames
  return b;
}
}  // namespace

// Entries sharing one table: within the block's words they load, beyond them the block is
// refused instead of a side table of n x e offsets.
TEST_F(EffectFilesTest, SharedTablesAreHeldToTheBlocksSize) {
  // A load keeps n x e offsets, and the limit is the block's size in words. A 3 x 8 composite
  // needs 24 and has 116 bytes, or 29 words; 3 x 100 needs 300 and has 121. At 2000 x 2000 a 16 KB
  // block would ask for four million.
  const struct {
    uint32_t n, e;
    bool bLoads;
  } cases[] = {{2, 3, true}, {3, 8, true}, {3, 100, false}, {2000, 2000, false}, {8000, 4, false}, {1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " x " << c.e);
    auto bcf = SharedTables("BCF ", c.n, c.e);
    EXPECT_EQ(CBCF::IsValidBlock(bcf.data(), bcf.size()), c.bLoads);
    EXPECT_EQ(CBCF::Get().Load(1, bcf.data(), bcf.size()), c.bLoads);
    if (c.bLoads) {
      EXPECT_EQ(CBCF::Get().GetEntryCount(1), static_cast<int32_t>(c.n));
      // The last entry of slot 1: all n entries name the same element table, so it reports e
      // elements like the first.
      EXPECT_EQ(CBCF::Get().GetElementCount(10000 + static_cast<int32_t>(c.n) - 1), static_cast<int32_t>(c.e));
    }
    CBCF::Get().Unload(1);
    auto bso = SharedTables("BSO ", c.n, c.e);
    EXPECT_EQ(CBSO::IsValidBlock(bso.data(), bso.size()), c.bLoads);
    EXPECT_EQ(CBSO::Get().Load(bso.data(), bso.size()), c.bLoads);
    if (c.bLoads) EXPECT_EQ(CBSO::Get().GetParticleCount(static_cast<int32_t>(c.n) - 1), static_cast<int32_t>(c.e));
    // Emptied before the next case, so a refused block cannot pass by finding the previous one's
    // entries.
    CBSO::Get().Reset();
  }
}

// The load builds a vertex list for every type-2 or type-3 element with vertices (the same
// element named twice shares one); the unload, a replacing load and the reset let them go.
TEST_F(EffectFilesTest, CompositeElementsOwnTheirVertexLists) {
  effecttest::ScopedEffectLibrary library;
  // The vertex lists live in the library, so the test needs one of its own to look at; without it
  // GetVertexList could not be relied on below.
  ASSERT_TRUE(library.IsOwn());
  CVertexList* pList = CLibrary::GetVertexList();
  ASSERT_NE(pList, nullptr);
  const uint32_t id = PackRotation(512, 512, 512, 3);
  // Only types 2 and 3 carry vertices, and they need at least one to get a list.
  const struct {
    uint8_t type;
    int32_t vertices;
    bool bList;
  } cases[] = {{2, 3, true}, {3, 2, true}, {2, 0, false}, {0, 0, false}, {1, 0, false}};
  std::vector<BcfElement> elements;
  for (const auto& c : cases) elements.push_back({c.type, 0, 0x10, c.vertices});
  auto bcf = BuildBcf({{0xC1, 1.0f, 0, {{0, 0, 0, id}}, elements}});
  ASSERT_TRUE(CBCF::Get().Load(0, bcf.data(), bcf.size()));
  std::vector<int32_t> slots;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
    const int32_t n = CBCF::Get().GetVertexListSlot(0, i);
    SCOPED_TRACE(i);
    if (cases[i].bList) {
      ASSERT_GE(n, 0);
      EXPECT_NE(pList->GetSlot(n), nullptr);
      slots.push_back(n);
    } else {
      // No list is -1 for types 2 and 3 but 0 for types 0 and 1, so a slot number means something
      // only once the element's type is known.
      EXPECT_EQ(n, cases[i].type >= 2 ? -1 : 0);
    }
  }
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_NE(slots[0], slots[1]);
  // The numbers are kept in slots because the unloaded entry can no longer be asked for them.
  CBCF::Get().Unload(0);
  for (int32_t n : slots) EXPECT_EQ(pList->GetSlot(n), nullptr) << n;

  // A replacing load and the reset release what the slot held.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(CBCF::Get().Load(1, bcf.data(), bcf.size()));
    const int32_t n = CBCF::Get().GetVertexListSlot(10000, 0);
    ASSERT_GE(n, 0);
    // The replacement has only a type-0 element and builds no list. Otherwise it might take over
    // the freed slot n, and a null there would prove nothing.
    auto other = BuildBcf({{0xD1, 1.0f, 0, {{0, 0, 0, id}}, {{0, 0, 0x10, 0}}}});
    if (round == 0) ASSERT_TRUE(CBCF::Get().Load(1, other.data(), other.size()));
    else CBCF::Get().Reset();
    EXPECT_EQ(pList->GetSlot(n), nullptr);
    // Drops the block while other is still in scope, and lets the second round start from an empty
    // table.
    CBCF::Get().Reset();
  }
}
