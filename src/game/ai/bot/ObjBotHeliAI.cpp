/*
 * Turns the state of the battle into one control record per frame for a bot helicopter. Update
 * clears the record, refreshes aggression, candidates and the incoming missile, picks the mode,
 * runs the timers down, and lets the handler of the current mode write sticks and buttons. A step
 * number shared by all modes says where within a mode the pilot is; entry steps 0 to 6 carry the
 * number of their mode. RequestProbes and FetchProbes run outside Update and hand it obstacle
 * flags, so steering reacts to the results fetched last. Routes live in one path object that
 * planning replaces and FollowPath consumes.
 */
#include "game/ai/bot/ObjBotHeliAI.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/ai/BotAI.h"
#include "game/ai/bot/BotAngles.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMapper.h"

namespace ORV {

namespace {

// Duration bounds (seconds, -1 unlimited) and the successor (-1 none).
struct STimed {
  float fLo, fHi;
  int32_t nNext;
};
// Indexed by mode. Idle lasts exactly one second and then decides again; modes 2 to 4 return to
// the decision after 1 to 2 seconds, so a changed squad order is noticed during a long flight.
// Engage and evade have no limit and are left by their own handlers.
constexpr STimed kModeTable[COrv7ObjBotHeliAI::kModes] = {
    {1.0f, 1.0f, 1}, {-1.0f, -1.0f, -1}, {1.0f, 2.0f, 1}, {1.0f, 2.0f, 1}, {1.0f, 2.0f, 1}, {-1.0f, -1.0f, -1}, {-1.0f, -1.0f, -1},
};
constexpr STimed kUnlimited = {-1.0f, -1.0f, -1};
// Indexed by step. Row 5 is the entry delay of an engagement: up to one second passes before step
// 16, and UpdateEngage holds fire during it. Rows 20 to 22 time a strafe and lead back to 16,
// where the distance is judged anew.
constexpr STimed kStepTable[COrv7ObjBotHeliAI::kSteps] = {
    kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited,  // 0..4
    {0.0f, 1.0f, 16},                                            // 5
    kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited,  // 6..11
    {2.0f, 5.0f, 13},                                            // 12
    kUnlimited,                                                  // 13
    {1.0f, 3.0f, 12}, {1.0f, 3.0f, 12},                          // 14, 15
    kUnlimited,                                                  // 16
    {2.0f, 3.0f, 19}, {1.0f, 3.0f, 16},                          // 17, 18
    kUnlimited,                                                  // 19
    {2.0f, 5.0f, 16}, {2.0f, 5.0f, 16}, {2.0f, 3.0f, 16}, {2.0f, 3.0f, 19},  // 20..23
    kUnlimited, kUnlimited,                                      // 24, 25
};

// A negative lower bound yields -1, which the countdowns in Update skip. Otherwise the draw is
// linear: bounds 2 and 5 with a random 0.5 give 3.5 seconds.
float Draw(const STimed& t) { return t.fLo < 0.0f ? -1.0f : t.fLo + RandomUnit() * (t.fHi - t.fLo); }

constexpr float kPi = 3.14159265f;
constexpr float kOneDegree = 0.017453292f;
constexpr float kThreeDegrees = 0.05235988f;
constexpr float kFiveDegrees = 0.08726646f;
constexpr float kSixtyDegrees = 1.0471976f;
constexpr uint32_t kNeutral = 0x80000000u;
constexpr uint32_t kRoleObjective = 0x20u;
// This mask contains the objective bit 0x20 (0xB0 is 0x80, 0x20 and 0x10), so code that tells the
// two apart has to test the objective first.
constexpr uint32_t kRoleStructure = 0xB0u;
constexpr uint32_t kRoleProtected = 0x540u;
constexpr uint32_t kCombatUnit = 0x8u;  // of the attribute status word
constexpr uint32_t kProbeFlags = 8u;
constexpr uint32_t kHoldFire = 0x2u;   // of the mission control's flag word
constexpr float kScanAhead = 300.0f;
// Both engagement limits are squared metres: entering needs a score under 1000 m squared, leaving
// a distance over 2000 m squared. The gap keeps a target near the edge from being taken and
// dropped in turn.
constexpr float kEngageScore = 1000000.0f;
constexpr float kEngageLeave = 4000000.0f;
constexpr float kDefenderArea = 3000.0f;
constexpr float kLineOfFire = 1000.0f;

// Accepts null, unlike the helpers below it, so it has to stand first in a chain of tests.
bool InPlay(const COrv7ObjBase* p) { return p && p->m_life.IsAlive(); }
bool IsPresent(const COrv7ObjBase* p) { return p->HasState(COrv7ObjBase::kActive); }
uint32_t Role(const COrv7ObjBase* p) { return p->m_attribute.m_uControl; }
uint32_t Side(const COrv7ObjBase* p) { return static_cast<uint32_t>(p->m_nSide); }

zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Horizontal2(const zylib::Vector4& d) { return d.x * d.x + d.z * d.z; }
float Length2(const zylib::Vector4& d) { return d.x * d.x + d.y * d.y + d.z * d.z; }
// Yaw of the forward axis: 0 along +z, growing toward +x. With the nose straight up or down the
// horizontal part vanishes and 0 is returned.
float Heading(const COrv7ObjBase* p) {
  const zylib::Vector4& f = p->m_current.m_mtxRotation.row[2];
  return std::fabs(f.x) < 1.0f / 65536.0f && std::fabs(f.z) < 1.0f / 65536.0f ? 0.0f : std::atan2(f.x, f.z);
}
// Brings an angle into -pi to pi so that turns take the short way: 350 degrees becomes 530, then
// 170 after the modulo, then -10. The added turn handles the negative remainder of fmod; a
// non-finite angle gives 0.
float WrapPi(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a + kPi, 2.0f * kPi);
  if (a < 0.0f) a += 2.0f * kPi;
  return a - kPi;
}
float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }
// A non-negative pick below n (n > 0).
int32_t RandomBelow(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(RandomInt()) % static_cast<uint32_t>(n)); }

