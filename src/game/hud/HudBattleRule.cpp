/*
 * Keeps and draws the HUD state of three battle rules: capital ship strength, battle royal ranking
 * and domination bases. Each Update reads the game state, compares it with the values kept from
 * the previous frame, and turns the differences into sound cues, log entries, flashes and blinks;
 * the draw methods then use the stored result together with live object positions. The order
 * inside each Update therefore matters: a stored value may be overwritten only after it has been
 * compared. LocalTeamWord gives the capital and domination rules their view of own and enemy side,
 * and StepGaugeBlink is shared by the battle royal and domination gauges.
 */
#include "game/hud/HudBattleRule.h"

#include <cmath>
#include <new>

#include "game/flight/HudPlacement.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLabelText.h"
#include "game/hud/HudStrategyLog.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjCapitalBits.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjIterator.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"
#include "sound/Sound.h"
#include "ui/UIManager.h"

namespace {

constexpr int32_t kTeamA = 0x40000000;
constexpr int32_t kTeamB = 0x20000000;
// Upper bound on the objects visited in one frame, which also ends the walk if the iterator never
// returns null.
constexpr int32_t kObjectWalk = 2048;
constexpr float kDegrees = 57.295776f;

namespace HF = ORV::HudFlight;
namespace HL = ORV::HudLabel;
using Vec2 = zylib::Vector2;
using ORV::COrv7ObjBase;

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Pixels(float x, float y) { return VirtualToScreenSize({x, y}); }

void PlayCue(int32_t nCue) {
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(1, nCue, 100);
}

// The whole fifths of a capital ratio (0 to 5).
int32_t Fifths(float fRatio) { return static_cast<int32_t>(std::floor(5.0f * fRatio)); }

}  // namespace

// Always yields one of the two team words. A missing record, team 0 and kTeamB all give kTeamB;
// any other team gives kTeamA. Callers can thus take the enemy as simply the other word.
int32_t LocalTeamWord() {
  const SOrv7OnlinePlayerRecord* pOwn = COrv7OnlineGameInfo::GetInstance().GetPlayer(COrv7NetGame::GetOwnPlayerNo());
  return pOwn && pOwn->nTeam != 0 && pOwn->nTeam != kTeamB ? kTeamA : kTeamB;
}

// Steps a two-state blink by at most one change per call; time left over at a change is dropped.
// The caller owns the clock and the flag, and both must persist between frames.
void StepGaugeBlink(float fDelta, float fRatio, float* pfClock, int32_t* pbOn) {
  *pfClock += fDelta;
  // A lit phase always runs its 0.1 seconds, even if the ratio falls below one half meanwhile.
  if (*pbOn) {
    if (*pfClock >= 0.1f) *pbOn = 0, *pfClock = 0.0f;
    return;
  }
  // Holding the clock at zero makes the first flash come a full dark phase after the ratio reaches
  // one half.
  if (fRatio < 0.5f) {
    *pfClock = 0.0f;
    return;
  }
  // The dark phase is 0.3 seconds from one half and 0.1 seconds from five sixths, so the whole
  // cycle shortens from 0.4 to 0.2 seconds.
  const float fOff = fRatio >= 0.8333333f ? 0.1f : 0.3f;
  if (*pfClock >= fOff) *pbOn = 1, *pfClock = 0.0f;
}

void COrv7HudCapitalBattle::Reset() {
  m_fOwnUnits = m_fEnemyUnits = 0.0f;
  // Both ratios start full, so the first measured values are compared with an undamaged side.
  m_fOwnRatio = m_fEnemyRatio = 1.0f;
  m_nSide = kSideNone;
  m_bOwnCritical = m_bEnemyCritical = 0;
  m_fOwnFlash = m_fEnemyFlash = 0.0f;
}

