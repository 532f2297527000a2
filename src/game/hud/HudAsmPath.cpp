/*
 * Draws an ASM path in two ways: as markers along the tube the player is flying, and as a route of
 * arrowed lines from a given start point. Update notices the change into DFM and runs the clock,
 * and DrawTubeMarkers turns that clock into the position of the pulse. DrawRoute keeps no state of
 * its own and takes path, start point and colour from its caller. Both project world points with
 * ProjectToScreenClipped and draw markers or arrow ends only where it returns 1, while 0 still
 * gives a usable off-screen position and a negative result gives none.
 */
#include "game/hud/HudAsmPath.h"

#include <cmath>

#include "core/math/ScreenSize.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/ScreenClip.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/object/ObjPlayer.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;
using zylib::Vector4;

constexpr int32_t kLayer = 2;
constexpr int32_t kProjectMode = 2;
constexpr uint8_t kAttackLeg = 0x40;

// Coincident points give the zero vector instead of a division by zero, so a caller gets its own
// start point back when it adds the result.
Vector4 Unit3(const Vector4& from, const Vector4& to) {
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const float f = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (f <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {dx / f, dy / f, dz / f, 0.0f};
}

// The screen point E pixels from `from` towards the projection of the world point one unit from
// `fromWorld` towards `toWorld`; false when that point lies behind the camera.
bool TowardsEdge(const Vector2& from, const Vector4& fromWorld, const Vector4& toWorld, Vector2* pOut) {
  const Vector4 u = Unit3(fromWorld, toWorld);
  const Vector4 near = {fromWorld.x + u.x, fromWorld.y + u.y, fromWorld.z + u.z, 1.0f};
  Vector2 at;
  float fDepth = 0.0f;
  if (ProjectToScreenClipped(&at, &fDepth, near, kProjectMode, 0.0f, 0.0f) < 0) return false;
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // The reach is the screen diagonal plus 10 pixels, so from any on-screen start the end point
  // lies outside the screen. For 1280 by 720 that is about 1479 pixels. Callers then cut the line
  // back with ClipSegmentToScreen.
  const float e = std::sqrt(w * w + h * h) + 10.0f;
  const float dx = at.x - from.x, dy = at.y - from.y;
  const float f = std::sqrt(dx * dx + dy * dy);
  // Both points project to the same pixel when the direction is zero or runs straight along the
  // view, and then there is no screen direction to follow.
  if (f <= 0.0f) return false;
  *pOut = {from.x + e * dx / f, from.y + e * dy / f};
  return true;
}

}  // namespace

namespace ORV::HudAsm {

// pPlayer must not be null, while pDfm may be; without it only IsInDfm decides.
bool InDfm(COrv7ObjPlayer* pPlayer, const COrv7Obj_DfmPlayer* pDfm) {
  return pPlayer->IsInDfm() || (pDfm && (pDfm->m_uFlags & (0x20 | 0x40)) != 0);
}

// On failure *pOut is left untouched, so the caller has to test the result before reading it.
bool CopyGuideTube(COrv7Obj_FlightPathTube* pOut) {
  COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  const COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return false;
  *pOut = pDfm->m_asm.m_tube;
  return true;
}

}  // namespace ORV::HudAsm

COrv7HudAsmPath::~COrv7HudAsmPath() = default;

void COrv7HudAsmPath::Update(float fDelta) {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const int32_t bInDfm = ORV::HudAsm::InDfm(pPlayer, pPlayer->GetDfmPlayer()) ? 1 : 0;
  // The clock restarts only on the frame DFM begins, so the pulse sets off from the start of the
  // path each time. Outside DFM it stands still.
  if (bInDfm && !m_bWasInDfm) m_fTimer = 0.0f;
  m_bWasInDfm = bInDfm;
  if (bInDfm) m_fTimer += fDelta;
}

void COrv7HudAsmPath::Draw() {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  if (ORV::HudAsm::InDfm(pPlayer, pDfm)) DrawTubeMarkers(pDfm->m_pAsmPath);
}

void COrv7HudAsmPath::DrawTubeMarkers(const COrv7AsmPath* pPath) {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  const COrv7HudParameter* pParam = HF::Parameter();
  if (!pPath || !pPlayer || !pParam) return;
  COrv7HudFlightDraw& d = COrv7HudFlightDraw::Get();
  const float r = pParam->m_fAsmMarkerDistance;
  const float r2 = r * r;
  // The phase moves 100 keys per second and wraps at 150, so the pattern repeats every 1.5
  // seconds.
  const int64_t nPhase = static_cast<int64_t>(m_fTimer * 100.0f) % 150;
  const uint32_t uPulse = HF::NormalColour();
  // Markers are forced to full alpha, while the pulse keeps the alpha that NormalColour returns.
  const uint32_t uMarker = (uPulse & 0x00FFFFFFu) | 0xFF000000u;
  const Vector4& self = pPlayer->GetPosition();
  int64_t k = 0;
  for (int32_t nIndex : pPath->m_anProgress) {
    const COrv7AsmPath::Entry* pEntry = pPath->GetEntry(nIndex);
    if (!pEntry) continue;
    const bool bAttack = (pEntry->uFlags & kAttackLeg) != 0;
    for (size_t i = 0; i < pEntry->keys.size(); ++i) {
      // Keys are numbered from 1 across all listed entries and before the distance test, so the
      // pulse and the odd-even choice stay fixed to a key while the aircraft moves.
      ++k;
      const Vector4& centre = pEntry->keys[i];
      // Lights a band of about 20 keys in every 150. At 0.5 seconds the phase is 50, so keys 51 to
      // 69 are lit, then 200 to 219.
      const bool bPulse = k > nPhase && (k - nPhase) % 150 < 20;
      const float dx = centre.x - self.x, dz = centre.z - self.z;
      const float q = dx * dx + dz * dz;
      // Distance is measured in the horizontal plane only. Skipping on equality also means a
      // marker distance of zero draws nothing and never reaches the division by r2.
      if (q >= r2) continue;
      // Side markers shrink with the square of the distance: at half the marker distance the scale
      // is 0.75, and at the limit it nears 0.
      const float s = 1.0f - q / r2;
      Vector2 at;
      float fDepth = 0.0f;
      // Side markers appear on odd keys only. The side lists may be shorter than the key list, so
      // each index is checked separately.
      if (k % 2 == 1) {
        const Vector4* sides[2] = {i < pEntry->sideB.size() ? &pEntry->sideB[i] : nullptr,
                                   i < pEntry->sideA.size() ? &pEntry->sideA[i] : nullptr};
        for (const Vector4* pSide : sides) {
          if (pSide && ProjectToScreenClipped(&at, &fDepth, *pSide, kProjectMode, 0.0f, 0.0f) == 1)
            d.Object(kSideMarker, at, uMarker, kLayer, s, 0.0f, false);
        }
      }
      // Attack-leg entries show side markers but no centre line and no pulse.
      if (bAttack) continue;
      if (ProjectToScreenClipped(&at, &fDepth, centre, kProjectMode, 0.0f, 0.0f) == 1) {
        d.Object(kCentreMarker, at, uMarker, kLayer, 1.0f, 0.0f, false);
        if (bPulse) d.Object(kPulseMarker, at, uPulse, kLayer, 1.5f, 0.0f, false);
      }
    }
  }
}

