/*
 * Runs the pursuit and evasion of an aircraft as a state machine. Update dispatches one tick per
 * call, and the states decide from the request bits, the flags and the timers. OnDfmEvent leaves
 * request bits behind for a later tick instead of switching state itself. UpdateMovement turns the
 * flags set by the states into a pose, taken from the approach move, the attack counter, the
 * manoeuvre or the target's recorded track. The circle and the online part are owned here and are
 * null until SetOwner and SetupOnline make them.
 */
#include "game/flight/ObjDfmNpc.h"

#include <cmath>
#include <cstring>

#include "core/math/Matrix.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfmNpcCircle.h"
#include "game/flight/ObjDfmOnlinePlayerCircle.h"
#include "game/flight/ObjDfmStart.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "online/MissionOnline.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kDegree = 0.017453292f;
// The highest manoeuvre kind an event may ask for; 42 is "none".
constexpr int32_t kMaxManeuverKind = 41;

// Level-record positions.
enum : int32_t {
  kPosLostTime = 45,
  kPosLostSpeedFactor = 46,
  kPosApproachKind = 50,
  kPosCloseDistance = 51,
  kPosCloseDelayGrowth = 53,
  kPosSearchTime = 58,
  kPosChaseEndDistance = 60,
  kPosDelayGainPositive = 61,
  kPosDelayGainNegative = 62,
  kPosDriftAfter = 63,
  kPosDelayDrift = 64,
  // The circle reads the same entry, 91, as its off-screen time limit, so retuning it changes both
  // the distance rule in GetTargetStatus and the circle's IsReady.
  kPosMinChaseTime = 91,
};
constexpr int32_t kVariantEntryValue = 32;

// Chase pose shaping of the camera parameters (their defaults; the camera block is not read yet).
constexpr float kYawOffsetBlend = 0.2f;
constexpr float kTurnYawOffset = 20.0f;  // degrees
constexpr float kBankBlend = 0.05f;
constexpr float kTurnBank = 90.0f;  // degrees

using State = COrv7Obj_DfmNpc::State;

State S(State (COrv7Obj_DfmNpc::*p)(int32_t, int32_t)) { return State(p); }

float MissionTime(bool* pHas = nullptr) {
  if (pHas) *pHas = g_pMissionManager != nullptr;
  return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// With the nose straight up or down both arguments shrink to rounding noise and the angle would
// jump about, so 0 is returned instead.
float Atan2Tiny(float y, float x) {
  if (std::fabs(y) < kTiny && std::fabs(x) < kTiny) return 0.0f;
  return std::atan2(y, x);
}

float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny) return 0.0f;
  return dx * dx + dy * dy + dz * dz;
}

// What the DFM component reads and asks of its AI aircraft owner.
const IOrv7PlayerPlaneReadings& Npc() { return ObjWorld().GetPlayerPlaneReadings(); }

COrv7ObjBase* PlayerObj() {
  const COrv7ObjManager* p = CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}

// Copying the bytes avoids the alignment and aliasing trouble of a pointer cast. The 10-byte
// assert on SDfmEventRecord fits a 4-byte handle: 4 + 4 + 1 + 1.
uint32_t HandleBits(const COrv7ObjBase* p) {
  COrv7ObjHandle h;
  h.Set(p);
  uint32_t u = 0;
  std::memcpy(&u, &h, sizeof(u));
  return u;
}

}  // namespace

// The machine gets a current state before Reset calls Init. Both part pointers are still null at
// this point, so Reset skips them.
COrv7Obj_DfmNpc::COrv7Obj_DfmNpc() {
  Util::CHsm<COrv7Obj_DfmNpc, 8>::m_current = TopState();
  m_searchTimer.StartCountUp(0);
  m_lostTimer.StartCountUp(0);
  COrv7Obj_DfmNpc::Reset();
}

COrv7Obj_DfmNpc::~COrv7Obj_DfmNpc() { ReleaseParts(); }

void COrv7Obj_DfmNpc::ReleaseParts() {
  delete m_pCircle;
  m_pCircle = nullptr;
  delete m_pOnline;
  m_pOnline = nullptr;
}

float COrv7Obj_DfmNpc::Level(int32_t nPosition) const { return GetDfmTuning(m_pOwner).Get(nPosition); }

// Asks about this aircraft, whereas COrv7PlayMode::IsOnline() asks about the session. When true,
// the states wait for request bits; when false, which includes having no owner, they apply their
// own rules.
bool COrv7Obj_DfmNpc::IsOnline() const { return m_pOwner && m_pOwner->IsOnlineAircraft(); }

void COrv7Obj_DfmNpc::EnterState() {
  bool bHas = false;
  const float t = MissionTime(&bHas);
  if (bHas) m_vSpare[0] = t;
}

