/*
 * Runs the player's side of a dogfight chase as a hierarchical state machine: ready, approach,
 * chase with a nested attack, reversal, air strike, escape with a nested maneuver, tail spin and
 * idle. Step is the frame entry point: Update refreshes timers, candidates and button filters and
 * sends one tick to the current state, then the circle, the pose and the HUD values follow from
 * the flags that tick left behind. Handlers talk to the rest through m_uFlags, m_hStartTarget and
 * m_nChaseOutcome, so a flag has to be set before the transition whose entry code reads it.
 */
#include "game/flight/ObjDfmPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/Matrix.h"
#include "core/math/Rotation.h"
#include "game/arms/ObjLockon.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/object/info/AircraftInformation.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

const IOrv7PlayerPlaneReadings& Readings() { return ObjWorld().GetPlayerPlaneReadings(); }
// The object when it is of the player class (a class test), else null.
COrv7ObjBase* PlayerClass(COrv7ObjBase* p) { return ObjWorld().IsPlayerClass(p) ? p : nullptr; }

constexpr float kTiny = 1.0f / 65536.0f;
// The follow support's 16-float assist block: level positions 24 to 39, and the tuning's block of
// the same shape (its screen values 17 to 32).
constexpr int32_t kFollowAssistBlock = 24;
constexpr int32_t kFollowRampBlock = 17;
constexpr float kDegree = 0.017453292f;
constexpr float kRepeatTime = 0.1665f;
// In seconds squared: 0.0005 corresponds to a spread of about 22 ms between presses.
constexpr float kRegularVariance = 0.0005f;
// Below this the variance is the float residue of equal intervals: taken as 0.
constexpr float kZeroVariance = 1e-9f;
constexpr float kUpright = 0.7853982f;
constexpr float kManeuverSpeed = 111.111115f;
constexpr uint32_t kDfmPermission = 0x1;
constexpr uint32_t kTargetEnterAlways = 0x800;   // target state bits
constexpr uint32_t kTargetNoBreak = 0x1000;
constexpr uint32_t kTargetNoAttack = 0x4000;
constexpr uint32_t kInputLockDfm = 0x80;          // the player object's input-lock bits
constexpr uint32_t kInputLockManeuver = 0x400;
constexpr int32_t kSkillReversal = 29;
constexpr int32_t kSkillAttack = 30;

// Circle tuning record positions.
enum : int32_t {
  kVChaseDelay = 0,
  kVEntryHold = 26,
  kVEntryWindow = 28,
  kVCooldown = 29,
  kVEntryDistance = 30,
  kVBlockTime = 31,
};
// Level record positions read from a pursuer's tuning.
enum : int32_t { kPosMinThreat = 40, kPosReversalR0 = 41, kPosReversalT0 = 42, kPosReversalK = 43, kPosReversalT = 44 };
constexpr int32_t kTargetBlendValue = 11;

using State = COrv7Obj_DfmPlayer::State;
State S(State (COrv7Obj_DfmPlayer::*p)(int32_t, int32_t)) { return State(p); }

float MissionTime() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
// The record is fetched on each call, so a change of tuning takes effect at once and callers keep
// no copy.
float V(int32_t n) { return COrv7Obj_DfmCircle::GetTuningRecord()[n]; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared, so callers compare it with a squared limit and save the root. Offsets below kTiny on
// all three axes read as exactly 0.
float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny) return 0.0f;
  return dx * dx + dy * dy + dz * dz;
}

// How long another aircraft's DFM component has been chasing (its pursuit time, whichever spare
// float its kind keeps it in).
float ChaseTimeOf(const COrv7Obj_Dfm* d) { return d ? d->GetPursuitTime() : 0.0f; }

}  // namespace

// ---- Button filter.

void SDfmButtonPress::Reset(int32_t nBit) {
  m_nBit = nBit;
  m_uPressed = 0;
  m_bAccepted = 0;
  // With a last press time of 0, the first press after a reset pushes the whole mission time as
  // its interval.
  m_fLastPressTime = 0.0f;
  m_repeatTimer.Start(0.0f, 0);
  m_intervals.Clear();
}

void SDfmButtonPress::Step(float dt, uint32_t uActionMask) {
  // The result holds for one step, so it has to be read in the tick that follows this call.
  m_bAccepted = 0;
  m_uPressed = (1u << m_nBit) & uActionMask;
  m_repeatTimer.Update(dt);
  if (!m_uPressed) return;
  const float now = MissionTime();
  m_intervals.Push(now - m_fLastPressTime);
  m_fLastPressTime = now;
  const float v = m_intervals.Variance();
  // Equal intervals read as equal only to the mission clock's own step: each carries up to one
  // step of rounding (1.2e-4 s at 1800 s), so a variance within two steps squared counts as 0.
  const float fStep = std::nextafter(std::fabs(now), std::numeric_limits<float>::infinity()) - std::fabs(now);
  // The larger bound wins: at 1800 s the clock term is about 6e-8, while at 60 s it is about 6e-11
  // and the fixed 1e-9 applies.
  const float fZero = std::fmax(kZeroVariance, 4.0f * fStep * fStep);
  // Two patterns pass: intervals that are equal, and intervals that vary clearly. A small but real
  // variance between the two bounds is refused.
  if (!m_repeatTimer.IsRunning() && (v <= fZero || v > kRegularVariance)) m_bAccepted = 1;
  // The repeat time restarts on each step with the bit set, accepted or not. A held button, or
  // presses 0.1 s apart, therefore keep blocking themselves until a pause of at least 0.1665 s.
  m_repeatTimer.Start(kRepeatTime, 1);
}

// ---- Component.

COrv7Obj_DfmPlayer::COrv7Obj_DfmPlayer() {
  // The state machine gets a defined current state before Reset calls Init.
  Util::CHsm<COrv7Obj_DfmPlayer, 8>::m_current = TopState();
  COrv7Obj_DfmPlayer::Reset();
}

COrv7Obj_DfmPlayer::~COrv7Obj_DfmPlayer() = default;

void COrv7Obj_DfmPlayer::Bind(COrv7ObjBase* pOwner) {
  // Hands the same aircraft to the component and to the parts that work on it. Reset does not set
  // these links again, so they have to be made here before the first Step.
  m_pPlayer = pOwner;
  SetOwner(pOwner);
  m_replayBlend.SetOwner(pOwner);
  m_circle.Bind(pOwner);
  m_asm.SetOwner(pOwner);
  m_online.SetOwner(pOwner);
  m_distChange.SetOwner(pOwner);
  m_fDesiredSpeed = kCruise;
  m_followSupport.SetOwner(pOwner);
  m_tailSpin.SetOwner(pOwner);
}

// Four is also the number of slots the pursuer and threat loops walk through; raising it means
// widening those arrays and loops too.
bool COrv7Obj_DfmPlayer::CanAcceptPursuer() { return m_nPursuerCount < 4 && !(m_uFlags & kEngaged); }

// Adds two conditions in front of the base class's own: the plane's role must carry the permission
// bit, and no air strike run may be active.
bool COrv7Obj_DfmPlayer::CanStart(bool bIgnoreEscape, bool bSkipStartCheck) {
  const COrv7ObjBase* p = PlayerPlaneByKind(m_pOwner);
  if (!p || !(Readings().GetRoleWord(p) & kDfmPermission)) return false;
  if (m_asm.IsRunActive()) return false;
  return COrv7Obj_Dfm::CanStart(bIgnoreEscape, bSkipStartCheck);
}

