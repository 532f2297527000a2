/*
 * Turns the DFM state of an aircraft into poses for its owner's forecast part. On each update
 * UpdateMovement picks a manoeuvre pose, an escort pose or a delayed copy of the local player's
 * own path, and empties the delay line when none of them applies. An escort pose starts as a slot
 * offset with jitter and a share of the target's roll, waits in m_samples, and is then set against
 * the current positions of player and target before PushForecast sends it on. The sample array,
 * its count and its zero-time free marks have to change together. The start variants bypass all
 * this and write the owner's pose directly through PlaceAt.
 */
#include "game/flight/ObjDfmOnlineNpc.h"

#include <cmath>
#include <cstring>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjForecast.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "online/OnlineGameInfo.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {

constexpr float kPi = 3.14159265f;
// Lengths below this, about 0.000015, are not divided by, so a standing aircraft or two coincident
// points give no infinite direction.
constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kPlaceBehind = 300.0f;
constexpr float kGroundClearance = 10.0f;
constexpr uint32_t kLifeBits = 0x80007F;
constexpr int32_t kForecastKind = 12;

float Word(int32_t n) { return GetDfmTuningTable().afWords[n]; }
int32_t WordInt(int32_t n) { return GetDfmTuningTable().GetWordInt(n); }

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A random multiple of 1/fSteps below fSpan; false when the span holds no whole step.
bool Draw(float fSpan, float fSteps, float* pOut) {
  // The product is truncated: a span of 0.5 at 100 steps gives n = 50 and draws up to 0.49, so the
  // span itself is never reached. On false *pOut keeps its old value, so callers supply their own
  // default.
  const int32_t n = static_cast<int32_t>(fSpan * fSteps);
  if (n <= 0) return false;
  *pOut = static_cast<float>(RandomInt() % n) / fSteps;
  return true;
}

float Length(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Alive and active: no life-state bit of 0x80007F and the active bit.
bool IsAliveActive(const COrv7ObjBase* p) {
  return p && (p->m_life.m_uFlags & kLifeBits) == 0 && p->HasState(COrv7ObjBase::kActive);
}

COrv7ObjBase* LocalPlayer() {
  const COrv7ObjManager* m = CurrentObjManager();
  return m ? m->m_pPlayer : nullptr;
}

void CountDownRunning(Util::CTimer* p) {
  p->Start(0.0f, 1);
  p->m_fTime = p->m_fStartTime = 0.0f;
}

// Restarts the timer from min plus a random part of the span; stopped when the span is empty.
void RestartInterval(Util::CTimer* p, float fMin, float fMax) {
  float r = 0.0f;
  // With an empty span Start is not called. The callers come here with a timer that is not
  // running, so it stays that way and they draw anew on every step.
  if (fMax - fMin > 0.0f && Draw(fMax - fMin, 10000.0f, &r)) p->Start(fMin + r, 1);
}

}  // namespace

COrv7Obj_DfmOnlineNpc::COrv7Obj_DfmOnlineNpc() { Reset(); }

COrv7Obj_DfmOnlineNpc::~COrv7Obj_DfmOnlineNpc() {
  m_rollTimer.Stop();
  m_jitterTimer.Stop();
}

void COrv7Obj_DfmOnlineNpc::SetSyncValueA(const float* pValue) {
  // The finite test has to come before Clamp: both comparisons in Clamp are false for NaN, which
  // would pass through into the delay.
  if (pValue && std::isfinite(*pValue)) m_fChaseDelay = Clamp(*pValue, 0.0f, kMaxChaseDelay);
}

void COrv7Obj_DfmOnlineNpc::SetSyncValueB(const float* pValue) {
  if (pValue && std::isfinite(*pValue)) m_fSyncValueB = Clamp(*pValue, -1.0f, 1.0f);
}

