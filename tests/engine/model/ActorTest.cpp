/*
 * Checks actors from the break-up schedule and clip frames up to matrix passes, level of detail,
 * damage models and the builder. Lower-level tests wire model states, mesh sets and slots into an
 * actor by hand, while builder tests load a package whose last item is a descriptor table. Slots
 * wired by hand belong to the test, so they are taken out of the actor before it is destroyed.
 * Inputs are byte tables written at fixed offsets, often one byte or one entry past a limit to pin
 * where it lies. The break-up rows and the builder instance are shared between tests, so changes
 * to them are undone.
 */
#include "engine/model/Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "../motion/MotionSets.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionTrack.h"
#include "engine/model/BreakUpRow.h"
#include "ModelPackages.h"
#include "render/RenderTexturePool.h"

using namespace ORV;

namespace {

// ---- break-up schedule ----

class BreakUpTest : public ::testing::Test {
protected:
  // The rows are global, so they are cleared before and after a test to keep its values from
  // reaching the next one.
  void SetUp() override { std::memset(g_aBreakUpRows, 0, sizeof(g_aBreakUpRows)); }
  void TearDown() override { std::memset(g_aBreakUpRows, 0, sizeof(g_aBreakUpRows)); }
};

TEST_F(BreakUpTest, MoreThan32PartsNeverBreak) {
  // Row 0 holds a nonzero word, yet 33 parts is one over the limit, so the row is not used to give
  // the parts a time.
  g_aBreakUpRows[0].SetI(104, 3);
  COrv7ActorModelState s;
  s.m_nExplicitParts = 33;
  s.BuildBreakUpSchedule(nullptr, 0, 0, 1.0f);
  ASSERT_EQ(s.GetBreakUpPartCount(), 33u);
  for (uint32_t i = 0; i < 33; ++i) {
    EXPECT_EQ(s.GetBreakUpParts()[i].fTime, COrv7ActorModelState::kNever) << i;
    EXPECT_EQ(s.GetBreakUpParts()[i].nStageA, 0);
  }
  // kNever is a finite float, 2 to the power 127, so it can be compared exactly and sorts after
  // ordinary times.
  EXPECT_EQ(COrv7ActorModelState::kNever, std::ldexp(1.0f, 127));
}

TEST_F(BreakUpTest, NoCountGivesPartZeroTheTotal) {
  BreakUpRow& r = g_aBreakUpRows[2];
  r.SetF(8, 4.0f);   // kind 0 base
  r.SetF(12, 0.0f);  // range 0: total 1
  const uint16_t keys[3] = {7, 8, 9};
  COrv7ActorModelState s;
  s.m_nExplicitParts = 3;
  // The state keeps a pointer to the caller's array, so the keys must stay alive until the
  // schedule is built. Part 0 then takes its key, 7, from the first element.
  s.m_pExplicitKeys = keys;
  s.BuildBreakUpSchedule(nullptr, 2, 0, 1.0f);
  const BreakUpPartState* p = s.GetBreakUpParts();
  // A range of 0 leaves a total of 1. Part 0 gets exactly that, while the others may be earlier
  // but not later. Stages start at 1 here, unlike the 0 of parts that never break.
  EXPECT_EQ(p[0].fTime, 1.0f);
  EXPECT_EQ(p[0].nKey, 7);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(p[i].fTime, 1.0f);
    EXPECT_EQ(p[i].nStageA, 1);
    EXPECT_EQ(p[i].nStageB, 1);
    EXPECT_FLOAT_EQ(p[i].fExtraDelay, 0.2f);
  }
}

TEST_F(BreakUpTest, StagesAdvanceOnceTheirTimesPass) {
  COrv7ActorModelState s;
  // The part's time is 1.0 and its extra delay 0.5. At 1.2 stage B is past 1.0 and steps, but
  // stage A waits for 1.5. At 1.6 both have passed, so both step.
  BreakUpPartState p{1.0f, 1, 0, 1, 1, 0.5f};
  s.UpdateBreakUpPart(&p, 1.2f);
  EXPECT_EQ(p.nStageA, 1);  // the extra delay holds stage A
  EXPECT_EQ(p.nStageB, 2);
  s.UpdateBreakUpPart(&p, 1.6f);
  EXPECT_EQ(p.nStageA, 2);
  EXPECT_EQ(p.nStageB, 3);
}

// Writes a count at byte 4, the array offset at byte 8, and an array of 32-bit offsets that all
// name the same entry. An entry spans 40 bytes with its key at 32. The bounds checks let callers
// ask for impossible offsets without writing outside the vector, so broken tables can be built.
std::vector<uint8_t> BreakTable(uint8_t nCount, uint32_t ofsArray, uint32_t ofsEntry, uint32_t uKey, uint32_t nSize) {
  std::vector<uint8_t> b(nSize, 0);
  b[4] = nCount;
  std::memcpy(b.data() + 8, &ofsArray, 4);
  for (uint8_t i = 0; i < nCount && ofsArray + 4 * i + 4 <= nSize; ++i) std::memcpy(b.data() + ofsArray + 4 * i, &ofsEntry, 4);
  if (ofsEntry + 40 <= nSize) std::memcpy(b.data() + ofsEntry + 32, &uKey, 4);
  return b;
}

TEST_F(BreakUpTest, BreakUpTableInsideItsItemIsKeptAndLooksUpKeys) {
  // The entry at 32 ends at 32 + 40 = 72, exactly the item size, so this is the tightest table
  // that still fits.
  std::vector<uint8_t> t = BreakTable(1, 16, 32, 244, 72);
  COrv7ActorModelState s;
  ASSERT_TRUE(s.SetBreakUpTable(t.data(), t.size()));
  const uint8_t* e = s.FindBreakUpEntry(244);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e - s.m_pBreakUpTable, 32);
  EXPECT_EQ(s.FindBreakUpEntry(5), nullptr);
  struct Bad {
    uint8_t nCount;
    uint32_t ofsArray, ofsEntry, nSize;
  } bad[] = {{1, 16, 40, 72}, {20, 16, 32, 72}, {1, 80, 32, 72}, {1, 0, 32, 72}};
  // In turn: an entry ending at 80 in a 72-byte item, 20 offsets running to byte 96, an array
  // starting past the end, and an array offset of 0. A refusal also clears the pointer, so the
  // table accepted above doesn't stay in use.
  for (const Bad& b : bad) {
    std::vector<uint8_t> x = BreakTable(b.nCount, b.ofsArray, b.ofsEntry, 1, b.nSize);
    EXPECT_FALSE(s.SetBreakUpTable(x.data(), x.size())) << b.ofsEntry;
    EXPECT_EQ(s.m_pBreakUpTable, nullptr);
  }
}

// ---- clip frames ----

// A set of one clip of 30 frames with the key word.
class ClipFramesTest : public ::testing::Test {
protected:
  void Make(uint16_t uKeyWord, uint16_t nLength = 30) {
    motiontest::ClipSpec c;
    c.length = nLength;
    m_bytes = motiontest::BuildSet({{"clip", c}});
    m_pSet = MotionSet::Prepare(m_bytes.data(), m_bytes.size());
    ASSERT_NE(m_pSet, nullptr);
    uint8_t* pClip = reinterpret_cast<uint8_t*>(MotionSet::GetClip(m_pSet, 0));
    // The key word lies at byte 44 of the clip and is written after Prepare, straight into the
    // prepared set. SetClipFrameByKey and AdvanceClips pick clips by it.
    std::memcpy(pClip + 44, &uKeyWord, 2);
    m_state.SetMotionSet(0, m_pSet);
    m_slot.m_pState = &m_state;
    m_slot.m_uFlags = COrv7ActorModel::kOwnState;
  }
  float& Frame() { return m_state.m_apFrames[0][0]; }
  std::vector<uint8_t> m_bytes;
  MotionSet* m_pSet = nullptr;
  COrv7ActorModelState m_state;
  COrv7ActorModel m_slot;
};

TEST_F(ClipFramesTest, FrameByKeyWrapsWithLoopAndHoldsWithout) {
  Make(5);
  Frame() = 29.0f;
  m_slot.SetClipFrameByKey(5, 2.0f, true, true);
  // The third argument adds to the current frame instead of replacing it, and the fourth loops. 29
  // + 2 = 31 wraps by the full length of 30 to 1, whereas AdvanceClips wraps by 29.
  EXPECT_FLOAT_EQ(Frame(), 1.0f);
  Frame() = 29.0f;
  m_slot.SetClipFrameByKey(5, 2.0f, true, false);
  // Without looping, 31 would lie past the last frame, 29, so the clip stays there.
  EXPECT_FLOAT_EQ(Frame(), 29.0f);
  m_slot.SetClipFrameByKey(5, 7.0f, false, false);
  EXPECT_FLOAT_EQ(Frame(), 7.0f);
  m_slot.SetClipFrameByKey(6, 3.0f, false, false);  // no clip with that key
  EXPECT_FLOAT_EQ(Frame(), 7.0f);
}

