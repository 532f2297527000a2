/*
 * Keeps the HUD's online battle state and draws it over the flight display. Update advances the
 * log and the display of the current rule, then turns the event number of the communication
 * singleton into a running clock and two countdown banners. The callouts later read those timers
 * and derive their blinking from them, so Update has to run each frame for them to move. The rule
 * is fetched from the session info on each use and never cached here.
 */
#include "game/hud/HudOnline.h"

#include <cmath>

#include "game/flight/HudPlacement.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLabelText.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"
#include "save/progression/SkillDataBase.h"
#include "ui/UIManager.h"

namespace {

int32_t Rule() { return COrv7OnlineGameInfo::GetInstance().m_nRule; }

namespace HF = ORV::HudFlight;
namespace HL = ORV::HudLabel;
using Vec2 = zylib::Vector2;

constexpr float kDegrees = 57.295776f;

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Pixels(float x, float y) { return VirtualToScreenSize({x, y}); }

// Flips every 0.2 seconds of the timer: 1.1 gives 5, odd and true, while 0.9 gives 4, even and
// false.
bool OddFifth(float fTimer) { return (static_cast<int32_t>(fTimer * 5.0f) & 1) != 0; }

}  // namespace

void COrv7HudOnline::Reset() {
  m_fEventClock = 0.0f;
  m_fBannerA = m_fBannerB = 0.0f;
  m_nEvent = 0;
  m_nBannerVariant = 1;
  m_log.Clear();
  if (Rule() == kRuleCapital) m_capital.Reset();
  else if (Rule() == kRuleDomination) m_domination.Reset();
}

void COrv7HudOnline::Update(float fDelta) {
  m_log.Update(fDelta);
  switch (Rule()) {
    case kRuleCapital: m_capital.Update(fDelta); break;
    case kRuleBattleRoyal: m_royal.Update(fDelta); break;
    case kRuleDomination: m_domination.Update(fDelta); break;
    default: break;
  }
  const int32_t e = COrv7SimpleCommunication::GetInstance().m_nEvent;
  m_nEvent = e;
  // The clock runs on when one non-zero event follows another directly; an update with event 0 is
  // what sets it back.
  m_fEventClock = e != 0 ? m_fEventClock + fDelta : 0.0f;
  // The event is not tested while the timer runs, so a held 5 or 6 starts the banner again after
  // it has run out instead of on every frame.
  if (m_fBannerA > 0.0f) {
    m_fBannerA -= fDelta;
  } else if (e == 5 || e == 6) {
    m_nBannerVariant = e == 5 ? 1 : 3;
    m_fBannerA = kBannerTime;
  }
  if (m_fBannerB > 0.0f) {
    m_fBannerB -= fDelta;
  } else if (e == 7) {
    m_nBannerVariant = 1;
    m_fBannerB = kBannerTime;
  }
}

int32_t COrv7HudOnline::IsOwnCapitalCritical() const {
  return Rule() == kRuleCapital && m_capital.m_bOwnCritical ? 1 : 0;
}

// A running banner outranks the status: with 0.9 seconds left this is a dark phase and gives
// kNoSlot, even if the status is 1 or 3.
int32_t COrv7HudOnline::RespawnCalloutSlot() const {
  const int32_t c = COrv7SimpleCommunication::GetInstance().m_nStatus;
  if (m_fBannerA > 0.0f) {
    if (!OddFifth(m_fBannerA)) return kNoSlot;
    return m_nBannerVariant == 3 ? 53 : 52;
  }
  if (c == 1 || c == 3) return c == 3 ? 53 : 52;
  return kNoSlot;
}

// An axis that is too small is replaced as a whole, not widened: x from 10 to 110 becomes -70 to
// 70. A large enough axis keeps its measured corners.
void COrv7HudOnline::CalloutBox(zylib::Vector2* pTopLeft, zylib::Vector2* pBottomRight) {
  if (pBottomRight->x - pTopLeft->x < 140.0f) pTopLeft->x = -70.0f, pBottomRight->x = 70.0f;
  if (pBottomRight->y - pTopLeft->y < 22.0f) pTopLeft->y = -11.0f, pBottomRight->y = 11.0f;
}

