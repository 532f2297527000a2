// The DD cinema over a real package, segment and sequencer, driven as the DD control drives it:
// made by the installed maker, started by cinema id, stepped until it plays, then a step a game
// frame until it reports finished; stopped through its state; a DD whose package is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "core/NameHash.h"
#include "engine/cinematics/Sequencer.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/DdCinema.h"
#include "render/CinemaShadowControl.h"
#include "render/ShadowMap.h"

namespace {

constexpr uint32_t kCutFrames = 20;
constexpr int32_t kStartBudget = 64;

cinefile::Cut MakeCut(uint32_t id, uint32_t frames) {
  cinefile::Cut c;
  c.ID = id;
  c.Name = "cut" + std::to_string(id);
  for (uint32_t f = 1; f <= frames; ++f) c.Frames.push_back(f);
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(frames), 0, 0, 0}});
  return c;
}

class DdCinemaTest : public ::testing::Test {
protected:
  void SetUp() override {
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("Dd");
    pGroup = ORV::COrv7ResourceManager::GetDdResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    // A DD's one segment is in the single-file layout: the package "<cinema>_S01", item 2 its
    // part list, item 3 its content list.
    cinematest::ShipCinema(pGroup, kName, cinematest::TrackScene({{11}}));
    const std::vector<uint8_t> cut = cinefile::WriteCut(MakeCut(11, kCutFrames));
    maptest::AddPackageTo(
        pGroup, ORV::MakeDplResourceKey(CalcCrc32(("DPL_CINEMA_" + std::string(kName) + "_S01").c_str())),
        maptest::Package({maptest::Package({}), maptest::Package({}), maptest::Data({0, 0, 0, 0}),
                          maptest::Package({maptest::Data({}), maptest::Data({}), maptest::Data(cut)})}));
    IOrv7DdCinema::SetMaker(&COrv7DD::Make);
  }
  void TearDown() override {
    IOrv7DdCinema::SetMaker(nullptr);
    maptest::ClearAll();
    CinemaShadowControl::GetInstance().End();
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
  }
  // The control's start: steps until the cinema plays or its manager reports ready; the steps.
  static int32_t StartAsTheControlDoes(IOrv7DdCinema& dd, uint32_t uId) {
    dd.Start(uId);
    int32_t n = 0;
    for (; n < kStartBudget; ++n) {
      if (dd.GetState() == IOrv7DdCinema::kStatePlaying || dd.IsManagerReady()) break;
      dd.Step(0.0f);
    }
    return n;
  }

  static constexpr const char* kName = "DD_T1";
  ORV::COrv7ResourceManager* pGroup = nullptr;
};

TEST_F(DdCinemaTest, ItPlaysItsCutByGameTimeAndFinishesWithItsManagerReady) {
  IOrv7DdCinema* p = IOrv7DdCinema::Make();
  auto* pDd = dynamic_cast<COrv7DD*>(p);
  ASSERT_NE(pDd, nullptr) << "the installed maker makes the cinema library's DD";
  EXPECT_FALSE(p->IsSceneIdle()) << "made: the requested state is the created one's successor";
  EXPECT_NE(p->GetFlags() & IOrv7DdCinema::kFlagSkippable, 0u);
  const int32_t nStart = StartAsTheControlDoes(*p, cinematest::CinemaId(kName));
  ASSERT_EQ(p->GetState(), IOrv7DdCinema::kStatePlaying) << "after " << nStart << " steps";
  EXPECT_FALSE(p->IsManagerReady());
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 1);
  // 20 frames at 30 a second: 40 steps of a 60th of a second.
  int32_t nSteps = 0;
  while (nSteps < 200 && !p->Step(1.0f / 60.0f)) ++nSteps;
  EXPECT_TRUE(p->IsFinished());
  EXPECT_GE(nSteps, 2 * static_cast<int32_t>(kCutFrames) - 4);
  EXPECT_LE(nSteps, 2 * static_cast<int32_t>(kCutFrames) + 4);
  EXPECT_TRUE(p->IsManagerReady());
  EXPECT_FLOAT_EQ(p->GetFrameTime(), 1.0f / 60.0f);
  EXPECT_GE(pDd->m_nSequencerUpdates, nSteps);
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
  EXPECT_TRUE(p->Step(1.0f / 60.0f)) << "a finished DD stays finished";
  delete p;
}

