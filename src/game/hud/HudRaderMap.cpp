// The north-fixed map: image or fill, the lettered grid, one marker per unit, the own marker,
// cone radars, event-area icons, respawn points and the mission-area boundary.
#include <cmath>

#include "core/math/Vector.h"
#include "game/flight/RadarPoint.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRader.h"
#include "game/hud/HudRaderDraw.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GameStateRecord.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjRadarRange.h"
#include "game/unit/UnitManager.h"
#include "online/RespawnControl.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
using ORV::COrv7ObjBase;
namespace HF = ORV::HudFlight;
namespace RS = ORV::HudRaderShared;

constexpr uint32_t kLobbyOverlay = 0x20000u;
constexpr float kPi = 3.14159265f;

// Picks a cell count from the share of the radar square that the area covers. With a 300 pixel
// square, 40 pixels (0.13) give 1 cell, 150 (0.5) give 4 and 200 (0.67) give 8. The line buffer in
// DrawGrid is sized for the maximum of 8, so a larger result here needs a larger buffer there.
int32_t GridCount(float fExtent, float fSize) {
  const float r = fExtent / fSize;
  if (r < 1.0f / 6.0f) return 1;
  return r > 0.6f ? 8 : 4;
}

}  // namespace

void COrv7HudRader::DrawMap() {
  ++m_nMapDraws;
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  draw.SetTarget(kDrawSlot);
  m_nLayer = 0;
  const float fSize = GetSize(), fHalf = fSize * 0.5f;
  const Vec2 centre = {fHalf, fHalf};
  Vec2 image;
  // The zero tests protect the divisions below, which stretch the image to the square: a 256 pixel
  // image on a 512 pixel square gets scale 2.
  if (draw.SpriteSize(350, &image) && image.x != 0.0f && image.y != 0.0f) {
    draw.SpriteItem(350, centre, 0xDCFFFFFFu, {fSize / image.x, fSize / image.y}, 2, m_nLayer);
  } else {
    // Strip order runs in a zigzag: top left, top right, bottom left, bottom right. Going round
    // the perimeter instead would leave part of the square unfilled.
    const Vec2 quad[4] = {{0.0f, 0.0f}, {fSize, 0.0f}, {0.0f, fSize}, {fSize, fSize}};
    draw.Polygon(kHudPolyStrip, quad, 4, 0x80000000u, 2, m_nLayer);
  }
  // Must run before DrawGridLabels, which reads the origin, cell size and counts stored here. It
  // comes ahead of the player test, so the background and grid appear even when there is no player
  // aircraft.
  DrawGrid();

  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  if (!pPlayer) return;
  m_nLayer = 2;
  DrawTrackedObjects();

  const ORV::COrv7UnitIterator& units = ORV::COrv7UnitManager::GetInstance().GetIterator();
  ORV::COrv7UnitIteratorHandle cursor;
  // The letter counters live for one walk over the units, so lettering restarts with each draw and
  // follows the iterator's order.
  int32_t nLetters7 = 0, nLetters6 = 0, nWalked = 0;
  for (ORV::COrv7Unit* pUnit = units.First(cursor); pUnit && nWalked < RS::kUnitWalk;
       pUnit = units.Next(cursor), ++nWalked) {
    if (COrv7ObjBase* pObj = pUnit->GetMemberObj(0)) DrawMapUnit(pPlayer, pObj, pUnit->GetFlags(), &nLetters7, &nLetters6);
  }

  if (!pPlayer->m_life.IsDead() && RS::IsActive(pPlayer)) {
    m_nLayer = 2;
    // The forward angle is mirrored around half a turn and converted to degrees: 0 becomes 180 and
    // pi becomes 0. DrawMapUnit uses the same formula, so own and other markers turn alike.
    const float fRotation = (kPi - RS::ForwardAngle(pPlayer)) * RS::kDegrees;
    DrawBlip(181, 182, 0xFFFFFFFFu, 0x64FFFFFFu, WorldToRadar(m_vPlayer), fRotation, 0.8f, 1.0f);
  }

  m_nLayer = 0;
  DrawConeRadars(pPlayer->GetPosition().y);
  m_nLayer = 1;
  if (const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent()) {
    // The map shows an area as a fixed-size icon at its centre; DrawEventArea is the one that
    // draws its real width, depth and angle.
    for (const SOrv7EventArea& area : pControl->GetEventAreaControl()) {
      const uint32_t c = area.nKind == 1 ? 0x50FFFFFFu : (area.nKind == 2 ? 0x50FF0000u : 0x5000C8FFu);
      draw.Part(205, WorldToRadar({area.fX, 0.0f, area.fZ, 1.0f}), c, 0.0f, {1.0f, 1.0f}, nullptr, m_nLayer);
    }
  }
  m_nLayer = 2;
  const COrv7HudParameter* pParam = HF::Parameter();
  if (m_nForceReason == 2 && pParam && pParam->TestFlag(kLobbyOverlay)) DrawRespawnPoints();
  m_nLayer = 2;
  DrawMissionArea();
  DrawGridLabels();
  m_nLayer = 2;
  // The first corner is repeated to close the polyline. The 1.5 pixel inset keeps the line inside
  // the square.
  const Vec2 frame[5] = {{1.5f, 1.5f}, {fSize - 1.5f, 1.5f}, {fSize - 1.5f, fSize - 1.5f}, {1.5f, fSize - 1.5f},
                         {1.5f, 1.5f}};
  draw.Lines(frame, 5, RS::kFrame, 2, m_nLayer);
}

