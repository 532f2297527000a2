// The statistics stand-in keeps each user's achievements in the storage folder: a later process
// (here: memory dropped, the file read again) still finds them; a damaged file keeps what its
// good lines name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "steam/sim.h"
#include "steam/sim_storage.h"
#include "steam/sim_user_stats.h"
#include "steam/sim_voice.h"
#include "steam/steam_api.h"
#include "steam/user_stats.h"

namespace {

constexpr uint64_t kUser = 0x0110000100000777ull;

class SteamStatsKeptTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = std::filesystem::temp_directory_path() / ("orv7-stats-kept-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_root);
    steamsim::SetRemoteRoot(m_root.c_str());
    steamsim::ResetUsers();
    steamsim::SetUserId(kUser);
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_NE(SteamUserStats(), nullptr);
    steamsim::ResetUserStats();
    steamsim::SetUserStatsKept(true);
  }
  void TearDown() override {
    steamsim::ResetUserStats();
    SteamAPI_Shutdown();
    steamsim::SetRemoteRoot(nullptr);
    steamsim::ResetUsers();
    std::filesystem::remove_all(m_root);
  }
  // A new process: nothing in memory, the kept file read at the next use.
  static void NextProcess() {
    steamsim::ResetUserStats();
    steamsim::SetUserStatsKept(true);
  }
  static bool Achieved(const char* pszName) {
    bool b = false;
    EXPECT_TRUE(SteamUserStats()->GetAchievement(pszName, &b));
    return b;
  }
  std::filesystem::path m_root;
};

TEST_F(SteamStatsKeptTest, AchievementsSurviveTheProcessAndAClearToo) {
  ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_ACHIEVEMENT_01"));
  ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_ACHIEVEMENT_03"));
  NextProcess();
  EXPECT_TRUE(Achieved("ACHIEVEMENT_ACHIEVEMENT_01"));
  EXPECT_TRUE(Achieved("ACHIEVEMENT_ACHIEVEMENT_03"));
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_02"));
  // A later unlock adds to what the earlier process kept; a clear is kept as well.
  ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_ACHIEVEMENT_02"));
  ASSERT_TRUE(SteamUserStats()->ClearAchievement("ACHIEVEMENT_ACHIEVEMENT_01"));
  NextProcess();
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_01"));
  EXPECT_TRUE(Achieved("ACHIEVEMENT_ACHIEVEMENT_02"));
  EXPECT_TRUE(Achieved("ACHIEVEMENT_ACHIEVEMENT_03"));
  // Another user keeps a file of its own.
  steamsim::SetUserId(kUser + 1);
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_02"));
}

TEST_F(SteamStatsKeptTest, InMemoryOnlyAfterAResetWritesNothing) {
  steamsim::ResetUserStats();
  ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_ACHIEVEMENT_05"));
  EXPECT_FALSE(std::filesystem::exists(steamsim::KeptStatsFile(static_cast<uint32_t>(kUser))));
  NextProcess();
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_05"));
}

TEST_F(SteamStatsKeptTest, ADamagedFileKeepsItsGoodLinesAndAnOversizedOneIsNotRead) {
  const std::string path = steamsim::KeptStatsFile(static_cast<uint32_t>(kUser));
  ASSERT_FALSE(path.empty());
  {
    std::ofstream out(path, std::ios::binary);
    out << "ACHIEVEMENT_ACHIEVEMENT_07\n\n" << std::string(300, 'x') << "\nACHIEVEMENT_ACHIEVEMENT_08";
    out.write("\0bad\n", 5);
  }
  NextProcess();
  EXPECT_TRUE(Achieved("ACHIEVEMENT_ACHIEVEMENT_07"));
  EXPECT_FALSE(Achieved(std::string(127, 'x').c_str()));
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_08")) << "the line with a NUL is dropped";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) out << "ACHIEVEMENT_ACHIEVEMENT_09\n";
  }
  NextProcess();
  EXPECT_FALSE(Achieved("ACHIEVEMENT_ACHIEVEMENT_09")) << "a file over its bound is not read";
}

}  // namespace