TEST_F(ClipFramesTest, AdvanceWrapsByLengthLessOne) {
  Make(0x4000);
  Frame() = 28.5f;
  m_slot.AdvanceClips(0x4000, 1.0f, true);
  // 28.5 + 1 = 29.5, less 29 (the length minus one) leaves 0.5. Wrapping by 30 would not have
  // happened yet.
  EXPECT_FLOAT_EQ(Frame(), 0.5f);
}

TEST_F(ClipFramesTest, AdvanceHoldsAClipWithBitZero) {
  // Bit 0 makes the clip stop at its last frame: 29.5 becomes 29.0 rather than 0.5. The call still
  // passes 0x4000, so the match doesn't need the whole key word to be equal.
  Make(0x4001);
  Frame() = 28.5f;
  m_slot.AdvanceClips(0x4000, 1.0f, true);
  EXPECT_FLOAT_EQ(Frame(), 29.0f);
}

TEST_F(ClipFramesTest, AClipOfLengthOneNeverChanges) {
  // With a length of one the last frame is 0, so neither advancing nor setting a frame may move
  // the clip, even though the key matches.
  Make(0x4000, 1);
  m_slot.AdvanceClips(0x4000, 1.0f, true);
  m_slot.SetClipFrameByKey(0x4000, 3.0f, false, false);
  EXPECT_EQ(Frame(), 0.0f);
}

TEST_F(ClipFramesTest, ASetHandledByAnEarlierSlotIsSkipped) {
  Make(0x4000);
  // pLast carries the set handled last from one call to the next. The second call finds its own
  // set there and does nothing, so slots that share a set advance it once: the frame is 1, not 2.
  const MotionSet* pLast = nullptr;
  m_slot.AdvanceClips(0x4000, 1.0f, true, &pLast);
  m_slot.AdvanceClips(0x4000, 1.0f, true, &pLast);
  EXPECT_FLOAT_EQ(Frame(), 1.0f);
}

TEST_F(ClipFramesTest, FrozenActorDoesNotAdvance) {
  Make(0x4000);
  COrv7Actor a;
  a.m_apSlots[0] = &m_slot;
  a.m_auSlotFlags[0] = 0x100;
  // Clips run at 30 frames a second, so 1/30 of a second is one frame.
  a.AdvanceMotion(1.0f / 30.0f, -1, 1);
  EXPECT_FLOAT_EQ(Frame(), 1.0f);
  // With these two flags set, neither a normal step nor one of five seconds moves the frame on
  // from 1.
  a.m_uFlags |= COrv7Actor::kAltGroupRule | COrv7Actor::kNoAutoClips;
  a.AdvanceMotion(1.0f / 30.0f, -1, 1);
  a.AdvanceMotion(5.0f, 0, 0);
  EXPECT_FLOAT_EQ(Frame(), 1.0f);
  a.m_apSlots[0] = nullptr;
}

// ---- matrices and motion ----

// Node-space node data of two nodes (node 1 hangs from node 0), keys 1 and 3.
std::vector<uint8_t> TwoNodeData() {
  // The block is a 48-byte header, two 4-byte keys, two 2-byte node numbers, two 2-byte parents
  // and two 20-byte entries, 104 bytes in all. Fields left out stay 0, which also makes entry 0
  // name node 0.
  std::vector<uint8_t> b(48 + 8 + 4 + 4 + 40, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, 2);
  put32(24, 48);  // keys
  put32(28, 56);  // node numbers
  put32(32, 60);  // parents
  put32(36, 64);  // entries
  put32(48, 1);
  put32(52, 3);
  put16(56, 1);
  put16(58, 2);
  put16(60, 0xFFFF);
  put16(62, 0);
  put16(64 + 20, 1);
  return b;
}

// Two slots sharing one model state: clip 0 puts node 0 at (1, 2, 3), clip 1 puts node 1 at
// (frame, 0, 0) from its parent.
class MatrixPassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_nodes = TwoNodeData();
    m_state.m_pSkeleton = COrv7ActorSkeleton::Create(m_nodes.data(), m_nodes.size(), nullptr);
    ASSERT_NE(m_state.m_pSkeleton, nullptr);
    motiontest::ClipSpec base;
    base.constants = {{1, TrackPosition, 4, 0, 3}};
    // The first value is the node key the track belongs to: key 1 is node 0 here, and key 3 in the
    // moving clip is node 1.
    base.constantKeys = {{{}, motiontest::Floats({1, 2, 3, 0}), {}, 1}};
    motiontest::ClipSpec move;
    move.length = 31;
    move.animated = {{3, TrackPosition, 3, 0, 3}};
    move.segmentStarts = {0};
    // X runs from 0 to 30 over frames 0 to 30, so the node's X equals the frame number and the
    // expected positions can be read off the frame.
    move.segmentKeys = {{{{0, 30}, motiontest::Floats({0, 0, 0, 30, 0, 0}), {}, 2}}};
    m_set = motiontest::BuildSet({{"base", base}, {"move", move}});
    MotionSet* pSet = MotionSet::Prepare(m_set.data(), m_set.size());
    ASSERT_NE(pSet, nullptr);
    const uint16_t uAuto = 0x4000;
    // The auto key goes to clip 1 alone, so automatic advancing moves that clip and leaves the
    // base clip at frame 0.
    std::memcpy(reinterpret_cast<uint8_t*>(MotionSet::GetClip(pSet, 1)) + 44, &uAuto, 2);
    const uint32_t keys[2] = {1, 3};
    const uint16_t numbers[2] = {1, 2};
    // Binding matches track keys to the skeleton's keys and gives the node numbers, which count
    // from 1: key 3 leads to number 2, the second node.
    for (uint32_t i = 0; i < 2; ++i) MotionClip::BindTracks(MotionSet::GetClip(pSet, i), 2, keys, numbers, 0);
    m_state.SetMotionSet(0, pSet);
    m_state.m_apFrames[0][1] = 10.0f;
    for (int s = 0; s < 2; ++s) {
      m_slots[s].m_pState = &m_state;
      m_slots[s].m_uFlags = COrv7ActorModel::kOwnState;
      m_actor.m_apSlots[s] = &m_slots[s];
      m_actor.m_auSlotFlags[s] = COrv7ActorModel::kDrawn;
    }
    m_actor.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    // The slots are fixture members, so the actor must let go of them before it is destroyed.
    for (auto*& p : m_actor.m_apSlots) p = nullptr;
  }
  const zylib::Vector4& NodeAt(int32_t i) { return m_actor.GetSlotNodeWorldMatrix(i, 0)->row[3]; }

  std::vector<uint8_t> m_nodes, m_set;
  COrv7ActorModelState m_state;
  COrv7ActorModel m_slots[2];
  COrv7Actor m_actor;
};

TEST_F(MatrixPassesTest, BasePoseClipsAndPassesUnderTheWorldMatrix) {
  m_actor.UpdateMatricesNow(-1);
  // The actor's 10 plus node 0's 1 gives 11. Node 1 adds its clip frame, 10, to reach 21.
  EXPECT_FLOAT_EQ(NodeAt(0).x, 11.0f);
  EXPECT_FLOAT_EQ(NodeAt(0).z, 3.0f);
  EXPECT_NEAR(NodeAt(1).x, 21.0f, 1e-4f);
  EXPECT_EQ(m_actor.GetSlotNodeWorldMatrix(2, 0), nullptr);
  EXPECT_EQ(m_actor.GetSlotNodeWorldMatrix(0, 5), nullptr);
}

TEST_F(MatrixPassesTest, SharedMotionAdvancesOneFrameACall) {
  // Both slots use the same state, but -1 steps it once for the whole actor, from frame 10 to 11.
  // Node 1 follows to 10 + 1 + 11 = 22.
  m_actor.UpdateMatricesNow(-1, 1);
  EXPECT_NEAR(m_state.m_apFrames[0][1], 11.0f, 1e-4f);
  EXPECT_NEAR(NodeAt(1).x, 22.0f, 1e-4f);
  m_actor.UpdateMatricesNow(-2, 1);  // each slot in turn: the shared clip steps twice
  EXPECT_NEAR(m_state.m_apFrames[0][1], 13.0f, 1e-4f);
}

TEST_F(MatrixPassesTest, ClipsOnlyForTheMatchingSkeletonKindAndOnlyUpdatingSlots) {
  // Runs the passes singly, in the order root, local, tracks, render. The track pass asks for the
  // other skeleton kind, so clip 1 adds nothing: node 1 stays at 11 instead of moving to 21.
  m_actor.UpdateRootMatrix(nullptr);
  m_actor.UpdateLocalMatrices(-1);
  m_actor.ApplyAnimationTracks(0, 0);  // bind-pose clips: not this skeleton
  m_actor.UpdateRenderMatrices(-1, 15);
  EXPECT_FLOAT_EQ(NodeAt(1).x, 11.0f);  // node 1 still at its parent

  for (uint32_t& f : m_actor.m_auSlotFlags) f = 0;
  m_actor.m_vPosition = {50.0f, 0.0f, 0.0f, 1.0f};
  m_actor.UpdateMatricesNow(-1);
  EXPECT_FLOAT_EQ(NodeAt(0).x, 11.0f);  // no updating slot
  // Naming a slot updates it even with its flags cleared, while -1 passes over such slots. Slot 1
  // is updated and slot 0 is read: they share one skeleton, so node 0 shows 50 + 1 = 51.
  m_actor.UpdateMatricesNow(1);  // one slot, whatever its flags
  EXPECT_FLOAT_EQ(NodeAt(0).x, 51.0f);
}