// Count and entry times are cleared together because StoreSample judges a full line by the count
// but finds its place by a zero time.
void COrv7Obj_DfmOnlineNpc::ClearSamples() {
  m_nSampleCount = 0;
  m_fLastStored = 0.0f;
  for (SEscortSample& s : m_samples) {
    s.fTime = 0.0f;
    s.vOffset = s.vRoll = s.vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

void COrv7Obj_DfmOnlineNpc::Reset() {
  // The base goes first so that the values set below, among them the inherited m_fChaseDelay,
  // stand whatever the base's Reset writes.
  COrv7Obj_DfmNpc::Reset();
  m_fRollScale = 0.0f;
  CountDownRunning(&m_rollTimer);
  CountDownRunning(&m_jitterTimer);
  m_vJitter[0] = m_vJitter[1] = m_vJitter[2] = 0.0f;
  ClearSamples();
  m_fSyncValueB = 0.0f;
  m_fChaseDelay = kResetDelay;
}

void COrv7Obj_DfmOnlineNpc::StepJitter(float dt) {
  if (WordInt(kJitterOn) == 0) return;
  m_jitterTimer.Update(dt);
  if (m_jitterTimer.IsRunning()) return;
  const int32_t axes[2] = {kJitterWidthX, kJitterWidthY};
  for (int i = 0; i < 2; ++i) {
    const float w = Word(axes[i]);
    float r = 0.0f;
    // Subtracting half the width centres the draw on zero: a width of 4 gives r from 0 to 3.99 and
    // a jitter from -2 to 1.99. Only x and y are drawn; z keeps the 0 from Reset.
    m_vJitter[i] = Draw(w, 100.0f, &r) ? r - w * 0.5f : 0.0f;
  }
  RestartInterval(&m_jitterTimer, Word(kJitterIntervalMin), Word(kJitterIntervalMax));
}

void COrv7Obj_DfmOnlineNpc::StepRollShare(float dt) {
  if (WordInt(kRollOn) == 0) return;
  m_rollTimer.Update(dt);
  if (m_rollTimer.IsRunning()) return;
  const float lo = Word(kRollShareMin), hi = Word(kRollShareMax);
  // Without a positive span the share keeps its last value, which is 0 after Reset, so no roll is
  // shown. The negated test also stops a NaN from the table.
  if (!(hi - lo > 0.0f)) return;
  float r = 0.0f;
  m_fRollScale = lo + (Draw(hi - lo, 10000.0f, &r) ? r : 0.0f);
  RestartInterval(&m_rollTimer, Word(kRollIntervalMin), Word(kRollIntervalMax));
}

zylib::Vector4 COrv7Obj_DfmOnlineNpc::GetEscortOffset(int32_t nSlot) const {
  if (nSlot < 0 || nSlot >= kEscortSlots) return {0.0f, 0.0f, 0.0f, 1.0f};
  // Each slot takes four words and reads the first three: slot 1 reads words 4, 5 and 6. The three
  // slots end at word 11, just before kAnchorDistance.
  zylib::Vector4 v = {Word(4 * nSlot), Word(4 * nSlot + 1), Word(4 * nSlot + 2), 1.0f};
  if (WordInt(kJitterOn) != 0) {
    v.x += m_vJitter[0];
    v.y += m_vJitter[1];
    v.z += m_vJitter[2];
  }
  return v;
}

zylib::Vector4 COrv7Obj_DfmOnlineNpc::GetRollShare(const zylib::EulerAngles& a) const {
  if (WordInt(kRollOn) == 0) return {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 r = {a.pitch * m_fRollScale, a.yaw * m_fRollScale, a.roll * m_fRollScale, 0.0f};
  // One turn of correction is enough while the scaled roll stays within three half turns: a roll
  // of 3.0 with a share of 1.5 gives 4.5, which becomes about -1.78. Pitch and yaw are left
  // unwrapped; PlaceEscort does not read them.
  if (r.z < -kPi) r.z += 2.0f * kPi;
  else if (r.z >= kPi) r.z -= 2.0f * kPi;
  return r;
}

bool COrv7Obj_DfmOnlineNpc::StoreSample(const SEscortSample& sample) {
  if (m_nSampleCount >= kSamples) return false;
  // Frames faster than 60 Hz store one sample per spacing, so the line spans its time.
  const float fSince = sample.fTime - m_fLastStored;
  // At 120 Hz the samples come 0.0083 s apart, so every second one is stored; at 60 Hz the gap of
  // 0.0167 s passes each time. A negative gap, from a clock that went back, is let through so that
  // storing does not stall.
  if (m_nSampleCount > 0 && fSince >= 0.0f && fSince < kSampleSpacing) return false;
  for (SEscortSample& s : m_samples) {
    if (s.fTime != 0.0f) continue;
    s = sample;
    ++m_nSampleCount;
    m_fLastStored = sample.fTime;
    return true;
  }
  return false;
}

bool COrv7Obj_DfmOnlineNpc::TakeSample(SEscortSample* pOut) {
  SEscortSample out;
  out.fTime = 0.0f;
  if (m_nSampleCount == 0) return false;
  // Half a 60 Hz frame short of the delay: the float mission clock rounds a span by its step
  // (5e-4 s at 7200 s), and an exact comparison would skip frames.
  const float fNow = Now(), fDelay = std::fmin(Word(kLineDelay), kMaxLineDelay) - 0.5f / 60.0f;
  // The delay is capped at 10 s because the line holds no more: 668 entries at 0.015 s each. The
  // scan covers the whole array since freed places are refilled in any order.
  for (int32_t i = 0; i < kSamples && m_nSampleCount > 0; ++i) {
    SEscortSample& s = m_samples[i];
    const float t = s.fTime;
    // Each match is removed from the line at once, so an aged entry that a newer one replaces
    // later in the scan is dropped as well. This lets the display skip ahead after a long frame
    // instead of falling further behind.
    if (t != 0.0f && fNow - t > fDelay && t > out.fTime) {
      out = s;
      s.fTime = 0.0f;
      s.vOffset = s.vRoll = s.vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
      --m_nSampleCount;
    }
  }
  if (out.fTime == 0.0f) return false;
  if (pOut) *pOut = out;
  return true;
}

void COrv7Obj_DfmOnlineNpc::PlaceEscort(const SEscortSample& sample, const zylib::Vector4& P,
                                        const zylib::Vector4& T, zylib::Vector4* pPos, float* pRotation) {
  zylib::Vector4 d = {T.x - P.x, T.y - P.y, T.z - P.z, 0.0f};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const zylib::Vector4 u = dist > 0.0f ? zylib::Vector4{d.x / dist, d.y / dist, d.z / dist, 0.0f} : d;
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, d);
  zylib::Matrix34 M;
  zylib::MatrixRotationYXZ(&M, e);
  const float b = Word(kAnchorDistance);
  zylib::Vector4 anchor = P;
  // Keeps the anchor at least b from the target: with b = 100 and the player 40 away, it lies 60
  // behind the player on the same line. At distance 0 the direction u is zero and the anchor is T
  // itself.
  if (dist < b) anchor = {T.x - u.x * b, T.y - u.y * b, T.z - u.z * b, 1.0f};
  // The offset is turned into the frame of the line from P to T, so a slot keeps its side of the
  // player whichever way the chase heads. The w of 0 marks it as a direction, not a point.
  const zylib::Vector4 o = M.RotateVector({sample.vOffset.x, sample.vOffset.y, sample.vOffset.z, 0.0f});
  *pPos = {anchor.x + o.x, anchor.y + o.y, anchor.z + o.z, 1.0f};
  zylib::EulerAngles a;
  // Pitch and yaw are taken again from the final position, because from a slot beside the line the
  // direction to T differs from that of the line. Only the roll comes from the sample.
  zylib::DirectionToEuler(&a, {T.x - pPos->x, T.y - pPos->y, T.z - pPos->z, 0.0f});
  pRotation[0] = a.pitch;
  pRotation[1] = a.yaw;
  pRotation[2] = sample.vRoll.z;
  pRotation[3] = sample.vRoll.w;
}

COrv7Obj_Forecast* COrv7Obj_DfmOnlineNpc::GetForecast() const {
  return m_pOwner ? static_cast<COrv7Obj_Forecast*>(m_pOwner->GetOnlineForecast()) : nullptr;
}

void COrv7Obj_DfmOnlineNpc::PushForecast(COrv7Obj_Forecast* pForecast, const zylib::Vector4& position,
                                         const zylib::Vector4& rotation, const zylib::Vector4& velocity) {
  if (!pForecast || !m_pOwner) return;
  SForecastPacket p;
  p.nType = kForecastKind;
  p.fTime = Now();
  COrv7ObjHandle h;
  h.Set(m_pOwner);
  // Copies the raw bytes of the handle, so COrv7ObjHandle must be at least as large as uHandle.
  std::memcpy(&p.uHandle, &h, sizeof(p.uHandle));
  p.afPosition[0] = position.x, p.afPosition[1] = position.y, p.afPosition[2] = position.z;
  p.afAttitude[0] = rotation.x, p.afAttitude[1] = rotation.y, p.afAttitude[2] = rotation.z;
  const float fSpeed = Length(velocity);
  // Below the threshold the packet keeps its default direction and carries just the speed.
  if (fSpeed >= kTiny) {
    p.afDirection[0] = velocity.x / fSpeed, p.afDirection[1] = velocity.y / fSpeed, p.afDirection[2] = velocity.z / fSpeed;
  }
  p.fSpeed = fSpeed;
  // Pushed as the member that controls the aircraft (the host for all but other players).
  pForecast->Accept(p, GetOnlineController(m_pOwner));
}

void COrv7Obj_DfmOnlineNpc::UpdateMovement(float dt) {
  if (!m_pOwner) return;
  COrv7ObjBase* P = LocalPlayer();
  COrv7Obj_Dfm* Pd = P ? P->GetDfm() : nullptr;
  COrv7ObjBase* T = m_pOwner->GetTarget();
  COrv7Obj_Dfm* Td = T ? T->GetDfm() : nullptr;
  COrv7Obj_Forecast* F = GetForecast();
  // A manoeuvre comes before both chase cases and writes the owner's next pose and the forecast
  // directly, without a packet. Without a forecast part the other cases are tried instead.
  if (((m_uFlags & kManeuver) || m_maneuver.IsPlaying()) && F) {
    UpdateManeuverPose(dt);
    m_pOwner->m_next.m_vPosition = m_maneuver.m_vPosition;
    m_pOwner->m_next.m_mtxRotation = m_maneuver.m_mtxRotation;
    F->m_vPosition = m_maneuver.m_vPosition;
    zylib::Matrix44 m;
    m.SetRotationTranslationV(m_maneuver.m_mtxRotation, m_maneuver.m_vPosition);
    zylib::EulerAngles a;
    zylib::MatrixToEulerAnglesClamped(&a, m);
    F->m_afAttitude[0] = a.pitch, F->m_afAttitude[1] = a.yaw, F->m_afAttitude[2] = a.roll;
    return;
  }
  const bool bChase = (m_uFlags & kChase) && Pd && Td;
  // Escort case: the owner and the local player chase the same target, and the player is not in
  // the attack state.
  if (bChase && m_pOwner->IsPlayerOrBot() && IsAliveActive(P) && (Pd->m_uFlags & kChase) &&
      m_hChaseTarget.RefersTo(P->GetTarget()) && !(Pd->m_uFlags & kAttack)) {
    UpdateEscort(dt);
    return;
  }
  COrv7Obj_DfmCircle* pCircle = GetCircle();
  // Here the owner chases the local player, who is escaping. The circle's speed scale must be
  // above zero because it serves as the delay in seconds for another player's aircraft.
  if (bChase && m_hChaseTarget.RefersTo(P) && IsAliveActive(P) && (Pd->m_uFlags & kEscape) &&
      !(Pd->m_uFlags & kManeuver) && pCircle && pCircle->GetSpeedScale() > kTiny) {
    float fDelay = kResetDelay;
    bool bSend = true;
    if (m_pOwner->IsOtherPlayer()) {
      fDelay = pCircle->GetSpeedScale();
    } else if (m_pOwner->IsBotOrAutoPilot()) {
      // The base update runs before m_fChaseDelay is read, so a delay it changes counts in this
      // same frame.
      COrv7Obj_DfmNpc::UpdateMovement(dt);
      fDelay = m_fChaseDelay;
    } else {
      bSend = false;
    }
    const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
    COrv7DFM_Recorder::SData state;
    // The pose sent is the local player's own recorded one from fDelay seconds back, so the chaser
    // follows the path the player has flown.
    if (pRecorder && pRecorder->GetStateAgo(&state, P, fDelay) && bSend && F)
      PushForecast(F, state.vPos, state.vRot, state.vVel);
    return;
  }
  // Reached when no case above applied. Entries left from an ended escort would otherwise count as
  // aged and be shown at the start of the next one.
  ClearSamples();
}

void COrv7Obj_DfmOnlineNpc::UpdateEscort(float dt) {
  COrv7ObjBase* P = LocalPlayer();
  COrv7ObjBase* pPlayer = ObjWorld().IsPlayerClass(P) ? P : nullptr;
  COrv7Obj_DfmPlayer* Pd = pPlayer ? ObjWorld().GetPlayerPlaneReadings().GetDfmPlayer(pPlayer) : nullptr;
  COrv7ObjBase* T = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!Pd || !T || !T->GetDfm()) return;
  COrv7Obj_OnlineDfmPlayer& online = Pd->m_online;
  // An owner that already has a slot keeps it, so it does not jump between positions. With no slot
  // and no gap it is not displayed as an escort.
  int32_t i = online.FindEscortIndex(m_pOwner);
  if (i < 0) i = online.FindEscortGap();
  if (i < 0) return;
  online.m_hEscort[i].Set(m_pOwner);
  // The jitter must be stepped before GetEscortOffset and the roll share before GetRollShare, so
  // that a new draw enters this frame's sample.
  StepJitter(dt);
  const zylib::Vector4 offset = GetEscortOffset(i);
  zylib::Matrix44 mt;
  mt.SetRotationTranslationV(T->m_current.m_mtxRotation, T->GetPosition());
  zylib::EulerAngles a;
  zylib::MatrixToEulerAnglesClamped(&a, mt);
  StepRollShare(dt);
  SEscortSample sample;
  sample.fTime = Now();
  sample.vOffset = offset;
  sample.vRoll = GetRollShare(a);
  sample.vVelocity = P->m_vVelocity;
  // Storing comes before taking so that a line delay of 0 works: the limit is then -0.0083 s, and
  // the sample just stored, of age 0, comes straight out. Until an entry has aged enough, nothing
  // is pushed.
  StoreSample(sample);
  SEscortSample out;
  if (!TakeSample(&out)) return;
  zylib::Vector4 pos;
  float afRotation[4];
  // Only the offset and the roll are delayed; the positions of player and target are the current
  // ones, so the escort stays with the player at any speed.
  PlaceEscort(out, P->GetPosition(), T->GetPosition(), &pos, afRotation);
  PushForecast(GetForecast(), pos, {afRotation[0], afRotation[1], afRotation[2], afRotation[3]}, P->m_vVelocity);
}

// Needs a non-null target and owner, which both start variants check first. A point on top of the
// target leaves a near-zero direction, and with it almost no velocity.
void COrv7Obj_DfmOnlineNpc::PlaceAt(COrv7ObjBase* pTarget, const zylib::Vector4& pos, float fSpeed) {
  const zylib::Vector4& t = pTarget->GetPosition();
  zylib::Vector4 dir = {t.x - pos.x, t.y - pos.y, t.z - pos.z, 0.0f};
  if (std::fabs(dir.x) >= kTiny || std::fabs(dir.y) >= kTiny || std::fabs(dir.z) >= kTiny) {
    const float l = Length(dir);
    dir = {dir.x / l, dir.y / l, dir.z / l, 0.0f};
  }
  zylib::EulerAngles a;
  zylib::DirectionToEuler(&a, dir);
  if (COrv7Obj_Forecast* F = GetForecast()) {
    F->m_vPosition = pos;
    F->m_afAttitude[0] = a.pitch, F->m_afAttitude[1] = a.yaw, F->m_afAttitude[2] = a.roll;
    F->m_vDirection = dir;
    F->m_fSpeed = fSpeed;
  }
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, a);
  // The current and the next pose are set alike, so the owner does not move between an old place
  // and the new one.
  m_pOwner->m_current.m_vPosition = m_pOwner->m_next.m_vPosition = pos;
  m_pOwner->m_current.m_mtxRotation = m_pOwner->m_next.m_mtxRotation = m;
  m_pOwner->m_vVelocity = {dir.x * fSpeed, dir.y * fSpeed, dir.z * fSpeed, 0.0f};
}

