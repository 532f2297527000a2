/*
 * Runs an air strike as a small state machine held in m_uFlags. UpdateReadiness charges up while
 * the target and the nose direction fit, Start picks a free run, a pending request or a container
 * run, and Update then steps the entry blend, the follow phase and the end. BuildGroup turns the
 * chosen path into keys in m_group, which m_tube follows; the resulting pose and speed are copied
 * to m_vPosition, m_vRotation and m_fSpeed. End is the common way out: it reports to the mission
 * events and clears the run's flags and path, so it has to come last.
 */
#include "game/flight/ObjAsm.h"

#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionAsmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kDegree = 0.017453292f;
constexpr float kCruise = 166.66667f;
constexpr uint32_t kAsmPermission = 0x2;
constexpr int32_t kSkillPostRange = 24;
constexpr int32_t kSkillFreeRun = 55;

enum : int32_t {
  kPosPostDistance = 1,
  kPosPostAngle = 2,
  kPosFreeCharge = 3,
  kPosStrikeRadius = 4,
  kPosStrikeAngle = 5,
  kPosEntryTime = 6,
  kPosReadyRadius = 7,
  kPosIdleTime = 8,
  kPosLookAhead = 9,
  kPosFreeHeight = 10,
  kPosHoldFloor = 11,
  kPosHoldDecay = 13,
  kPosHoldRange = 14,
};

zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A tiny vector comes back unscaled to avoid dividing by almost nothing, so the result can be
// shorter than 1.
zylib::Vector4 Unit(const zylib::Vector4& v) {
  if (std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny) return {v.x, v.y, v.z, 0.0f};
  const float l = std::sqrt(Dot(v, v));
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}

// Pitch comes from the height of the forward row, yaw from its x and z, roll from the heights of
// the other two rows. For a forward row of (0, 1, 0) pitch is -pi/2, and yaw and roll fall back to
// 0 because both of their inputs vanish.
zylib::Vector4 AnglesOf(const zylib::Matrix34& m) {
  const auto at = [](float y, float x) {
    return std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x);
  };
  const zylib::Vector4* r = m.row;
  // Rounding can push the value slightly past 1, where asin would return NaN.
  const float s = r[2].y < -1.0f ? -1.0f : (r[2].y > 1.0f ? 1.0f : r[2].y);
  return {-std::asin(s), at(r[2].x, r[2].z), at(r[0].y, r[1].y), 0.0f};
}

zylib::Vector4 EulerOf(const zylib::Vector4& direction) {
  zylib::EulerAngles e{};
  zylib::DirectionToEuler(&e, direction);
  return {e.pitch, e.yaw, e.roll, 0.0f};
}

COrv7ObjBase* Plane(COrv7ObjBase* p) { return PlayerPlaneByKind(p); }
const IOrv7PlayerPlaneReadings& Readings() { return ObjWorld().GetPlayerPlaneReadings(); }

// The object when it is an ASM container (kind 12), else null.
COrv7ObjBase* AsmContainer(COrv7ObjBase* p) { return p && p->GetKind() == kObjKindAsmContainer ? p : nullptr; }

}  // namespace

// A position outside the table reads as 0 instead of reaching past its end.
float COrv7Obj_Asm::Tuning(int32_t nPosition) {
  return nPosition >= 0 && nPosition < static_cast<int32_t>(kAsmTableFloats) ? GetAsmTable()[nPosition] : 0.0f;
}

// The size of the free path and the two free keys are set here because Reset leaves them alone.
COrv7Obj_Asm::COrv7Obj_Asm() {
  Reset();
  m_freeKeyA = COrv7FlightPathGroup::SKey();
  m_freeKeyB = COrv7FlightPathGroup::SKey();
  m_freePath.m_fWidth = 1000.0f;
  m_freePath.m_fUpper = 500.0f;
  m_freePath.m_fLower = 500.0f;
}

// The tube and the gear spin are given the owner too, so the three have to change together. Reset
// keeps m_pOwner.
void COrv7Obj_Asm::SetOwner(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  m_tube.SetAircraft(pOwner);
  m_gearSpin.Bind(pOwner);
}

