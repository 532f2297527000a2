/*
 * Points to the player's current target from a ring around the screen centre, either with a text
 * label or with a 3D arrow model. LocatorPlaceMarker supplies the ring point for both: it projects
 * the target and keeps only the direction from the centre. Draw then chooses a player or a general
 * label, and both kinds stay away while the target itself is on screen; DrawArrow turns the model
 * towards the target and has no such test. Each entry looks up the live target again and does
 * nothing without one.
 */
#include "game/hud/HudLocator.h"

#include "d3d9/d3d9.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "game/camera/CameraMath.h"
#include "game/flight/HudPlacement.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLabelText.h"
#include "game/hud/HudModelDraw.h"
#include "game/hud/HudParameter.h"
#include "ui/HudScreenSpace.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "online/OnlineGameInfo.h"
#include "render/RenderTexturePool.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
namespace HF = ORV::HudFlight;

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr uint32_t kArrowDrawFlag = 0x20u;
constexpr int32_t kArrowRenderFlags = 0x30010000;
constexpr int32_t kNameChars = 32;

bool Tiny(float f) { return std::fabs(f) < zylib::kTinyThreshold; }

const COrv7HudParameter* Parameter() { return HF::Parameter(); }

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }

// The target's current target when it is alive.
const ORV::COrv7ObjBase* LiveTarget() {
  // The target is read from the player's aircraft, so without an aircraft there is none.
  ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  const ORV::COrv7ObjBase* pTarget = pPlayer ? pPlayer->GetTarget() : nullptr;
  return pTarget && !pTarget->m_life.IsDead() ? pTarget : nullptr;
}

bool IsOnScreen(const ORV::COrv7ObjBase* pTarget) {
  Vec2 at;
  return WorldToScreen(&at, pTarget->GetPosition(), true) != 0;
}

// The display name, after the state icon for a player or bot (icon in the normal colour).
void DrawIconAndName(const ORV::COrv7ObjBase* pTarget, const Vec2& point, bool bIcon, uint32_t uNameColour) {
  const char16_t* pszName = HF::DisplayText(pTarget->m_nNameId);
  if (!pszName) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uNormal = HF::NormalColour();
  Vec2 offset = {0.0f, 0.0f};
  if (bIcon) {
    const int32_t n = HudStateIconIndex(pTarget->m_nCondition);
    // An index of 5 or more draws no icon, yet the name still moves right by the icon's width.
    if (n < 5) draw.Object(240 + static_cast<uint32_t>(n), Add(point, VirtualToScreenSize({7.0f, 7.0f})), uNormal, 2,
                           1.0f, 0.0f, false);
    offset = VirtualToScreenSize({16.0f, 0.0f});
  }
  draw.Text(pszName, 135, Add(point, offset), uNameColour, 2, false);
}

}  // namespace

float LocatorArrowLength(float fDistance) {
  if (fDistance < 1000.0f) return 1.0f;
  if (fDistance > 4000.0f) return 2.0f;
  // Grows evenly from 1 at 1000 to 2 at 4000: 2500 gives 1.5.
  return 1.0f + (fDistance - 1000.0f) * 0.00033333333f;
}

// Returns 0 and leaves pOut untouched when the target sits at the eye or falls inside the cone;
// otherwise pOut is a point on the ring in screen coordinates.
int32_t LocatorPlaceMarker(const Vector4& target, Vec2* pOut, float fConeDegrees) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const Vector4& eye = set.m_vCameraPosition;
  const Vector4& forward = set.m_mtxCamera.row[2];
  Vector4 v = {eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f};
  if (Tiny(v.x) && Tiny(v.y) && Tiny(v.z)) return 0;
  v.Normalize3();
  float c = v.Dot3(forward);
  // Rounding can push the dot product of unit vectors just past 1, where acos gives no number.
  c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
  // The angle is taken between camera row 2 and the direction from target to eye, and compared
  // with half the cone: 10 degrees rejects angles below 5. A cone of 0 rejects nothing.
  if (fConeDegrees * kDegreesToRadians * 0.5f > std::acos(c)) return 0;
  zylib::Matrix44 m;
  ORV::Hud::GetCameraViewProjection(&m);
  const Vector4 p = ORV::Hud::TransformPoint44(m, {target.x, target.y, target.z, 1.0f});
  float x = p.x, y = -p.y;
  // Dividing by the absolute w keeps the signs of x and y for a target behind the camera, where w
  // is negative; a plain division would put the marker on the opposite side.
  if (p.w != 0.0f) {
    x = p.x / std::fabs(p.w);
    y = -p.y / std::fabs(p.w);
  }
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // Normalised coordinates span both screen axes equally, so x is widened by the aspect ratio
  // before only the direction is kept. On 1280 x 720, (0.5, 0.5) becomes (0.889, 0.5), and a
  // radius of 140 puts the marker 122 right of and 69 below the centre.
  x *= h != 0.0f ? w / h : 0.0f;
  // A target projected to the exact centre has no direction; skipping the division avoids dividing
  // by zero and leaves the marker practically at the centre.
  if (!(Tiny(x) && Tiny(y))) {
    const float len = std::sqrt(x * x + y * y);
    x /= len;
    y /= len;
  }
  const float r = ScaleUniform(Parameter() ? Parameter()->m_fTargetArrowRadius : 140.0f);
  *pOut = {w * 0.5f + x * r, h * 0.5f + y * r};
  return 1;
}

