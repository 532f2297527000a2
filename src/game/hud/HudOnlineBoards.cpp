// The online part's callouts, mission clock and the scoreboards of the three battle rules.
#include <cmath>
#include <cstdio>

#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLabelText.h"
#include "game/hud/HudOnline.h"
#include "ui/HudRenderer.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "ui/UIManager.h"

namespace {

namespace HF = ORV::HudFlight;
namespace HL = ORV::HudLabel;
using Vec2 = zylib::Vector2;

constexpr int32_t kBoardStyleSlot = 201;
constexpr int32_t kClockSlot = 58;
constexpr int32_t kLayer = 2;
constexpr Vec2 kCalloutAnchor = {640.0f, 620.0f};
// Length of a callout's pointer; half of it is also half the width of the pointer's base.
constexpr float kPointer = 8.0f;

int32_t Rule() { return COrv7OnlineGameInfo::GetInstance().m_nRule; }

// The id is looked up on each call, so it follows the renderer's string map; without a renderer it
// is 0.
uint32_t SlotText(int32_t nSlot) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  return r ? r->GetStringMap().GetId(nSlot) : 0u;
}

bool OddOf(float fTimer, float fRate) { return (static_cast<int32_t>(fTimer * fRate) & 1) != 0; }

// The printed digits of a number format (numbers only) widened into pOut.
void Format(char16_t* pOut, size_t nOut, const char* pszFormat, int32_t a, int32_t b) {
  char ac[32];
  // snprintf returns the untruncated length, or a negative value on failure, so the loop is
  // bounded by the buffer as well as by n and a failure leaves an empty string. One unit of pOut
  // is held back for the terminator, so nOut must be at least 1.
  const int n = std::snprintf(ac, sizeof(ac), pszFormat, a, b);
  size_t o = 0;
  for (int i = 0; i < n && i < static_cast<int>(sizeof(ac)) - 1 && o + 1 < nOut; ++i)
    pOut[o++] = static_cast<char16_t>(static_cast<unsigned char>(ac[i]));
  pOut[o] = 0;
}

void BoardText(const char16_t* psz, float x, float y, uint32_t uColour) {
  COrv7HudFlightDraw::Get().String(psz, SlotText(kBoardStyleSlot), {x, y}, uColour, kLayer);
}

// The text of text item 0 of a draw object in the HUD language, null without one.
const char16_t* ItemText(uint32_t uObject) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  const void* pItem = r ? r->GetTextItem(uObject, 0) : nullptr;
  HudTextItem item;
  if (!pItem || !ReadHudItem(pItem, &item)) return nullptr;
  char acLanguage[3] = {};
  r->GetLanguage(acLanguage);
  // The buffer starts zeroed, so a language that was never filled in also ends up as US here.
  if (acLanguage[0] == 0) acLanguage[0] = 'U', acLanguage[1] = 'S';
  return r->GetTextList().FindTextById(nullptr, item.uTextId, acLanguage);
}

// The numbered name of a member's record (its call-sign text); empty without a record.
void NumberedName(const SOrv7OnlinePlayerRecord* pRecord, char16_t* pOut, size_t nBytes) {
  pOut[0] = 0;
  if (pRecord)
    COrv7UIManager::GetInstance().GetNumberedText(pRecord->nCallSign, pOut, nBytes, pRecord->nCallSignIndex, 0);
  // The size is in bytes, so the last element is found by division: a buffer of 32 characters
  // passes 64 and element 31 is forced to 0, whatever the text call wrote.
  pOut[nBytes / sizeof(char16_t) - 1] = 0;
}

// nOut counts characters, unlike the byte size NumberedName takes. A null record leaves the name
// empty.
void PlayerName(const SOrv7OnlinePlayerRecord* pRecord, char16_t* pOut, size_t nOut) {
  pOut[0] = 0;
  if (pRecord) HL::DecodeName(pRecord->acName, sizeof(pRecord->acName), pOut, nOut);
}

Vec2 Screen(float x, float y) { return VirtualToScreenPoint({x, y}); }

}  // namespace