// Drops a run without raising an event itself and without setting kEnded, unlike End.
void COrv7Obj_Asm::Reset() {
  // Writes x, y and z but not w, so positions keep the w they had.
  for (zylib::Vector4* v : {&m_vPosition, &m_vRotation, &m_vStartPos, &m_vStartRot}) v->x = v->y = v->z = 0.0f;
  m_uFlags = 0;
  m_fCharge = m_fIdle = m_fEnterSpeed = 0.0f;
  m_enterTimer.Start(Tuning(kPosEntryTime), 1);
  m_pPath = nullptr;
  m_nEntry = 0;
  m_tube.Reset();
  m_fSpeed = kCruise;
  m_fHoldValue = Tuning(kPosHoldFloor);
  m_hTarget = COrv7ObjHandle();
  m_bPending = 0;
  m_pPendingPath = nullptr;
  m_nPendingEntry = 0;
  m_fPendingParam = 0.0f;
  for (int32_t i = 0; i < 4; ++i) m_pendingStart[i] = m_pendingEnd[i] = zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  m_gearSpin.Reset();
  m_bBusy = 0;
}

bool COrv7Obj_Asm::HasAsmPermission() const {
  const COrv7ObjBase* p = Plane(m_pOwner);
  return p && (Readings().GetRoleWord(p) & kAsmPermission) != 0;
}

// A pending request passes at once, even during a run; StartPending tests for a running strike and
// for permission itself. A post needs any charge above 0, a free run a minimum: with a minimum of
// 1, a charge of 0.5 starts at a post but not a free run.
bool COrv7Obj_Asm::CanStart() {
  if (m_bPending) return true;
  if (IsRunActive()) return false;
  if (m_fCharge <= 0.0f) return false;
  return (m_uFlags & kReadyPost) != 0 || ((m_uFlags & kReadyFree) != 0 && m_fCharge >= Tuning(kPosFreeCharge));
}

void COrv7Obj_Asm::ClearReadiness() {
  m_uFlags &= ~(kReadyPost | kReadyFree | kEnded);
  m_fCharge = 0.0f;
}

// Compares squared distances first, then the angle between the owner's nose and the direction to
// the aircraft. bStarted changes the radius, not the angle.
bool COrv7Obj_Asm::IsInStrikeCone(COrv7ObjBase* pAircraft, bool bStarted) const {
  if (!pAircraft || !m_pOwner) return false;
  const float r = Tuning(bStarted ? kPosStrikeRadius : kPosReadyRadius);
  const zylib::Vector4 rel = Sub(pAircraft->GetPosition(), m_pOwner->GetPosition());
  if (Dot(rel, rel) > r * r) return false;
  return zylib::CalcVectorAngle(m_pOwner->m_current.m_mtxRotation.row[2], rel) <= Tuning(kPosStrikeAngle) * kDegree;
}

bool COrv7Obj_Asm::AnyEnemyInStrikeCone() const {
  const COrv7ObjManager* pObjects = CurrentObjManager();
  if (!pObjects || !m_pOwner) return false;
  const float h = Tuning(kPosStrikeRadius);
  const zylib::Vector4& o = m_pOwner->GetPosition();
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
    COrv7ObjBase* p = pObjects->GetObj(i);
    if (!p || p == m_pOwner || !p->HasState(COrv7ObjBase::kActive)) continue;
    const zylib::Vector4& q = p->GetPosition();
    // A cheap box test on x and z drops far objects before the costlier checks; height is left to
    // the distance test in IsInStrikeCone.
    if (std::fabs(q.x - o.x) > h || std::fabs(q.z - o.z) > h) continue;
    if (p->m_life.IsDead() || (p->m_attribute.m_uFlags & 0x2u) == 0) continue;
    if (p->m_nSide == m_pOwner->m_nSide || !p->CanLockOn(nullptr)) continue;
    if (!COrv7PlayMode::IsMissionRules() && !p->IsLockable()) continue;
    if (IsInStrikeCone(p, false)) return true;
  }
  return false;
}

// Gives a position but no rotation, and leaves the output untouched when the path, the entry or
// its keys are missing.
bool COrv7Obj_Asm::EntryPose(zylib::Vector4* pPosition) const {
  const ::COrv7AsmPath::Entry* e = m_pPath ? m_pPath->GetEntry(m_nEntry) : nullptr;
  if (!e || e->keys.empty()) return false;
  *pPosition = e->keys.front();
  return true;
}

