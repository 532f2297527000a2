// Object, storm and debris sounds over the real sound manager and task list 0, reading a world of
// plain records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeSoundWorld.h"
#include "SoundTestFixture.h"
#include "TaskSoundFixture.h"
#include "core/Clock.h"
#include "sound/DebrisSound.h"
#include "sound/ObjSound.h"
#include "sound/SoundParams.h"
#include "sound/StormSound.h"
#include "sound/TaskObject.h"

using namespace soundtest;

namespace {

constexpr uint32_t kPlayer = 0x1000001;

class WorldObjSoundTest : public TaskSoundFixture {
protected:
  void SetUp() override {
    TaskSoundFixture::SetUp();
    std::vector<audiokit::CueDesc> cues;
    for (int32_t id = 0; id < 200; ++id) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 500.0f, 0});
    m_bank = audiokit::WriteCueSheet(cues);
    for (uint32_t slot : {2u, 7u})
      ASSERT_EQ(m_pSound->LoadBank(m_bank.data(), static_cast<uint32_t>(m_bank.size()), slot), 1);
    Put(0x20, 95.0f);  // aircraft bands (the manager's cues reach 100)
    Put(0x24, 90.0f);
    Put(0x28, 85.0f);
    for (size_t at = 0x38; at <= 0x68; at += 4) Put(at, 10000.0f);  // no fly-by speed is reached
    Put(0x6C, -0.5f);  // meeting at or below
    Put(0x70, 0.5f);
    Put(0xF0, 100.0f);  // storm centre
    Put(0xF4, 300.0f);  // three layers of 100
    Put(0xF8, 500.0f);
    Put(0xFC, 400.0f);
    Put(0x100, 300.0f);
    Put(0x104, 10.0f);
    Put(0x110, 50.0f);
    Put(0xB8, 1000.0f);  // debris
    Put(0xBC, 1000.0f);
    Put(0xC0, 50.0f);
    Put(0xC4, 100.0f);
    Put(0xCC, 500.0f);
    Put(0xD4, 1.0f);
    ResetObjSoundGlobals();
    ASSERT_NO_FATAL_FAILURE(StartTasks(1024, 512, 512, 32));
    SSoundObj& p = world.Add(kPlayer, {0, 0, 0, 1});
    p.bIsPlayer = true;
    p.forward = {0, 0, 1, 0};
    world.uPlayer = kPlayer;
  }
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    ResetObjSoundGlobals();
    TaskSoundFixture::TearDown();
  }
  // An NPC aircraft (class 1) coming head-on at a distance.
  uint32_t Aircraft(uint32_t h, float z) {
    SSoundObj& o = world.Add(h, {0, 0, z, 1});
    o.nClassCode = 1;
    o.forward = {0, 0, -1, 0};
    return h;
  }
  int32_t Playing(uint32_t uSlot, int32_t nCue) const { return m_pSound->GetCuePlayingCount(uSlot, nCue); }

  FakeSoundWorld world;
};

TEST_F(WorldObjSoundTest, AnAircraftWaitsElevenUpdatesThenTheThreeNearestOfFourLoop) {
  std::vector<COrv7ObjAircraftSound*> sounds;
  const float distances[] = {40, 10, 70, 20};
  for (int i = 0; i < 4; ++i) {
    auto* s = dynamic_cast<COrv7ObjAircraftSound*>(CreateObjSound(world.Address(Aircraft(0x1000010 + i, distances[i]))));
    ASSERT_NE(s, nullptr);
    sounds.push_back(s);
  }
  Step(12);  // the start and eleven waiting updates
  EXPECT_EQ(Playing(2, 2), 0);
  Step(1);
  EXPECT_EQ(Playing(2, 2), 3);
  EXPECT_FALSE(sounds[2]->GetEngineVoice().IsPlaying());  // the farthest
  for (int i : {0, 1, 3}) EXPECT_TRUE(sounds[i]->GetEngineVoice().IsPlaying()) << i;
  // One of the three goes: the fourth takes its place.
  world.objects.erase(0x1000011);
  Step(3);
  EXPECT_TRUE(sounds[2]->GetEngineVoice().IsPlaying());
  EXPECT_EQ(Playing(2, 2), 3);
}

