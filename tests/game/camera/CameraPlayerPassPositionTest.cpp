// The player's camera-pass point: the cockpit pass at its neutral input, placed on the player.
#include <gtest/gtest.h>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassTestData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

using ORV::COrv7CameraPassDataBase;

class PlayerPassPositionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    player.m_current.SetIdentity();
    ORV::CurrentObjManager()->m_pPlayer = &player;  // the manager's player, of any kind
    COrv7CameraPassDataBase::Create();
    passdata::Options o;
    m_cockpit = passdata::MakeRecord(48, o);  // 24 s of keys at (i, 2i, 3i)
  }
  void TearDown() override {
    COrv7CameraPassDataBase::Destroy();
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  void LoadCockpit() { COrv7CameraPassDataBase::GetInstance()->SetCockpitPass(0, m_cockpit.data(), m_cockpit.size()); }

  ORV::COrv7ObjBase player;
  ORV::CameraDirectorWorld world;
  std::vector<uint8_t> m_cockpit;
};

TEST_F(PlayerPassPositionTest, WithoutACockpitPassOrAPlayerThereIsNoPoint) {
  zylib::Vector4 v = {7.0f, 7.0f, 7.0f, 7.0f};
  EXPECT_FALSE(world.GetPlayerPassPosition(&v));
  LoadCockpit();
  ORV::CurrentObjManager()->SetPlayer(nullptr);
  EXPECT_FALSE(world.GetPlayerPassPosition(&v));
  EXPECT_EQ(v.x, 7.0f) << "nothing written";
}

TEST_F(PlayerPassPositionTest, TheNeutralCockpitPointTurnsAndMovesWithThePlayer) {
  LoadCockpit();
  zylib::Vector4 local;
  ASSERT_TRUE(world.GetPlayerPassPosition(&local));
  EXPECT_GT(local.x, 0.0f) << "a key of the pass, not the player's origin";
  EXPECT_FLOAT_EQ(local.y, 2.0f * local.x);
  EXPECT_FLOAT_EQ(local.z, 3.0f * local.x);
  EXPECT_EQ(local.w, 1.0f);

  // Turned a quarter about Y (x row -> -z, z row -> x) and moved.
  zylib::Matrix34& r = player.m_current.m_mtxRotation;
  r.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  r.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  r.row[2] = {1.0f, 0.0f, 0.0f, 0.0f};
  player.m_current.m_vPosition = {100.0f, 50.0f, -20.0f, 1.0f};
  zylib::Vector4 placed;
  ASSERT_TRUE(world.GetPlayerPassPosition(&placed));
  EXPECT_NEAR(placed.x, 100.0f + local.z, 1e-3f);
  EXPECT_NEAR(placed.y, 50.0f + local.y, 1e-3f);
  EXPECT_NEAR(placed.z, -20.0f - local.x, 1e-3f);

  // A helicopter's cockpit is sampled at its own neutral time.
  player.m_nCategory = ORV::kObjCategoryHeli;
  zylib::Vector4 heli;
  ASSERT_TRUE(world.GetPlayerPassPosition(&heli));
  EXPECT_GT(std::abs(heli.y - placed.y), 0.5f) << "the helicopter sampler, not the plane's";
}

}  // namespace