bool COrv7Obj_Asm::IsCurrentEntryPost() const {
  const ::COrv7AsmPath::Entry* e = m_pPath ? m_pPath->GetEntry(m_nEntry) : nullptr;
  return e && (e->uFlags & kPostEntryFlag) != 0;
}

// The charge is the unbroken time spent in a ready position. A call that finds neither kind of
// readiness falls through to the last lines and sets it back to 0, while automatic control returns
// early and leaves it as it is.
void COrv7Obj_Asm::UpdateReadiness(float dt) {
  m_uFlags &= ~kTargetAtPost;
  COrv7ObjBase* pPlane = Plane(m_pOwner);
  if (!m_pOwner || (pPlane && Readings().IsAutoControlActive(pPlane))) return;
  COrv7ObjBase* t = m_pOwner->GetTarget();
  // Charge gathered on one target must not count for another, so a change of target drops it
  // together with the readiness flags.
  if (!m_hTarget.RefersTo(t)) {
    m_uFlags &= ~(kEnded | kReadyPost | kReadyFree);
    m_fCharge = 0.0f;
  }
  m_hTarget.Set(t);
  if (!t) return;
  if (COrv7ObjBase* c = AsmContainer(t)) {
    ::COrv7AsmPath* pPath = nullptr;
    int32_t nEntry = 0;
    if (ObjWorld().GetAsmContainerPath(c, &pPath, &nEntry)) {
      const ::COrv7AsmPath::Entry* e = pPath->GetEntry(nEntry);
      if (e && (e->uFlags & kPostEntryFlag)) m_uFlags |= kTargetAtPost;
      // An entry with the post flag needs no permission; any other entry does.
      if (e && !e->keys.empty() && ((m_uFlags & kTargetAtPost) || HasAsmPermission())) {
        const zylib::Vector4 rel = Sub(e->keys.front(), m_pOwner->GetPosition());
        float s = 1.0f;
        COrv7SkillManager& sk = COrv7SkillManager::Get();
        if (m_pOwner->IsPlayer() && sk.CheckEffect(kSkillPostRange)) s = sk.GetEffectValue();
        const float d = Tuning(kPosPostDistance);
        // The skill value scales the squared distance, so a value of 1.44 lengthens the range by a
        // factor of 1.2, not 1.44.
        if (Dot(rel, rel) <= d * d * s &&
            zylib::CalcVectorAngle(rel, m_pOwner->m_current.m_mtxRotation.row[2]) <= Tuning(kPosPostAngle) * kDegree) {
          m_uFlags |= kReadyPost;
          m_fCharge += dt;
          return;
        }
      }
    }
  } else if ((t->m_attribute.m_uFlags & 0x2u) && HasAsmPermission() && !COrv7PlayMode::IsMissionRules() &&
             COrv7SkillManager::Get().CheckEffect(kSkillFreeRun)) {
    if (IsInStrikeCone(t, true)) {
      m_uFlags |= kReadyFree;
      m_fCharge += dt;
      return;
    }
  }
  m_uFlags &= ~(kEnded | kReadyPost | kReadyFree);
  m_fCharge = 0.0f;
}

