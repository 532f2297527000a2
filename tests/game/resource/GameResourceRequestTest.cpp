// The loader's request builders: mission, phase, player, cut-scene and hangar requests in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MissionTableFixture.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/PlayMode.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "save/Property.h"

using namespace ORV;

namespace {

struct Req {
  int32_t nRequester;
  int32_t nGroupKind;
  int32_t nSourceKind;
  uint32_t uSource;
  bool operator==(const Req&) const = default;
};

void PrintTo(const Req& r, std::ostream* os) {
  char sz[64];
  std::snprintf(sz, sizeof(sz), "{r%d g%d s%d %#x}", r.nRequester, r.nGroupKind, r.nSourceKind, r.uSource);
  *os << sz;
}

constexpr int32_t L = COrv7GameResourceLoader::kSourceDplList;
constexpr int32_t D = COrv7GameResourceLoader::kSourceDpl;

class GameResourceRequestTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (const char* psz : {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                            "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"})
      root.MakeGroup(psz);
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
    table = fixture::BuildMissionTable({
        {.nId = 1001, .nCategory = 2, .uDpl = 0x0F2FD43B, .nPhaseBound = 3, .columns = {0x101, 0x102, 0x103}},
        {.nId = 5, .nCategory = 3, .uDpl = 0x00AB0005, .uMap1 = 0xA1, .uMap2 = 0xA2, .nHangarKind = 2},
        {.nId = 6, .nCategory = 4, .uDpl = 0, .nHangarKind = 3},
        {.nId = 8, .nCategory = 1, .uDpl = 0x00AB0008, .nHangarKind = 1},
        {.nId = 9, .uDpl = 0x00AB0009, .nHangarKind = 7},
    });
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(table.data(), table.size()), 0);
    Play(1001, 0);
  }
  void TearDown() override {
    loader.CancelAll(false);
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7PlayMode::SetReplay(false);
    COrv7CinemaInfoManager::GetInstance().m_nPhase = 0;
  }
  static void Play(int32_t nKey, int32_t nMap, int32_t nSequence = 1) {
    COrv7Property& p = COrv7Property::GetInstance();
    p.m_nSequenceMode = nSequence;
    p.GetCurrentPlay().nMissionId = nKey;
    p.GetCurrentPlay().nMapNumber = nMap;
  }
  std::vector<Req> Entries() const {
    std::vector<Req> v;
    for (int32_t i = 0; i < loader.GetEntryCount(); ++i) {
      const SOrv7GameResourceRequest& e = loader.GetEntry(i);
      v.push_back({e.nRequester, e.nGroupKind, e.nSourceKind, e.uSource});
    }
    return v;
  }
  std::vector<uint8_t> table;
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
};

TEST_F(GameResourceRequestTest, MissionRequestsInOrder) {
  const struct {
    int32_t nKey, nMap;
    std::vector<Req> expected;
  } cases[] = {
      // A key above 999 takes the map's list numbers; the package brings two extras; phase 0
      // of bound 3 requests the first two columns.
      {1001, 9 + 4,
       {{1, 0, D, 0x0F2FD43B}, {1, 0, D, 0x17BCA8F9}, {1, 0, D, 0xD9B3862E}, {1, 0, L, 47}, {1, 0, L, 48},
        {1, 0, L, 75}, {1, 0, D, 0xD0D2478C}, {1, 0, D, 0x32903A97}, {1, 0, L, 13}, {1, 0, L, 14},
        {1, 0, L, 31}, {7, 1, D, 0x101}, {7, 1, D, 0x102}}},
      {1001, 1, {{1, 0, D, 0x0F2FD43B}, {1, 0, D, 0x17BCA8F9}, {1, 0, D, 0xD9B3862E}, {1, 0, L, 20},
                 {1, 0, L, 21}, {1, 0, L, 75}, {1, 0, D, 0xD0D2478C}, {1, 0, D, 0x32903A97}, {1, 0, L, 13},
                 {1, 0, L, 14}, {1, 0, L, 31}, {7, 1, D, 0x101}, {7, 1, D, 0x102}}},
      // A key of 1 to 999 takes the mission's two map packages.
      {5, 3, {{1, 0, D, 0x00AB0005}, {1, 0, D, 0xA1}, {1, 0, D, 0xA2}, {1, 0, L, 75}, {1, 0, D, 0xD0D2478C},
              {1, 0, D, 0x32903A97}, {1, 0, L, 13}, {1, 0, L, 14}, {1, 0, L, 24}}},
      // No map number: no map packages.
      {8, 0, {{1, 0, D, 0x00AB0008}, {1, 0, L, 75}, {1, 0, D, 0xD0D2478C}, {1, 0, D, 0x32903A97},
              {1, 0, L, 13}, {1, 0, L, 14}, {1, 0, L, 19}}},
      {6, 0, {{1, 0, D, 0}, {1, 0, L, 75}, {1, 0, D, 0xD0D2478C}, {1, 0, D, 0x32903A97}, {1, 0, L, 13},
              {1, 0, L, 14}, {1, 0, L, 38}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nKey * 100 + c.nMap);
    Play(c.nKey, c.nMap);
    loader.Request(1);
    EXPECT_EQ(Entries(), c.expected);
    loader.CancelAll(false);
  }
}

// Kind 0 adds the local player's aircraft packages to the mission's; with no aircraft table the
// two ids are 0, and their flagged entries fail the requester.
TEST_F(GameResourceRequestTest, MissionAndPlayerRequests) {
  Play(8, 0);
  loader.Request(0);
  std::vector<Req> v = Entries();
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[0], (Req{0, 0, D, 0x00AB0008}));
  EXPECT_EQ(v[7], (Req{0, 6, D, 0}));
  EXPECT_EQ(v[8], (Req{0, 6, D, 0}));
  // The first entry answers: the mission package is still loading.
  EXPECT_EQ(loader.GetRequestState(0), 0);
  EXPECT_EQ(loader.GetColorCustomizeLoader().GetJobCount(), 1);
  loader.CancelAll(false);
  loader.Request(2);
  EXPECT_EQ(Entries(), (std::vector<Req>{{2, 6, D, 0}, {2, 6, D, 0}}));
  EXPECT_EQ(loader.GetRequestState(2), 2);
}