// The right and forward axes of the body turned by the aim yaw about its up axis.
void AimAxes(const COrv7ObjBase* p, zylib::Vector4* pRight, zylib::Vector4* pForward) {
  const COrv7ObjBotHeli* pHeli = COrv7ObjBotHeli::Cast(p);
  // An owner that is not a bot helicopter counts as yaw 0 and gets its plain body axes. At a yaw
  // of 90 degrees forward becomes the body's right axis, and right becomes its negated forward
  // axis.
  const float psi = pHeli ? pHeli->m_fAimYaw : 0.0f;
  const float c = std::cos(psi), s = std::sin(psi);
  const zylib::Vector4& r = p->m_current.m_mtxRotation.row[0];
  const zylib::Vector4& f = p->m_current.m_mtxRotation.row[2];
  *pRight = {r.x * c - f.x * s, r.y * c - f.y * s, r.z * c - f.z * s, 0.0f};
  *pForward = {f.x * c + r.x * s, f.y * c + r.y * s, f.z * c + r.z * s, 0.0f};
}

}  // namespace

void COrv7ObjBotHeliAI::Reset() {
  m_pCandidate = m_pEngageCandidate = m_pTarget = nullptr;
  m_pIncoming = nullptr;
  // The mode is set to idle by hand first, because SetMode ignores the current mode and would
  // otherwise skip entering the decision when the pilot is already in it.
  m_nMode = m_nPrevMode = kIdle;
  m_nStep = m_nPrevStep = 0;
  m_fFireCooldown = 0.0f;
  m_fModeTime = m_fStepTime = -1.0f;
  m_apProbes[0] = m_apProbes[1] = m_apProbes[2] = nullptr;
  m_bTerrainHit = m_bObstacleAhead = m_bLineBlocked = 0;
  m_vAvoid = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fAvoidTime = 0.0f;
  m_fAggression = 0.0f;
  m_control = SBotHeliControl();
  SetMode(kDecide);
}

// Unlike SetMode, entering the current step again is allowed and draws a fresh duration.
void COrv7ObjBotHeliAI::SetStep(int32_t nStep) {
  if (nStep < 0 || nStep >= kSteps) return;
  m_nPrevStep = m_nStep;
  m_nStep = nStep;
  m_fStepTime = Draw(kStepTable[nStep]);
}

void COrv7ObjBotHeliAI::SetMode(int32_t nMode) {
  if (nMode == m_nMode || nMode < 0 || nMode >= kModes) return;
  // The mode number doubles as its entry step. This call also saves the interrupted step in
  // m_nPrevStep, from which EnterKeepingStep can resume it.
  SetStep(nMode);
  m_nPrevMode = m_nMode;
  m_nMode = nMode;
  m_fModeTime = Draw(kModeTable[nMode]);
}

