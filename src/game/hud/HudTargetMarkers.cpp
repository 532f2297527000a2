// The container's per-frame DFM cue and part points, the markers over the objects of the scene and
// the labels over hostile missiles and bombs.
#include <cmath>
#include <cstdio>

#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraMath.h"
#include "game/flight/HudPlacement.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudContainer.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLabelText.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/core/ObjIterator.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/unit/UnitManager.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "save/progression/SkillDataBase.h"
#include "ui/UIManager.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
using ORV::COrv7ObjBase;
namespace HF = ORV::HudFlight;
namespace HL = ORV::HudLabel;

constexpr uint32_t kFlagDfmCueForced = 0x00800000u;
// Compared with m_nSide cast to unsigned, because the value lies above the signed 32-bit range.
constexpr uint32_t kNeutralTeam = 0x80000000u;
// Upper bound on one walk through the objects. Skipped objects count too, since the counter rises
// in the loop header.
constexpr int32_t kObjectWalk = 2048;
constexpr float kFeetPerMetre = 3.28084f;
// Per-axis threshold under which two positions count as the same point in Distance.
constexpr float kTiny = 1.0f / 65536.0f;
// The shared DFM reach (1000) plus 700: an ASM container's target box turns alert inside it.
constexpr float kContainerAlertDistance = 1000.0f + 700.0f;
// The square of 3000, since the missile test compares squared distances; the bomb test below uses
// the plain value.
constexpr float kThreatRangeSquared = 9000000.0f;
constexpr float kBombRange = 3000.0f;
// A peer's name is cut to 16 characters and the zero; a call-sign to 32.
constexpr size_t kNameField = 17;
constexpr size_t kCallSignChars = 32;

// Marker flag words: A display bits (0x80, 0x20, 0x10 named, 0x1 icon flag), B target class (0x80
// class A, 0x2 class B, 0x10000 marked), C the icon word (0x8).
uint32_t MarkerFlags(const COrv7ObjBase* p) { return p->m_auMarkerFlags[0]; }
uint32_t ClassFlags(const COrv7ObjBase* p) { return p->m_auMarkerFlags[1]; }
uint32_t IconWord(const COrv7ObjBase* p) { return p->m_auMarkerFlags[2]; }
// Any one of these bits is enough: users test the result against zero, not against the whole mask.
constexpr uint32_t kNamedFlags = 0x80u | 0x20u | 0x10u;

// Two offsets from a marker's screen point in virtual pixels: a places the small icons, b the
// distance number and the name texts.
struct SLabelRow {
  Vec2 a, b;
};
// Indexed by r in DrawTargetMarkers. With row 1 the icons sit 4 left and 1 down from the marker
// and the texts 6 to its right, before scaling to the screen.
constexpr SLabelRow kLabelRows[9] = {
    {{0.0f, 0.0f}, {0.0f, 0.0f}},     {{-4.0f, 1.0f}, {6.0f, 0.0f}},    {{-4.0f, 2.0f}, {6.0f, 0.0f}},
    {{-10.0f, -5.0f}, {10.0f, 0.0f}}, {{-14.0f, -5.0f}, {14.0f, 0.0f}}, {{-20.0f, -23.0f}, {20.0f, -12.0f}},
    {{-14.0f, -5.0f}, {20.0f, -12.0f}}, {{-22.0f, -5.0f}, {22.0f, 0.0f}}, {{-26.0f, -5.0f}, {26.0f, 0.0f}},
};

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
// Scales a virtual offset to real pixels, so labels keep their place beside a marker at any
// resolution.
Vec2 Pixels(float x, float y) { return VirtualToScreenSize({x, y}); }

// Uses x, y and z and ignores w. Points that differ by less than kTiny on all three axes give
// exactly 0.
float Distance(const Vector4& a, const Vector4& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  if (std::fabs(x) < kTiny && std::fabs(y) < kTiny && std::fabs(z) < kTiny) return 0.0f;
  return std::sqrt(x * x + y * y + z * z);
}

// Replaces the top byte and keeps the colour bits. The alpha is masked to 8 bits, so 255 is the
// highest usable value and 256 would wrap to 0.
uint32_t WithAlpha(uint32_t uColour, int32_t nAlpha) {
  return (uColour & 0x00FFFFFFu) | (static_cast<uint32_t>(nAlpha & 0xFF) << 24);
}