bool COrv7Obj_DfmNpc::CanStart(bool /*bIgnoreEscape*/, bool /*bSkipStartCheck*/) {
  // Only AI aircraft carry the role bits yet; other owners count as allowed.
  const COrv7ObjBase* pNpc = AircraftNpcByKind(m_pOwner);
  if (pNpc && (Npc().GetNpcDfmRole(pNpc) & 0x1u) == 0) return false;
  return COrv7Obj_Dfm::CanStart(false, false);
}

COrv7Obj_OnlineDfm* COrv7Obj_DfmNpc::GetOnlineDfmA() { return m_pOnline; }
COrv7Obj_OnlineDfm* COrv7Obj_DfmNpc::GetOnlineDfmB() { return m_pOnline; }

float COrv7Obj_DfmNpc::GetEntryValue() { return SelectMissionVariant(GetDfmTuningTable())[kVariantEntryValue]; }

// Replaces the circle on every call, so a pointer taken earlier from GetCircle dangles afterwards.
// An other-player owner gets the online circle; any other owner, null included, gets the NPC one.
void COrv7Obj_DfmNpc::SetOwner(COrv7ObjBase* pOwner) {
  COrv7Obj_Dfm::SetOwner(pOwner);
  delete m_pCircle;
  if (pOwner && pOwner->IsOtherPlayer()) {
    m_pCircle = new COrv7Obj_DfmOnlinePlayerCircle();
  } else {
    m_pCircle = new COrv7Obj_DfmNpcCircle();
  }
  // Bind comes before Reset because the NPC circle's Reset picks its starting lag from the owner.
  m_pCircle->Bind(pOwner);
  m_pCircle->Reset();
}

void COrv7Obj_DfmNpc::SetupOnline(COrv7ObjBase* pAircraft) {
  if (!COrv7PlayMode::HasAuthority() || !pAircraft || !pAircraft->IsBotOrAutoPilot()) return;
  delete m_pOnline;
  m_pOnline = new COrv7Obj_OnlineDfmNpc();
  m_pOnline->SetOwner(pAircraft);
}

void COrv7Obj_DfmNpc::Reset() {
  COrv7Obj_Dfm::Reset();
  m_trace.Reset();
  m_vSpare[1] = 0.0f;
  m_hLostTarget = COrv7ObjHandle();
  m_fLostStartTime = m_fLostDelay = 0.0f;
  m_lostTimer.Restart(0);
  if (m_pCircle) m_pCircle->Reset();
  if (m_pOnline) m_pOnline->Reset();
  m_searchTimer.StartCountUp(0);
  m_lostTimer.StartCountUp(0);
  m_nManeuverKind = kNoManeuver;
  m_hManeuverPartner = COrv7ObjHandle();
  m_vPrevTracePos.x = m_vPrevTracePos.y = m_vPrevTracePos.z = 0.0f;
  m_fYawOffset = 0.0f;
  m_fEscapeTime = 0.0f;
  m_cooldownTimer.Start(0.0f, 0);
  m_bEndReasonSent = 0;
  // The machine ends up in StateSearch, which StateFree's init event selects. Requests are cleared
  // after this, so the first tick acts on nothing from before the reset.
  Init(S(&COrv7Obj_DfmNpc::StateFree));
  m_source = State();
  m_uRequests = 0;
}

// Rewinds as well as stops, so the search time measures one unbroken stretch of met conditions; a
// single bad frame starts it over.
void COrv7Obj_DfmNpc::StopSearchTimer() {
  m_searchTimer.Restart(0);
  m_uFlags &= ~kSearchMet;
}

void COrv7Obj_DfmNpc::ResetChase() {
  COrv7Obj_Dfm::ResetChase();
  m_uFlags &= ~kSearchMet;
  m_searchTimer.Restart(0);
}

// While this runs, for 15.0 on the clock that Update advances by dt, an aircraft without online
// control starts no approach and drops an approach or chase already under way.
void COrv7Obj_DfmNpc::StartCooldown() { m_cooldownTimer.Start(15.0f, 1); }

// Offline a request counts only during an escape. An online aircraft may get one earlier, and
// StateSearch then goes through StateEscape to reach it. During a manoeuvre new requests are
// ignored, so the kind being played isn't overwritten.
void COrv7Obj_DfmNpc::RequestManeuver(int32_t nKind) {
  if (!IsOnline() && !(m_uFlags & kEscape)) return;
  if (IsIn(S(&COrv7Obj_DfmNpc::StateManeuver))) return;
  m_uFlags |= kManeuverRequest;
  m_nManeuverKind = nKind;
}

