/*
 * Runs the rules of online versus battles. At the start of a phase the two modes here clear their
 * data, scan the battle world's objects by role bits and collect the bases. Each frame
 * CheckGameOver then rebuilds the spawn points from those bases and advances the rules until
 * SetBattleResult stores a non-zero code. The world's default handlers pass battle notices on to
 * the online part of the mission event singleton. Stage 0 and the end of a battle are decided only
 * with authority, while the capital battle's takeover steps run without that test.
 */
#include "game/mission/OnlineBattleControl.h"

#include <cmath>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "save/BattleRoyalPoint.h"

using ORV::COrv7ObjBase;
using ORV::COrv7Unit;

namespace {

int32_t g_nChangesDone = 0;

// Teams are compared for equality, not tested as bits, so a value holding both bits would match
// neither side.
constexpr uint32_t kTeamA = 0x20000000u;
constexpr uint32_t kTeamB = 0x40000000u;
// About 0.000015: a direction whose x and z are both smaller than this gives no usable angle, and
// the heading becomes 0.
constexpr float kTiny = 1.0f / 65536.0f;

IOrv7BattleWorld g_baseWorld;
// Not owned: an installed world must stay alive while it is set. Null brings g_baseWorld back, so
// GetBattleWorld has an object to return in both cases.
IOrv7BattleWorld* g_pWorld = nullptr;

COrv7MissionOnlineEvent* Hub() {
  COrv7MissionEvent* p = COrv7MissionEvent::GetInstance();
  // Null when no mission event exists, which is why each handler below tests the pointer and drops
  // its notice in that case.
  return p ? &p->m_online : nullptr;
}

bool Describe(const COrv7ObjBase* p, SOrv7BattleObject* o) { return p && GetBattleWorld().Describe(p, o); }

// The hub's record of a point: its index, its key (the value) and the team.
COrv7MissionOnlineEvent::Domination DominationRecord(int32_t nIndex, int32_t nKey, uint32_t uTeam) {
  COrv7MissionOnlineEvent::Domination r;
  r.nPoint = nIndex;
  r.nValue = nKey;
  r.uTeam = uTeam;
  return r;
}

}  // namespace

void OnAircraftChangeDone(int32_t nSessionPlayer, int32_t nLocalPlayer) {
  // Counted before the instance is looked up, so the count rises even when there is no mission
  // event to tell.
  ++g_nChangesDone;
  if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance())
    pHub->m_online.OnAircraftChangeEnd(nSessionPlayer, nLocalPlayer);
}
int32_t GetAircraftChangeDoneCount() { return g_nChangesDone; }

// ---------------------------------------------------------------------------------------------
// The base world

IOrv7BattleWorld& GetBattleWorld() { return g_pWorld ? *g_pWorld : g_baseWorld; }
void SetBattleWorld(IOrv7BattleWorld* pWorld) { g_pWorld = pWorld; }

bool IOrv7BattleWorld::HasAuthority() const { return COrv7PlayMode::HasAuthority(); }

uint32_t IOrv7BattleWorld::GetLocalTeam() const {
  SOrv7BattleObject o;
  return Describe(GetLocalPlayerObj(), &o) ? o.uTeam : 0u;
}

int32_t IOrv7BattleWorld::GetBattleRoyalPoint(int32_t nSlot) const { return COrv7BattleRoyalPoint::GetPoint(nSlot); }

void IOrv7BattleWorld::OnBattleDecided(int32_t nCode) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnBattleEnd(nCode);
}

void IOrv7BattleWorld::OnStageCleared(uint32_t uTeam) {
  // Orders are reevaluated even without a hub. The capital battle sets stage 1 before it calls
  // this, so the published stage is already the new one here.
  ReevaluateUnitOrders();
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnBaseCaptured(uTeam);
}

void IOrv7BattleWorld::OnTargetSwitched(uint32_t uTeam) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnCapitalNotice(uTeam);
}

void IOrv7BattleWorld::OnCapitalDestroyed(COrv7ObjBase* pObj) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnCapitalObjEvent(pObj);
}

void IOrv7BattleWorld::OnPointCaptured(int32_t nIndex, int32_t nKey, uint32_t uTeam) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnDominationCapture(DominationRecord(nIndex, nKey, uTeam));
}

void IOrv7BattleWorld::OnCaptureRequest(int32_t nIndex, int32_t nKey, uint32_t uTeam) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnDominationUpdate(DominationRecord(nIndex, nKey, uTeam));
}