// Measures the slot's text, widens the box through CalloutBox, shifts it from the anchor by the
// side's offset and draws the outline as one polyline. The eight points are the four corners, the
// three points of the pointer and the first corner again to close the shape. A side outside 0 to 3
// is treated as 0 by both the offset lookup and the switch.
void COrv7HudOnline::DrawCallout(int32_t nSide, int32_t nSlot, uint32_t uColour) {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uText = SlotText(nSlot);
  Vec2 tl, br;
  draw.MeasureLabel(uText, &tl, &br, 10.0f, 0.0f);
  CalloutBox(&tl, &br);
  static constexpr Vec2 kOffsets[4] = {{-24.0f, -8.0f}, {24.0f, -8.0f}, {0.0f, -32.0f}, {0.0f, 15.0f}};
  const Vec2 offset = kOffsets[nSide >= 0 && nSide < 4 ? nSide : 0];
  const Vec2 at = {kCalloutAnchor.x + offset.x, kCalloutAnchor.y + offset.y};
  // For side 2 with the smallest box, at is (640, 588), so the box spans 570 to 710 and 577 to
  // 599, and the pointer's tip lies at (640, 607).
  const float l = at.x + tl.x, r = at.x + br.x, t = at.y + tl.y, b = at.y + br.y;
  const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f, h = kPointer * 0.5f;
  Vec2 pts[8];
  switch (nSide) {
    case 1:
      pts[0] = {l, t}, pts[1] = {r, t}, pts[2] = {r, cy - h}, pts[3] = {r + kPointer, cy}, pts[4] = {r, cy + h};
      pts[5] = {r, b}, pts[6] = {l, b}, pts[7] = {l, t};
      break;
    case 2:
      pts[0] = {l, t}, pts[1] = {r, t}, pts[2] = {r, b}, pts[3] = {cx + h, b}, pts[4] = {cx, b + kPointer};
      pts[5] = {cx - h, b}, pts[6] = {l, b}, pts[7] = {l, t};
      break;
    case 3:
      pts[0] = {l, t}, pts[1] = {cx - h, t}, pts[2] = {cx, t - kPointer}, pts[3] = {cx + h, t}, pts[4] = {r, t};
      pts[5] = {r, b}, pts[6] = {l, b}, pts[7] = {l, t};
      break;
    default:
      pts[0] = {l, t}, pts[1] = {r, t}, pts[2] = {r, b}, pts[3] = {l, b}, pts[4] = {l, cy + h};
      pts[5] = {l - kPointer, cy}, pts[6] = {l, cy - h}, pts[7] = {l, t};
      break;
  }
  draw.Lines(pts, 8, uColour, kLayer, false, true);
  draw.LabelText(uText, nullptr, nullptr, at, uColour, kLayer);
}