// Hears that an aircraft began a manoeuvre. If it is the chased one, kTargetManeuver makes the
// next offline tick of StateChase go to StateLostTarget. For a player or bot target the request
// and answer in slot 0 are dropped too, so an old acceptance can't open a later approach.
void COrv7Obj_DfmNpc::OnManeuverStarted(COrv7ObjBase* pAircraft, const int32_t* /*pnKind*/) {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if ((m_uFlags & kChase) && t && t == pAircraft && !(m_uFlags & kLost)) m_uFlags |= kTargetManeuver;
  if (pAircraft && pAircraft->IsPlayerOrBot() && pAircraft == t && m_pOnline) {
    const int32_t nSlot = 0;
    m_pOnline->ClearRequest(&nSlot);
    m_pOnline->ClearAnswer(&nSlot);
  }
}

void COrv7Obj_DfmNpc::OnOwnerDestroyed() {
  if (!IsIn(S(&COrv7Obj_DfmNpc::StateDisabled))) TranOutside(S(&COrv7Obj_DfmNpc::StateDisabled));
}

void COrv7Obj_DfmNpc::OnOwnerDeactivated() {
  if (!IsIn(S(&COrv7Obj_DfmNpc::StateDisabled))) TranOutside(S(&COrv7Obj_DfmNpc::StateSearch));
}

void COrv7Obj_DfmNpc::Abort() {
  COrv7Obj_Dfm::Abort();
  TranOutside(S(&COrv7Obj_DfmNpc::StateSearch));
}

void COrv7Obj_DfmNpc::OnDfmEvent(const void* pRecord) {
  if (!pRecord || !m_pOwner) return;
  SDfmEventRecord r;
  std::memcpy(&r, pRecord, sizeof(r));
  COrv7ObjBase* p = r.hPartner.Get();
  // A record naming the owner as its own partner, or a side proxy, names no aircraft.
  if (p == m_pOwner || r.hPartner.m_nId < 0) {
    p = nullptr;
    r.hPartner = COrv7ObjHandle();
  }
  const uint8_t k = r.uKind;
  // Kinds 0, 1, 2, 4 and 11 are dropped unless the partner resolves to an aircraft with a DFM
  // component. Kind 3 and the kinds from 5 to 10 work without one.
  if ((k <= 2 || k == 4 || k == 11) && (!p || !p->GetDfm())) return;
  switch (k) {
    case 0:
    case 1:
    case 2:
      m_pOwner->SetTarget(p);
      m_uRequests |= kReqApproach;
      m_hStartTarget = r.hPartner;
      if (k == 1) m_uFlags |= kStartVariantA;
      if (k == 2) m_uFlags |= kStartVariantB;
      break;
    case 3:
      m_uRequests |= kReqApproachFailed;
      break;
    case 4:
      m_pOwner->SetTarget(p);
      m_uRequests |= kReqApproachDone;
      break;
    case 5:
      m_pOwner->SetTarget(p);
      m_hStartTarget.Set(p);
      m_uRequests |= kReqApproachDone;
      break;
    case 6:
      if ((m_uFlags & kChase) && !IsIn(S(&COrv7Obj_DfmNpc::StateAttack))) m_uRequests |= kReqAttack;
      break;
    case 7:
      m_uRequests |= kReqEndChase;
      break;
    case 8:
      // Kind 7 sets the bit in any state; this one is ignored while escaping or searching, so it
      // leaves no end request there to stop a later chase.
      if (!IsIn(S(&COrv7Obj_DfmNpc::StateEscape)) && !IsIn(S(&COrv7Obj_DfmNpc::StateSearch))) {
        m_uRequests |= kReqEndChase;
      }
      break;
    case 9:
      if (!IsIn(S(&COrv7Obj_DfmNpc::StateEscape))) m_uRequests |= kReqEscape;
      break;
    case 10:
      if (r.uArgument > kMaxManeuverKind) break;
      RequestManeuver(r.uArgument);
      m_hManeuverPartner = r.hPartner;
      break;
    case 11:
      if (IsIn(S(&COrv7Obj_DfmNpc::StateChase))) m_uRequests |= kReqEndChase;
      break;
    default:
      break;
  }
}

void COrv7Obj_DfmNpc::Update(float dt) {
  COrv7Obj_Dfm::Update(dt);
  if (m_pOnline) m_pOnline->Update(&dt);
  m_cooldownTimer.Update(dt);
  // Has to be set before Dispatch, because the states take their time step from it. The cooldown
  // has already advanced, so this tick sees its new value.
  m_fFrameTime = dt;
  Dispatch(EVENT_TICK, 0);
}

