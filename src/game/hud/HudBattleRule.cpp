#include "game/hud/HudBattleRule.h"

#include <cmath>

#include "game/hud/Hud.h"
#include "game/hud/HudStrategyLog.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "sound/Sound.h"

namespace {

constexpr int32_t kTeamA = 0x40000000;
constexpr int32_t kTeamB = 0x20000000;

void PlayCue(int32_t nCue) {
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(1, nCue, 100);
}

// The whole fifths of a capital ratio (0 to 5).
int32_t Fifths(float fRatio) { return static_cast<int32_t>(std::floor(5.0f * fRatio)); }

}  // namespace

void StepGaugeBlink(float fDelta, float fRatio, float* pfClock, int32_t* pbOn) {
  *pfClock += fDelta;
  if (*pbOn) {
    if (*pfClock >= 0.1f) *pbOn = 0, *pfClock = 0.0f;
    return;
  }
  if (fRatio < 0.5f) {
    *pfClock = 0.0f;
    return;
  }
  const float fOff = fRatio >= 0.8333333f ? 0.1f : 0.3f;
  if (*pfClock >= fOff) *pbOn = 1, *pfClock = 0.0f;
}

void COrv7HudCapitalBattle::Reset() {
  m_fOwnUnits = m_fEnemyUnits = 0.0f;
  m_fOwnRatio = m_fEnemyRatio = 1.0f;
  m_nSide = kSideNone;
  m_bOwnCritical = m_bEnemyCritical = 0;
  m_fOwnFlash = m_fEnemyFlash = 0.0f;
}

void COrv7HudCapitalBattle::Update(float fDelta) {
  m_fOwnFlash = m_fOwnFlash > fDelta ? m_fOwnFlash - fDelta : 0.0f;
  m_fEnemyFlash = m_fEnemyFlash > fDelta ? m_fEnemyFlash - fDelta : 0.0f;
  // No object carries the capital-part bits yet: both strength sums stay 0 and the ratios keep
  // their values (ApplyRatios needs both maximum sums non-zero).
}

void COrv7HudCapitalBattle::ApplyRatios(float fOwn, float fEnemy, COrv7HudStrategyLog* pLog) {
  struct SSide {
    float fNew;
    float* pfRatio;
    int32_t* pbCritical;
    float* pfFlash;
    bool bOwn;
  } sides[2] = {{fOwn, &m_fOwnRatio, &m_bOwnCritical, &m_fOwnFlash, true},
                {fEnemy, &m_fEnemyRatio, &m_bEnemyCritical, &m_fEnemyFlash, false}};
  const SOrv7OnlinePlayerRecord* pOwn = COrv7OnlineGameInfo::GetInstance().GetPlayer(COrv7NetGame::GetOwnPlayerNo());
  const int32_t nOwnTeam = pOwn ? pOwn->nTeam : kTeamB;
  const int32_t nEnemyTeam = nOwnTeam == kTeamA ? kTeamB : kTeamA;
  for (SSide& s : sides) {
    if (!std::isfinite(s.fNew)) continue;
    if (s.fNew <= 0.2f) *s.pbCritical = 1;
    const int32_t nPrevious = Fifths(*s.pfRatio), nNow = Fifths(s.fNew);
    if (nNow < nPrevious && nPrevious >= 1 && nPrevious <= 4 && pLog) {
      pLog->PushCapitalDamage(s.bOwn ? nOwnTeam : nEnemyTeam, 20 * nPrevious);
    }
    if (s.fNew < *s.pfRatio && *s.pfFlash <= 0.0f) *s.pfFlash = kFlashTime;
    *s.pfRatio = s.fNew;
  }
}

void COrv7HudBattleRoyal::Update(float fDelta) {
  m_fRankTimer = m_fRankTimer > fDelta ? m_fRankTimer - fDelta : 0.0f;
  const int32_t nLeader = COrv7BattleRoyalPoint::FindPlayerByRank(1);
  if (nLeader < 0) return;
  m_nLeader = nLeader;
  m_nLeaderPoints = COrv7BattleRoyalPoint::GetPoint(nLeader);
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  if (m_nLeaderPoints != 0) {
    const int32_t r = COrv7BattleRoyalPoint::GetRank(nOwn);
    if (r != m_nOwnRank) {
      m_fRankTimer = kRankChangeTime;
      PlayCue(r < m_nOwnRank ? kCueBetter : kCueWorse);
      if (r == 1)
        if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->AddMissionInfo(kInfoFirst);
    }
    m_nOwnRank = r;
    m_nOwnPoints = COrv7BattleRoyalPoint::GetPoint(nOwn);
  } else {
    m_nOwnPoints = 0;
    m_nOwnRank = 1;
    m_nLeader = nOwn;
  }
  // The player's gauge value is not kept by the statistics yet: the gauge stays disabled.
  if (m_bGaugeEnabled) m_fGaugeRatio = m_fGaugeRatio > 1.0f ? 1.0f : m_fGaugeRatio;
  StepGaugeBlink(fDelta, m_fGaugeRatio, &m_fBlinkClock, &m_bBlinkOn);
}

COrv7HudDominationBattle::~COrv7HudDominationBattle() { StopAlarm(); }

void COrv7HudDominationBattle::StopAlarm() {
  if (m_bAlarmPlaying) m_alarm.Stop(0);
  m_bAlarmPlaying = 0;
}

void COrv7HudDominationBattle::Reset() {
  m_anWords[0] = m_anWords[1] = 0;
  m_fCaptureGauge = 0.0f;
  m_nOwnScore = m_nEnemyScore = 0;
  for (int32_t& n : m_anBaseState) n = 4;
  m_nOwnBases = m_nEnemyBases = 0;
  m_fBlinkClock = 0.0f;
  m_bBlinkOn = 0;
  StopAlarm();
}

void COrv7HudDominationBattle::Update(float /*fDelta*/) {}