void IOrv7BattleWorld::OnScoreChanged(int32_t nA, int32_t nB) {
  // Index 0 is the first side's score and index 1 the second's. The array lives only until this
  // handler returns.
  const int32_t an[2] = {nA, nB};
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnDominationPoint(an);
}

void IOrv7BattleWorld::OnPointLost(COrv7ObjBase* pObj) {
  if (COrv7MissionOnlineEvent* h = Hub()) h->OnDominationOwned(pObj);
}

// ---------------------------------------------------------------------------------------------
// The online battle control

int32_t COrv7OnlineBattleControl::BaseKind(uint32_t uRole) {
  if (uRole & 0x10u) return 0;
  if (uRole & (0x20u | 0x80u)) return 1;
  if (uRole & (0x40u | 0x100u | 0x400u)) return 2;
  return 3;
}

bool COrv7OnlineBattleControl::GetBaseInfo(SBaseInfo* pOut, int32_t nIndex, const COrv7ObjBase* pViewer) const {
  SOrv7BattleObject o;
  // These checks come before the first write, so on false the caller's record is untouched.
  if (!pOut || nIndex < 0 || nIndex >= m_nBases || !Describe(m_apBases[nIndex], &o)) return false;
  IOrv7BattleWorld& w = GetBattleWorld();
  pOut->nId = o.nId;
  pOut->nTeam = static_cast<int32_t>(o.uTeam);
  pOut->fX = o.afPosition[0];
  pOut->fZ = o.afPosition[2];
  float fOuter = 500.0f, fInner = 200.0f;
  if (!o.pUnit || !w.GetUnitArea(o.pUnit, &fOuter, &fInner)) {
    // Set again because a failed GetUnitArea may have been handed the variables and changed them.
    fOuter = 500.0f;
    fInner = 200.0f;
  }
  pOut->fOuterRadius = fOuter;
  pOut->fInnerRadius = fInner;
  const float fx = o.afForward[0], fz = o.afForward[2];
  // Measured from +z towards +x: forward (x 0, z 1) gives 0, (1, 0) gives about 1.57 and (-1, 0)
  // about -1.57.
  pOut->fHeading = std::fabs(fx) < kTiny && std::fabs(fz) < kTiny ? 0.0f : std::atan2(fx, fz);
  // Called after the heading is written so that a mode can replace it; the capital battle turns it
  // towards the enemy capital. The kind is written afterwards and is not the hook's to choose.
  OnBattleRecord(pOut, pViewer ? pViewer : w.GetLocalPlayerObj());
  pOut->nKind = BaseKind(o.uRole);
  return true;
}

void COrv7OnlineBattleControl::Reset() {
  COrv7FlightMissionControl::Reset();
  // ResetBattleData does not clear the result. While an old code remains, the modes' checks decide
  // nothing, so this has to run before a new battle.
  m_nResult = 0;
  m_bEnded = false;
}

void COrv7OnlineBattleControl::ResetBattleData() {
  for (COrv7ObjBase*& p : m_apBases) p = nullptr;
  m_nBases = 0;
}

void COrv7OnlineBattleControl::AddBase(COrv7ObjBase* pObj) {
  // The pointers are not owned, and an object beyond the sixteenth is dropped without notice.
  if (m_nBases < kMaxBases) m_apBases[m_nBases++] = pObj;
}

void COrv7OnlineBattleControl::SetBattleResult(int32_t nCode) {
  m_nResult = nCode;
  m_bEnded = nCode != 0;
  // The battle is over: no more scoring, the clock stops at the end.
  if (m_nState == kUndecided) {
    m_fClearTime = m_aTimers[0].fValue;
    m_nState = kCleared;
  }
  m_uControlFlags |= kNoMoreScore;
  IOrv7BattleWorld& w = GetBattleWorld();
  // Without authority the code is only stored locally, so a machine that is told the result does
  // not announce it again.
  if (w.HasAuthority()) w.OnBattleDecided(nCode);
}

void COrv7OnlineBattleControl::CheckGameOver(float /*fDelta*/) {
  // The qualified call matters: a plain CheckGameOver() would pick the virtual override, which
  // calls the timed version again and would recurse without end.
  COrv7FlightMissionControl::CheckGameOver();
  RefreshSpawnPoints();
}

