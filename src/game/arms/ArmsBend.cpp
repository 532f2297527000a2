/*
 * Turns a fire rotation part of the way toward the local player's helicopter. The weight is the
 * product of two fades, one over the angle between the fire direction and the line to the player,
 * one over the player's speed, and the rotation is left untouched when either reaches zero.
 */
#include "game/arms/ArmsBend.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "core/math/Rotation.h"
#include "core/math/Vector.h"
#include "game/camera/CameraMath.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

SArmsBendTuning& GetArmsBendTuning() {
  static SArmsBendTuning s_tuning;
  return s_tuning;
}

void BendTowardsPlayer(zylib::Matrix34* pRotation, const COrv7ObjBase* pShooter) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pRotation || !pPlayer || !pShooter || pShooter == pPlayer) return;
  if (pPlayer->GetCategory() != kObjCategoryHeli || pShooter->GetCategory() != kObjCategoryHeli) return;
  const zylib::Vector4& a = pShooter->GetPosition();
  const zylib::Vector4& b = pPlayer->GetPosition();
  zylib::Vector4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  constexpr float kTiny = zylib::kTinyThreshold;
  if (std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny && std::fabs(d.z) < kTiny) return;
  const float fInv = 1.0f / d.Length3();
  d.x *= fInv;
  d.y *= fInv;
  d.z *= fInv;
  zylib::Vector4 forward = pRotation->row[2];
  forward.w = 0.0f;
  const float fAngle = zylib::VectorAngleBetween(forward, d);
  const SArmsBendTuning& t = GetArmsBendTuning();
  float w1 = 1.0f;
  if (!(fAngle < t.fFullAngle)) {
    // With the default 2 and 3 degrees, an angle of 2.5 gives 0.5. Equal limits give 0 instead of
    // a division by zero.
    const float fSpan = t.fZeroAngle - t.fFullAngle;
    w1 = fSpan > 0.0f ? std::clamp((t.fZeroAngle - fAngle) / fSpan, 0.0f, 1.0f) : 0.0f;
  }
  const float v = pPlayer->GetSpeed();
  // Whole below a speed of 20 and gone from 60; at 40 it is 1 - 20 * 0.025 = 0.5.
  const float w2 = v < 20.0f ? 1.0f : (v < 60.0f ? 1.0f - (v - 20.0f) * 0.025f : 0.0f);
  const float w = w1 * w2;
  if (w < kTiny) return;
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, d);
  zylib::Matrix34 look;
  zylib::MatrixRotationYXZ(&look, e);
  zylib::Matrix34 out;
  InterpolateRotation(*pRotation, look, w, &out);
  *pRotation = out;
}

}  // namespace ORV
