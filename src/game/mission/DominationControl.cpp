/*
 * Runs capture points through a cycle of neutral, captured and lost, with CheckGameOver as the
 * driver of each tick. CaptureGauges moves the gauges and raises a request, OnBaseRequest turns a
 * request into a pending team, a later CheckGameOver announces it, and ApplyBaseState hands the
 * unit over; OnObjUpdate makes a destroyed point neutral again. Scores and the end check run only
 * with authority. Methods that change points or scores finish with Publish, which rebuilds the
 * view that readers outside the class use.
 */
#include "game/mission/DominationControl.h"

#include <cmath>

#include "game/mission/OnlineBattleParam.h"

using ORV::COrv7ObjBase;
using ORV::COrv7Unit;

namespace {

// The A and B of this file are swapped against the header's kTeamA and kTeamB: kWordA equals
// kTeamB. Here A is the positive gauge direction and m_nPointsA.
constexpr uint32_t kWordA = 0x20000000u;
constexpr uint32_t kWordB = 0x40000000u;
constexpr uint32_t kNeutral = 0x80000000u;

float GaugeLimit() { return GetOnlineBattleParam().GetFloat(13); }
float VerticalRange() { return GetOnlineBattleParam().GetFloat(14); }
float HorizontalRange() { return GetOnlineBattleParam().GetFloat(15); }
float ScoreInterval() { return GetOnlineBattleParam().GetFloat(16); }
int32_t ScorePerPoint() { return GetOnlineBattleParam().GetInt(17); }
int32_t TargetScore() { return GetOnlineBattleParam().GetInt(18); }
float AfterLoss() { return GetOnlineBattleParam().GetFloat(19); }

bool Describe(const COrv7ObjBase* p, SOrv7BattleObject* o) { return p && GetBattleWorld().Describe(p, o); }

// The range is an upright cylinder, not a sphere: height is compared on its own, then the flat
// distance over x and z.
bool NearPosition(const float* a, const float* b) {
  const float dy = std::fabs(a[1] - b[1]);
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return dy <= VerticalRange() && std::sqrt(dx * dx + dz * dz) <= HorizontalRange();
}

}  // namespace

void COrv7DominationControl::ResetBattleData() {
  COrv7OnlineBattleControl::ResetBattleData();
  for (SPoint& p : m_aPoints) p = SPoint{};
  m_nPointCount = 0;
  m_fScoreTimer = 0.0f;
  m_nPointsA = m_nPointsB = 0;
  m_nLocalPoint = -1;
  Publish();
}

// Points are numbered in the order the world lists its objects, and that number is the index used
// in requests, effects and join-in data.
void COrv7DominationControl::BeginPhase() {
  COrv7FlightMissionControl::BeginPhase();
  ResetBattleData();
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t n = w.GetObjectCount();
  for (int32_t i = 0; i < n; ++i) {
    COrv7ObjBase* p = w.GetObj(i);
    SOrv7BattleObject o;
    // Testing for member 0 adds a unit once, however many objects it has.
    if (!Describe(p, &o)) continue;
    // Points past the sixteenth are ignored.
    if ((o.uRole & 0x80u) && o.nMemberIndex == 0 && m_nPointCount < kMaxPoints) m_aPoints[m_nPointCount++].pUnit = o.pUnit;
    if (o.uRole & 0x100u) AddBase(p);
  }
  if (m_nBases > 0) {
    ORV::COrv7ObjBase* apBases[3] = {};
    for (int32_t i = 0; i < 3 && i < m_nBases; ++i) apBases[i] = m_apBases[i];
    w.StartPointEffects(apBases);
  }
  RefreshPointMarkers();
  Publish();
}

// The key is the serial of the unit's first member, or -1 when that member cannot be described.
int32_t COrv7DominationControl::GetPointKey(const COrv7Unit* pUnit) const {
  SOrv7BattleObject o;
  return pUnit && Describe(GetBattleWorld().GetUnitMember(pUnit, 0), &o) ? o.nSerial : -1;
}

const COrv7DominationControl::SPoint* COrv7DominationControl::FindPoint(int32_t nIndex, int32_t nKey) const {
  if (nIndex < 0 || nIndex >= m_nPointCount || !m_aPoints[nIndex].pUnit) return nullptr;
  // The index alone is not trusted: the key must also belong to the unit stored there, so a
  // request that names a different unit is refused.
  return GetPointKey(m_aPoints[nIndex].pUnit) == nKey ? &m_aPoints[nIndex] : nullptr;
}

