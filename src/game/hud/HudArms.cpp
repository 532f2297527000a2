/*
 * Draws the overlay of the selected special weapon: a ground marker for bombs or a seeker circle
 * for SAAM. COrv7HudArms::Update stores the selected kind and hands it to the bomb sight, and Draw
 * picks the overlay by that stored kind, so Update has to run first. Weapon notifications reach
 * the bomb sight whatever is selected, so its pools follow weapons in flight even while another
 * overlay is shown. A released bomb's marker is a copy of the sight's last prediction, tied to its
 * weapon by a key and dropped at the latest when that weapon is removed.
 */
#include "game/hud/HudArms.h"

#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "core/math/ScreenSize.h"
#include "game/arms/ArmsHudTuning.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/BombPredictor.h"
#include "game/camera/CameraMath.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudAsmPath.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "render/RenderTexturePool.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;
using zylib::Vector4;

constexpr uint32_t kFlagWeaponBlockOff = 0x4000u;
constexpr uint32_t kFlagOutsideTube = 0x1000u;
constexpr uint32_t kFlagSaamGuided = 0x2000000u;
constexpr uint32_t kDfmChase = 0x02;
constexpr uint32_t kDfmPursued = 0x04;
constexpr int32_t kFixedControl = 3;
constexpr int32_t kLayer = 2;
constexpr float kTiny = 1.0f / 65536.0f;

int32_t SelectedWeaponKind() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pManager ? pManager->GetPlayerObj() : nullptr);
  if (!pPlayer) return COrv7HudArms::kNoWeapon;
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  return pSlot ? pSlot->m_nWeaponType : COrv7HudArms::kNoWeapon;
}

bool FirstCandidateLocked(const ORV::COrv7ObjPlayer& player) {
  // The count is tested first, so candidate 0 is not read from an empty list.
  return player.m_lockon.GetCandidateCount() > 0 && player.m_lockon.GetCandidate(0).bLocked != 0;
}

// The target's aim point, false without a target.
bool TargetAimPoint(ORV::COrv7ObjPlayer& player, Vector4* pOut) {
  ORV::COrv7ObjBase* pTarget = player.GetTarget();
  if (!pTarget) return false;
  const Vector4* p = pTarget->GetAimPosition();
  *pOut = p ? *p : pTarget->GetPosition();
  // Both sources give a position, so w is forced to 1 to make the result a point.
  pOut->w = 1.0f;
  return true;
}

// Keeps the height difference despite the name: it is a - b with w 0, a direction. DrawAreaMarker
// drops the height itself.
Vector4 Flat(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// A direction through the camera's view and projection, in screen pixels; false when its depth
// is (almost) zero.
bool ProjectHeading(const Vector4& f, Vector2* pOut) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  // Only rows 0 to 2 are used. Leaving out the translation row treats f as a direction, so the
  // result does not depend on where the camera stands.
  const float x = f.x * m.row[0].x + f.y * m.row[1].x + f.z * m.row[2].x;
  const float y = f.x * m.row[0].y + f.y * m.row[1].y + f.z * m.row[2].y;
  const float z = f.x * m.row[0].z + f.y * m.row[1].z + f.z * m.row[2].z;
  if (std::fabs(z) < kTiny) return false;
  // Maps -1..1 to the screen: x / z of -1 gives 0, 0 gives half the width and 1 the full width.
  // The y term is negated because screen y grows downwards.
  pOut->x = (x / z + 1.0f) * zylib::GetScreenWidth() * 0.5f;
  pOut->y = (1.0f - y / z) * zylib::GetScreenHeight() * 0.5f;
  return true;
}

// The current camera's vertical field of view (radians).
float CameraFieldOfView() {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const int32_t i = set.m_nViewIndex;
  // An index outside the camera table falls back to entry 0 instead of reading past the array.
  return i >= 0 && i < COrv7CameraSet::kCameraCount ? set.m_afFieldOfView[i] : set.m_afFieldOfView[0];
}

}  // namespace

SHudArmsKey SHudArmsKey::Of(const SArmsWeapon& weapon) {
  // The leading 1 marks the key as held. A default key has 0 there and matches no weapon, so a
  // cleared pool node is not taken for a live one.
  return {1, weapon.nOwnerId, weapon.nShotSerial, weapon.nClass};
}

bool SHudArmsKey::Matches(const SArmsWeapon& weapon) const {
  return bHeld && nOwnerId == weapon.nOwnerId && nShotSerial == weapon.nShotSerial && nClass == weapon.nClass;
}

// ---- COrv7HudBomb