void COrv7ObjBotHeliAI::Update(float fDelta) {
  // 1.
  m_control.uPrevButtons = m_control.uButtons;
  // The copy of the buttons above has to precede this clearing, since IsPressed compares both
  // frames. Handlers set only what they want; whatever they leave alone stays neutral.
  m_control.fPitch = m_control.fRoll = m_control.fYaw = m_control.fCollective = m_control.fAimLead = 0.0f;
  m_control.uButtons = 0;
  if (m_fAvoidTime > 0.0f) m_fAvoidTime -= fDelta;
  // 2, 3.
  if (m_pOwner) {
    // Uses the target of the previous frame, as this frame's choice is made further down.
    m_fAggression = COrv7BotAI::GetInstance().GetAggression(m_pOwner, m_pTarget);
    if (BotOnlineRule() == 2) {
      // Under this rule ScanTargets does not run, so a new member is drawn only once the current
      // target is gone, and the decision mode then takes it up.
      if (!InPlay(m_pTarget) || !IsPresent(m_pTarget)) m_pCandidate = PickRandomMember();
    } else {
      const int32_t nFrame = g_pMissionManager ? g_pMissionManager->GetFrameCount() : 0;
      // Each unit scans every second frame, odd and even unit ids taking turns: unit 7 scans on
      // odd frames, unit 8 on even ones.
      if (((nFrame ^ m_pOwner->m_nUnitId) & 1) == 0) ScanTargets();
    }
  }
  // 4, 5.
  m_pIncoming = FindIncomingMissile();
  if (m_pIncoming) {
    // The engage candidate is kept, so once the missile is gone the fight resumes from it without
    // a new decision.
    m_pTarget = nullptr;
    SetMode(kEvade);
  } else if (m_pEngageCandidate) {
    m_pTarget = m_pEngageCandidate;
    // Repeated each frame while a candidate exists; SetMode does nothing when already engaged, so
    // the running step goes on undisturbed.
    SetMode(kEngage);
  } else if (m_fModeTime >= 0.0f) {
    m_fModeTime -= fDelta;
    // The successor is entered only in the frame that crosses zero, because a negative time
    // afterwards reads as unlimited.
    if (m_fModeTime < 0.0f && kModeTable[m_nMode].nNext >= 0) SetMode(kModeTable[m_nMode].nNext);
  }
  if (m_fStepTime >= 0.0f) {
    m_fStepTime -= fDelta;
    if (m_fStepTime < 0.0f && kStepTable[m_nStep].nNext >= 0) SetStep(kStepTable[m_nStep].nNext);
  }
  // 6.
  m_fFireCooldown = m_fFireCooldown - fDelta > 0.0f ? m_fFireCooldown - fDelta : 0.0f;
  // 7.
  if (m_pOwner) {
    switch (m_nMode) {
      case kDecide: UpdateDecide(); break;
      case kGoToStructure: UpdateGoToStructure(); break;
      case kGoToObjective: UpdateGoToObjective(); break;
      case kEscort: UpdateEscort(); break;
      case kEngage: UpdateEngage(); break;
      case kEvade: UpdateEvade(); break;
      default: break;
    }
  } else if (m_nMode == kEvade && !m_pIncoming) {
    SetMode(kDecide);
  }
  // 8.
  const float fScale = m_fAggression * 0.1f + 1.0f;
  // An aggression of 2 turns a full stick of 1.0 into 1.2, so the record can exceed 1. Yaw and aim
  // lead are left unscaled because they steer the aim.
  m_control.fPitch *= fScale;
  m_control.fRoll *= fScale;
  m_control.fCollective *= fScale;
}

bool COrv7ObjBotHeliAI::IsValidTarget(const COrv7ObjBase* p) {
  if (!InPlay(p) || !IsPresent(p)) return false;
  if (!p->IsPlayerOrBot() && !p->IsNpc()) return false;
  // Protection outranks everything below it; a structure role in turn lifts the exclusion of
  // category 11.
  if (Role(p) & kRoleProtected) return false;
  return (Role(p) & kRoleStructure) != 0 || p->m_nCategory != 11;
}

void COrv7ObjBotHeliAI::ScanTargets() {
  m_pCandidate = nullptr;
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return;
  const zylib::Vector4& own = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4& fwd = m_pOwner->m_current.m_mtxRotation.row[2];
  // Scoring from a point ahead favours what lies in front: an enemy 500 m ahead scores 200
  // squared, one 500 m behind scores 800 squared.
  const zylib::Vector4 P = {own.x + fwd.x * kScanAhead, own.y + fwd.y * kScanAhead, own.z + fwd.z * kScanAhead, 1.0f};
  const COrv7ObjBase* pSquadTarget = BotSquadTarget(m_pOwner);
  float fBest = 0.0f;
  const COrv7ObjIterator& it = pManager->GetIterator();
  COrv7ObjIteratorHandle h;
  for (COrv7ObjBase* p = it.Begin(h); p; p = it.Next(h)) {
    if (p == m_pOwner || Side(p) == Side(m_pOwner) || Side(p) == kNeutral || !IsValidTarget(p)) continue;
    // With a squad target set, NPCs farther than 3000 m from it are ignored; players and bots are
    // not bound by this.
    if (pSquadTarget && p->IsNpc() &&
        Length2(Sub(p->m_current.m_vPosition, pSquadTarget->m_current.m_vPosition)) > kDefenderArea * kDefenderArea)
      continue;
    float fScore = Length2(Sub(p->m_current.m_vPosition, P));
    // A combat unit at 1000 m scores 900000, as much as another enemy at about 949 m.
    if (p->m_attribute.m_uStatus & kCombatUnit) fScore *= 0.9f;
    if (!m_pCandidate || fScore < fBest) {
      m_pCandidate = p;
      fBest = fScore;
    }
  }
  if (!m_pCandidate || !(fBest < kEngageScore)) return;
  // The scan ranks by the point ahead, but the engage candidate gives way only to an enemy closer
  // to the helicopter itself. It is otherwise kept until UpdateEngage drops it.
  if (!m_pEngageCandidate || Length2(Sub(m_pCandidate->m_current.m_vPosition, own)) <
                                 Length2(Sub(m_pEngageCandidate->m_current.m_vPosition, own)))
    m_pEngageCandidate = m_pCandidate;
}