// Filters the unit, chooses its colours, then draws the marker of the first matching case and
// returns. The order of the cases is therefore their priority. The two letter counters belong to
// the caller and advance only when a letter is drawn.
void COrv7HudRader::DrawMapUnit(COrv7ObjBase* pPlayer, COrv7ObjBase* pObj, uint32_t uUnitFlags, int32_t* pnLetters7,
                                int32_t* pnLetters6) {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  const uint32_t uDisplay = RS::DisplayFlags(pObj);
  // Display bits 0x10 and 0x80 keep an object on the map even when it is inactive; the targetable
  // test below honours the same bits.
  if (!RS::IsActive(pObj) && !(uDisplay & 0x90u)) return;
  if (pObj->IsPlayer()) return;
  const bool bAsmVisible = pObj->GetKind() == ORV::kObjKindAsmContainer && pPlayer->IsInDfm();
  if (!pObj->IsTargetable() && !(uDisplay & 0x90u) && !bAsmVisible) return;
  if (uUnitFlags & RS::kUnitHidden) return;
  // Container paths need the container and path records, which nothing builds yet.
  if (pObj->GetKind() == ORV::kObjKindAsmContainer && !pObj->IsTargetable()) return;
  const bool bHighlight = (uUnitFlags & RS::kUnitHighlight) != 0;
  const Vec2 at = WorldToRadar(pObj->GetPosition());
  const COrv7HudParameter* pParam = HF::Parameter();
  float fRotation = (kPi - RS::ForwardAngle(pObj)) * RS::kDegrees;
  // The parameter's angle replaces the computed one for this single object and is already in
  // degrees.
  if (pParam && pParam->m_pFixedRadarObject == pObj) fRotation = pParam->m_fFixedRadarObjectAngle;

  const bool bFlagged = RS::IsFlagged(pObj);
  uint32_t a = RS::kGreen, b = RS::kGreenFaint;
  const uint32_t uSide = RS::SideCode(pObj);
  // Side is tested before the flag, so a flagged object on the player's side or the neutral side
  // keeps its side's colours. Red is left for flagged objects of other sides, and green for the
  // rest.
  if (uSide == RS::SideCode(pPlayer)) {
    a = RS::kFriendA;
    b = RS::kFriendB;
  } else if (uSide == RS::kNeutralSide) {
    a = 0xC8FFFFFFu;
    b = 0x64FFFFFFu;
  } else if (bFlagged) {
    a = RS::kRed;
    b = RS::kRedFaint;
  }
  const float fAlpha = RS::MarkerAlpha(pPlayer, pObj);

  if (pObj->GetKind() == ORV::kObjKindAsmContainer) {
    m_nLayer = 1;
    DrawBlip(203, 204, a, b, at, 0.0f, 1.0f, 1.0f);
    return;
  }
  if (bHighlight) DrawBlip(195, 196, a, b, at, fRotation, 1.0f, 1.0f);
  if (pObj->GetCategory() == ORV::kObjCategoryAlwaysOnRadar) {
    const ORV::SObjRadarRange* pRange = ORV::GetObjRadarRange(pObj);
    if (!pRange) return;
    const float d = RS::Distance3(pPlayer->GetPosition(), pRange->vReference);
    // The marker is hidden while the player is nearer to the reference point than the radius. With
    // radius 5000, a distance of 3000 draws nothing and 7000 draws the marker. A radius of zero
    // turns this test off.
    if (pRange->fRadius != 0.0f && pRange->fRadius > d) return;
    m_nLayer = 1;
    DrawBlip(201, 202, a, b, at, 0.0f, 1.0f, 1.0f);
    return;
  }
  if (pObj->GetCategory() == 21) {
    m_nLayer = 1;
    DrawBlip(193, 194, a, b, at, 0.0f, 1.5f, 1.0f);
    return;
  }
  const uint32_t uMove = RS::MovementFlags(pObj);
  if (uMove & 0x1u) {
    m_nLayer = 2;
    DrawBlip(183, 184, a, b, at, fRotation, 1.0f, fAlpha);
    return;
  }
  if (!(uMove & 0x2u)) return;
  // Flagged units go one layer higher than unflagged ones.
  m_nLayer = bFlagged ? 1 : 0;
  if (uDisplay & 0x10u) {
    draw.Text(u"HQ", {at.x - 9.0f, at.y - 12.0f}, a, 2, m_nLayer);
    DrawBlip(193, 194, a, b, at, fRotation, 1.0f, 1.0f);
  } else if (uDisplay & 0x20u) {
    DrawBlip(191, 192, a, b, at, fRotation, 1.0f, 1.0f);
  } else if (uDisplay & 0x80u) {
    // The first three units of this case get a letter; later ones still get the icon. The 0x440
    // case has its own counter with a limit of four, so both series start at the first entry of
    // the same table.
    if (*pnLetters7 < 3) {
      draw.Text(RS::kLetters[*pnLetters7], {at.x - 5.0f, at.y - 12.0f}, a, 2, m_nLayer);
      ++*pnLetters7;
    }
    DrawBlip(197, 198, a, b, at, fRotation, 1.0f, 1.0f);
  } else if (uDisplay & 0x440u) {
    if (*pnLetters6 < 4) {
      draw.Text(RS::kLetters[*pnLetters6], {at.x - 5.0f, at.y - 12.0f}, a, 2, m_nLayer);
      ++*pnLetters6;
    }
    DrawBlip(197, 198, a, b, at, fRotation, 1.0f, 1.0f);
  } else {
    const float s = COrv7PlayMode::IsOnline() ? 0.4f : 1.0f;
    DrawBlip(187, 188, a, b, at, fRotation, s, 1.0f);
  }
}