COrv7HudBomb::~COrv7HudBomb() = default;

float COrv7HudBomb::AreaSize() { return 1.5f * GetArmsHudTuning().fAreaMarkerSize; }

void COrv7HudBomb::Reset() {
  ++m_nResets;
  m_bMarkerVisible = 0;
  m_vMarker = {0.0f, 0.0f, 0.0f, 1.0f};
  m_bMarkerAlert = 0;
  m_fMarkerRadius = 80.0f;
  m_bombs.Clear();
  m_areas.Clear();
  m_nWeaponKind = 15;
}

void COrv7HudBomb::Update(float /*fDelta*/) {
  ++m_nUpdates;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const int32_t k = m_nWeaponKind;
  const COrv7BombPredictor& predictor = COrv7BombPredictor::Get();
  // Inverted: the predicted marker is hidden and follows nothing until the aircraft rights itself.
  if (pPlayer->IsUpAxisTiltedOver(90.0f)) {
    m_bMarkerVisible = 0;
    return;
  }
  m_fMarkerRadius = predictor.GetImpactRadius(k, pPlayer->m_nControlScheme);
  const bool bLocked = FirstCandidateLocked(*pPlayer);
  Vector4 aim;
  // Kind 17 with a locked candidate follows the target's aim point; without a lock it falls
  // through to the predicted impact, as kinds 15 and 16 do.
  if (k == 17 && bLocked) {
    if (TargetAimPoint(*pPlayer, &aim)) {
      m_vMarker = aim;
      m_bMarkerAlert = 1;
    }
  } else if (k >= 15 && k <= 17) {
    Vector4 impact;
    // When there is no prediction the marker keeps its last position and alert state.
    if (predictor.GetImpactPoint(k, &impact)) {
      m_vMarker = {impact.x, impact.y, impact.z, 1.0f};
      m_bMarkerVisible = 1;
      m_bMarkerAlert = predictor.IsTargetInBlast() && !predictor.IsSuppressed() ? 1 : 0;
    }
  } else if (k == 14) {
    // Kind 14 has no predicted impact: it marks the locked target only, so losing the lock hides
    // the marker.
    if (!bLocked) {
      m_bMarkerVisible = 0;
    } else if (TargetAimPoint(*pPlayer, &aim)) {
      m_vMarker = aim;
      m_bMarkerAlert = 1;
      m_bMarkerVisible = 1;
    }
  }
}

// Gives a newly released weapon its own marker. The bomb node copies the sight's position, radius
// and alert as the last Update left them, so the marker stays put while the sight moves on.
void COrv7HudBomb::OnWeaponAppeared(const SArmsWeapon& w) {
  if (w.nKind == kBombKind && w.nClass != kExcludedType) {
    bool bRoom = !m_bombs.IsFull();
    // With all 36 nodes taken, the 37th bomb replaces the oldest one, except under mission rules,
    // where the older markers stay and the new bomb gets none.
    if (!bRoom && !COrv7PlayMode::IsMissionRules()) {
      m_bombs.Release(m_bombs.First());
      bRoom = true;
    }
    if (bRoom) {
      const int32_t i = m_bombs.Take();
      if (i >= 0) m_bombs[i] = {SHudArmsKey::Of(w), m_vMarker, m_fMarkerRadius, m_bMarkerAlert};
    }
  }
  // Tested apart from the bomb branch, so a weapon that meets both conditions takes a node in each
  // pool. A third area weapon gets no marker while both nodes are in use.
  if (w.nClass == kAreaType && !m_areas.IsFull()) {
    ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
    Vector4 aim;
    if (pPlayer && FirstCandidateLocked(*pPlayer) && TargetAimPoint(*pPlayer, &aim)) {
      const int32_t i = m_areas.Take();
      // The approach direction is fixed at release, so the row of circles does not swing round as
      // the aircraft flies on.
      if (i >= 0) m_areas[i] = {SHudArmsKey::Of(w), aim, Flat(aim, pPlayer->GetPosition()), AreaSize()};
    }
  }
}

void COrv7HudBomb::OnWeaponRemoved(const SArmsWeapon& w) {
  if (w.nKind == kBombKind && w.nClass != kExcludedType) {
    for (int32_t i = m_bombs.First(); i != m_bombs.kEnd; i = m_bombs.Next(i))
      if (m_bombs[i].bomb.Matches(w)) {
        m_bombs.Release(i);
        // The loop must stop here: Release moves the node to the free ring, so Next(i) would walk
        // that ring, which never reaches kEnd.
        break;
      }
  }
  if (w.nClass == kAreaType) {
    for (int32_t i = m_areas.First(); i != m_areas.kEnd; i = m_areas.Next(i))
      if (m_areas[i].weapon.Matches(w)) {
        m_areas.Release(i);
        break;
      }
  }
}