void COrv7Obj_DfmNpc::UpdateCircle(float dt) {
  if (!(m_uFlags & kChase) || !m_pCircle) return;
  COrv7ObjBase* t = m_hChaseTarget.Get();
  COrv7ObjBase* P = PlayerObj();
  if (!t) return;
  const COrv7Obj_Dfm* pPlayerDfm = P ? P->GetDfm() : nullptr;
  // The circle is simulated just for a chase the local player has a part in, either as the chased
  // aircraft or as another pursuer of the same target.
  if (!t->IsPlayer() && !(pPlayerDfm && pPlayerDfm->m_hChaseTarget.RefersTo(t))) return;
  m_pCircle->Update(dt);
  int32_t r = GetTargetStatus();
  // A machine without authority reports the reason for ending a bot's chase, with both handles.
  // m_bEndReasonSent limits this to one message per chase, and StateChase's entry clears it.
  if (!m_bEndReasonSent && !COrv7PlayMode::HasAuthority() && m_pOwner && m_pOwner->IsBotOrAutoPilot() && r != 0) {
    COrv7MissionOnline::SendDfmEndReason(HandleBits(m_pOwner), HandleBits(t), &r);
    m_bEndReasonSent = 1;
  }
}

// Returns 0 to go on with the chase or a reason to end it, which StateChase acts on. The base
// class's reason wins, then 7 from the circle, then 3 for distance after enough chase time, then
// 10.
int32_t COrv7Obj_DfmNpc::GetTargetStatus() {
  const int32_t r = COrv7Obj_Dfm::GetTargetStatus();
  if (r != 0) return r;
  if (m_pCircle && m_pCircle->IsReady()) return 7;
  COrv7ObjBase* t = m_pOwner->GetTarget();
  if (t && !t->IsOtherPlayer()) {
    const float d2 = DistanceSq(m_pOwner->GetPosition(), t->GetPosition());
    const float far = Level(kPosChaseEndDistance);
    if (d2 >= far * far && m_vSpare[1] >= Level(kPosMinChaseTime)) return 3;
  }
  COrv7ObjBase* P = PlayerObj();
  if (GetDfmLevelIndex(m_pOwner) == 4 && !COrv7PlayMode::IsOnline() && P && m_hChaseTarget.RefersTo(P) &&
      IsInCone(P, m_pOwner, 30.0f)) {
    return 10;
  }
  return 0;
}

// The comparison is strict: at exactly the limit the target isn't close. While this holds,
// UpdateFollow lengthens the delay, so the pursuer falls back instead of running into the target.
bool COrv7Obj_DfmNpc::IsChaseTargetClose() {
  COrv7ObjBase* t = m_hChaseTarget.Get();
  if (!t || !m_pOwner) return false;
  const float d = Level(kPosCloseDistance);
  return DistanceSq(m_pOwner->GetPosition(), t->GetPosition()) < d * d;
}

void COrv7Obj_DfmNpc::BlockChaseTarget() {
  if (COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr) BlockTarget(t, GetEntryValue());
}

// Chooses in steps: the partner named by the event if it is chasing; in an online session, for a
// locally controlled NPC, the nearest pursuer; for an online aircraft, the named partner even if
// it isn't chasing; otherwise the local player if its target is this aircraft. The result may be
// null.
COrv7ObjBase* COrv7Obj_DfmNpc::SelectManeuverPartner() {
  if (COrv7ObjBase* p = m_hManeuverPartner.Get()) {
    const COrv7Obj_Dfm* d = p->GetDfm();
    if (d && (d->m_uFlags & kChase)) return p;
  }
  if (COrv7PlayMode::IsOnline() && m_pOwner && m_pOwner->IsNpc() && m_pOwner->IsLocallyControlled()) {
    COrv7ObjBase* pBest = nullptr;
    float best = 0.0f;
    for (const COrv7ObjHandle& h : m_hPursuer) {
      COrv7ObjBase* p = h.Get();
      if (!p) continue;
      const float d2 = DistanceSq(m_pOwner->GetPosition(), p->GetPosition());
      if (!pBest || d2 < best) {
        pBest = p;
        best = d2;
      }
    }
    return pBest;
  }
  if (IsOnline()) return m_hManeuverPartner.Get();
  COrv7ObjBase* P = PlayerObj();
  return P && P->GetTarget() && P->GetTarget() == m_pOwner ? P : nullptr;
}

// ---- States.

State COrv7Obj_DfmNpc::StateFree(int32_t e, int32_t) {
  switch (e) {
    case EVENT_SUPER:
      return TopState();
    case EVENT_INIT:
      m_current = S(&COrv7Obj_DfmNpc::StateSearch);
      return State();
    case EVENT_ENTRY:
      EnterState();
      return State();
    case EVENT_EXIT:
      return State();
    case EVENT_TICK:
      // Ticks arrive here from child states that return their parent, so a pursuer cuts short a
      // search, an approach or a chase. Requests meant for the interrupted activity are dropped.
      if (m_nPursuerCount > 0) {
        m_uRequests = 0;
        Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
      }
      return State();
    default:
      return TopState();
  }
}