COrv7ObjBase* COrv7ObjBotHeliAI::PickRandomMember() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return nullptr;
  // Sized for the 16 slots walked below, so the count cannot overrun it.
  COrv7ObjBase* apMembers[16];
  int32_t n = 0;
  for (int32_t i = 0; i < 16; ++i) {
    COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
    if (p && p != m_pOwner && InPlay(p) && IsPresent(p)) apMembers[n++] = p;
  }
  return n > 0 ? apMembers[RandomBelow(n)] : nullptr;
}

COrv7ObjBase* COrv7ObjBotHeliAI::FindDefender() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || !m_pTarget || !m_pOwner) return nullptr;
  COrv7ObjMapperIterator it;
  // The search area is centred on the target, while the nearest unit is measured from the
  // helicopter.
  it.BeginArea(&pManager->GetMapper(), m_pTarget->m_current.m_vPosition, kDefenderArea);
  COrv7ObjBase* pBest = nullptr;
  float fBest = 0.0f;
  for (; !it.IsDone(); it.Next()) {
    COrv7ObjBase* p = it.Get();
    if (!p || p == m_pOwner || !InPlay(p) || !IsPresent(p)) continue;
    // A negative side covers the neutral value, whose sign bit is set.
    if (p->m_nSide < 0 || Side(p) == Side(m_pOwner) || !(p->m_attribute.m_uStatus & kCombatUnit)) continue;
    const float d = Length2(Sub(p->m_current.m_vPosition, m_pOwner->m_current.m_vPosition));
    if (!pBest || d < fBest) {
      pBest = p;
      fBest = d;
    }
  }
  return pBest;
}

void COrv7ObjBotHeliAI::RequestPath(const COrv7ObjBase* pTarget) {
  if (!m_pOwner || !pTarget) return;
  const zylib::Vector4& start = m_pOwner->m_current.m_vPosition;
  zylib::Vector4 off = Sub(pTarget->m_current.m_vPosition, start);
  if (Role(pTarget) & kRoleStructure) {
    off.x += RandomUnit() * 50.0f - 25.0f;
    off.z += RandomUnit() * 50.0f - 25.0f;
    // For a structure the height difference is dropped, so the route ends at the helicopter's
    // present height.
    off.y = 0.0f;
  }
  const float fLength = std::sqrt(Length2(off));
  if (fLength > kLongestLeg) {
    // Shortens the leg but keeps its direction: 4500 m is scaled by two thirds. Callers plan again
    // when the shortened route has been flown.
    const float k = kLongestLeg / fLength;
    off = {off.x * k, off.y * k, off.z * k, 0.0f};
  }
  m_path = COrv7Pathfinding::GetInstance().FindPath(start, {start.x + off.x, start.y + off.y, start.z + off.z, 1.0f});
}

