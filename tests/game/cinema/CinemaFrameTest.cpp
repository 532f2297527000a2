// The frame application of active instances: the stick clamp, the 16:9 field of view, the camera
// blend, the gear step, the bone axis and the camera and bone calls made at a frame end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "engine/model/Actor.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/object/ObjAircraft.h"

namespace {

constexpr float kPi = 3.14159265f;

TEST(CinemaFrame, TheStickKeepsItsDirectionAndGrowsToOne) {
  float x = 0.3f, y = 0.4f;
  ClampStick(&x, &y);
  EXPECT_NEAR(x, 0.375f, 1e-6f);
  EXPECT_NEAR(y, 0.5f, 1e-6f);
  x = 0.6f;
  y = 0.8f;
  ClampStick(&x, &y);
  EXPECT_NEAR(x, 0.6f, 1e-6f) << "length 1 stays 1";
  EXPECT_NEAR(y, 0.8f, 1e-6f);
  x = 1.0f / 131072.0f;
  y = -1.0f / 131072.0f;
  ClampStick(&x, &y);
  EXPECT_EQ(x, 1.0f / 131072.0f) << "a resting stick is left alone";
  EXPECT_EQ(y, -1.0f / 131072.0f);
}

TEST(CinemaFrame, TheVerticalFieldOfViewIsTakenAtSixteenByNine) {
  EXPECT_NEAR(CinemaVerticalFov(kPi / 2.0f) * 180.0f / kPi, 58.7155f, 1e-3f);
  EXPECT_NEAR(CinemaVerticalFov(0.0f), 0.0f, 1e-7f);
  EXPECT_NEAR(LerpClamped(2.0f, 4.0f, 1.5f), 4.0f, 1e-7f);
  EXPECT_NEAR(LerpClamped(2.0f, 4.0f, -1.0f), 2.0f, 1e-7f);
}

TEST(CinemaFrame, ABlendEndsAtItsDurationAndAnEmptyOneAtOnce) {
  CinemaCameraView from, to, out;
  from.locator.GetPosition() = {0.0f, 0.0f, 0.0f, 1.0f};
  to.locator.GetPosition() = {10.0f, 0.0f, 0.0f, 1.0f};
  from.fFov = 1.0f;
  to.fFov = 2.0f;
  float t = 0.0f;
  EXPECT_FALSE(BlendCameraView(0.5f, &t, 1.0f, from, to, &out, true));
  EXPECT_NEAR(out.locator.GetPosition().x, 5.0f, 1e-4f) << "halfway on the sine ease";
  EXPECT_NEAR(out.fFov, 1.5f, 1e-5f);
  EXPECT_TRUE(BlendCameraView(0.75f, &t, 1.0f, from, to, &out, true));
  EXPECT_EQ(t, 1.0f);
  EXPECT_NEAR(out.locator.GetPosition().x, 10.0f, 1e-4f);
  t = 0.0f;
  EXPECT_FALSE(BlendCameraView(0.0f, &t, 1.0f / 131072.0f, from, to, &out, false));
  EXPECT_NEAR(out.fFov, 2.0f, 1e-6f) << "a duration under 2^-16 ends at the target";
  EXPECT_NEAR(out.locator.GetPosition().x, 10.0f, 1e-6f);
  EXPECT_TRUE(BlendCameraView(1.0f / 60.0f, &t, 1.0f / 131072.0f, from, to, &out, false));
}

TEST(CinemaFrame, TheGearStepsAFrameAtATime) {
  float fPos = 0.0f, fGear = 0.0f;
  const float w = 1.0f;
  StepCinemaGear(0, w, &fPos, &fGear);
  EXPECT_EQ(fPos, 0.0f);
  EXPECT_EQ(fGear, -1.0f);
  StepCinemaGear(1, w, &fPos, &fGear);
  EXPECT_NEAR(fPos, 1.0f / 29.97f, 1e-6f);
  EXPECT_NEAR(fGear, fPos - 1.0f, 1e-6f);
  for (int i = 0; i < 100; ++i) StepCinemaGear(1, w, &fPos, &fGear);
  EXPECT_EQ(fPos, w) << "lowering stops at W";
  StepCinemaGear(2, w, &fPos, &fGear);
  EXPECT_NEAR(fPos, w - 1.0f / 29.97f, 1e-6f);
  StepCinemaGear(3, w, &fPos, &fGear);
  EXPECT_EQ(fPos, w);
  EXPECT_EQ(fGear, 1.0f);
  for (int i = 0; i < 100; ++i) StepCinemaGear(2, w, &fPos, &fGear);
  EXPECT_EQ(fPos, 0.0f) << "raising stops at 0";
}

TEST(CinemaFrame, RotationCodesNameTheirAxis) {
  EXPECT_EQ(CinemaBoneAxis(32793), 0);
  EXPECT_EQ(CinemaBoneAxis(32794), 'Y');
  EXPECT_EQ(CinemaBoneAxis(32819), 'Y');
  EXPECT_EQ(CinemaBoneAxis(32820), 'X');
  EXPECT_EQ(CinemaBoneAxis(32828), 'X');
  EXPECT_EQ(CinemaBoneAxis(32829), 0);
}

// Recording fakes for the application's services.
struct Recorded {
  int nCameras = 0;
  float fFov = 0.0f;
  float fX = 0.0f;
  int nBones = 0;
  uint32_t uCode = 0;
  char cAxis = 0;
  float fRadians = 0.0f;
  int nParts = 0;
} g_rec;

bool FakeEvaluate(const void*, float fFrame, float afSlots[24]) {
  for (int i = 0; i < 24; ++i) afSlots[i] = 0.0f;
  afSlots[0] = fFrame;  // x follows the frame
  afSlots[7] = 1.0f;    // identity rotation
  afSlots[8] = kPi / 2.0f;
  afSlots[9] = 90.0f;
  return true;
}
void FakeCamera(const zylib::CZyLocator& l, float fFov) {
  ++g_rec.nCameras;
  g_rec.fFov = fFov;
  g_rec.fX = l.GetPosition().x;
}
void FakeBone(ORV::COrv7ObjBase*, uint32_t uCode, char cAxis, float fRadians) {
  ++g_rec.nBones;
  g_rec.uCode = uCode;
  g_rec.cAxis = cAxis;
  g_rec.fRadians = fRadians;
}
void FakePart(ORV::COrv7ObjBase*, uint32_t, float, float) { ++g_rec.nParts; }

class CinemaApplyTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_rec = {};
    manager = std::make_unique<COrv7CinemaManager>();
    manager->SetKind(COrv7CinemaManager::kKindCutscene);
    cinefile::Scene s;
    s.SegmentCount = 1;
    s.Tracks.push_back({1, "track1", {{{1, "c1"}}}});
    scene = cinefile::WriteScene(s);
    ASSERT_TRUE(manager->GetSceneInfo().RegisterScene(scene.data(), scene.size(), false));
    manager->ResetSegmentSlot(0, 1);
    ASSERT_NE(manager->AddCutGroup(0, 1), nullptr);
    SCinemaApplyCalls calls;
    calls.pfnEvaluate = &FakeEvaluate;
    calls.pfnCamera = &FakeCamera;
    calls.pfnBoneRotation = &FakeBone;
    calls.pfnPartFrame = &FakePart;
    SetCinemaApplyCalls(&calls);
  }
  void TearDown() override {
    SetCinemaApplyCalls(nullptr);
    manager.reset();
  }
  void Send(uint16_t uCode, std::vector<uint8_t> payload) {
    manager->GetObject()->OnRecord(nullptr, 1, 1, 1, 1.0f, uCode, payload.data(),
                                   static_cast<uint32_t>(payload.size()));
  }
  static std::vector<uint8_t> On(uint16_t uId, uint32_t uFrame) {
    std::vector<uint8_t> v(8);
    v[0] = static_cast<uint8_t>(uId);
    std::memcpy(v.data() + 2, &uFrame, 4);
    v[6] = 1;
    return v;
  }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene;
  const uint8_t curves[4] = {1, 2, 3, 4};
};