// The time for which BlockChaseTarget bars a target that was lost.
float COrv7Obj_DfmPlayer::GetEntryValue() { return V(kVBlockTime); }

int32_t COrv7Obj_DfmPlayer::AddPursuer(COrv7ObjBase* pAircraft) {
  const int32_t r = COrv7Obj_Dfm::AddPursuer(pAircraft);
  // A result of 0 restarts the threat times of all four slots, not just that of the new pursuer.
  if (r == 0) {
    for (float& f : m_fThreat) f = 0.0f;
  }
  return r;
}

// Drops the progress towards an entry. The cooldown is left out on purpose of the caller's timing:
// it outlives the ready state and counts down only there. With the target pointer null, the next
// ready tick treats a current target as new.
void COrv7Obj_DfmPlayer::ResetReadyFields() {
  m_fEntryHold = m_fEntryRangeTime = 0.0f;
  m_entryWindow.Start(0.0f, 0);
  m_pEntryTarget = nullptr;
}

void COrv7Obj_DfmPlayer::Reset() {
  COrv7Obj_Dfm::Reset();
  m_fDesiredSpeed = kCruise;
  m_start.Reset();
  m_entryButton.Reset(15);
  // Reversal and attack listen to the same bit 17. The state decides which one counts: StateEscape
  // reads the first, StateChase and StateAttack read the second.
  m_reversalButton.Reset(17);
  m_attackButton.Reset(17);
  ResetReadyFields();
  m_bEntryByButton = 0;
  m_fEntryBlend = 1.0f;
  m_entryCooldown.Start(0.0f, 0);
  m_chaseDelay.Start(0.0f, 0);
  m_circle.Reset();
  m_replayBlend.Reset();
  m_attackWindow.Start(0.0f, 0);
  m_distChange.Reset();
  m_followSupport.Reset();
  for (float& f : m_fThreat) f = 0.0f;
  m_hCircleTarget = COrv7ObjHandle();
  for (SCandidate& c : m_candidates) c = SCandidate();
  m_nCircleNotices = 0;
  m_nManeuverKind = kNoManeuver;
  m_asm.Reset();
  m_tailSpin.Reset();
  m_online.Reset();
  m_nChaseOutcome = m_bLevel20Hit = m_nAttackCount = m_nManeuverCount = 0;
  m_hNextTarget = COrv7ObjHandle();
  m_fAngleError = 0.0f;
  m_fSkillTimer = 0.0f;
  m_source = State();
  // Init comes last because it leads through StateActive into StateReady, whose handlers work on
  // the fields cleared above.
  Init(S(&COrv7Obj_DfmPlayer::StateActive));
  m_source = State();
}

void COrv7Obj_DfmPlayer::OnManeuverStarted(COrv7ObjBase* pAircraft, const int32_t* pnKind) {
  // Maneuvers of aircraft other than the chased one are ignored. The flag set below is what makes
  // the next chase tick move on to StateAttack.
  if (!(m_uFlags & kChase) || !pAircraft || !m_hChaseTarget.RefersTo(pAircraft)) return;
  m_uFlags |= kTargetManeuver;
  if (pAircraft->IsOnlineAircraft()) {
    (void)pnKind;
    // The per-kind window lengths of kinds 10 to 13 sit in the circle tuning block at positions
    // not known yet: every kind takes 0.5 s.
    m_attackWindow.Start(0.5f, 1);
  }
}

void COrv7Obj_DfmPlayer::OnManeuverEnded(COrv7ObjBase* pAircraft) {
  if ((m_uFlags & kChase) && pAircraft && m_pOwner && m_pOwner->GetTarget() == pAircraft) m_uFlags &= ~kTargetManeuver;
}

// Transitions asked for from outside a handler go through TranOutside, while the handlers
// themselves use Tran.
void COrv7Obj_DfmPlayer::OnOwnerDestroyed() {
  if (!IsIn(S(&COrv7Obj_DfmPlayer::StateIdle))) TranOutside(S(&COrv7Obj_DfmPlayer::StateIdle));
}

void COrv7Obj_DfmPlayer::OnOwnerDeactivated() {
  // An idle component stays idle here, so a deactivation after the owner's destruction does not
  // bring it back to ready.
  if (!IsIn(S(&COrv7Obj_DfmPlayer::StateIdle))) TranOutside(S(&COrv7Obj_DfmPlayer::StateReady));
}

void COrv7Obj_DfmPlayer::Abort() {
  // A tail spin runs to its own end, so an abort during it has no effect, not even on the base
  // class.
  if (IsIn(S(&COrv7Obj_DfmPlayer::StateTailSpin))) return;
  COrv7Obj_Dfm::Abort();
  TranOutside(S(&COrv7Obj_DfmPlayer::StateReady));
}

// Only pitch and roll are kept; SelectManeuverKind reads them when a reversal starts.
void COrv7Obj_DfmPlayer::RecordInputs(float fPitch, float fRoll, float /*fYaw*/, float /*fThrottle*/, float /*fBrake*/) {
  m_fStickX = fRoll;
  m_fStickY = fPitch;
}

// The order matters: the state machine runs first, so the circle and the pose already follow the
// state chosen in this frame, and the HUD copies come last to show the finished result.
void COrv7Obj_DfmPlayer::Step(float dt) {
  Update(dt);
  UpdateCircle(dt);
  UpdateMovement(dt);
  UpdateHudReadings();
}

void COrv7Obj_DfmPlayer::UpdateHudReadings() {
  // The HUD sees the lowest seven flag bits, so moving one of those flags changes what it shows.
  m_uHudState = static_cast<uint8_t>(m_uFlags & 0x7Fu);
  m_bTimerRunning = m_circle.IsRunning() ? 1 : 0;
  m_fAngleRatio = GetAngleRatio();
  m_fChaseTime = ChaseTime();
  m_bHasEntryTarget = m_pEntryTarget ? 1 : 0;
  m_fEntryElapsed = m_fEntryRangeTime;
  m_asm.m_bAllowsEntry = m_asm.CanStart() ? 1 : 0;
  m_pAsmPath = m_asm.m_pPath;
}

void COrv7Obj_DfmPlayer::GetPose(zylib::Vector4* pPosition, zylib::Vector4* pAngles) const {
  *pPosition = m_vPosition;
  *pAngles = m_vRotation;
}

void COrv7Obj_DfmPlayer::Update(float dt) {
  COrv7Obj_Dfm::Update(dt);
  m_nCircleNotices = 0;
  m_attackWindow.Update(dt);
  // The tick event carries no time, so the handlers take the step length from this field; it must
  // be set before Dispatch.
  m_fFrameTime = dt;
  m_asm.Update(dt);
  m_online.Update(&dt);
  // Online the candidate list stays as Reset left it, and PickNextTarget does not read it there.
  if (!COrv7PlayMode::IsOnline()) FindCandidates();
  // The three filters run right before the tick so that m_bAccepted belongs to this frame.
  m_entryButton.Step(dt, m_uActionMask);
  m_reversalButton.Step(dt, m_uActionMask);
  m_attackButton.Step(dt, m_uActionMask);
  Dispatch(EVENT_TICK, 0);
}

