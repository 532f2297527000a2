// Weapons drawn as the running game draws them, on the Direct3D stand-in: a missile spawned by the
// weapon manager draws the builder-made actor of its type from the weapon resource through the
// manager's event in its render-pass slot, relative to the camera anchor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/math/QxViewState.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ModelImages.h"
#include "engine/model/ModelPackages.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsResource.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderPass.h"

namespace armsdraw {

using namespace ORV;

// The managers registered in SetUp are members of this fixture, and members are destroyed in
// reverse order of declaration. So m_res stands before m_arms, which is built with its address,
// and m_pkg, whose node the actor is built from, stands before both.
class ArmsDrawTest : public modeltest::ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    LoadMaterialShaders();
    MakeTexture(0x30000001u);
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    // 1.5707964 rad is 90 degrees. With the identity view set above, positions relative to the
    // anchor are view positions as they stand.
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);
    QX::QxMatrixIdentity();
    // One model of the missile's package in slot 0.
    std::vector<uint8_t> table(32, 0);
    table[16] = 1;
    m_pkg = std::make_unique<LoadedPackage>(
        PackageItem({DataItem(modelimages::Qxd20(nullptr, 0x30000001u, 0x10000010u, 0)), DataItem(table)}));
    ASSERT_TRUE(m_pkg->Ok());
    COrv7Actor* pActor = nullptr;
    ASSERT_TRUE(
        COrv7ActorBuilder::GetInstance().CreateActor(&pActor, nullptr, m_pkg->Node(), nullptr, nullptr, nullptr, nullptr, 0));
    ASSERT_NE(pActor, nullptr);
    // The actor goes in as default 0 before AssignDefaults runs; the test relies on the type 29
    // missile getting this very actor as its model.
    m_res.m_apDefaults[0] = pActor;
    m_res.AssignDefaults();
    SetCurrentObjManager(&m_objects);
    COrv7PlayMode::Setup();
    ASSERT_GE(m_objects.AddObj(&m_npc), 0);
    COrv7CameraGameDirector::SetInstance(&m_director);
    COrv7ArmsManager::SetInstance(&m_arms);
    m_arms.Init();
    COrv7RenderPass::Create();
    COrv7CameraManager::Create();
  }
  // The manager shuts down while the render pass still exists, because its event has to leave the
  // slot there. The resource lets go of the actor before the package it was built from is reset.
  void TearDown() override {
    m_arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7CameraManager::Destroy();
    COrv7RenderPass::Destroy();
    COrv7CameraGameDirector::SetInstance(nullptr);
    // m_npc is destroyed before m_objects, so the slots are emptied here instead of being left
    // with a pointer to a dead member.
    for (COrv7ObjBase*& p : m_objects.m_apObjects) p = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    m_res.ReleaseAll();
    m_pkg.reset();
    ModelTest::TearDown();
  }
  // One frame of the weapon slot on the device: its draw calls.
  static size_t DrawSlot() {
    // Clearing first limits the count to this frame, and waiting for idle before counting lets the
    // whole frame be recorded.
    d3d9sim::ClearCalls();
    QxDrawBeginScene();
    COrv7RenderPass::GetInstance()->ExecuteEvent(COrv7ArmsManager::kRenderSlot, 0);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawWaitIdle();
    return d3d9sim::CountCalls("DrawIndexedPrimitive");
  }

  std::unique_ptr<LoadedPackage> m_pkg;
  COrv7ArmsResource m_res;
  COrv7ArmsManager m_arms{&m_res};
  COrv7ObjManager m_objects;
  COrv7ObjBase m_npc;
  COrv7CameraGameDirector m_director;
};

TEST_F(ArmsDrawTest, ALiveMissileDrawsItsModelThroughTheWeaponSlot) {
  m_npc.m_current.m_vPosition = m_npc.m_next.m_vPosition = {100.0f, 50.0f, -20.0f, 1.0f};
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(29, &m_npc, nullptr);
  COrv7Arms* pMissile = m_arms.SpawnArms(s);
  ASSERT_NE(pMissile, nullptr);
  COrv7Actor* pActor = pMissile->GetModel();
  ASSERT_EQ(pActor, m_res.m_apDefaults[0]);
  m_arms.Update(1.0f / 60.0f);  // the pending weapon goes live
  COrv7CameraManager::GetInstance()->GetView().m_vAnchor = {90.0f, 40.0f, -10.0f, 1.0f};

  EXPECT_EQ(DrawSlot(), 0u) << "the slot is empty until rendering is on";
  m_arms.EnableRendering(true);
  // The number of draw calls depends on the model, so it is kept as the measure for the second
  // enable instead of being written as a constant.
  const size_t nDraws = DrawSlot();
  EXPECT_GT(nDraws, 0u);
  // The actor stands at the weapon's pose less the anchor.
  const zylib::CZyLocator* pState = pMissile->GetState();
  EXPECT_FLOAT_EQ(pActor->m_vPosition.x, pState->m_vPosition.x - 90.0f);
  EXPECT_FLOAT_EQ(pActor->m_vPosition.y, pState->m_vPosition.y - 40.0f);
  // The anchor's z is -10, so subtracting it adds 10.
  EXPECT_FLOAT_EQ(pActor->m_vPosition.z, pState->m_vPosition.z + 10.0f);
  m_arms.EnableRendering(true);
  EXPECT_EQ(DrawSlot(), nDraws) << "enabled twice, drawn once";

  m_arms.EnableRendering(false);
  EXPECT_EQ(DrawSlot(), 0u);
  // Rendering is switched on again so that the zero below can come only from the finished flag.
  m_arms.EnableRendering(true);
  pMissile->m_uFlags |= COrv7Arms::kFinished;
  EXPECT_EQ(DrawSlot(), 0u) << "a finished weapon is not drawn";
  // TearDown calls Shutdown again, so a second call must do no harm.
  m_arms.Shutdown();
  EXPECT_FALSE(COrv7RenderPass::GetInstance()->PeekEvent(COrv7ArmsManager::kRenderSlot)->IsActive())
      << "the manager's event leaves its slot with it";
}

}  // namespace armsdraw
