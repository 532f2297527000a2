// The game's hangar behind the aircraft-select screen: the real UI manager and controller over
// the installed hooks build the hangar framework, make, place and colour the aircraft, and wind
// everything down before the controller is released.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/EngineHooks.h"
#include "app/HangarHooks.h"
#include "app/framework/HangarFramework.h"
#include "app/settings/GfxSettings.h"
#include "app/HangarScene.h"
#include "game/cinema/Cinema.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "ui/UIColorCustomize.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"

namespace {

std::vector<int32_t> g_forwarded;

class HangarHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7RenderPass::Create();
    g_GraphicsSettings.m_fRenderAspect = 1.7777778f;
    // A release another test asked for (cut-scene or hangar) would clear the hangar's objects in
    // the first frame.
    const auto ReleasesDone = [] {
      for (int32_t n = 0; n < ORV::COrv7GameResourceReleaser::kSlots; ++n)
        if (!GetGameResource().GetReleaser()->IsReleaseDone(n)) return false;
      return true;
    };
    for (int32_t i = 0; i < 8 && !ReleasesDone(); ++i) GetGameResource().Update();
    ASSERT_TRUE(ReleasesDone());
    InstallHangarHooks();
    ui.Initialize(1);
    g_forwarded.clear();
    SetInterruptForwarder([](int32_t nKind) { g_forwarded.push_back(nKind); });
  }
  void TearDown() override {
    SetInterruptForwarder(nullptr);
    ui.Finalize();
    COrv7UICtrlACSelect::SetHangarHooks({});
    GetGameResource().GetLoader()->CancelAll(false);
    COrv7CameraManager::Destroy();
    COrv7RenderPass::Destroy();
  }
  // One game frame at 60 frames a second: the UI (and its controllers), then the game resource.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ui.BeginFrame();
      ui.Update();
      GetGameResource().Update();
    }
  }
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
};

// The aircraft viewer: the hangar's cinema makes the hangar's object from its scene, the chosen
// aircraft stands 2 units above it (no stand on the model) in the record's colours once the scene
// plays, and closing ends the scene, removes the aircraft, ends the framework and waits for the
// hangar's release before the controller goes. This process has no hangar packages in its data
// folder (the scene is built in memory): their failed request is reported once as error 6 and does
// not hold the hangar.
TEST_F(HangarHooksTest, TheViewersHangarShowsTheColouredAircraftAndWindsDown) {
  hangartest::HangarScene scene(30);

  auto* ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(ctrl, nullptr);
  ctrl->m_selectMode = 2;
  COrv7SavePropertySelectAircraft& record = ctrl->Select(0);
  record.m_nAircraftId = 0x50001;
  SColorBlock block = {};
  block.nSchemeId = 0x50001;
  block.auColour[0] = 0xFF800000u;
  block.auColour[2] = 0x00FF0000u;
  std::memcpy(record.m_abCustomize, &block, sizeof(block));

  for (int32_t i = 0; i < 60 && !ctrl->m_hangarObjects; ++i) Frames(1);
  ASSERT_NE(ctrl->m_hangarObjects, nullptr);
  EXPECT_EQ(ctrl->m_hangarObjects, GetRunningHangar());
  EXPECT_EQ(ctrl->m_hangarState, 2);
  EXPECT_EQ(ctrl->m_nMusicCue, 110);
  EXPECT_EQ(g_forwarded, (std::vector<int32_t>{6}));
  ASSERT_NE(g_pHangarCinema, nullptr);
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(3);
  ASSERT_EQ(pObjects->GetObjCount(), 1);
  ORV::COrv7ObjBase* pHangar = nullptr;
  for (int32_t n = 0; n < ORV::COrv7ObjManager::kSlots && !pHangar; ++n) pHangar = pObjects->GetObj(n);
  pHangar->m_current.ResetAt(10.0f, 0.0f, 5.0f);

  COrv7HangarFramework* pFramework = GetRunningHangar();
  for (int32_t i = 0; i < 60 && !pFramework->GetAircraftObject(0); ++i) Frames(1);
  ORV::COrv7ObjBase* pAircraft = pFramework->GetAircraftObject(0);
  ASSERT_NE(pAircraft, nullptr);
  EXPECT_EQ(ctrl->m_slot[0].nShownAircraft, 0x50001);
  // The model's colour parameters: slots 0 and 2 in use, slot 1 not.
  auto* pActor = new ORV::COrv7Actor();
  const float afUsed[3] = {0.5f, 0.5f, 0.5f};
  std::memcpy(pActor->m_afColourSlots[0], afUsed, sizeof(afUsed));
  std::memcpy(pActor->m_afColourSlots[2], afUsed, sizeof(afUsed));
  pAircraft->m_model.SetActor(pActor);
  // Shown while the scene plays, past its cut's length (it jumps back).
  for (int32_t i = 0; i < 90; ++i) Frames(1);
  EXPECT_EQ(g_pHangarCinema->GetState(), COrv7Cinema::kStatePlay);

  EXPECT_TRUE(pAircraft->HasState(ORV::COrv7ObjBase::kActivated));
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().y, 2.0f);
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().z, 5.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[0][0], 1.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[0][1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[0][2], 0.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[1][0], 0.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[2][0], 0.0f);
  EXPECT_FLOAT_EQ(pActor->m_afColourSlots[2][1], 1.0f);
  // Shown and settled: the viewer's camera and presence.
  ctrl->SetViewKind(1);
  Frames(1);
  EXPECT_EQ(ctrl->m_viewBusy, 0);
  EXPECT_EQ(COrv7PresenceCtrl::GetInstance() ? COrv7PresenceCtrl::GetInstance()->GetState() : 64, 64);

  EXPECT_EQ(ui.ReleaseCtrl(4), 0);  // the hangar still runs
  int32_t nFrames = 0;
  while (ui.FindCtrl(4) && nFrames < 120) {
    Frames(1);
    ++nFrames;
    if (ui.FindCtrl(4)) ui.ReleaseCtrl(4);
  }
  EXPECT_EQ(ui.FindCtrl(4), nullptr);
  EXPECT_GT(nFrames, 2);
  EXPECT_EQ(GetRunningHangar(), nullptr);
  EXPECT_EQ(g_pHangarCinema, nullptr);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(8));
  EXPECT_EQ(g_forwarded, (std::vector<int32_t>{6}));
}

}  // namespace