// Consumes the route from its back, where the next waypoint sits. A route already empty on entry
// returns true, whereas removing the last waypoint here returns false unless the arrival object is
// near; callers then see an empty path and plan again.
bool COrv7ObjBotHeliAI::FollowPath(const COrv7ObjBase* pArrival) {
  // 1.
  const zylib::Vector4* pW = m_path.Back();
  if (!pW || !m_pOwner) return true;
  // 2.
  const zylib::Vector4& own = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4 d = Sub(*pW, own);
  const float a = WrapPi(std::atan2(d.x, d.z) - Heading(m_pOwner));
  // Also decides the climb: a waypoint 50 m higher calls for collective only within 100 m
  // horizontally, so distant heights are not climbed to early. Descent begins once it is more than
  // 10 m below.
  const float fHorizontal2 = Horizontal2(d);
  // 3.
  if (d.y > 0.0f && std::sqrt(fHorizontal2) < 2.0f * d.y) m_control.fCollective = 1.0f;
  else if (d.y < -10.0f) m_control.fCollective = -1.0f;
  // 4.
  if (fHorizontal2 <= kWaypointReached * kWaypointReached) {
    // Height does not count here, so a waypoint passed well above or below is removed too.
    m_path.PopBack();
  } else {
    if (std::fabs(a) > kOneDegree) m_control.fYaw = a <= 0.0f ? 1.0f : -1.0f;
    // Turning comes before travelling: between 3 and 60 degrees off the nose pitch stays neutral
    // while yaw works.
    if (std::fabs(a) > kSixtyDegrees) m_control.fPitch = 1.0f;
    else if (std::fabs(a) < kThreeDegrees) m_control.fPitch = -1.0f;
  }
  // 5.
  if (m_bObstacleAhead) m_control.fPitch = m_control.fRoll = 0.0f;
  // Every hit restarts the half second, so avoidance outlasts the probe that caused it, using the
  // last stored direction.
  if (m_bTerrainHit) m_fAvoidTime = kAvoidTime;
  if (m_fAvoidTime > 0.0f) {
    // Overrides the route's pitch and roll but not its yaw, and has to follow the zeroing above.
    // The stored vector points at the hit, so the sticks push away: a hit at x 0.8 to the right
    // gives roll -0.8, and one clearly below gives climb.
    m_control.fPitch = m_vAvoid.z;
    m_control.fRoll = -m_vAvoid.x;
    if (m_vAvoid.y < -0.3f) m_control.fCollective = 1.0f;
  }
  // 6.
  return pArrival && Horizontal2(Sub(pArrival->m_current.m_vPosition, own)) <= kArrival * kArrival;
}

void COrv7ObjBotHeliAI::FireAt(COrv7ObjBase* pTarget, bool bMissiles) {
  if (!pTarget) return;
  // The snap part aims at the target: kind 0 with missiles, 1 for the gun only.
  if (COrv7ObjBotHeli* pHeli = COrv7ObjBotHeli::Cast(m_pOwner))
    pHeli->m_snap.SetCandidate({bMissiles ? COrv7ObjPlayerHeliSnapPtr::kObject : COrv7ObjPlayerHeliSnapPtr::kBotTarget, pTarget});
  FireAt(pTarget, pTarget->m_vVelocity, bMissiles);
}

// Works for any object, which lets UpdateEvade shoot at a missile without giving the snap part a
// candidate. Aim and lead are set regardless; the trigger needs the target within 5 degrees of the
// body's nose and a clear line.
void COrv7ObjBotHeliAI::FireAt(const COrv7Obj* pTarget, const zylib::Vector4& v, bool bMissiles) {
  if (!pTarget || !m_pOwner) return;
  m_control.uButtons |= SBotHeliControl::kAim;
  const zylib::Vector4& own = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4 to = Sub(pTarget->m_current.m_vPosition, own);
  const zylib::Vector4& fwd = m_pOwner->m_current.m_mtxRotation.row[2];
  if (AngleBetween(fwd, to) < kFiveDegrees && !m_bLineBlocked) {
    if (bMissiles && m_fFireCooldown == 0.0f) {
      m_control.uButtons |= pTarget->m_nCategory == 4 || pTarget->m_nCategory == 5 ? SBotHeliControl::kMissileA2A
                                                                                     : SBotHeliControl::kMissileA2G;
      // Ten to fifteen seconds, less three per point of aggression: a draw of 0.5 at aggression 1
      // gives 9.5. Update clamps the countdown to exactly 0, which the equality test above relies
      // on.
      m_fFireCooldown = RandomUnit() * 5.0f + 10.0f - m_fAggression * 3.0f;
    }
    m_control.uButtons |= SBotHeliControl::kGun;
  }
  // The lead: the target's velocity in the aim frame (heading, then aim pitch).
  static const float s_fLead = std::tan(kFiveDegrees) * 1388.0f;
  const COrv7ObjBotHeli* pHeli = COrv7ObjBotHeli::Cast(m_pOwner);
  const float h = Heading(m_pOwner), p = pHeli ? pHeli->m_fAimPitch : 0.0f;
  // Splits the velocity by heading: at heading 0 the side part is v.x and the forward part v.z.
  // The aim pitch then tilts the forward part out of the upward one.
  const float fSide = v.x * std::cos(h) - v.z * std::sin(h);
  const float fAlong = v.x * std::sin(h) + v.z * std::cos(h);
  const float fUp = v.y * std::cos(p) - fAlong * std::sin(p);
  // The divisor is about 121.4, so a target crossing at half that speed gives a lead of 0.5 and
  // anything faster than the divisor saturates at 1.
  m_control.fYaw = Clamp1(fSide / s_fLead);
  m_control.fAimLead = Clamp1(fUp / s_fLead);
  const COrv7MissionControl* pControl = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr;
  // Has to come after all firing buttons are set. Aim and lead survive, so the helicopter keeps
  // tracking while holding fire.
  if (pControl && (pControl->m_uControlFlags & kHoldFire))
    m_control.uButtons &= ~(SBotHeliControl::kGun | SBotHeliControl::kMissileA2G | SBotHeliControl::kMissileA2A);
}