// The bases are the battle's spawn points: each base's record as the respawn control mirrors it
// (its outer and inner radius the flying and helicopter heights of a respawn there).
void COrv7OnlineBattleControl::RefreshSpawnPoints() {
  m_spawnPoints.resize(static_cast<size_t>(m_nBases));
  for (int32_t n = 0; n < m_nBases; ++n) {
    SBaseInfo b;
    SOrv7SpawnPoint& p = m_spawnPoints[static_cast<size_t>(n)];
    if (!GetBaseInfo(&b, n, nullptr)) {
      // A base that can't be described keeps its place as a default entry, so spawn point n still
      // stands for base n.
      p = SOrv7SpawnPoint{};
      continue;
    }
    p.nId = b.nId;
    p.nTeam = b.nTeam;
    p.nKind = b.nKind;
    p.fX = b.fX;
    p.fZ = b.fZ;
    p.fHeight = b.fOuterRadius;
    p.fHeliHeight = b.fInnerRadius;
    p.fYaw = b.fHeading;
  }
}

// The pointer argument selects the other overload, so an update by index ends in the mode's own
// override.
void COrv7OnlineBattleControl::OnObjUpdate(int32_t n) { OnObjUpdate(GetBattleWorld().GetObj(n)); }

// ---------------------------------------------------------------------------------------------
// Capital battle

void COrv7CapitalBattleControl::ResetBattleData() {
  COrv7OnlineBattleControl::ResetBattleData();
  m_uFlags = 0;
  m_nStage = 0;
  m_pCapitalA = m_pCapitalB = nullptr;
  m_pStageMarker = m_pContested = nullptr;
  m_fTakeover = 0.0f;
  for (SSwitchable& s : m_aSwitchable) s = SSwitchable{};
  // Runs last so that the copies read from outside drop the old battle's pointers together with
  // the private fields.
  Publish();
}

// Copies the private state into the public fields. It must follow each change of stage, capitals
// or contested object, or readers keep old values. The side post is member 0 of the capital's
// unit, null without a unit.
void COrv7CapitalBattleControl::Publish() {
  IOrv7BattleWorld& w = GetBattleWorld();
  m_nPhaseCounter = m_nStage;
  m_pAsmPost = m_pContested;
  m_apBattleUnits[0] = m_pCapitalA;
  m_apBattleUnits[1] = m_pCapitalB;
  m_apSidePosts[0] = m_pCapitalA ? w.GetUnitMember(m_pCapitalA, 0) : nullptr;
  m_apSidePosts[1] = m_pCapitalB ? w.GetUnitMember(m_pCapitalB, 0) : nullptr;
}

void COrv7CapitalBattleControl::BeginPhase() {
  COrv7FlightMissionControl::BeginPhase();
  ResetBattleData();
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t nCount = w.GetObjectCount();
  for (int32_t i = 0; i < nCount; ++i) {
    COrv7ObjBase* p = w.GetObj(i);
    SOrv7BattleObject o;
    if (!Describe(p, &o)) continue;
    const bool bFirst = o.nMemberIndex == 0;
    // The branches exclude one another, so a capital's first member is never also taken as
    // contested or switchable.
    if ((o.uRole & 0x10u) && bFirst) {
      if (o.uTeam == kTeamA) m_pCapitalA = o.pUnit;
      else if (o.uTeam == kTeamB) m_pCapitalB = o.pUnit;
    } else if (o.nKind == 22) {
      m_pStageMarker = p;
    } else if (o.uRole & 0x20u) {
      m_pContested = p;
    } else if (o.uRole & 0x40u) {
      // Takes the first free slot; with all eight in use, a further object is not tracked for
      // flipping.
      for (SSwitchable& s : m_aSwitchable)
        if (!s.pObj) {
          s.pObj = p;
          break;
        }
    }
    // Only member 0 counts, so a unit of several objects gives one base and not one per member.
    if ((o.uRole & (0x10u | 0x40u)) && bFirst) AddBase(p);
  }
  Publish();
}

const COrv7ObjBase* COrv7CapitalBattleControl::GetCurrentObjective() const {
  return m_nStage == 0 ? m_pStageMarker : m_nStage == 1 ? m_pContested : nullptr;
}

