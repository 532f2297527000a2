// The game's director world: the camera sequences' vibration patterns reach the game's vibration
// manager.
#include <gtest/gtest.h>

#include <vector>

#include "game/camera/CameraGameDirector.h"
#include "game/object/Vibration.h"

namespace {

using namespace ORV;

// One curve set of 20 units (motor A from 10 down to 0) and pattern 9 playing it once.
std::vector<int32_t> Patterns() { return {1, 20, 2, 0, 10, 10, 0, 0, 1, 9, 0, 1, 0, 1, 0}; }

int32_t Playing(const COrv7VibrationManager& v, int32_t nPattern) {
  int32_t n = 0;
  for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i)
    n += v.m_pChannels[i].m_bPlaying && v.m_anChannelPattern[i] == nPattern;
  return n;
}

TEST(CameraDirectorVibrationTest, TheWindSequencePlaysItsPatternOnTheGamesVibrationManager) {
  COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
  const int32_t bLoaded = v.m_bLoaded;
  const std::vector<int32_t> blob = Patterns();
  ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
  v.StopAll();

  COrv7CameraGameDirector director;  // the world the game installed
  director.PlayWindSequence();
  EXPECT_EQ(Playing(v, 9), 1);

  v.StopAll();
  v.m_bLoaded = bLoaded;
}

}  // namespace
