/*
 * Moves the local mirror of an object that another session member steers. Received states are
 * checked and decoded into an incoming slot, where a newer one may replace them until the next
 * Step. Step commits the waiting state, which sets the time plan and a predicted target and shifts
 * the sample history, then picks a motion code and moves position, speed and attitude towards the
 * target. Update wraps Step, keeps some categories above the ground and writes position and
 * velocity to the owner. Packet times and the local clock are both compared as mission time.
 */
#include "game/flight/ObjForecast.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/ForecastData.h"
#include "online/packets/PacketAuthority.h"

namespace ORV {

namespace {

using zylib::Vector4;

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
float Length(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 AddScaled(const Vector4& a, const Vector4& d, float s) {
  return Vector4{a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, 1.0f};
}
Vector4 Normalised(const Vector4& v) {
  const float l = Length(v);
  if (!(l > 0.0f)) return Vector4{0, 0, 0, 0};
  return Vector4{v.x / l, v.y / l, v.z / l, 0.0f};
}
// Received floats are tested with this and Finite, because a single value that is not finite would
// spread through every later step.
bool Finite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const float* p, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}
// Turns a unit vector toward another by at most fAngle radians about their common axis.
Vector4 TurnToward(const Vector4& from, const Vector4& to, float fAngle) {
  const float c = std::clamp(Dot(from, to), -1.0f, 1.0f);
  const float a = std::acos(c);
  // Reaching or passing the target angle returns it exactly, so the turn cannot overshoot.
  if (!(a > 0.0f) || fAngle >= a) return to;
  const float s = std::sin(a);
  // Opposite vectors have no unique common axis and would divide by almost zero, so the direction
  // is kept.
  if (!(s > 1e-6f)) return from;
  // Spherical interpolation: for vectors 90 degrees apart and a turn of 30, the shares are sin 60
  // = 0.866 and sin 30 = 0.5.
  const float k0 = std::sin(a - fAngle) / s, k1 = std::sin(fAngle) / s;
  return Normalised(Vector4{from.x * k0 + to.x * k1, from.y * k0 + to.y * k1, from.z * k0 + to.z * k1, 0.0f});
}

}  // namespace

// Assigning a fresh object drops samples, flags and timers, so the owner has to be set after it.
// The start time feeds the two-second opening phase in Classify.
void COrv7Obj_Forecast::Setup(COrv7ObjBase* pOwner) {
  *this = COrv7Obj_Forecast();
  m_pOwner = pOwner;
  if (pOwner && pOwner->GetCategory() == 4) {
    m_fSpeed = m_fSampleSpeed = 166.67f;
    m_vDirection = m_vSampleDirection = Vector4{0, 0, 1, 0};
  }
  m_fStartTime = Now();
}

// Takes over the owner's present pose and velocity but leaves the sample history alone, unlike
// Setup.
void COrv7Obj_Forecast::SetOwner(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  if (!pOwner) return;
  m_vPosition = pOwner->GetPosition();
  m_vPosition.w = 1.0f;
  const float l = Length(pOwner->m_vVelocity);
  if (l > 0.0f) {
    m_vDirection = Normalised(pOwner->m_vVelocity);
    m_fSpeed = l;
  } else {
    const int32_t c = pOwner->GetCategory();
    // An owner at rest has no direction to derive, so it gets a start speed by category and faces
    // along +z.
    m_fSpeed = c == 4 ? 166.66667f : c == 5 ? 0.01f : c == 6 ? 50.000004f : 0.0f;
    m_vDirection = Vector4{0, 0, 1, 0};
  }
  const zylib::Matrix34& m = pOwner->m_current.GetMatrix();
  // Pitch, yaw and roll in radians from the matrix rows, row 2 being forward. A raised nose gives
  // a negative pitch; a forward row of (0.707, 0, 0.707) gives a yaw of pi / 4.
  m_afAttitude[0] = -std::asin(std::clamp(m.row[2].y, -1.0f, 1.0f));
  m_afAttitude[1] = std::atan2(m.row[2].x, m.row[2].z);
  m_afAttitude[2] = std::atan2(m.row[0].y, m.row[1].y);
  m_fBlendTime = GetBlendTime();
  // Target and present pose start out equal, so nothing is pulled anywhere before the first state.
  m_vTarget = m_vPosition;
  std::copy(m_afAttitude, m_afAttitude + 3, m_afTargetAttitude);
}

// Places the mirror at once, without blending. A position that is not finite is refused with
// nothing changed, while a bad attitude falls back to zero angles.
void COrv7Obj_Forecast::ForceState(const Vector4& vPosition, const zylib::Matrix34& m) {
  if (!Finite3(vPosition)) return;
  m_vPosition = Vector4{vPosition.x, vPosition.y, vPosition.z, 1.0f};
  m_afAttitude[0] = -std::asin(std::clamp(m.row[2].y, -1.0f, 1.0f));
  m_afAttitude[1] = std::atan2(m.row[2].x, m.row[2].z);
  m_afAttitude[2] = std::atan2(m.row[0].y, m.row[1].y);
  if (!Finite(m_afAttitude, 3)) m_afAttitude[0] = m_afAttitude[1] = m_afAttitude[2] = 0.0f;
  m_vTarget = m_vPosition;
  const int32_t c = m_pOwner ? m_pOwner->GetCategory() : 0;
  if (c == 4) {
    const Vector4 vForward = Normalised(Vector4{m.row[2].x, m.row[2].y, m.row[2].z, 0.0f});
    if (Length(vForward) > 0.0f) m_vDirection = m_vSampleDirection = vForward;
    m_fSpeed = m_fSampleSpeed = 166.66667f;
    // The target lies one second of flight ahead, so the mirror has somewhere to go until a state
    // arrives.
    m_vTarget = AddScaled(m_vPosition, m_vDirection, m_fSpeed);
  } else if (c == 5) {
    m_fSpeed = m_fSampleSpeed = 0.0f;
    float fLimit = 10000.0f;
    if (const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent())
      if (p->m_fAltitudeLimit < COrv7FlightMissionControl::kNoAltitudeLimit) fLimit = p->m_fAltitudeLimit;
    // The height is capped by the mission's altitude limit, or by 10000 where the mission sets
    // none.
    m_vPosition.y = std::min(m_vPosition.y, fLimit);
    m_vTarget = m_vPosition;
  }
  std::copy(m_afAttitude, m_afAttitude + 3, m_afTargetAttitude);
}

// The time over which a new state is blended in. It is 1 second when forced or while the local
// player is out of play, otherwise the sender's interval or 0.4, and at least 0.1.
float COrv7Obj_Forecast::GetBlendTime() const {
  if (m_uFlags & kForced) return 1.0f;
  // Another player's aircraft while the local player is not in play (shot down, not back yet):
  // its member sends a state each second then.
  if (m_pOwner && m_pOwner->IsOtherPlayer())
    if (const COrv7ObjManager* m = CurrentObjManager()) {
      const COrv7ObjBase* p = m->GetPlayerObj();
      if (!p || p->m_life.IsDead() || !p->HasState(COrv7ObjBase::kActive)) return 1.0f;
    }
  float f = 0.4f;
  if (m_pOwner && m_pOwner->IsOtherPlayer() && m_pOwner->m_pOnline && m_fSendInterval > 0.0f) f = m_fSendInterval;
  return std::max(f, 0.1f);
}

// Decides from type, time and sender before any payload is read, and changes nothing, so a refused
// packet leaves the mirror as it was.
bool COrv7Obj_Forecast::IsTakeable(int32_t nType, float fTime, int32_t nSender) const {
  if (!m_pOwner) return false;
  if (!((nType >= 6 && nType <= 10) || nType == 12)) return false;
  // The packet table decides who steers the object: another player's aircraft its member, bots,
  // ground units and every other mirror the session host.
  OnlineGame::SPacketSenderQuestion q;
  // Type 12 is put to the packet table as type 10, so both have the same rightful sender.
  q.nType = nType == 12 ? 10 : nType;
  q.nSender = nSender;
  q.nHost = COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember;
  q.nController = GetOnlineController(m_pOwner);
  if (!OnlineGame::IsPacketSenderAccepted(q)) return false;
  if (m_pOwner->IsPlayer()) return false;
  // A time too far ahead of the local clock would otherwise make every later state look old and
  // block it.
  if (!std::isfinite(fTime) || fTime > Now() + kMaxLead) return false;
  // A type 12 state takes precedence: others are refused while it waits, and after its commit
  // until its time to the target has run out.
  if (nType != 12 && (Incoming().nType == 12 || (Previous().nType == 12 && m_fTimeToTarget > 0.0f))) return false;
  const float fNewest = Incoming().nType != 0 ? Incoming().fTime : Previous().fTime;
  // Times must strictly increase, which drops duplicates and packets that arrive out of order. The
  // very first state has nothing to compare with.
  if ((Incoming().nType != 0 || m_nSamples > 0) && !(fTime > fNewest)) return false;
  // A category 4 mirror at speed 0 is set moving again by type 9 alone.
  if (m_pOwner->GetCategory() == 4 && m_fSpeed == 0.0f && nType != 9) return false;
  return true;
}

// All floats are checked before Decode, so a refused packet does not disturb a state already
// waiting.
bool COrv7Obj_Forecast::Accept(const SForecastPacket& p, int32_t nSender) {
  if (!IsTakeable(p.nType, p.fTime, nSender)) return false;
  if (!Finite(p.afPosition, 3) || !Finite(p.afAttitude, 3) || !Finite(p.afDirection, 3) || !std::isfinite(p.fSpeed) ||
      !Finite(p.afExtra, 2))
    return false;
  Decode(p);
  return true;
}

bool COrv7Obj_Forecast::AcceptPayload(int32_t nType, const uint8_t* pPayload, uint32_t nSize, float fTime,
                                      int32_t nSender) {
  if (nType < 6 || nType > 10 || !IsTakeable(nType, fTime, nSender)) return false;
  // Parsing goes into the spare slot. If it fails, the waiting state in slot 0 is untouched.
  SForecastSample& s = m_aSamples[m_auSlot[3]];
  s = SForecastSample();
  float afPosition[3], afVelocity[3];
  int32_t nKind = 0;
  if (!OnlineGame::ReadForecastState(nType, pPayload, nSize, afPosition, s.afAttitude, afVelocity, &nKind))
    return false;
  // The velocity as its direction and speed; a speed past the float range is refused.
  float fSpeed = 0.0f;
  // A velocity of (3, 0, 4) becomes speed 5 and direction (0.6, 0, 0.8). Very large components
  // overflow the sum to infinity and are caught below.
  for (int i = 0; i < 3; ++i) fSpeed += afVelocity[i] * afVelocity[i];
  fSpeed = std::sqrt(fSpeed);
  if (!std::isfinite(fSpeed)) return false;
  Vector4 vDirection{0, 0, 1, 0};
  if (fSpeed > 0.0f) vDirection = Vector4{afVelocity[0] / fSpeed, afVelocity[1] / fSpeed, afVelocity[2] / fSpeed, 0.0f};
  s.vPosition = Vector4{afPosition[0], afPosition[1], afPosition[2], 1.0f};
  s.vDirection = Normalised(vDirection);
  s.fSpeed = fSpeed;
  s.uHandle = OnlineGame::ReadForecastHandle(pPayload);
  s.nType = nType;
  s.fTime = fTime;
  int32_t nMotion = 0;
  if (nType == 10) {
    // The receiving side picks the tail: kind 2 a bot's DFM value or the player's value, kind 3
    // the look angles, kinds 0 and 1 the sync timer.
    nMotion = nKind == 2 ? (m_pOwner->IsBotOrAutoPilot() ? 4 : 2) : nKind;
    OnlineGame::SObjForecastSerialize::ReadTail(pPayload, nMotion, s.afExtra);
  }
  // The swap makes the parsed sample the incoming one; it must come before Finish, which works on
  // Incoming().
  std::swap(m_auSlot[0], m_auSlot[3]);
  Finish(nMotion, s.afExtra[0]);
  return true;
}

void COrv7Obj_Forecast::Decode(const SForecastPacket& p) {
  SForecastSample& s = Incoming();
  s = SForecastSample();
  s.vPosition = Vector4{p.afPosition[0], p.afPosition[1], p.afPosition[2], 1.0f};
  std::copy(p.afAttitude, p.afAttitude + 3, s.afAttitude);
  s.vDirection = Normalised(Vector4{p.afDirection[0], p.afDirection[1], p.afDirection[2], 0.0f});
  s.fSpeed = p.fSpeed;
  s.uHandle = p.uHandle;
  s.nType = p.nType;
  s.fTime = p.fTime;
  s.afExtra[0] = p.afExtra[0];
  s.afExtra[1] = p.afExtra[1];
  Finish(p.nMotion, p.afExtra[0]);
}

// Completes the incoming sample for both ways in: it files control values, derives motion for type
// 9 and makes sure there is a direction. Previous() is still the last committed state here.
void COrv7Obj_Forecast::Finish(int32_t nMotion, float fControl) {
  SForecastSample& s = Incoming();
  const int32_t nCat = m_pOwner ? m_pOwner->GetCategory() : 0;
  if (s.nType == 10 && nMotion >= 2 && nMotion <= 4) {
    s.nMotion = nMotion;
    if (nMotion == 2 || nMotion == 4) {
      // Motion 2 feeds the first control and 4 the second. The old current value moves to
      // fPrevious, so both ends of the latest change are kept.
      SControl& c = m_aControl[nMotion == 2 ? 0 : 1];
      c.fTime = Now();
      c.fPrevious = c.fCurrent;
      c.fCurrent = fControl;
    }
    if (nMotion == 3 && nCat == 4) s.nMotion = 5;
  }
  if (s.nType == 9) {
    // For type 9, direction and speed come from the distance covered since the last state: 50
    // units in 0.5 seconds give a speed of 100.
    const float dt = s.fTime - Previous().fTime;
    if (m_nSamples > 0 && dt > 0.0f) {
      const Vector4 d = Sub(s.vPosition, Previous().vPosition);
      s.vDirection = Normalised(d);
      s.fSpeed = Length(d) / dt;
    } else if (nCat == 4 && m_pOwner) {
      // Without an earlier sample the mirror's own heading stands in for the direction, level with
      // the ground.
      const float h = m_afAttitude[1];
      s.vDirection = Vector4{std::sin(h), 0.0f, std::cos(h), 0.0f};
    }
  }
  if (Length(s.vDirection) == 0.0f) s.vDirection = Vector4{0, 0, 1, 0};
}

// Turns the waiting state into a plan for the coming frames. Does nothing when none waits, so Step
// can call it every time.
void COrv7Obj_Forecast::Commit() {
  if (Incoming().nType == 0 || !m_pOwner) return;
  const SForecastSample& s = Incoming();
  m_fLatency = std::max(0.0f, Now() - s.fTime);
  const float fOldBlend = m_fBlendTime;
  m_fBlendTime = GetBlendTime();
  static constexpr float kThresholds[7] = {0.0f, 0.1f, 0.15f, 0.2f, 0.5f, 0.8f, 1.2f};
  m_nTurnIndex = 0;
  // Picks the first threshold not below the blend time: 0.4 gives index 4, for 0.5. Above 1.2 the
  // index stays 0.
  for (int i = 0; i < 7; ++i)
    if (m_fBlendTime <= kThresholds[i]) {
      m_nTurnIndex = i;
      break;
    }
  const float d = Previous().fTime - Older().fTime;
  const float c = std::fabs(Previous().fTime - s.fTime);
  // With evenly spaced states the blend time dominates: a gap of 0.5 and a blend time of 0.4 give
  // 0.1 + 0.32 = 0.42. With uneven ones the measured gaps do: gaps of 1.0 and before it 0.5 give
  // 0.8 * 0.85 + 0.08 = 0.76.
  if (std::fabs(d - c) < 0.07f && std::fabs(m_fBlendTime - fOldBlend) < 0.07f)
    m_fInterval = 0.19999999f * d + 0.8f * m_fBlendTime;
  else if (m_fBlendTime < 1.2f)
    m_fInterval = 0.8f * (0.7f * c + 0.3f * d) + 0.2f * m_fBlendTime;
  else
    m_fInterval = m_fBlendTime == 0.0f ? 5.0f : m_fBlendTime;
  if (m_fInterval == 0.0f) m_fInterval = 1.0f;
  m_fTimeToTarget = m_fTimeToTargetCopy = m_fInterval + 0.15f;
  m_vSampleDirection = s.vDirection;
  m_fSampleSpeed = s.fSpeed;
  // The sample is already old by the latency, so the prediction reaches that much further. With
  // interval 0.42 and latency 0.1 the target lies 0.67 seconds past the sample and is due in 0.57.
  // This must run before the slots shift, as it compares incoming with previous.
  if (PredictTarget(m_fInterval + 0.15f + m_fLatency)) {
    const Vector4 d2 = Sub(m_vTarget, m_pOwner->GetPosition());
    const float l = Length(d2);
    // Pulls a distant target back along the line from the owner to exactly kMaxCorrection.
    if (l > kMaxCorrection && std::isfinite(l)) m_vTarget = AddScaled(m_pOwner->GetPosition(), d2, kMaxCorrection / l);
  }
  // Finite fields can still overflow the dead reckoning: the sample itself is the target then.
  if (!Finite3(m_vTarget)) m_vTarget = s.vPosition;
  if (m_pOwner->GetCategory() == 4 && m_pOwner->IsOtherPlayer() && m_pOwner->m_pOnline)
    m_pOwner->m_pOnline->StartProtection(s.afExtra[0]);
  // The incoming state becomes the previous one and the previous the older; the older's slot is
  // cleared for the next.
  const uint8_t uIncoming = m_auSlot[0], uPrevious = m_auSlot[1], uOlder = m_auSlot[2];
  // Only the indices move, no samples are copied. Slot 3, the spare of AcceptPayload, takes no
  // part.
  m_auSlot[0] = uOlder;
  m_auSlot[1] = uIncoming;
  m_auSlot[2] = uPrevious;
  // Clearing sets the type back to 0, which marks that no state is waiting.
  Incoming() = SForecastSample();
  m_nSamples = std::min(m_nSamples + 1, 3);
  m_uFlags &= ~0x3u;
  m_fHeliElapsed = 0.0f;
}

// Sets the target t seconds past the newest sample. The result is true for categories 4 and 5 and
// for a speed reset, and tells Commit to apply the distance cap.
bool COrv7Obj_Forecast::PredictTarget(float t) {
  const SForecastSample& s = Incoming().nType != 0 ? Incoming() : Previous();
  // A reset request less than a second old is used up here: the mirror jumps to the sample and
  // carries on at a fixed speed.
  if ((m_uFlags & kSpeedReset) && Now() - m_fResetTime < 1.0f) {
    m_uFlags &= ~kSpeedReset;
    m_vPosition = s.vPosition;
    m_vDirection = s.vDirection;
    m_fSpeed = 166.66667f;
    m_vTarget = AddScaled(s.vPosition, s.vDirection, 166.66667f * t);
    return true;
  }
  m_vTarget = AddScaled(s.vPosition, s.vDirection, s.fSpeed * t);
  std::copy(s.afAttitude, s.afAttitude + 3, m_afTargetAttitude);
  const int32_t nCat = m_pOwner ? m_pOwner->GetCategory() : 0;
  if (nCat != 4 && nCat != 5) return false;
  // The history still holds the samples before the incoming one.
  if (m_nSamples < 2 || (m_uFlags & kForced)) return true;
  const float dt = s.fTime - Previous().fTime;
  // Without two distinct times there is no acceleration to derive, so the straight prediction
  // stands.
  if (&s == &Previous() || !(dt > 0.0f)) return true;
  const float a = (s.fSpeed - Previous().fSpeed) / dt;
  // Speeds 100 and 120 half a second apart give a = 40; for t = 0.6 the distance is (100 + 12) *
  // 0.6 = 67.2.
  const float fDist = (Previous().fSpeed + a * t * 0.5f) * t;
  m_vTarget = AddScaled(s.vPosition, s.vDirection, fDist);
  return true;
}

// Chooses the motion code that Step switches on. The tests run in order of precedence, so an
// earlier match hides the later ones.
int32_t COrv7Obj_Forecast::Classify() const {
  if (!m_pOwner) return 18;
  const int32_t nCat = m_pOwner->GetCategory();
  const Vector4 d = Sub(m_vTarget, m_vPosition);
  const float fDist = Length(d);
  int32_t nCode;
  if (m_uFlags & kForced)
    nCode = nCat == 4 ? 17 : 262;
  else if (nCat == 4 && m_nSamples < 3 && Now() - m_fStartTime < 2.0f)
    nCode = 18;
  else if (m_fTimeToTarget <= 0.0f)
    nCode = 5;
  else if (nCat != 4 && (m_fSpeed <= 0.01f || Length(m_vDirection) == 0.0f))
    nCode = 257;
  else if (nCat != 4 && (fDist >= 5.0f || m_fSpeed >= 1.0f))
    nCode = Dot(m_vDirection, d) < 0.0f ? 261 : 256;
  else if (nCat == 4 && m_fSampleSpeed == 0.0f)
    nCode = 4;
  else {
    const Vector4 v = Normalised(d);
    const float d1 = Dot(m_vDirection, v), d2 = Dot(m_vDirection, m_vSampleDirection);
    if (fDist == 0.0f)
      nCode = 1;
    else if (d2 >= 0.0f)
      nCode = d1 >= 0.0f ? 0 : d1 < -0.7f ? 8 : fDist < 100.0f ? 6 : 7;
    else
      nCode = d1 >= 0.0f ? 2 : 0;
  }
  // An excessive distance overrides the chosen code, and Step then jumps to the last received
  // state.
  return fDist > kMaxCorrection ? 16 : nCode;
}

// s is the speed before the step and n the wanted one, corrected in place. The frame time comes
// from Update, which sets it before calling Step; 0 skips the limits.
void COrv7Obj_Forecast::LimitSpeedChange(float s, float* n) const {
  const float f = m_fFrameTime;
  if (f == 0.0f || !m_pOwner) return;
  if (m_pOwner->GetCategory() == 4) {
    // The limit on gaining speed is a factor: at 0.02 seconds and speed 200 it allows 200 * 1.06 =
    // 212, and it keeps a speed of 0 at 0. Slowing down is not limited for this category.
    if (*n > s) *n = std::min(*n, (Previous().nMotion == 1 ? 1.0f + 0.9f * f : 1.0f + 3.0f * f) * s);
  } else if (*n > s) {
    *n = std::min(*n, s + 92.59259f * f);
  } else if (s <= 222.22223f) {
    *n = std::max(*n, s - 462.96295f * f);
  }
  if (*n < 1.0f / 65536.0f) *n = 0.0f;
}

// Commits first, so that the distances and the code below already use the newest target.
void COrv7Obj_Forecast::Step(float dt, float fMin, float fMax) {
  if (!(dt > 0.0f) || !m_pOwner) return;
  Commit();
  const int32_t nCat = m_pOwner->GetCategory();
  const float inv = m_fTimeToTarget > 0.0f ? 1.0f / m_fTimeToTarget : 1.0f;
  const Vector4 D = Sub(m_vTarget, m_vPosition);
  const float fDist = Length(D);
  const Vector4 V = (nCat != 4 && fDist < 0.0001f) ? Vector4{0, 0, 0, 0} : Normalised(D);
  const int32_t nCode = Classify();
  const float fOld = m_fSpeed;
  const float T = m_fTimeToTarget;
  auto planned = [&](bool bDirect) {
    if (bDirect || fDist < 100.0f || !(T > 0.0f)) return fDist * inv;
    // Constant acceleration that covers the distance in the time left: from v * T + a * T * T / 2
    // = distance. For distance 300, speed 200, T = 1 and dt = 0.02, a is 200 and the new speed
    // 204.
    return m_fSpeed + 2.0f * (fDist - T * m_fSpeed) * dt / (T * T);
  };
  switch (nCode) {
    case 0: case 2: case 7: case 11: case 17: {
      const float a = std::acos(std::clamp(Dot(m_vDirection, V), -1.0f, 1.0f));
      if (a > 0.001f && fDist > 1.0f) {
        // The turn spreads over what is left of the interval; once it has run out the direction
        // holds until the next state (an interval of exactly 0 turns at the online tuning's rate).
        const float fRate = m_fInterval != 0.0f ? 1.0f / m_fInterval : COrv7OnlineGameInfo::GetInstance().GetForecastTurnRate();
        const float r = std::clamp(dt * fRate, 0.0f, 1.0f);
        // Code 2 turns fully at once; the others take a share of the angle, at most 1 radian. With
        // dt 0.02, 0.4 left and 0.5 radians to go, the step is 0.05 * 0.5 = 0.025.
        m_vDirection = TurnToward(m_vDirection, V, nCode == 2 ? a : std::min(1.0f, r * a));
      } else if (Length(V) > 0.0f) {
        m_vDirection = V;
      }
      m_fSpeed = planned(nCode == 17 || nCode == 11);
      break;
    }
    case 12: case 15: case 16:
      // After Commit, Previous() is the newest received state. The early return skips the movement
      // below, so both times have to run down here as well.
      m_vPosition = Previous().vPosition;
      std::copy(Previous().afAttitude, Previous().afAttitude + 3, m_afAttitude);
      m_vDirection = Previous().vDirection;
      m_fTimeToTarget -= dt;
      m_fInterval -= dt;
      return;
    case 257:
      m_vDirection = V;
      m_fSpeed = fDist * inv;
      break;
    case 256: case 259: case 262:
      if (fDist == 0.0f) {
        m_vDirection = Vector4{0, 0, 0, 0};
        m_fSpeed = 0.0f;
      } else {
        m_vDirection = V;
        m_fSpeed = planned(nCode == 262);
      }
      break;
    case 261:
      // The target lies behind, so the mirror brakes in its present direction instead of turning
      // round; at a standstill the direction is cleared, and Classify then gives 257.
      m_fSpeed = std::max(0.0f, m_fSpeed - 462.96f * dt);
      if (m_fSpeed == 0.0f) m_vDirection = Vector4{0, 0, 0, 0};
      break;
    case 1: case 4: case 8:  // decay and follow the sample
      m_fSpeed *= COrv7OnlineGameInfo::GetInstance().GetForecastSpeedDecay();
      if (Length(m_vSampleDirection) > 0.0f) m_vDirection = Normalised(m_vSampleDirection);
      break;
    case 5:  // decay: the time to the target is used up, the mirror slows until the next state
      m_fSpeed *= COrv7OnlineGameInfo::GetInstance().GetForecastSpeedDecay();
      break;
    default:  // keep (6, 18)
      break;
  }
  m_fSpeed = std::clamp(m_fSpeed, fMin, fMax);
  if (nCat == 5) {
    const float fVert = std::fabs(m_vDirection.y * m_fSpeed);
    // Scaling the speed keeps the direction, so a steep path also slows horizontally: vertical
    // share 0.7 at speed 200 is 140, and the speed becomes about 138.9.
    if (fVert > 97.222229f) m_fSpeed *= 97.222229f / fVert;
  }
  // Applied after the clamps and measured against the speed from before this step, so its bound on
  // slowing down has the last word.
  LimitSpeedChange(fOld, &m_fSpeed);
  m_vPosition = AddScaled(m_vPosition, m_vDirection, m_fSpeed * dt);
  if (!Finite3(m_vPosition) || !std::isfinite(m_fSpeed) || !Finite3(m_vDirection)) {
    // Falls back to the last received position, or to the target if there is none, and stands
    // still until a new state gives it motion.
    m_vPosition = Previous().nType != 0 ? Previous().vPosition : m_vTarget;
    m_vDirection = Vector4{0, 0, 1, 0};
    m_fSpeed = 0.0f;
  }
  if (nCode != 5) {
    // The share grows as the time left shrinks, which makes the change even: with 0.5 left and
    // steps of 0.1 it is 1/5, then 1/4 of the remaining 4/5, again 1/5 of the whole.
    const float k = std::clamp(inv * dt, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
      m_afAttitude[i] += (m_afTargetAttitude[i] - m_afAttitude[i]) * k;
      if (!std::isfinite(m_afAttitude[i])) m_afAttitude[i] = m_afTargetAttitude[i];
    }
  }
  m_fTimeToTarget -= dt;
  m_fInterval -= dt;
}

// Called once per frame. With a dt of 0 Step does nothing, but position and velocity are still
// written to the owner.
void COrv7Obj_Forecast::Update(float dt) {
  if (!m_pOwner) return;
  m_fFrameTime = dt;
  const int32_t nCat = m_pOwner->GetCategory();
  Step(dt, 0.0f, nCat == 4 ? 1222.2222f : 277.7778f);
  if (nCat == 4 || nCat == 5) {
    // Lifts the mirror to at least 1 unit above the ground for category 4 and 7 for category 5,
    // since prediction takes no account of terrain.
    const float fFloor = COrv7ObjBase::GetGroundHeight(m_vPosition) + (nCat == 4 ? 1.0f : 7.0f);
    m_vPosition.y = std::max(m_vPosition.y, fFloor);
  }
  m_pOwner->SetNextPosition(m_vPosition);
  m_pOwner->m_vVelocity = Vector4{m_vDirection.x * m_fSpeed, m_vDirection.y * m_fSpeed, m_vDirection.z * m_fSpeed, 0.0f};
}

// Takes effect when a state is committed within the next second; after that PredictTarget ignores
// the request.
void COrv7Obj_Forecast::RequestSpeedReset() {
  m_uFlags |= kSpeedReset;
  m_fResetTime = Now();
}

}  // namespace ORV