// The player's actor is updated in every model slot while the DD plays; its finish gives each
// slot the flag it had.
TEST_F(DdCinemaTest, ThePlayersActorIsUpdatedInEverySlotWhileItPlays) {
  ORV::COrv7Actor actor;
  ORV::COrv7ActorModel slots[3];
  for (int i = 0; i < 3; ++i) actor.m_apSlots[i] = &slots[i];
  actor.m_auSlotFlags[1] = 0x200u;
  ORV::COrv7ObjPlayerPlane player;
  player.m_model.m_pActor = &actor;
  ORV::COrv7ObjManager objects;
  objects.m_pPlayer = &player;
  ORV::COrv7ObjManager* pWas = ORV::CurrentObjManager();
  ORV::SetCurrentObjManager(&objects);
  {
    COrv7DD dd;
    StartAsTheControlDoes(dd, cinematest::CinemaId(kName));
    ASSERT_EQ(dd.GetState(), IOrv7DdCinema::kStatePlaying);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(actor.IsSlotUpdating(i), 0x200) << "slot " << i << " while it plays";
    while (!dd.Step(1.0f / 30.0f)) {
    }
    EXPECT_EQ(actor.IsSlotUpdating(0), 0);
    EXPECT_EQ(actor.IsSlotUpdating(1), 0x200);
    EXPECT_EQ(actor.IsSlotUpdating(2), 0);
  }
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(pWas);
  player.m_model.m_pActor = nullptr;
  for (int i = 0; i < 3; ++i) actor.m_apSlots[i] = nullptr;
}

TEST_F(DdCinemaTest, StateTenStopsItAsASkipAtItsNextStep) {
  COrv7DD dd;
  StartAsTheControlDoes(dd, cinematest::CinemaId(kName));
  ASSERT_EQ(dd.GetState(), IOrv7DdCinema::kStatePlaying);
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(dd.Step(1.0f / 60.0f));
  dd.SetState(IOrv7DdCinema::kStateStop);
  EXPECT_FALSE(dd.IsFinished()) << "the stop is taken at the next step";
  EXPECT_TRUE(dd.Step(0.0f));
  EXPECT_TRUE(dd.IsManagerReady());
  EXPECT_EQ(dd.GetCinemaManager()->m_bSkipped, 1);
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
}

TEST_F(DdCinemaTest, ADdWhosePackageIsMissingEndsAndTheControlsStartStopsStepping) {
  COrv7DD dd;
  const int32_t nSteps = StartAsTheControlDoes(dd, cinematest::CinemaId("DD_NONE"));
  EXPECT_LT(nSteps, kStartBudget);
  EXPECT_TRUE(dd.IsManagerReady());
  EXPECT_TRUE(dd.IsFinished());
}

TEST_F(DdCinemaTest, ItsUpdateSendsTheTimedMessagesByTheFrameTime) {
  COrv7DD dd;
  StartAsTheControlDoes(dd, cinematest::CinemaId(kName));
  COrv7CinemaManager& m = *dd.GetCinemaManager();
  ASSERT_TRUE(m.QueueTimedMessage(150, 479, 0, 0.05f));
  dd.Step(1.0f / 60.0f);
  EXPECT_EQ(m.GetTimedMessageCount(), 1u) << "0.05 s less a 60th";
  dd.Step(1.0f / 60.0f);
  dd.Step(1.0f / 60.0f);
  dd.Step(1.0f / 60.0f);
  EXPECT_EQ(m.GetTimedMessageCount(), 0u) << "gone once its time ran out";
}

}  // namespace
