// What the scope and the map share: tracked-weapon circles, cone radars, the mission-area mask,
// event areas, ASM paths, the edge marker and the range-ring ticks.
#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "core/math/Vector.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/RadarPoint.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRader.h"
#include "game/hud/HudRaderDraw.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
using ORV::COrv7ObjBase;
namespace HF = ORV::HudFlight;
namespace RS = ORV::HudRaderShared;

constexpr float kPi = 3.14159265f;
// This is 5000 squared, compared with a squared distance to avoid a square root.
constexpr float kDirectionalReach2 = 25000000.0f;
// Multiplies the control vector, so the sight segment is this long only when that vector has unit
// length.
constexpr float kSightLength = 2000.0f;

// The result has w = 0 even when a is a position.
Vector4 Add(const Vector4& a, const Vector4& b, float k) { return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k, 0.0f}; }
Vector4 Cross(const Vector4& a, const Vector4& b) {
  Vector4 c;
  c.Cross(a, b);
  return c;
}
// Unit length; a zero vector stays zero.
Vector4 Unit(const Vector4& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0.0f ? Vector4{v.x / l, v.y / l, v.z / l, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Turns an offset from the centre by the area's angle, with the same formula as DrawGrid, so the
// mask and the grid agree on where a rotated area lies.
Vec2 Corner(float cx, float cz, float ox, float oz, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  return {cx + ox * c + oz * s, cz - ox * s + oz * c};
}

}  // namespace

void COrv7HudRader::DrawTrackedObjects() {
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (!pPlayer || !pArms) return;
  const float fRadius = GetArmsGeneralTuning().fTrackedRadius;
  // The walk does not change the list. Entries of ended weapons are skipped but keep their node
  // until RemoveObject is called, and so still count against the capacity.
  for (auto* n = m_tracked.Head(); n; n = n->pNext) {
    const TrackEntry& e = n->value;
    if (!e.pKey) continue;
    // A weapon that ended without being removed no longer resolves and is skipped.
    const ORV::COrv7Arms* pWeapon = pArms->FindArms(e.nOwnerId, e.nShotSerial);
    if (!pWeapon || pWeapon->IsDone()) continue;
    const COrv7ObjBase* pOwner = pWeapon->GetOwner();
    if (!pOwner) continue;
    const Vec2 at = WorldToRadar(pWeapon->GetPosition());
    uint32_t uColour = RS::kRed;
    // The player is tested before the side, because the player's own weapons would also match the
    // side test.
    if (pOwner->IsPlayer()) {
      uColour = RS::kGreen;
    } else if (RS::SideCode(pOwner) == RS::SideCode(pPlayer)) {
      uColour = RS::kFriendB;
    }
    DrawPulseCircle(at.x, at.y, fRadius, uColour, true);
  }
}

void COrv7HudRader::DrawPulseCircle(float x, float y, float fWorldRadius, uint32_t uColour, bool bPulse) {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  const float s = m_nMode >= 1 && m_nMode <= 3 ? m_fMapScale : m_fScopeScale;
  Vec2 size;
  if (!draw.SpriteSize(207, &size) || !(size.x > 0.0f)) return;
  // Converts a world radius to a sprite scale: radius 500 at 0.1 pixels per unit is 100 pixels
  // across, which on a 64 pixel sprite gives 1.5625.
  const float k = fWorldRadius * 2.0f * s / size.x;
  const COrv7HudParameter* pParam = HF::Parameter();
  // Half the clock phase drives both fade and growth. At phase 1, alpha falls to half and the
  // circle is 1.2 times its size. Without a pulse e is 0, so the circle shows the exact radius, as
  // cone coverage needs.
  const float e = bPulse && pParam ? pParam->GetClockPhase(2.0f) * 0.5f : 0.0f;
  float fAlpha = static_cast<float>(uColour >> 24) * (1.0f - e);
  fAlpha = std::clamp(fAlpha, 0.0f, 255.0f);
  const uint32_t c = (uColour & 0x00FFFFFFu) | (static_cast<uint32_t>(fAlpha) << 24);
  const float fScale = (1.0f + 0.4f * e) * k;
  draw.Part(207, {x, y}, c, 0.0f, {fScale, fScale}, nullptr, m_nLayer);
}

void COrv7HudRader::DrawConeRadars(float fAltitude) {
  // The factor is the square root of 2, so the limit reaches the corners of a square whose half
  // side is the range: 1000 gives about 1414. Zero on the map turns the distance test off.
  const float R = m_nMode == 0 ? m_fRange * 1.4142135f : 0.0f;
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  if (!pPlayer) return;
  Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
  if (ORV::COrv7ObjPlayer* pObj = HF::PlayerObject()) pObj->GetControlVector(&v);
  v.w = 0.0f;
  const COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  const float H = cones.GetHeight();
  const Vector4& P = pPlayer->GetPosition();
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  int32_t nDrawn = 0;
  for (int32_t j = 0; j < cones.GetCount(); ++j) {
    const COrv7ConeRadarManager::Cone& c = *cones.GetCone(j);
    if (c.uFlags & COrv7ConeRadarManager::kDirectional) {
      const Vector4& O = c.locator.GetPosition();
      const float ox = P.x - O.x, oy = P.y - O.y, oz = P.z - O.z;
      if (ox * ox + oy * oy + oz * oz > kDirectionalReach2) continue;
      const zylib::Matrix34& m = c.locator.GetMatrix();
      // The cone's axis, from its apex O along the locator's second row, with length H. A
      // near-zero axis is skipped because no direction can be derived from it.
      const Vector4 a = {m.row[1].x * H, m.row[1].y * H, m.row[1].z * H, 0.0f};
      if (std::fabs(a.x) < RS::kTiny && std::fabs(a.y) < RS::kTiny && std::fabs(a.z) < RS::kTiny) continue;
      // A horizontal vector at right angles to the axis, used as the normal of the upright plane
      // through O that contains the axis. A vertical axis has no horizontal part, so the control
      // vector's horizontal direction is used instead.
      Vector4 n = {-a.z, 0.0f, a.x, 0.0f};
      if (std::fabs(n.x) < RS::kTiny && std::fabs(n.z) < RS::kTiny) n = {v.x, 0.0f, v.z, 0.0f};
      n = Unit(n);
      Vector4 s = Unit(Cross(Unit(a), n));
      if (s.y < 0.0f) s = {-s.x, -s.y, -s.z, 0.0f};
      const float wr = c.fRadiusAtHeight;
      // The directions of the cone's two edges within that plane: the end of the axis, moved by
      // the end radius to either side.
      const Vector4 e1 = Unit(Add(a, s, wr)), e2 = Unit(Add(a, s, -wr));
      // Turns the normal to face against the control vector.
      if (-v.Dot3(n) < 0.0f) n = {-n.x, -n.y, -n.z, 0.0f};
      Vector4 h;
      // Finds where the player's line of sight crosses the plane. The condition is written as a
      // negated range test, so a NaN result is rejected as well.
      const float t = zylib::IntersectSegmentPlane(P, Add(P, v, kSightLength), n, O, &h);
      if (!(t >= 0.0f && t <= 1.0f)) continue;
      const Vector4 q = {h.x - O.x, h.y - O.y, h.z - O.z, 0.0f};
      // Tests whether the hit lies between the edges. The vectors share one plane, so both cross
      // products are parallel to its normal: they agree, with a dot product near 1, when q is
      // between e1 and e2, and oppose each other, near -1, when it has passed one edge.
      // Subtracting e2 from q does not change the second product's direction.
      const Vector4 c1 = Unit(Cross(q, e1));
      const Vector4 c2 = Unit(Cross(e2, Add(q, e2, -1.0f)));
      if (!(c1.Dot3(c2) > 0.8f)) continue;
      const Vector4 tip = Add(O, a, 1.0f);
      // The triangle seen from above: the apex, and the far end widened by the end radius to both
      // sides.
      const Vec2 tri[3] = {WorldToRadar(O), WorldToRadar(Add(tip, n, -wr)), WorldToRadar(Add(tip, n, wr))};
      const float fPulse = std::fabs(std::sin(m_fBlinkClock * kPi * 0.5f)) * 140.0f;
      const uint32_t uColour = (static_cast<uint32_t>(fPulse) << 24) | (RS::kGreen & 0x00FFFFFFu);
      draw.Polygon(kHudPolyStrip, tri, 3, uColour, 2, m_nLayer);
      continue;
    }
    const float b = c.fBaseAltitude;
    if (fAltitude - b < 0.0f) continue;
    // Below H the radius grows linearly with altitude. With base altitude 0, H 10000 and radii
    // 1000 and 5000, an altitude of 2500 gives 2000. The divisor is positive here, since the
    // altitude is at least b and less than H.
    const float r = fAltitude >= H ? c.fRadiusAtHeight
                                   : (c.fRadiusAtHeight - c.fRadiusAtBase) * (fAltitude - b) / (H - b) + c.fRadiusAtBase;
    const float dx = c.fX - P.x, dz = c.fZ - P.z;
    // Measures to the circle's near edge, so a cone centred outside the limit is kept while its
    // circle still reaches in.
    if (R != 0.0f && std::sqrt(dx * dx + dz * dz) - r > R) continue;
    ++nDrawn;
    // Ends the whole loop, so on the scope the directional cones later in the list are not drawn
    // either. Cones culled above do not use up the limit.
    if (m_nMode == 0 && nDrawn > RS::kScopeCones) return;
    const Vec2 at = WorldToRadar({c.fX, 0.0f, c.fZ, 1.0f});
    DrawPulseCircle(at.x, at.y, r, RS::kGreen, false);
  }
}

void COrv7HudRader::DrawMissionArea() {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  const float fSize = GetSize();
  const auto project = [&](const Vec2& w) {
    Vec2 p = WorldToRadar({w.x, 0.0f, w.y, 1.0f});
    ORV::FloorPoint(&p);
    return p;
  };
  const auto shape = [&](const Vec2* c, uint32_t uOutline) {
    // The area shapes are submitted with colour 0 before the shade that covers the whole square at
    // the end of the method.
    draw.Polygon(kHudPolyStrip, c, 4, 0, 0x200, m_nLayer);
    if (m_nMode != 0) return;
    // The corners are in strip order, so 0, 1, 3, 2 walks the perimeter; 0, 1, 2, 3 would cut
    // across the diagonals.
    const Vec2 outline[5] = {c[0], c[1], c[3], c[2], c[0]};
    draw.Lines(outline, 5, uOutline, 1, m_nLayer);
  };
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  if (pControl && pControl->GetAreaRectCount() > 0) {
    // Every rectangle is drawn, whereas DrawGrid lays its cells over the first one alone.
    for (int32_t i = 0; i < pControl->GetAreaRectCount(); ++i) {
      const COrv7FlightMissionControl::AreaRect& r = *pControl->GetAreaRect(i);
      const float w = r.fWidth * 0.5f, d = r.fDepth * 0.5f;
      const Vec2 c[4] = {project(Corner(r.fX, r.fZ, -w, -d, r.fAngle)), project(Corner(r.fX, r.fZ, -w, d, r.fAngle)),
                         project(Corner(r.fX, r.fZ, w, -d, r.fAngle)), project(Corner(r.fX, r.fZ, w, d, r.fAngle))};
      shape(c, 0);
    }
  } else if (pControl) {
    const float* b = pControl->m_afAreaBounds;
    const Vec2 c[4] = {project({b[0], b[1]}), project({b[0], b[3]}), project({b[2], b[1]}), project({b[2], b[3]})};
    shape(c, RS::kFrame);
  }
  const Vec2 quad[4] = {{0.0f, 0.0f}, {fSize, 0.0f}, {0.0f, fSize}, {fSize, fSize}};
  draw.Polygon(kHudPolyStrip, quad, 4, m_nMode == 0 ? RS::kShadeScope : RS::kShadeMap, 0x801, m_nLayer);
}

void COrv7HudRader::DrawEventArea(const SOrv7EventArea& area) {
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  if (!pPlayer) return;
  const uint32_t uColour = area.nKind == 1 ? 0x50FFFFFFu : (area.nKind == 2 ? 0x50FF0000u : 0x5000C8FFu);
  const float w = area.fWidth * 0.5f * m_fScopeScale, d = area.fDepth * 0.5f * m_fScopeScale;
  // The scope turns with the player, so the heading is taken off the area's own angle.
  const float phi = area.fAngle - RS::EngineHeading(pPlayer);
  const float c = std::cos(phi), s = std::sin(phi);
  const Vec2 at = WorldToRadar({area.fX, 0.0f, area.fZ, 1.0f});
  const Vec2 corners[4] = {{w, d}, {w, -d}, {-w, d}, {-w, -d}};
  Vec2 points[4];
  for (int32_t i = 0; i < 4; ++i) {
    const float x = corners[i].x, y = corners[i].y;
    // Screen y grows downwards, hence the negated term. With phi 0, w 10 and d 20, the first
    // corner lands 10 right of the centre and 20 above it.
    points[i] = {x * c - y * s + at.x, -(y * c + x * s) + at.y};
  }
  m_nLayer = 1;
  COrv7HudRaderDraw::Get().Polygon(kHudPolyStrip, points, 4, uColour, 1, m_nLayer);
}

void COrv7HudRader::DrawAsmPath(const COrv7AsmPath* pPath, const Vector4& start, int32_t nFollower) {
  if (!pPath || pPath->IsAllFlagged()) return;
  const int32_t nCount = pPath->GetEntryCount();
  if (nCount <= 0) return;
  uint32_t uColour = RS::kPath;
  if (const COrv7AsmPath::Entry* pCurrent = pPath->GetCurrentEntry()) {
    // Bit 0x80 wins when both bits are set.
    if (pCurrent->uFlags & 0x80u) {
      uColour = RS::kPath80;
    } else if (pCurrent->uFlags & 0x40u) {
      uColour = RS::kPath40;
    }
  }
  const bool bDash = m_nMode == 0 && m_nRangeLevel != 3;
  const COrv7HudParameter* pParam = HF::Parameter();
  // A step below 1 would never advance along the keys.
  const int32_t nStep = std::max(1, pParam ? pParam->m_nMarkerCount : 20);
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  Vec2 prev = WorldToRadar(start);
  int32_t nSegment = 0;
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again: -1 of 5 entries becomes 4. The early return above guarantees a divisor above
  // zero.
  const int32_t nFirst = ((pPath->GetProgress(nFollower) % nCount) + nCount) % nCount;
  for (int32_t i = nFirst; i < nCount; ++i) {
    const bool bLastEntry = i + 1 >= nCount || pPath->IsEntryFlagged(i + 1);
    const std::vector<Vector4>& keys = pPath->GetEntry(i)->keys;
    const int32_t nKeys = static_cast<int32_t>(keys.size());
    // Samples every nStep-th key and ends on the last. With a step of 20 and 50 keys, j takes 19,
    // 39 and 49, then 50 ends the loop. An entry with fewer keys than the step adds no segment;
    // prev carries over, so the next entry joins on without a gap.
    int32_t j = nStep - 1;
    while (j < nKeys) {
      bool bFinal = false;
      int32_t nNext;
      if (j == nKeys - 1) {
        nNext = nKeys;
        bFinal = bLastEntry;
      } else {
        nNext = std::min(j + nStep, nKeys - 1);
      }
      const Vec2 point = WorldToRadar(keys[static_cast<size_t>(j)]);
      float fArrow = bDash ? 0.5f : 0.0f;
      // At range level 2 every other segment loses its arrowhead. The segment count runs on across
      // entries, so the alternation does not restart.
      if (m_nRangeLevel == 2 && nSegment % 2 == 0) fArrow = 0.0f;
      // The end of the path gets an arrowhead at its tip whatever the dash setting.
      if (bFinal) {
        draw.Arrow(prev, point, uColour, 2, 1.0f, 8.0f, m_nLayer);
      } else if (fArrow != 0.0f) {
        draw.Arrow(prev, point, uColour, 2, fArrow, 8.0f, m_nLayer);
      } else {
        const Vec2 line[2] = {prev, point};
        draw.Lines(line, 2, uColour, 2, m_nLayer);
      }
      ++nSegment;
      prev = point;
      j = nNext;
    }
    if (bLastEntry) break;
  }
}

// The object must not be null. Inside the square the marker sits on the object unrotated; outside,
// ClampToSquareEdge moves the point and supplies an angle in radians, converted here to degrees.
void COrv7HudRader::DrawEdgeMarker(const COrv7ObjBase* pObject) {
  const float fSize = GetSize(), fHalf = fSize * 0.5f;
  Vec2 at = WorldToRadar(pObject->GetPosition());
  float fRotation = 0.0f;
  if (!(at.x >= 0.0f && at.x < fSize && at.y >= 0.0f && at.y < fSize)) {
    float fAngle = 0.0f;
    ORV::ClampToSquareEdge(&at, &fAngle, fHalf, fHalf);
    fRotation = fAngle * 57.295776f;
  }
  DrawBlip(201, 202, RS::kGreen, RS::kGreen, at, fRotation, 1.0f, 1.0f);
}

void COrv7HudRader::DrawRangeTicks(const Vec2& centre, float fRadius) {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  for (int32_t i = 0; i < 8; ++i) {
    // Steps of an eighth of a turn. Each tick is 2 pixels long and lies just inside the ring: for
    // radius 100 it spans 94 to 96. The ends are rotated about the origin first and moved to the
    // centre afterwards.
    const float fAngle = static_cast<float>(i) * 0.7853982f;
    const float s = std::sin(fAngle), c = std::cos(fAngle);
    Vec2 a = {fRadius - 4.0f, 0.0f}, b = {fRadius - 6.0f, 0.0f};
    ORV::RotateBySinCos(&a, s, c, true);
    ORV::RotateBySinCos(&b, s, c, true);
    const Vec2 line[2] = {{centre.x + a.x, centre.y + a.y}, {centre.x + b.x, centre.y + b.y}};
    draw.Lines(line, 2, RS::kRing, 2, m_nLayer);
  }
}