State COrv7Obj_DfmNpc::StateSearch(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateFree);
  switch (e) {
    case EVENT_ENTRY:
      EnterState();
      return State();
    case EVENT_EXIT:
      // kReqApproachDone isn't cleared here, because StateApproach still needs it when the done
      // event came before the approach had begun.
      m_uRequests &= ~(kReqApproach | kReqEscape);
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  if (IsOnline()) {
    if (m_uRequests & kReqApproach) {
      m_uRequests &= ~kReqApproach;
      Tran(S(&COrv7Obj_DfmNpc::StateApproach), 0);
      return parent;
    }
    if (m_uRequests & kReqEscape) {
      m_uRequests &= ~kReqEscape;
      Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
      return State();
    }
    // The flag stays set across this transition; StateEscape's tick consumes it and enters
    // StateManeuver.
    if (m_uFlags & kManeuverRequest) {
      Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
      return State();
    }
    // The done event came while still searching. Its bit survives the transition, so the entry
    // action BeginDfm runs first and a following tick in StateApproach goes on to StateChase.
    if (m_uRequests & kReqApproachDone) {
      m_uRequests &= ~kReqApproach;
      Tran(S(&COrv7Obj_DfmNpc::StateApproach), 0);
    }
    return parent;
  }

  m_searchTimer.Update(m_fFrameTime);
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t) {
    StopSearchTimer();
    return parent;
  }
  // The local-versus-player-side test of the aircraft is not built: a remote player's aircraft.
  bool bAsk = COrv7PlayMode::IsOnline() && m_pOnline && t->IsOtherPlayer();
  COrv7ObjBase* pNpc = AircraftNpcByKind(m_pOwner);
  // One failing test rewinds the timer. kLost is among them, which keeps StateLostTarget, whose
  // ticks pass through here, from starting an approach.
  const bool bMet = IsCurrentTargetValid() && pNpc && pNpc->HasAttackOrder() && Npc().CanNpcAttackTarget(pNpc) &&
                    !Npc().IsNpcManeuverPlaying(pNpc) && !(m_uFlags & kLost) && !m_pOwner->GetOnlineForecast() &&
                    m_start.IsInEntryRange(t, false) && m_start.IsInEntryAngle(t, false);
  if (!bMet) {
    StopSearchTimer();
    bAsk = false;
  } else {
    int32_t f = 0;
    if (!m_searchTimer.IsRunning()) {
      m_searchTimer.Resume();
      if (bAsk) f = 1;
    }
    m_uFlags |= kSearchMet;
    if (COrv7Obj_Dfm* pTargetDfm = t->GetDfm()) pTargetDfm->OnCircle();
    if (bAsk) m_pOnline->RequestEntry(&f);
  }
  if (m_searchTimer.GetTime() >= Level(kPosSearchTime)) {
    bool bOk = true;
    if (bAsk) {
      const int32_t nSlot = 0;
      bOk = m_pOnline->IsAccepted(&nSlot);
    }
    COrv7Obj_Dfm* pTargetDfm = t->GetDfm();
    // A failure here doesn't rewind the timer, so the check repeats on later ticks for as long as
    // the entry conditions hold.
    if (pTargetDfm && pTargetDfm->CanAcceptPursuer() && bOk && !m_cooldownTimer.IsRunning() && CanStart(false, false)) {
      if (pNpc) Npc().ResetNpcRelativeFlightPath(pNpc);
      Tran(S(&COrv7Obj_DfmNpc::StateApproach), 0);
    }
  }
  return parent;
}

// Flies the entry move. The state of m_autoMove gives the outcome: 1 leads to StateChase, 2 back
// to StateSearch. For an online aircraft the event records decide, and the state is written to
// match before the transition, so the exit action EndDfm runs with it in place.
State COrv7Obj_DfmNpc::StateApproach(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateFree);
  switch (e) {
    case EVENT_ENTRY: {
      EnterState();
      if (m_pCircle) m_pCircle->Hook17();
      if (m_pOnline) {
        const int32_t nSlot = 0;
        m_pOnline->ClearRequest(&nSlot);
        m_pOnline->ClearAnswer(&nSlot);
      }
      BeginDfm(m_fFrameTime, static_cast<int32_t>(Level(kPosApproachKind)), 0, 0);
      return State();
    }
    case EVENT_EXIT:
      m_uRequests &= ~kReqApproachDone;
      EndDfm();
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  if (IsOnline()) {
    if (m_uRequests & kReqEscape) {
      m_uRequests &= ~kReqEscape;
      m_autoMove.m_nState = 2;
      Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
    } else if (m_uRequests & kReqApproachFailed) {
      m_uRequests &= ~kReqApproachFailed;
      m_autoMove.m_nState = 2;
      Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    } else if (m_uRequests & kReqApproachDone) {
      m_autoMove.m_nState = 1;
      m_uRequests &= ~kReqApproachDone;
      Tran(S(&COrv7Obj_DfmNpc::StateChase), 0);
    }
    return parent;
  }
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  COrv7Obj_Dfm* pTargetDfm = t ? t->GetDfm() : nullptr;
  if (!pTargetDfm) {
    m_autoMove.m_nState = 2;
    Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    return parent;
  }
  pTargetDfm->OnCircle();
  switch (m_autoMove.GetState()) {
    case 1:
      Tran(S(&COrv7Obj_DfmNpc::StateChase), 0);
      break;
    case 2:
      Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
      break;
    default:
      if (m_cooldownTimer.IsRunning()) {
        m_autoMove.m_nState = 2;
        Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
      }
      break;
  }
  return parent;
}