void COrv7ObjBotHeliAI::RequestProbes() {
  m_apProbes[0] = m_apProbes[1] = m_apProbes[2] = nullptr;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager || !m_pOwner) return;
  const int32_t nOwner = m_pOwner->m_nSerial;
  const zylib::Vector4& own = m_pOwner->m_current.m_vPosition;
  // The terrain probe is a swept sphere: a helicopter standing still tests around itself.
  m_apProbes[0] = pManager->RequestSphere(own, m_pOwner->m_next.m_vPosition, 5.0f, kProbeFlags, nOwner, true, false, 0.0f);
  // The forward probe covers one second of travel at the present velocity and is left out at
  // standstill, where the segment would have no length.
  const zylib::Vector4& v = m_pOwner->m_vVelocity;
  if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
    m_apProbes[1] = pManager->RequestSegment(own, {own.x + v.x, own.y + v.y, own.z + v.z, 1.0f}, 1.0f, kProbeFlags, nOwner, true);
  // An incoming missile takes the line-of-fire probe ahead of the target, matching what
  // UpdateEvade shoots at.
  const COrv7Obj* pAim = m_pIncoming ? static_cast<const COrv7Obj*>(m_pIncoming) : m_pTarget;
  if (!pAim) return;
  zylib::Vector4 d = Sub(pAim->m_current.m_vPosition, own);
  // The small lift gives the segment a length even when both positions coincide.
  d.y += 0.01f;
  const float fLength = std::sqrt(Length2(d));
  // Only the first 1000 m are tested; for a target at 2500 m, whatever stands beyond that does not
  // block.
  if (fLength > kLineOfFire) {
    const float k = kLineOfFire / fLength;
    d = {d.x * k, d.y * k, d.z * k, 0.0f};
  }
  m_apProbes[2] = pManager->RequestSegment(own, {own.x + d.x, own.y + d.y, own.z + d.z, 1.0f}, 1.0f, kProbeFlags,
                                           pAim->m_nSerial, true);
}

void COrv7ObjBotHeliAI::FetchProbes() {
  // Cleared first, so a probe that was not requested reads as no hit.
  m_bTerrainHit = m_bObstacleAhead = m_bLineBlocked = 0;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (pManager && m_pOwner) {
    for (COrv7IntersectRequest* r : m_apProbes)
      if (r) pManager->FetchResult(r);
    if (m_apProbes[0] && m_apProbes[0]->HasHit()) {
      m_bTerrainHit = 1;
      const zylib::Vector4 d = Sub(m_apProbes[0]->m_vHitPosition, m_pOwner->m_next.m_vPosition);
      const float h = Heading(m_pOwner), c = std::cos(h), s = std::sin(h);
      // Rotates the offset into the heading frame, x to the right and z ahead: at heading 90
      // degrees a hit 4 m along world +x becomes z 4. A zero offset stays zero and gives no push.
      zylib::Vector4 a = {d.x * c - d.z * s, d.y, d.x * s + d.z * c, 0.0f};
      const float fLength = std::sqrt(Length2(a));
      if (fLength > 0.0f) a = {a.x / fLength, a.y / fLength, a.z / fLength, 0.0f};
      m_vAvoid = a;
    }
    m_bObstacleAhead = m_apProbes[1] && m_apProbes[1]->HasHit() ? 1 : 0;
    if (m_apProbes[2] && m_apProbes[2]->HasHit()) {
      // Without a target, as during evasion, any object that is hit leaves the line open.
      const COrv7ObjBase* pHit = m_apProbes[2]->m_hitObject.Get();
      // What the target's own unit stands in does not block; terrain always does.
      m_bLineBlocked = pHit && (!m_pTarget || pHit->m_nUnitId == m_pTarget->m_nUnitId) ? 0 : 1;
    }
  }
  // Forgets the requests so that none is fetched twice.
  m_apProbes[0] = m_apProbes[1] = m_apProbes[2] = nullptr;
}

