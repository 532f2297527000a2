/*
 * Checks the player switch manager through the shared state it works on: the current set-up
 * record, the camera manager and the mission sound's static counters. The fixture fills the set-up
 * record with two distinguishable aircraft, and a test then picks a mode, which the manager
 * fetches through a shell hook during Setup. SwitchPlayer acts on the records taken at that point,
 * and Finish writes them back and returns the manager to mode 0. The manager and the set-up record
 * outlive a single test, so Setup, Finish and the clean-up have to stay paired.
 */
#include <gtest/gtest.h>

#include "game/resource/PlayerSwitchManager.h"
#include "game/camera/CameraManager.h"
#include "game/mission/MissionSound.h"
#include "save/CurrentSetup.h"

using ORV::COrv7PlayerSwitchManager;

namespace {

// The hook is a plain function without a context argument, so the mode it reports has to live
// outside the fixture.
int32_t g_nMode = 0;
int32_t MissionMode() { return g_nMode; }

class PlayerSwitchTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayerSwitchManager::SetShellHooks(&MissionMode, nullptr);
    COrv7CameraManager::Create();
    cameras = COrv7CameraManager::GetInstance();
    SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
    // Clears everything first, so that only the values below can reach the manager.
    setup = SOrv7CurrentSetup{};
    // Words 5 and 6 with abPlayerSetup end up in record 0, words 24 and 25 with abSecondSetup in
    // record 1. All six values differ, so an exchange or a mix-up shows in each field.
    setup.anWord[5] = 0x10001;
    setup.anWord[6] = 7;
    setup.abPlayerSetup[0] = 0xA1;
    setup.anWord[24] = 0x20001;
    setup.anWord[25] = 9;
    setup.abSecondSetup[0] = 0xB2;
  }
  void TearDown() override {
    g_nMode = 0;
    // Finish writes to the set-up record, so it has to run before that record is cleared below.
    // Some tests have already called it themselves, which makes this a second call.
    manager.Finish();
    COrv7CameraManager::Destroy();
    COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
    GetCurrentSetupRecord() = SOrv7CurrentSetup{};  // later tests read it too
  }
  // The mode must be in place before Setup, because Setup is what takes it over. Calling this
  // again without Finish in between is allowed, as the table test below does.
  void SetupMode(int32_t nMode) {
    g_nMode = nMode;
    manager.Setup();
  }

  COrv7PlayerSwitchManager& manager = COrv7PlayerSwitchManager::GetInstance();
  COrv7CameraManager* cameras = nullptr;
};

}  // namespace

TEST_F(PlayerSwitchTest, SetupTakesBothAircraftFromTheSetupRecord) {
  SetupMode(1);
  ASSERT_EQ(manager.GetMode(), 1);
  const ORV::SOrv7PlayerRecord* r0 = manager.GetPlayerRecord(0);
  const ORV::SOrv7PlayerRecord* r1 = manager.GetPlayerRecord(1);
  ASSERT_NE(r0, nullptr);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r0->nAircraftId, 0x10001);
  EXPECT_EQ(r0->nArmsId, 7);
  EXPECT_EQ(r0->abSetup[0], 0xA1);
  EXPECT_EQ(r1->nAircraftId, 0x20001);
  EXPECT_EQ(r1->nArmsId, 9);
  EXPECT_EQ(r1->abSetup[0], 0xB2);
  // Setup fills in the aircraft, arms and set-up bytes, but leaves the slots at -1.
  EXPECT_EQ(r0->nPlaneSlot, -1);
  EXPECT_EQ(r1->nPlayerSlot, -1);
}

TEST_F(PlayerSwitchTest, RecordsAreNullAboveOneAndInModeZero) {
  // Modes 1 and 2 both offer records, mode 0 offers none. Indices 2 and -1 probe both sides of the
  // valid range 0 to 1.
  const struct {
    int32_t nMode, nIndex;
    bool bFound;
  } cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {1, -1, false}, {2, 1, true}, {0, 0, false}, {0, 1, false}};
  for (const auto& c : cases) {
    SetupMode(c.nMode);
    EXPECT_EQ(manager.GetPlayerRecord(c.nIndex) != nullptr, c.bFound) << c.nMode << " " << c.nIndex;
    EXPECT_EQ(manager.GetRecordOtherPackages(c.nIndex) != nullptr, c.bFound) << c.nMode << " " << c.nIndex;
  }
}

