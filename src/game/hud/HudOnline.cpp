#include "game/hud/HudOnline.h"

#include <cmath>

#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"

namespace {

int32_t Rule() { return COrv7OnlineGameInfo::GetInstance().m_nRule; }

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
  m_fEventClock = e != 0 ? m_fEventClock + fDelta : 0.0f;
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

int32_t COrv7HudOnline::RespawnCalloutSlot() const {
  const int32_t c = COrv7SimpleCommunication::GetInstance().m_nStatus;
  if (m_fBannerA > 0.0f) {
    if (!OddFifth(m_fBannerA)) return kNoSlot;
    return m_nBannerVariant == 3 ? 53 : 52;
  }
  if (c == 1 || c == 3) return c == 3 ? 53 : 52;
  return kNoSlot;
}

void COrv7HudOnline::CalloutBox(zylib::Vector2* pTopLeft, zylib::Vector2* pBottomRight) {
  if (pBottomRight->x - pTopLeft->x < 140.0f) pTopLeft->x = -70.0f, pBottomRight->x = 70.0f;
  if (pBottomRight->y - pTopLeft->y < 22.0f) pTopLeft->y = -11.0f, pBottomRight->y = 11.0f;
}
