// The mission library's play record reads and writes the save data's current play record: the
// campaign's, the free mission's or the standalone one, by the sequence mode.
#include <gtest/gtest.h>

#include "game/mission/PlayRecord.h"
#include "save/Property.h"

TEST(PlayRecordTest, DifficultyAndMissionValueAreTheCurrentPlaysLevelAndMission) {
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMode = property.m_nSequenceMode;
  const struct {
    int32_t nMode, nLevel, nMission;
  } cases[] = {{1, 2, 3}, {2, 3, 7}, {0, 1, 9}};
  for (const auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    property.SetPlayLevel(c.nLevel);
    property.GetCurrentPlay().nMissionId = c.nMission;
  }
  for (const auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    EXPECT_EQ(COrv7PlayRecord::GetDifficulty(), c.nLevel) << c.nMode;
    EXPECT_EQ(COrv7PlayRecord::GetMissionValue(), c.nMission) << c.nMode;
  }
  property.m_nSequenceMode = 2;
  COrv7PlayRecord::SetDifficulty(1);
  COrv7PlayRecord::SetMissionValue(4);
  EXPECT_EQ(property.GetCurrentPlay().nLevel, 1);
  EXPECT_EQ(property.GetCurrentPlay().nMissionId, 4);
  property.m_nSequenceMode = 1;
  EXPECT_EQ(COrv7PlayRecord::GetDifficulty(), 2);
  for (int32_t m : {1, 2, 0}) {
    property.m_nSequenceMode = m;
    property.SetPlayLevel(1);
    property.GetCurrentPlay().nMissionId = 0;
  }
  property.m_nSequenceMode = nMode;
}
