/*
 * Checks that a model set drives its instances in the right order and hands out pooled variant
 * slots. The maker function supplies fake instances, which write their calls to a shared log that
 * the tests compare with the expected sequence. The maker is registered before Load needs it and
 * removed only after the set and its pools are released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mission/MissionModelSet.h"

namespace {

using ORV::COrv7MissionModelSet;
using ORV::SOrv7MissionModelEntry;

// Shared by all fake instances, so it shows the order of calls across them. SetUp empties it for
// each test.
std::vector<std::string> g_log;

struct FakeInstance : ORV::IOrv7MissionModelInstance {
  void SetPose(const zylib::Matrix44& m) override {
    pose = m;
    g_log.push_back("pose");
  }
  // Stored but not logged, like the draw mode, so neither shows up in the expected sequence.
  void SetMotionFrame(uint32_t u) override { uFrame = u; }
  void UpdateMatrices() override { g_log.push_back("update"); }
  void Draw() override { g_log.push_back("draw"); }
  void PassVector(const zylib::Vector4& v) override {
    last = v;
    g_log.push_back("vector");
  }
  void SetDrawMode(int32_t n) override { nMode = n; }
  void PassParameter(int32_t p, int32_t v) override {
    g_log.push_back("param " + std::to_string(p) + " " + std::to_string(v));
  }
  zylib::Matrix44 pose{};
  zylib::Vector4 last{};
  uint32_t uFrame = 0;
  int32_t nMode = 0;
};

int g_nMade = 0;
ORV::IOrv7MissionModelInstance* Make(const void*, uint32_t uItem, uint32_t uFlags) {
  ++g_nMade;
  EXPECT_EQ(uItem, 13u);
  EXPECT_EQ(uFlags, 152u);
  return new FakeInstance();
}

class MissionModelSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7MissionModelSet::SetMaker(&Make);
    g_log.clear();
    g_nMade = 0;
  }
  void TearDown() override {
    set.Release();
    set.ReleasePools();
    COrv7MissionModelSet::SetMaker(nullptr);
  }
  // The 5 and 6 reappear in the log as the first numbers of the two "param" lines.
  void RunAll() {
    set.UpdateAll();
    set.DrawPass1({1, 2, 3, 1});
    set.DrawPass2();
    set.DrawPass3(5);
    set.DrawPass4(6);
  }
  COrv7MissionModelSet set;
};

TEST_F(MissionModelSetTest, PassesAndUpdateDoNothingBeforeLoadAndAfterRelease) {
  RunAll();
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(set.GetEye().w, 1.0f);
  set.Load(nullptr);
  EXPECT_EQ(g_nMade, 3);
  // The 9s in the w column must not reach the pose, which has 0 there. Row 0 goes from 2 to 1 and
  // row 1 from 4 to 1, so one shared factor of a half would not do. The translation stays
  // unscaled.
  zylib::Matrix44 loc{};
  loc.row[0] = {2, 0, 0, 9};
  loc.row[1] = {0, 4, 0, 9};
  loc.row[2] = {0, 0, 2, 9};
  loc.row[3] = {10, 20, 30, 1};
  SOrv7MissionModelEntry* e = set.GetEntry(1);
  // Of the three instances made, only this one is active, so the log holds a single instance's
  // calls.
  e->uActive = 1;
  e->pLocator = &loc;
  e->uValue = 7;
  RunAll();
  EXPECT_EQ(g_log, (std::vector<std::string>{"pose", "update", "draw", "vector", "vector", "param 5 0", "param 6 -1"}));
  const auto* f = static_cast<FakeInstance*>(e->pInstance);
  EXPECT_FLOAT_EQ(f->pose.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(f->pose.row[1].y, 1.0f);
  EXPECT_FLOAT_EQ(f->pose.row[2].z, 1.0f);  // scaled by row 0's inverse length
  EXPECT_EQ(f->pose.row[0].w, 0.0f);
  EXPECT_EQ(f->pose.row[3].y, 20.0f);
  EXPECT_EQ(f->uFrame, 7u | 0xC000u);
  EXPECT_EQ(f->nMode, 3);
  EXPECT_EQ(f->last.x, 1.0f);  // pass 2 passes the eye stored by pass 1
  set.Release();
  g_log.clear();
  RunAll();
  EXPECT_TRUE(g_log.empty());
}

TEST_F(MissionModelSetTest, FullPoolGivesNullAndReturnFreesTheSlot) {
  EXPECT_EQ(set.TakeVariantSlot(0), nullptr);
  set.SetPool(1, 2);
  SOrv7MissionModelEntry* a = set.TakeVariantSlot(1);
  SOrv7MissionModelEntry* b = set.TakeVariantSlot(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_LE(a->uValue, 4);
  EXPECT_EQ(set.TakeVariantSlot(1), nullptr);
  EXPECT_EQ(set.TakeVariantSlot(0), nullptr);  // an empty pool
  set.ReturnSlot(a);
  // The pool has two slots and b is still taken, so the returned slot is the only one it can give.
  EXPECT_EQ(set.TakeVariantSlot(1), a);
}

// The variants do not rise with the input: the lowest band gives 1 and the next gives 0. The pairs
// 7535 and 7536, and 30144 and 30145, pin two of the borders exactly.
TEST_F(MissionModelSetTest, VariantBands) {
  const int32_t cases[][2] = {{0, 1}, {7535, 1}, {7536, 0}, {15072, 2}, {22609, 3}, {30144, 3}, {30145, 4}, {32767, 4}};
  for (const auto& c : cases) EXPECT_EQ(COrv7MissionModelSet::VariantOf(c[0]), c[1]) << c[0];
}

}  // namespace