void COrv7CapitalBattleControl::OnBattleRecord(SBaseInfo* pRecord, const COrv7ObjBase* pViewer) const {
  SOrv7BattleObject v, t;
  if (!pRecord || !Describe(pViewer, &v)) return;
  // A viewer on any team other than 0x20000000 is pointed at that team's capital. If the viewer or
  // the capital can't be described, the heading from GetBaseInfo stays.
  const COrv7Unit* pEnemy = v.uTeam == kTeamA ? m_pCapitalB : m_pCapitalA;
  if (!pEnemy || !Describe(GetBattleWorld().GetUnitMember(pEnemy, 0), &t)) return;
  const float dx = t.afPosition[0] - pRecord->fX, dz = t.afPosition[2] - pRecord->fZ;
  if (std::fabs(dx) < kTiny && std::fabs(dz) < kTiny) {
    pRecord->fHeading = 0.0f;
    return;
  }
  // The arc cosine gives only the size of the angle, so the sign comes from dx: dx 3, dz 4 gives
  // acos(0.8), about 0.64, and dx -3 gives -0.64.
  float a = std::acos(dz / std::sqrt(dx * dx + dz * dz));
  if (dx < 0.0f) a = -a;
  pRecord->fHeading = std::isnan(a) ? 0.0f : a;
}

void COrv7CapitalBattleControl::OnObjUpdate(COrv7ObjBase* pObj) {
  SOrv7BattleObject o;
  if (!Describe(pObj, &o) || !(o.uRole & 0x10u)) return;
  IOrv7BattleWorld& w = GetBattleWorld();
  if (o.pUnit) {
    const int32_t n = w.GetUnitMemberCount(o.pUnit);
    for (int32_t i = 0; i < n; ++i) {
      SOrv7BattleObject m;
      // One member still standing keeps the capital alive, so losing a single part of a unit
      // raises no flag.
      if (Describe(w.GetUnitMember(o.pUnit, i), &m) && !m.IsDown()) return;
    }
  } else if (!o.IsDown()) {
    return;  // a capital without a unit stands while its object does
  }
  w.OnCapitalDestroyed(pObj);
  // Only a flag is raised here; EndCheck turns it into a result on a later check, and only with
  // authority.
  if (o.uTeam == kTeamA) m_uFlags |= kTeamADown;
  else if (o.uTeam == kTeamB) m_uFlags |= kTeamBDown;
}

void COrv7CapitalBattleControl::CheckGameOver(float fDelta) {
  COrv7OnlineBattleControl::CheckGameOver(fDelta);
  IOrv7BattleWorld& w = GetBattleWorld();
  if (m_nStage == 0) {
    // Without authority the stage stays at 0 until SetStage or OnStageCleared is called from
    // outside.
    if (w.HasAuthority() && m_nResult == 0) StageZeroCheck();
  } else if (m_uFlags & kTakeoverPending) {
    TakeoverStep(fDelta);
  } else {
    GuardCheck();
  }
  for (SSwitchable& s : m_aSwitchable) {
    SOrv7BattleObject o;
    if (!Describe(s.pObj, &o) || !o.IsDown()) continue;
    // Time is added only in frames where the base is down. With steps of 0.5 the fourth such frame
    // reaches 2.0 and flips it.
    s.fTimer += fDelta;
    if (s.fTimer >= kFlipDelay) {
      s.fTimer = 0.0f;
      SwitchTeam(s.pObj);
    }
  }
  if (w.HasAuthority() && m_nResult == 0) EndCheck();
}

void COrv7CapitalBattleControl::StageZeroCheck() {
  IOrv7BattleWorld& w = GetBattleWorld();
  bool bA = false, bB = false;
  const int32_t n = w.GetObjectCount();
  for (int32_t i = 0; i < n && !(bA && bB); ++i) {
    SOrv7BattleObject o;
    if (!Describe(w.GetObj(i), &o) || !(o.uRole & 0x200u) || o.IsDown()) continue;
    if (o.uTeam == kTeamA) bA = true;
    else if (o.uTeam == kTeamB) bB = true;
  }
  // Both sides still have a standing 0x200 target, so stage 0 goes on.
  if (bA && bB) return;
  SetStage(1);
  // Reports the side that still has targets. If both lost their last one by the same check, the
  // team 0x20000000 is reported.
  w.OnStageCleared(bB ? kTeamB : kTeamA);
}

void COrv7CapitalBattleControl::GuardCheck() {
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t n = w.GetObjectCount();
  for (int32_t i = 0; i < n; ++i) {
    SOrv7BattleObject o;
    if (Describe(w.GetObj(i), &o) && (o.uRole2 & 8u) && !(o.uRole & 0x10u) && !o.IsDown()) return;
  }
  // From the next frame this flag sends CheckGameOver to TakeoverStep, so OnGuardsDown is called
  // once per takeover and the timer is not restarted.
  m_uFlags |= kTakeoverPending;
  m_fTakeover = 0.0f;
  w.OnGuardsDown();
}

