// Weapon sounds over the real sound manager and task list 0, reading a world of plain records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "FakeSoundWorld.h"
#include "SoundTestFixture.h"
#include "TaskSoundFixture.h"
#include "core/Clock.h"
#include "sound/ArmsSound.h"
#include "sound/PlayerSound.h"
#include "sound/SoundParams.h"
#include "sound/TaskObject.h"

using namespace soundtest;

namespace {

constexpr uint32_t kPlayer = 0x1000001, kNpc = 0x1000002;

// Stands in for the player's sound set and only counts the hits forwarded to it, so a test can
// tell forwarding from playing a cue.
class CountingPlayerSound : public COrv7PlayerSoundBase {
public:
  CountingPlayerSound() : COrv7PlayerSoundBase(kKindPlane, kPlane) {}
  void Update() override {}
  void OnBulletHit(const zylib::Vector4&) override { ++nBulletHits; }
  void OnMissileHit() override { ++nMissileHits; }
  int32_t nBulletHits = 0, nMissileHits = 0;
};

class ArmsSoundTest : public TaskSoundFixture {
protected:
  void SetUp() override {
    TaskSoundFixture::SetUp();
    std::vector<audiokit::CueDesc> cues;
    for (int32_t id = 0; id < 200; ++id) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 500.0f, 0});
    cues[27].uLengthMs = 50;  // the loop's tail
    m_bank = audiokit::WriteCueSheet(cues);
    // The same sheet goes into all four slots, so a cue number alone identifies nothing: the tests
    // always ask for slot and cue together.
    for (uint32_t slot : {1u, 2u, 3u, 7u})
      ASSERT_EQ(m_pSound->LoadBank(m_bank.data(), static_cast<uint32_t>(m_bank.size()), slot), 1);
    Put(0x18, 1000.0f);  // hearing range
    Put(0xAC, 1000.0f);  // gun range
    Put(0xB0, 10.0f);
    Put(0x120, 1.0f);
    Put(0x124, 0.1f);
    Put(0x128, 0.5f);
    Put(0x12C, 0.5f);
    ASSERT_NO_FATAL_FAILURE(StartTasks(1024, 512, 512, 32));
    world.Add(kPlayer, {0, 0, 0, 1}).bIsPlayer = true;
    world.Add(kNpc, {50, 0, 0, 1});
    world.uPlayer = kPlayer;
  }
  // A weapon of a sound kind fired by an owner.
  const void* Weapon(int32_t nKind, uint32_t uOwner, int32_t nType = 0) {
    // The element's address is the weapon's key in world.arms. A deque keeps its elements in place
    // on push_back; a vector could move them and leave earlier keys dangling.
    m_weapons.push_back(0);
    const void* p = &m_weapons.back() + 0;
    SSoundArms& a = world.arms[p];
    a.nSoundKind = nKind;
    a.nTypeId = nType;
    a.uOwner = uOwner;
    a.position = {10, 0, 0, 1};
    return p;
  }
  int32_t Playing(uint32_t uSlot, int32_t nCue) const { return m_pSound->GetCuePlayingCount(uSlot, nCue); }

  FakeSoundWorld world;
  std::deque<int> m_weapons;
};