void COrv7HudCapitalBattle::Update(float fDelta) {
  // The flashes run down before the manager is looked up, so they end on time even when there are
  // no objects to read.
  m_fOwnFlash = m_fOwnFlash > fDelta ? m_fOwnFlash - fDelta : 0.0f;
  m_fEnemyFlash = m_fEnemyFlash > fDelta ? m_fEnemyFlash - fDelta : 0.0f;
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  if (!pManager) return;
  const int32_t nOwnTeam = LocalTeamWord();
  const int32_t nEnemyTeam = nOwnTeam == kTeamA ? kTeamB : kTeamA;
  const COrv7ObjBase* pPlayer = pManager->GetPlayerObj();
  float afStrength[2] = {0.0f, 0.0f}, afMaximum[2] = {0.0f, 0.0f}, afUnits[2] = {0.0f, 0.0f};
  const ORV::COrv7ObjIterator& it = pManager->GetIterator();
  ORV::COrv7ObjIteratorHandle cursor;
  int32_t nWalked = 0;
  for (COrv7ObjBase* p = it.Begin(cursor); p && nWalked < kObjectWalk; p = it.Next(cursor), ++nWalked) {
    if (!p->HasState(COrv7ObjBase::kActivated)) continue;
    // The player's side is taken before the capital filter, since the player need not be a capital
    // part. If the player is not met in the walk, the previous side stays.
    if (p == pPlayer) m_nSide = p->m_nSide == nOwnTeam ? kSideOwn : p->m_nSide == nEnemyTeam ? kSideEnemy : kSideNone;
    if ((ORV::GetCapitalBits(p) & ORV::kCapitalPart) == 0) continue;
    const int32_t t = p->m_nSide == nOwnTeam ? 0 : p->m_nSide == nEnemyTeam ? 1 : -1;
    if (t < 0) continue;
    // A destroyed part still adds to the maximum, which is what lowers the ratio. Two parts of
    // 1000 points, one dead and one at 500, give 500 / 2000 = 0.25. Parts without hit points
    // cannot enter the ratio and are counted as living units instead.
    if (p->m_life.m_fMaxHp > 0.0f) {
      afStrength[t] += p->m_life.IsDead() ? 0.0f : (p->m_life.m_fHitPoints > 0.0f ? p->m_life.m_fHitPoints : 0.0f);
      afMaximum[t] += p->m_life.m_fMaxHp;
    } else if (!p->m_life.IsDead()) {
      afUnits[t] += 1.0f;
    }
  }
  m_fOwnUnits = afUnits[0];
  m_fEnemyUnits = afUnits[1];
  // Both sides need a maximum above zero; otherwise neither ratio changes and no damage is
  // reported.
  if (afMaximum[0] > 0.0f && afMaximum[1] > 0.0f)
    ApplyRatios(afStrength[0] / afMaximum[0], afStrength[1] / afMaximum[1], m_pLog);
}

void COrv7HudCapitalBattle::DrawMarkers() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return;
  // No vehicle role is known yet: only the general case (not the own side's role cases) marks.
  if (m_nSide == kSideOwn) return;
  const ORV::COrv7UnitIterator& it = ORV::COrv7UnitManager::GetInstance().GetIterator();
  const zylib::Vector4 at = pPlayer->GetPosition();
  ORV::COrv7UnitIteratorHandle cursor;
  for (const ORV::COrv7Unit* u = it.First(cursor); u; u = it.Next(cursor)) {
    // Only the first member of a unit is looked at, so a unit gets at most one marker.
    const COrv7ObjBase* p = u->GetMemberObj(0);
    if (!p || p == pPlayer || HF::IsDeadOrInactive(p)) continue;
    const bool bTarget = (ORV::GetCapitalBits(p) & ORV::kCapitalTarget) && p->m_nSide != 0;
    if (!bTarget && p->GetKind() != 22) continue;
    const zylib::Vector4 v = p->GetPosition();
    const float dx = v.x - at.x, dy = v.y - at.y, dz = v.z - at.z;
    m_locator.PlaceMarker(v, std::sqrt(dx * dx + dy * dy + dz * dz), nullptr, nullptr, false, 0.0f);
  }
}