// The value -1 stands for no selected slot, so comparisons with real weapon types fail without a
// separate null test.
int32_t SelectedKind(const ORV::COrv7ObjPlayer* pPlayer) {
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  return pSlot ? pSlot->m_nWeaponType : -1;
}

// The object the camera manager's watched camera follows, null without one.
const COrv7ObjBase* WatchedObject() {
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  const COrv7Camera* pCamera = pCameras ? pCameras->m_pWatchedCamera : nullptr;
  return pCamera ? pCamera->GetFollowedObject() : nullptr;
}

// A peer's UTF-8 name read inside its field, decoded and cut to the name field.
void PeerName(const SOrv7OnlinePlayerRecord& record, char16_t* pOut) {
  HL::DecodeName(record.acName, sizeof(record.acName), pOut, kNameField);
}

// "<<call-sign>>", under rule 2 followed by a space, the rank in two columns and its suffix.
// Texts are composed from parameters; the buffer holds at least 64 characters.
void MarkerCallSignLine(const SOrv7OnlinePlayerRecord& record, int32_t nRule, int32_t nRank, char16_t* pOut,
                        size_t nOut) {
  // Ends the output first, so the early return below leaves an empty string and not old buffer
  // contents. This needs nOut to be at least 1.
  pOut[0] = 0;
  char16_t aText[kCallSignChars] = {};
  COrv7UIManager::GetInstance().GetNumberedText(record.nCallSign, aText, sizeof(aText), record.nCallSignIndex, 0);
  if (!HL::FramePlayerName(aText, kCallSignChars, pOut, nOut)) return;
  if (nRule != 2) return;
  size_t n = HL::BoundedLength(pOut, nOut);
  char acRank[16];
  // The width of 2 keeps the ranks aligned: rank 7 gives two spaces and the digit, rank 12 one
  // space and both digits.
  std::snprintf(acRank, sizeof(acRank), " %2d", nRank);
  // The test n + 1 < nOut leaves room for the closing zero, so a long line is cut and still ends
  // properly.
  for (const char* p = acRank; *p && n + 1 < nOut; ++p) pOut[n++] = static_cast<char16_t>(*p);
  for (const char16_t* p = HL::RankSuffix(nRank); *p && n + 1 < nOut; ++p) pOut[n++] = *p;
  pOut[n] = 0;
}

}  // namespace

// Chooses the cue first and the part points second. DrawTargetMarkers reads both results, so this
// has to run before it in a frame.
void COrv7HudContainer::Update(float fDelta) {
  m_nDfmCue = 0;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  const uint32_t uState = pDfm->m_uHudState;
  int32_t c = 0;
  if ((uState & 0x02u) && pDfm->CanEnterDfm()) c = 3;
  // Tested after the entry cue so that it wins: when both conditions hold, c ends as 2.
  if ((uState & 0x04u) && pDfm->HasTargetInRange() && (uState & 0x40u) == 0) c = 2;
  const COrv7HudParameter* pParam = HF::Parameter();
  // The forced flag outranks both tests above and skips CanEnterDfm, but still needs state bit
  // 0x02.
  if ((uState & 0x02u) && pParam && pParam->TestFlag(kFlagDfmCueForced)) {
    m_nDfmCue = 3;
    m_fDfmCueTime += fDelta;
  } else if (c > 0) {
    m_nDfmCue = c;
    m_fDfmCueTime += fDelta;
  } else {
    m_nDfmCue = 0;
    // Restarting the clock makes the next cue begin its animation from the start.
    m_fDfmCueTime = 0.0f;
  }
  // Without state bit 0x02 no part may stay marked, so all the points are wiped before leaving.
  if ((uState & 0x02u) == 0) {
    for (HudLockPoint& p : m_aPartPoints) p = HudLockPoint{};
    return;
  }
  COrv7ObjBase* pTarget = pPlayer->GetTarget();
  if (!pTarget || pTarget->m_nCondition != 4) return;
  const int32_t nKind = pTarget->GetKind();
  if (nKind != ORV::kObjKindAircraftNpc2 && nKind != ORV::kObjKindOnlineAircraft) return;
  // The kind test narrows the target down; the cast then confirms the type before any aircraft
  // method is called.
  auto* pAircraft = dynamic_cast<ORV::COrv7ObjAircraft*>(pTarget);
  if (!pAircraft) return;
  uint32_t n = 0;
  // Two indices run here: i is the slot in the array, n counts just the parts that have a point.
  // If slot 1 has no point, slot 2 asks for the life of part 1.
  for (HudLockPoint& point : m_aPartPoints) {
    Vector4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    const int32_t i = static_cast<int32_t>(&point - m_aPartPoints);
    // Cleared before the tests, so a part that is missing or destroyed leaves an invalid point and
    // not last frame's position.
    point = HudLockPoint{};
    if (!pAircraft->GetPartPoint(i, &at)) continue;
    const bool bAlive = pTarget->m_life.IsPartIntact(n);
    ++n;
    if (!bAlive) continue;
    point.bValid = 1;
    point.position = {at.x, at.y + 2.0f, at.z, 1.0f};
  }
}

