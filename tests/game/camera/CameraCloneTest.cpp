#include <gtest/gtest.h>

#include <memory>

#include "game/camera/Camera.h"
#include "game/camera/CameraClone.h"
#include "game/camera/CameraTransition.h"

using zylib::Vector4;

namespace {

// Moves along +X by its speed each update.
class MovingCamera : public COrv7Camera {
public:
  MovingCamera(int32_t nNumber, Vector4 position, float fSpeed) : m_nNumber(nNumber), m_fSpeed(fSpeed) {
    Reset();
    m_locator.m_vPosition = position;
  }
  int32_t GetCameraNumber() const override { return m_nNumber; }
  int32_t Update(float fDelta) override {
    m_locator.m_vPosition.x += m_fSpeed * fDelta;
    ++m_nUpdates;
    return 0;
  }
  COrv7CameraIF* Clone() const override { return new MovingCamera(*this); }

  int32_t m_nNumber;
  float m_fSpeed;
  int32_t m_nUpdates = 0;
};

}  // namespace

TEST(CameraClone, WithoutTransitionFollowsTheToCameraAtOnce) {
  MovingCamera from(3, {0, 0, 0, 1}, 0.0f);
  MovingCamera to(7, {20, 0, 0, 1}, 1.0f);
  COrv7Camera_Clone blend;
  EXPECT_EQ(blend.GetTargetCameraNumber(), -1);
  blend.Set(&from, &to, nullptr);
  EXPECT_EQ(blend.Update(0.5f), 0);
  Vector4 p = blend.GetLocator()->m_vPosition;
  EXPECT_EQ(p.x, 20.5f);
  EXPECT_EQ(blend.GetCameraNumber(), -1);
  EXPECT_EQ(blend.GetTargetCameraNumber(), 7);
  EXPECT_EQ(blend.GetPassNumber(0), -1);
  EXPECT_EQ(blend.GetPassProgress(), 0.0f);
  EXPECT_FALSE(blend.IsBlending());
  // The caller's cameras are untouched.
  EXPECT_EQ(to.m_nUpdates, 0);
}

TEST(CameraClone, BlendsThenFollows) {
  MovingCamera from(3, {0, 0, 0, 1}, 0.0f);
  MovingCamera to(7, {10, 0, 0, 1}, 0.0f);
  COrv7CameraTransition_Blend transition;
  COrv7Camera_Clone blend;
  blend.Set(&from, &to, &transition);
  blend.Update(0.5f);
  EXPECT_TRUE(blend.IsBlending());
  EXPECT_FLOAT_EQ(blend.GetLocator()->m_vPosition.x, 5.0f);

  // A copy taken while blending carries on alone.
  std::unique_ptr<COrv7CameraIF> copy(blend.Clone());
  copy->Update(0.25f);
  EXPECT_FLOAT_EQ(copy->GetLocator()->m_vPosition.x, 7.5f);

  blend.Update(0.5f);  // reaches 1 s
  EXPECT_TRUE(blend.IsBlending());
  blend.Update(0.1f);  // passes it: the final view, and the hand-over ends
  EXPECT_FALSE(blend.IsBlending());
  EXPECT_EQ(blend.GetLocator()->m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(copy->GetLocator()->m_vPosition.x, 7.5f);
  blend.Update(0.1f);
  EXPECT_EQ(blend.GetLocator()->m_vPosition.x, 10.0f);
}

TEST(CameraClone, WithoutToCameraUpdateChangesNothing) {
  COrv7Camera_Clone blend;
  EXPECT_EQ(blend.Update(0.1f), 0);
  std::unique_ptr<COrv7CameraIF> copy(blend.Clone());
  EXPECT_EQ(copy->GetCameraNumber(), -1);
  blend.Release();
}