void COrv7HudRader::DrawGrid() {
  const float fSize = GetSize();
  float x0, y0, x1, y1;
  const auto project = [&](float x, float z) {
    Vec2 p = WorldToRadar({x, 0.0f, z, 1.0f});
    ORV::FloorPoint(&p);
    return p;
  };
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  if (pControl && pControl->GetAreaRectCount() > 0) {
    const COrv7FlightMissionControl::AreaRect& r = *pControl->GetAreaRect(0);
    // The box starts inverted so that the first projected corner replaces all four limits.
    x0 = y0 = 99999.0f;
    x1 = y1 = -99999.0f;
    const float w = r.fWidth * 0.5f, d = r.fDepth * 0.5f;
    const float c = std::cos(r.fAngle), s = std::sin(r.fAngle);
    const float offsets[4][2] = {{-w, -d}, {-w, d}, {w, -d}, {w, d}};
    for (const auto& o : offsets) {
      // Rotates the corner offset about the area's centre. At angle 0 the corners lie at X ± w and
      // Z ± d; at a quarter turn (-w, -d) becomes (-d, w), so width and depth swap. The grid then
      // covers the upright box around the rotated corners.
      const Vec2 p = project(r.fX + o[0] * c + o[1] * s, r.fZ - o[0] * s + o[1] * c);
      x0 = std::fmin(x0, p.x);
      y0 = std::fmin(y0, p.y);
      x1 = std::fmax(x1, p.x);
      y1 = std::fmax(y1, p.y);
    }
  } else if (pControl) {
    const float* b = pControl->m_afAreaBounds;
    const Vec2 lo = project(b[0], b[1]), hi = project(b[2], b[3]);
    x0 = lo.x;
    y0 = lo.y;
    x1 = hi.x;
    y1 = hi.y;
  } else {
    // Zero counts make DrawGridLabels draw nothing instead of reusing the previous area's cells.
    m_anGridCount[0] = m_anGridCount[1] = 0;
    return;
  }
  // The grid is inset by one pixel on each side, so an area two pixels wide or less ends up
  // without width and is dropped below.
  x0 += 1.0f;
  y0 += 1.0f;
  x1 -= 1.0f;
  y1 -= 1.0f;
  const float w = x1 - x0, h = y1 - y0;
  m_afGridOrigin[0] = x0;
  m_afGridOrigin[1] = y0;
  // An area without width or depth has no cells to draw or label.
  if (!(w > 0.0f) || !(h > 0.0f)) {
    m_afGridCell[0] = m_afGridCell[1] = 0.0f;
    m_anGridCount[0] = m_anGridCount[1] = 0;
    return;
  }
  const int32_t nColumns = GridCount(w, fSize), nRows = GridCount(h, fSize);
  const float cw = w / static_cast<float>(nColumns), ch = h / static_cast<float>(nRows);
  m_afGridCell[0] = cw;
  m_afGridCell[1] = ch;
  m_anGridCount[0] = nColumns;
  m_anGridCount[1] = nRows;
  // Holds up to 9 column lines and 9 row lines of two points each, 36 in all. The loops run to the
  // count inclusive to add the closing line: 8 columns and 4 rows fill 28 points.
  Vec2 lines[2 * (8 + 1) * 2];
  int32_t n = 0;
  for (int32_t i = 0; i <= nColumns; ++i) {
    const float x = x0 + cw * static_cast<float>(i) - 0.5f;
    lines[n++] = {x, y0 - 0.5f};
    lines[n++] = {x, y0 + h - 0.5f};
  }
  for (int32_t j = 0; j <= nRows; ++j) {
    const float y = y0 + ch * static_cast<float>(j) - 0.5f;
    lines[n++] = {x0 - 0.5f, y};
    lines[n++] = {x0 + w - 0.5f, y};
  }
  COrv7HudRaderDraw::Get().Polygon(kHudPolyLineList, lines, n, RS::kGrid, 1, m_nLayer);
}