// Keeps the four valid targets with the smallest angle off the nose. The list is rebuilt from
// scratch on each call and is not sorted, which is why PickNextTarget searches it for the lowest
// score.
void COrv7Obj_DfmPlayer::FindCandidates() {
  for (SCandidate& c : m_candidates) c = SCandidate();
  const COrv7ObjManager* pObjects = CurrentObjManager();
  if (!pObjects || !m_pOwner) return;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  const float h = m_start.GetMaxDefenceSphereRadius();
  const zylib::Vector4& o = m_pOwner->GetPosition();
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
    COrv7ObjBase* p = pObjects->GetObj(i);
    if (!p || p == m_pOwner || p == pTarget) continue;
    const zylib::Vector4& q = p->GetPosition();
    // A cheap box test on x and z drops far objects before the costlier range and angle tests;
    // height plays no part in it.
    if (std::fabs(q.x - o.x) > h || std::fabs(q.z - o.z) > h) continue;
    if (!IsValidTarget(p, true)) continue;
    if (!m_start.IsInEntryRange(p, true) || !m_start.IsInEntryAngle(p, true)) continue;
    // Score: the angle off the owner's nose.
    const zylib::Vector4 rel = {q.x - o.x, q.y - o.y, q.z - o.z, 0.0f};
    const float s = zylib::CalcVectorAngle(m_pOwner->m_current.m_mtxRotation.row[2], rel);
    SCandidate* worst = &m_candidates[0];
    for (SCandidate& c : m_candidates) {
      if (c.fScore > worst->fScore) worst = &c;
    }
    // The newcomer replaces the worst entry if it beats it: with 0.1, 0.4, 0.2 and 0.3 in the
    // list, a 0.25 pushes out the 0.4. An empty slot is filled only because its default score is
    // worse than the angle.
    if (s < worst->fScore) {
      worst->h.Set(p);
      worst->fScore = s;
    }
  }
}

COrv7ObjBase* COrv7Obj_DfmPlayer::GetCandidate(int32_t i) const {
  return i >= 0 && i < 4 ? m_candidates[i].h.Get() : nullptr;
}

bool COrv7Obj_DfmPlayer::IsOnlineEntry(const COrv7ObjBase* pTarget) const {
  return COrv7PlayMode::IsOnline() && pTarget && (pTarget->IsOtherPlayer() || pTarget->IsBot());
}

// Offline entry timing. While the target is enterable the range time grows; at the hold time a
// window opens in which a press starts the approach. If the window runs out, or the target stops
// being enterable while it is open, a cooldown follows. With a hold of 1 s, a window of 3 s and a
// cooldown of 2 s, the window spans about 1 s to 4 s and entry stays shut until about 6 s.
void COrv7Obj_DfmPlayer::UpdateEntry(float dt) {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t) return;
  if (IsOnlineEntry(t)) {
    m_online.UpdateEntry(dt);
    m_online.UpdateHold(dt);
    return;
  }
  // The distance is a minimum: a target closer than this cannot be entered.
  const bool bEnterable = CanStart(false, false) && m_fEntryHold == 0.0f && !m_entryCooldown.IsRunning() &&
                          DistanceSq(m_pOwner->GetPosition(), t->GetPosition()) >= V(kVEntryDistance) * V(kVEntryDistance);
  bool bLapsed = false;
  if (bEnterable) {
    m_fEntryRangeTime += dt;
    if (!m_entryWindow.IsRunning()) {
      if (m_fEntryRangeTime >= V(kVEntryHold)) m_entryWindow.Start(V(kVEntryWindow), 1);
      return;
    }
    m_entryWindow.Update(dt);
    if (m_entryWindow.IsRunning()) return;
    bLapsed = true;
  } else {
    // The running cooldown makes the target not enterable, so the step after a lapse also clears
    // the range time and the hold has to be earned anew.
    if (m_fEntryRangeTime > 0.0f) m_fEntryRangeTime = 0.0f;
    if (!m_entryWindow.IsRunning()) return;
    m_entryWindow.Start(0.0f, 0);
    bLapsed = true;
  }
  if (bLapsed) m_entryCooldown.Start(V(kVCooldown), 1);
}

void COrv7Obj_DfmPlayer::UpdateChaseAngle(float dt) {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  const float limit = GetAimLimit();
  if (!t) {
    // Without a target the error sits at its limit, so GetAngleRatio reads 1.
    m_fAngleError = limit;
    return;
  }
  zylib::Matrix34 rot = m_pOwner->m_current.m_mtxRotation;
  COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pPlayer);
  // Outside standard control the aim direction comes from the engine locator rather than from the
  // object's own rotation.
  if (pPlane && !Readings().IsStandardControl(pPlane)) rot = Readings().GetEngineLocatorB(pPlane)->m_mtxRotation;
  const zylib::Vector4& a = m_pOwner->GetPosition();
  const zylib::Vector4& b = t->GetPosition();
  const zylib::Vector4 w = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  // Into the owner's frame: the rows are its axes.
  zylib::Vector4 v = {w.x * rot.row[0].x + w.y * rot.row[0].y + w.z * rot.row[0].z,
                      w.x * rot.row[1].x + w.y * rot.row[1].y + w.z * rot.row[1].z,
                      w.x * rot.row[2].x + w.y * rot.row[2].y + w.z * rot.row[2].z, 0.0f};
  // A target at the owner's own position has no direction; skipping the normalisation avoids a
  // division by zero.
  if (!(std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny)) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = {v.x / l, v.y / l, v.z / l, 0.0f};
  }
  // Horizontal and vertical angles are measured separately from the forward axis, since each has
  // its own tolerance.
  const float h = std::fabs(std::atan2(v.x, v.z)), e = std::fabs(std::atan2(v.y, v.z));
  float th = m_limits.fTolHStart, tv = m_limits.fTolVStart;
  if (m_limits.fChangeDuration > 0.0f) {
    // The tolerances move in a straight line from start to end values as the chase goes on. A
    // change from 10 to 20 degrees that starts at 5 s and lasts 10 s stands at 15 degrees after 10
    // s. A duration of 0 keeps the start values.
    const float k = Clamp((ChaseTime() - m_limits.fChangeStart) / m_limits.fChangeDuration, 0.0f, 1.0f);
    th += (m_limits.fTolHEnd - th) * k;
    tv += (m_limits.fTolVEnd - tv) * k;
  }
  th *= kDegree;
  tv *= kDegree;
  if (h > th || e > tv) {
    const float x = std::max(0.0f, h - th), y = std::max(0.0f, e - tv);
    const float r = x < kTiny && y < kTiny ? 0.0f : std::sqrt(x * x + y * y);
    // Only the part beyond the tolerance counts, summed over time: 0.1 rad too much for one second
    // adds 30 * 0.1 = 3. The factor 30 makes one step of 1/30 s add the excess itself.
    m_fAngleError += 30.0f * dt * r;
  } else {
    // One step back inside both tolerances wipes out the whole accumulated error.
    m_fAngleError = 0.0f;
  }
}