int32_t COrv7DominationControl::GetPointIndex(const COrv7ObjBase* pObj) const {
  SOrv7BattleObject o;
  if (!Describe(pObj, &o) || !o.pUnit) return -1;
  for (int32_t i = 0; i < m_nPointCount; ++i)
    if (m_aPoints[i].pUnit == o.pUnit) return i;
  return -1;
}

bool COrv7DominationControl::IsNearPoint(const COrv7Unit* pPoint, const COrv7ObjBase* pAircraft) const {
  SOrv7BattleObject u, a;
  if (!pPoint || !Describe(GetBattleWorld().GetUnitMember(pPoint, 0), &u) || !Describe(pAircraft, &a)) return false;
  return NearPosition(u.afPosition, a.afPosition);
}

bool COrv7DominationControl::AtLimitToward(const SPoint& p, uint32_t uTeam) {
  const float fLimit = GaugeLimit();
  return uTeam == kWordA ? p.fGauge >= fLimit : uTeam == kWordB && p.fGauge <= -fLimit;
}

void COrv7DominationControl::OnBaseRequest(int32_t nIndex, int32_t nKey, uint32_t uTeam) {
  if (m_nResult != 0 || (uTeam != kWordA && uTeam != kWordB)) return;
  const SPoint* p = FindPoint(nIndex, nKey);
  // A pending team blocks further requests until ApplyBaseState clears it, so the first one
  // granted wins.
  if (!p || p->nPendingTeam != 0 || GetBattleWorld().GetUnitTeam(p->pUnit) != kNeutral) return;
  // The host's own gauge decides: a request ahead of it waits for it.
  SPoint& q = m_aPoints[nIndex];
  // With a limit of 10 and a gauge of 9.5, a request for kWordA is only noted in uAskedTeams;
  // CaptureGauges grants it when the gauge gets to 10.
  if (AtLimitToward(q, uTeam)) {
    q.nPendingTeam = static_cast<int32_t>(uTeam);
    q.uAskedTeams = 0;
  } else {
    q.uAskedTeams |= uTeam;
  }
}

void COrv7DominationControl::ApplyBaseState(int32_t nIndex, int32_t nKey, uint32_t uTeam) {
  if (!FindPoint(nIndex, nKey)) return;
  SPoint& p = m_aPoints[nIndex];
  // Clearing the pending team stops CheckGameOver from announcing the capture again. The gauge and
  // kRequestSent stay as they are until OnObjUpdate sees the point lost.
  p.nPendingTeam = 0;
  p.uAskedTeams = 0;
  IOrv7BattleWorld& w = GetBattleWorld();
  w.SetUnitTeam(p.pUnit, uTeam);
  w.StopUnitOrders(p.pUnit);
  Publish();
}

// 1 is neutral, 0 the local player's team and 2 the other team, so the same point gets different
// colours on different machines.
int32_t COrv7DominationControl::ColourOf(uint32_t uTeam) const {
  if (uTeam == kNeutral) return 1;
  return uTeam == GetBattleWorld().GetLocalTeam() ? 0 : 2;
}

void COrv7DominationControl::RefreshPointMarkers() {
  IOrv7BattleWorld& w = GetBattleWorld();
  if (!w.GetLocalPlayerObj()) return;
  for (int32_t i = 0; i < m_nPointCount; ++i)
    if (m_aPoints[i].pUnit) w.SetPointEffect(i, ColourOf(w.GetUnitTeam(m_aPoints[i].pUnit)));
}

void COrv7DominationControl::ReadJoinInState(const int32_t* an, const float* af) {
  m_nPointsA = an[0];
  m_nPointsB = an[1];
  const float fLimit = GaugeLimit();
  for (int32_t i = 0; i < kMaxPoints; ++i) {
    // A NaN would fail the below-limit test in CaptureGauges and then be set to the negative
    // limit, as if kWordB had filled the gauge. Clamping keeps finite values within the range that
    // the gauge code maintains.
    float f = std::isfinite(af[i]) ? af[i] : 0.0f;
    if (f > fLimit) f = fLimit;
    if (f < -fLimit) f = -fLimit;
    m_aPoints[i].fGauge = f;
  }
  Publish();
}

// Must keep the layout ReadJoinInState expects: two scores in A, B order and all sixteen gauges,
// unused points included.
void COrv7DominationControl::WriteJoinInState(int32_t* an, float* af) const {
  an[0] = m_nPointsA;
  an[1] = m_nPointsB;
  for (int32_t i = 0; i < kMaxPoints; ++i) af[i] = m_aPoints[i].fGauge;
}