// Walks the objects once and takes each through the same stages: filter, project, colour, pick
// symbols, draw, label. Later stages override the choices of earlier ones, so their order decides
// which style wins. Needs the cue and part points that Update prepared.
void COrv7HudContainer::DrawTargetMarkers() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  COrv7ObjBase* pPlayerObj = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayerObj) return;
  ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pPlayerObj);
  const COrv7HudParameter* pParam = HF::Parameter();
  const COrv7Hud* pHud = COrv7Hud::GetInstance();
  const int32_t nMode = pHud ? pHud->GetMode() : 0;
  const int32_t K = ORV::HudRaderShared::CurrentPlayType();
  const uint32_t uNormal = HF::NormalColour(), uAlert = HF::AlertColour(), uFriendly = HF::FriendlyColour();
  // This and the search radius below have fallbacks, so markers still draw when no HUD parameters
  // exist.
  const uint32_t uWhite = pParam ? pParam->m_uWhite : 0xC8FFFFFFu;
  const float R = pParam ? pParam->m_fTargetSearchRadius : 15000.0f;
  const int32_t L = HF::PartLayer();
  const bool bVersus = !COrv7PlayMode::IsMissionRules();
  const bool bOnline = COrv7PlayMode::IsOnline();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const SOrv7OnlinePlayerRecord* pOwnRecord = bOnline ? info.GetPlayer(COrv7NetGame::GetOwnPlayerNo()) : nullptr;
  const int32_t nRule = info.m_nRule;
  const int32_t nGunTarget = pParam ? pParam->m_nGunTargetId : 0;
  // Weapon records per equipment kind are not loaded: no permission bit is set.
  const uint32_t uPermissions = 0;
  const bool bMetres = !HF::UsesImperialUnits();
  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  const int32_t nSelected = pPlayer ? SelectedKind(pPlayer) : -1;
  // While this holds, a locked object does not take the alert colour. Selected weapon types 6 and
  // 7 are exempt.
  const bool bDfmLock = pDfm && pDfm->m_uFlags != 0 && (pDfm->m_uHudState & 0x02u) && nSelected != 6 && nSelected != 7;
  const ORV::COrv7Obj_Lockon* pLockon = pPlayer ? &pPlayer->m_lockon : nullptr;
  // The seeker's lock target: its main target once a seeker has locked it.
  const COrv7ObjBase* pLockTarget = pLockon ? pLockon->m_target.Get() : nullptr;
  // A main target that is still being acquired is dropped here, so the lock frame appears for a
  // finished lock alone.
  if (pLockTarget && !pLockon->IsLockedOn(pLockTarget)) pLockTarget = nullptr;
  const int32_t nPlayerTeam = pPlayerObj->m_nSide;
  const COrv7ObjBase* pPlayerTarget = pPlayerObj->GetTarget();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7HudRenderer* pRenderer = COrv7HudRenderer::GetInstance();

  // Comes before the view test below, so a helicopter keeps its threat labels even when the object
  // markers are left out.
  if (pPlayerObj->GetCategory() == ORV::kObjCategoryHeli) DrawThreatMarkers();
  if (K == 5 && HF::PlayerViewKind() != 2) return;

  const ORV::COrv7ObjIterator& it = pManager->GetIterator();
  ORV::COrv7ObjIteratorHandle cursor;
  int32_t nWalked = 0;
  for (COrv7ObjBase* v = it.Begin(cursor); v && nWalked < kObjectWalk; v = it.Next(cursor), ++nWalked) {
    // E is the base colour for others and A the one for the player's team. C starts as E and is
    // what the symbols use. All three are set anew for each object, so no colour leaks into the
    // next one.
    uint32_t E = bVersus ? 0xC80F5E0Fu : uNormal;
    uint32_t A = bVersus ? 0xC8004080u : uFriendly;
    if (v->IsOtherPlayer()) E = 0xC820C040u, A = 0xC820A0FFu;
    uint32_t C = E;
    // 4-5: what is shown at all.
    if (v == pPlayerObj || !v->HasState(COrv7ObjBase::kActivated)) continue;
    // An object that cannot be locked on is still shown when its 0x80 display bit is set.
    if (!v->CanLockOn(nullptr) && (MarkerFlags(v) & 0x80u) == 0) continue;
    const ORV::COrv7Unit* u = ORV::COrv7UnitManager::GetInstance().GetUnit(v->m_nUnitId);
    const uint32_t uUnitFlags = u ? u->GetFlags() : 0u;
    bool bWatched = false;
    // The mask joins bits 0x20000 and 0x40000, the two unit marks drawn further down, so this mode
    // shows marked units alone.
    if (nMode == 12 && (!u || (uUnitFlags & 0x60000u) == 0)) continue;
    // This mode shows the object followed by the watched camera and nothing else; bWatched later
    // makes its name appear.
    if (nMode == 13) {
      const COrv7ObjBase* pWatched = WatchedObject();
      if (!pWatched || pWatched->m_nObjId != v->m_nObjId) continue;
      bWatched = true;
    }
    const bool bSameTeam = v->m_nSide == nPlayerTeam;
    if (K == 5 && !bSameTeam) continue;
    if ((uUnitFlags & 0x10000u) || v->GetCategory() == 22) continue;
    // 6: field objects need their field record, which nothing builds yet.
    if (v->GetCategory() == 18) continue;
    // 7-9: distance and screen point.
    const int32_t nKind = v->GetKind();
    const Vector4* pAim = v->GetAimPosition();
    // Containers are measured and marked at their own position; other objects use the aim point,
    // or their position when they have none.
    const Vector4 aim = nKind == ORV::kObjKindAsmContainer || !pAim ? v->GetPosition() : *pAim;
    const float D = Distance(aim, pPlayerObj->GetPosition());
    // Objects nearer than 1 are dropped along with those past the search radius.
    if (D > R || D < 1.0f) continue;
    const uint32_t uClass = ClassFlags(v);
    // Far team mates of class B are thinned out online: past 1300 a unit is represented by its
    // member 0 alone.
    if (bOnline && bSameTeam && (uClass & 0x2u) && D > 1300.0f && u && u->GetMemberObj(0) != v) continue;
    Vec2 S = {0.0f, 0.0f};
    // The result is kept and not acted on at once, because the edge arrow below is also wanted for
    // objects without a screen point.
    const bool O = WorldToScreen(&S, aim, true) != 0;
    // 10-12: style, blink and colour.
    const int32_t nSeeker = pLockon ? pLockon->GetTargetStatus(v) : 0;
    // Selects the second symbol family, for example 121 and 122 in place of 102 and 103. Team
    // mates get it below whatever this gives.
    bool s = pPlayerObj->GetKind() != ORV::kObjKindPlayerHeli && (nSeeker == 0 || nSeeker == 1) && K != 5;
    const bool T = pPlayerTarget && v->m_nObjId == pPlayerTarget->m_nObjId;
    bool b = false;
    // A lock settles the colour here and bypasses the team colours and the blinking, so a locked
    // object's symbols stay steady.
    if (!bDfmLock && pLockon && pLockon->IsLockedOn(v)) {
      C = uAlert;
    } else {
      // During the on phase b hides the symbols of the current target; icons and texts further
      // down are drawn regardless.
      if (T && nKind != ORV::kObjKindHuman && HF::IsBlinkOn(0.3f)) b = true;
      if (bSameTeam) {
        C = A;
        s = true;
      } else if (static_cast<uint32_t>(v->m_nSide) == kNeutralTeam) {
        // A neutral object that got through the lock test by its 0x80 bit is dropped here; the
        // rest turn white.
        if (MarkerFlags(v) & 0x80u) continue;
        C = uWhite;
      }
    }
    // Applied after the colour choice, since it replaces the alpha of whichever colour was taken.
    C = WithAlpha(C, pParam ? pParam->GetDistanceAlpha(D) : 255);
    // 13: unit marks.
    bool m = false;
    // The edge arrow is requested whether or not the point projects, so the unit can still be
    // found off screen. The second mark below has no arrow and gives up on such objects.
    if (uUnitFlags & 0x20000u) {
      m = true;
      if (O) draw.Object(115, S, C, L, 1.0f, 0.0f, false);
      m_fieldLocator.DrawObjectEdgeArrow(v);
    }
    if (uUnitFlags & 0x40000u) {
      m = true;
      if (!O) continue;
      draw.Object(115, S, C, L, 1.0f, 0.0f, false);
    }
    // Everything from here on is placed relative to S and needs a valid projection.
    if (!O) continue;
    // 14: the marker pair and label row.
    uint32_t p1 = s ? 121 : 102, p2 = s ? 122 : 103;
    bool bSecond = true, bNoP2 = false, q = false;
    int32_t r = 4;
    // w asks for the extra mark over a hostile object that cannot be attacked: its class lacks the
    // permission bit, or it is not lockable. With no permission bits set, every hostile object of
    // class A or B gets it unless a case below clears w.
    bool w = !bSameTeam && (((uClass & 0x80u) && !(uPermissions & 0x10000u)) ||
                            ((uClass & 0x2u) && !(uPermissions & 0x20000u)) || !v->IsLockable());
    if (uClass & 0x2u) p1 = s ? 123 : 104, p2 = s ? 124 : 105;
    if (nKind == ORV::kObjKindAsmContainer) {
      w = false, p1 = 108, p2 = 109, r = 5;
      // Such a container shows symbol 126 alone, as bNoP2 suppresses the second half of the pair.
      if (ORV::COrv7ObjAsmContainer::NodeFlagsOf(v) & 0x40u) C = uFriendly, p1 = 126, bNoP2 = true;
      if (T && D < kContainerAlertDistance) C = uAlert;
    }
    // Placed after the class and container cases so that a marked object replaces their symbols.
    // Clearing s also keeps row 3 from being overwritten later.
    if (uClass & 0x10000u) p1 = 106, p2 = 107, s = false, r = 3;
    const SOrv7OnlinePlayerRecord* pRecord = bOnline ? info.GetPlayer(v->m_nOnlineKey) : nullptr;
    // Squad mates need the same team and the same squad. They look like marked objects, and q
    // remembers them for the skill icon at the end.
    if (bOnline && nRule != 2 && pRecord && pOwnRecord && pRecord->nTeam == pOwnRecord->nTeam &&
        pRecord->nSquad == pOwnRecord->nSquad) {
      p1 = 106, p2 = 107, s = false, r = 3, q = true;
      // Leaves the object out for the on phase, so marker, icons and name of the player asking for
      // help all blink together.
      if (COrv7MissionOnline::GetHelpRequestPlayer() == v->m_nOnlineKey && HF::IsBlinkOn(0.3f)) continue;
    }
    // S itself is moved up, so icons and texts follow the raised symbol. Symbol 112 has no partner
    // and is excluded from the pair below.
    if (nKind == ORV::kObjKindHuman) p1 = 112, S.y -= ScaleY(30.0f), s = false, r = 0, w = false;
    // Row 8 survives when the unit carries no mark; with one, row 7 replaces it further down. The
    // second symbol is off in both cases.
    if (v->GetCategory() == 21) {
      r = 8, w = false, bSecond = false;
      if (m) p1 = 123, p2 = 124, s = true;
      else p1 = 110, p2 = 111, s = false;
    }
    // 15: the symbols.
    if (!b) {
      draw.Object(p1, S, C, L, 1.0f, 0.0f, false);
      // Seeker states 1 and 3 leave the first symbol alone; the second completes the pair
      // otherwise.
      if (!(nSeeker == 1 || nSeeker == 3) && bSecond && p1 != 112 && !bNoP2) draw.Object(p2, S, C, L, 1.0f, 0.0f, false);
      if (T && nKind != ORV::kObjKindHuman) {
        if (m_nDfmCue == 1 || m_nDfmCue == 3) {
          // Steps through five sprite items, ten per second. At 0.25 s the product 2.5 is cut to
          // 2, and (2 + 4) % 5 gives item 1; at 0 s it is item 4.
          const uint32_t uItem = static_cast<uint32_t>((static_cast<int32_t>(m_fDfmCueTime * 10.0f) + 4) % 5);
          if (!pRenderer || !pRenderer->GetSpriteItem(120, uItem)) return;
          draw.SpriteItem(120, uItem, S, uAlert, L, false);
        } else if (!HF::IsBlinkOn(0.3f)) {
          draw.Object(nKind == ORV::kObjKindAsmContainer ? 119 : 117, S, C, L, 1.0f, 0.0f, false);
        }
      }
      if (pLockTarget && pPlayerObj->GetCategory() != ORV::kObjCategoryHeli && pLockTarget->m_nObjId == v->m_nObjId)
        draw.Object(nKind == ORV::kObjKindAsmContainer ? 118 : 116, S, C, L, 1.0f, 0.0f, false);
      if (w) draw.Object(s ? 125 : 114, S, C, L, 1.0f, 0.0f, false);
    }
    // 16: icons.
    if (s) r = (uClass & 0x2u) ? 2 : 1;
    if (m) r = 7;
    const Vec2 a = Add(S, Pixels(kLabelRows[r].a.x, kLabelRows[r].a.y));
    const Vec2 bAt = Add(S, Pixels(kLabelRows[r].b.x, kLabelRows[r].b.y));
    const bool bIconFlag = (MarkerFlags(v) & 0x1u) != 0;
    // Bit 0x8 takes precedence: when it is set the plain icon 129 is not considered, even if
    // nothing is drawn because the object is friendly.
    if (IconWord(v) & 0x8u) {
      if (!bSameTeam && !v->IsOtherPlayer()) draw.Object(bIconFlag ? 128 : 127, a, uAlert, L, 1.0f, 0.0f, false);
    } else if (bIconFlag) {
      draw.Object(129, a, E, L, 1.0f, 0.0f, false);
    }
    const bool bPlayerOrBot = v->IsPlayerOrBot();
    if (bSameTeam && !bPlayerOrBot && K != 4) draw.Object(130, a, A, L, 1.0f, 0.0f, false);
    if (bPlayerOrBot) draw.Object(131, a, bSameTeam ? uFriendly : uAlert, L, 1.0f, 0.0f, false);
    if (nKind == ORV::kObjKindAsmContainer && (ORV::COrv7ObjAsmContainer::NodeFlagsOf(v) & 0x80u))
      draw.Object(127, a, uAlert, L, 1.0f, 0.0f, false);
    // 17: the current target's distance.
    if (T && nMode != 11 && nMode != 12) {
      // Cut to a whole number, not rounded: 1000 m shows as 1000, or as 3280 in feet.
      const int32_t nShown = static_cast<int32_t>(bMetres ? D : D * kFeetPerMetre);
      const uint32_t uColour = nKind == ORV::kObjKindAsmContainer && (ORV::COrv7ObjAsmContainer::NodeFlagsOf(v) & 0x40u) ? A : E;
      draw.Number(nShown, 0, 0, 134, bAt, uColour, L, false);
    }
    // 18: names.
    if (T || v->m_nObjId == nGunTarget || bWatched || v->m_nSecondNameId >= 0 ||
        (bSameTeam && (bPlayerOrBot || (MarkerFlags(v) & kNamedFlags) != 0))) {
      const uint32_t N = bSameTeam ? uFriendly : uNormal;
      if (const char16_t* pszName = HF::DisplayText(v->m_nNameId)) {
        Vec2 at = bAt;
        if (bPlayerOrBot) {
          // Conditions with a state icon give 0 to 4, which select symbols 240 to 244. Other
          // conditions draw no icon and leave the name unshifted.
          const int32_t i = HudStateIconIndex(v->m_nCondition);
          if (i >= 0 && i < 5) {
            draw.Object(240 + static_cast<uint32_t>(i), Add(bAt, Pixels(7.0f, 7.0f)), N, L, 1.0f, 0.0f, false);
            // Moves the first name alone to make room for the icon; the lines drawn afterwards
            // start from bAt again.
            at = Add(at, Pixels(16.0f, 0.0f));
          }
        }
        draw.Text(pszName, 135, at, N, L, false);
      }
      if (!bPlayerOrBot) {
        if (const char16_t* pszSecond = HF::DisplayText(v->m_nSecondNameId)) draw.Text(pszSecond, 136, bAt, N, L, false);
      } else if (pRecord) {
        const uint32_t F = bSameTeam ? uFriendly : uAlert;
        char16_t aLine[64];
        MarkerCallSignLine(*pRecord, nRule, COrv7BattleRoyalPoint::GetRank(v->m_nOnlineKey), aLine, 64);
        draw.Text(aLine, 136, bAt, F, L, false);
        char16_t aName[kNameField];
        PeerName(*pRecord, aName);
        draw.Text(aName, 137, bAt, F, L, false);
      }
    }
    // 19: a squad mate's team skill.
    if (q && pRecord) {
      const int32_t k = pRecord->nSkillId;
      // The range and validity tests come before IsTeamSkill, so it is not asked about an id that
      // is no skill.
      if (k >= 0 && COrv7SkillDataBase::IsValid(k) && COrv7SkillDataBase::IsTeamSkill(k))
        draw.SpriteItem(235, static_cast<uint32_t>(k), Add(S, Pixels(-28.0f, 6.0f)), uFriendly, L, false);
    }
  }
  // 20: the target's part points.
  for (const HudLockPoint& point : m_aPartPoints) {
    Vec2 at;
    // Validity is tested first, and the point is drawn only after WorldToScreen has filled it.
    if (point.bValid && WorldToScreen(&at, point.position, true)) draw.Object(112, at, uAlert, L, 1.0f, 0.0f, false);
  }
}