State COrv7Obj_DfmNpc::StateChase(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateFree);
  switch (e) {
    case EVENT_ENTRY: {
      EnterState();
      BeginChase();
      COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
      m_trace.Start({0.0f, 0.0f, 0.0f, 0.0f}, t);
      if (m_pCircle) m_pCircle->Restart();
      m_vSpare[1] = 0.0f;
      m_bEndReasonSent = 0;
      // The first match wins, so the order matters: an NPC gives 1 even with the control bit set.
      // No target and an unmatched target both give 0.
      m_nChasedKind = !t                                     ? 0
                      : t->IsNpc()                           ? 1
                      : (t->m_attribute.m_uControl & 0x1u)   ? 2
                      : t->IsPlayer()                        ? 3
                      : t->IsOtherPlayer()                   ? 4
                      : t->IsBot()                           ? 5
                                                             : 0;
      return State();
    }
    case EVENT_EXIT: {
      BlockChaseTarget();
      EndChase();
      // After a breakaway manoeuvre the trace keeps its target, since UpdateLost goes on following
      // that recording; StateLostTarget's exit clears it. The flag must therefore still be set
      // here and is cleared further down.
      if (!(m_uFlags & kTargetManeuver)) m_trace.ClearTarget();
      if (COrv7ObjBase* pNpc = AircraftNpcByKind(m_pOwner)) Npc().DropNpcPlayerTarget(pNpc);
      m_uFlags &= ~kTargetManeuver;
      m_uRequests &= ~(kReqEndChase | kReqAttack | kReqEscape);
      m_vSpare[1] = 0.0f;
      return State();
    }
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  m_vSpare[1] += m_fFrameTime;
  if (!IsOnline()) {
    if (m_uFlags & kTargetManeuver) {
      // Saved before the transition, whose exit action runs EndChase.
      m_hLostTarget = m_hChaseTarget;
      Tran(S(&COrv7Obj_DfmNpc::StateLostTarget), 0);
    } else if (m_uRequests & kReqEndChase) {
      m_uRequests &= ~kReqEndChase;
      Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    } else if (GetTargetStatus() != 0 || m_cooldownTimer.IsRunning()) {
      Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    }
  } else if (m_uRequests & kReqAttack) {
    m_uRequests &= ~kReqAttack;
    // StateAttack is a child of this state, so the chase isn't left, and an end request that came
    // with the attack waits for a later tick.
    Tran(S(&COrv7Obj_DfmNpc::StateAttack), 0);
  } else if (m_uRequests & kReqEscape) {
    m_uRequests &= ~kReqEscape;
    Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
  } else if (m_uRequests & kReqEndChase) {
    m_uRequests &= ~kReqEndChase;
    Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
  }
  return parent;
}

State COrv7Obj_DfmNpc::StateAttack(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateChase);
  switch (e) {
    case EVENT_ENTRY:
      EnterState();
      BeginAttack();
      return State();
    case EVENT_EXIT: {
      const int32_t nKeep = 0;
      EndAttack(&nKeep);
      return State();
    }
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  m_attackCounter.Update(m_fFrameTime, m_pOwner);
  if (!IsOnline()) {
    if (m_attackCounter.m_nPhase == COrv7Obj_DfmAttackCounter::kDone) {
      Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
      return State();
    }
    return parent;
  }
  if (m_uRequests & kReqEndChase) {
    m_uRequests &= ~kReqEndChase;
    Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    return State();
  }
  return parent;
}

State COrv7Obj_DfmNpc::StateLostTarget(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateSearch);
  switch (e) {
    case EVENT_ENTRY:
      EnterState();
      m_uFlags |= kLost;
      m_lostTimer.Start(Level(kPosLostTime), 1);
      m_fLostStartTime = MissionTime();
      // The delay at the loss is how much of the target's track still lies ahead. Lost at mission
      // time 100 with a delay of 2, the aircraft follows the recording up to 102 and then flies
      // straight until m_lostTimer ends the state.
      m_fLostDelay = m_fChaseDelay;
      m_uFlags &= ~kTargetManeuver;
      return State();
    case EVENT_EXIT:
      m_trace.ClearTarget();
      m_uFlags &= ~kLost;
      m_hLostTarget = COrv7ObjHandle();
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  m_lostTimer.Update(m_fFrameTime);
  const COrv7ObjBase* pNpc = AircraftNpcByKind(m_pOwner);
  const int32_t nMode = pNpc ? Npc().GetNpcSelectedMainMode(pNpc) : 0;
  // The phase lives until the lost timer runs out: it follows the recording for the delay it had,
  // then flies straight.
  if (m_lostTimer.IsStopped() || nMode == 1 || nMode == 2) {
    Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    return State();
  }
  return parent;
}