// Follows the same time ramp as the tolerances in UpdateChaseAngle, then scales by the difficulty
// and by the degree factor, which puts it on the same footing as m_fAngleError.
float COrv7Obj_DfmPlayer::GetAimLimit() const {
  const float* d = SelectDifficultyBlock(GetDifficultyTable());
  float lim = m_limits.fAimLimitStart;
  if (m_limits.fChangeDuration > 0.0f) {
    const float k = Clamp((ChaseTime() - m_limits.fChangeStart) / m_limits.fChangeDuration, 0.0f, 1.0f);
    lim += (m_limits.fAimLimitEnd - lim) * k;
  }
  return d[7] * lim * kDegree;
}

// Gives the reason a chase has to end, or 0. The base class's reasons come first; 3 means the
// target got beyond the escape distance and 5 that the aim error reached its limit. The last two
// are not tested during an attack. StateChase stores the result in m_nChaseOutcome, where 4 stands
// for being chased oneself and 6 for breaking off.
int32_t COrv7Obj_DfmPlayer::GetTargetStatus() {
  const int32_t r = COrv7Obj_Dfm::GetTargetStatus();
  if (r != 0) return r;
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t || (m_uFlags & kAttack)) return 0;
  const float esc = m_limits.fEscapeDistance;
  if (DistanceSq(m_pOwner->GetPosition(), t->GetPosition()) >= esc * esc) return 3;
  if (m_fAngleError >= GetAimLimit()) return 5;
  return 0;
}

// Asks whether an attack may be triggered now: a chase is on, the attack window is open and the
// target does not forbid it. During a running attack only phase 1 qualifies, and after a level 20
// hit the chase must have lasted more than 2 s.
bool COrv7Obj_DfmPlayer::CanEnterDfm() const {
  if (!(m_uFlags & kChase)) return false;
  if ((m_uFlags & kAttack) && m_attackCounter.m_nPhase != 1) return false;
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (t && t->HasState(kTargetNoAttack)) return false;
  if (!m_attackWindow.IsRunning()) return false;
  return m_bLevel20Hit == 0 || ChaseTime() > 2.0f;
}

float COrv7Obj_DfmPlayer::GetAngleRatio() const {
  const float lim = GetAimLimit();
  // A limit of 0 or less counts as used up, which also avoids dividing by it.
  if (!(lim > 0.0f)) return 1.0f;
  return Clamp(m_fAngleError / lim, 0.0f, 1.0f);
}

float COrv7Obj_DfmPlayer::GetDistanceRatio() const {
  const float m = m_limits.fEscapeDistance - GetTargetDistance();
  // Rises over the last 200 units before the escape distance, 0.005 being 1/200: with an escape
  // distance of 1500, a target at 1400 leaves 100 and gives 0.5. Past the escape distance the
  // value goes above 1.
  return m <= 200.0f ? 1.0f - m * 0.005f : 0.0f;
}

float COrv7Obj_DfmPlayer::GetTargetDistance() const {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t) return 0.0f;
  return std::sqrt(DistanceSq(m_pOwner->GetPosition(), t->GetPosition()));
}

bool COrv7Obj_DfmPlayer::IsUpright() const {
  if (!m_pOwner) return false;
  const zylib::Vector4& u = m_pOwner->m_current.m_mtxRotation.row[1];
  const float l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  if (l <= 0.0f) return false;
  // The clamp keeps rounding from pushing the cosine outside -1 to 1, where acos gives NaN. The
  // limit is 45 degrees between the aircraft's up axis and the world's.
  return std::acos(Clamp(u.y / l, -1.0f, 1.0f)) <= kUpright;
}

// Looks for a pursuer close enough for a reversal. The player must be allowed to act, be escaping,
// fly upright and have no maneuver counted yet; m_nManeuverCount goes back to 0 on entry to
// StateEscape.
bool COrv7Obj_DfmPlayer::HasTargetInRange() const {
  const COrv7ObjBase* p = PlayerPlaneByKind(m_pOwner);
  if (!p || !(Readings().GetRoleWord(p) & kDfmPermission)) return false;
  if (Readings().GetInputLock(p) & kInputLockDfm) return false;
  if (!(m_uFlags & kEscape) || !IsUpright() || m_nManeuverCount != 0) return false;
  for (int32_t i = 0; i < 4; ++i) {
    COrv7ObjBase* q = m_hPursuer[i].Get();
    const COrv7Obj_Dfm* d = q ? q->GetDfm() : nullptr;
    if (!d || (d->m_uFlags & kEngaged)) continue;
    // The limits come from the pursuer's own tuning, so two pursuers at the same distance can give
    // different answers.
    const SDfmLevelRecord& L = GetDfmTuning(q);
    if (ChaseTimeOf(d) < L.Get(kPosMinThreat)) continue;
    float R = L.Get(kPosReversalR0);
    const float T = L.Get(kPosReversalT);
    // The radius grows with the time this pursuer has been a threat. With a base of 300, a growth
    // of 200, a start at 2 s and a length of 4 s, a threat time of 4 s gives 300 + 200 * 0.5 =
    // 400.
    if (T > 0.0f) R += L.Get(kPosReversalK) * Clamp((m_fThreat[i] - L.Get(kPosReversalT0)) / T, 0.0f, 1.0f);
    if (DistanceSq(m_pOwner->GetPosition(), q->GetPosition()) < R * R) return true;
  }
  return false;
}

bool COrv7Obj_DfmPlayer::IsEntryWindowOpen() const {
  return m_entryWindow.IsRunning() && m_pOwner && m_pOwner->GetTarget();
}

bool COrv7Obj_DfmPlayer::IsEntryReady() const {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t) return false;
  // Such a target needs no full hold; the smallest hold time above zero is enough.
  if (t->HasState(kTargetEnterAlways)) return m_fEntryHold > 0.0f;
  return m_fEntryHold >= V(kVEntryHold);
}

bool COrv7Obj_DfmPlayer::IsAttackRunning() const { return (m_uFlags & kAttack) && m_attackCounter.m_nPhase == 1; }

bool COrv7Obj_DfmPlayer::IsChaseDelayOver() const { return (m_uFlags & kChase) && !m_chaseDelay.IsRunning(); }

// Leaving the chase by choice is refused once an attack is requested or running, and while the
// target forbids it or is in a maneuver. With no target left there is nothing to hold the player,
// so it is granted.
bool COrv7Obj_DfmPlayer::CanBreakOff() const {
  if (m_uFlags & (kBreakOff | kLockedAttack | kAttack)) return false;
  if (!(m_uFlags & kChase)) return false;
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!t) return true;
  if (t->HasState(kTargetNoBreak)) return false;
  const COrv7Obj_Dfm* d = t->GetDfm();
  return !(d && (d->m_uFlags & kManeuver));
}

bool COrv7Obj_DfmPlayer::CanStartAsm() {
  return !(m_uFlags & (kEngaged | kChase | kEscape)) && m_asm.CanStart();
}

bool COrv7Obj_DfmPlayer::IsBusy() const {
  return (m_uFlags & (kEngaged | kAttack | kManeuver | kTailSpin)) || m_asm.IsRunActive();
}