void COrv7HudBomb::Draw() {
  ++m_nDraws;
  const COrv7HudParameter* pParam = HF::Parameter();
  if (pParam && pParam->TestFlag(kFlagWeaponBlockOff)) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  if (m_bMarkerVisible) {
    const uint32_t uColour = m_bMarkerAlert ? HF::AlertColour() : HF::NormalColour();
    if (m_nWeaponKind == 14) {
      // The sight's own area marker takes its direction from the present aircraft position at each
      // draw, unlike the released ones below, which use the stored direction.
      if (const ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft())
        DrawAreaMarker(Flat(m_vMarker, pPlayer->GetPosition()), m_vMarker, AreaSize());
    } else {
      DrawGuideLine(m_vMarker);
      draw.GroundCircle(m_vMarker, m_fMarkerRadius, uColour);
    }
  }
  for (int32_t i = m_bombs.First(); i != m_bombs.kEnd; i = m_bombs.Next(i)) {
    const BombMarkerNode& n = m_bombs[i];
    if (n.bomb.bHeld) draw.GroundCircle(n.position, n.fRadius, n.bAlert ? HF::AlertColour() : HF::NormalColour());
  }
  for (int32_t i = m_areas.First(); i != m_areas.kEnd; i = m_areas.Next(i)) {
    const AreaMarkerNode& n = m_areas[i];
    if (n.weapon.bHeld) DrawAreaMarker(n.direction, n.position, n.fSize);
  }
}

void COrv7HudBomb::DrawGuideLine(const Vector4& m) const {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  Vector2 pts[2];
  if (pPlayer->m_nControlScheme == kFixedControl) {
    // Under this control scheme the line starts at the aircraft's height straight above the
    // marker, which makes it vertical in the world. Otherwise it starts where the nose points on
    // the screen.
    const Vector4 above = {m.x, pPlayer->GetPosition().y, m.z, 1.0f};
    if (!WorldToScreen(&pts[0], above, false)) return;
  } else {
    const Vector4& f = pPlayer->m_current.m_mtxRotation.row[2];
    if (!ProjectHeading({f.x, f.y, f.z, 0.0f}, &pts[0])) return;
  }
  if (!WorldToScreen(&pts[1], m, false)) return;
  COrv7HudFlightDraw::Get().Lines(pts, 2, HF::NormalColour(), kLayer, false, false);
}

// Lays five circles along the horizontal approach line d through p, all at p's height. With s =
// 100 they lie at -1000, -700, -400, -100 and 200 along the line, and at 0, -70, -30, -80 and -80
// to the side, since each step adds to the one before.
void COrv7HudBomb::DrawAreaMarker(const Vector4& d, const Vector4& p, float s) {
  if (std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny && std::fabs(d.z) < kTiny) return;
  const float l = std::sqrt(d.x * d.x + d.z * d.z);
  // A target straight above or below has no horizontal direction. The negated test also turns away
  // a length that is not a number, before the divisions by l.
  if (!(l > 0.0f)) return;
  const Vector4 u = {d.x / l, 0.0f, d.z / l, 0.0f};
  // The horizontal perpendicular of u, already scaled by s, so the side factors are fractions of
  // the circle size.
  const Vector4 q = {-u.z * s, 0.0f, u.x * s, 0.0f};
  auto step = [&](const Vector4& a, float fSide) {
    return Vector4{a.x + 3.0f * s * u.x + fSide * q.x, a.y, a.z + 3.0f * s * u.z + fSide * q.z, 1.0f};
  };
  Vector4 pts[5];
  pts[0] = {p.x - 1000.0f * u.x, p.y, p.z - 1000.0f * u.z, 1.0f};
  pts[1] = step(pts[0], -0.7f);
  pts[2] = step(pts[1], 0.4f);
  pts[3] = step(pts[2], -0.5f);
  pts[4] = step(pts[3], 0.0f);
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  for (const Vector4& at : pts) draw.GroundCircle(at, s, HF::AlertColour());
}

// ---- COrv7Hud_SAAM

COrv7Hud_SAAM::~COrv7Hud_SAAM() = default;