void COrv7HudOnline::Draw() {
  if (!COrv7PlayMode::IsOnline()) return;
  if (Rule() != kRuleBattleRoyal) DrawSquadMates();
  m_log.Draw();
  if (!COrv7PlayMode::IsMissionRules()) DrawMissionClock();
  DrawStatusCallouts();
  DrawRuleDisplay();
}

void COrv7HudOnline::DrawSquadMates() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  const ORV::COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const SOrv7OnlinePlayerRecord* pOwn = info.GetPlayer(COrv7NetGame::GetOwnPlayerNo());
  // A null manager leaves pPlayer null, so this return also covers the use of pManager in the
  // loop.
  if (!pPlayer || !pOwn) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uFriendly = HF::FriendlyColour();
  const Vec2 frameMin = VirtualToScreenPoint({96.0f, 52.0f}), frameMax = VirtualToScreenPoint({1184.0f, 668.0f});
  const int32_t nCalled = COrv7SimpleCommunication::GetInstance().m_nMember;
  for (int32_t i = 0; i < COrv7OnlineGameInfo::kPlayers; ++i) {
    const ORV::COrv7ObjBase* pMate = pManager->GetMemberSlotObj(i);
    if (!pMate || pMate == pPlayer || HF::IsDeadOrInactive(pMate)) continue;
    const SOrv7OnlinePlayerRecord* pRecord = info.GetPlayer(i);
    if (!pRecord || pRecord->nTeam != pOwn->nTeam || pRecord->nSquad != pOwn->nSquad) continue;
    if (i == nCalled && HF::IsBlinkOn(0.3f)) continue;
    Vec2 at;
    float fAngle = 0.0f;
    if (EdgeClampWithAngle(&at, &fAngle, pMate->GetPosition(), frameMin, frameMax)) continue;
    const int32_t nEdge = EdgeKindOfAngle(fAngle);
    const bool bRight = nEdge == 0;
    const uint32_t uText = bRight ? 140 : 139;
    // The offsets move the label block inwards from the edge: left for edge 0, right for 2, down
    // for 1, and up by 96 for the rest, because its rows grow downwards.
    Vec2 base = nEdge == 2 ? Pixels(22.0f, -24.0f)
                : nEdge == 1 ? Pixels(-6.0f, 22.0f)
                : bRight     ? Pixels(-22.0f, -24.0f)
                             : Pixels(-10.0f, -96.0f);
    base = Add(at, base);
    if (pMate->IsPlayerOrBot()) {
      const int32_t k = pRecord->nSkillId;
      const bool bSkill = k >= 0 && COrv7SkillDataBase::IsValid(k) && COrv7SkillDataBase::IsTeamSkill(k);
      // Without the skill icon the block is shorter, so at this edge it sits 20 lower, at -76
      // instead of -96.
      if (nEdge == 3 && !bSkill) base = Add(base, Pixels(0.0f, 20.0f));
      DrawMemberAircraft(*pMate, *pRecord, base, bRight, uText, uFriendly);
      char16_t aCall[32] = {}, aLine[40];
      COrv7UIManager::GetInstance().GetNumberedText(pRecord->nCallSign, aCall, sizeof(aCall), pRecord->nCallSignIndex, 0);
      if (HL::FramePlayerName(aCall, 32, aLine, 40)) draw.Text(aLine, uText, Add(base, Pixels(0.0f, 19.0f)), uFriendly, 2, false);
      char16_t aName[COrv7HudStrategyLog::kNameLength];
      HL::DecodeName(pRecord->acName, sizeof(pRecord->acName), aName, COrv7HudStrategyLog::kNameLength);
      draw.Text(aName, uText, Add(base, Pixels(0.0f, 38.0f)), uFriendly, 2, false);
      if (bSkill)
        draw.SpriteItem(235, static_cast<uint32_t>(k), Add(base, Pixels(bRight ? -10.0f : 10.0f, 48.0f)), uFriendly, 2,
                        false);
    }
    // Stands outside the player-or-bot branch, so other mates get the edge mark without a label.
    // The angle is turned from radians to degrees: 0 gives -90.
    draw.Object(180, at, uFriendly, 2, 1.0f, -(fAngle * kDegrees + 90.0f), false);
  }
}
