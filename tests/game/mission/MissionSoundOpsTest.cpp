/*
 * Checks the decisions of the mission sound: which cue, sound kind, music entry or player sound
 * class follows from a state or event. The fixture swaps two hooks for functions that return
 * file-level variables, so a test sets a variable and then calls the mission sound. Results are
 * read from return values, public fields and the list of cues the object has recorded. Each test
 * gets a fresh object, but the hooks and the sound director are shared and have to be put back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/mission/MissionSound.h"
#include "sound/SoundDirector.h"

namespace {

int32_t g_nField = -1;
int32_t g_nCategory = 0;
int32_t Field() { return g_nField; }
int32_t Category() { return g_nCategory; }

class MissionSoundOpsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_saved = COrv7MissionSound::GetHooks();
    // Starts from the saved hooks so that the ones not replaced here keep their values.
    SMissionSoundHooks h = m_saved;
    h.pfnGetMissionSoundField = &Field;
    h.pfnGetPlayerAircraftCategory = &Category;
    COrv7MissionSound::SetHooks(h);
    g_nField = -1;
    g_nCategory = 0;
  }
  void TearDown() override {
    // Goes before the hooks are put back, so the player sound is deleted under the same hooks it
    // was created with.
    sound.DeletePlayerSound();
    COrv7MissionSound::SetHooks(m_saved);
  }
  std::vector<int32_t> Cues() const {
    std::vector<int32_t> v;
    for (const auto& c : sound.m_played) v.push_back(c.nCue);
    return v;
  }
  SMissionSoundHooks m_saved;
  COrv7MissionSound sound;
};

TEST_F(MissionSoundOpsTest, SoundFieldSelectsKindAndBank) {
  // Columns are the field, the expected kind and the expected return value: field 3 gives kind 2
  // and returns 24. The values tried outside 2 to 4 fall back to kind 0 and 19.
  const int32_t cases[][3] = {{2, 1, 31}, {3, 2, 24}, {4, 3, 38}, {1, 0, 19}, {5, 0, 19}, {-1, 0, 19}};
  for (const auto& c : cases) {
    g_nField = c[0];
    EXPECT_EQ(sound.SelectMissionSoundKind(), c[2]) << c[0];
    EXPECT_EQ(sound.m_nSoundKind, c[1]) << c[0];
  }
}

TEST_F(MissionSoundOpsTest, NormalDestructionCues) {
  struct Case {
    uint32_t uState;
    int32_t nKind, nClass, nPlayerCategory, nCue;
  } cases[] = {{1, 21, 0, 0, 159}, {1, 0, 5, 0, 25},  {1, 0, 16, 0, 85}, {1, 0, 3, 0, 6},
               {2, 0, 3, 5, 125},  {2, 7, 3, 0, 75},  {2, 0, 0, 0, -1},  {2, 0, 10, 0, -1},
               {2, 0, 11, 0, -1},  {2, 0, 6, 0, 28},  {2, 0, 8, 0, 28},  {2, 0, 9, 0, 134},
               {2, 0, 12, 0, 5},   {0, 0, 3, 0, -1}};
  for (const Case& c : cases) {
    SMissionSoundObject o;
    o.uState = c.uState;
    o.nKind = c.nKind;
    o.nClass = c.nClass;
    EXPECT_EQ(COrv7MissionSound::DestructionCue(0, o, c.nPlayerCategory), c.nCue)
        << c.uState << " " << c.nKind << " " << c.nClass;
  }
  SMissionSoundObject ground;
  ground.uState = 2;
  ground.nClass = 17;
  EXPECT_EQ(COrv7MissionSound::DestructionCue(1, ground, 0), -1);
  // With a first argument of 0 in the table above, class 9 in state 2 gave 134; with 1 it gives
  // 28.
  ground.nClass = 9;
  EXPECT_EQ(COrv7MissionSound::DestructionCue(1, ground, 0), 28);
}

TEST_F(MissionSoundOpsTest, WhileQuietOnlyClassSixteenSounds) {
  ASSERT_TRUE(sound.m_bQuiet);
  SMissionSoundObject o;
  o.uState = 1;
  o.nClass = 5;
  sound.PlayObjectDestroyed(o);
  o.nClass = 16;
  sound.PlayObjectDestroyed(o);
  EXPECT_EQ(Cues(), std::vector<int32_t>{85});
  sound.OnObjectiveStart(nullptr, 0);
  EXPECT_FALSE(sound.m_bQuiet);
  o.nClass = 5;
  sound.PlayObjectDestroyed(o);
  // Class 5 has just sounded, so the flag alone accounts for the missing third cue.
  o.uFlags = 0x800000;  // never sounds
  sound.PlayObjectDestroyed(o);
  EXPECT_EQ(Cues(), (std::vector<int32_t>{85, 25}));
}

TEST_F(MissionSoundOpsTest, ExplosionCuesInKindZeroOnly) {
  SMissionSoundObject o;
  o.uState = 1;
  sound.PlayExplosion(o, 1);
  sound.PlayExplosion(o, 0);
  o.uState = 2;
  o.nClass = 7;
  sound.PlayExplosion(o, 0);
  o.nClass = 9;
  sound.PlayExplosion(o, 0);
  o.nClass = 3;
  sound.PlayExplosion(o, 0);
  sound.m_nSoundKind = 1;
  sound.PlayExplosion(o, 0);
  // Six calls were made, so two of them are expected to leave no entry.
  EXPECT_EQ(Cues(), (std::vector<int32_t>{69, 6, 28, 134}));
}

TEST_F(MissionSoundOpsTest, EventsPassTheObjectOnOrNot) {
  sound.CreatePlayerSound();
  SMissionSoundObject o;
  EXPECT_FALSE(sound.OnSoundEvent(false, &o, 224, true));
  EXPECT_EQ(sound.GetPlayerSound()->m_nObjectsReceived, 0);
  EXPECT_EQ(sound.m_nEventState, 3);
  sound.m_nSoundKind = 1;
  EXPECT_TRUE(sound.OnSoundEvent(false, &o, 106, true));
  EXPECT_EQ(sound.GetPlayerSound()->m_nObjectsReceived, 1);
  EXPECT_TRUE(sound.GetPlayerSound()->m_bEventFlag);
  EXPECT_EQ(sound.m_nLastEvent, 106);
  // Both lists run with the sound kind still at 1.
  const int32_t kept[] = {272, 273, 279, 280, 338, 358};
  for (int32_t e : kept) EXPECT_FALSE(sound.OnSoundEvent(false, &o, e, true)) << e;
  const int32_t passed[] = {222, 305, 312, 436, 439, 1};
  for (int32_t e : passed) EXPECT_TRUE(sound.OnSoundEvent(false, &o, e, true)) << e;
}

TEST_F(MissionSoundOpsTest, NumberedMusicEntriesAreTheDirectorsMusicEvents) {
  // Entries 12 and 39 fade the main track out, 9, 25 and 42 too: the named track is cleared.
  COrv7SoundDirector& d = COrv7SoundDirector::GetInstance();
  const int32_t nOldState = d.m_nState;
  SMissionSoundObject o;
  const int32_t events[][2] = {{222, 12}, {305, 39}, {312, 42}, {338, 25}};
  for (const auto& e : events) {
    // The previous event cleared both values, so each round sets them again; otherwise later
    // rounds would pass on leftovers.
    d.m_aMusic[0].SetName("BGM_ms03");
    d.m_nState = 7;
    sound.OnSoundEvent(false, &o, e[0], false);
    EXPECT_EQ(sound.m_nMusicEntry, e[1]);
    EXPECT_FALSE(d.GetMusicTrack(0).HasName()) << e[0];
    EXPECT_EQ(d.GetState(), -1) << e[0];
  }
  d.m_aMusic[0].ClearName();
  d.m_nState = nOldState;
}

TEST_F(MissionSoundOpsTest, PlayerSoundClassByCategory) {
  const int32_t cases[][2] = {{3, COrv7PlayerSoundBase::kHeli},    {4, COrv7PlayerSoundBase::kHeliGunner},
                              {5, COrv7PlayerSoundBase::kBomber},  {6, COrv7PlayerSoundBase::kGunship},
                              {2, COrv7PlayerSoundBase::kPlane},   {7, COrv7PlayerSoundBase::kPlane}};
  for (const auto& c : cases) {
    g_nCategory = c[0];
    sound.RestartPlayerSound();
    ASSERT_NE(sound.GetPlayerSound(), nullptr);
    EXPECT_EQ(sound.GetPlayerSound()->GetClass(), c[1]) << c[0];
    EXPECT_TRUE(sound.GetPlayerSound()->IsStarted());
  }
  g_nCategory = 4;
  sound.RestartPlayerSound();
  // Checks the real type of the object as well as the class number it reports.
  EXPECT_NE(dynamic_cast<COrv7PlayerSoundHeliGunner*>(sound.GetPlayerSound()), nullptr);
}

}  // namespace