// Compares each new ratio with the stored one and must store it last, because the log entry and
// the flash both depend on the old value. pLog may be null; only the log entries are then left
// out.
void COrv7HudCapitalBattle::ApplyRatios(float fOwn, float fEnemy, COrv7HudStrategyLog* pLog) {
  struct SSide {
    float fNew;
    float* pfRatio;
    int32_t* pbCritical;
    float* pfFlash;
    bool bOwn;
  } sides[2] = {{fOwn, &m_fOwnRatio, &m_bOwnCritical, &m_fOwnFlash, true},
                {fEnemy, &m_fEnemyRatio, &m_bEnemyCritical, &m_fEnemyFlash, false}};
  const int32_t nOwnTeam = LocalTeamWord();
  const int32_t nEnemyTeam = nOwnTeam == kTeamA ? kTeamB : kTeamA;
  for (SSide& s : sides) {
    if (!std::isfinite(s.fNew)) continue;
    // The critical flag is only ever set here, so a later rise in strength does not clear it;
    // Reset does.
    if (s.fNew <= 0.2f) *s.pbCritical = 1;
    const int32_t nPrevious = Fifths(*s.pfRatio), nNow = Fifths(s.fNew);
    // Reports the fifth that was left, once per call. Falling from 0.85 to 0.79 goes from 4 fifths
    // to 3 and logs 80; falling from 0.7 to 0.3 logs only 60. Leaving exactly full strength, 5
    // fifths, logs nothing.
    if (nNow < nPrevious && nPrevious >= 1 && nPrevious <= 4 && pLog) {
      pLog->PushCapitalDamage(s.bOwn ? nOwnTeam : nEnemyTeam, 20 * nPrevious);
    }
    // A flash starts only when the previous one has run out, so steady damage gives repeated
    // flashes instead of one that is constantly restarted.
    if (s.fNew < *s.pfRatio && *s.pfFlash <= 0.0f) *s.pfFlash = kFlashTime;
    *s.pfRatio = s.fNew;
  }
}