void COrv7ObjBotHeliAI::EnterKeepingStep(int32_t nMode) {
  // Saved before SetMode, which overwrites m_nPrevStep. Example: a flight in step 7 runs out of
  // mode time, the decision mode stores 7 as previous, and this puts 7 back in place of entry step
  // 2, so the route is not planned again. Only the duration is drawn anew.
  const int32_t nStep = m_nPrevStep;
  SetMode(nMode);
  if (m_nMode == nMode && nStep >= 0 && nStep < kSteps) {
    m_nStep = nStep;
    m_fStepTime = Draw(kStepTable[nStep]);
  }
}

void COrv7ObjBotHeliAI::UpdateDecide() {
  COrv7ObjBase* t = BotSquadTarget(m_pOwner);
  if (!t) t = m_pCandidate;
  // Idle hands back to this mode after a second, so the search is retried at that pace.
  if (!t || !m_pOwner->m_pOnline) {
    SetMode(kIdle);
    return;
  }
  int32_t nMode = kEngage;
  // Sides are compared as bit masks here: any shared bit makes the target one to escort.
  if (Side(t) & Side(m_pOwner)) nMode = kEscort;
  else if (Role(t) & kRoleObjective) nMode = kGoToObjective;
  else if (Role(t) & kRoleStructure) nMode = kGoToStructure;
  else if (t->m_nCategory == 22) nMode = kGoToObjective;
  // The previous mode is the one that ran out into this decision, so an unchanged target and
  // purpose resume where they stopped.
  if (t == m_pTarget && nMode == m_nPrevMode) {
    EnterKeepingStep(nMode);
  } else {
    SetMode(nMode);
    m_pTarget = t;
  }
}

// Step 2 plans, 7 flies and 8 gives no input after arrival. Because the mode keeps timing out into
// the decision, a new target still pulls the helicopter away.
void COrv7ObjBotHeliAI::UpdateGoToStructure() {
  if (m_nStep == 2) {
    RequestPath(m_pTarget);
    SetStep(7);
  } else if (m_nStep == 7) {
    if (FollowPath(m_pTarget)) SetStep(8);
    else if (IsPathEmpty()) SetStep(2);
  }
}

void COrv7ObjBotHeliAI::UpdateGoToObjective() {
  if (m_nStep == 3) {
    RequestPath(m_pTarget);
    SetStep(9);
  } else if (m_nStep == 9) {
    // The arrival result is ignored; this mode changes over at 3000 m, when a defender near the
    // target can be sought.
    FollowPath(m_pTarget);
    if (!m_pTarget) return;
    if (Horizontal2(Sub(m_pTarget->m_current.m_vPosition, m_pOwner->m_current.m_vPosition)) > kDefenderArea * kDefenderArea) {
      if (IsPathEmpty()) SetStep(3);
    } else if (const COrv7ObjBase* pDefender = FindDefender()) {
      RequestPath(pDefender);
      SetStep(10);
    }
  } else if (m_nStep == 10) {
    FollowPath(nullptr);
    // The leg toward a defender is flown to its end before another defender is looked up.
    if (!IsPathEmpty()) return;
    if (const COrv7ObjBase* pDefender = FindDefender()) RequestPath(pDefender);
    else SetMode(kDecide);
  }
}

void COrv7ObjBotHeliAI::UpdateEscort() {
  switch (m_nStep) {
    case 4:
      RequestPath(m_pTarget);
      SetStep(11);
      break;
    case 11:
      if (FollowPath(m_pTarget)) SetStep(12);
      else if (IsPathEmpty()) SetStep(4);
      break;
    // Picks one of the two roll directions; the stick itself moves from the next frame on.
    case 13: SetStep(14 + RandomBelow(2)); break;
    case 14: m_control.fRoll = 1.0f; break;
    case 15: m_control.fRoll = -1.0f; break;
    default: break;
  }
}

void COrv7ObjBotHeliAI::UpdateEngage() {
  COrv7ObjBase* T = m_pTarget;
  const float d2 = T ? Length2(Sub(T->m_current.m_vPosition, m_pOwner->m_current.m_vPosition)) : 0.0f;
  // Only a target that came from the scan is given up for distance; one chosen by the decision
  // mode is pursued at any range.
  if (!InPlay(T) || (T == m_pEngageCandidate && d2 > kEngageLeave)) {
    // Without this, Update would make the same object the target again in the next frame and
    // return to this mode.
    m_pEngageCandidate = nullptr;
    SetMode(kDecide);
    return;
  }
  switch (m_nStep) {
    case 16:
      if (d2 >= 1000.0f * 1000.0f) {
        RequestPath(T);
        SetStep(18);
      } else {
        SetStep(17);
      }
      break;
    case 17:
      // A blocked line cuts the hover of 2 to 3 seconds short and changes position at once.
      if (m_bLineBlocked) SetStep(19);
      break;
    case 18:
      FollowPath(T);
      if (IsPathEmpty()) SetStep(16);
      break;
    case 19:
      // Beyond 500 m the draw covers steps 20 to 22, nearer only the sideways 20 and 21. Within
      // 100 m half of the draws go to step 23 instead.
      if (d2 >= 100.0f * 100.0f || RandomUnit() >= 0.5f) SetStep(20 + RandomBelow(d2 > 500.0f * 500.0f ? 3 : 2));
      else SetStep(23);
      break;
    case 20:
    case 21:
    case 22:
    case 23: UpdateStrafe(T); break;
    default: break;
  }
  // Step 5 is the entry delay, and in step 18 FollowPath owns the yaw that FireAt would overwrite.
  if (m_nStep != 5 && m_nStep != 18) FireAt(T, true);
}

