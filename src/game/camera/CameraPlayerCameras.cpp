/*
 * Places the view on or about the player's aircraft once per update. The three player views fetch
 * the player from the legacy world, return 2 with the pose untouched if there is none, and
 * otherwise turn a swayed offset by the aircraft's half-turned rotation into m_locator. They
 * differ in what the look angles do: third person swings round the aircraft, the cockpit turns in
 * its seat and the HUD pose ignores them.
 */
#include "game/camera/CameraPlayerCameras.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {

constexpr float kTiny = 0.000015258789f;

// The half turn about the own up axis: right and forward rows change sign.
void HalfTurn(Matrix34* pRot) {
  for (int i : {0, 2}) {
    pRot->row[i].x = -pRot->row[i].x;
    pRot->row[i].y = -pRot->row[i].y;
    pRot->row[i].z = -pRot->row[i].z;
  }
}

// Left x right in rows: each row of the left factor combines the rows of the right one.
Matrix34 Product(const Matrix34& left, const Matrix34& right) {
  Matrix34 m;
  m.Multiply(right, left);
  return m;
}

Vector4 Place(const Vector4& base, const Matrix34& rot, const Vector4& o) {
  const Vector4 d = rot.RotateVector({o.x, o.y, o.z, 0.0f});
  return {base.x + d.x, base.y + d.y, base.z + d.z, 1.0f};
}

// Two tiny arguments carry little but rounding noise, which atan2 would turn into an arbitrary
// angle: 1e-6 and -1e-6 would give 135 degrees.
float Atan2OrZero(float a, float b) {
  return std::fabs(a) < kTiny && std::fabs(b) < kTiny ? 0.0f : std::atan2(a, b);
}

}  // namespace

void COrv7CameraThirdPerson::Reset() {
  COrv7CameraPlayer::Reset();
  m_fPullBackLag = 0.0f;
}

int32_t COrv7CameraThirdPerson::Update(float fDelta) {
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const ORV::COrv7ObjBase* pPlayer = pWorld->GetPlayer();
  if (!pPlayer) return 2;
  UpdateLook(fDelta);
  ApplySpeedZoom();

  Matrix34 t = pPlayer->m_current.m_mtxRotation;
  HalfTurn(&t);
  const Vector4 c = pWorld->GetLookPoint(pPlayer);
  const Vector4& e = m_params.avOffset[0];
  Vector4 o = {e.x - c.x, e.y - c.y, e.z + c.z, 0.0f};

  const float s = pWorld->GetSpeedValue(pPlayer);
  float v = pWorld->GetThrottle(pPlayer);
  // Below speed 100 the throttle fades out: at speed 50, a throttle of 0.8 counts as 0.4.
  if (s < 100.0f) v = std::clamp(std::clamp(s * 0.01f, 0.0f, 1.0f) * v, -1.0f, 1.0f);
  // The clamp holds the lag in range when a long step overshoots.
  m_fPullBackLag = std::clamp(m_fPullBackLag + (v - m_fPullBackLag) * fDelta, -1.0f, 1.0f);
  o.z += m_params.fPullBack * m_fPullBackLag;
  ApplySpeedSway(&o, fDelta);

  Matrix34 ry, rx;
  ry.SetRotationY(m_fLookYaw);
  rx.SetRotationX(m_fLookPitch);
  const Matrix34 m = Product(rx, Product(ry, t));
  m_locator.m_mtxRotation = m;
  m_locator.m_vPosition = Place(pPlayer->m_current.m_vPosition, m, o);
  return 0;
}

int32_t COrv7CameraCockpit::Update(float fDelta) {
  const ORV::COrv7ObjBase* pPlayer = GetLegacyCameraWorld()->GetPlayer();
  if (!pPlayer) return 2;
  UpdateLook(fDelta);

  // A yaw limit of 0 would divide by zero, so it pins the curve to its start.
  const float t = m_params.fYawLimit != 0.0f ? std::clamp(std::fabs(m_fLookYaw) / m_params.fYawLimit, 0.0f, 1.0f)
                                             : 0.0f;
  Vector4 offset;
  CubicBezier3(&offset, t, m_params.avOffset, false);
  // The curve saw only the size of the yaw; this mirrors it for the other side.
  if (m_fLookYaw > 0.0f) offset.x = -offset.x;

  m_fFieldOfView = m_params.fFieldOfView;
  ApplySpeedZoom();
  ApplySpeedSway(&offset, fDelta);

  Matrix34 h;
  h.SetRotationY(3.1415927f);
  Matrix34 rot = Product(h, pPlayer->m_current.m_mtxRotation);
  // Placed before the look turns are applied, so looking about does not swing the eye round the
  // aircraft.
  const Vector4 position = Place(pPlayer->m_current.m_vPosition, rot, offset);
  Matrix34 ry, rx;
  ry.SetRotationY(m_fLookYaw);
  rx.SetRotationX(m_fLookPitch);
  rot = Product(rx, Product(ry, rot));
  m_locator.m_mtxRotation = rot;
  m_locator.m_vPosition = position;

  // The same turns without the aircraft's rotation give the view relative to it. With no look
  // input the yaw comes out near pi in size, because the half turn is included.
  Matrix34 e = h;
  m_vLocalOffset = e.RotateVector({offset.x, offset.y, offset.z, 0.0f});
  e = Product(rx, Product(ry, e));
  // Rounding can carry the element just past 1, where asin would return NaN.
  m_afLocalAngles[0] = -std::asin(std::clamp(e.row[2].y, -1.0f, 1.0f));
  m_afLocalAngles[1] = Atan2OrZero(e.row[2].x, e.row[2].z);
  m_afLocalAngles[2] = Atan2OrZero(e.row[0].y, e.row[1].y);
  return 0;
}

int32_t COrv7CameraHud::Update(float fDelta) {
  const ORV::COrv7ObjBase* pPlayer = GetLegacyCameraWorld()->GetPlayer();
  if (!pPlayer) return 2;
  UpdateLook(fDelta);
  // Closes the fraction fLookRate x fDelta of the gap: a rate of 5 at 0.02 s closes a tenth.
  m_fFieldOfView += (m_params.fFieldOfView - m_fFieldOfView) * m_params.fLookRate * fDelta;
  Vector4 offset = m_params.avOffset[0];
  ApplySpeedSway(&offset, fDelta);
  Matrix34 rot = pPlayer->m_current.m_mtxRotation;
  HalfTurn(&rot);
  m_locator.m_mtxRotation = rot;
  m_locator.m_vPosition = Place(pPlayer->m_current.m_vPosition, rot, offset);
  return 0;
}

bool COrv7CameraArms::RequestFollow(ORV::COrv7Arms* pArms) {
  ReleaseWeapon(pArms, 0.0f);
  return false;
}

void COrv7CameraArms::ReleaseWeapon(ORV::COrv7Arms* pArms, float) {
  if (ORV::CameraPlayerReadings().IsArmsLaunched(pArms)) GetLegacyCameraWorld()->NotifyWeapon(pArms);
}