void COrv7Obj_DfmOnlineNpc::OnStartVariant() {
  COrv7ObjBase* T = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!IsAliveActive(T) || !(T->IsPlayerOrBot() || (T->m_attribute.m_uControl & 0x1u)) || !T->GetDfm()) return;
  COrv7Obj_Dfm* Td = T->GetDfm();
  COrv7ObjBase* pChosen = nullptr;
  for (uint32_t i = 0; i < 4; ++i) {
    COrv7ObjHandle* h = Td->GetPursuerHandle(i);
    COrv7ObjBase* p = h ? h->Get() : nullptr;
    // Takes the first pursuer that is not a player, or the last one found if all are players:
    // player, bot, bot yields the first bot.
    if (p && (!pChosen || pChosen->IsPlayer())) pChosen = p;
  }
  if (!pChosen) {
    OnStartVariantAt(T);
    return;
  }
  zylib::Vector4 v = pChosen->m_vVelocity;
  const float fSpeed = Length(v);
  if (fSpeed >= kTiny) v = {v.x / fSpeed, v.y / fSpeed, v.z / fSpeed, 0.0f};
  const zylib::Vector4& c = pChosen->GetPosition();
  // The point lies 300 behind the pursuer against its velocity, but PlaceAt turns the aircraft
  // towards T. A pursuer that stands still gives its own position.
  const zylib::Vector4 pos = {c.x - v.x * kPlaceBehind, c.y - v.y * kPlaceBehind, c.z - v.z * kPlaceBehind, 1.0f};
  // A point at or under the ground is given up here rather than raised, and the target itself
  // becomes the reference, subject to the test OnStartVariantAt makes of it.
  if (COrv7CollisionWorld::QueryGroundHeight(pos) >= pos.y) {
    OnStartVariantAt(T);
    return;
  }
  PlaceAt(T, pos, fSpeed);
}

void COrv7Obj_DfmOnlineNpc::OnStartVariantAt(COrv7ObjBase* T) {
  if (!m_pOwner || !IsAliveActive(T) || !(T->IsOtherPlayer() || (T->m_attribute.m_uControl & 0x1u))) return;
  zylib::Vector4 v = T->m_vVelocity;
  const float fSpeed = Length(v);
  if (fSpeed >= kTiny) v = {v.x / fSpeed, v.y / fSpeed, v.z / fSpeed, 0.0f};
  const zylib::Vector4& t = T->GetPosition();
  zylib::Vector4 pos = {t.x - v.x * kPlaceBehind, t.y - v.y * kPlaceBehind, t.z - v.z * kPlaceBehind, 1.0f};
  const float fGround = COrv7CollisionWorld::QueryGroundHeight(pos);
  // Only a point at or below the ground is lifted: with ground at 120, a height of 100 becomes
  // 130, while 125 stays as it is.
  if (fGround >= pos.y) pos.y = fGround + kGroundClearance;
  PlaceAt(T, pos, fSpeed);
}

}  // namespace ORV