void COrv7Obj_DfmPlayer::OnTargetHit(COrv7ObjBase* pTarget, int32_t /*nWeaponKind*/) {
  float len = 0.0f;
  // At level 20 the hit counts whichever object was struck, and it restarts a window that is
  // already open at 10 s. The m_bLevel20Hit mark then makes CanEnterDfm wait for 2 s of chase.
  if (GetDfmLevelIndex(m_pOwner) == 20 && (m_uFlags & (kEngaged | kChase))) {
    m_bLevel20Hit = 1;
    len = 10.0f;
  } else {
    if (!(m_uFlags & kChase) || !pTarget || !m_pOwner || m_pOwner->GetTarget() != pTarget) return;
    // In the ordinary case a hit on the chased target opens a short window but does not extend an
    // open one. Online aircraft are left out; OnManeuverStarted opens their window.
    if ((m_uFlags & kLockedAttack) || m_attackWindow.IsRunning() || pTarget->IsOnlineAircraft()) return;
    len = 0.5f;
  }
  m_attackWindow.Start(len, 1);
}

// Chooses the aircraft the player passes on to when the current chase ends. Online it returns
// before touching m_hNextTarget.
void COrv7Obj_DfmPlayer::PickNextTarget() {
  if (COrv7ObjBase* p = PlayerClass(m_pPlayer)) Readings().ResetSpecBias(p, true);
  if (COrv7PlayMode::IsOnline()) return;
  m_hNextTarget = COrv7ObjHandle();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  const SCandidate* best = nullptr;
  for (const SCandidate& c : m_candidates) {
    COrv7ObjBase* p = c.h.Get();
    // With a recorder present, a candidate needs a record older than 0.12 s to qualify; without
    // one the condition is dropped.
    if (!p || (pRecorder && !pRecorder->HasRecordOlderThan(p, 0.12f))) continue;
    if (!best || c.fScore < best->fScore) best = &c;
  }
  if (best) m_hNextTarget = best->h;
}

void COrv7Obj_DfmPlayer::StartTailSpin(const char* pszGroup, const char* pszPath, float fDuration) {
  m_tailSpin.Begin(pszGroup, pszPath, fDuration);
  // Begin may leave the part already finished, in which case the current state simply goes on.
  if (m_tailSpin.m_nState != COrv7Obj_TailSpin::kFinished) TranOutside(S(&COrv7Obj_DfmPlayer::StateTailSpin));
}

// Returns nothing despite its name: during an escape, an entry value that is not practically zero
// restarts the threat times.
void COrv7Obj_DfmPlayer::IsInReversalWatch(const float* pfEntry) {
  if (IsIn(S(&COrv7Obj_DfmPlayer::StateEscape)) && pfEntry && std::fabs(*pfEntry) >= kTiny) {
    for (float& f : m_fThreat) f = 0.0f;
  }
}

// Measures per slot how long a pursuer has been chasing beyond its minimum time. A pursuer that
// stops qualifying falls back to 0 at once rather than slowly. The slot index must match the one
// HasTargetInRange uses.
void COrv7Obj_DfmPlayer::UpdateThreat() {
  for (int32_t i = 0; i < 4; ++i) {
    COrv7ObjBase* q = m_hPursuer[i].Get();
    const COrv7Obj_Dfm* d = q ? q->GetDfm() : nullptr;
    if (d && (d->m_uFlags & kChase) && ChaseTimeOf(d) >= GetDfmTuning(q).Get(kPosMinThreat)) {
      m_fThreat[i] += m_fFrameTime;
    } else {
      m_fThreat[i] = 0.0f;
    }
  }
}

int32_t COrv7Obj_DfmPlayer::SelectManeuverKind() const {
  const float x = m_fStickX, y = m_fStickY;
  int32_t dir = 0;
  // Small stick movements count as neutral, direction 0. Otherwise the larger axis wins, and a tie
  // goes to the x axis.
  if (std::fabs(x) + std::fabs(y) > 0.5f) {
    if (std::fabs(x) < std::fabs(y)) {
      dir = y < 0.0f ? 3 : 4;
    } else {
      dir = x < 0.0f ? 2 : 1;
    }
  }
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  const int32_t code = pInfo && m_pOwner ? pInfo->GetStickCode(m_pOwner->GetTypeId(), dir) : dir;
  static const int32_t kKinds[6] = {0, 1, 3, 4, 2, 5};
  // The aircraft type may remap the direction before the table turns it into a kind. A stick at x
  // = -0.8, y = 0.1 is direction 2, which without a remap gives kind 3. Codes outside 0 to 5 give
  // kNoManeuver.
  return code >= 0 && code <= 5 ? kKinds[code] : kNoManeuver;
}

void COrv7Obj_DfmPlayer::BlockChaseTarget() {
  COrv7ObjBase* p = PlayerClass(m_pPlayer);
  // A target that was lost by distance (3) or aim (5) is barred for a while, offline and only if
  // bit 16 is not pressed. Other endings leave it open for a new entry.
  if (!(m_uActionMask & (1u << 16)) && !COrv7PlayMode::IsOnline() && (m_nChaseOutcome == 3 || m_nChaseOutcome == 5)) {
    if (COrv7ObjBase* t = m_hChaseTarget.Get()) BlockTarget(t, GetEntryValue());
  }
  if (p) ObjWorld().GetPlayerLockon(p)->ResetSeekers(-1, true);
}

void COrv7Obj_DfmPlayer::UpdateCircle(float dt) {
  // The wander also runs while an air strike run is followed, but the circle itself belongs to the
  // chase and waits for the chase delay.
  if ((m_uFlags & kChase) || (m_asm.m_uFlags & COrv7Obj_Asm::kFollowing)) {
    m_circle.UpdateWander(dt);
  } else {
    m_circle.m_vWander = {0.0f, 0.0f};
  }
  if (!(m_uFlags & kChase)) return;
  m_chaseDelay.Update(dt);
  if (!m_chaseDelay.IsRunning()) m_circle.Update(dt);
}