State COrv7Obj_DfmNpc::StateEscape(int32_t e, int32_t) {
  switch (e) {
    case EVENT_SUPER:
      return TopState();
    case EVENT_ENTRY:
      EnterState();
      // 0x1F covers the end, approach, failed, done and attack bits. kReqEscape, 0x20, is left for
      // the exit action to clear.
      m_uRequests &= ~0x1Fu;
      BeginEscape();
      // Offline a manoeuvre has to be requested after the escape began. Online the request may be
      // the very cause of this transition, so it is kept for the next tick.
      if (!IsOnline()) m_uFlags &= ~kManeuverRequest;
      return State();
    case EVENT_EXIT:
      m_uFlags &= ~kManeuverRequest;
      m_uRequests &= ~kReqEscape;
      m_hManeuverPartner = COrv7ObjHandle();
      EndEscape();
      return State();
    case EVENT_TICK:
      break;
    default:
      return TopState();
  }
  if (m_uFlags & kManeuverRequest) {
    m_uFlags &= ~kManeuverRequest;
    Tran(S(&COrv7Obj_DfmNpc::StateManeuver), 0);
    return TopState();
  }
  if (IsFree()) {
    Tran(S(&COrv7Obj_DfmNpc::StateSearch), 0);
    return State();
  }
  // Grows just in ticks of plain escape, since StateManeuver doesn't pass its ticks up while a
  // manoeuvre is playing.
  m_fEscapeTime += m_fFrameTime;
  return State();
}

State COrv7Obj_DfmNpc::StateManeuver(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmNpc::StateEscape);
  switch (e) {
    case EVENT_ENTRY:
      EnterState();
      BeginManeuver(m_nManeuverKind, SelectManeuverPartner());
      return State();
    case EVENT_EXIT:
      EndManeuver();
      m_uRequests &= ~kReqApproach;
      m_nManeuverKind = kNoManeuver;
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  if (m_uRequests & kReqApproach) {
    m_uRequests &= ~kReqApproach;
    Tran(S(&COrv7Obj_DfmNpc::StateApproach), 0);
    return State();
  }
  if (m_maneuver.IsPlaying()) return State();
  Tran(S(&COrv7Obj_DfmNpc::StateEscape), 0);
  return parent;
}

// Handles no tick, so request bits have no effect here; a call from outside, such as Reset or
// Abort, has to move the machine on.
State COrv7Obj_DfmNpc::StateDisabled(int32_t e, int32_t) {
  switch (e) {
    case EVENT_ENTRY:
      EnterState();
      ClearPursuers();
      return State();
    case EVENT_EXIT:
      return State();
    default:
      return TopState();
  }
}

// ---- Movement.

void COrv7Obj_DfmNpc::UpdateMovement(float dt) {
  // Assumes a pose will be written. The last branch of the non-chase part takes the flag back when
  // nothing drives the aircraft, and the old position and rotation then stay in place.
  m_uFlags |= kPose;
  if (!(m_uFlags & kChase)) {
    if (m_uFlags & kEngaged) {
      m_autoMove.Update(dt);
      m_vPosition = m_autoMove.m_vPosition;
      m_vRotation = m_autoMove.m_vRotation;
      // Keeps the reference point of ComputeTurnOffset on the approach path, so the first follow
      // frame measures its sideways step from there and not from an old chase.
      m_vPrevTracePos = m_vPosition;
    } else if (m_uFlags & kLost) {
      UpdateLost(dt);
    } else if (m_uFlags & kManeuver) {
      UpdateManeuverPose(dt);
    } else {
      m_uFlags &= ~kPose;
    }
    return;
  }
  if (!(m_uFlags & kLost)) {
    COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    // Input comes from an other-player target alone, and its sign picks the gain. With c = 0.5 and
    // dt = 0.02 the delay grows by 0.01 times the positive gain.
    bool bInput = false;
    float c = 0.0f;
    if (t && t->IsOtherPlayer()) {
      if (COrv7Obj_Dfm* d = t->GetDfm()) {
        c = d->GetSyncValueB();
        bInput = true;
      }
    }
    // The player plane holds no DFM distance input yet: the player gives none.
    if (bInput && c > 0.0f) m_fChaseDelay += Level(kPosDelayGainPositive) * c * dt;
    if (bInput && c < 0.0f) m_fChaseDelay += Level(kPosDelayGainNegative) * c * dt;
    if (m_vSpare[1] >= Level(kPosDriftAfter)) m_fChaseDelay += Level(kPosDelayDrift) * dt;
  }
  if (m_uFlags & kLost) {
    m_fChaseDelay += dt;
    UpdateLost(dt);
  } else if (m_uFlags & kAttack) {
    m_vPosition = m_attackCounter.m_vPosition;
    m_vRotation = m_attackCounter.m_vRotation;
  } else {
    UpdateFollow(dt);
  }
}