// ---- visibility classes ----

std::vector<uint8_t> ClassTable(uint8_t uFlags, std::initializer_list<uint16_t> masks) {
  // A 16-byte header holds the class count at 0 and the flags at byte 4. One 16-byte entry a class
  // follows, with its mask 4 bytes in, so masks {0, 4} land at bytes 20 and 36.
  std::vector<uint8_t> b(16 + 16 * masks.size(), 0);
  const uint16_t n = static_cast<uint16_t>(masks.size());
  std::memcpy(b.data(), &n, 2);
  b[4] = uFlags;
  size_t i = 0;
  for (uint16_t m : masks) std::memcpy(b.data() + 16 + 16 * i++ + 4, &m, 2);
  return b;
}

TEST(ActorVisibilityClasses, StatesAreRestoredOnlyWithTheLowFlagBits) {
  struct Case {
    uint8_t uFlags;
    int32_t nKind;
    // With flags 0x10 none of the low three bits is set, so group 1, hidden through its mask of 4,
    // stays hidden after kinds 0 and 2 but not after kind 1. Flags 0x01 and 0x04 have a low bit,
    // and its state is put back.
    bool bHiddenAfter;
  } cases[] = {{0x10, 0, true}, {0x10, 2, true}, {0x10, 1, false}, {0x01, 0, false}, {0x04, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.uFlags) << " " << c.nKind);
    std::vector<uint8_t> t = ClassTable(c.uFlags, {0, 4});
    COrv7ActorMeshSet m;
    m.SetGroupCount(2);
    m.AllocateFlags();
    m.m_visibility = {t.data(), t.size()};
    COrv7ActorModel slot;
    slot.m_pMeshSet = &m;
    slot.m_uFlags = COrv7ActorModel::kOwnState;
    slot.PrepareVisibilityClasses();
    slot.Draw(c.nKind);
    EXPECT_TRUE(m.IsGroupDrawn(0));
    EXPECT_EQ(!m.IsGroupDrawn(1), c.bHiddenAfter);
    // Brings the groups back to their starting state, so DrawOpaque is judged by itself and not by
    // what Draw left hidden.
    m.InitStates();
    EXPECT_EQ(slot.DrawOpaque(), 1);
    EXPECT_EQ(!m.IsGroupDrawn(1), (c.uFlags & 7) == 0);
    slot.m_pMeshSet = nullptr;
  }
}

TEST(ActorVisibilityClasses, ClassCountStopsAtTheItemEnd) {
  std::vector<uint8_t> t = ClassTable(0, {1, 2, 3});
  // The header claims 40 classes, but the 64-byte item has room for (64 - 16) / 16 = 3, and that
  // count is the one used.
  const uint16_t nLie = 40;
  std::memcpy(t.data(), &nLie, 2);
  COrv7ActorMeshSet m;
  m.SetGroupCount(8);
  m.m_visibility = {t.data(), t.size()};
  COrv7ActorModel slot;
  slot.m_pMeshSet = &m;
  slot.PrepareVisibilityClasses();
  EXPECT_EQ(slot.m_nClassCount, 3);
  // A class is hit when its mask shares a bit with the argument: 2 meets masks 2 and 3 but not 1,
  // so groups 1 and 2 are hidden and group 0 stays drawn.
  slot.SetStateByMask(2, false, 0);
  EXPECT_TRUE(m.IsGroupDrawn(0));
  EXPECT_FALSE(m.IsGroupDrawn(1));
  EXPECT_FALSE(m.IsGroupDrawn(2));
  slot.m_pMeshSet = nullptr;
}

// ---- actor ----

TEST(ActorTest, DisplayModeTwoDrawsNothing) {
  COrv7Actor a;
  a.m_uModelListFlags = 0x10000;
  a.DeriveKind();
  ASSERT_EQ(a.m_nKind, 1);
  for (uint32_t& f : a.m_auSlotFlags) f = 0x100;
  a.SetDisplayMode(2);
  for (int s = 0; s < COrv7Actor::kSlotCount; ++s) EXPECT_FALSE(a.IsSlotDrawn(s)) << s;
  EXPECT_EQ(a.GetDisplayMode(), 2);
  a.SetDisplayMode(1);
  // Slots come in pairs 11 apart, and the mode draws both halves: 1 with 12, 2 with 13, 3 with 14.
  for (int s : {1, 2, 3, 12, 13, 14}) EXPECT_TRUE(a.IsSlotDrawn(s)) << s;
  EXPECT_FALSE(a.IsSlotDrawn(0));
}

TEST(ActorTest, KindsFromModelListFlags) {
  // Combined bits decide differently from single ones. 0x20000 alone gives kind 1, but with
  // 0x80000 beside it the kind is 3, and with 0x10000 it is 2. A word with none of the known bits,
  // such as 0x100, gives 0.
  struct Row {
    uint32_t f;
    int32_t nKind;
  } rows[] = {{0x20000, 1}, {0x40000, 3}, {0xA0000, 3}, {0x30000, 2}, {0x400000, 4}, {0x10000000, 5},
              {0x3000000, 6}, {0x100, 0}};
  for (const Row& r : rows) {
    COrv7Actor a;
    a.m_uModelListFlags = r.f;
    a.DeriveKind();
    EXPECT_EQ(a.m_nKind, r.nKind) << std::hex << r.f;
  }
}

TEST(ActorTest, ScaleNearOneIsDropped) {
  // A scale close to 1, such as 1.05, and a tiny one, such as 0.05, are both stored as exactly 1
  // without the scaled flag. 0.5 and 1.2 are far enough away to be kept.
  struct Row {
    float s, stored;
    bool bFlag;
  } rows[] = {{1.05f, 1.0f, false}, {0.05f, 1.0f, false}, {1.2f, 1.2f, true}, {0.5f, 0.5f, true}};
  for (const Row& r : rows) {
    COrv7Actor a;
    a.SetScale(r.s);
    EXPECT_EQ(a.m_fScale, r.stored);
    EXPECT_EQ((a.m_uFlags & COrv7Actor::kScaled) != 0, r.bFlag);
  }
}

// ---- level of detail ----

TEST(ActorLod, FourThreeScreenRatio) {
  // The 4:3 aspect comes back as its own ratio, while the wider screens give exactly 1, so sizes
  // grow on 4:3 alone among these.
  EXPECT_FLOAT_EQ(COrv7Actor::ScreenRatio(1.3333334f), 1.3333334f);
  EXPECT_EQ(COrv7Actor::ScreenRatio(1.7777778f), 1.0f);
  EXPECT_EQ(COrv7Actor::ScreenRatio(2.4f), 1.0f);
}

TEST(ActorLod, ASizeEqualToAThresholdDoesNotTakeIt) {
  COrv7Actor a;
  a.m_nLevelCount = 3;
  const int32_t t[5] = {128, 64, 3, 3, 3};
  std::memcpy(a.m_anThresholds, t, sizeof(t));
  a.m_fScreenSize = 128.0f;
  // The comparison is strict. 128 doesn't exceed 128, so level 1 with its 64 is taken; 3 exceeds
  // none and gives -1; 128.5 takes level 0.
  EXPECT_EQ(a.FirstLevelExceeded(), 1);
  a.m_fScreenSize = 3.0f;
  EXPECT_EQ(a.FirstLevelExceeded(), -1);
  a.m_fScreenSize = 128.5f;
  EXPECT_EQ(a.FirstLevelExceeded(), 0);
}

struct SlotsFixture {
  COrv7ActorModel slots[5];
  void Fill(COrv7Actor& a, std::initializer_list<int> s) {
    for (int i : s) {
      slots[i].m_uFlags = COrv7ActorModel::kOwnState;
      a.m_apSlots[i] = &slots[i];
    }
  }
  // Tests declare the actor before the fixture, so the slots are destroyed first. Clear must run
  // before that, or the actor would be left with pointers to dead slots.
  static void Clear(COrv7Actor& a) {
    for (auto*& p : a.m_apSlots) p = nullptr;
  }
};

TEST(ActorLod, LevelTableOfThreeSlots) {
  COrv7Actor a;
  SlotsFixture f;
  f.Fill(a, {0, 1, 2});
  a.BuildLevelTable();
  EXPECT_EQ(a.m_nLevelCount, 3);
  EXPECT_EQ(a.m_nLodEnabled, 1);
  EXPECT_EQ(a.m_anThresholds[0], 128);
  EXPECT_EQ(a.m_anThresholds[1], 64);
  EXPECT_EQ(a.m_anThresholds[2], 3);
  SlotsFixture::Clear(a);
}