// Picks the one source that sets the pose in this frame. The branches form a priority list, and
// their order matters because flags overlap: an attack runs inside a chase, so testing kChase
// first would hide it. kDrivesPose is dropped when no source applies, and kDrivesAll is set by the
// chase, the air strike run and a tail spin that is following its path.
void COrv7Obj_DfmPlayer::UpdateMovement(float dt) {
  m_uFlags |= kDrivesPose;
  m_uFlags &= ~kDrivesAll;
  const float remembered = m_fDesiredSpeed;
  m_fDesiredSpeed = m_pOwner ? m_pOwner->GetSpeed() : m_fDesiredSpeed;
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (m_uFlags & kAttack) {
    m_vPosition = m_pOwner ? m_pOwner->m_next.m_vPosition : m_vPosition;
    // The default above replaced the speed with the owner's current one; an attack puts the speed
    // from before back.
    m_fDesiredSpeed = remembered;
  } else if (m_uFlags & kManeuver) {
    UpdateManeuverPose(dt);
    m_fDesiredSpeed = kManeuverSpeed;
    if (t) {
      const zylib::Vector4& v = t->m_vVelocity;
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      // The maneuver matches the target's speed. With no target, or one that hardly moves, the
      // fixed maneuver speed stays.
      if (l > kTiny) m_fDesiredSpeed = l;
    }
  } else if (m_uFlags & kEngaged) {
    m_autoMove.Update(dt);
    m_autoMove.ApplyAimOffset(dt);
    m_vPosition = m_autoMove.m_vPosition;
    m_vRotation = m_autoMove.m_vRotation;
    m_fDesiredSpeed = m_autoMove.m_fSpeed;
  } else if (m_uFlags & kChase) {
    if (m_replayBlend.Update(dt, m_distChange.GetLag())) {
      m_vPosition = m_replayBlend.m_vPosition;
      m_vRotation = m_replayBlend.m_vAngles;
      m_fDesiredSpeed = m_replayBlend.m_fTargetSpeed;
    } else if (m_pOwner) {
      // When the replay gives no pose, the position follows the owner while m_vRotation keeps its
      // last value.
      m_vPosition = m_pOwner->m_next.m_vPosition;
    }
    // Level positions count from 1 while the array starts at 0, so position 24 is af[23]. The
    // tuning is taken anew each step from the current chase target.
    if (COrv7ObjBase* pTarget = m_hChaseTarget.Get())
      m_followSupport.TakeTuning(&GetDfmTuning(pTarget).af[kFollowAssistBlock - 1],
                                 &GetDfmTuningTable().afScreen[kFollowRampBlock]);
    m_followSupport.Update(dt);
    m_uFlags |= kDrivesAll;
  } else if (m_asm.IsRunActive()) {
    m_vPosition = m_asm.m_vPosition;
    m_vRotation = m_asm.m_vRotation;
    m_fDesiredSpeed = m_asm.m_fSpeed;
    m_uFlags |= kDrivesAll;
  } else if (m_uFlags & kTailSpin) {
    m_tailSpin.Update(dt);
    m_vPosition = m_tailSpin.m_vPosition;
    m_vRotation = m_tailSpin.m_vAngles;
    m_fDesiredSpeed = m_tailSpin.m_fOwnerSpeed;
    if (m_tailSpin.m_nState == COrv7Obj_TailSpin::kFollowing) m_uFlags |= kDrivesAll;
  } else {
    m_uFlags &= ~kDrivesPose;
  }
}

// StateReady uses this to gate the entry button; entries forced by the target or by kEntryRequest
// do not pass through it.
bool COrv7Obj_DfmPlayer::PlayerDfmInputEnabled() const {
  const COrv7ObjBase* p = PlayerClass(m_pPlayer);
  return p && Readings().GetControlsEnabled(p) != 0 && !(Readings().GetInputLock(p) & kInputLockDfm);
}

// ---- States.

State COrv7Obj_DfmPlayer::StateIdle(int32_t e, int32_t) {
  switch (e) {
    case EVENT_ENTRY:
      ClearPursuers();
      return State();
    case EVENT_EXIT:
    case EVENT_TICK:
      return State();
    default:
      return TopState();
  }
}

State COrv7Obj_DfmPlayer::StateActive(int32_t e, int32_t) {
  switch (e) {
    case EVENT_INIT:
      m_current = S(&COrv7Obj_DfmPlayer::StateReady);
      return State();
    case EVENT_ENTRY:
    case EVENT_EXIT:
      return State();
    case EVENT_TICK:
      // Being chased overrides the player's own plans. Outcome 4 is noted before the transition,
      // so the exit code of a chase sees it and does not bar the target. StateEscape is not a
      // child of this state, so the test does not repeat there.
      if (m_nPursuerCount > 0) {
        if (m_uFlags & (kEngaged | kChase)) m_nChaseOutcome = 4;
        Tran(S(&COrv7Obj_DfmPlayer::StateEscape), 0);
      }
      return State();
    default:
      return TopState();
  }
}

State COrv7Obj_DfmPlayer::StateReady(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateActive);
  switch (e) {
    case EVENT_ENTRY:
      m_bEntryByButton = 0;
      m_nAttackCount = 0;
      // Entry and exit share the cleanup below, so no hold time, window or request survives in
      // either direction.
      [[fallthrough]];
    case EVENT_EXIT:
      ResetReadyFields();
      m_uFlags &= ~(kEntryRequest | kAsmRequest);
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  m_entryCooldown.Update(m_fFrameTime);
  // Online, the wingman-support detection runs while the player is ready.
  if (COrv7PlayMode::IsOnline()) m_online.UpdateSupport();
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  const COrv7Obj_Dfm* td = t ? t->GetDfm() : nullptr;
  // A new target, or one that is itself engaged, attacking or maneuvering, starts the entry from
  // zero and withdraws the online request. m_pEntryTarget serves for this comparison and as a HUD
  // flag; it is not followed.
  if (!t || t != m_pEntryTarget || !td || (td->m_uFlags & (kEngaged | kAttack | kManeuver))) {
    m_fEntryHold = m_fEntryRangeTime = 0.0f;
    m_entryWindow.Start(0.0f, 0);
    m_pEntryTarget = t;
    const int32_t nSlot0 = 0;
    m_online.ClearRequest(&nSlot0);
  }
  UpdateEntry(m_fFrameTime);
  m_asm.UpdateReadiness(m_fFrameTime);
  const int32_t nSlot0 = 0;
  // Offline targets need no permission; against another player or a bot online, the request has to
  // be accepted first.
  const bool permit = !IsOnlineEntry(t) || m_online.IsAccepted(&nSlot0);
  bool pressed = m_entryButton.m_bAccepted && PlayerDfmInputEnabled();
  COrv7ObjBase* pPlayer = PlayerClass(m_pPlayer);
  if (t && t->HasState(kTargetEnterAlways) && pPlayer && !Readings().IsAutoControlActive(pPlayer)) {
    pressed = true;
  }
  if (m_uFlags & kEntryRequest) {
    // The request works as one button press and is used up here, whether or not the entry then
    // succeeds.
    m_uFlags &= ~kEntryRequest;
    pressed = true;
  }
  const bool bAutoIdle = !m_autoMove.IsBusy();
  // A granted support start waits as the online part's pending support entry.
  const bool bSupportEntry = m_online.m_nActiveSupport >= 0;
  // An entry comes either from a completed hold with permission or from a press inside the open
  // window. Both need a target and an idle auto-move. A support entry skips these conditions.
  if (((((IsEntryReady() && permit) || (m_entryWindow.IsRunning() && pressed)) && bAutoIdle) && t) || bSupportEntry) {
    if (m_entryWindow.IsRunning() && pressed) m_bEntryByButton = 1;
    m_hStartTarget.Set(t);
    if (bSupportEntry) {
      // The support record's other aircraft becomes the target the approach starts on.
      COrv7ObjBase* pSupport = m_online.ResolveSupportEntry();
      m_hStartTarget.Set(pSupport);
      // If the support's aircraft cannot be found, the player stays in the ready state.
      if (!pSupport) return parent;
    }
    Tran(S(&COrv7Obj_DfmPlayer::StateApproach), 0);
    return parent;
  }
  // Reached only when no approach started in this tick, so a dogfight entry takes precedence over
  // an air strike.
  if (!(m_uFlags & (kEngaged | kChase | kEscape)) && m_asm.CanStart() &&
      (m_asm.IsReady() || (m_uActionMask & (1u << 15)) || (m_uFlags & kAsmRequest))) {
    m_uFlags &= ~kAsmRequest;
    Tran(S(&COrv7Obj_DfmPlayer::StateAirStrike), 0);
  }
  return parent;
}

