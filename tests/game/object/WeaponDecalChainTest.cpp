// No fakes: a weapon hit's decal definition started through the bridge reaches the library's
// factory, which hands it to the decal system; the game's hooks read the weapon's class and
// impact normal, the render pass queues the marks' draw and the bridge's ClearAll empties it.
#include <gtest/gtest.h>

#include "game/effect/EffectBridgeFixture.h"
#include "effector/MissileSmokePalette.h"
#include "effector/DecalSystem.h"
#include "effector/EffectLibrary.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "game/arms/ArmsBehavior.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"

namespace {

using namespace effecttest;

TEST(WeaponDecalChain, AWeaponHitLeavesAMarkThatTheFrameDrawsAndClearAllRemoves) {
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  LoadedPackage data(DemoDataPackage());
  StartEffect(nullptr, nullptr, data);
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack();
  ASSERT_NE(pLayers, nullptr);
  pLayers->ResetFrame();
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const COrv7CameraSet saved = set;

  // The plain entry's definition becomes a decal definition.
  const uint8_t* pEntry = Effector::CBFX::Get().GetEntry(Effector::CBFX::Get().FindKey(kKeyPlain, false));
  ASSERT_NE(pEntry, nullptr);
  auto* d = const_cast<uint8_t*>(Effector::CBFX::Get().GetLinkDefinition(pEntry, 0));
  d[0] = 30;
  d[68] = 255;
  Effector::CDecalSystem* pDecals = Effector::CLibrary::GetDecalSystem();
  ASSERT_NE(pDecals, nullptr);

  ORV::COrv7ArmsBehavior::COrv7ArmsEffectDummyObj hit;
  hit.m_nArmsClass = 1;
  hit.m_vEvent = {0.0f, 0.0f, 0.0f, 0.0f};  // no surface normal
  hit.m_current.m_vPosition = {5.0f, 6.0f, -40.0f, 1.0f};
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, &hit, 0.0f, false), -1);  // no generator, no instance
  CEffect::GetInstance()->Update(0.25f);
  ORV::COrv7ArmsBehavior::COrv7ArmsEffectDummyObj cannon;
  cannon.m_nArmsClass = 4;
  CEffect::StartEffect(kNumPlain, &cannon, 0.0f, false);
  hit.m_vEvent = {0.0f, 1.0f, 0.0f, 0.0f};
  CEffect::StartEffect(kNumPlain, &hit, 0.0f, false);

  const Effector::CDecalSystem::SSlot& slot = pDecals->GetSlot(0);
  EXPECT_EQ(slot.pDefinition, d);
  ASSERT_EQ(slot.nCount, 2);  // the cannon's hit left none
  const float* m0 = pDecals->GetMark(0, 0);
  EXPECT_FLOAT_EQ(m0[0], 5.0f);
  EXPECT_FLOAT_EQ(m0[2], -40.0f + 0.1f);  // lifted along (0, 0, 1)
  EXPECT_FLOAT_EQ(m0[5], 1.0f);           // tangent (0, 1, 0)
  EXPECT_FLOAT_EQ(pDecals->GetMark(0, 1)[3], 0.25f);
  EXPECT_NEAR(pDecals->GetMark(0, 1)[1], 6.1f, 1e-5f);

  CEffect::GetInstance()->EnableRenderEvents();
  COrv7RenderPass::GetInstance()->Render();
  CEffect::GetInstance()->DisableRenderEvents();
  const Effector::CDecalSystem::SDrawBlock& b0 = slot.aBlocks[0];
  const Effector::CDecalSystem::SDrawBlock& b1 = slot.aBlocks[1];
  const Effector::CDecalSystem::SDrawBlock& b = b0.pDefinition ? b0 : b1;
  EXPECT_EQ(b.pDefinition, d);
  EXPECT_EQ(b.nCount, 2);
  EXPECT_FLOAT_EQ(b.fTime, 0.25f);
  EXPECT_FLOAT_EQ(b.afColour[0], 1.0f);
  EXPECT_EQ(b.pMarks, slot.pMarks);

  CEffect::GetInstance()->ClearAll(false);
  EXPECT_EQ(slot.pDefinition, nullptr);
  EXPECT_EQ(pDecals->GetTime(), 0.0f);

  pLayers->ResetFrame();
  set = saved;
  StopEffect();
  COrv7RenderPass::Destroy();
}

}  // namespace