TEST(ActorLod, OnlyAVersion3RecordOverridesThresholds) {
  for (uint8_t nVersion : {2, 3}) {
    COrv7Actor a;
    SlotsFixture f;
    f.Fill(a, {0, 1, 2, 3, 4});
    uint8_t params[48] = {};
    // Byte 0 of the parameters is the version. At 3 the five 16-bit words from byte 32 replace the
    // thresholds. At 2 they are ignored and the five-level defaults 128, 64, 32, 10, 3 stay.
    params[0] = nVersion;
    const uint16_t w[5] = {200, 100, 50, 25, 5};
    std::memcpy(params + 32, w, sizeof(w));
    a.m_pParams = params;
    a.BuildLevelTable();
    if (nVersion == 2) {
      const int32_t want[5] = {128, 64, 32, 10, 3};
      EXPECT_EQ(std::memcmp(a.m_anThresholds, want, sizeof(want)), 0);
    } else {
      EXPECT_EQ(a.m_anThresholds[0], 200);
      EXPECT_EQ(a.m_anThresholds[4], 5);
    }
    a.m_pParams = nullptr;
    SlotsFixture::Clear(a);
  }
}

TEST(ActorLod, SphereRuleOnFourThreeScreenStoresFourThirdsTheSize) {
  COrv7CameraSet cameras;  // identity view-projection, camera up (0, 1, 0), frustums keep all
  float sizes[2];
  int k = 0;
  for (float aspect : {1.7777778f, 1.3333334f}) {
    COrv7Actor a;
    a.m_vSphereA = {0.0f, 0.0f, 0.0f, 0.25f};
    // Fills the world matrix from the actor's own placement before the sphere is measured.
    a.UpdateRootMatrix(nullptr);
    a.UpdateLodBySphere(nullptr, nullptr, 0, cameras, aspect);
    sizes[k++] = a.m_fScreenSize;
    EXPECT_FALSE(a.m_uFlags & COrv7Actor::kCulled);
  }
  // Under the identity view-projection the radius passes unchanged into the size: 0.25 * 648 =
  // 162. The 4:3 screen multiplies it by 4/3 to 216.
  EXPECT_FLOAT_EQ(sizes[0], 0.25f * 648.0f);
  EXPECT_FLOAT_EQ(sizes[1], sizes[0] * 1.3333334f);
}

// A Qxd20 header and two bone-attached groups on bone 0, both of radius r.
std::vector<uint8_t> TwoGroupModel(float r) {
  // A 48-byte header is followed by one 48-byte record a group. Fields not set stay 0, which puts
  // both groups on bone 0.
  std::vector<uint8_t> b(48 + 2 * 48, 0);
  QX::Model::Qxd20Header h{};
  std::memcpy(h.acMagic, "QDXR", 4);
  h.nGroupCount = 2;
  std::memcpy(b.data(), &h, sizeof(h));
  for (int i = 0; i < 2; ++i) {
    QX::Model::Qxd20GroupRecord g{};
    g.afSphere[3] = r;
    g.nFlags = 0x8;
    std::memcpy(b.data() + 48 + 48 * i, &g, sizeof(g));
  }
  return b;
}

TEST(ActorLod, DamagedKindFourActorNeverHidesMeshZero) {
  COrv7CameraSet cameras;
  std::vector<uint8_t> model = TwoGroupModel(0.001f);  // far below the mesh minimum
  zylib::Matrix44 node;
  node.SetIdentity();
  for (bool bDamaged : {false, true}) {
    COrv7Actor a;
    a.m_uModelListFlags = 0x400000;
    a.DeriveKind();
    a.m_nDamagedShown = bDamaged ? 1 : 0;
    a.m_uFlags |= COrv7Actor::kAlternateMinimum;
    COrv7ActorMeshSet m;
    ASSERT_TRUE(m.SetModel(model.data(), model.size()));
    float fMin;
    uint32_t nKeep;
    // Returns the smallest size to draw and the group that is exempt, and both go on to the later
    // steps. For a damaged actor the minimum rises from 3 to 16 units, far above these groups, yet
    // group 0 is kept.
    a.MeshMinimum(&fMin, &nKeep);
    EXPECT_FLOAT_EQ(fMin, (bDamaged ? 16.0f : 3.0f) / 648.0f);
    // The spheres must be computed first: both culling and the size test work from them.
    COrv7Actor::ComputeMeshSpheres(m, &node, 1, nullptr, 1.0f);
    COrv7Actor::CullMeshes(m, cameras, nKeep, 0);
    COrv7Actor::MeshScreenSizes(m, cameras.m_mtxCamera.row[1], *cameras.m_pViewProjection, fMin, nKeep);
    EXPECT_EQ(m.IsGroupDrawn(0), bDamaged);
    EXPECT_FALSE(m.IsGroupDrawn(1));
  }
}

// ---- builder ----

// Descriptor table: flags word at 4, one 16-byte descriptor (kind, slot) an item.
ORV::DplBuildItem Descriptors(uint32_t uFlags, std::initializer_list<std::pair<uint8_t, uint8_t>> d) {
  std::vector<uint8_t> b(16 + 16 * d.size(), 0);
  std::memcpy(b.data() + 4, &uFlags, 4);
  size_t i = 0;
  for (auto [k, s] : d) {
    b[16 + 16 * i] = k;
    b[16 + 16 * i + 1] = s;
    ++i;
  }
  return DataItem(b);
}

ORV::DplBuildItem ModelItem() {
  std::vector<uint8_t> b(48, 0);
  std::memcpy(b.data(), "QDXR", 4);
  const float r = 2.0f;
  // The model is a bare header without groups. The float at byte 44 is its radius, which the
  // builder takes over as the actor's sphere radius.
  std::memcpy(b.data() + 44, &r, 4);
  return DataItem(b);
}

ORV::DplBuildItem Params(uint32_t uFlags, int32_t nPercent) {
  std::vector<uint8_t> b(48, 0);
  // Version 3 at byte 0, flags at 16 and the scale percentage at 24.
  b[0] = 3;
  std::memcpy(b.data() + 16, &uFlags, 4);
  std::memcpy(b.data() + 24, &nPercent, 4);
  return DataItem(b);
}

TEST(ActorBuilderTest, OneItemPackageGivesAnActorWithoutSlots) {
  // The package holds the descriptor table and nothing else. Building still succeeds and gives an
  // actor without slots, whose kind comes from the table's flags.
  LoadedPackage pkg(PackageItem({Descriptors(0x400000, {})}));
  ASSERT_TRUE(pkg.Ok());
  COrv7Actor* a = nullptr;
  ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                           nullptr, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FirstExistingSlot(), -1);
  EXPECT_EQ(a->m_nKind, 4);
  delete a;
}

TEST(ActorBuilderTest, MissingDescriptorTableFails) {
  // Eight bytes are too few for the 16-byte table header.
  LoadedPackage pkg(PackageItem({DataItem(std::vector<uint8_t>(8, 0))}));
  ASSERT_TRUE(pkg.Ok());
  // Starts as a value that is not null, so the check below proves that a failed build clears the
  // output.
  COrv7Actor* a = reinterpret_cast<COrv7Actor*>(1);
  EXPECT_FALSE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                            nullptr, 0));
  EXPECT_EQ(a, nullptr);
}

TEST(ActorBuilderTest, CompactMovesSlotsDownAndBadDescriptorsAreSkipped) {
  // A descriptor describes the item at its own position, and the table itself comes last. Items 0
  // and 1 go to slots 1 and 2. Slot 22 is one past the last slot, 21, and kind 99 is unknown, so
  // items 2 and 3 are skipped without failing the build.
  LoadedPackage pkg(PackageItem({ModelItem(), ModelItem(), ModelItem(), ModelItem(),
                                 Descriptors(0x400000, {{1, 1}, {1, 2}, {1, 22}, {99, 3}})}));
  ASSERT_TRUE(pkg.Ok());
  COrv7Actor* a = nullptr;
  ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                           nullptr, 0));
  ASSERT_NE(a->GetSlot(0), nullptr);
  ASSERT_NE(a->GetSlot(1), nullptr);
  EXPECT_EQ(a->GetSlot(2), nullptr);
  EXPECT_EQ(a->GetSlot(3), nullptr);
  // Slots 1 and 2 have moved to 0 and 1 with their stored numbers rewritten, and they still use
  // items 0 and 1.
  EXPECT_EQ(a->GetSlot(0)->m_nSlot, 0);
  EXPECT_EQ(a->GetSlot(1)->m_nSlot, 1);
  EXPECT_EQ(a->GetSlot(0)->m_pMeshSet->m_pModel, pkg.Item(0));
  EXPECT_EQ(a->GetSlot(1)->m_pMeshSet->m_pModel, pkg.Item(1));
  EXPECT_FLOAT_EQ(a->m_vSphereA.w, 2.0f);
  EXPECT_TRUE(a->m_uFlags & COrv7Actor::kMeshSetReady);
  EXPECT_TRUE(a->IsSlotDrawn(0));
  EXPECT_FALSE(a->IsSlotDrawn(1));
  EXPECT_EQ(a->m_nLevelCount, 2);
  delete a;
}