// The camera is re-initialised once per switch; in mode 2 nothing happens at all.
TEST_F(PlayerSwitchTest, TheCameraFlagReinitialisesTheCameraOnceAndModeTwoDoesNothing) {
  SetupMode(1);
  // Creating the manager initialised it once.
  const int32_t& nInitializes = cameras->m_gameDirector.m_nInitializes;
  ASSERT_EQ(nInitializes, 1);
  // The first call initialises the camera and remembers it, so the identical second call adds
  // nothing: the count goes from 1 to 2, not 3.
  manager.SwitchPlayer(0, COrv7PlayerSwitchManager::kSwitchCamera);
  manager.SwitchPlayer(0, COrv7PlayerSwitchManager::kSwitchCamera);
  EXPECT_EQ(nInitializes, 1 + 1);
  manager.SwitchPlayer(0, 0);
  EXPECT_EQ(nInitializes, 1 + 1);
  // A switch clears the flag: the camera comes back once more.
  manager.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchCamera);
  EXPECT_EQ(manager.GetActiveIndex(), 1);
  EXPECT_EQ(nInitializes, 1 + 2);
  manager.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchCamera);
  EXPECT_EQ(nInitializes, 1 + 2);

  manager.Finish();
  SetupMode(2);
  manager.SwitchPlayer(0, COrv7PlayerSwitchManager::kSwitchCamera);
  manager.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchCamera);
  EXPECT_EQ(manager.GetActiveIndex(), 0);
  EXPECT_EQ(nInitializes, 1 + 2);
  // Finish had put 0x10001 back before mode 2 began, and the two ignored switches left it there.
  EXPECT_EQ(GetCurrentSetupRecord().anWord[5], 0x10001);
}

// A switch exchanges the set-ups; finishing writes record 0 back as the player's.
TEST_F(PlayerSwitchTest, SwitchExchangesTheSetupsAndFinishPutsRecordZeroBack) {
  SetupMode(1);
  // Even without flags a change of index exchanges the two halves of the set-up record.
  manager.SwitchPlayer(1, 0);
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  EXPECT_EQ(setup.anWord[5], 0x20001);
  EXPECT_EQ(setup.anWord[6], 9);
  EXPECT_EQ(setup.abPlayerSetup[0], 0xB2);
  EXPECT_EQ(setup.anWord[24], 0x10001);
  EXPECT_EQ(setup.anWord[25], 7);
  EXPECT_EQ(setup.abSecondSetup[0], 0xA1);
  manager.Finish();
  // Player 1 was active when Finish ran, yet record 0 returns to the first half and record 1 to
  // the second.
  EXPECT_EQ(setup.anWord[5], 0x10001);
  EXPECT_EQ(setup.anWord[24], 0x20001);
  EXPECT_EQ(manager.GetMode(), 0);
  EXPECT_EQ(manager.GetPlayerRecord(0), nullptr);
}

TEST_F(PlayerSwitchTest, SmallOperations) {
  // Pairs of input and expected result. Kind 3 gives 3, the results of kinds 0 and 1 combined (1 |
  // 2), and values outside 0 to 3 give 0.
  const int32_t kinds[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {-1, 0}};
  for (const auto& k : kinds) EXPECT_EQ(COrv7PlayerSwitchManager::MapSwitchKind(k[0]), k[1]) << k[0];
  // Starts from a non-zero fill, so that the zeros expected in the last four entries must have
  // been written.
  int32_t record[5] = {7, 7, 7, 7, 7};
  COrv7PlayerSwitchManager::InitCountRecord(record);
  EXPECT_EQ(record[0], 100);
  for (int32_t n = 1; n < 5; ++n) EXPECT_EQ(record[n], 0);
  EXPECT_EQ(COrv7PlayerSwitchManager::GetOwnPackage(0, 0), 0u);
  EXPECT_EQ(COrv7PlayerSwitchManager::GetOtherPackage(0x10001, 1), 0u);  // no aircraft table
}

// A switch that swaps the player objects tells the mission sound the new player, once per change.
TEST_F(PlayerSwitchTest, ASwitchOfThePlayerObjectsTellsTheMissionSound) {
  // The sound's statics are shared with other tests: the active player is put back at the end, and
  // the change counter is only compared with its value at the start.
  const int32_t nKeptPlayer = COrv7MissionSound::s_nActivePlayer;
  COrv7MissionSound::s_nActivePlayer = 0;
  const int32_t nChanges = COrv7MissionSound::s_nActivePlayerChanges;
  SetupMode(1);
  manager.SwitchPlayer(1, 0);  // the set-ups only: the sound keeps its player
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayer, 0);
  // Returns to player 0, so that the next call is a real change of index and not a repeat.
  manager.SwitchPlayer(0, 0);
  manager.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchSwapObjects);
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayer, 1);
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayerChanges, nChanges + 1);
  manager.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchSwapObjects);  // no change
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayerChanges, nChanges + 1);
  manager.SwitchPlayer(0, COrv7PlayerSwitchManager::kSwitchSwapObjects);
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayer, 0);
  EXPECT_EQ(COrv7MissionSound::s_nActivePlayerChanges, nChanges + 2);
  COrv7MissionSound::s_nActivePlayer = nKeptPlayer;
}