State COrv7Obj_DfmPlayer::StateApproach(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateActive);
  switch (e) {
    case EVENT_ENTRY: {
      COrv7ObjBase* t = m_hStartTarget.Get();
      // The approach ends at the start part's chase distance behind the target (a special start
      // has no distance of its own here).
      const int32_t value =
          t && (m_uFlags & 0x1C000u) == 0 ? static_cast<int32_t>(m_start.GetChaseDistance()) : 0;
      int32_t flag = 1;
      m_fEntryBlend = 0.0f;
      if (t) {
        if (IsInCone(t, m_pOwner, 135.0f)) {
          m_fEntryBlend = 1.0f;
          flag = 0;
        } else {
          // The auto-move part's time estimate is not built: the blend-in is taken.
          m_fEntryBlend = 1.0f;
          flag = 0;
        }
      }
      // The entry progress is used up here; m_bEntryByButton is not part of this reset, and
      // BeginDfm still needs it below.
      ResetReadyFields();
      BeginDfm(m_fFrameTime, value, m_bEntryByButton, flag);
      m_followSupport.SetApproachFlag(flag != 0 || (m_uFlags & 0x1C000u) != 0);
      // The support start (placed by BeginDfm) is used up.
      m_online.m_nActiveSupport = -1;
      return State();
    }
    case EVENT_EXIT:
      EndDfm();
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // The approach is tied to the target it began with. If that target changes or is lost, or
  // auto-move reports state 2, the player goes back to ready and a pending reversal is dropped.
  // State 1 leads on to the chase.
  if (!m_hStartTarget.RefersTo(t) || !t || m_autoMove.GetState() == 2) {
    m_uFlags &= ~kReversalPending;
    Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
    m_followSupport.SetApproachFlag(false);
  } else if (m_autoMove.GetState() == 1) {
    Tran(S(&COrv7Obj_DfmPlayer::StateChase), 0);
  }
  return parent;
}

State COrv7Obj_DfmPlayer::StateChase(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateActive);
  COrv7ObjBase* pPlayer = PlayerClass(m_pPlayer);
  switch (e) {
    case EVENT_ENTRY: {
      BeginChase();
      m_circle.Restart();
      // The delay reached by auto-move is handed over, so the distance control starts from where
      // the approach ended.
      m_distChange.Start(m_autoMove.GetDelay());
      COrv7ObjBase* t = m_hChaseTarget.Get();
      m_replayBlend.Start(m_fEntryBlend, 0.0f, GetDfmTuning(t).Get(kTargetBlendValue));
      m_fAngleError = 0.0f;
      m_hNextTarget = COrv7ObjHandle();
      m_vSpare[0] = 0.0f;
      m_chaseDelay.Start(V(kVChaseDelay), 1);
      if (pPlayer) ObjWorld().GetPlayerLockon(pPlayer)->SetSeekersHold(true);
      COrv7MissionEventSink::Get().OnPlayerChaseEnter(m_pOwner);
      // Start has to read the pending reversal before the next line clears it.
      m_followSupport.Start((m_uFlags & kReversalPending) != 0);
      m_uFlags &= ~kReversalPending;
      m_fSkillTimer = 0.0f;
      {
        const int32_t nSlot0 = 0;
        m_online.ClearRequest(&nSlot0);
        m_online.ClearAnswer(&nSlot0);
      }
      m_asm.Reset();
      // Sorts the chased object by who flies it: 0 none, 3 the player, 4 another player, 5 a bot,
      // 1 anything else. The first test that fits decides.
      m_nChasedKind = !t ? 0 : t->IsPlayer() ? 3 : t->IsOtherPlayer() ? 4 : t->IsBot() ? 5 : 1;
      return State();
    }
    case EVENT_EXIT:
      // Must come before EndChase and before the outcome is set to 0 further down, since it reads
      // both the chase target and the outcome.
      BlockChaseTarget();
      // The next target can go now: a switch has already copied it to m_hStartTarget before the
      // transition.
      m_hNextTarget = COrv7ObjHandle();
      m_vSpare[0] = 0.0f;
      m_fEntryBlend = 1.0f;
      EndChase();
      COrv7MissionEventSink::Get().OnPlayerDfmLeave(m_pOwner);
      if (pPlayer) ObjWorld().GetPlayerLockon(pPlayer)->SetSeekersHold(false);
      m_uFlags &= ~(kBreakOff | kSkillAction);
      m_fSkillTimer = 0.0f;
      m_nChaseOutcome = 0;
      m_bLevel20Hit = 0;
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  const float dt = m_fFrameTime;
  m_vSpare[0] += dt;
  UpdateChaseAngle(dt);
  COrv7SkillManager& sk = COrv7SkillManager::Get();
  if (sk.CheckEffect(kSkillAttack)) {
    m_fSkillTimer += dt;
    // Once the skill's waiting time is over, this flag stands in for a press of the attack button.
    if (m_fSkillTimer >= sk.GetEffectValue()) m_uFlags |= kSkillAction;
  }
  const bool bAttacking = (m_uFlags & kAttack) != 0;
  if (m_attackButton.m_bAccepted || (m_uFlags & kSkillAction)) {
    // Cleared even when no attack is possible right now; the skill sets it again on the next tick
    // while its time is up.
    m_uFlags &= ~kSkillAction;
    if (!bAttacking && CanEnterDfm() && !(m_uFlags & kLockedAttack)) {
      m_uFlags |= kLockedAttack;
      COrv7MissionEventSink::Get().OnAttackReady(m_pOwner);
    }
  } else if ((m_uActionMask & (1u << 16)) && !bAttacking && CanEnterDfm() && !(m_uFlags & kBreakOff)) {
    m_uFlags |= kBreakOff;
    COrv7MissionEventSink::Get().OnAttackReady(m_pOwner);
  }
  m_distChange.Step(dt);
  if (bAttacking || !(m_uFlags & kTargetManeuver)) {
    m_nChaseOutcome = GetTargetStatus();
    // Bit 16 has two uses. With the attack window open, the branch above has just set kBreakOff,
    // and CanBreakOff then refuses, so the press does not end the chase. With the window closed it
    // does.
    const bool brk = (m_uActionMask & (1u << 16)) && CanBreakOff();
    if (m_nChaseOutcome != 0 || brk) {
      m_attackWindow.Stop();
      if (m_nChaseOutcome == 0) m_nChaseOutcome = 6;
      // With a next target at hand the player moves straight on through StateReversal, which
      // checks whether a new start is possible; otherwise the chase ends in the ready state.
      if (COrv7ObjBase* n = m_hNextTarget.Get()) {
        ++m_nAttackCount;
        if (pPlayer) ObjWorld().GetPlayerLockon(pPlayer)->SetTarget(n);
        COrv7MissionEventSink::Get().OnTargetSwitch(m_pOwner, m_nAttackCount);
        m_hStartTarget.Set(n);
        Tran(S(&COrv7Obj_DfmPlayer::StateReversal), 0);
      } else {
        Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
      }
    } else if (COrv7ObjBase* t = m_pOwner->GetTarget()) {
      if (COrv7Obj_Dfm* d = t->GetDfm()) d->m_vSpare[1] += dt;
    }
    return parent;
  }
  // Reached when the target is in a maneuver and no attack is running yet. The escape tests above
  // were skipped for this tick.
  Tran(S(&COrv7Obj_DfmPlayer::StateAttack), 0);
  return parent;
}