TEST(ActorBuilderTest, VisibilityTableShorterThanItsHeaderIsNotKept) {
  for (size_t n : {15u, 16u}) {
    std::vector<uint8_t> t(n, 0);
    t[0] = 1;
    LoadedPackage pkg(PackageItem({ModelItem(), DataItem(t), Descriptors(0x400000, {{1, 0}, {13, 0}})}));
    ASSERT_TRUE(pkg.Ok());
    COrv7Actor* a = nullptr;
    ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    ASSERT_NE(a->GetSlot(0), nullptr);
    // 16 bytes are exactly a header, so the table is kept. It claims one entry but has no room for
    // it, so the count is still 0.
    EXPECT_EQ(a->GetSlot(0)->m_pMeshSet->m_visibility.pBytes, n == 16 ? pkg.Item(1) : nullptr) << n;
    EXPECT_EQ(a->GetSlot(0)->m_pMeshSet->m_visibility.EntryCount(), 0u);
    delete a;
  }
}

TEST(ActorBuilderTest, ScalePercentageIsCappedAt16AndShortParametersGetTheDefault) {
  // Bit 19 switches the percentage on. 2500 percent would be 25 and is capped at 16, 150 percent
  // gives 1.5, and without the bit the scale is 1. At 47 bytes the record is too short, so other
  // parameters are used.
  struct Case {
    size_t nSize;
    uint32_t uFlags;
    int32_t nPercent;
    float fScale;
  } cases[] = {{48, 1u << 19, 2500, 16.0f}, {48, 1u << 19, 150, 1.5f}, {48, 0, 2500, 1.0f}, {47, 1u << 19, 2500, 1.0f}};
  for (const Case& c : cases) {
    ORV::DplBuildItem p = Params(c.uFlags, c.nPercent);
    p.data.resize(c.nSize);
    LoadedPackage pkg(PackageItem({ModelItem(), p, Descriptors(0x400000, {{1, 0}, {14, 0}})}));
    ASSERT_TRUE(pkg.Ok());
    COrv7Actor* a = nullptr;
    ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    EXPECT_FLOAT_EQ(a->m_fParamScale, c.fScale) << c.nPercent << " " << c.nSize;
    EXPECT_FLOAT_EQ(a->m_fWorldRadius, 2.0f * c.fScale);
    EXPECT_EQ(a->m_pParams == pkg.Item(1), c.nSize >= 48);
    delete a;
  }
}

TEST(ActorBuilderTest, ShortReflectionItemIsSkipped) {
  for (size_t n : {size_t(95), size_t(96)}) {
    // The item needs at least 96 bytes. At 95 nothing is copied; at 96 exactly that many bytes
    // are, and the byte after them stays 0.
    std::vector<uint8_t> r(n, 0xAB);
    LoadedPackage pkg(PackageItem({DataItem(r), Descriptors(0x400000, {{20, 0}})}));
    ASSERT_TRUE(pkg.Ok());
    COrv7Actor* a = nullptr;
    ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    EXPECT_EQ(a->m_pReflectionItem != nullptr, n >= 96);
    const auto* pBytes = reinterpret_cast<const uint8_t*>(a->m_afReflection);
    EXPECT_EQ(pBytes[0], n >= 96 ? 0xAB : 0);
    EXPECT_EQ(pBytes[96], 0);
    delete a;
  }
}

TEST(ActorBuilderTest, SetIndex255GivesNoSlots) {
  // Index table: one set, row size 0 (4 bytes); row 1 names items 1 and 1.
  std::vector<uint8_t> index = {1, 0, 0, 0, 1, 0, 1, 0};
  LoadedPackage sets(PackageItem({DataItem(index), PackageItem({ModelItem(), Descriptors(0x400000, {{1, 0}})})}));
  ASSERT_TRUE(sets.Ok());
  COrv7ActorBuilder& b = COrv7ActorBuilder::GetInstance();
  b.m_pModelSets = sets.Node();
  COrv7Actor* a = nullptr;
  // Index 255 is a valid way to ask for no set: the call succeeds with an empty actor. A missing
  // set package, tested last, makes it fail instead.
  ASSERT_TRUE(b.CreateActorFromSet(&a, 255));
  EXPECT_EQ(a->FirstExistingSlot(), -1);
  delete a;
  ASSERT_TRUE(b.CreateActorFromSet(&a, 0));
  EXPECT_EQ(a->FirstExistingSlot(), 0);
  delete a;
  // The builder is shared, so its pointer must be cleared before the package it points to is
  // destroyed.
  b.m_pModelSets = nullptr;
  EXPECT_FALSE(b.CreateActorFromSet(&a, 0));
}

}  // namespace

// ---- texture swap memo ----

TEST(ActorTextureSwaps, EveryBindingIsKeptOnceAndMovesOn) {
  // The memo has four places. 10 to 900 is kept once and 11 to 901 takes the second place.
  // Replacing 901 by 950 updates that place, so 11 now leads to 950. Equal ids bind nothing, 13
  // and 14 fill the memo, and 15 finds no room.
  COrv7Actor a;
  a.SetTexture(1, 10, 900);  // empty slot: nothing
  COrv7ActorModel slot;
  a.m_apSlots[1] = &slot;
  a.SetTexture(1, 10, 900);  // no memo: the pair is not kept
  a.MakeTextureSwapMemo();
  a.SetTexture(1, 10, 900);
  a.SetTexture(1, 10, 900);  // the same pair again
  a.SetTexture(1, 900, 900);  // entries pointed at the recreated texture
  a.SetTexture(1, 11, 901);  // a different pair takes no earlier place
  a.SetTexture(1, 901, 950);  // moves the second binding on
  a.SetTexture(1, 12, 12);  // one id, no binding
  a.SetTexture(1, 13, 903);
  a.SetTexture(1, 14, 904);
  a.SetTexture(1, 15, 905);  // a fifth binding
  const COrv7Actor::TextureSwap expect[4] = {{10, 900}, {11, 950}, {13, 903}, {14, 904}};
  for (int i = 0; i < COrv7Actor::kTextureSwaps; ++i) {
    EXPECT_EQ(a.m_pTextureSwaps[i].uFirst, expect[i].uFirst) << i;
    EXPECT_EQ(a.m_pTextureSwaps[i].uReplacement, expect[i].uReplacement) << i;
  }
  a.m_apSlots[1] = nullptr;
}

TEST(ActorTextureSwaps, AircraftActorsGetAMemo) {
  for (uint32_t uFlags : {0x10000u, 0x400000u}) {
    LoadedPackage pkg(PackageItem({ModelItem(), Descriptors(uFlags, {{1, 1}})}));
    ASSERT_TRUE(pkg.Ok());
    COrv7Actor* a = nullptr;
    ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    // Flags 0x10000 get a memo and 0x400000 don't. SetTexture must work in both cases, hence the
    // call below.
    EXPECT_EQ(a->m_pTextureSwaps != nullptr, uFlags == 0x10000u);
    a->SetTexture(1, 10, 900);
    delete a;
  }
}

// ---- damaged model, special modes, reset ----