void COrv7DominationControl::CheckGameOver(float fDelta) {
  COrv7OnlineBattleControl::CheckGameOver(fDelta);
  IOrv7BattleWorld& w = GetBattleWorld();
  for (SPoint& p : m_aPoints) {
    if (!p.pUnit || w.GetUnitTeam(p.pUnit) != kNeutral) continue;
    const uint32_t u = w.GetUnitActionFlags(p.pUnit);
    if (!(u & 2u)) w.SetUnitActionFlags(p.pUnit, u | 2u);
  }
  if (m_nResult == 0) {
    // Repeats on each call while a team is pending. It runs ahead of CaptureGauges, so a grant
    // made there is announced on the next call.
    for (int32_t i = 0; i < m_nPointCount; ++i)
      if (m_aPoints[i].nPendingTeam != 0)
        w.OnPointCaptured(i, GetPointKey(m_aPoints[i].pUnit), static_cast<uint32_t>(m_aPoints[i].nPendingTeam));
  }
  CaptureGauges(fDelta);
  // Scoring comes before the end check, so points earned in this tick count toward the result.
  if (w.HasAuthority()) Scoring(fDelta);
  if (w.HasAuthority() && m_nResult == 0) EndCheck();
  Publish();
}

void COrv7DominationControl::CaptureGauges(float fDelta) {
  if (m_nResult != 0) return;
  IOrv7BattleWorld& w = GetBattleWorld();
  m_nLocalPoint = -1;
  const float fLimit = GaugeLimit();
  const COrv7ObjBase* pLocal = w.GetLocalPlayerObj();
  for (int32_t i = 0; i < m_nPointCount; ++i) {
    SPoint& p = m_aPoints[i];
    SOrv7BattleObject u;
    // Owned points are passed over, which freezes their gauge while a team holds them.
    if (!p.pUnit || w.GetUnitTeam(p.pUnit) != kNeutral || !Describe(w.GetUnitMember(p.pUnit, 0), &u)) continue;
    p.uCountA = p.uCountB = 0;
    float fSumA = 0.0f, fSumB = 0.0f;
    for (int32_t s = 0; s < 16; ++s) {
      const COrv7ObjBase* pObj = w.GetMemberSlotObj(s);
      SOrv7BattleObject o;
      if (!Describe(pObj, &o) || o.IsDown() || !o.bActive || !NearPosition(u.afPosition, o.afPosition)) continue;
      float fWeight = 1.0f, fSkill = 0.0f;
      // A capture skill replaces the weight of 1 rather than adding to it.
      if (o.nPlayerSlot >= 0 && w.GetCaptureSkill(o.nPlayerSlot, &fSkill)) fWeight = fSkill;
      if (o.uTeam == kWordA) {
        fSumA += fWeight;
        ++p.uCountA;
      } else {
        fSumB += fWeight;
        ++p.uCountB;
      }
      if (pObj == pLocal) m_nLocalPoint = i;
    }
    // The gauge moves only when one side is alone at the point; with both present it holds still.
    // Two kWordA aircraft weighing 1 and 1.5 add 2.5 * 0.1 = 0.25 in a tick of 0.1.
    if (p.uCountA && !p.uCountB) p.fGauge += fSumA * fDelta;
    else if (p.uCountB && !p.uCountA) p.fGauge -= fSumB * fDelta;
    if (std::fabs(p.fGauge) < fLimit) continue;
    p.fGauge = p.fGauge > 0.0f ? fLimit : -fLimit;
    if (p.uAskedTeams != 0 && w.HasAuthority()) {
      // Requests ahead of this gauge: the one for the team it came to is granted.
      const uint32_t uToward = p.fGauge > 0.0f ? kWordA : kWordB;
      if (p.nPendingTeam == 0 && (p.uAskedTeams & uToward)) p.nPendingTeam = static_cast<int32_t>(uToward);
      // Both teams' early requests are dropped, including one for the side the gauge did not
      // reach.
      p.uAskedTeams = 0;
    }
    // One request per capture. The bit is set only once an eligible aircraft is found, so a full
    // gauge with nobody eligible is tried again on the next tick.
    if (p.uFlags & kRequestSent) continue;
    // Each machine asks for its own player's aircraft; the one with authority also asks for bots.
    bool bEligible = IsNearPoint(p.pUnit, pLocal);
    if (!bEligible && w.HasAuthority()) {
      for (int32_t s = 0; s < 16 && !bEligible; ++s) {
        const COrv7ObjBase* pObj = w.GetMemberSlotObj(s);
        SOrv7BattleObject o;
        bEligible = Describe(pObj, &o) && o.bBot && IsNearPoint(p.pUnit, pObj);
      }
    }
    if (!bEligible) continue;
    p.uFlags |= kRequestSent;
    w.OnCaptureRequest(i, GetPointKey(p.pUnit), p.fGauge > 0.0f ? kWordA : kWordB);
  }
}

