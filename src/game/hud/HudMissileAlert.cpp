/*
 * Turns threats around the player into arrow poses on a ring model. Update copies the camera
 * rotation and then runs UpdateArrows, which picks the nearest missiles and reads the recent
 * damage directions; PlaceArrow converts each direction into a bone pose and shows its mesh group.
 * Draw only renders the model with its own projection, so it shows whatever poses and group states
 * the last Update left on it.
 */
#include "game/hud/HudMissileAlert.h"

#include <cmath>

#include "core/math/ScreenSize.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudModelDraw.h"
#include "game/hud/HudParameter.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "render/RenderTexturePool.h"

namespace {

using zylib::Vector4;
namespace HF = ORV::HudFlight;

constexpr float kRingTilt = 0.6108652334660292f;  // 35 degrees
constexpr float kNear = 6.0f;
constexpr float kFar = 18.0f;

float ScreenHalfHeight() { return zylib::GetScreenHeight() * 0.5f; }

}  // namespace

// Identity until the first Update, so that UpdateArrows called alone takes world axes as view
// axes.
COrv7HudMissileAlert::COrv7HudMissileAlert() {
  m_aRotation[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  m_aRotation[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m_aRotation[2] = {0.0f, 0.0f, 1.0f, 0.0f};
}

COrv7HudMissileAlert::~COrv7HudMissileAlert() = default;

void COrv7HudMissileAlert::Update(float /*fDelta*/) {
  ++m_nUpdates;
  // World to view: the transpose of the camera's rotation rows.
  const zylib::Matrix44& c = COrv7CameraSet::GetInstance().m_mtxCamera;
  for (int32_t r = 0; r < 3; ++r) m_aRotation[r] = {c.At(0, r), c.At(1, r), c.At(2, r), 0.0f};
  UpdateArrows();
}

// Works in the view's horizontal plane: the height part of the direction is dropped and the angle
// a places the bone on an ellipse of 300 by 200 units times f. A view direction of (0, 0, -1)
// gives a = 90 degrees and the position (0, 0, -200 f). The rotation is a quaternion about the y
// axis, hence the half angles.
void COrv7HudMissileAlert::PlaceArrow(ORV::COrv7Actor& ring, int32_t nBone, int32_t nGroup, const Vector4& d,
                                      float f) {
  COrv7HudModelDraw& model = COrv7HudModelDraw::Get();
  const float x = d.x * m_aRotation[0].x + d.y * m_aRotation[1].x + d.z * m_aRotation[2].x;
  const float z = d.x * m_aRotation[0].z + d.y * m_aRotation[1].z + d.z * m_aRotation[2].z;
  float a = 0.0f;
  // A direction almost straight up or down has no usable heading; the angle then stays 0.
  if (std::fabs(x) >= zylib::kTinyThreshold || std::fabs(z) >= zylib::kTinyThreshold) a = std::atan2(-z, x);
  const Vector4 rotation = {0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)};
  const Vector4 position = {std::cos(a) * 300.0f * f, 0.0f, -std::sin(a) * 200.0f * f, 1.0f};
  // A bone the model does not have is left alone.
  if (nBone < model.GetBoneCount(ring)) model.SetBonePose(ring, nBone, rotation, position);
  model.SetMeshGroupState(ring, nGroup, 1);
}

void COrv7HudMissileAlert::UpdateArrows() {
  const ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  ORV::COrv7Actor* pRing = COrv7Hud::GetModelB();
  if (!pPlayer) return;
  COrv7HudModelDraw& model = COrv7HudModelDraw::Get();
  // Model units per screen pixel: a height of 720 gives 6 / 360 = 1/60. A zero height gives scale
  // 0 instead of a division by zero.
  const float k = ScreenHalfHeight() > 0.0f ? 6.0f / ScreenHalfHeight() : 0.0f;
  const Vector4& at = pPlayer->GetPosition();

  // The four nearest homing missiles, ascending.
  m_nMissiles = 0;
  const ORV::COrv7Arms* apNear[kMissileSlots] = {};
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  // Outside pilot missions the list stays empty, so the loop further down hides all four missile
  // groups.
  if (COrv7PlayMode::IsPilotMission() && pArms) {
    for (int32_t i = 0; i < pArms->GetTrackedCount(); ++i) {
      const ORV::COrv7Arms* pWeapon = pArms->GetTrackedArmsAt(i);
      if (!pWeapon || !pWeapon->IsHoming() || pWeapon->GetTarget() != pPlayer) continue;
      const Vector4& p = pWeapon->GetPosition();
      const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Insertion into a sorted list; j == kMissileSlots means it is full. With 100, 300, 500 and
      // 900 listed, a missile at 400 takes over the last slot, 500 moves back and the result is
      // 100, 300, 400, 500. One at 900 or more is skipped.
      int32_t j = m_nMissiles < kMissileSlots ? m_nMissiles++ : kMissileSlots;
      if (j == kMissileSlots && d >= m_afDistance[kMissileSlots - 1]) continue;
      if (j == kMissileSlots) j = kMissileSlots - 1;
      for (; j > 0 && m_afDistance[j - 1] > d; --j) {
        m_afDistance[j] = m_afDistance[j - 1];
        apNear[j] = apNear[j - 1];
      }
      m_afDistance[j] = d;
      apNear[j] = pWeapon;
    }
  }
  // Tested after the search, so the missile count and distances stay current even without a ring
  // model.
  if (!pRing) return;
  for (int32_t i = 0; i < kMissileSlots; ++i) {
    const int32_t nGroup = kMissileGroup + i;
    if (i >= m_nMissiles) {
      model.SetMeshGroupState(*pRing, nGroup, 0);
      continue;
    }
    const float d = m_afDistance[i];
    if (d < 550.0f && HF::IsBlinkOn(0.1f)) {
      model.SetMeshGroupState(*pRing, nGroup, 0);
      continue;
    }
    const Vector4& p = apNear[i]->GetPosition();
    // The arrow moves inwards as the missile closes in: k from 600 on, two thirds of k at 300, and
    // towards one third of k at 0.
    const float f = ((d < 600.0f ? d : 600.0f) / 600.0f * (2.0f / 3.0f) + 1.0f / 3.0f) * k;
    PlaceArrow(*pRing, 1 + i, nGroup, {p.x - at.x, p.y - at.y, p.z - at.z, 0.0f}, f);
  }

  // Damage directions flash on the innermost ring, pointing back towards the attacker.
  const COrv7HudParameter* pParameter = HF::Parameter();
  const int32_t nDamage = pParameter ? pParameter->GetDamageDirectionCount() : 0;
  for (int32_t i = 0; i < kGroupCount - kMissileSlots; ++i) {
    const int32_t nGroup = kDamageGroup + i;
    if (i >= nDamage || HF::IsBlinkOn(0.1f)) {
      model.SetMeshGroupState(*pRing, nGroup, 0);
      continue;
    }
    Vector4 d = {0.0f, 1.0f, 0.0f, 0.0f};
    pParameter->GetDamageDirection(i, &d);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length direction is replaced by straight up, which avoids the division by zero.
    d = len > 0.0f ? Vector4{d.x / len, d.y / len, d.z / len, 0.0f} : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    // The negative factor reverses the direction; its size hardly matters, since PlaceArrow uses
    // the angle. A scale of k / 3 equals that of a missile at distance 0.
    PlaceArrow(*pRing, kMissileSlots + 1 + i, nGroup, {d.x * -50.0f, d.y * -50.0f, d.z * -50.0f, 0.0f}, k / 3.0f);
  }
}

void COrv7HudMissileAlert::Draw() {
  ORV::COrv7Actor* pRing = COrv7Hud::GetModelB();
  if (!pRing) return;
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  const float s = ScaleY(3.0f);
  const float r = h > 0.0f ? w / h : 0.0f;
  QxMatrixPush();
  QxMatrixSetPerspectiveBounds(-r * s, r * s, -s, s, kNear, kFar);
  // Size of a screen pixel at depth 12: the view is s high from its centre at the near plane 6, so
  // 2 s at 12, and that spans h / 2 pixels. The ring's offset of 90 * g is thus 90 pixels. A
  // change of kNear or of the depth must be carried over here.
  const float g = h > 0.0f ? 2.0f * s / (h * 0.5f) : 0.0f;
  zylib::Matrix44 m;
  m.SetIdentity();
  const float c = std::cos(kRingTilt), sn = std::sin(kRingTilt);
  m.row[1] = {0.0f, c, sn, 0.0f};
  m.row[2] = {0.0f, -sn, c, 0.0f};
  m.row[3] = {0.0f, -90.0f * g, -12.0f, 1.0f};
  QxDrawResetFlagOverride();
  COrv7HudModelDraw::Get().Draw(*pRing, m);
  QxMatrixPop();
}

void COrv7HudMissileAlert::DrawOverlay() {
  ++m_nDraws;
  // Read before Draw, which resets the flag override.
  m_uDrawFlagsSeen = QxModelGetDrawFlags();
  Draw();
}