// Lays a straight path along the owner's horizontal heading, from one speed-length behind it to
// the look-ahead distance in front. With speed 200 and look-ahead 4, the keys lie 200 behind and
// 800 ahead, and their parameters 0 and 5 match the 1000 units between them. Both ends take their
// height from the ground below them, so the path slopes with the terrain.
void COrv7Obj_Asm::PlanFreePath() {
  if (!m_pOwner) return;
  const float d = m_pOwner->GetMoveSpeed();
  const zylib::Vector4& f = m_pOwner->m_current.m_mtxRotation.row[2];
  const zylib::Vector4 h = Unit({f.x, 0.0f, f.z, 0.0f});
  const zylib::Vector4& o = m_pOwner->GetPosition();
  zylib::Vector4 a = {o.x - h.x * d, 0.0f, o.z - h.z * d, 1.0f};
  const float look = Tuning(kPosLookAhead);
  zylib::Vector4 b = {o.x + h.x * d * look, 0.0f, o.z + h.z * d * look, 1.0f};
  a.y = COrv7ObjBase::GetGroundHeight(a) + Tuning(kPosFreeHeight);
  b.y = COrv7ObjBase::GetGroundHeight(b) + Tuning(kPosFreeHeight);
  const zylib::Vector4& vel = m_pOwner->m_vVelocity;
  const float speed = std::sqrt(Dot(vel, vel));
  const zylib::Vector4 u = Unit(Sub(b, a));
  const zylib::Vector4 v = {u.x * speed, u.y * speed, u.z * speed, 0.0f};
  m_freeKeyA.vPosition = a;
  m_freeKeyB.vPosition = b;
  m_freeKeyA.vRotation = m_freeKeyB.vRotation = EulerOf(v);
  m_freeKeyA.vDirection = m_freeKeyB.vDirection = u;
  m_freeKeyA.fParam = 0.0f;
  m_freeKeyB.fParam = look + 1.0f;
  // Update replans on each free-run step, so the group has to be refilled with the moved keys.
  // When another path is set, its group must stay as it is.
  if (m_pPath == &m_freePath) {
    m_group.Clear();
    m_group.AddKey(m_freeKeyA);
    m_group.AddKey(m_freeKeyB);
    m_group.m_fWidth = m_freePath.m_fWidth;
    m_group.m_fUpper = m_freePath.m_fUpper;
    m_group.m_fLower = m_freePath.m_fLower;
  }
}

void COrv7Obj_Asm::BuildGroup(float fParam) {
  m_group.Clear();
  m_group.Build(m_pPath, m_nEntry, fParam);
  if (!m_pPath) return;
  m_group.m_fWidth = m_pPath->GetWidth();
  m_group.m_fUpper = m_pPath->GetUpperHalfHeight();
  m_group.m_fLower = m_pPath->GetLowerHalfHeight();
  if (m_pPath == &m_freePath) {
    m_group.AddKey(m_freeKeyA);
    m_group.AddKey(m_freeKeyB);
    return;
  }
  // The keys of the entries from the start entry on, each pointing at the next.
  std::vector<zylib::Vector4> pts;
  // Earlier entries are left out, so joining at entry 2 gives a group that begins with the first
  // key of entry 2.
  for (int32_t e = m_nEntry; e < m_pPath->GetEntryCount(); ++e) {
    for (const zylib::Vector4& k : m_pPath->GetEntry(e)->keys) pts.push_back(k);
  }
  zylib::Vector4 dir = {0.0f, 0.0f, 1.0f, 0.0f};
  for (size_t i = 0; i < pts.size(); ++i) {
    // The last key has no successor and keeps the direction before it. Points (0,0,0), (0,0,100)
    // and (100,0,100) get the directions +z, +x and +x and the parameters 0, 1 and 2; a single
    // point gets +z.
    if (i + 1 < pts.size()) dir = Unit(Sub(pts[i + 1], pts[i]));
    COrv7FlightPathGroup::SKey k;
    k.vPosition = {pts[i].x, pts[i].y, pts[i].z, 1.0f};
    k.vDirection = dir;
    k.vRotation = EulerOf(dir);
    k.fParam = static_cast<float>(i);
    m_group.AddKey(k);
  }
}

void COrv7Obj_Asm::RereadPathState() {
  if (!m_pPath || m_pPath == &m_freePath) return;
  m_group.Clear();
  m_pPath->RebuildActiveLegs();
  // The courses linked from this one (each first leg names the next), each once.
  if (const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance()) {
    const ::COrv7AsmPath* pAt = m_pPath;
    // The count bounds the walk. A chain A, B, C, B does not return to A, so the break below would
    // not catch it.
    for (int32_t n = 0; n < COrv7FlightPathDataBase::kMaxAsmPaths; ++n) {
      const COrv7FlightPath* pFirst = pAt->GetLeg(0);
      ::COrv7AsmPath* pNext = pFirst && pFirst->m_nLinkGroupId != 0 ? pDb->FindAsmPath(pFirst->m_nLinkGroupId) : nullptr;
      if (!pNext || pNext == m_pPath || pNext == pAt) break;
      pNext->RebuildActiveLegs();
      pAt = pNext;
    }
  }
  BuildGroup(m_group.m_fParam);
}

