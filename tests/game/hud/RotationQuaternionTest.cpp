#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Rotation.h"
#include "game/hud/Hud.h"

namespace {

zylib::Vector4 Normalised(float x, float y, float z, float w) {
  const float k = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
  return {x * k, y * k, z * k, w * k};
}

}  // namespace

// Every branch of the conversion (trace positive, and each of the three largest diagonals) gives
// back the quaternion the rows were made from, with w made non-negative.
TEST(RotationMatrixToQuaternion, InvertsTheMatrixOfAQuaternion) {
  const zylib::Vector4 cases[] = {
      {0.0f, 0.0f, 0.0f, 1.0f},               // identity
      Normalised(0.1f, 0.2f, 0.3f, 0.9f),     // trace > 0
      Normalised(0.95f, 0.1f, -0.2f, 0.05f),  // x largest
      Normalised(-0.1f, 0.9f, 0.3f, 0.1f),    // y largest
      Normalised(0.2f, -0.1f, 0.97f, 0.02f),  // z largest
      {1.0f, 0.0f, 0.0f, 0.0f},               // half turn about x
      Normalised(0.3f, 0.3f, 0.3f, -0.8f),    // negative w comes back negated
  };
  for (const zylib::Vector4& q : cases) {
    zylib::Matrix34 m;
    zylib::QuaternionToMatrix34(&m, q);
    const zylib::Vector4 r = RotationMatrixToQuaternion(m.row[0], m.row[1], m.row[2]);
    const float s = q.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(r.x, s * q.x, 1e-5f);
    EXPECT_NEAR(r.y, s * q.y, 1e-5f);
    EXPECT_NEAR(r.z, s * q.z, 1e-5f);
    EXPECT_NEAR(r.w, s * q.w, 1e-5f);
    EXPECT_GE(r.w, 0.0f);
  }
}

TEST(HudParameter, ThePauseFlagIsSetAndClearedAlone) {
  COrv7HudParameter parameter;
  parameter.SetFlag(0x1u);
  parameter.SetFlag(0x40000000u);
  parameter.ClearFlag(0x40000000u);
  EXPECT_EQ(parameter.GetFlags(), 0x1u);
}