void COrv7Hud_SAAM::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (pDfm && (pDfm->m_uHudState & (kDfmChase | kDfmPursued)) != 0) return;
  COrv7HudParameter* pParam = HF::Parameter();
  // In a DFM outside the tube the whole display blinks, by skipping the draw during one phase.
  if (ORV::HudAsm::InDfm(pPlayer, pDfm) && pParam && pParam->TestFlag(kFlagOutsideTube) && HF::IsBlinkOn(0.3f)) return;

  Vector4 d;
  if (pPlayer->m_nControlScheme == kFixedControl) {
    pPlayer->GetForwardAxis(&d);
  } else {
    d = pPlayer->m_current.m_mtxRotation.row[2];
  }
  const SArmsHudTuning& tuning = GetArmsHudTuning();
  const Vector4& pos = pPlayer->GetPosition();
  const float fAim = tuning.fSaamAimDistance;
  const Vector4 aim = {pos.x + d.x * fAim, pos.y + d.y * fAim, pos.z + d.z * fAim, 1.0f};
  Vector2 a;
  if (!WorldToScreen(&a, aim, false)) return;

  // A field of view of 0 or less (or not a number) has no circle.
  const float f = CameraFieldOfView();
  if (!(f > 0.0f)) return;
  const float c = pPlayer->GetCategory() == ORV::kObjCategoryHeli ? tuning.fSaamConeHeli : tuning.fSaamConeAircraft;
  // The circle takes the share of the view that the cone takes of the field of view: a cone a
  // quarter as wide gives 160 virtual units before scaling.
  const float r = ScaleUniform(640.0f * c / f);
  // A very small field of view can push the quotient to infinity, which passes the test above but
  // cannot be drawn.
  if (!std::isfinite(r)) return;

  int32_t bInside = 0;
  ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();
  Vector2 t;
  // Only targets flagged as air can count as inside. t is written by the projection, so it is read
  // only after that succeeds.
  if (pTarget && (pTarget->m_attribute.m_uFlags & ORV::COrv7Obj_Attribute::kAir) != 0 &&
      WorldToScreen(&t, pTarget->GetPosition(), false)) {
    const float dx = t.x - a.x, dy = t.y - a.y;
    // Compares squared lengths, which avoids a square root; a target exactly on the edge is
    // inside.
    bInside = dx * dx + dy * dy <= r * r ? 1 : 0;
  }
  uint32_t uColour = HF::NormalColour();
  // Reading the flag clears it, so whatever guides the missile has to set it again for the alert
  // colour to last. The early returns above leave it set.
  const int32_t bGuided = pParam ? pParam->TestAndClearFlag(kFlagSaamGuided) : 0;
  if (bGuided && bInside) uColour = HF::AlertColour();

  const float g = ScaleX(3.0f);
  // Four ticks that start on the circle and point outwards by g: top, left, bottom and right.
  const Vector2 ticks[4][2] = {{{0.0f, -r}, {0.0f, -r - g}},
                               {{-r, 0.0f}, {-r - g, 0.0f}},
                               {{0.0f, r}, {0.0f, r + g}},
                               {{r, 0.0f}, {r + g, 0.0f}}};
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  for (const auto& tick : ticks) {
    const Vector2 seg[2] = {{a.x + tick[0].x, a.y + tick[0].y}, {a.x + tick[1].x, a.y + tick[1].y}};
    draw.Lines(seg, 2, uColour, kLayer, false, false);
  }
  draw.Circle(a, r, uColour, kLayer, bInside == 0, false);
}

// ---- COrv7HudArms

COrv7HudArms::~COrv7HudArms() = default;

void COrv7HudArms::Reset() { m_bomb.Reset(); }

void COrv7HudArms::Update(float fDelta) {
  // The stored kind is kNoWeapon (8) without a selection, which is neither the SAAM kind nor a
  // bomb kind, so Draw then shows nothing.
  m_nWeaponKind = SelectedWeaponKind();
  if (IsBombKind(m_nWeaponKind)) {
    m_bomb.m_nWeaponKind = m_nWeaponKind;
    m_bomb.Update(fDelta);
  }
}

void COrv7HudArms::Draw() {
  if (m_nWeaponKind == kSaamKind) {
    m_saam.Draw();
  } else if (IsBombKind(m_nWeaponKind)) {
    m_bomb.Draw();
  }
}

void COrv7HudArms::OnObjectAdded(const SArmsWeapon* pObject) {
  // Not filtered by the selected kind: a bomb may still be in flight after the player switches
  // weapon, and its marker has to be there on switching back.
  if (pObject) m_bomb.OnWeaponAppeared(*pObject);
}

void COrv7HudArms::OnObjectRemoved(const SArmsWeapon* pObject) {
  if (pObject) m_bomb.OnWeaponRemoved(*pObject);
}