void COrv7HudBattleRoyal::Update(float fDelta) {
  m_fRankTimer = m_fRankTimer > fDelta ? m_fRankTimer - fDelta : 0.0f;
  // Before the first ranking no slot holds rank 1: nobody has points yet.
  const int32_t nLeader = COrv7BattleRoyalPoint::FindPlayerByRank(1);
  m_nLeader = nLeader;
  m_nLeaderPoints = nLeader < 0 ? 0 : COrv7BattleRoyalPoint::GetPoint(nLeader);
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  // A leader without points means that nobody has scored yet. The own player is then shown as
  // leader with rank 1, and that rank is also what the first real ranking is compared with.
  if (m_nLeaderPoints != 0) {
    const int32_t r = COrv7BattleRoyalPoint::GetRank(nOwn);
    if (r != m_nOwnRank) {
      m_fRankTimer = kRankChangeTime;
      // A lower number is the better rank: going from 3 to 2 plays kCueBetter, from 2 to 3
      // kCueWorse. The comparison has to come before m_nOwnRank is overwritten.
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
  const COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  m_bGaugeEnabled = stats.m_bGaugeEnabled;
  if (m_bGaugeEnabled) {
    const float fRatio = stats.m_fGaugeLimit > 0.0f ? stats.GetGaugeValue(nOwn) / stats.m_fGaugeLimit : 0.0f;
    // The ratio is kept within 0 to 1, and a value that is not finite counts as empty.
    m_fGaugeRatio = !std::isfinite(fRatio) || fRatio < 0.0f ? 0.0f : (fRatio > 1.0f ? 1.0f : fRatio);
  }
  StepGaugeBlink(fDelta, m_fGaugeRatio, &m_fBlinkClock, &m_bBlinkOn);
}

COrv7HudDominationBattle::~COrv7HudDominationBattle() { StopAlarm(); }

// May be called when no alarm is playing: the handle is released either way and only the stop
// depends on the flag. Update, Reset and the destructor all end the alarm through here.
void COrv7HudDominationBattle::StopAlarm() {
  if (GetSoundManager()) {
    if (m_bAlarmPlaying) m_alarm.Stop(0);
    m_alarm.Release();
  } else {
    // The sound manager's voices are gone: the handle is emptied without reading its voice.
    m_alarm.~COrv7SoundHandle();
    // The member's own destructor still runs later, so a new, empty handle has to be built in the
    // same place.
    new (&m_alarm) COrv7SoundHandle();
  }
  m_bAlarmPlaying = 0;
}

void COrv7HudDominationBattle::Reset() {
  m_anWords[0] = m_anWords[1] = 0;
  m_fCaptureGauge = 0.0f;
  m_nOwnScore = m_nEnemyScore = 0;
  // State 4 stands for a base held by neither team, the same value Update starts from for each
  // base.
  for (int32_t& n : m_anBaseState) n = 4;
  m_nOwnBases = m_nEnemyBases = 0;
  m_fCycleClock = 0.0f;
  m_fBlinkClock = 0.0f;
  m_bBlinkOn = 0;
  StopAlarm();
}

void COrv7HudDominationBattle::Update(float fDelta) {
  const COrv7DominationControl* pControl =
      g_pMissionManager ? g_pMissionManager->m_state.GetDominationControl() : nullptr;
  if (!pControl) return;
  m_fCycleClock += fDelta;
  if (m_fCycleClock > 2.0f) m_fCycleClock = 0.0f;
  const int32_t nOwnTeam = LocalTeamWord();
  const int32_t nEnemyTeam = nOwnTeam == kTeamA ? kTeamB : kTeamA;
  // Scores are shown in whole units: 250 points with a unit of 100 show as 2. A unit of zero or
  // less is replaced by 1 to avoid dividing by zero.
  const int32_t nUnit = pControl->m_nScoreUnit > 0 ? pControl->m_nScoreUnit : 1;
  const int32_t nOwn = pControl->GetScore(static_cast<uint32_t>(nOwnTeam)) / nUnit;
  const int32_t nEnemy = pControl->GetScore(static_cast<uint32_t>(nEnemyTeam)) / nUnit;
  // A rise in either shown score starts the gauge over. This matters where the gauge is estimated
  // below; with authority it is overwritten in the same call.
  if (nOwn > m_nOwnScore || nEnemy > m_nEnemyScore) m_fCaptureGauge = 0.0f;
  if (nOwnTeam == kTeamB) {
    if (nOwn > m_nOwnScore) PlayCue(COrv7HudBattleRoyal::kCueBetter);
    if (nEnemy > m_nEnemyScore) PlayCue(COrv7HudBattleRoyal::kCueWorse);
  }
  m_nOwnScore = nOwn;
  m_nEnemyScore = nEnemy;
  m_nOwnBases = m_nEnemyBases = 0;
  for (int32_t i = 0; i < COrv7DominationControl::kBases; ++i) {
    const COrv7DominationControl::SBase& base = pControl->m_aBases[i];
    // 1 is own, 2 enemy and 4 neither. The bit 0x40 is added to a held base below half strength,
    // so an own base at 40 of 100 becomes 0x41.
    int32_t nState = 4;
    if (base.uOwnerTeam == static_cast<uint32_t>(nOwnTeam)) nState = 1, ++m_nOwnBases;
    else if (base.uOwnerTeam == static_cast<uint32_t>(nEnemyTeam)) nState = 2, ++m_nEnemyBases;
    if (nState != 4 && base.fMaxStrength > 0.0f && base.fStrength / base.fMaxStrength < 0.5f) nState |= 0x40;
    m_anBaseState[i] = nState;
  }
  const float fTime = pControl->m_fCaptureTime > 0.0f ? pControl->m_fCaptureTime : 1.0f;
  // With authority the gauge follows the real capture progress. Otherwise it is advanced from the
  // frame time and wraps: with a capture time of 10 and a step of 0.5 it gains 0.05, so 0.98
  // becomes 0.03.
  if (COrv7PlayMode::HasAuthority()) {
    const float g = pControl->m_fCaptureProgress / fTime;
    m_fCaptureGauge = !std::isfinite(g) || g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
  } else {
    m_fCaptureGauge += fDelta / fTime;
    if (m_fCaptureGauge > 1.0f) m_fCaptureGauge -= 1.0f;
  }
  StepGaugeBlink(fDelta, m_fCaptureGauge, &m_fBlinkClock, &m_bBlinkOn);
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  const bool bLocked = pHud && pHud->GetDisplay().IsMessageLocked();
  if (!bLocked && !pControl->m_bOwnerFlag && pControl->m_nCaptureIndex >= 0) {
    // The flag keeps the cue from being started again every frame while the capture lasts. A
    // message lock also ends the alarm, and it starts again once the lock is gone if the capture
    // still runs.
    if (!m_bAlarmPlaying) {
      if (COrv7Sound* pSound = GetSoundManager()) pSound->Play(&m_alarm, 1, kAlarmCue, kAlarmVolume);
      m_bAlarmPlaying = 1;
    }
  } else if (m_bAlarmPlaying) {
    StopAlarm();
  }
}

void COrv7HudDominationBattle::DrawCaptureBar() {
  const COrv7DominationControl* pControl =
      g_pMissionManager ? g_pMissionManager->m_state.GetDominationControl() : nullptr;
  const COrv7DominationControl::SBase* pBase = pControl ? pControl->GetCurrentBase() : nullptr;
  // Written as a negation so that a limit that is not a number is turned away together with zero
  // and negative ones.
  if (!pBase || !(pControl->m_fProgressLimit > 0.0f)) return;
  // Stored progress has one sign for both teams, so it is flipped for kTeamA. The range from minus
  // to plus the limit then maps to 0 to 1: progress 50 of 100 fills 0.75 for kTeamB and 0.25 for
  // kTeamA.
  const float fProgress = LocalTeamWord() == kTeamA ? -pBase->fProgress : pBase->fProgress;
  float fRatio = (fProgress / pControl->m_fProgressLimit + 1.0f) * 0.5f;
  fRatio = !std::isfinite(fRatio) || fRatio < 0.0f ? 0.0f : (fRatio > 1.0f ? 1.0f : fRatio);
  const uint32_t uColour = pBase->bContested ? HF::AlertColour() : HF::FriendlyColour();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  draw.Object(220, {560.0f, 307.0f}, uColour, 2, 1.0f, 0.0f, true);
  draw.BarH(219, fRatio, {561.0f, 308.0f}, uColour, 2);
}

// Marks up to three rivals: the leader, the nearest better rank and the nearest worse one. With
// own rank 5 and all slots ranked, these are ranks 1, 4 and 6. It relies on the leader and rank
// stored by Update.
void COrv7HudBattleRoyal::DrawLeaders() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  if (!pManager) return;
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  auto Mark = [&](int32_t nSlot, int32_t nRank) {
    if (nSlot >= 0 && nSlot != nOwn) DrawMarker(pManager->GetMemberSlotObj(nSlot), nRank);
  };
  if (m_nLeader != nOwn) Mark(m_nLeader, 1);
  // At rank 2 the next better player is the leader, who is already marked.
  if (m_nOwnRank > 2) {
    for (int32_t r = m_nOwnRank - 1; r >= 1; --r) {
      const int32_t n = COrv7BattleRoyalPoint::FindPlayerByRank(r);
      // Ranks without a player are passed over, so the search goes on to the next one that is
      // held.
      if (n < 0 || n == nOwn) continue;
      // The search ends at the first rival found, even if that is the leader, who must not be
      // marked twice.
      if (n != m_nLeader) Mark(n, r);
      break;
    }
  }
  if (m_nOwnRank <= 15) {
    for (int32_t r = m_nOwnRank + 1; r <= COrv7BattleRoyalPoint::kPlayers; ++r) {
      const int32_t n = COrv7BattleRoyalPoint::FindPlayerByRank(r);
      if (n < 0 || n == nOwn) continue;
      Mark(n, r);
      break;
    }
  }
}

void COrv7HudBattleRoyal::DrawMarker(const COrv7ObjBase* pObj, int32_t nRank) {
  if (HF::IsDeadOrInactive(pObj)) return;
  if (pObj->GetCategory() != ORV::kObjCategoryAircraft && pObj->GetCategory() != ORV::kObjCategoryHeli) return;
  Vec2 at;
  float fAngle = 0.0f;
  // A true result ends the drawing here; otherwise `at` and fAngle place the arrow and choose the
  // side for the label.
  if (EdgeClampWithAngle(&at, &fAngle, pObj->GetPosition(), VirtualToScreenPoint({96.0f, 52.0f}),
                         VirtualToScreenPoint({1184.0f, 668.0f})))
    return;
  const int32_t nEdge = EdgeKindOfAngle(fAngle);
  const bool bRight = nEdge == 0;
  const uint32_t uText = bRight ? 140 : 139;
  // Moves the label inwards from the edge the arrow sits on. The last case lifts it by 76 units,
  // because its three lines reach 38 units and more below the base point.
  const Vec2 base = Add(at, nEdge == 2 ? Pixels(22.0f, -24.0f)
                            : nEdge == 1 ? Pixels(-6.0f, 22.0f)
                            : bRight     ? Pixels(-22.0f, -24.0f)
                                         : Pixels(-10.0f, -76.0f));
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uNormal = HF::NormalColour();
  const int32_t nMember = pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1;
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(nMember);
  // Without a player record the label is left out, but the arrow below is still drawn.
  if (pObj->IsPlayerOrBot() && pRecord) {
    DrawMemberAircraft(*pObj, *pRecord, base, bRight, uText, uNormal);
    char16_t aCall[32] = {}, aLine[64];
    COrv7UIManager::GetInstance().GetNumberedText(pRecord->nCallSign, aCall, sizeof(aCall), pRecord->nCallSignIndex, 0);
    if (HL::FramePlayerName(aCall, 32, aLine, 64)) {
      HL::AppendText(aLine, 64, u" ");
      HL::AppendNumber(aLine, 64, nRank, 2);
      HL::AppendText(aLine, 64, HL::RankSuffix(nRank));
      draw.Text(aLine, uText, Add(base, Pixels(0.0f, 19.0f)), HF::AlertColour(), 2, false);
    }
    char16_t aName[COrv7HudStrategyLog::kNameLength];
    HL::DecodeName(pRecord->acName, sizeof(pRecord->acName), aName, COrv7HudStrategyLog::kNameLength);
    draw.Text(aName, uText, Add(base, Pixels(0.0f, 38.0f)), uNormal, 2, false);
  }
  // The angle is converted from radians to degrees and turned by a quarter: 0 gives a rotation of
  // -90.
  draw.Object(180, at, uNormal, 2, 1.0f, -(fAngle * kDegrees + 90.0f), false);
}

// Draws the top line of the label, the aircraft name with its category icon. Without a name the
// icon is left out too. On the right edge both are shifted to the left to match the text style
// chosen by the caller.
void DrawMemberAircraft(const COrv7ObjBase& obj, const SOrv7OnlinePlayerRecord& record, const Vec2& base, bool bRight,
                        uint32_t uText, uint32_t uColour) {
  const char16_t* pszName = HF::DisplayText(obj.m_nNameId);
  if (!pszName) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const int32_t nCategory = ORV::COrv7Obj_FactoryBase::GetAircraftCategory(static_cast<uint32_t>(record.nBaseAircraft));
  // Categories 0 to 4 map to objects 240 to 244; any other category shows the name alone.
  if (nCategory >= 0 && nCategory <= 4)
    draw.Object(240 + static_cast<uint32_t>(nCategory), Add(base, Pixels(bRight ? -14.0f : 0.0f, 17.0f)), uColour, 2,
                1.0f, 0.0f, false);
  draw.Text(pszName, uText, Add(base, Pixels(bRight ? -15.0f : 15.0f, 0.0f)), uColour, 2, false);
}
