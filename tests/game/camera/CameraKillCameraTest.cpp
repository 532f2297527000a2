/*
 * Checks which destroyed objects make the camera director raise a kill camera event. A scripted
 * world answers the director's questions, each test passes a destruction record straight to
 * OnObjectDestroyed, and the result is read from the director's event list and event context. The
 * fixture starts from a kill that does raise an event, so tests switch off one condition at a
 * time. Events pile up in the director, so the count is set back to zero between kills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fakes/CameraObjectScope.h"
#include "game/camera/CameraGameDirector.h"

namespace {

using ORV::COrv7CameraGameDirector;

// Only the player, the pilot flag and the pass label can be changed by a test; the other answers
// are fixed, so they cannot explain a difference between cases. The label is returned for
// whichever object is asked about.
class KillWorld : public ORV::CameraDirectorWorld {
public:
  ORV::COrv7ObjBase* GetPlayer() override { return pPlayer; }
  bool IsPilotMission() override { return bPilot; }
  bool IsMissionRules() override { return true; }
  bool IsOnline() override { return false; }
  int32_t GetDfmBits() override { return -1; }
  bool IsInAsm() override { return false; }
  int32_t GetMissionNumber() override { return 0; }
  int32_t GetObjectPassLabel(ORV::COrv7ObjBase*) override { return nLabel; }
  void PlayVibration(int32_t n) override { vibrations.push_back(n); }

  ORV::COrv7ObjBase* pPlayer = nullptr;
  bool bPilot = true;
  int32_t nLabel = 0;
  std::vector<int32_t> vibrations;
};

// The player faces +Z and the target lies dead 500 ahead. The target is registered so that the
// event context can find it again, while the player reaches the director through the world. The
// world is declared before the director, which is given its address, and so outlives it.
class KillCameraTest : public ::testing::Test {
protected:
  void SetUp() override {
    player.m_nCategory = ORV::kObjCategoryAircraft;
    player.m_current.m_mtxRotation.SetIdentity();
    world.pPlayer = &player;
    d.SetWorld(&world);
    scope.Add(&target);
    target.m_nCategory = ORV::kObjCategoryAircraft;
    target.m_current.m_vPosition = {0.0f, 0.0f, 500.0f, 1.0f};
    target.m_uState = 0x1u;  // dead
  }
  ORV::CameraDestruction Gun() {
    ORV::CameraDestruction x;
    x.pAttacker = &player;
    x.nTemplateKind = 3;
    return x;
  }
  // Copies only the first m_nRaisedEvents entries, so setting that count to zero empties the list
  // although old numbers stay in the array.
  std::vector<int32_t> Raised() const { return {d.m_anRaisedEvents, d.m_anRaisedEvents + d.m_nRaisedEvents}; }

  KillWorld world;
  COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase player;
  ORV::COrv7ObjBase target;
};

// The angle uses x and z only: 17 across at 100 ahead is about 9.6 degrees and inside, 84 is about
// 40 and outside. At height 400 the target is some 76 degrees above the player's level and still
// counts. A target straight ahead at 3100 fails on distance alone, and a null player gives false.
TEST_F(KillCameraTest, ViewConeIsTheHorizontalHalfAngleWithinTheDistance) {
  const struct {
    float x, y, z;
    bool bIn;
  } cases[] = {
      {0.0f, 0.0f, 100.0f, true},   {0.0f, 0.0f, -100.0f, false}, {17.0f, 0.0f, 100.0f, true},  // ~9.6 degrees
      {84.0f, 0.0f, 100.0f, false},                                                             // ~40 degrees
      {0.0f, 0.0f, 3100.0f, false}, {0.0f, 400.0f, 100.0f, true},  // height does not turn the angle
  };
  for (const auto& c : cases) {
    target.m_current.m_vPosition = {c.x, c.y, c.z, 1.0f};
    EXPECT_EQ(d.IsTargetInViewCone(&player, &target), c.bIn) << c.x << " " << c.y << " " << c.z;
  }
  EXPECT_FALSE(d.IsTargetInViewCone(nullptr, &target));
}

TEST_F(KillCameraTest, PlayerGunKillInTheConeFocusesTheTarget) {
  d.OnObjectDestroyed(&target, Gun());
  EXPECT_EQ(Raised(), std::vector<int32_t>{30});
  EXPECT_EQ(d.m_eventContext.target.Get(), &target);
  EXPECT_EQ(d.m_eventContext.targetFlags[0], 1);  // in the view cone
  EXPECT_EQ(d.m_eventContext.targetFlags[1], 1);  // keep target
  EXPECT_EQ(d.m_eventContext.targetFlags[2], 1);  // by the player

  d.m_nRaisedEvents = 0;
  // The same kill with template kind 1 instead of 3 raises 28 and not 30, so the weapon kind picks
  // the event.
  ORV::CameraDestruction missile = Gun();
  missile.nTemplateKind = 1;
  d.OnObjectDestroyed(&target, missile);
  EXPECT_EQ(Raised(), std::vector<int32_t>{28});
}

// Each case breaks one condition and restores it before the next, so the order of the lines
// matters. The helper also clears the count, which keeps one failing case from spoiling those
// after it.
TEST_F(KillCameraTest, KillsThatShowNoCamera) {
  const auto none = [&](const char* pszWhy) {
    d.OnObjectDestroyed(&target, Gun());
    EXPECT_EQ(d.m_nRaisedEvents, 0) << pszWhy;
    d.m_nRaisedEvents = 0;
  };
  target.m_current.m_vPosition = {0.0f, 0.0f, -500.0f, 1.0f};
  none("behind");
  target.m_current.m_vPosition = {0.0f, 0.0f, 500.0f, 1.0f};
  target.m_uState = 0;
  none("alive");
  // Bit 0 stays set, so the target still counts as dead and bit 23 alone holds the camera back.
  target.m_uState = 0x1u | (1u << 23);
  none("no-kill-camera bit");
  target.m_uState = 0x1u;
  world.bPilot = false;
  none("not a pilot mission");
  world.bPilot = true;
  d.m_nEffectiveView = 1;
  none("cockpit view");
  d.m_nEffectiveView = 0;
  ORV::CameraDestruction noAttacker = Gun();
  noAttacker.pAttacker = nullptr;
  d.OnObjectDestroyed(&target, noAttacker);
  EXPECT_EQ(d.m_nRaisedEvents, 0);
}

// State bit 29 and weapon 1001 lead to a check of the target's pass. Labels count from 281, so
// pass 303 is label 22 and pass 300 is label 19; the context stores the label, not the pass
// number. The world reports neither DFM nor ASM, which rules out 300, and weapon 1002 fails even
// with the label that worked.
TEST_F(KillCameraTest, SpecialWeaponTargetsGoByTheirPass) {
  ORV::CameraDestruction special;
  special.pAttacker = &player;
  special.nWeaponId = 1001;
  target.m_uState = 0x1u | (1u << 29);
  world.nLabel = 303 - 281;  // a pass that plays outside DFM
  d.OnObjectDestroyed(&target, special);
  EXPECT_EQ(Raised(), std::vector<int32_t>{28});
  EXPECT_EQ(d.m_eventContext.passLabel, 303 - 281);
  d.m_nRaisedEvents = 0;
  world.nLabel = 300 - 281;  // any other pass needs DFM or ASM
  d.OnObjectDestroyed(&target, special);
  EXPECT_EQ(d.m_nRaisedEvents, 0);
  special.nWeaponId = 1002;
  world.nLabel = 303 - 281;
  d.OnObjectDestroyed(&target, special);
  EXPECT_EQ(d.m_nRaisedEvents, 0);
}

}  // namespace
