/*
 * Projects world positions to the screen, clamps them to a frame and draws either a marker or an
 * edge arrow. Markers pass through PlaceMarker, Project and DrawMarker; both arrow methods use
 * PlaceEdgeArrow, whose point and angle decide the label offset and the rotation. The frame is
 * kept in virtual units and converted to pixels on each call, so a changed frame takes effect at
 * the next draw.
 */
#include "game/hud/HudFieldLocator.h"

#include "game/flight/HudPlacement.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "ui/HudRenderer.h"
#include "game/object/core/ObjBase.h"
#include "ui/TextDataList.h"

namespace {

using Vec2 = zylib::Vector2;
namespace HF = ORV::HudFlight;

constexpr float kDegrees = 57.2957795f;
constexpr float kFeetPerMetre = 3.28084f;
constexpr uint32_t kArrowObject = 180;
// Indexed by edge kind, so the order must follow the enum: right 175, top 172, left 174, bottom
// 173.
const uint32_t kMarkerObjects[4] = {175, 172, 174, 173};
// Label offsets by edge: right, top, left, bottom (virtual units).
const Vec2 kLabelOffsets[4] = {{-22.0f, -30.0f}, {-6.0f, 22.0f}, {22.0f, -30.0f}, {-10.0f, -56.0f}};

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

int32_t COrv7HudFieldLocator::Project(const zylib::Vector4& position, Vec2* pOut, int32_t* pnEdge,
                                      const Vec2& frameMin, const Vec2& frameMax) const {
  float fAngle = 0.0f;
  // A point inside takes kBottom whatever its angle, so only the return value tells it from one
  // pinned to the bottom edge.
  const int32_t bInside = EdgeClampWithAngle(pOut, &fAngle, position, frameMin, frameMax);
  *pnEdge = bInside ? kBottom : EdgeKindOfAngle(fAngle);
  return bInside;
}

void COrv7HudFieldLocator::DrawMarker(const Vec2& point, int32_t nEdge, float fDistance, const uint32_t* puColour,
                                      const char16_t* pszLabel) const {
  // A kind outside 0 to 3 falls back to bottom, which keeps the table lookup in bounds.
  const int32_t e = nEdge >= 0 && nEdge <= 3 ? nEdge : kBottom;
  const uint32_t uColour = puColour ? *puColour : HF::NormalColour();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  draw.Object(kMarkerObjects[e], point, uColour, 2, 1.2f, 0.0f, false);
  if (fDistance != 0.0f) {
    const float f = HF::UsesImperialUnits() ? fDistance * kFeetPerMetre : fDistance;
    // The number's element id is the marker's plus 4, so 175 pairs with 179. The cast drops the
    // fraction: 1000 becomes 3280.84 feet and is passed as 3280.
    draw.Number(static_cast<int32_t>(f), 0, 0, kMarkerObjects[e] + 4, point, uColour, 2, false);
  }
  if (pszLabel) draw.Text(pszLabel, 136, point, uColour, 2, false);
}

int32_t COrv7HudFieldLocator::PlaceMarker(const zylib::Vector4& position, float fDistance, const uint32_t* puColour,
                                          const char16_t* pszLabel, bool bHideInside, float fRaise) const {
  Vec2 at;
  int32_t nEdge = kBottom;
  const int32_t bInside =
      Project(position, &at, &nEdge, VirtualToScreenPoint(m_frameMin), VirtualToScreenPoint(m_frameMax));
  if (bInside && bHideInside) return 1;
  // The raise is in screen pixels, unscaled; pinned markers stay on their edge.
  if (bInside) at.y -= fRaise;
  DrawMarker(at, nEdge, fDistance, puColour, pszLabel);
  return bInside;
}

bool COrv7HudFieldLocator::PlaceEdgeArrow(const zylib::Vector4& position, Vec2* pOut, float* pfAngle) const {
  Vec2 at;
  float fAngle = 0.0f;
  // The whole screen is tested first: with the default frame, a point at virtual x 1230 lies past
  // the frame's 1184 yet gets no arrow, and the outputs stay untouched.
  if (EdgeClampWithAngle(&at, &fAngle, position, VirtualToScreenPoint({0.0f, 0.0f}),
                         VirtualToScreenPoint({1280.0f, 720.0f}))) {
    return false;
  }
  EdgeClampWithAngle(pOut, pfAngle, position, VirtualToScreenPoint(m_frameMin), VirtualToScreenPoint(m_frameMax));
  return true;
}

void COrv7HudFieldLocator::DrawObjectEdgeArrow(const ORV::COrv7ObjBase* pObj) const {
  if (!pObj || HF::IsDeadOrInactive(pObj) || pObj == HF::PlayerAircraft()) return;
  Vec2 at;
  float fAngle = 0.0f;
  if (!PlaceEdgeArrow(pObj->GetPosition(), &at, &fAngle)) return;
  const int32_t e = EdgeKindOfAngle(fAngle);
  const uint32_t uColour = HF::FriendlyColour();
  const uint32_t uStyle = e == kRight ? 140 : 139;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const float fLine = ScaleY(19.0f);
  const char16_t* pszName = HF::DisplayText(pObj->m_nNameId);
  const char16_t* pszSecond = HF::DisplayText(pObj->m_nSecondNameId);
  Vec2 line = Add(at, VirtualToScreenSize(kLabelOffsets[e]));
  // A lone name drops to the second row: at the right edge, -30 + 19 gives -11 virtual units. At
  // the top edge it stays at 22.
  if (!pszSecond && e != kTop) line.y += fLine;
  if (pszName) {
    draw.Text(pszName, uStyle, line, uColour, 2, false);
    line.y += fLine;
  } else if (e == kTop) {
    line.y -= fLine;
  }
  if (pszSecond) draw.Text(pszSecond, uStyle, line, uColour, 2, false);
  // The angle is in radians and the rotation in degrees: 0 gives -90.
  draw.Object(kArrowObject, at, uColour, 2, 1.0f, -(fAngle * kDegrees + 90.0f), false);
}

void COrv7HudFieldLocator::DrawPointEdgeArrow(const zylib::Vector4& position, uint32_t uTextId) const {
  Vec2 at;
  float fAngle = 0.0f;
  if (!PlaceEdgeArrow(position, &at, &fAngle)) return;
  const int32_t e = EdgeKindOfAngle(fAngle);
  const uint32_t uColour = HF::FriendlyColour();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  if (const char16_t* pszText = HF::DisplayText(static_cast<int32_t>(uTextId))) {
    Vec2 line = Add(at, VirtualToScreenSize(kLabelOffsets[e]));
    line.y += ScaleY(19.0f);
    draw.Text(pszText, e == kRight ? 140 : 139, line, uColour, 2, false);
  }
  draw.Object(kArrowObject, at, uColour, 2, 1.0f, -(fAngle * kDegrees + 90.0f), false);
}
