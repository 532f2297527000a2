/*
 * Builds manoeuvre tables in memory and follows them from loading, through sampling and blending,
 * to playback on an owner object. The database tests attach bytes directly, while the playback
 * tests go through the global database and assign table, where kind k finds the block keyed 100 +
 * k. That global fixture has to exist before Start is called with a kind. Most motions come from
 * Straight, whose frame i sits at z = i, so an expected z reads directly as a frame position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "ManeuverFixture.h"
#include "game/object/ObjTestSupport.h"
#include "game/flight/ManeuverDataBase.h"
#include "game/flight/ObjMayaManeuver.h"

using namespace ORV;
using mantest::Block;
using mantest::Frame;
using mantest::Straight;
using mantest::Table;

namespace {

constexpr float kThirtieth = 1.0f / 30.0f;

TEST(ManeuverDataBase, ReadsTableBlocksByIndexAndKey) {
  auto t = Table({Block(7, Straight(3), 0.5f), Block(9, Straight(5), 0.25f, 1)});
  // A copy taken before the attach shows whether loading patches offsets or anything else in the
  // caller's bytes.
  const auto before = t;
  COrv7MayaManeuverDataBase db;
  ASSERT_TRUE(db.AttachTable(t.data(), t.size()));
  EXPECT_EQ(t, before) << "no slot of the loaded bytes is written";
  ASSERT_EQ(db.GetCount(), 2);
  EXPECT_EQ(db.GetBlock(1)->nKey, 9);
  EXPECT_EQ(db.GetBlock(1)->nWorldSpace, 1);
  // Duration is frame count times frame time: 5 x 0.25 = 1.25 s.
  EXPECT_FLOAT_EQ(db.GetBlock(1)->GetDuration(), 1.25f);
  EXPECT_EQ(db.GetBlock(2), nullptr);
  EXPECT_EQ(db.GetBlock(-1), nullptr);
  EXPECT_EQ(db.FindIndex(9), 1);
  EXPECT_EQ(db.FindIndex(8), -1);
}

// Each case breaks one field of an otherwise valid two-block table, and the whole table must then
// be refused: count 0 and no block, even when only one block is bad.
TEST(ManeuverDataBase, RefusesBadTables) {
  struct Case {
    const char* pszName;
    void (*pfnBreak)(std::vector<uint8_t>*);
  };
  // The byte positions follow the table layout: count at 8, block offsets at 20 and 24, first
  // block at 28. A block has a 24-byte header with its frame count at +4, then 28-byte frames with
  // the left-out index at +24. So (*t)[9] = 1 turns count 2 into 258, and 0xF0 moves the second
  // block to 240 in an area of 80 + 108 = 188 bytes.
  const Case cases[] = {
      {"block offset beyond the area", [](std::vector<uint8_t>* t) { (*t)[24] = 0xF0; }},
      {"negative block offset", [](std::vector<uint8_t>* t) { (*t)[27] = 0x80; }},
      {"frames x 28 beyond the item", [](std::vector<uint8_t>* t) { (*t)[28 + 4] = 10; }},
      {"no frames", [](std::vector<uint8_t>* t) { (*t)[28 + 4] = 0; }},
      {"left-out index 4", [](std::vector<uint8_t>* t) { (*t)[28 + 24 + 28 + 24] = 4; }},
      {"count beyond the item", [](std::vector<uint8_t>* t) { (*t)[9] = 1; }},
      {"negative count", [](std::vector<uint8_t>* t) { (*t)[11] = 0x80; }},
  };
  for (const Case& c : cases) {
    auto t = Table({Block(1, Straight(2), 0.5f), Block(2, Straight(3), 0.5f)});
    c.pfnBreak(&t);
    const auto before = t;
    COrv7MayaManeuverDataBase db;
    EXPECT_FALSE(db.AttachTable(t.data(), t.size())) << c.pszName;
    EXPECT_EQ(db.GetCount(), 0) << c.pszName;
    EXPECT_EQ(db.GetBlock(0), nullptr) << c.pszName;
    EXPECT_EQ(t, before) << c.pszName;
  }
  COrv7MayaManeuverDataBase db;
  EXPECT_FALSE(db.AttachTable(nullptr, 0));
}

// Kind 5 is answered from the override slot, without a table or an assign entry, and is null while
// that slot is empty.
TEST(ManeuverDataBase, OverrideIsKindFive) {
  auto b = Block(77, Straight(4), 0.1f);
  COrv7MayaManeuverDataBase db;
  EXPECT_EQ(db.GetManeuver(5), nullptr);
  ASSERT_TRUE(db.AttachOverride(b.data(), b.size()));
  ASSERT_NE(db.GetManeuver(5), nullptr);
  EXPECT_EQ(db.GetManeuver(5)->nKey, 77);
  db.ClearOverride();
  EXPECT_EQ(db.GetManeuver(5), nullptr);
  b[24 + 24] = 9;  // left-out index of frame 0
  EXPECT_FALSE(db.AttachOverride(b.data(), b.size()));
  EXPECT_EQ(db.GetManeuver(5), nullptr);
  b[24 + 24] = 3;
  // Four frames need 24 + 4 x 28 = 136 bytes, so 135 cut into the last one.
  EXPECT_FALSE(db.AttachOverride(b.data(), b.size() - 1)) << "the last frame does not fit";
}

TEST(ManeuverDataBase, KindsMapThroughTheAssignTable) {
  mantest::GlobalManeuvers g(Table({Block(100 + 9, Straight(3), 0.5f), Block(100 + 0, Straight(2), 0.5f)}));
  const COrv7MayaManeuverDataBase* db = COrv7MayaManeuverDataBase::GetInstance();
  ASSERT_NE(db, nullptr);
  // Kind 9 leads to key 109, stored first, so block order does not have to follow kind order.
  EXPECT_EQ(db->GetManeuver(9), db->GetBlock(0));
  EXPECT_EQ(db->GetManeuver(0), db->GetBlock(1));
  // Kind 4 has an assign entry but no block keyed 104; kind 99 lies beyond the 32 entries. Both
  // give null.
  EXPECT_EQ(db->GetManeuver(4), nullptr);
  EXPECT_EQ(db->GetManeuver(99), nullptr);
}

TEST(SampleManeuver, ThirtyFramesAtAThirtieth) {
  auto t = Table({Block(1, Straight(30), kThirtieth)});
  COrv7MayaManeuverDataBase db;
  ASSERT_TRUE(db.AttachTable(t.data(), t.size()));
  const SManeuverBlock& b = *db.GetBlock(0);
  EXPECT_NEAR(b.GetDuration(), 1.0f, 1e-6f);
  zylib::Vector4 p;
  zylib::Matrix34 r;
  // Time 0.5 s is frame position 15; a further 1/60 s is half a frame and interpolates to 15.5.
  EXPECT_TRUE(SampleManeuver(b, 0.5f, &p, &r));
  EXPECT_NEAR(p.z, 15.0f, 1e-4f);
  EXPECT_TRUE(SampleManeuver(b, 0.5f + 1.0f / 60.0f, &p, &r));
  EXPECT_NEAR(p.z, 15.5f, 1e-4f);
  // The last frame begins at 29/30 s, before the full duration of 1 s. From there on the sampler
  // returns false but still writes frame 29, so the caller gets a valid final pose.
  EXPECT_FALSE(SampleManeuver(b, 29.0f / 30.0f + 1e-6f, &p, &r));
  EXPECT_FLOAT_EQ(p.z, 29.0f);
  EXPECT_FALSE(SampleManeuver(b, 5.0f, &p, &r));
  EXPECT_FLOAT_EQ(p.z, 29.0f);
  // 0.01 s is frame position 0.3, yet nothing is interpolated before frame 1.
  EXPECT_TRUE(SampleManeuver(b, 0.01f, &p, &r));
  EXPECT_FLOAT_EQ(p.z, 0.0f) << "below frame 1: frame 0";
}

TEST(BlendManeuver, NonFiniteFramesAreNeverWrittenIntoThePose) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  const Frame good = {0, 0, 0, 0, 0, 0, 3};
  // The bad value sits in the position or the rotation, and in either of the two frames, because a
  // blend may read both.
  const std::vector<Frame> aBad[] = {
      {good, {fNan, 0, 0, 0, 0, 0, 3}}, {good, {0, fInf, 0, 0, 0, 0, 3}}, {good, {0, 0, 0, fNan, 0, 0, 3}},
      {{fNan, 0, 0, 0, 0, 0, 3}, good}, {good, {0, 0, 0, 0, -fInf, 0, 3}}};
  for (const auto& frames : aBad) {
    auto b = Block(1, frames, kThirtieth);
    COrv7MayaManeuverDataBase db;
    // Both outcomes are accepted: the loader may refuse the frames, or the blend must return false
    // and leave the pose alone.
    if (!db.AttachOverride(b.data(), b.size())) continue;  // refused at the load: as good
    zylib::CZyLocator pose;
    pose.m_mtxRotation.SetIdentity();
    pose.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_FALSE(BlendManeuver(*db.GetOverride(), kThirtieth, 1.0f, &pose));
    EXPECT_EQ(pose.m_vPosition.x, 1.0f);
    EXPECT_EQ(pose.m_vPosition.z, 3.0f);
    EXPECT_EQ(pose.m_mtxRotation.row[0].x, 1.0f);
    EXPECT_EQ(pose.m_mtxRotation.row[2].z, 1.0f);
  }
  // A finite motion with a non-finite time or strength: the pose keeps its value.
  auto b = Block(1, Straight(4), kThirtieth);
  COrv7MayaManeuverDataBase db;
  ASSERT_TRUE(db.AttachOverride(b.data(), b.size()));
  for (const auto& ts : {std::pair<float, float>{fNan, 1.0f}, {kThirtieth, fNan}, {kThirtieth, fInf}}) {
    zylib::CZyLocator pose;
    pose.m_mtxRotation.SetIdentity();
    pose.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_FALSE(BlendManeuver(*db.GetOverride(), ts.first, ts.second, &pose));
    EXPECT_EQ(pose.m_vPosition.z, 3.0f);
  }
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  // The same motion with finite inputs does move the pose, so the refusals above are not due to
  // the block itself.
  EXPECT_TRUE(BlendManeuver(*db.GetOverride(), kThirtieth, 1.0f, &pose));
  EXPECT_NEAR(pose.m_vPosition.z, 1.0f, 1e-4f);
}

TEST(SampleManeuver, LeftOutComponentIsRebuilt) {
  // A quarter turn about y: (0, s, 0, s) with s = sqrt(0.5).
  const float s = std::sqrt(0.5f);
  // The same rotation stored twice. With index 3 the kept values are x, y, z and w is rebuilt as
  // sqrt(1 - s x s) = s; with index 1 they are x, z, w and y is rebuilt.
  const Frame frames[] = {{0, 0, 0, 0.0f, s, 0.0f, 3}, {0, 0, 0, 0.0f, 0.0f, s, 1}};
  for (const Frame& f : frames) {
    auto b = Block(1, {f}, 0.5f);
    COrv7MayaManeuverDataBase db;
    ASSERT_TRUE(db.AttachOverride(b.data(), b.size()));
    zylib::Vector4 p, q;
    db.GetOverride()->GetFrame(0, &p, &q);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, s, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, s, 1e-6f);
  }
  // Kept components beyond the unit sphere rebuild 0, never NaN.
  auto b = Block(1, {{0, 0, 0, 1.0f, 1.0f, 0.0f, 3}}, 0.5f);
  COrv7MayaManeuverDataBase db;
  ASSERT_TRUE(db.AttachOverride(b.data(), b.size()));
  zylib::Vector4 p, q;
  db.GetOverride()->GetFrame(0, &p, &q);
  EXPECT_EQ(q.w, 0.0f);
}

TEST(SampleManeuver, ZeroFrameTimeEndsWithoutNaN) {
  auto b = Block(1, Straight(4), 0.0f);
  COrv7MayaManeuverDataBase db;
  ASSERT_TRUE(db.AttachOverride(b.data(), b.size()));
  zylib::Vector4 p;
  zylib::Matrix34 r;
  // Dividing time 0 by frame time 0 would give NaN; the motion counts as over instead and holds
  // its last frame, z = 3.
  EXPECT_FALSE(SampleManeuver(*db.GetOverride(), 0.0f, &p, &r));
  EXPECT_FLOAT_EQ(p.z, 3.0f);
}

class MayaManeuverTest : public objtest::ManagerTest {
protected:
  // The base SetUp runs first. The owner's current and next poses start equal, and the owner is
  // set before any test calls Start.
  void SetUp() override {
    ManagerTest::SetUp();
    owner.m_current.m_mtxRotation.SetIdentity();
    owner.m_next = owner.m_current;
    man.SetOwner(&owner);
  }
  COrv7ObjBase owner;
  COrv7Obj_MayaManeuver man;
};

TEST_F(MayaManeuverTest, KindZeroWarpsTime) {
  mantest::GlobalManeuvers g(Table({Block(100, Straight(30), kThirtieth)}));
  man.Start(0, nullptr);
  ASSERT_EQ(man.m_nState, COrv7Obj_MayaManeuver::kPlaying);
  EXPECT_NEAR(man.m_fKnee / man.m_fEarlySpeed, 0.8161298f, 1e-6f);
  // The early part runs 1.1 times as fast: 0.5 s becomes 0.55 s. The full duration still maps to
  // itself, so the remaining 0.5 s covers only 0.45 s of track.
  EXPECT_NEAR(man.WarpTime(0.5f), 0.55f, 1e-6f);
  const float fDuration = man.m_pBlock->GetDuration();
  EXPECT_NEAR(man.WarpTime(fDuration), fDuration, 1e-6f);
}

TEST_F(MayaManeuverTest, KindNineDampsDriftRates) {
  mantest::GlobalManeuvers g(Table({Block(109, Straight(600), kThirtieth)}));
  owner.m_vVelocity = {10.0f, 0.0f, 100.0f, 0.0f};
  man.Start(9, nullptr);
  ASSERT_TRUE(man.IsPlaying());
  // The drift rates start from the owner's velocity and keep 0.9 of their value per update, so ten
  // updates leave 0.9^10 = 0.3486784. The 600 frames last 20 s, so the track cannot end during the
  // loop.
  for (int i = 0; i < 10; ++i) man.Update(1.0f / 60.0f);
  EXPECT_NEAR(man.m_vRates.z, 100.0f * std::pow(0.9f, 10.0f), 1e-3f);
  EXPECT_NEAR(man.m_vRates.x, 10.0f * 0.3486784f, 1e-4f);
}

TEST_F(MayaManeuverTest, KindTwentyNineStartsWithoutDrift) {
  mantest::GlobalManeuvers g(Table({Block(129, Straight(10), kThirtieth)}));
  owner.m_vVelocity = {10.0f, 5.0f, 100.0f, 0.0f};
  man.Start(29, nullptr);
  ASSERT_TRUE(man.IsPlaying());
  EXPECT_TRUE(man.IsKind29());
  // The owner is moving, but this kind does not take over its velocity.
  EXPECT_EQ(man.m_vRates.x, 0.0f);
  EXPECT_EQ(man.m_vRates.z, 0.0f);
}

TEST_F(MayaManeuverTest, RelativeTrackIsLaidOutFromTheStartPose) {
  // Kind 17 on a non-player: start + rates x t + offset turned by the base rows.
  mantest::GlobalManeuvers g(Table({Block(117, Straight(30), kThirtieth)}));
  owner.m_current.m_vPosition = {100.0f, 50.0f, 0.0f, 1.0f};
  // A quarter turn about y points the nose from +z to +x, so the track's 15 m at 0.5 s shows up in
  // x.
  owner.m_current.m_mtxRotation.SetRotationY(1.5707964f);
  man.Start(17, nullptr);
  man.Update(0.5f);
  EXPECT_NEAR(man.m_vPosition.x, 115.0f, 1e-3f) << "15 m along the owner's nose (+x)";
  EXPECT_NEAR(man.m_vPosition.y, 50.0f, 1e-3f);
  EXPECT_NEAR(man.m_vPosition.z, 0.0f, 1e-3f);
  EXPECT_NEAR(man.GetRemainingTime(), 0.5f, 1e-5f);
  man.Update(0.5f);
  EXPECT_FALSE(man.IsPlaying()) << "the track ended";
  // -1 marks that nothing is playing, which keeps it apart from a track with 0 s left.
  EXPECT_EQ(man.GetRemainingTime(), -1.0f);
}

TEST_F(MayaManeuverTest, KindWithoutBlockLeavesTheComponentIdle) {
  mantest::GlobalManeuvers g(Table({Block(100, Straight(30), kThirtieth)}));
  man.Start(7, nullptr);
  EXPECT_FALSE(man.IsPlaying());
  EXPECT_EQ(man.m_pBlock, nullptr);
  // Updating without a block must neither read it nor start playback.
  man.Update(0.1f);
  EXPECT_FALSE(man.IsPlaying());
}

TEST_F(MayaManeuverTest, KindTwentySevenLoops) {
  mantest::GlobalManeuvers g(Table({Block(127, Straight(30), kThirtieth)}));
  man.Start(27, nullptr);
  // 200 updates of 1/30 s cover about 6.7 s of a 1 s track, so it must have wrapped several times.
  // It counts as playing but not as finitely playing.
  for (int i = 0; i < 200; ++i) man.Update(1.0f / 30.0f);
  EXPECT_TRUE(man.IsPlaying());
  EXPECT_FALSE(man.IsPlayingFinite());
  for (float v : {man.m_vPosition.x, man.m_vPosition.y, man.m_vPosition.z}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MayaManeuverTest, WorldSpaceBlockApproachesThenPlays) {
  mantest::GlobalManeuvers g(Table({Block(100 + 15, Straight(3), 0.5f, 1)}));
  owner.m_next.m_vPosition = {5.0f, 0.0f, 0.0f, 1.0f};
  man.Start(15, nullptr);
  // A world-space track has its own place, so playback first closes the gap from the owner's next
  // pose, x = 5, to the track at x = 0.
  EXPECT_EQ(man.m_nState, COrv7Obj_MayaManeuver::kApproach);
  man.Update(0.1f);
  EXPECT_EQ(man.m_nState, COrv7Obj_MayaManeuver::kPlaying);
  // One 0.1 s update closes a tenth of the gap, 5 to 4.5, though the state is already kPlaying.
  EXPECT_NEAR(man.m_vPosition.x, 4.5f, 1e-6f);
  man.Update(2.0f);
  EXPECT_FALSE(man.IsPlaying());
}

}  // namespace