// Runs over the missiles, then the bombs, and hands each one that passes its tests to the label
// helper. It works from the arms manager's lists, separate from the object walk of
// DrawTargetMarkers.
void COrv7HudContainer::DrawThreatMarkers() {
  COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (!pPlayer || !pArms) return;
  const uint32_t uColour = HF::NormalColour();
  const int32_t L = HF::PartLayer();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const Vec2 offset = Pixels(14.0f, 0.0f);
  // Projects the weapon, writes the text 14 virtual pixels to its right and draws the same symbol
  // pair that an ordinary hostile object gets. Does nothing when the position does not project.
  auto label = [&](const ORV::COrv7Arms* pWeapon, const char16_t* pszText) {
    Vec2 at;
    if (!WorldToScreen(&at, pWeapon->GetPosition(), true)) return;
    draw.Text(pszText, 136, Add(at, offset), uColour, L, false);
    draw.Object(102, at, uColour, L, 1.0f, 0.0f, false);
    draw.Object(103, at, uColour, L, 1.0f, 0.0f, false);
  };
  for (int32_t i = 0; i < pArms->m_missiles.GetCount(); ++i) {
    const ORV::COrv7Arms* pMissile = pArms->GetMissileAt(i);
    const COrv7ObjBase* pOwner = pMissile ? pMissile->GetOwner() : nullptr;
    // Skips missiles without an owner, the player's own and those of the player's team.
    if (!pOwner || pOwner == pPlayer || pOwner->m_nSide == pPlayer->m_nSide) continue;
    const bool e = pMissile->GetType() == 24;
    const COrv7ObjBase* pTarget = pMissile->GetTarget();
    const bool bAtPlayer = pTarget && pTarget->m_nObjId == pPlayer->m_nObjId;
    // A missile of type 24 always passes. Others must be aimed at the player or at an object with
    // one of the named display bits.
    if (!bAtPlayer && !(pTarget && (MarkerFlags(pTarget) & kNamedFlags)) && !e) continue;
    // Type 24 is also free of the range limit; the others must be within 3000.
    if (!e) {
      const float d = Distance(pMissile->GetPosition(), pPlayer->GetPosition());
      if (d * d > kThreatRangeSquared) continue;
    }
    label(pMissile, e ? u"EW1" : u"MISSILE");
  }
  if (COrv7PlayMode::IsMissionRules()) return;
  for (int32_t i = 0; i < pArms->m_bombs.GetCount(); ++i) {
    const ORV::COrv7Arms* pBomb = pArms->GetBombAt(i);
    const COrv7ObjBase* pOwner = pBomb ? pBomb->GetOwner() : nullptr;
    // Ownerless bombs and the player's own are left out; for the rest the distance alone decides.
    if (!pOwner || pOwner == pPlayer) continue;
    if (Distance(pBomb->GetPosition(), pPlayer->GetPosition()) > kBombRange) continue;
    label(pBomb, u"BOMB");
  }
}