TEST_F(GameResourceRequestTest, DplIdZeroFailsAtOnce) {
  Play(6, 0);
  loader.Request(1);
  EXPECT_EQ(loader.GetRequestState(1), 2);
  EXPECT_EQ(loader.GetEntry(0).uFlags & 1u, 1u);
}

TEST_F(GameResourceRequestTest, PhaseRequestsFollowTheSequenceAndReplay) {
  const struct {
    int32_t nSequence;
    bool bReplay;
    int32_t nCinemaPhase;
    int32_t nPhaseEntries;
  // A replay is the replay sequence mode (4): the play-mode set-up of the request sets its bit.
  } cases[] = {{1, false, 0, 2}, {2, false, 0, 0}, {4, true, 0, 0}, {1, false, 1, 0}, {1, false, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nSequence * 100 + c.bReplay * 10 + c.nCinemaPhase);
    Play(1001, 0, c.nSequence);
    COrv7PlayMode::SetReplay(c.bReplay);
    COrv7CinemaInfoManager::GetInstance().m_nPhase = c.nCinemaPhase;
    loader.Request(1);
    EXPECT_EQ(COrv7PlayMode::IsReplay(), c.bReplay);
    int32_t n = 0;
    for (const Req& r : Entries()) n += r.nRequester == 7;
    EXPECT_EQ(n, c.nPhaseEntries);
    if (!c.bReplay) EXPECT_EQ(loader.GetPhase(), c.nCinemaPhase);
    loader.CancelAll(false);
  }
  // SetPhase is ignored in a replay and in the free-mission sequence.
  Play(1001, 0, 2);
  COrv7PlayMode::SetReplay(false);
  loader.SetPhase(4, false);
  EXPECT_NE(loader.GetPhase(), 4);
}

TEST_F(GameResourceRequestTest, HangarRequests) {
  const struct {
    int32_t nKey;
    uint32_t uHangar, uFirst, uSecond;
  } cases[] = {{0, 0x8500BCBC, 0x458D5857, 0x5A7008F3}, {8, 0x8500BCBC, 0x458D5857, 0x5A7008F3},
               {5, 0x88439A65, 0x48CE7E8E, 0x8167A064}, {6, 0x92C5D7D7, 0x5248333C, 0x3389ECFD},
               {9, 0x8C8287D2, 0x4C0F6339, 0xC86AC7E9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nKey);
    Play(c.nKey, 0);
    EXPECT_EQ(COrv7GameResourceLoader::GetCurrentMissionSubDplId(), c.uHangar);
    loader.Request(6);
    EXPECT_EQ(Entries(), (std::vector<Req>{{6, 5, D, c.uHangar}, {6, 5, L, 75}, {6, 5, L, 10}, {6, 5, D, c.uFirst},
                                           {6, 5, D, c.uSecond}}));
    EXPECT_TRUE(COrv7ResourceManager::GetRoot().IsLoadRequested());
    loader.CancelAll(false);
  }
}

TEST_F(GameResourceRequestTest, CutsceneRequestsWithoutThePlayersAircraft) {
  loader.Request(3);
  EXPECT_EQ(Entries(), (std::vector<Req>{{3, 2, L, 75}}));
  loader.Request(4);  // no requests of its own
  loader.Request(5);
  EXPECT_EQ(loader.GetEntryCount(), 1);
}

// The loader steps the cut-scene resource manager every frame: a requested release completes.
TEST_F(GameResourceRequestTest, UpdateStepsTheCutsceneResourceManager) {
  COrv7CutsceneResourceManager& cutscene = COrv7CutsceneResourceManager::GetInstance();
  cutscene.RequestRelease();
  EXPECT_EQ(cutscene.m_nState, 4);
  GetGameResource().Update();
  EXPECT_EQ(cutscene.m_nState, 5);
  cutscene.m_nState = 0;
}

}  // namespace
