// Fragment sounds over the real sound manager and task list 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SoundTestFixture.h"
#include "TaskSoundFixture.h"
#include "core/Clock.h"
#include "sound/DebrisSound.h"
#include "sound/SoundParams.h"
#include "sound/TaskObject.h"

using namespace soundtest;

namespace {

bool g_bRunning = true;
bool Running() { return g_bRunning; }

class DebrisSoundTest : public TaskSoundFixture {
protected:
  void SetUp() override {
    TaskSoundFixture::SetUp();
    // Bank slot 2 holds the fragment cue 87 (a 50 ms cue, at most two at once).
    m_bank = audiokit::WriteCueSheet({{87, "fragment", 2, 0, 0, 50}});
    ASSERT_EQ(m_pSound->LoadBank(m_bank.data(), static_cast<uint32_t>(m_bank.size()), 2), 1);
    Put(0xC4, 100.0f);  // play range
    Put(0xCC, 500.0f);  // give-up and burst range
    Put(0xD4, 1.0f);    // life
    Put(0xDC, 5.0f);    // spreads
    Put(0xE4, 2.0f);
    ASSERT_NO_FATAL_FAILURE(StartTasks(0, 300, 300, 0));
    g_bRunning = true;
    SetExplosionFragmentHooks({&Running, nullptr});
  }
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    SetExplosionFragmentHooks({});
    TaskSoundFixture::TearDown();
  }
};

}  // namespace

TEST_F(DebrisSoundTest, TwentyFiveTinyPiecesGiveFragmentsOneElevenAndTwentyOne) {
  std::vector<SSoundDebrisPiece> pieces(25);
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i] = {static_cast<float>(i), 0, 0, 0.05f};
  EXPECT_EQ(SpawnDebrisFragments(pieces.data(), pieces.size()), 3);
  std::vector<float> xs;
  for (COrv7TaskObject* t = m_pList->GetHead(); t; t = t->GetNext())
    xs.push_back(static_cast<CCOrv7SoundExplosionFragment*>(t)->GetPoint().x);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{0.0f, 10.0f, 20.0f}));
  // Mid pieces follow the small count; pieces from 1 to 5 always sound; big ones are not here.
  const SSoundDebrisPiece mixed[] = {{0, 0, 0, 0.5f}, {0, 0, 0, 0.05f}, {0, 0, 0, 0.5f}, {0, 0, 0, 2.0f}, {0, 0, 0, 9.0f}};
  EXPECT_EQ(SpawnDebrisFragments(mixed, 5), 3);
}

TEST_F(DebrisSoundTest, BurstsAreCappedAndNeedTheMissionSound) {
  const zylib::Vector4 at{10, 0, 0, 1};
  EXPECT_EQ(CreateExplosionFragments(4, at), 2);
  EXPECT_EQ(CreateExplosionFragments(2, at), 11);
  EXPECT_EQ(CreateExplosionFragments(7, at), 0);
  EXPECT_EQ(CreateExplosionFragments(4, {1000, 0, 0, 1}), 0);  // beyond the burst range
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CreateExplosionFragments(4, {fNaN, 0, 0, 1}), 0);
  g_bRunning = false;
  EXPECT_EQ(CreateExplosionFragments(4, at), 0);
  g_bRunning = true;

  while (CCOrv7SoundExplosionFragment::GetLiveCount() < 257) ASSERT_NE(CCOrv7SoundExplosionFragment::Create(at), nullptr);
  EXPECT_EQ(CreateExplosionFragments(4, at), 0);
  m_pList->KillAll();
  m_pList->Sweep();
  EXPECT_EQ(CCOrv7SoundExplosionFragment::GetLiveCount(), 0);
  while (CCOrv7SoundExplosionFragment::GetLiveCount() < 256) ASSERT_NE(CCOrv7SoundExplosionFragment::Create(at), nullptr);
  EXPECT_EQ(CreateExplosionFragments(4, at), 2);
}

TEST_F(DebrisSoundTest, FragmentsWaitForAFreeInstanceAndGiveUpWithAge) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(CCOrv7SoundExplosionFragment::Create({10, 0, 0, 1}), nullptr);
  CCOrv7SoundExplosionFragment* pFar = CCOrv7SoundExplosionFragment::Create({200, 0, 0, 1});
  ASSERT_NE(pFar, nullptr);
  const uint32_t auFar[2] = {pFar->GetIdWord(0), pFar->GetIdWord(1)};
  Step(1);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 87), 2);  // the third waits
  EXPECT_EQ(CCOrv7SoundExplosionFragment::GetLiveCount(), 4);
  Step(4);  // the two 50 ms cues end, the third plays
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 87), 1);
  Step(3);  // the finished ones are gone
  EXPECT_EQ(CCOrv7SoundExplosionFragment::GetLiveCount(), 2);
  EXPECT_TRUE(IsSoundObjectLive(pFar, auFar));  // out of play range, waiting
  Step(60);  // past its one-second life at 60 Hz
  EXPECT_FALSE(IsSoundObjectLive(pFar, auFar));
  Step(1);
  EXPECT_EQ(CCOrv7SoundExplosionFragment::GetLiveCount(), 0);
}