// Draws the status and banner callouts first and notes in bShown whether one appeared, because the
// event callouts further down depend on it. The timers come from Update, so this method changes no
// state of its own.
void COrv7HudOnline::DrawStatusCallouts() {
  const COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  const int32_t c = comm.m_nStatus;
  const uint32_t uNormal = HF::NormalColour(), uFriendly = HF::FriendlyColour(), uAlert = HF::AlertColour();
  bool bShown = false;
  if (c == 1 || c == 3 || m_fBannerA > 0.0f) {
    // In the dark phase of a banner the slot is kNoSlot, so nothing is drawn and bShown stays
    // false for that frame.
    const int32_t nSlot = RespawnCalloutSlot();
    if (nSlot != kNoSlot) DrawCallout(2, nSlot, uNormal), bShown = true;
  }
  if (c == 2 || m_fBannerB > 0.0f) {
    // Status 2 alone shows the callout steadily. Once the banner timer runs it blinks, even if the
    // status is still 2.
    if (m_fBannerB <= 0.0f || OddOf(m_fBannerB, 5.0f)) DrawCallout(2, 54, uNormal), bShown = true;
  }
  // Event 2 has its own callout on side 3, at the same place as this one, so the help request
  // gives way to it.
  if (m_nEvent != 2) {
    const COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
    // A request made by the local player, or one where the communication's member is the local
    // player, is not shown.
    if (radio.m_bHelpRequest && radio.m_nHelpMember >= 0 && radio.m_nHelpMember != nOwn && comm.m_nMember != nOwn)
      DrawCallout(3, 57, uFriendly), bShown = true;
  }
  // Has to stay ahead of the blink test below, which would otherwise make this object flash along
  // with the event callouts.
  if (bShown || m_nEvent != 0) COrv7HudFlightDraw::Get().Object(234, {616.0f, 594.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  // The event callouts change phase every 0.3 seconds and start visible, since the clock begins
  // near 0: at 0.2 the product is below 1 and they show, at 0.4 it is 1.33 and they are hidden.
  if (OddOf(m_fEventClock, 3.3333333f)) return;
  const bool bCoop = COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline();
  switch (m_nEvent) {
    case 1:
      // Shares side 2 with the status callouts, so it waits until none was drawn and the status is
      // 0; the status test also covers their dark phases.
      if (!bShown && c == 0) DrawCallout(2, 48, uNormal);
      break;
    case 2: DrawCallout(3, 49, uFriendly); break;
    case 3: DrawCallout(1, bCoop ? 56 : 51, uAlert); break;
    case 4: DrawCallout(0, bCoop ? 55 : 50, uAlert); break;
    case 8: DrawCallout(3, 57, uFriendly); break;
    default: break;
  }
}

void COrv7HudOnline::DrawMissionClock() {
  // Without a mission manager the clock stands at zero. The finite test and the upper limit come
  // before the cast, because converting a NaN or an oversized float to int32_t is undefined.
  const float fTime = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  // Whole seconds, kept within what the clock's buffer shows.
  const int32_t s = std::isfinite(fTime) && fTime > 0.0f ? static_cast<int32_t>(std::fmin(fTime, 5999999.0f)) : 0;
  char16_t aClock[16];
  // A time of 125.7 seconds arrives as 125 and prints as 02:05 after the leading space.
  Format(aClock, 8, " %02d:%02d", s / 60, s % 60);
  COrv7HudFlightDraw::Get().LabelText(SlotText(kClockSlot), aClock, nullptr, {94.0f, 145.0f}, HF::NormalColour(),
                                      kLayer);
}

// Draw gets here after its online test, DrawLogAndScoreboard without one. An unlisted rule draws
// nothing.
void COrv7HudOnline::DrawRuleDisplay() {
  switch (Rule()) {
    case kRuleCapital:
      m_capital.DrawMarkers();
      DrawCapitalBoard();
      break;
    case kRuleBattleRoyal:
      m_royal.DrawLeaders();
      DrawRoyalBoard();
      break;
    case kRuleDomination:
      m_domination.DrawCaptureBar();
      DrawDominationBoard();
      break;
    default: break;
  }
}

void COrv7HudOnline::DrawCapitalBoard() {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7HudCapitalBattle& cb = m_capital;
  const uint32_t uNormal = HF::NormalColour(), uFriendly = HF::FriendlyColour(), uAlert = HF::AlertColour();
  draw.Object(220, {177.0f, 169.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  // While the flash timer runs, the fill is left out in every odd tenth of a second and the frame
  // stays: 0.35 gives 3 and hides it, 0.25 gives 2 and draws it.
  if (!(cb.m_fOwnFlash > 0.0f && OddOf(cb.m_fOwnFlash, 10.0f))) draw.BarH(219, cb.m_fOwnRatio, {178.0f, 170.0f}, uFriendly, kLayer);
  draw.Object(220, {177.0f, 186.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  if (!(cb.m_fEnemyFlash > 0.0f && OddOf(cb.m_fEnemyFlash, 10.0f)))
    draw.BarH(219, cb.m_fEnemyRatio, {178.0f, 187.0f}, uAlert, kLayer);
  char16_t aCount[8];
  if (const char16_t* psz = ItemText(130)) BoardText(psz, 94.0f, 165.0f, uFriendly);
  // The cast drops the fraction, so 7.9 units print as 07. The trailing 0 fills Format's second
  // number, which this format does not use.
  Format(aCount, 8, "%02d", static_cast<int32_t>(cb.m_fOwnUnits), 0);
  BoardText(aCount, 134.0f, 165.0f, uFriendly);
  if (const char16_t* psz = ItemText(127)) BoardText(psz, 94.0f, 183.0f, uAlert);
  Format(aCount, 8, "%02d", static_cast<int32_t>(cb.m_fEnemyUnits), 0);
  BoardText(aCount, 134.0f, 183.0f, uAlert);
  if (cb.m_nSide != COrv7HudCapitalBattle::kSideNone) {
    const bool bOwn = cb.m_nSide == COrv7HudCapitalBattle::kSideOwn;
    // One object serves both sides: a vertical scale of -1 flips it for the enemy.
    draw.ObjectScaled(223, {165.0f, 186.0f}, {1.0f, bOwn ? 1.0f : -1.0f}, bOwn ? uFriendly : uAlert, kLayer, 0.0f, true);
    draw.Object(224, {165.0f, 186.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
    draw.Object(225, {165.0f, 186.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  }
  if (cb.m_bEnemyCritical) draw.Object(221, {354.0f, 176.0f}, uAlert, kLayer, 1.0f, 0.0f, true);
  draw.Object(222, {354.0f, 176.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  if (cb.m_bOwnCritical) draw.Object(221, {354.0f, 193.0f}, uFriendly, kLayer, 1.0f, 0.0f, true);
  draw.Object(222, {354.0f, 193.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
}

void COrv7HudOnline::DrawRoyalBoard() {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7HudBattleRoyal& br = m_royal;
  const uint32_t uNormal = HF::NormalColour(), uAlert = HF::AlertColour();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  // Either record may be null, in which case PlayerName and NumberedName give empty text and the
  // rest of the line is still drawn.
  const SOrv7OnlinePlayerRecord* pLeader = info.GetPlayer(br.m_nLeader);
  const SOrv7OnlinePlayerRecord* pOwn = info.GetPlayer(COrv7NetGame::GetOwnPlayerNo());
  char16_t aName[COrv7HudStrategyLog::kNameLength], aLine[64], aNumbered[32];
  PlayerName(pLeader, aName, COrv7HudStrategyLog::kNameLength);
  aLine[0] = 0;
  HL::AppendText(aLine, 64, u" 1st. ");
  HL::AppendText(aLine, 64, aName);
  BoardText(aLine, 90.0f, 164.0f, uAlert);
  NumberedName(pLeader, aNumbered, sizeof(aNumbered));
  BoardText(aNumbered, 120.0f, 182.0f, uAlert);
  Format(aLine, 16, "%4dpts.", br.m_nLeaderPoints, 0);
  BoardText(aLine, 247.0f, 182.0f, uAlert);
  // One pip for each rank ahead of the player's own: rank 1 gives none, and a rank of 0 gives -1,
  // which skips the loop as well. If the count reaches kPlayers, 15 pips are drawn.
  const int32_t nPips = br.m_nOwnRank - 1 < COrv7BattleRoyalPoint::kPlayers ? br.m_nOwnRank - 1 : 15;
  for (int32_t i = 0; i < nPips; ++i)
    draw.Object(226, {97.0f + 8.0f * static_cast<float>(i), 211.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  // Leaving here is what makes the player's own block blink after a rank change: name, gauge and
  // points vanish together, while the leader's lines and the pips above stay. Anything that must
  // not blink has to be drawn before this line.
  if (br.m_fRankTimer > 0.0f && !OddOf(br.m_fRankTimer, 5.0f)) return;
  PlayerName(pOwn, aName, COrv7HudStrategyLog::kNameLength);
  // The buffer still holds the leader's points, and the append calls add to what is there, so it
  // is emptied first.
  aLine[0] = 0;
  HL::AppendNumber(aLine, 64, br.m_nOwnRank, 2);
  HL::AppendText(aLine, 64, HL::RankSuffix(br.m_nOwnRank));
  HL::AppendText(aLine, 64, u". ");
  HL::AppendText(aLine, 64, aName);
  BoardText(aLine, 90.0f, 214.0f, uNormal);
  NumberedName(pOwn, aNumbered, sizeof(aNumbered));
  BoardText(aNumbered, 120.0f, 232.0f, uNormal);
  if (br.m_bGaugeEnabled && !br.m_bBlinkOn) {
    draw.Circle(Screen(225.0f, 243.0f), 8.0f, uNormal, kLayer, false, true);
    draw.Arc(Screen(225.0f, 243.0f), 8.0f, 8.0f, 0.0f, 360.0f, br.m_fGaugeRatio, uNormal, kLayer, false);
    draw.Object(228, {240.0f, 243.0f}, uNormal, kLayer, 1.0f, 0.0f, true);
  }
  Format(aLine, 16, "%4dpts.", br.m_nOwnPoints, 0);
  BoardText(aLine, 247.0f, 232.0f, uNormal);
}

void COrv7HudOnline::DrawDominationBoard() {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7HudDominationBattle& db = m_domination;
  const uint32_t uNormal = HF::NormalColour(), uFriendly = HF::FriendlyColour(), uAlert = HF::AlertColour();
  static constexpr char16_t kLabels[3][2] = {u"A", u"B", u"C"};
  for (int32_t i = 0; i < COrv7DominationControl::kBases; ++i) {
    const float y = 17.0f * static_cast<float>(i);
    BoardText(kLabels[i], 94.0f, 167.0f + y, uNormal);
    const Vec2 frame = {118.0f, 177.0f + y};
    draw.Object(232, frame, uNormal, kLayer, 1.0f, 0.0f, true);
    const int32_t nState = db.m_anBaseState[i];
    // The low four bits name the owner, 1 for the own team and 2 for the enemy; any other value
    // leaves the row with its label and empty frame. Bit 0x40 adds blinking, so 0x42 is a blinking
    // enemy base.
    const int32_t nOwner = nState & 0xF;
    if (nOwner != 1 && nOwner != 2) continue;
    // Skips the link and the arrow along with the fill, so the whole connection blinks as one.
    if ((nState & 0x40) && HF::IsBlinkOn(0.2f)) continue;
    const bool bOwn = nOwner == 1;
    const uint32_t uColour = bOwn ? uFriendly : uAlert;
    draw.Object(231, frame, uColour, kLayer, 1.0f, 0.0f, true);
    // The link to the team box: along the row, down (or up) to the box's pip row, an arrow into it.
    const float fRun = bOwn ? 44.0f : 56.0f, fArrow = bOwn ? 32.0f : 20.0f;
    // For the middle row the frame is at (118, 194). An own base runs to x 162 and up to 185, an
    // enemy base to x 174 and down to 202. The run and arrow lengths add up to 76 in both cases,
    // so either arrow ends at x 194, just short of the box at 195.
    const float fRow = bOwn ? 185.0f : 202.0f;
    const Vec2 run[3] = {{frame.x + 10.0f, frame.y}, {frame.x + fRun, frame.y}, {frame.x + fRun, fRow}};
    draw.Lines(run, 3, uColour, kLayer, false, true);
    // ArrowLines is given points already converted by Screen, whereas Lines above takes virtual
    // ones; leaving out the conversion would part the arrow from its link.
    const Vec2 arrow[2] = {Screen(frame.x + fRun, fRow), Screen(frame.x + fRun + fArrow, fRow)};
    draw.ArrowLines(arrow, 2, uColour, kLayer, 1.0f, 8.0f);
  }
  // The gauge is shown as a rotation: 0.25 turns the object by 90 degrees.
  if (!db.m_bBlinkOn) draw.Object(233, {166.0f, 193.0f}, uNormal, kLayer, 1.0f, db.m_fCaptureGauge * 360.0f, true);
  const struct {
    float y;
    int32_t nScore, nBases;
    uint32_t uColour;
  } boxes[2] = {{178.0f, db.m_nOwnScore, db.m_nOwnBases, uFriendly}, {195.0f, db.m_nEnemyScore, db.m_nEnemyBases, uAlert}};
  // Read once, so the pips of both boxes share one phase within the frame.
  const bool bBlink = HF::IsBlinkOn(0.3f) != 0;
  for (const auto& box : boxes) {
    draw.Object(230, {195.0f, box.y}, box.uColour, kLayer, 1.0f, 0.0f, true);
    const int32_t nScore = box.nScore > 0 ? box.nScore : 0;
    // Points come first, then one pip for each held base, with negative values counted as 0. A
    // score of 12 with 3 bases gives 15 pips, the last 3 blinking; 19 with 3 is cut from 22 to 20
    // and leaves one blinking pip.
    int32_t nPips = nScore + (box.nBases > 0 ? box.nBases : 0);
    if (nPips > 20) nPips = 20;
    for (int32_t i = 0; i < nPips; ++i) {
      if (i >= nScore && bBlink) continue;
      draw.Object(229, {199.0f + 7.0f * static_cast<float>(i), box.y + 7.0f}, box.uColour, kLayer, 1.0f, 0.0f, true);
    }
  }
}