void COrv7DominationControl::Scoring(float fDelta) {
  if (m_nResult != 0) return;
  m_fScoreTimer += fDelta;
  if (m_fScoreTimer < ScoreInterval()) return;
  // Restarts from zero, so time past the interval is dropped and one call pays at most one
  // interval.
  m_fScoreTimer = 0.0f;
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t nA = m_nPointsA, nB = m_nPointsB;
  for (int32_t i = 0; i < m_nPointCount; ++i) {
    if (!m_aPoints[i].pUnit) continue;
    const uint32_t t = w.GetUnitTeam(m_aPoints[i].pUnit);
    if (t == kWordA) m_nPointsA += ScorePerPoint();
    else if (t == kWordB) m_nPointsB += ScorePerPoint();
  }
  if (m_nPointsA != nA || m_nPointsB != nB) w.OnScoreChanged(m_nPointsA, m_nPointsB);
}

void COrv7DominationControl::EndCheck() {
  const bool bA = m_nPointsA >= TargetScore(), bB = m_nPointsB >= TargetScore();
  int32_t nCode = 0;
  // Both teams can reach the target in the same scoring pass, which has its own code. The clock
  // matters only when neither has.
  if (bA) nCode = bB ? kDominationBoth : kDominationA;
  else if (bB) nCode = kDominationB;
  else if (IsTimeUp()) nCode = m_nPointsA > m_nPointsB ? kDominationTimeA : m_nPointsA < m_nPointsB ? kDominationTimeB : kDominationTimeDraw;
  if (nCode) SetBattleResult(nCode);
}

void COrv7DominationControl::OnObjUpdate(COrv7ObjBase* pObj) {
  SOrv7BattleObject o;
  if (!Describe(pObj, &o) || !(o.uRole & 0x80u) || o.uTeam == kNeutral || !o.pUnit) return;
  IOrv7BattleWorld& w = GetBattleWorld();
  // Unit damage counts up, and 100 or more means the point is lost.
  if (w.GetUnitDamage(o.pUnit) < 100.0f) return;
  w.OnPointLost(pObj);
  int32_t nIndex = -1;
  for (int32_t i = 0; i < m_nPointCount; ++i)
    if (m_aPoints[i].pUnit == o.pUnit) nIndex = i;
  if (nIndex >= 0) {
    SPoint& p = m_aPoints[nIndex];
    // The other team gets a head start given in percent of the limit: with 25 and a limit of 10, a
    // point lost by kWordA restarts at -2.5.
    const float f = AfterLoss() * 0.01f * GaugeLimit();
    p.fGauge = o.uTeam == kWordA ? -f : f;
    w.SetPointEffect(nIndex, 1);
    // Without clearing this bit the point could never send another capture request.
    p.uFlags &= ~kRequestSent;
    p.uAskedTeams = 0;
  }
  w.SetUnitTeam(o.pUnit, kNeutral);
  Publish();
}

void COrv7DominationControl::Publish() {
  IOrv7BattleWorld& w = GetBattleWorld();
  m_nPoints = m_nPointCount;
  for (int32_t i = 0; i < kMaxPoints; ++i) m_apPointUnits[i] = i < m_nPointCount ? m_aPoints[i].pUnit : nullptr;
  // Crossed on purpose: slot 0 belongs to 0x40000000, which is B in this file, and slot 1 to
  // 0x20000000.
  m_anScore[0] = m_nPointsB;
  m_anScore[1] = m_nPointsA;
  m_fCaptureTime = GaugeLimit();
  m_fProgressLimit = GaugeLimit();
  for (int32_t i = 0; i < kBases; ++i) {
    SBase& b = m_aBases[i];
    const SPoint& p = m_aPoints[i];
    b.uOwnerTeam = i < m_nPointCount && p.pUnit ? w.GetUnitTeam(p.pUnit) : kNoTeam;
    b.fProgress = p.fGauge;
    b.bContested = p.uCountA && p.uCountB ? 1 : 0;
  }
  // Only the first three points exist as bases, so at point 5 the current base is -1 while the
  // capture index below still reads 5.
  m_nCurrentBase = m_nLocalPoint >= 0 && m_nLocalPoint < kBases ? m_nLocalPoint : -1;
  m_nCaptureIndex = m_nLocalPoint;
  m_fCaptureProgress = m_nLocalPoint >= 0 ? std::fabs(m_aPoints[m_nLocalPoint].fGauge) : 0.0f;
  m_bOwnerFlag = 0;
}