namespace {
// The hook is a plain function without an instance, so the player's part is looked up at each call
// and no pointer to it is kept. Without a player or its DFM player component nothing happens.
void RereadPlayerPathState() {
  COrv7ObjManager* pObjects = CurrentObjManager();
  COrv7ObjBase* pPlayer = PlayerByKind(pObjects ? pObjects->GetPlayerObj() : nullptr);
  if (COrv7Obj_DfmPlayer* pDfm = pPlayer ? Readings().GetDfmPlayer(pPlayer) : nullptr) pDfm->m_asm.RereadPathState();
}
}  // namespace

void COrv7Obj_Asm::InstallPathStateHook(bool bOn) {
  COrv7FlightPathDataBase::SetAsmStateHook(bOn ? &RereadPlayerPathState : nullptr);
}

// Sets the path and its group but no run flag, so it does not start a run by itself.
void COrv7Obj_Asm::SetPath(::COrv7AsmPath* pPath) {
  m_pPath = pPath;
  m_nEntry = 0;
  BuildGroup(0.0f);
}

// Copies four vectors from each array, so a non-null array must hold four; a null one gives zeros.
// Elements 0 and 1 serve as position and rotation of the entry blend. The path is kept as a
// pointer and has to outlive the request and its run.
void COrv7Obj_Asm::SetPendingRequest(int32_t bFlag, ::COrv7AsmPath* pPath, int32_t nEntry, float fParam,
                                     const zylib::Vector4* pStart, const zylib::Vector4* pEnd) {
  m_bPending = bFlag;
  m_pPendingPath = pPath;
  m_nPendingEntry = nEntry;
  m_fPendingParam = fParam;
  for (int32_t i = 0; i < 4; ++i) {
    m_pendingStart[i] = pStart ? pStart[i] : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    m_pendingEnd[i] = pEnd ? pEnd[i] : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  }
}

// Expects the path, the entry and the run flags to be set already, since it reads kPending and the
// entry's post flag.
void COrv7Obj_Asm::BeginEntry() {
  m_uFlags |= kEntering;
  m_enterTimer.Start(Tuning(kPosEntryTime), 1);
  if (m_uFlags & kPending) {
    m_vStartPos = m_pendingStart[0];
    m_vStartRot = m_pendingStart[1];
    if (m_pOwner) {
      // The requested start can be far from the aircraft, so both the current and the next
      // position are moved there before the blend.
      m_pOwner->m_current.m_vPosition = m_vStartPos;
      m_pOwner->m_next.m_vPosition = m_vStartPos;
    }
  } else if (m_pOwner) {
    m_vStartPos = m_pOwner->m_next.m_vPosition;
    m_vStartRot = AnglesOf(m_pOwner->m_next.m_mtxRotation);
  }
  m_fEnterSpeed = kCruise;
  if (IsCurrentEntryPost()) m_uFlags |= kEntryAtPost;
  m_vPosition = m_vStartPos;
  m_vRotation = m_vStartRot;
  m_fSpeed = m_fEnterSpeed;
  COrv7MissionAsmEvent::Get().OnAsmEntry(m_pOwner, (m_uFlags & kPending) != 0);
}

void COrv7Obj_Asm::StepEntry() {
  if (!m_pPath) return;
  // The rotation is preset because EntryPose, the fallback for a missing first key, supplies a
  // position only.
  zylib::Vector4 goalPos, goalRot = m_vStartRot;
  if (m_uFlags & kPending) {
    goalPos = m_pendingEnd[0];
    goalRot = m_pendingEnd[1];
  } else {
    zylib::Vector4 d;
    if (!m_group.GetKey(0, &goalPos, &goalRot, &d) && !EntryPose(&goalPos)) return;
  }
  const float dur = m_enterTimer.GetStartTime();
  // The timer counts down, so with a duration of 2 and 0.5 left the blend stands at 0.75. A
  // duration of 0 goes straight to the goal.
  const float k = dur > 0.0f ? 1.0f - m_enterTimer.GetTime() / dur : 1.0f;
  m_vPosition = {m_vStartPos.x + (goalPos.x - m_vStartPos.x) * k, m_vStartPos.y + (goalPos.y - m_vStartPos.y) * k,
                 m_vStartPos.z + (goalPos.z - m_vStartPos.z) * k, 1.0f};
  zylib::EulerAngles e{};
  zylib::InterpolateEuler(&e, {m_vStartRot.x, m_vStartRot.y, m_vStartRot.z}, {goalRot.x, goalRot.y, goalRot.z}, k);
  m_vRotation = {e.pitch, e.yaw, e.roll, 0.0f};
  m_fSpeed = m_fEnterSpeed;
}