void COrv7Obj_DfmNpc::UpdateFollow(float dt) {
  // Precedes m_trace.Update so that the longer delay already counts in this frame.
  if (IsChaseTargetClose()) m_fChaseDelay += Level(kPosCloseDelayGrowth) * dt;
  m_trace.Update(dt, m_fChaseDelay, false);
  const zylib::Vector4 P = m_trace.m_vPosition, A = m_trace.m_vAngles;
  float yaw = 0.0f, bank = 0.0f;
  ComputeTurnOffset(P, A, &m_vPosition, &yaw, &bank);
  const float k1 = Clamp01(kYawOffsetBlend), k2 = Clamp01(kBankBlend);
  m_vRotation.x = A.x;
  // Closes a fixed share of the gap per call. Towards 20 degrees the offset goes 0, 4, 7.2, 9.76;
  // the bank, at 0.05, goes 0, 4.5, 8.775 towards 90. The offset is smoothed on its own so that
  // the recorded heading A.y passes through without lag.
  m_fYawOffset = (1.0f - k1) * m_fYawOffset + k1 * yaw;
  m_vRotation.y = m_fYawOffset + A.y;
  m_vRotation.z = (1.0f - k2) * m_vRotation.z + k2 * bank;
}

// Expresses the previous track point in the axes of the current one; its sideways offset shows the
// turn. With no rotation, P = (10, 0, 100) and a previous point (9, 0, 98), L is (-1, 0, -2): yaw
// is +20 degrees, bank +90, and the output (9, 0, 100). Offsets within 0.3 count as straight
// flight.
void COrv7Obj_DfmNpc::ComputeTurnOffset(const zylib::Vector4& P, const zylib::Vector4& A, zylib::Vector4* pOut,
                                        float* pfYaw, float* pfBank) {
  zylib::Matrix34 rot;
  zylib::MatrixRotationYXZ(&rot, {A.x, A.y, A.z});
  zylib::Matrix44 M;
  M.SetRotationTranslation(rot, P.x, P.y, P.z);
  M.Invert();
  zylib::Vector4 L = {m_vPrevTracePos.x, m_vPrevTracePos.y, m_vPrevTracePos.z, 1.0f};
  M.TransformVector4(&L);
  if (L.x > 0.3f) {
    *pfYaw = -kTurnYawOffset * kDegree;
    *pfBank = -kTurnBank * kDegree;
  } else if (L.x < -0.3f) {
    *pfYaw = kTurnYawOffset * kDegree;
    *pfBank = kTurnBank * kDegree;
  } else {
    *pfYaw = *pfBank = 0.0f;
  }
  pOut->x = P.x + L.x * rot.row[0].x + L.y * rot.row[1].x;
  pOut->y = P.y + L.x * rot.row[0].y + L.y * rot.row[1].y;
  pOut->z = P.z + L.x * rot.row[0].z + L.y * rot.row[1].z;
  pOut->w = P.w;
  // Stored last, as the code above needs the old value. One call per frame is assumed: a second
  // call with the same P would find no offset.
  m_vPrevTracePos = P;
}

void COrv7Obj_DfmNpc::UpdateLost(float dt) {
  if (MissionTime() <= m_fLostStartTime + m_fLostDelay) {
    UpdateFollow(dt);
    return;
  }
  if (!m_pOwner) return;
  const zylib::Vector4& v = m_pOwner->m_vVelocity;
  const float f = COrv7PlayMode::IsOnline() ? 1.0f : Level(kPosLostSpeedFactor);
  const zylib::Vector4& p = m_pOwner->GetPosition();
  // Steps from the owner's present position, not from the last m_vPosition.
  m_vPosition = {p.x + v.x * dt * f, p.y + v.y * dt * f, p.z + v.z * dt * f, 1.0f};
  const zylib::Matrix34& m = m_pOwner->m_current.m_mtxRotation;
  // Rounding can push the matrix element just past 1, where asin gives NaN, hence the clamp. All
  // three angles come from the present rotation, so the attitude is held.
  m_vRotation.x = -std::asin(m.row[2].y < -1.0f ? -1.0f : (m.row[2].y > 1.0f ? 1.0f : m.row[2].y));
  m_vRotation.y = Atan2Tiny(m.row[2].x, m.row[2].z);
  m_vRotation.z = Atan2Tiny(m.row[0].y, m.row[1].y);
}

}  // namespace ORV