void COrv7ObjBotHeliAI::UpdateStrafe(const COrv7ObjBase* /*pTarget*/) {
  static const zylib::Vector4 s_aDirections[4] = {
      {1.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  if (m_bObstacleAhead) {
    zylib::Vector4 right, fwd;
    AimAxes(m_pOwner, &right, &fwd);
    const zylib::Vector4& v = m_pOwner->m_vVelocity;
    const zylib::Vector4& up = m_pOwner->m_current.m_mtxRotation.row[1];
    const zylib::Vector4 local = {v.Dot3(right), v.Dot3(up), v.Dot3(fwd), 0.0f};
    // The index needs a step from 20 to 23, which the caller's switch ensures. Testing the actual
    // motion prevents flipping every frame: in step 20 at 15 m/s to the right the strafe reverses,
    // and while the helicopter still drifts right the new direction yields -15 and stays.
    if (local.Dot3(s_aDirections[m_nStep - 20]) > 0.0f) {
      if (m_nStep == 20 || m_nStep == 21) m_nStep = m_nStep == 20 ? 21 : 20;  // the remaining time stays
      else SetStep(16);
    }
  }
  // An ended forward or backward strafe gives no input this frame.
  switch (m_nStep) {
    case 20: m_control.fRoll = 1.0f; break;
    case 21: m_control.fRoll = -1.0f; break;
    case 22: m_control.fPitch = -1.0f; break;
    case 23: m_control.fPitch = 1.0f; break;
    default: break;
  }
}

void COrv7ObjBotHeliAI::UpdateEvade() {
  if (!m_pIncoming) {
    SetMode(kDecide);
    return;
  }
  switch (m_nStep) {
    // Draws evenly between dodging and shooting the missile down. Both steps are unlimited, so the
    // choice holds until no missile is incoming.
    case 6: SetStep(24 + RandomBelow(2)); break;
    case 24: {
      COrv7ObjBotHeli* pHeli = COrv7ObjBotHeli::Cast(m_pOwner);
      // The button is raised only when the helicopter can start a manoeuvre, so the request is
      // repeated in each frame that allows it.
      if (!pHeli || pHeli->CanStartEvasive()) m_control.uButtons |= SBotHeliControl::kEvasive;
      break;
    }
    case 25: FireAt(m_pIncoming, m_pIncoming->m_vVelocity, false); break;
    default: break;
  }
}

void ForEachIncomingMissile(const COrv7ObjBase* pOwner, BotMissileVisitor pfn, void* pContext) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager || !pOwner) return;
  const zylib::Vector4& own = pOwner->m_current.m_vPosition;
  for (int32_t i = 0; i < 256; ++i) {
    COrv7Arms* p = pManager->GetMissileAt(i);
    // The first empty slot ends the walk, so the missiles are expected without gaps.
    if (!p) break;
    if (!p->IsAlive() || p->GetTarget() != pOwner) continue;
    const zylib::Vector4& wp = p->m_current.m_vPosition;
    const zylib::Vector4 rel = {own.x - wp.x, own.y - wp.y, own.z - wp.z, 0.0f};
    // The offset runs from missile to owner, so a positive product with the velocity means closing
    // in. A missile that has flown past is dropped, and so is a product that is not a number.
    if (!(rel.Dot3(p->m_vVelocity) > 0.0f)) continue;
    pfn(pContext, p, rel.Length3());
  }
}

COrv7Arms* COrv7ObjBotHeliAI::FindIncomingMissile() const {
  struct Best {
    COrv7Arms* p = nullptr;
    float d = 0.0f;
  } best;
  ForEachIncomingMissile(
      m_pOwner,
      [](void* c, COrv7Arms* p, float d) {
        // The visitor is a plain function pointer, so the lambda cannot capture and reaches the
        // running best through the context. The first missile is taken whatever its distance.
        Best& b = *static_cast<Best*>(c);
        if (!b.p || d < b.d) b = {p, d};
      },
      &best);
  return best.p;
}

}  // namespace ORV