namespace {

// Gives one model item a slot, with the descriptor table last. The caller owns both results and
// deletes the actor before the package, because the mesh sets point into the package's items.
COrv7Actor* BuildWithSlots(uint32_t uFlags, std::initializer_list<uint8_t> slots, LoadedPackage** ppPkg) {
  std::vector<ORV::DplBuildItem> items;
  std::vector<uint8_t> b(16 + 16 * slots.size(), 0);
  std::memcpy(b.data() + 4, &uFlags, 4);
  size_t i = 0;
  for (uint8_t s : slots) {
    items.push_back(ModelItem());
    b[16 + 16 * i] = 1;
    b[16 + 16 * i + 1] = s;
    ++i;
  }
  items.push_back(DataItem(b));
  *ppPkg = new LoadedPackage(PackageItem(std::move(items)));
  COrv7Actor* a = nullptr;
  COrv7ActorBuilder& builder = COrv7ActorBuilder::GetInstance();
  // Compaction would renumber the slots these tests name, so it is off for this one build. The
  // builder is shared, so the setting is put back afterwards.
  builder.m_bCompact = 0;
  EXPECT_TRUE(builder.CreateActor(&a, nullptr, (*ppPkg)->Node(), nullptr, nullptr, nullptr, nullptr, 0));
  builder.m_bCompact = 1;
  return a;
}

// Slots are listed in ascending order, so results can be compared directly with a written list.
std::vector<int32_t> DrawnSlots(const COrv7Actor& a) {
  std::vector<int32_t> v;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
    if (a.IsSlotDrawn(s)) v.push_back(s);
  return v;
}

TEST(ActorDamageModel, KindsPickTheirBaseSlotsAndDrawItWithItsCompanion) {
  struct Case {
    std::initializer_list<uint8_t> slots;
    int32_t nKind;
    int32_t nBase;
    std::vector<int32_t> drawn;
    int32_t nShown;
  } cases[] = {
      {{0, 5, 6, 16}, 1, 5, {5, 16}, 1},
      {{0, 6}, 1, 6, {6, 17}, 1},
      {{0, 5, 6}, 2, 6, {6, 17}, 1},
      {{1, 5}, 0, 1, {1, 12}, 0},
      {{0, 5}, 3, 0, {0, 11}, 0},
      {{0, 5}, 237, 0, {0, 11}, 1},  // a broken-pair model: slots as they were
      {{0}, 1, 0, {0, 11}, 1},  // no damaged slot: shown, the slots stay
  };
  for (const Case& c : cases) {
    LoadedPackage* pkg = nullptr;
    COrv7Actor* a = BuildWithSlots(0x400000, c.slots, &pkg);
    ASSERT_NE(a, nullptr);
    // Draws slot 0 and its companion, 11, so a kind that changes nothing can be told from one that
    // picks a slot.
    a->SetSlotVisible(0, 1, 1);
    EXPECT_EQ(a->SelectDamageModel(c.nKind), c.nBase) << c.nKind;
    // The companion is marked 11 above the base even where that slot is empty: {0, 6} draws 17.
    // Kind 1 prefers slot 5 and falls back to 6, while kind 2 takes 6 although 5 exists.
    EXPECT_EQ(DrawnSlots(*a), c.drawn) << c.nKind;
    EXPECT_EQ(a->m_nDamagedShown, c.nShown);
    EXPECT_EQ(a->m_nChosenSlot, c.nBase);
    EXPECT_EQ(a->m_nDamageModel, c.nKind);
    // The active set is 1 when a damaged model is shown from a slot other than 0. Kind 237 counts
    // as shown but stays on slot 0, so it keeps set 0.
    EXPECT_EQ(a->m_pOwnState->m_uActiveSet, (c.nShown && c.nBase != 0) ? 1u : 0u);
    delete a;
    delete pkg;
  }
}

TEST(ActorDamageModel, KindOneAgainIsIgnoredUnlessForced) {
  LoadedPackage* pkg = nullptr;
  COrv7Actor* a = BuildWithSlots(0x400000, {0, 5, 6}, &pkg);
  a->SelectDamageModel(1, 0, 1);
  // Draws slot 0 without its companion, a state the ignored call must leave alone. That call still
  // returns 5, the slot chosen earlier. Passing 1 as the second argument forces the choice again
  // and draws 5 and 16.
  a->SetSlotVisible(0, 1, 0);
  EXPECT_EQ(a->SelectDamageModel(1, 0, 1), 5);
  EXPECT_EQ(DrawnSlots(*a), std::vector<int32_t>{0});
  a->SelectDamageModel(1, 1, 1);
  EXPECT_EQ(DrawnSlots(*a), (std::vector<int32_t>{5, 16}));
  delete a;
  delete pkg;
}

TEST(ActorDamageModel, SpecialModes) {
  struct Case {
    std::initializer_list<uint8_t> slots;
    int32_t nMode;
    int32_t nStored;
    std::vector<int32_t> drawn;
    int32_t nNormal;
  } cases[] = {
      {{0, 5, 10}, 1, 1, {10, 21}, 0},
      {{0, 5}, 1, 4, {0, 11}, 0},
      {{0, 5}, 2, 2, {0, 11}, 1},
      {{0, 5}, 3, 3, {5, 16}, 1},
  };
  for (const Case& c : cases) {
    LoadedPackage* pkg = nullptr;
    COrv7Actor* a = BuildWithSlots(0x400000, c.slots, &pkg);
    // Starts from slot 5 with its companion, so a mode that goes back to slot 0 is told apart from
    // mode 3, which leaves the slots as they are.
    a->SetSlotVisible(5, 1, 1);
    a->SetSpecialMode(c.nMode);
    // Mode 1 needs slot 10. Without it the stored mode becomes 4 and slot 0 is drawn, but the
    // normal display is still off.
    EXPECT_EQ(a->m_nSpecialMode, c.nStored) << c.nMode;
    EXPECT_EQ(DrawnSlots(*a), c.drawn) << c.nMode;
    EXPECT_EQ(a->m_nNormalDisplay, c.nNormal) << c.nMode;
    delete a;
    delete pkg;
  }
}

TEST(ActorDamageModel, ActiveModelAndShadowCaster) {
  LoadedPackage* pkg = nullptr;
  COrv7Actor* a = BuildWithSlots(0x400000, {0, 1, 2, 10}, &pkg);
  EXPECT_EQ(a->GetActiveModel(), a->GetSlot(0));
  EXPECT_TRUE(a->CanCastShadow());
  a->m_nSpecialMode = 2;
  EXPECT_EQ(a->GetActiveModel(), a->GetSlot(10));
  a->m_nLodEnabled = 0;
  a->m_nBaseSlot = 1;
  // With level of detail off, the base slot decides, even though the special mode is still 2.
  EXPECT_EQ(a->GetActiveModel(), a->GetSlot(1));
  std::vector<uint8_t> t = ClassTable(0x10, {0});
  a->GetSlot(0)->m_pMeshSet->m_visibility = {t.data(), t.size()};
  // Shadow casting follows the chosen slot, not the active model, which is slot 1 by now. The
  // table on slot 0 forbids it, slot 10 has no table and may cast, and slot 11 is empty and can't.
  EXPECT_FALSE(a->CanCastShadow());
  a->m_nChosenSlot = 10;
  EXPECT_TRUE(a->CanCastShadow());
  a->m_nChosenSlot = 11;
  EXPECT_FALSE(a->CanCastShadow());
  a->GetSlot(0)->m_pMeshSet->m_visibility = {};
  delete a;
  delete pkg;
}

TEST(ActorReset, LevelTablesOfFourAndFiveLevelsAreRescaled) {
  struct Case {
    std::initializer_list<uint8_t> slots;
    uint32_t uParamFlags;
    std::vector<int32_t> thresholds;
    float fRigid;
  } cases[] = {
      {{0, 1, 2, 3, 4}, 0, {128, 64, 32, 15, 4}, 6.0f},
      {{0, 1, 2, 3}, 0, {128, 48, 15, 4, 4}, 6.0f},
      {{0, 1, 2, 3}, 1u << 2, {128, 48, 10, 3, 3}, 3.0f},
      {{0, 1, 2}, 0, {128, 64, 3, 10, 10}, 3.0f},
  };
  for (const Case& c : cases) {
    LoadedPackage* pkg = nullptr;
    COrv7Actor* a = BuildWithSlots(0x400000, c.slots, &pkg);
    // ResetState reads the flags at byte 16, so they are written before the call.
    std::memcpy(const_cast<uint8_t*>(a->m_pParams) + 16, &c.uParamFlags, 4);
    a->ResetState(1);
    // With four or five levels the small thresholds grow by half with the fraction dropped: 10
    // becomes 15 and 3 becomes 4. Bit 2 of the flags prevents that, and three levels are left
    // alone. The rigid minimum goes with it, 6 when rescaled and 3 otherwise.
    EXPECT_EQ(std::vector<int32_t>(a->m_anThresholds, a->m_anThresholds + 5), c.thresholds) << c.slots.size();
    EXPECT_FLOAT_EQ(a->m_fRigidMinimum, c.fRigid);
    EXPECT_TRUE(a->m_uFlags & COrv7Actor::kAltGroupRule);
    EXPECT_FALSE(a->m_uFlags & COrv7Actor::kNoAutoClips);  // not shared
    delete a;
    delete pkg;
  }
}

TEST(ActorReset, FlagsAndAlternateMinimumOfKindFour) {
  for (uint32_t uParams : {0u, 1u << 18}) {
    LoadedPackage* pkg = nullptr;
    COrv7Actor* a = BuildWithSlots(0x400000, {0}, &pkg);
    std::memcpy(const_cast<uint8_t*>(a->m_pParams) + 16, &uParams, 4);
    a->m_uFlags |= COrv7Actor::kBreakUpStarted | COrv7Actor::kDebrisMade;
    a->m_fDamagedFrame = 12.0f;
    a->ResetState(0);
    // Resetting clears the break-up and debris marks so that the actor can break again. The
    // argument 0 also leaves the group rule off, which 1 turned on in the test above.
    EXPECT_FALSE(a->m_uFlags & (COrv7Actor::kBreakUpStarted | COrv7Actor::kDebrisMade | COrv7Actor::kAltGroupRule));
    // Bit 18 keeps the alternate minimum off; without it a kind 4 actor gets it.
    EXPECT_EQ((a->m_uFlags & COrv7Actor::kAlternateMinimum) != 0, uParams == 0);
    EXPECT_FLOAT_EQ(a->m_fDamagedFrame, 0.0f);
    delete a;
    delete pkg;
  }
}

// ---- frame update of level of detail ----

// Two level slots over one node-space skeleton (world matrices identity) and one two-group model
// of group radius r each.
class LodFrameTest : public ::testing::Test {
protected:
  // The two slots have their own mesh sets over the same model bytes but share one state and
  // skeleton. No pass runs here, so the world matrices are set to identity by hand. The flags must
  // be in place before DeriveKind turns them into the kind.
  void Build(uint32_t uModelListFlags, float r, uint8_t uGroupFlags = 0x8) {
    m_nodes = TwoNodeData();
    m_model = TwoGroupModel(r);
    for (int i = 0; i < 2; ++i) m_model[48 + 48 * i + offsetof(QX::Model::Qxd20GroupRecord, nFlags)] = uGroupFlags;
    m_state.m_pSkeleton = COrv7ActorSkeleton::Create(m_nodes.data(), m_nodes.size(), nullptr);
    ASSERT_NE(m_state.m_pSkeleton, nullptr);
    for (int i = 0; i < 2; ++i) m_state.m_pSkeleton->GetNodeWorldMatrix(i)->SetIdentity();
    for (int s = 0; s < 2; ++s) {
      ASSERT_TRUE(m_sets[s].SetModel(m_model.data(), m_model.size()));
      m_sets[s].InitStates();
      m_slots[s].m_pState = &m_state;
      m_slots[s].m_pMeshSet = &m_sets[s];
      m_slots[s].m_uFlags = COrv7ActorModel::kOwnState;
      m_actor.m_apSlots[s] = &m_slots[s];
    }
    m_actor.m_uModelListFlags = uModelListFlags;
    m_actor.DeriveKind();
    m_actor.m_nLevelCount = 2;
    m_actor.m_anThresholds[0] = 128;
    m_actor.m_anThresholds[1] = 3;
    m_actor.m_vSphereA = {0.0f, 0.0f, 0.0f, r};
    m_actor.m_fWorldRadius = r;
    m_actor.UpdateRootMatrix(nullptr);
  }
  void TearDown() override {
    for (auto*& p : m_actor.m_apSlots) p = nullptr;
  }
  std::vector<int32_t> Drawn() const {
    std::vector<int32_t> v;
    for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
      if (m_actor.IsSlotDrawn(s)) v.push_back(s);
    return v;
  }

