// The cut-scene resource manager: starting a cut-scene's loads, the movie it prepares, the voice
// package name, and a failed load ending in the failure state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "save/ProfileManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"

namespace {

using cinematest::CinemaId;

// One call to Prepare as the manager made it, kept so that a test can check the movie's name and
// texture.
struct Prepared {
  std::string name;
  uint32_t uTexture;
};
// The movie calls are plain function pointers and carry no context, so what they record and what
// they answer has to be global. SetUp clears both lists.
std::vector<Prepared> g_prepared;
std::vector<std::string> g_preload;

// The comparison is exact, including case: the manager asks with upper-case names such as CD_12,
// so an entry "cd_12" would not match.
int32_t PreloadFlag(const char* pszName) {
  for (const std::string& s : g_preload)
    if (s == pszName) return 1;
  return 0;
}
void Prepare(const char* pszName, uint32_t uTexture, int32_t) { g_prepared.push_back({pszName, uTexture}); }
// Movies report ready at once, so the loading state seen in these tests never comes from a movie.
bool AllReady() { return true; }
// SetMovieCalls is given the address of this table, so it has static storage and outlives every
// test.
constexpr COrv7CutsceneResourceManager::SMovieCalls kMovies = {&PreloadFlag, &Prepare, &AllReady};

// Works on the one shared resource manager, so whatever a test changes has to be put back: the
// manager, the current cut-scene id, the movie calls, the information table, the pending event and
// the user's settings.
class CutsceneResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    table = cinematest::InfoTable({{"cd_10"}, {"cd_12"}, {"cd_13"}});
    ASSERT_TRUE(COrv7CinemaInfoManager::GetInstance().LoadInfoTable(table.data(), table.size()));
    COrv7CutsceneResourceManager::SetMovieCalls(&kMovies);
    g_prepared.clear();
    g_preload.clear();
    // The settings are copied before the voice language is changed to US, and TearDown writes the
    // copy back.
    GetSaveRecord().GetSetting().GetCurrent().CopyTo(saved);
    GetSaveRecord().GetSetting().SetVoiceLanguage("US", false);
  }
  void TearDown() override {
    // The manager is released first, while the movie calls and the information table it was
    // started with are still installed.
    manager.Release();
    SetCurrentCutsceneId(0);
    COrv7CutsceneResourceManager::SetMovieCalls(nullptr);
    COrv7CinemaInfoManager::GetInstance().ResetTable();
    GetProfileManager().m_anPendingEvent[1] = 0;
    saved.CopyTo(GetSaveRecord().GetSetting().GetCurrent());
    maptest::ClearAll();
  }
  COrv7CutsceneResourceManager& manager = COrv7CutsceneResourceManager::GetInstance();
  std::vector<uint8_t> table;
  COrv7SettingParamList saved;
};

TEST_F(CutsceneResourceTest, BeginIsIgnoredWhileBusy) {
  manager.Begin(CinemaId("cd_10"));
  EXPECT_EQ(manager.GetState(), COrv7CutsceneResourceManager::kStateLoading);
  EXPECT_EQ(manager.GetCinemaId(), CinemaId("cd_10"));
  // The table lists the cinema as cd_10, but the manager keeps the name in upper case.
  EXPECT_STREQ(manager.GetName(), "CD_10");
  EXPECT_EQ(GetCurrentCutsceneId(), CinemaId("cd_10"));
  manager.Begin(CinemaId("cd_12"));
  EXPECT_EQ(manager.GetCinemaId(), CinemaId("cd_10"));
  EXPECT_STREQ(manager.GetName(), "CD_10");
  // The request alone does not change the state here; the Update after it carries the release out.
  manager.RequestRelease();
  manager.Update();
  EXPECT_EQ(manager.GetState(), COrv7CutsceneResourceManager::kStateReleased);
  manager.Begin(CinemaId("cd_12"));
  EXPECT_EQ(manager.GetCinemaId(), CinemaId("cd_10")) << "released is not idle";
  // Begin does nothing unless the manager is idle, and after a requested release Clear is what
  // makes it idle again.
  manager.Clear();
  manager.Begin(CinemaId("cd_12"));
  EXPECT_EQ(manager.GetCinemaId(), CinemaId("cd_12"));
}