TEST_F(WorldObjSoundTest, AStoppedCarKeepsItsSoundAndACarThatStopsRunningEndsIt) {
  world.nPlayerCategory = 3;  // cars are heard from a helicopter
  SSoundObj& car = world.Add(0x1000020, {0, 0, 20, 1});
  car.nClassCode = 8;
  car.nCategory = 6;
  car.displacement = {0.1f, 0, 0, 0};
  auto* s = dynamic_cast<COrv7ObjCarSound*>(CreateObjSound(world.Address(0x1000020)));
  ASSERT_NE(s, nullptr);
  const uint64_t uSerial = s->GetSerial();
  Step(3);
  EXPECT_EQ(Playing(2, 18), 1);
  world.objects[0x1000020].displacement = {0, 0, 0, 0};
  Step(2);
  EXPECT_EQ(Playing(2, 18), 0);
  EXPECT_EQ(COrv7TaskList::ResolveAny(s, uSerial), s);
  world.objects[0x1000020].uActivity = 0;
  Step(2);
  EXPECT_EQ(COrv7TaskList::ResolveAny(s, uSerial), nullptr);
}

TEST_F(WorldObjSoundTest, StormIsSilentAboveItsThreeLayersAndSwitchesByTheTopLayer) {
  world.Add(0x1000030, {0, 250, 0, 1});
  auto* storm = new (0, COrv7TaskObject::kAnyClass) COrv7ObjMs13HurricaneSound(0x1000030);
  ASSERT_NE(storm, nullptr);
  m_pSound->SetListenerPosition(350.0f, 301.0f, 0.0f);  // above three layers of 100
  Step(20);
  EXPECT_FLOAT_EQ(COrv7ObjMs13HurricaneSound::GetLayerHeight(), 100.0f);
  EXPECT_EQ(m_pSound->GetActiveVoiceCount(), 0);
  for (int i = 0; i < COrv7ObjMs13HurricaneSound::kNear; ++i) ASSERT_NE(storm->GetNear(i), nullptr) << i;
  // Down into the top layer (outer radius 300): 350 away is outside, so the outside voice plays.
  m_pSound->SetListenerPosition(350.0f, 250.0f, 0.0f);
  Step(3);
  EXPECT_TRUE(storm->GetVoice(COrv7ObjMs13HurricaneSound::kOutside).IsPlaying());
  EXPECT_FALSE(storm->GetVoice(COrv7ObjMs13HurricaneSound::kRing).IsPlaying());
  EXPECT_FALSE(storm->GetVoice(COrv7ObjMs13HurricaneSound::kCentre).IsPlaying());
  // Of the four outer circling voices (radius 350 +/- 1 and 5) those between 300 and 350 play.
  int32_t nOn = 0;
  for (int i = 0; i < COrv7ObjMs13HurricaneSound::kNear; ++i) {
    const COrv7ObjMs13HurricaneNearSound* n = storm->GetNear(i);
    nOn += n->GetVoice().IsPlaying() ? 1 : 0;
    EXPECT_GE(n->GetStep(), 0.0174f);
    EXPECT_LE(n->GetStep(), 0.0524f);
  }
  EXPECT_EQ(nOn, 2);
}

TEST_F(WorldObjSoundTest, DebrisGivesTinyPiecesOneFragmentInTenAndFollowsABigPieceThroughItsObject) {
  SSoundObj& wreck = world.Add(0x1000040, {0, 0, 10, 1});
  (void)wreck;
  std::vector<SSoundDebrisPiece> pieces(25, SSoundDebrisPiece{0, 0, 10, 0.05f});
  pieces.push_back({0, 0, 20, 8.0f});  // a big piece
  world.pieces[0x1000040] = pieces;
  const int32_t nBefore = CCOrv7SoundExplosionFragment::GetLiveCount();
  ASSERT_NE(COrv7SoundDebrisObj::Create(0x1000040), nullptr);
  Step(1);
  EXPECT_EQ(CCOrv7SoundExplosionFragment::GetLiveCount() - nBefore, 3);
  Step(2);
  EXPECT_EQ(Playing(2, 88), 1);  // the big piece is within 50 of the player
  // The model goes: its pieces with it; the follower ends and lets the cue run out.
  world.pieces.erase(0x1000040);
  Step(2);
  EXPECT_EQ(Playing(2, 88), 1);
}

}  // namespace

namespace {
TEST_F(WorldObjSoundTest, TwoLoudspeakersShareOneSoundThatEndsWithItsSpeaker) {
  world.Add(0x1000050, {0, 0, 30, 1}).nTypeCode = 8;
  world.Add(0x1000051, {0, 0, 10, 1}).nTypeCode = 8;
  auto* p = dynamic_cast<COrv7ObjSpeakerSound*>(CreateObjSound(world.Address(0x1000050)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CreateObjSound(world.Address(0x1000051)), nullptr);
  EXPECT_EQ(COrv7ObjSpeakerSound::GetInstance(), p);
  Step(2);
  EXPECT_EQ(p->GetObjectHandle(), 0x1000051u);  // the nearer one
  world.objects[0x1000051].uActivity = 0;
  Step(2);
  EXPECT_EQ(COrv7ObjSpeakerSound::GetInstance(), nullptr);
}
}  // namespace