void COrv7HudAsmPath::DrawRoute(const COrv7AsmPath* pPath, const Vector4& start, int32_t nStart,
                                uint32_t uColour, int32_t /*nMode*/) {
  if (!pPath || pPath->IsAllFlagged()) return;
  const COrv7HudParameter* pParam = HF::Parameter();
  const int32_t nStep = pParam ? pParam->m_nMarkerCount : 20;
  const int32_t c = pPath->GetEntryCount();
  if (nStep <= 0 || c <= 0 || nStart < 0 || static_cast<size_t>(nStart) >= pPath->m_anProgress.size()) return;
  const int32_t nListed = pPath->m_anProgress[static_cast<size_t>(nStart)];
  if (nListed < 0) return;
  // The listed index may exceed the entry count and is wrapped into it: 7 with 5 entries starts at
  // entry 2.
  const int32_t nFirst = nListed % c;
  COrv7HudFlightDraw& d = COrv7HudFlightDraw::Get();
  const float fWing = ScaleUniform(8.0f);

  Vector2 prev;
  float fDepth = 0.0f;
  int32_t v = ProjectToScreenClipped(&prev, &fDepth, start, kProjectMode, 0.0f, 0.0f);
  Vector4 prevWorld = start;
  for (int32_t e = nFirst; e < c; ++e) {
    const COrv7AsmPath::Entry* pEntry = pPath->GetEntry(e);
    const bool bLast = e + 1 >= c || pPath->IsEntryFlagged(e + 1);
    const int32_t nCount = static_cast<int32_t>(pEntry->keys.size());
    // An entry with fewer keys than the step adds no point, and the next line then runs on from
    // the last point kept.
    if (nCount >= nStep) {
      // Takes every nStep-th key and always the last one. With 50 keys and a step of 20 the
      // indices are 19, 39 and 49, the final 59 being clamped. The exit test at the bottom relies
      // on that clamp.
      for (int32_t i = nStep - 1;; i += nStep) {
        if (i > nCount - 1) i = nCount - 1;
        const Vector4& curWorld = pEntry->keys[static_cast<size_t>(i)];
        const bool bFinal = bLast && i == nCount - 1;
        const float fFraction = bFinal ? 1.0f : 0.5f;
        Vector2 cur = {0.0f, 0.0f};
        const int32_t u = ProjectToScreenClipped(&cur, &fDepth, curWorld, kProjectMode, 0.0f, 0.0f);
        if (v == 1 && u == 1) {
          const Vector2 pts[2] = {prev, cur};
          d.ArrowLines(pts, 2, uColour, kLayer, fFraction, fWing);
        } else if (v == 1) {
          // The line leaves the screen. Its end is found from the world direction rather than from
          // cur, because the projection of a point behind the camera cannot be used.
          Vector2 a = prev, b;
          if (TowardsEdge(prev, prevWorld, curWorld, &b) && ClipSegmentToScreen(&a, &b)) {
            const Vector2 pts[2] = {a, b};
            d.ArrowLines(pts, 2, uColour, kLayer, fFraction, fWing);
            // The next line starts at the screen edge if its end is off-screen too.
            cur = b;
          }
        } else if (u == 1) {
          Vector2 a, b = cur;
          if (TowardsEdge(cur, curWorld, prevWorld, &a) && ClipSegmentToScreen(&a, &b)) {
            const Vector2 pts[2] = {a, b};
            d.ArrowLines(pts, 2, uColour, kLayer, fFraction, fWing);
          }
        } else if (v == 0 && u == 0) {
          // Neither end is visible but the line may still cross the screen; it is drawn plain,
          // without an arrow. A pair with one end behind the camera and no visible end draws
          // nothing.
          Vector2 a = prev, b = cur;
          if (ClipSegmentToScreen(&a, &b)) {
            const Vector2 pts[2] = {a, b};
            d.Lines(pts, 2, uColour, kLayer, false, false);
          }
        }
        prev = cur;
        v = u;
        prevWorld = curWorld;
        if (i == nCount - 1) break;
      }
    }
    // The route stops before the first flagged entry that follows, not only at the end of the
    // path.
    if (bLast) break;
  }
}