// All three names are flagged, so the flags alone cannot explain the choice: cd_12 prepares
// "credits" instead of its own movie and uses another texture id, while cd_10 prepares the movie
// under its own name.
TEST_F(CutsceneResourceTest, TheCreditsCutscenePreparesTheCreditsMovie) {
  g_preload = {"credits", "CD_12", "CD_10"};
  manager.Begin(CinemaId("cd_12"));
  ASSERT_EQ(g_prepared.size(), 1u);
  EXPECT_EQ(g_prepared[0].name, "credits");
  EXPECT_EQ(g_prepared[0].uTexture, 0x87000002u);
  // Begin would be ignored without this release, and the list is cleared so that its size counts
  // the next call alone.
  manager.Release();
  g_prepared.clear();
  manager.Begin(CinemaId("cd_10"));
  ASSERT_EQ(g_prepared.size(), 1u);
  EXPECT_EQ(g_prepared[0].name, "CD_10");
  EXPECT_EQ(g_prepared[0].uTexture, 0x87000001u);
  manager.Release();
  g_prepared.clear();
  // With no name flagged, starting even the credits cut-scene prepares no movie.
  g_preload = {};
  manager.Begin(CinemaId("cd_12"));
  EXPECT_TRUE(g_prepared.empty());
}

TEST_F(CutsceneResourceTest, TheVoicePackageNamesTheVoiceLanguage) {
  EXPECT_EQ(manager.GetVoicePackageId(CinemaId("cd_10")), CalcCrc32("DPL_CINEMA_CD_10_VO_US"));
  // No record: an empty name.
  EXPECT_EQ(manager.GetVoicePackageId(0x1234u), CalcCrc32("DPL_CINEMA__VO_US"));
  // Asking for a package id does not start a cut-scene, so the manager's own name is still empty.
  EXPECT_STREQ(manager.GetName(), "");
}

// Three runs separate the two conditions: cd_10 without the list number, cd_13 with it, and cd_10
// with it. Only the last one brings the package into the user interface group.
TEST_F(CutsceneResourceTest, TheSelectionPackageComesOnlyWithTheDplListHoldingIt) {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("UserInterface");
  ORV::COrv7ResourceManager* pUi = ORV::COrv7ResourceManager::GetUserInterfaceResourceGroup();
  ASSERT_NE(pUi, nullptr);
  const ORV::ResourceKey uKey = ORV::MakeDplResourceKey(COrv7CutsceneResourceManager::kSelectionDpl);
  manager.Begin(CinemaId("cd_10"));
  EXPECT_EQ(pUi->FindResource(uKey, false), nullptr);
  manager.Release();
  maptest::RegisterListNumber(0, COrv7CutsceneResourceManager::kSelectionDpl);
  manager.Begin(CinemaId("cd_13"));
  EXPECT_EQ(pUi->FindResource(uKey, false), nullptr) << "CD_13 is not among the names";
  manager.Release();
  manager.Begin(CinemaId("cd_10"));
  EXPECT_NE(pUi->FindResource(uKey, false), nullptr);
}

// A load that fails ends in the failure state and puts the profile manager into its state 6
// instead of reading as loading for ever.
TEST_F(CutsceneResourceTest, AFailedLoadEndsInTheFailureState) {
  // The first pass has no cut-scene group at all, the second has the group but no package in it.
  // Both have to fail within ten updates.
  for (bool bGroup : {false, true}) {
    if (bGroup) ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    manager.Begin(CinemaId("cd_10"));
    for (int32_t n = 0; n < 10 && manager.GetState() == COrv7CutsceneResourceManager::kStateLoading; ++n)
      manager.Update();
    EXPECT_EQ(manager.GetState(), COrv7CutsceneResourceManager::kStateFailed) << bGroup;
    EXPECT_EQ(GetProfileManager().GetRecordedInterrupt(), 6) << bGroup;
    manager.Release();
    // Cleared so that the second pass does not start with the event left by the first.
    GetProfileManager().m_anPendingEvent[1] = 0;
  }
}

TEST_F(CutsceneResourceTest, SpecialCutscenes) {
  // IsSpecialCutscene takes no argument and reads the current cut-scene id, so the id has to be
  // set before each question. These four ids count as special and that of cd_10 does not.
  for (uint32_t u : {0xA77A969Du, 0xA3BB8B2Au, 0x7CE16C2Fu, 0x75635741u}) {
    SetCurrentCutsceneId(u);
    EXPECT_TRUE(IsSpecialCutscene()) << std::hex << u;
  }
  SetCurrentCutsceneId(CinemaId("cd_10"));
  EXPECT_FALSE(IsSpecialCutscene());
}

}  // namespace