void COrv7HudRader::DrawGridLabels() {
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  const float x0 = m_afGridOrigin[0], y0 = m_afGridOrigin[1], cw = m_afGridCell[0], ch = m_afGridCell[1];
  char16_t text[2] = {0, 0};
  for (int32_t i = 0; i < m_anGridCount[0]; ++i) {
    // Columns are lettered from A and rows numbered from 1. One character is enough because
    // GridCount returns at most 8; text[1] stays zero as the terminator.
    text[0] = static_cast<char16_t>(65 + i);
    draw.Text(text, {x0 + cw * static_cast<float>(i) + cw * 0.5f - 5.0f, y0 - 10.0f - 12.0f}, RS::kGridLabel, 1,
              m_nLayer);
  }
  for (int32_t j = 0; j < m_anGridCount[1]; ++j) {
    text[0] = static_cast<char16_t>(49 + j);
    draw.Text(text, {x0 - 10.0f - 5.0f, y0 + ch * static_cast<float>(j) + ch * 0.5f - 12.0f}, RS::kGridLabel, 1,
              m_nLayer);
  }
}

void COrv7HudRader::DrawRespawnPoints() {
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  if (!pPlayer) return;
  m_nLayer = 2;
  // Under game rule 2 the points of every team are shown; otherwise just those of the player's
  // side.
  const bool bAll = ORV::GetGameStateRecord().nGameRule == 2;
  const COrv7HudParameter* pParam = HF::Parameter();
  // Compared with the loop index below, so it selects a point by position in the list. Without a
  // parameter object the first point is selected.
  const int32_t nSelected = pParam ? pParam->m_nOnlineObjectId : 0;
  for (int32_t i = 0; i < COrv7RespawnControl::GetRespawnPointCount(); ++i) {
    const SOrv7SpawnPoint* p = COrv7RespawnControl::GetRespawnPoint(i);
    if (!bAll && static_cast<uint32_t>(p->nTeam) != RS::SideCode(pPlayer)) continue;
    const Vec2 at = WorldToRadar({p->fX, 0.0f, p->fZ, 1.0f});
    DrawBlip(236, 237, RS::kFriendA, RS::kFriendB, at, 0.0f, 1.0f, 1.0f);
    if (i != nSelected) continue;
    // Pulses between 0 and 100 with a period of 2 on the blink clock: invisible at 0, alpha 100 at
    // 1, invisible again at 2.
    float fAlpha = std::fabs(std::sin(m_fBlinkClock * kPi * 0.5f)) * 100.0f;
    fAlpha = fAlpha < 0.0f ? 0.0f : (fAlpha > 255.0f ? 255.0f : fAlpha);
    DrawBlip(238, 239, RS::kGreen, (static_cast<uint32_t>(fAlpha) << 24) | 0x00FF00u, at, 0.0f, 1.0f, 1.0f);
  }
}
