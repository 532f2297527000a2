// The heading-up scope: background, rings, compass, objects by side and kind, tracked weapons,
// cone radars, event areas and the mission-area boundary.
#include <cmath>

#include "core/math/Vector.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/RadarPoint.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRader.h"
#include "game/hud/HudRaderDraw.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjIterator.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjRadarRange.h"
#include "game/unit/UnitManager.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
using ORV::COrv7ObjBase;
namespace HF = ORV::HudFlight;
namespace RS = ORV::HudRaderShared;

constexpr int32_t kHeliPlayType = 3;

}  // namespace

// Draws back to front, and m_nLayer is set ahead of each group because calls such as DrawBlip take
// no layer argument. Without a player aircraft the scope stays empty, though the draw counter has
// moved and the target slot has been selected.
void COrv7HudRader::DrawScope() {
  ++m_nScopeDraws;
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  draw.SetTarget(kDrawSlot);
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  if (!pPlayer) return;
  const float fSize = s_aModes[0].fSize, fHalf = fSize * 0.5f;
  const Vec2 centre = {fHalf, fHalf};
  const float fSpan = m_afRanges[3] - m_afRanges[1];
  // Icons shrink as the range grows: factor 1 at m_afRanges[1], 0.85 halfway and 0.7 at
  // m_afRanges[3]. Equal ranges would divide by zero, so they give 1.
  const float fIcon = fSpan != 0.0f ? 1.0f - (m_fRange - m_afRanges[1]) / fSpan * 0.3f : 1.0f;
  const int32_t nPlayType = RS::CurrentPlayType();
  const bool bDfm = pPlayer->IsInDfm();

  m_nLayer = 0;
  const Vec2 quad[4] = {{0.0f, 0.0f}, {fSize, 0.0f}, {0.0f, fSize}, {fSize, fSize}};
  draw.Polygon(kHudPolyStrip, quad, 4, RS::kBackground, 2, m_nLayer);
  const Vec2 wedge[3] = {{30.0f, 1.0f}, centre, {fSize - 30.0f, 1.0f}};
  draw.Lines(wedge, 3, RS::kFrame, 2, m_nLayer);

  // Radius on the scope of the middle range: if m_afRanges[2] is half of m_fRange and fHalf is
  // 100, the ticks sit at 50.
  const float fTickRadius = std::floor(m_afRanges[2] / m_fRange * fHalf);
  // The fixed ring parts suit only a settled zoom, and the comparison has no tolerance, so
  // m_fRange must land exactly on m_fZoomTarget. While it moves, and always for play type 3,
  // circles are computed from the ranges instead.
  if (m_fRange == m_fZoomTarget && nPlayType != kHeliPlayType) {
    const Vec2 one = {1.0f, 1.0f};
    if (m_nRangeLevel <= 1) {
      draw.Part(214, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
    } else if (m_nRangeLevel == 2) {
      draw.Part(213, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
      draw.Part(214, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
      DrawRangeTicks(centre, fTickRadius);
    } else {
      draw.Part(211, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
      draw.Part(212, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
      DrawRangeTicks(centre, fTickRadius);
      draw.Part(214, centre, RS::kRing, 0.0f, one, nullptr, m_nLayer);
    }
  } else {
    // In DFM the loop starts at 0 and so adds the circle for m_afRanges[0]. The 2 taken off keeps
    // the circle of the current range just inside the scope's edge.
    for (int32_t i = bDfm ? 0 : 1; i <= 3; ++i) {
      const float r = std::floor(m_afRanges[i] / m_fRange * fHalf - 2.0f);
      if (i == 2) DrawRangeTicks(centre, r);
      draw.Circle(centre, r, RS::kFrame, 2, m_nLayer);
    }
  }

  float a = RS::ForwardAngle(pPlayer);
  if (pPlayer->GetCategory() == ORV::kObjCategoryHeli) a += pPlayer->GetGroundParamB();
  // The first mark starts 10 below the top edge, relative to the centre, and is turned by the
  // player's angle.
  Vec2 mark = {0.0f, 10.0f - fHalf};
  zylib::RotatePoint2D(&mark, a, true);
  const uint32_t aCompass[4] = {29, 28, 26, 27};
  for (int32_t i = 0; i < 4; ++i) {
    // The turn is cumulative, a quarter circle from the previous mark, so the order of aCompass
    // decides which part lands on which side.
    if (i > 0) zylib::RotatePoint2D(&mark, 1.5707964f, true);
    draw.Part(aCompass[i], {centre.x + mark.x, centre.y + mark.y}, RS::kFrame, 0.0f, {1.0f, 1.0f}, nullptr, m_nLayer);
  }

  m_nLayer = 2;
  DrawTrackedObjects();
  DrawBlip(181, 0, 0xFFFFFFFFu, 0, centre, 0.0f, 0.5f, 1.0f);

  if (ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager()) {
    const ORV::COrv7ObjIterator& it = pManager->GetIterator();
    ORV::COrv7ObjIteratorHandle cursor;
    const COrv7ObjBase* pTarget = pPlayer->GetTarget();
    // One pass serves the whole walk, so the letter count in its last field carries over from
    // object to object. A target id of -1 means no target.
    ScopePass pass = {pPlayer, HF::Parameter(), fIcon, pTarget ? pTarget->m_nObjId : -1, bDfm, 0};
    int32_t nWalked = 0;
    // The walk stops after kObjectWalk objects even if the iterator still returns more.
    for (COrv7ObjBase* pObj = it.Begin(cursor); pObj && nWalked < RS::kObjectWalk; pObj = it.Next(cursor), ++nWalked)
      DrawScopeObject(pass, pObj);
  }

  // DrawScopeObject leaves m_nLayer at whatever its last object needed, so it is set again here.
  m_nLayer = 0;
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) {
    for (int32_t i = 0; i < pArms->GetTrackedCount(); ++i) {
      ORV::COrv7Arms* pWeapon = pArms->GetTrackedArmsAt(i);
      if (!pWeapon) continue;
      // Angle relative to the scope's heading, negated and in degrees: a weapon whose angle is a
      // quarter turn above m_fHeading gets -90.
      const float fRotation = (RS::ForwardAngle(pWeapon) - m_fHeading) * -RS::kDegrees;
      const Vec2 at = WorldToRadar(pWeapon->GetPosition());
      draw.Part(209, at, 0xF5C8C8C8u, fRotation, {fIcon, fIcon}, nullptr, m_nLayer);
      draw.Part(210, at, 0xF5C8C8C8u, fRotation, {fIcon, fIcon}, nullptr, m_nLayer);
    }
  }

  m_nLayer = 0;
  DrawConeRadars(pPlayer->GetPosition().y);
  if (const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent()) {
    for (const SOrv7EventArea& area : pControl->GetEventAreaControl()) DrawEventArea(area);
  }
  m_nLayer = 2;
  DrawMissionArea();
  m_nLayer = 2;
  // The first corner is repeated as the fifth point to close the outline.
  const Vec2 frame[5] = {{1.5f, 1.5f}, {fSize - 1.5f, 1.5f}, {fSize - 1.5f, fSize - 1.5f}, {1.5f, fSize - 1.5f},
                         {1.5f, 1.5f}};
  draw.Lines(frame, 5, RS::kFrame, 1, m_nLayer);
}

// Filters the object, works out its place and colour, then picks a symbol by category, movement
// bits and display bits, mostly returning at the first match. The current target is skipped during
// every other 0.3 of the blink clock.
void COrv7HudRader::DrawScopeObject(ScopePass& pass, COrv7ObjBase* pObj) {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  COrv7ObjBase* pPlayer = pass.pPlayer;
  const float f = pass.fIconFactor;
  int32_t* pnLetters = &pass.nLetters;
  const float fHalf = s_aModes[0].fSize * 0.5f;
  if (!RS::IsActive(pObj)) return;
  const bool bAsmVisible = pObj->GetKind() == ORV::kObjKindAsmContainer && pass.bDfm;
  const uint32_t uDisplay = RS::DisplayFlags(pObj);
  if (!pObj->IsTargetable() && !(uDisplay & 0x80u) && !bAsmVisible) return;
  if (pObj->IsPlayer()) return;

  // No online member is being called yet, so only the current target blinks.
  if (pass.nTargetId >= 0 && pass.nTargetId == pObj->m_nObjId &&
      (static_cast<int32_t>(m_fBlinkClock * 3.3333333f) & 1))
    return;

  if (pObj->GetCategory() == ORV::kObjCategoryAlwaysOnRadar) {
    const ORV::SObjRadarRange* pRange = ORV::GetObjRadarRange(pObj);
    if (!pRange) return;
    const float d = RS::Distance3(pPlayer->GetPosition(), pRange->vReference);
    // The marker shows only from outside the radius: with a radius of 5000, nothing is drawn at
    // distance 4000 and the edge marker appears at 6000. A radius of 0 shows it at any distance.
    if (pRange->fRadius != 0.0f && pRange->fRadius > d) return;
    m_nLayer = 1;
    DrawEdgeMarker(pObj);
    return;
  }
  if (pObj->GetKind() == ORV::kObjKindAsmContainer) {
    m_nLayer = 1;
    // Container paths need the container and path records, which nothing builds yet.
    if (!pObj->IsTargetable()) return;
  }

  const Vector4& p = pObj->GetPosition();
  // Only the horizontal offset counts. It is turned into the scope's frame with the x and z parts
  // of the rotation rows, so height never moves a blip.
  const float dx = p.x - m_vPlayer.x, dz = p.z - m_vPlayer.z;
  const float vx = dx * m_rotation.row[0].x + dz * m_rotation.row[2].x;
  const float vz = dx * m_rotation.row[0].z + dz * m_rotation.row[2].z;
  const float fRange = m_fRange;
  // The first test is a cheap circle through the square's corners, the other two are the square
  // itself. With range 10, an offset of 9 on both axes gives 162 against 200 and is inside; 11 on
  // one axis is outside.
  const bool bOutside = dx * dx + dz * dz > 2.0f * fRange * fRange || std::fabs(vx) > fRange || std::fabs(vz) > fRange;

  const ORV::COrv7Unit* pUnit = ORV::COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId);
  const uint32_t uUnitFlags = pUnit ? pUnit->GetFlags() : 0u;
  const bool bHighlight = (uUnitFlags & RS::kUnitHighlight) != 0;
  const bool bFlagged = RS::IsFlagged(pObj);
  // Beyond the range only category 21 objects that are neither flagged nor highlighted are
  // dropped. The others go on, and their branch below decides whether they are pulled to the edge.
  const bool bKeep = bFlagged || bHighlight || pObj->GetCategory() != 21;
  if (bOutside && !bKeep) return;

  // Positive offsets go left and up from the centre: with fHalf 100 and scale 0.01, a vz of 5000
  // gives y 50.
  Vec2 at = {fHalf - vx * m_fScopeScale, fHalf - vz * m_fScopeScale};
  const COrv7HudParameter* pParam = pass.pParam;
  float fRotation = (RS::ForwardAngle(pObj) - m_fHeading) * -RS::kDegrees;
  // The fixed radar object is turned by its stored angle, already in degrees, instead of its
  // forward row.
  if (pParam && pParam->m_pFixedRadarObject == pObj)
    fRotation = m_fHeading * RS::kDegrees - pParam->m_fFixedRadarObjectAngle;

  uint32_t a = RS::kGreen, b = RS::kGreenFaint;
  const uint32_t uSide = RS::SideCode(pObj);
  // The order matters: a flagged object of the player's own side keeps the friend colours, and a
  // neutral one stays white.
  if (uSide == RS::SideCode(pPlayer)) {
    a = RS::kFriendA;
    b = RS::kFriendB;
  } else if (uSide == RS::kNeutralSide) {
    a = b = pParam ? pParam->m_uWhite : 0xC8FFFFFFu;
  } else if (bFlagged) {
    a = pParam ? pParam->m_auRadarColours[0] : RS::kRed;
    b = pParam ? pParam->m_auRadarColours[1] : 0x64FF0000u;
  }
  // Only the air symbols use this alpha; the surface symbols pass 1.
  const float fAlpha = RS::MarkerAlpha(pPlayer, pObj);

  if (pObj->GetKind() == ORV::kObjKindAsmContainer) {
    // The container's flags word is not built yet: the default colour.
    m_nLayer = 1;
    DrawBlip(203, 204, RS::kGreen, RS::kGreen, at, 0.0f, 1.0f, 1.0f);
    return;
  }
  if (uUnitFlags & RS::kUnitHidden) return;

  // Changes at itself, so a highlighted object outside the range also gets its later symbol on the
  // edge, even in branches that do not clamp.
  const auto clamp = [&]() {
    ORV::ClampToSquareEdge(&at, nullptr, fHalf, fHalf);
    m_nLayer = 2;
  };
  // The highlight is an extra marker: there is no return here, and the object's normal symbol
  // follows.
  if (bHighlight) {
    if (!bOutside) {
      DrawBlip(195, 196, a, b, at, fRotation, 1.0f, 1.0f);
    } else {
      clamp();
      DrawBlip(195, 196, a, b, at, 0.0f, 1.0f, 1.0f);
    }
  }
  if (pObj->GetCategory() == 21) {
    const uint32_t uA = bFlagged ? 199 : 197, uB = bFlagged ? 200 : 198;
    if (!bOutside) {
      DrawBlip(uA, uB, a, b, at, fRotation, 1.0f, 1.0f);
    } else {
      clamp();
      DrawBlip(uA, uB, a, b, at, 0.0f, 1.0f, 1.0f);
    }
    return;
  }
  const uint32_t uMove = RS::MovementFlags(pObj);
  // The air bit is tested first, so an object with both movement bits is drawn as air.
  if (uMove & 0x1u) {
    if (bFlagged) {
      // Snaps to the middle of a pixel: 57.8 becomes 57.5.
      at = {std::floor(at.x) + 0.5f, std::floor(at.y) + 0.5f};
      m_nLayer = 2;
      if (bOutside) {
        clamp();
        DrawBlip(185, 186, a, b, at, 0.0f, 0.7f, fAlpha);
      } else {
        DrawBlip(185, 186, a, b, at, fRotation, f, fAlpha);
      }
    } else {
      m_nLayer = 1;
      // Unflagged players and bots share the flagged symbol; other aircraft get 183 and 184.
      if (pObj->IsPlayerOrBot()) {
        DrawBlip(185, 186, a, b, at, fRotation, f, fAlpha);
      } else {
        DrawBlip(183, 184, a, b, at, fRotation, f, fAlpha);
      }
    }
    return;
  }
  if (!(uMove & 0x2u)) return;
  m_nLayer = bFlagged ? 1 : 0;
  const bool bNear = m_nRangeLevel <= 1;
  // The first matching bit wins, so display flags 0x30 draw the HQ symbol and never reach the 0x20
  // case.
  if (uDisplay & 0x10u) {
    if (bNear) draw.Text(u"HQ", {at.x - 9.0f, at.y - 12.0f}, a, 2, m_nLayer);
    DrawBlip(193, 194, a, b, at, fRotation, f, 1.0f);
  } else if (uDisplay & 0x440u) {
    DrawBlip(197, 198, a, b, at, fRotation, f, 1.0f);
    // Letters go out in walk order and the count moves only when one is drawn. The limit keeps the
    // index inside kLetters, so a fifth object gets its symbol without a letter.
    if (*pnLetters < 4 && bNear) {
      draw.Text(RS::kLetters[*pnLetters], {at.x - 5.0f, at.y - 12.0f}, a, 2, m_nLayer);
      ++*pnLetters;
    }
  } else if (uDisplay & 0x20u) {
    DrawBlip(199, 200, a, b, at, fRotation, f, 1.0f);
  } else if (uDisplay & 0x80u) {
    DrawBlip(197, 198, a, b, at, fRotation, f, 1.0f);
  } else if (bFlagged) {
    if (bOutside) {
      // Pulled to the edge at the smallest icon size, but unlike the air case it keeps its
      // rotation and layer.
      ORV::ClampToSquareEdge(&at, nullptr, fHalf, fHalf);
      DrawBlip(189, 190, a, b, at, fRotation, 0.7f, 1.0f);
    } else {
      DrawBlip(189, 190, a, b, at, fRotation, f, 1.0f);
    }
  } else {
    DrawBlip(187, 188, a, b, at, fRotation, f, 1.0f);
  }
}