  COrv7CameraSet m_cameras;
  std::vector<uint8_t> m_nodes, m_model;
  COrv7ActorModelState m_state;
  COrv7ActorMeshSet m_sets[2];
  COrv7ActorModel m_slots[2];
  COrv7Actor m_actor;
};

TEST_F(LodFrameTest, SmallActorDrawsItsLastLevelByGroupsAndNothingBySphere) {
  Build(0x400000, 0.001f);  // 0.648 units: below every threshold and the minimum
  m_actor.UpdateLodAndVisibility(nullptr, nullptr, 0, m_cameras, 1.7777778f);
  // Without a placement matrix the group rule applies: no threshold is exceeded, yet the last
  // level, slot 1, is drawn with its companion. Passing a matrix, as below, selects the sphere
  // rule, which draws nothing. Both set kNoLevel, and neither counts as culled.
  EXPECT_EQ(Drawn(), (std::vector<int32_t>{1, 12}));
  EXPECT_TRUE(m_actor.m_uFlags & COrv7Actor::kNoLevel);
  EXPECT_FALSE(m_actor.m_uFlags & COrv7Actor::kCulled);

  const zylib::Matrix44 place = m_actor.m_mtxWorld;
  m_actor.UpdateLodAndVisibility(nullptr, &place, 0, m_cameras, 1.7777778f);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(m_actor.m_uFlags & COrv7Actor::kNoLevel);
}

TEST_F(LodFrameTest, LargeActorTakesTheFirstExceededLevel) {
  Build(0x400000, 0.5f);  // 324 units
  const zylib::Vector4 offset = {0.0f, 0.0f, 5.0f, 0.0f};
  // 0.5 * 648 = 324 exceeds the first threshold, 128, so level 0 is taken. The offset moves the
  // actor sphere and the group spheres to Z 5 but not the size, because the identity
  // view-projection has no perspective.
  EXPECT_EQ(m_actor.UpdateLodAndVisibility(&offset, nullptr, 0, m_cameras, 1.7777778f), 1);
  EXPECT_EQ(Drawn(), (std::vector<int32_t>{0, 11}));
  EXPECT_EQ(m_actor.m_nChosenSlot, 0);
  EXPECT_FALSE(m_actor.m_uFlags & COrv7Actor::kNoLevel);
  EXPECT_FLOAT_EQ(m_actor.m_fScreenSize, 324.0f);
  EXPECT_FLOAT_EQ(m_actor.m_vWorldSphere.z, 5.0f);
  EXPECT_FLOAT_EQ(m_sets[0].m_pSpheres[1].z, 5.0f);
  EXPECT_TRUE(m_sets[0].IsGroupDrawn(1));
}

TEST_F(LodFrameTest, OutsideTheFrustumIsCulled) {
  Build(0x400000, 0.5f);
  m_cameras.m_aafFrustum[0][0][3] = -10.0f;  // first plane: nothing within 10 of the origin
  // The sphere reaches 0.5 from the origin and can't make up the -10 of the plane. The call
  // returns 0, and the groups are hidden too.
  EXPECT_EQ(m_actor.UpdateLodAndVisibility(nullptr, nullptr, 0, m_cameras, 1.7777778f), 0);
  EXPECT_TRUE(m_actor.m_uFlags & COrv7Actor::kCulled);
  EXPECT_FALSE(m_sets[0].IsGroupDrawn(0));
}

TEST_F(LodFrameTest, AircraftWithoutNodeBoundGroupsIsNeverCulled) {
  Build(0x10000, 0.5f, 0);
  m_cameras.m_aafFrustum[0][0][3] = -10.0f;
  EXPECT_EQ(m_actor.UpdateLodAndVisibility(nullptr, nullptr, 0, m_cameras, 1.7777778f), 1);
  EXPECT_FALSE(m_actor.m_uFlags & COrv7Actor::kCulled);
  EXPECT_FLOAT_EQ(m_actor.m_vWorldSphere.x, 0.0f);
  // With no group bound to a node there is nothing to measure, so the radius is infinite and the
  // same plane can't exclude it.
  EXPECT_TRUE(std::isinf(m_actor.m_vWorldSphere.w));
}

TEST_F(LodFrameTest, SphereFromMeshesIsTheBoxAroundThem) {
  Build(0x10000, 0.5f);
  m_state.m_pSkeleton->GetNodeWorldMatrix(0)->row[3] = {2.0f, 0.0f, 0.0f, 1.0f};
  const zylib::Vector4 none{};
  const zylib::Vector4 s =
      COrv7Actor::BoundingSphereFromMeshes(m_sets[0], m_state.m_pSkeleton->GetNodeWorldMatrix(0), 2, none, false);
  EXPECT_FLOAT_EQ(s.x, 2.0f);
  // Both groups sit at X 2 with radius 0.5, so the box has half sides of 0.5 and the sphere takes
  // its half diagonal, about 0.87. That is larger than the group spheres it encloses.
  EXPECT_FLOAT_EQ(s.w, 0.5f * std::sqrt(3.0f));
  // Merged with a sphere of radius 1 at the origin: x from -1 to 2.5, the fourth lane from 1 to 1.
  const zylib::Vector4 m = COrv7Actor::BoundingSphereFromMeshes(m_sets[0], m_state.m_pSkeleton->GetNodeWorldMatrix(0),
                                                                2, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, true);
  // X runs from -1 to 2.5, so its centre is 0.75 and its half side 1.75. Y and Z have half sides
  // of 1, which gives a radius of 2.25.
  EXPECT_FLOAT_EQ(m.x, 0.75f);
  EXPECT_FLOAT_EQ(m.w, std::sqrt(1.75f * 1.75f + 1.0f + 1.0f));
}

// ---- attachment points, part frames, translation, break-up ----

TEST_F(LodFrameTest, AttachPointsStepFromTheFirstMatch) {
  Build(0x400000, 0.5f);
  const uint16_t uKey = 7;
  // The keys are written after Create and still found, so the skeleton reads its entries from the
  // caller's bytes. Those bytes must outlive it.
  std::memcpy(m_nodes.data() + 64 + 14, &uKey, 2);
  std::memcpy(m_nodes.data() + 84 + 14, &uKey, 2);
  COrv7ActorSkeleton* k = m_state.m_pSkeleton;
  zylib::Matrix44* out[3] = {};
  // Two entries carry key 7, so two of the three places are filled, the return value is 2 and the
  // last place is left null.
  EXPECT_EQ(m_actor.GetAttachPointMatrices(0, out, 7, 3, -1, 0, 1), 2);
  EXPECT_EQ(out[0], k->GetNodeWorldMatrix(0));
  EXPECT_EQ(out[1], k->GetNodeWorldMatrix(1));
  EXPECT_EQ(out[2], nullptr);
  zylib::Matrix44* one = nullptr;
  EXPECT_EQ(m_actor.GetAttachPointMatrix(1, &one, 7, -1, 0), 1);
  // The first argument picks the matrix: 0 gives the world matrix, as above, and 1 the model-space
  // one.
  EXPECT_EQ(one, k->GetModelSpaceMatrix(0));
  EXPECT_EQ(m_actor.GetAttachPointRenderMatrix(0, &one, 9, -1, 0), 0);
  EXPECT_EQ(m_actor.GetAttachPointRenderMatrix(5, &one, 7, -1, 0), 0);
  EXPECT_EQ(m_actor.GetAttachPointRenderMatrix(0, nullptr, 7, -1, 0), 0);
}

TEST_F(LodFrameTest, TranslationMovesTheNodesOfTheDamagedModelElseThePosition) {
  Build(0x400000, 0.5f);
  const uint16_t uNone = 0xFFFF;
  // Entry 0 no longer names a node, so the move must skip it: node 0 stays at the origin while
  // node 1 moves.
  std::memcpy(m_nodes.data() + 64, &uNone, 2);  // entry 0 names no node
  const zylib::Vector4 v = {1.0f, 2.0f, 3.0f, 0.0f};
  m_actor.m_nDamagedShown = 1;
  m_actor.MarkSlotDrawn(0);
  m_actor.Translate(v);
  EXPECT_FLOAT_EQ(m_state.m_pSkeleton->GetNodeWorldMatrix(0)->row[3].x, 0.0f);
  EXPECT_FLOAT_EQ(m_state.m_pSkeleton->GetNodeWorldMatrix(1)->row[3].y, 2.0f);
  EXPECT_FLOAT_EQ(m_actor.m_vPosition.x, 0.0f);
  // With no damaged model shown, the position and the world matrix take the move instead. W stays
  // 1 because the offset's W is 0.
  m_actor.m_nDamagedShown = 0;
  m_actor.Translate(v);
  EXPECT_FLOAT_EQ(m_actor.m_vPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(m_actor.m_vPosition.w, 1.0f);
  EXPECT_FLOAT_EQ(m_actor.m_mtxWorld.row[3].y, 2.0f);
}

TEST_F(MatrixPassesTest, PartFramesByKeyOrEveryClipWhenAllSkinned) {
  m_actor.SetPartAnimFrame(0x4000, 5.0f, -1);
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][1], 10.0f);  // no mesh set yet: nothing
  m_actor.m_uFlags |= COrv7Actor::kMeshSetReady;
  m_actor.SetPartAnimFrame(0x4000, 5.0f, -1);
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][1], 5.0f);
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][0], 0.0f);
  m_actor.SetPartAnimFrameNormalized(0x4000, 0.0f, 20.0f);
  // The normalized value 0 lands halfway through the 20 frames, at 10, and not at the start.
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][1], 10.0f);
  m_actor.m_uFlags |= COrv7Actor::kAllSkinned;
  // When the actor is all skinned the key no longer matters: 99 matches neither clip, yet both go
  // to frame 7.
  m_actor.SetPartAnimFrame(99, 7.0f, 0);
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][0], 7.0f);
  EXPECT_FLOAT_EQ(m_state.m_apFrames[0][1], 7.0f);
}