void LocatorArrowRenderState(IDirect3DDevice9* pDevice, void* pUser) {
  if (!pDevice) return;
  // The user pointer is just a switch and is never dereferenced: null selects wireframe without
  // culling, anything else solid fill with clockwise faces culled.
  const bool bWire = pUser == nullptr;
  pDevice->SetRenderState(D3DRS_FILLMODE, bWire ? 2 : 3);
  pDevice->SetRenderState(D3DRS_CULLMODE, bWire ? 1 : 2);
}

int32_t LocatorDrawArrow(const Vector4& target) {
  const ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  ORV::COrv7Actor* pArrow = COrv7Hud::GetModelA();
  if (!pPlayer || !pArrow) return 0;
  Vec2 marker;
  // All early returns lie before QxMatrixPush, so the matrix pushed below is always popped.
  if (!LocatorPlaceMarker(target, &marker, Parameter() ? Parameter()->m_fTargetArrowCone : 10.0f)) return 0;
  const Vector4& at = pPlayer->GetPosition();
  // The arrow's direction and length are measured from the aircraft, whereas its place on the ring
  // is measured from the camera.
  const Vector4 d = {target.x - at.x, target.y - at.y, target.z - at.z, 0.0f};
  // Into view space: the transpose of the camera's rotation rows.
  const zylib::Matrix44& c = COrv7CameraSet::GetInstance().m_mtxCamera;
  Vector4 v = {d.Dot3(c.row[0]), d.Dot3(c.row[1]), d.Dot3(c.row[2]), 0.0f};
  if (!(Tiny(v.x) && Tiny(v.y) && Tiny(v.z))) v.Normalize3();
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, v);
  float pitch = -e.pitch;
  // Folds a pitch past the vertical back into the range of -90 to 90 degrees: 100 becomes 80 and
  // -100 becomes -80.
  if (pitch >= kPi * 0.5f) pitch = kPi - pitch;
  else if (pitch <= -kPi * 0.5f) pitch = -(pitch + kPi);
  const float fLength = LocatorArrowLength(std::sqrt(d.Dot3(d)));
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  QxMatrixPush();
  // One unit is one pixel, with the origin at the screen centre and y upwards.
  QxMatrixSetOrtho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, -300.0f, 300.0f);
  zylib::Matrix34 yaw, tilt, r;
  yaw.SetRotationY(e.yaw);
  tilt.SetRotationX(kPi * 0.5f - pitch);
  r.Multiply(yaw, tilt);
  const float s = ScaleUniform(6.0f);
  zylib::Matrix44 model;
  // Only the model's y axis takes the distance factor, so a far target makes the arrow longer but
  // not thicker.
  const float scale[3] = {s, s * fLength, s};
  for (int32_t i = 0; i < 3; ++i) {
    model.row[i] = {r.row[i].x * scale[0], r.row[i].y * scale[1], r.row[i].z * scale[2], 0.0f};
  }
  // Converts from screen coordinates, with y downwards from the top left corner, to the projection
  // above: on 1280 x 720 a marker at (762, 429) lands at (122, -69).
  model.row[3] = {marker.x - w * 0.5f, -(marker.y - h * 0.5f), 0.0f, 1.0f};
  QxDrawResetFlagOverride();
  QxDrawPushRenderFlags(kArrowRenderFlags, 2, 0.0f);
  COrv7HudModelDraw& sink = COrv7HudModelDraw::Get();
  // The model is drawn twice with the same matrix, first as wireframe under the pushed render
  // flags, then solid after they are reset.
  QxDrawPushCallbackOpaque(&LocatorArrowRenderState, nullptr);
  QxModelSetDrawFlags(QxModelGetDrawFlags() | kArrowDrawFlag);
  sink.Draw(*pArrow, model);
  QxDrawPushCallbackOpaque(&LocatorArrowRenderState, reinterpret_cast<void*>(1));
  QxDrawResetRenderFlags(2, 0.0f);
  sink.Draw(*pArrow, model);
  // The draw flags are shared state, so the bit set for the arrow is taken out again and the
  // others are kept.
  QxModelSetDrawFlags(QxModelGetDrawFlags() & ~kArrowDrawFlag);
  QxMatrixPop();
  return 1;
}