State COrv7Obj_DfmPlayer::StateAttack(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateChase);
  switch (e) {
    case EVENT_ENTRY:
      BeginAttack();
      return State();
    case EVENT_EXIT: {
      // The value is copied first, because EndAttack takes it by pointer and may work on the
      // counter itself.
      const int32_t keep = m_attackCounter.m_bTurned;
      EndAttack(&keep);
      return State();
    }
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  if ((m_uFlags & kAttack) && m_attackCounter.m_nPhase == 1 && CanEnterDfm() && m_attackButton.m_bAccepted) {
    // Closing the window makes CanEnterDfm fail from now on, so a second press cannot trigger the
    // same attack again.
    m_attackWindow.Stop();
    m_attackCounter.Lock();
    COrv7MissionEventSink::Get().OnPlayerAttackHit(m_pOwner);
  }
  m_attackCounter.Update(m_fFrameTime, m_pOwner);
  COrv7ObjBase* t = m_hChaseTarget.Get();
  const int32_t s = m_attackCounter.m_nPhase;
  // Phase 5 ends the attack. Against another player it also ends when the window closes, unless
  // phase 2 or 3 is under way. Both endings go to ready and so leave the chase as well.
  if (s == 5 || (t && t->IsOtherPlayer() && s != 2 && s != 3 && !m_attackWindow.IsRunning())) {
    Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
  }
  return State();
}

State COrv7Obj_DfmPlayer::StateReversal(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateActive);
  switch (e) {
    case EVENT_ENTRY:
      m_uFlags |= kReversalState;
      return State();
    case EVENT_EXIT:
      m_uFlags &= ~kReversalState;
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // A stopover of one tick that either starts the next approach or gives up. Auto-move normally
  // has to be idle; under mission rules a pending reversal may start while it is still busy.
  if (t && CanStart(true, false) &&
      ((COrv7PlayMode::IsMissionRules() && (m_uFlags & kReversalPending)) || !m_autoMove.IsBusy())) {
    Tran(S(&COrv7Obj_DfmPlayer::StateApproach), 0);
  } else {
    m_hStartTarget = COrv7ObjHandle();
    m_uFlags &= ~kReversalPending;
    Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
  }
  return State();
}

State COrv7Obj_DfmPlayer::StateAirStrike(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateActive);
  switch (e) {
    case EVENT_ENTRY:
      m_asm.Start();
      return State();
    case EVENT_EXIT:
      m_asm.End();
      if (COrv7ObjBase* p = PlayerClass(m_pPlayer)) ObjWorld().GetPlayerLockon(p)->ResetSeekers(-1, true);
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  if (m_asm.m_uFlags & COrv7Obj_Asm::kEnded) Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
  // Passing the tick on lets StateActive break off the air strike when a pursuer appears.
  return parent;
}

State COrv7Obj_DfmPlayer::StateEscape(int32_t e, int32_t) {
  switch (e) {
    case EVENT_ENTRY:
      for (float& f : m_fThreat) f = 0.0f;
      BeginEscape();
      m_fSkillTimer = 0.0f;
      m_asm.Reset();
      m_nManeuverCount = 0;
      return State();
    case EVENT_EXIT:
      COrv7MissionEventSink::Get().OnPlayerDfmLeave(m_pOwner);
      for (float& f : m_fThreat) f = 0.0f;
      m_uFlags &= ~kSkillAction;
      EndEscape();
      m_fSkillTimer = 0.0f;
      return State();
    case EVENT_TICK:
      break;
    default:
      return TopState();
  }
  // Runs before HasTargetInRange, which bases its radius on these times.
  UpdateThreat();
  if (IsFree()) {
    Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
    return State();
  }
  const COrv7ObjBase* p = PlayerClass(m_pPlayer);
  if (!(m_uFlags & kManeuver) && HasTargetInRange() && p && !(Readings().GetInputLock(p) & kInputLockManeuver)) {
    COrv7SkillManager& sk = COrv7SkillManager::Get();
    // The skill counts as a press in this same tick, so the reversal starts as soon as a pursuer
    // is in range.
    if (sk.CheckEffect(kSkillReversal)) m_uFlags |= kSkillAction;
    if (m_reversalButton.m_bAccepted || (m_uFlags & kSkillAction)) {
      m_uFlags &= ~kSkillAction;
      // The kind is fixed before the transition because the entry of StateManeuver passes it to
      // BeginManeuver.
      m_nManeuverKind = SelectManeuverKind();
      ++m_nManeuverCount;
      Tran(S(&COrv7Obj_DfmPlayer::StateManeuver), 0);
    }
  }
  return State();
}

State COrv7Obj_DfmPlayer::StateManeuver(int32_t e, int32_t) {
  const State parent = S(&COrv7Obj_DfmPlayer::StateEscape);
  switch (e) {
    case EVENT_ENTRY:
      m_fEntryHold = 0.0f;
      // Cleared at the start, so that after the maneuver only a target set while it was running
      // can lead to a counter-chase.
      m_hCircleTarget = COrv7ObjHandle();
      BeginManeuver(m_nManeuverKind, nullptr);
      return State();
    case EVENT_EXIT:
      EndManeuver();
      return State();
    case EVENT_TICK:
      break;
    default:
      return parent;
  }
  // While the maneuver plays, the tick ends here and StateEscape does not advance the threat
  // times.
  if (m_maneuver.IsPlaying()) return State();
  // Pursuers that are still there mean the reversal did not shake them off, and the escape goes
  // on.
  if (m_nPursuerCount > 0) {
    if (COrv7CameraGameDirector* d = COrv7CameraGameDirector::GetInstance()) d->RaiseEvent(4);
    Tran(S(&COrv7Obj_DfmPlayer::StateEscape), 0);
    return parent;
  }
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (t && m_hCircleTarget.RefersTo(t) && CanStart(true, false)) {
    // Set before the transition: StateReversal tests the flag, and the entry of StateChase finally
    // consumes it.
    m_uFlags |= kReversalPending;
    m_hStartTarget.Set(t);
    Tran(S(&COrv7Obj_DfmPlayer::StateReversal), 0);
  } else {
    Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
  }
  return State();
}

State COrv7Obj_DfmPlayer::StateTailSpin(int32_t e, int32_t) {
  switch (e) {
    case EVENT_ENTRY:
      m_uFlags |= kTailSpin;
      return State();
    case EVENT_EXIT:
      m_uFlags &= ~kTailSpin;
      return State();
    case EVENT_TICK:
      // The spin ends by itself once the part has finished. As the state does not lie under
      // StateActive, a pursuer does not interrupt it.
      if (m_tailSpin.m_nState == COrv7Obj_TailSpin::kFinished) Tran(S(&COrv7Obj_DfmPlayer::StateReady), 0);
      return State();
    default:
      return TopState();
  }
}

}  // namespace ORV