void COrv7Obj_Asm::BeginFollow() {
  m_uFlags |= kFollowing;
  const bool bCopy = (m_uFlags & kPending) == 0;
  m_tube.Begin(&m_group, (m_uFlags & kContainerRun) != 0, bCopy);
  // A pending run hands its blended pose to the tube, while a container run takes over the pose
  // the tube begins with. A free run does neither and gets its first pose from StepFollow.
  if (!bCopy) {
    m_tube.m_vPosition = m_vPosition;
    m_tube.m_vRotation = m_vRotation;
  } else if (m_uFlags & kContainerRun) {
    m_vPosition = m_tube.m_vPosition;
    m_vRotation = m_tube.m_vRotation;
    m_fSpeed = m_tube.m_fSpeed;
  }
  COrv7MissionAsmEvent& ev = COrv7MissionAsmEvent::Get();
  if (m_uFlags & kFreeRun) {
    ev.OnFreeAsmStart(m_pOwner);
  } else {
    ev.OnAsmStart(m_pOwner, m_pPath);
  }
  if (IsCurrentEntryPost()) {
    ev.RaiseEvent(14);
    m_gearSpin.Arm();
  }
  m_bBusy = 1;
}

void COrv7Obj_Asm::StepFollow(float dt) {
  m_tube.Update(dt);
  m_vPosition = m_tube.m_vPosition;
  m_vRotation = m_tube.m_vRotation;
  m_fSpeed = m_tube.m_fSpeed;
  const float floor = Tuning(kPosHoldFloor);
  // The value falls with time and is kept between the floor and the floor plus the range. With
  // floor 5, range 10, decay 2 and dt 0.5, a value of 20 drops to 19 and is then cut to 15.
  m_fHoldValue -= Tuning(kPosHoldDecay) * dt;
  if (m_fHoldValue < floor) m_fHoldValue = floor;
  if (m_fHoldValue > floor + Tuning(kPosHoldRange)) m_fHoldValue = floor + Tuning(kPosHoldRange);
}

// A refusal leaves the request stored, so a later Start can try it again.
void COrv7Obj_Asm::StartPending() {
  if (!m_pPendingPath || m_nPendingEntry < 0 || IsRunActive() || !HasAsmPermission()) return;
  m_fCharge = 0.0f;
  m_pPath = m_pPendingPath;
  m_nEntry = m_nPendingEntry;
  m_uFlags &= ~(kEnded | kReadyPost | kReadyFree);
  m_uFlags |= kPending | kContainerRun;
  BuildGroup(m_fPendingParam);
  BeginEntry();
}

void COrv7Obj_Asm::Start() {
  // This branch does not ask CanStart, so the minimum charge holds only if the caller has checked
  // it.
  if (m_uFlags & kReadyFree) {
    m_fIdle = m_fCharge = 0.0f;
    m_uFlags &= ~(kEnded | kReadyPost | kReadyFree);
    m_uFlags |= kFreeRun;
    // The path must be set before PlanFreePath, which fills the group only for the current path. A
    // free run has no entry blend and goes straight to following.
    m_pPath = &m_freePath;
    m_nEntry = 0;
    PlanFreePath();
    BuildGroup(0.0f);
    BeginFollow();
    return;
  }
  if (m_bPending) {
    StartPending();
    return;
  }
  if (CanStart()) {
    m_fCharge = 0.0f;
    m_uFlags &= ~(kEnded | kReadyPost | kReadyFree);
    // Set before the container is looked up; if the lookup fails, End below clears it again.
    m_uFlags |= kContainerRun;
    ::COrv7AsmPath* pPath = nullptr;
    int32_t nEntry = 0;
    COrv7ObjBase* c = AsmContainer(m_pOwner ? m_pOwner->GetTarget() : nullptr);
    if (c && ObjWorld().GetAsmContainerPath(c, &pPath, &nEntry) && pPath->GetEntry(nEntry)) {
      m_pPath = pPath;
      m_nEntry = nEntry;
      BuildGroup(0.0f);
      BeginEntry();
      return;
    }
  }
  End();
}