TEST_F(CinemaApplyTest, ACameraInstanceSetsTheCameraAtEachFrameEnd) {
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 2, curves, 0), nullptr);
  manager->m_fSpeed = 1.0f;
  Send(0x4001, On(2, 4));
  const std::vector<uint8_t> end(4, 0);
  Send(0x8003, end);
  ASSERT_EQ(g_rec.nCameras, 1);
  EXPECT_NEAR(g_rec.fFov, CinemaVerticalFov(kPi / 2.0f), 1e-6f);
  EXPECT_NEAR(g_rec.fX, 3.0f, 1e-6f) << "evaluated at the local frame";
  Send(0x8003, end);
  EXPECT_NEAR(g_rec.fX, 4.0f, 1e-6f);
  SetCinemaApplyCalls(nullptr);
  Send(0x8003, end);
  EXPECT_EQ(g_rec.nCameras, 2) << "nothing is applied without an evaluator";
}

TEST_F(CinemaApplyTest, ABoneInstanceTurnsItsCodesAboutTheirAxis) {
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft plane(1);
  plane.m_model.m_pActor = &actor;
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 5, curves, 0);
  ASSERT_NE(e, nullptr);
  e->uValueA = 32820;  // X
  e->uValueB = 399;    // the part frame
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  Send(0x4205, On(5, 1));
  Send(0x8003, std::vector<uint8_t>(4, 0));
  EXPECT_EQ(g_rec.nBones, 1);
  EXPECT_EQ(g_rec.uCode, 32820u);
  EXPECT_EQ(g_rec.cAxis, 'X');
  EXPECT_NEAR(g_rec.fRadians, kPi / 2.0f * kPi / 180.0f, 1e-6f) << "the curve gives degrees";
  EXPECT_EQ(g_rec.nParts, 1);
  plane.m_model.m_pActor = nullptr;
  manager->ReleaseBindings(1, false);
}

}  // namespace