TEST_F(ArmsSoundTest, FactoryPicksTheClassByKindAndOwner) {
  struct Case {
    int32_t nKind;
    bool bPlayer;
    int32_t nSoundKind;  // the kind the object was made with; -1 none made
    bool bPlayerMissile;
  };
  // Owner changes kind and class separately: for an NPC, kinds 11 and 1 both become 21, yet 11
  // still gives the player missile class and 1 the plain missile class.
  const Case cases[] = {{11, true, 11, true},  {11, false, 21, true},  {1, true, 1, true},
                        {1, false, 21, false}, {21, false, 21, false}, {0, true, -1, false},
                        {34, false, -1, false}};
  for (const Case& c : cases) {
    COrv7ArmsSoundBase* p = MakeArmsSound(Weapon(c.nKind, c.bPlayer ? kPlayer : kNpc));
    if (c.nSoundKind < 0) {
      EXPECT_EQ(p, nullptr) << c.nKind;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.nKind;
    EXPECT_EQ(p->GetKind(), c.nSoundKind) << c.nKind;
    EXPECT_EQ(dynamic_cast<COrv7PlayerMissileSound*>(p) != nullptr, c.bPlayerMissile) << c.nKind;
    if (!c.bPlayerMissile) EXPECT_NE(dynamic_cast<COrv7ArmsMissileSound*>(p), nullptr) << c.nKind;
  }
  // Kind 11 with the player as owner worked above, so the null here can only come from the mission
  // sound not being ready.
  world.bReady = false;
  EXPECT_EQ(MakeArmsSound(Weapon(11, kPlayer)), nullptr);
}

TEST_F(ArmsSoundTest, TwoDoorGunsShareOneSoundAndTheSameCueOnlyMovesIt) {
  COrv7ArmsSoundBase* a = MakeArmsSound(Weapon(10, kPlayer));
  COrv7ArmsSoundBase* b = MakeArmsSound(Weapon(10, kPlayer));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  auto* gun = dynamic_cast<COrv7ArmsPlayerHeliGunnerVulcanSound*>(a);
  ASSERT_NE(gun, nullptr);
  gun->PlayEvent(0, {1, 0, 0, 1}, nullptr);  // bank 3 cue 8
  Step(1);
  const COrv7SoundPlayer* v = gun->GetVoice().GetVoice();
  ASSERT_NE(v, nullptr);
  gun->PlayEvent(1, {2, 0, 0, 1}, nullptr);  // the same cue: the voice stays
  EXPECT_EQ(gun->GetVoice().GetVoice(), v);
  EXPECT_EQ(Playing(3, 8), 1);
  gun->PlayEvent(2, {2, 0, 0, 1}, nullptr);  // cue 7: a new voice
  Step(1);
  EXPECT_EQ(Playing(3, 8), 0);
  EXPECT_EQ(Playing(3, 7), 1);
  // Without events it ends 0.15 s on, and writing phase 0 does not end it sooner; a new door-gun
  // weapon takes it up again, live for its owner.
  gun->SetPhase(kTaskFinished);
  // Two ticks at 60 Hz are 0.033 s, well inside the 0.15 s, so the object must still be there for
  // the next weapon to take up.
  Step(2);
  EXPECT_EQ(COrv7ArmsPlayerHeliGunnerVulcanSound::GetInstance(), gun);
  EXPECT_EQ(MakeArmsSound(Weapon(10, kPlayer)), gun);
  EXPECT_TRUE(gun->IsActive());
  // Twelve ticks are 0.2 s, past the 0.15 s limit even when counted from the last take-up.
  Step(12);
  EXPECT_EQ(COrv7ArmsPlayerHeliGunnerVulcanSound::GetInstance(), nullptr);
  EXPECT_EQ(Playing(3, 7), 0);
}

TEST_F(ArmsSoundTest, NpcGunFiringEveryThreeTenthsKeepsOneLoopAndItsTailFollowsTheLastShot) {
  world.nMode = 2;
  world.objects[kNpc].uStateFlags = 2;  // loop 17, tail 27
  const void* w = Weapon(23, kNpc);
  COrv7ArmsNpcLoopVulcanSound* first = CreateNpcGunLoopSound(w, world.Address(kNpc));
  ASSERT_NE(first, nullptr);
  for (int shot = 1; shot < 8; ++shot) {
    Step(18);  // 0.3 s
    // Null here means the shot was absorbed by the running loop, not that it failed; the count of
    // one below confirms that no second loop started.
    EXPECT_EQ(CreateNpcGunLoopSound(w, world.Address(kNpc)), nullptr) << shot;
    EXPECT_EQ(Playing(2, 17), 1) << shot;
  }
  // The 23 and then 25 ticks since the last shot, 0.383 s and 0.417 s, bracket the 0.4 s hold.
  // Shots 0.3 s apart therefore never let the loop lapse.
  Step(23);  // 0.383 s after the last shot
  EXPECT_EQ(Playing(2, 17), 1);
  EXPECT_EQ(Playing(2, 27), 0);
  Step(2);  // 0.4 s
  EXPECT_EQ(Playing(2, 17), 0);
  EXPECT_EQ(Playing(2, 27), 1);
}

TEST_F(ArmsSoundTest, BombTicksOnceWithoutAFallTimeAndItsIntervalHasNoZeroDivide) {
  auto* p = dynamic_cast<COrv7ArmsPlayerBombSound*>(MakeArmsSound(Weapon(5, kPlayer, 15)));
  ASSERT_NE(p, nullptr);
  Step(300);
  EXPECT_EQ(p->GetTicks(), 1);
  // With a fall time it ticks on: first at 1 s intervals, quicker towards the knee.
  const void* w = Weapon(5, kPlayer, 15);
  // Set before the sound is made, so the fall time is already in the record when the factory runs.
  world.arms[w].fFallTime = 4.0f;
  auto* q = dynamic_cast<COrv7ArmsPlayerBombSound*>(MakeArmsSound(w));
  ASSERT_NE(q, nullptr);
  // 125 ticks are 2.08 s. Ticks at 0, 1 and 1.75 s fit into that, and the next, near 2.31 s, does
  // not.
  Step(125);
  EXPECT_EQ(q->GetTicks(), 3);
  // The knee lies at 0.5 * 4 = 2 s. Before it the interval falls from 1 to 0.5, giving 0.75 at 1
  // s; after it from 0.5 to 0.1, giving 0.3 at 3 s.
  EXPECT_FLOAT_EQ(COrv7ArmsPlayerBombSound::TickInterval(1.0f, 4.0f), 1.0f + (0.5f - 1.0f) * 1.0f / 2.0f);
  EXPECT_FLOAT_EQ(COrv7ArmsPlayerBombSound::TickInterval(3.0f, 4.0f), 0.5f + (0.1f - 0.5f) * 1.0f / 2.0f);
  // Moves the knee to the end of the fall, 1 * 4 = 4 s, which leaves the second stretch zero
  // seconds long. Dividing by that length would give no finite number; the expected result is the
  // knee's own 0.5.
  Put(0x128, 1.0f);
  PublishSoundParams(COrv7SoundParams::Create(m_params.data(), m_params.size()));
  const float f = COrv7ArmsPlayerBombSound::TickInterval(4.0f, 4.0f);
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_FLOAT_EQ(f, 0.5f);
}

TEST_F(ArmsSoundTest, BulletEventZeroGoesToThePlayerSetAndPlaysNoCueOfItsOwn) {
  CountingPlayerSound set;
  world.pPlayerSound = &set;
  COrv7ArmsSoundBase* p = MakeArmsSound(Weapon(22, kNpc));
  ASSERT_NE(dynamic_cast<COrv7ArmsMachineGunSound*>(p), nullptr);
  Step(1);
  // Taken after a step, so voices started by creating the sound are already in the baseline.
  const int32_t nBefore = m_pSound->GetActiveVoiceCount();
  p->PlayEvent(0, {5, 0, 0, 1}, nullptr);
  EXPECT_EQ(set.nBulletHits, 1);
  EXPECT_EQ(m_pSound->GetActiveVoiceCount(), nBefore);
  p->PlayEvent(3, {5, 0, 0, 1}, nullptr);  // mode 0: cue 13
  Step(1);
  EXPECT_EQ(Playing(2, 13), 1);
  // The set is a local and dies before the fixture is torn down, while the gun's sound may still
  // be in the task list.
  world.pPlayerSound = nullptr;
}

}  // namespace
