/*
 * Writes small cuts with cinefile::WriteCut, opens the bytes as CutData and checks what seeking,
 * dispatching and binding hand to the recording plug-ins. The fixture wires a bare context to
 * those recorders, so a test acts on the cut and then reads the recorder's lists. The allocator
 * has to be set before a cut is built, and the cut has to be gone before TearDown counts live
 * blocks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CinemaFixture.h"
#include "engine/cinematics/CutData.h"

namespace ic = QX::FW::IngameCinematics;

namespace {

class TestContext : public ic::Context {
 public:
  uint32_t GetSceneID() const override { return 1; }
  const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
};

class CinemaCutData : public ::testing::Test {
 protected:
  void SetUp() override {
    ic::Sequencer::SetAllocator(&alloc);
    ctx.m_pConfig = &config;
    ctx.m_pObject = &object;
    ctx.m_pResource = &resource;
  }
  void TearDown() override {
    ic::Sequencer::SetAllocator(nullptr);
    // Locals of a test body are destroyed before TearDown runs, so a block still live here was
    // never freed.
    EXPECT_EQ(alloc.live, 0);
  }
  cinetest::CountingAllocator alloc;
  cinetest::RecordingConfig config;
  cinetest::RecordingObject object;
  cinetest::RecordingResource resource;
  TestContext ctx;
};

TEST_F(CinemaCutData, FramesDeliverTheirRecordsBetweenTheMarkers) {
  const std::vector<uint8_t> bytes = cinefile::WriteCut(cinetest::MakeCut(9, 3));
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  ASSERT_TRUE(cut.Valid());
  EXPECT_EQ(cut.GetFirstFrame(), 1u);
  EXPECT_EQ(cut.GetLastFrame(), 3u);
  struct Case {
    float frame;
    std::vector<uint16_t> codes;
  };
  // Frame 1 opens with the stream start and frame 3 closes with the stream end. 2.75 picks frame
  // 2, whose record is 0x100 + 2 % 2 = 0x100. Going from 3 back to 2 also needs a seek that can
  // move backward.
  const Case cases[] = {
      {1.0f, {0x8001, 0x8002, 0x101, 0x8003}},
      {3.0f, {0x8002, 0x101, 0x8003, 0x8004}},
      {2.75f, {0x8002, 0x100, 0x8003}},
      {2.0f, {0x8002, 0x100, 0x8003}},
  };
  for (const Case& c : cases) {
    object.records.clear();
    EXPECT_TRUE(cut.Dispatch(4, 2, c.frame, 1.0f)) << c.frame;
    EXPECT_EQ(object.Codes(), c.codes) << c.frame;
    for (const cinetest::Delivery& d : object.records) {
      // The fraction survives: 2.75 selects frame 2 but is delivered as 2.75.
      EXPECT_EQ(d.frame, c.frame);
      EXPECT_EQ(d.segment, 4u);
      EXPECT_EQ(d.track, 2u);
      EXPECT_EQ(d.cut, 9u);
    }
  }
}

TEST_F(CinemaCutData, SeeksOutsideTheCutDeliverNothing) {
  const std::vector<uint8_t> bytes = cinefile::WriteCut(cinetest::MakeCut(9, 3));
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  // The cut holds frames 1 to 3, so 0.5 falls before the first and 4.0 after the last.
  for (float f : {0.5f, 4.0f, -1.0f}) EXPECT_FALSE(cut.Dispatch(1, 1, f, 1.0f)) << f;
  EXPECT_TRUE(object.records.empty());
}

TEST_F(CinemaCutData, BrokenNumberingStopsAtTheStreamEndWithFalse) {
  cinefile::Cut c = cinetest::MakeCut(9, 3);
  c.Frames = {1, 3};  // frame 2 has no begin record
  const std::vector<uint8_t> bytes = cinefile::WriteCut(c);
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  ASSERT_TRUE(cut.Valid());
  // The last frame is still 3, so a range check alone would not turn frame 2 away.
  EXPECT_EQ(cut.GetLastFrame(), 3u);
  EXPECT_FALSE(cut.Seek(2));
  EXPECT_EQ(cut.GetCursor().Code(), ic::kCodeStreamEnd);
  EXPECT_FALSE(cut.Dispatch(1, 1, 2.0f, 1.0f));
  EXPECT_TRUE(object.records.empty());
  // The failed seek does not spoil the cut: a later frame can still be found.
  EXPECT_TRUE(cut.Dispatch(1, 1, 3.0f, 1.0f));
}

TEST_F(CinemaCutData, RepeatedBeginRecordsDoNotOverrunTheFrameIndex) {
  cinefile::Cut c = cinetest::MakeCut(9, 2);
  // Five begin records but a highest frame of 2: an index sized by frame number has fewer slots
  // than there are records.
  c.Frames = {1, 2, 2, 2, 2};
  const std::vector<uint8_t> bytes = cinefile::WriteCut(c);
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  ASSERT_TRUE(cut.Valid());
  EXPECT_TRUE(cut.Seek(2));
}

TEST_F(CinemaCutData, BindHandsOverInstancesAndParametersInFileOrder) {
  cinefile::Cut c = cinetest::MakeCut(9, 1);
  c.Instances = {{3, 1, "a", "k", {}}, {1, 1, "b", "k", {}}};
  c.Head = {2, 7, 8};
  const std::vector<uint8_t> bytes = cinefile::WriteCut(c);
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  cut.Bind(2);
  EXPECT_EQ(object.binds, (std::vector<uint32_t>{9003, 9001}));
  EXPECT_EQ(object.params, (std::vector<uint32_t>{9002}));
  ASSERT_EQ(config.cutFormats.size(), 1u);
  // The first head byte arrives last: {2, 7, 8} is checked as 7, 8, 2.
  EXPECT_EQ(config.cutFormats[0], (std::vector<uint8_t>{7, 8, 2}));
  EXPECT_STREQ(cut.GetInstanceName(1), "b");
}

}  // namespace

namespace {

TEST_F(CinemaCutData, HugeFrameNumberGetsNoHugeIndex) {
  cinefile::Cut c = cinetest::MakeCut(9, 2);
  // An index with a slot for each frame number would need over four billion entries for these two
  // frames.
  c.Frames = {1, 0xFFFFFFF0u};
  const std::vector<uint8_t> bytes = cinefile::WriteCut(c);
  ic::CutData cut(&ctx, bytes.data(), bytes.size());
  ASSERT_TRUE(cut.Valid());
  EXPECT_EQ(cut.GetLastFrame(), 0xFFFFFFF0u);
  EXPECT_FALSE(cut.Seek(2));
  EXPECT_TRUE(cut.Seek(0xFFFFFFF0u));
}

}  // namespace