void COrv7CapitalBattleControl::TakeoverStep(float fDelta) {
  m_fTakeover += fDelta;
  if (m_fTakeover < kTakeoverDelay) return;
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t n = w.GetUnitCount();
  for (int32_t i = 0; i < n; ++i) {
    const COrv7Unit* u = w.GetUnit(i);
    SOrv7BattleObject o;
    // An active unit of this role delays the takeover. Flag and timer are kept, so the test is
    // repeated each frame without another two-second wait.
    if (u && Describe(w.GetUnitMember(u, 0), &o) && (o.uRole2 & 8u) && o.bActive && !(o.uRole & (0x10u | 0x20u)))
      return;
  }
  m_uFlags &= ~kTakeoverPending;
  m_fTakeover = 0.0f;
  SwitchTeam(m_pContested);
}

void COrv7CapitalBattleControl::SwitchTeam(COrv7ObjBase* pObj) {
  SOrv7BattleObject o;
  if (!Describe(pObj, &o)) return;
  IOrv7BattleWorld& w = GetBattleWorld();
  // Anything that is not 0x20000000 goes to that team, an object without a team included.
  const uint32_t uNew = o.uTeam == kTeamA ? kTeamB : kTeamA;
  w.SetObjTeam(pObj, uNew);
  if (o.pUnit) {
    w.SetUnitTeam(o.pUnit, uNew);
    w.StopUnitOrders(o.pUnit);
  }
  // The description was taken before the change, so its role is still valid here. Only the
  // contested object is announced; switchable bases change sides without this notice.
  if (o.uRole & 0x20u) w.OnTargetSwitched(uNew);
}

float COrv7CapitalBattleControl::CapitalLife(const COrv7Unit* pUnit) const {
  if (!pUnit) return 0.0f;
  IOrv7BattleWorld& w = GetBattleWorld();
  float f = 0.0f;
  const int32_t n = w.GetUnitMemberCount(pUnit);
  for (int32_t i = 0; i < n; ++i) {
    SOrv7BattleObject o;
    if (Describe(w.GetUnitMember(pUnit, i), &o)) f += o.fLife;
  }
  return f;
}

void COrv7CapitalBattleControl::EndCheck() {
  int32_t nCode = 0;
  // A destroyed capital outranks the clock, and if both flags are set, the first one tested gives
  // code 2.
  if (m_uFlags & kTeamADown) nCode = kTeamACapitalDown;
  else if (m_uFlags & kTeamBDown) nCode = kTeamBCapitalDown;
  else if (IsTimeUp()) {
    const float a = CapitalLife(m_pCapitalA), b = CapitalLife(m_pCapitalB);
    // Compares the summed life of all members: 300 against 250 gives code 3, equal sums give code
    // 5.
    nCode = a > b ? kCapitalTimeA : a < b ? kCapitalTimeB : kCapitalTimeDraw;
  }
  if (nCode) SetBattleResult(nCode);
}

// ---------------------------------------------------------------------------------------------
// Battle royale

void COrv7BattleRoyaleControl::BeginPhase() {
  COrv7FlightMissionControl::BeginPhase();
  // Must come before the scan, or the new bases would be added behind those of the previous phase.
  ResetBattleData();
  IOrv7BattleWorld& w = GetBattleWorld();
  const int32_t n = w.GetObjectCount();
  for (int32_t i = 0; i < n; ++i) {
    SOrv7BattleObject o;
    COrv7ObjBase* p = w.GetObj(i);
    if (Describe(p, &o) && (o.uRole & 0x400u)) AddBase(p);
  }
}

void COrv7BattleRoyaleControl::CheckGameOver(float fDelta) {
  COrv7OnlineBattleControl::CheckGameOver(fDelta);
  IOrv7BattleWorld& w = GetBattleWorld();
  if (!w.HasAuthority() || m_nResult != 0) return;
  const int32_t nTarget = w.GetTargetScore();
  for (int32_t n = 0; n < 16; ++n)
    if (w.GetBattleRoyalPoint(n) >= nTarget && nTarget > 0) {
      SetBattleResult(kRoyaleScore);
      return;
    }
  // Tested after the scores, so a target reached in the frame the time runs out still counts as a
  // win by score.
  if (IsTimeUp()) SetBattleResult(kRoyaleTime);
}