// Also closes an entry that finished normally: Update passes 0, End passes 1.
void COrv7Obj_Asm::AbortEntry(int32_t nFlag) {
  m_uFlags &= ~(kEntering | kEntryAtPost);
  m_enterTimer.Start(Tuning(kPosEntryTime), 1);
  COrv7MissionAsmEvent::Get().OnAsmEntryEnd(m_pOwner, m_pPath, &nFlag);
}

void COrv7Obj_Asm::Update(float dt) {
  if (m_uFlags & kEntering) {
    m_enterTimer.Update(dt);
    // The pose is stepped before the timer is tested, so the final blend step is still applied.
    // The first tube step follows on the next call.
    StepEntry();
    if (m_enterTimer.IsRunning()) return;
    AbortEntry(0);
    BeginFollow();
    return;
  }
  if (!(m_uFlags & kFollowing)) return;
  if (m_uFlags & kFreeRun) {
    PlanFreePath();
    StepFollow(dt);
    // One enemy in the cone sets the idle time back to 0, so the run ends after an unbroken
    // stretch without enemies or when the tube reports a result.
    m_fIdle = AnyEnemyInStrikeCone() ? 0.0f : m_fIdle + dt;
    if (m_fIdle < Tuning(kPosIdleTime) && m_tube.m_nResult == 0) return;
    End();
    return;
  }
  m_gearSpin.Update(dt);
  // While the gear spin is active the tube is not stepped, so progress along the path waits.
  if (m_gearSpin.IsSpinning()) {
    m_vPosition = m_gearSpin.m_vPosition;
    m_vRotation = m_gearSpin.m_vAttitude;
    m_fSpeed = m_gearSpin.m_fSpeed;
  } else {
    StepFollow(dt);
  }
  if (m_tube.m_nResult == 0 && !(m_pPath && m_pPath->IsAllFlagged())) return;
  End();
}

// Can be called without a run; then it clears the readiness and sets kEnded. A run stopped during
// its entry reports through AbortEntry but not through OnAsmEnd, because kFollowing is not set
// yet.
void COrv7Obj_Asm::End() {
  COrv7MissionAsmEvent& ev = COrv7MissionAsmEvent::Get();
  if (m_uFlags & kEntering) AbortEntry(1);
  if (m_uFlags & kFollowing) {
    if (m_uFlags & kFreeRun) {
      ev.OnFreeAsmEnd(m_pOwner);
    } else {
      if (IsCurrentEntryPost() && (m_tube.m_nResult == 2 || m_tube.m_nResult == 1)) ev.RaiseEvent(16);
      // The units that list the path: their live objects, the live ones still marked as targets,
      // and all their objects.
      int32_t nAlive = 0, nTargets = 0, nTotal = 0;
      if (m_pPath) m_pPath->CountUnitObjects(&nAlive, &nTargets, &nTotal);
      ev.OnAsmEnd(m_pOwner, nAlive, nTargets, nTotal, m_tube.m_nResult == 1, m_pPath);
    }
    m_uFlags &= ~kFollowing;
    // Comes after the events, so they see the result the tube reached by itself; 0 there means the
    // run was ended from outside the tube.
    if (m_tube.m_nResult == 0) m_tube.Finish(2);
  }
  // Cleared this late because the events and the post check above still read the path.
  m_pPath = nullptr;
  m_fCharge = 0.0f;
  m_uFlags &= ~(kReadyPost | kReadyFree | kContainerRun | kFreeRun | kPending);
  m_uFlags |= kEnded;
  m_bPending = 0;
  m_bBusy = 0;
}

}  // namespace ORV