void LocatorDrawPlayerLabel(const ORV::COrv7ObjBase* pTarget, const Vec2& point) {
  if (!pTarget || IsOnScreen(pTarget)) return;
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(pTarget->m_nOnlineKey);
  if (!pRecord) return;
  const ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  const uint32_t uColour = pPlayer && pTarget->m_nSide != pPlayer->m_nSide ? HF::AlertColour() : HF::FriendlyColour();
  char16_t acName[kNameChars], acLabel[kNameChars];
  // A name that does not decode into 32 characters with its zero, or is too long to frame, loses
  // only this line; the icon and display name below are still drawn.
  if (ORV::HudLabel::DecodeUtf8(pRecord->acName, sizeof(pRecord->acName), acName, kNameChars) &&
      ORV::HudLabel::FramePlayerName(acName, kNameChars, acLabel, kNameChars)) {
    COrv7HudFlightDraw::Get().Text(acLabel, 136, point, uColour, 2, false);
  }
  DrawIconAndName(pTarget, point, true, HF::NormalColour());
}

void LocatorDrawTargetLabel(const ORV::COrv7ObjBase* pTarget, const Vec2& point) {
  if (!pTarget || IsOnScreen(pTarget)) return;
  const ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  const bool bSame = pPlayer && pTarget->m_nSide == pPlayer->m_nSide;
  const bool bRemote = pTarget->IsOtherPlayer();
  const bool bRules = COrv7PlayMode::IsMissionRules();
  uint32_t uColour = 0xC80F5E0Fu;
  // For other players the colour depends on side alone; for the rest it does so only under mission
  // rules, and otherwise the default above stays.
  if (bRemote) uColour = bSame ? 0xC820A0FFu : 0xC820C040u;
  else if (bRules) uColour = bSame ? HF::FriendlyColour() : HF::NormalColour();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  DrawIconAndName(pTarget, point, pTarget->IsPlayerOrBot(), uColour);
  if (const char16_t* pszSecond = HF::DisplayText(pTarget->m_nSecondNameId)) {
    draw.Text(pszSecond, 136, point, uColour, 2, false);
  }
  const Vec2 offset = {point.x + ScaleX(20.0f), point.y - ScaleY(10.0f)};
  // A label so close to the left or top edge that the shifted symbol would start off screen goes
  // without any symbol.
  if (offset.x < 0.0f || offset.y < 0.0f) return;
  const uint32_t a = pTarget->m_auMarkerFlags[0], b = pTarget->m_auMarkerFlags[1], c = pTarget->m_auMarkerFlags[2];
  // The symbol depends on three flag words: with bit 0x08 of the third clear or bit 0x10 of the
  // second set, it is 129 or nothing. Otherwise it is an alert symbol, 128 beside the label when
  // bit 0x01 of the first is set, else 127 at the label point itself.
  if ((c & 0x08u) == 0 || (b & 0x10u) != 0) {
    if (a & 0x01u) draw.Object(129, offset, HF::NormalColour(), 2, 1.0f, 0.0f, false);
  } else if (a & 0x01u) {
    draw.Object(128, offset, HF::AlertColour(), 2, 1.0f, 0.0f, false);
  } else {
    draw.Object(127, point, HF::AlertColour(), 2, 1.0f, 0.0f, false);
  }
}

COrv7HudLocator::~COrv7HudLocator() = default;

void COrv7HudLocator::Draw() {
  ++m_nDraws;
  const ORV::COrv7ObjBase* pTarget = LiveTarget();
  if (!pTarget) return;
  Vec2 at;
  // Without HUD parameters the cone is 0 and so hides nothing, unlike the arrow, which falls back
  // to 10 degrees.
  if (!LocatorPlaceMarker(pTarget->GetPosition(), &at, Parameter() ? Parameter()->m_fLocatorArrowCone : 0.0f)) return;
  if (pTarget->IsPlayerOrBot()) LocatorDrawPlayerLabel(pTarget, at);
  else LocatorDrawTargetLabel(pTarget, at);
}

void COrv7HudLocator::DrawArrow() {
  ++m_nArrowDraws;
  if (const ORV::COrv7ObjBase* pTarget = LiveTarget()) LocatorDrawArrow(pTarget->GetPosition());
}