TEST(ActorBreakUp, OnlyASharedOwnStateStartsAndTheKeyedFormMarksIt) {
  std::memset(g_aBreakUpRows, 0, sizeof(g_aBreakUpRows));
  const uint16_t keys[2] = {7, 8};
  COrv7Actor a;
  a.m_pOwnState->m_nExplicitParts = 2;
  a.m_pOwnState->m_pExplicitKeys = keys;
  // The state isn't shared yet, so nothing starts and no parts are made.
  a.StartBreakUpAt(7);
  EXPECT_FALSE(a.m_uFlags & COrv7Actor::kBreakUpStarted);
  EXPECT_EQ(a.m_pOwnState->GetBreakUpPartCount(), 0u);
  a.m_pOwnState->m_uShared = 1;
  // The plain form builds the two parts but doesn't set the started flag, so the keyed form can
  // still run after it.
  a.StartBreakUp(0, 1.0f);
  EXPECT_FALSE(a.m_uFlags & COrv7Actor::kBreakUpStarted);
  EXPECT_EQ(a.m_pOwnState->GetBreakUpPartCount(), 2u);
  a.StartBreakUpAt(7);
  EXPECT_TRUE(a.m_uFlags & COrv7Actor::kBreakUpStarted);
  // The keyed form makes the part with key 7 break at once: its time is 0 and its delay 1.
  EXPECT_EQ(a.m_pOwnState->GetBreakUpParts()[0].fTime, 0.0f);
  EXPECT_EQ(a.m_pOwnState->GetBreakUpParts()[0].nDelay, 1);
  // A marker value: once the break-up has started, neither form may rebuild the schedule, so it
  // must survive both calls.
  a.m_pOwnState->GetBreakUpParts()[0].fTime = 4.0f;
  a.StartBreakUp(0, 1.0f);
  a.StartBreakUpAt(7);
  EXPECT_EQ(a.m_pOwnState->GetBreakUpParts()[0].fTime, 4.0f);
}

TEST(ActorBounds, SpheresByWhichAndAlternateMinimumOfKindFour) {
  COrv7Actor a;
  // The second argument says which sphere. Setting sphere 1 leaves sphere 0 at its starting radius
  // of 1.
  a.SetBoundingRadius(3.0f, 1);
  EXPECT_FLOAT_EQ(a.GetBoundingRadius(1), 3.0f);
  EXPECT_FLOAT_EQ(a.GetBoundingSphere(0).w, 1.0f);
  uint8_t params[48] = {3};
  a.m_pParams = params;
  a.RefreshAlternateMinimumSize();
  EXPECT_FALSE(a.m_uFlags & COrv7Actor::kAlternateMinimum);  // not kind 4
  a.m_uModelListFlags = 0x400000;
  a.DeriveKind();
  // The parameters are the same as before. What lets the flag be set this time is the kind, so
  // DeriveKind has to come first.
  a.RefreshAlternateMinimumSize();
  EXPECT_TRUE(a.m_uFlags & COrv7Actor::kAlternateMinimum);
  a.SetAlternateMinimumSize(0);
  EXPECT_FALSE(a.m_uFlags & COrv7Actor::kAlternateMinimum);
  a.m_pParams = nullptr;
}

}  // namespace

namespace {

TEST(ActorSlotUpdating, SaveForceAndRestoreKeepEveryOtherBit) {
  COrv7Actor a;
  COrv7ActorModel slots[3];
  for (int i = 0; i < 3; ++i) a.m_apSlots[i] = &slots[i];
  a.m_auSlotFlags[0] = 0x100u | 0x0001u;  // drawn, not updating
  a.m_auSlotFlags[1] = 0x200u | 0x0040u;  // updating
  a.m_auSlotFlags[2] = 0x300u;
  // The slot is empty but its updating bit is set. It must read as 0, and its flags must stay
  // untouched through both rounds.
  a.m_auSlotFlags[3] = 0x200u;  // an empty slot keeps whatever it holds
  uint32_t before[6];
  int32_t saved[6];
  for (int i = 0; i < 6; ++i) {
    before[i] = a.GetSlotFlags(i);
    saved[i] = a.IsSlotUpdating(i);
  }
  EXPECT_EQ(saved[0], 0);
  // The raw bit is returned, not 1. SetSlotUpdating takes a nonzero value as on, so a saved result
  // can be passed straight back.
  EXPECT_EQ(saved[1], 0x200);
  EXPECT_EQ(saved[3], 0);  // empty
  for (int i = 0; i < 6; ++i) a.SetSlotUpdating(i, 1);
  // Forcing adds 0x200 to 0x101 and leaves the drawn bit and the low bit alone, so restoring with
  // 0 brings back 0x101.
  EXPECT_EQ(a.GetSlotFlags(0), 0x301u);
  EXPECT_EQ(a.GetSlotFlags(3), 0x200u);
  EXPECT_EQ(a.GetSlotFlags(4), 0u);
  for (int i = 0; i < 6; ++i) a.SetSlotUpdating(i, saved[i]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.GetSlotFlags(i), before[i]) << i;
  // Outside the 22 slots: 0 and nothing changes.
  EXPECT_EQ(a.IsSlotUpdating(-1), 0);
  EXPECT_EQ(a.IsSlotUpdating(22), 0);
  a.SetSlotUpdating(22, 1);
  a.SetSlotUpdating(-1, 1);
  for (int i = 0; i < 3; ++i) a.m_apSlots[i] = nullptr;
}

}  // namespace
