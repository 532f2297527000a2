/*
 * Starts, fades and stops the effects attached to the player's aircraft through the effect bridge,
 * and keeps the handles of those that must be stopped later, with -1 meaning none. The per-frame
 * Update turns flight inputs into ramps, thresholds and hold times that switch effects by slot.
 * Step follows the owner's damage level and plays pending bursts, while the event methods are
 * called directly for hits, shots, landings and similar moments. Effects whose handle is not kept
 * cannot be stopped from here. Without an owner or a bridge the start helpers do nothing and
 * return -1.
 */
#include "game/object/core/ObjPlayerEffect.h"

#include <algorithm>

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/ObjPlayerPlane.h"

namespace ORV {

namespace {
IOrv7ObjEffectBridge& Bridge() { return GetObjEffectBridge(); }
// Two life flags; either one set keeps damage effects from starting.
constexpr uint32_t kDestroyState = 0x300000;

// The player plane that owns the effects (not its gunner seats), or null.
const COrv7ObjPlayerPlane* OwnerPlane(const COrv7ObjBase* pOwner) {
  // The kind test must come before the cast, because callers go on to read the plane's engine
  // through the result.
  return pOwner && pOwner->GetKind() == kObjKindPlayerPlane ? static_cast<const COrv7ObjPlayerPlane*>(pOwner)
                                                            : nullptr;
}

// The engine effects run while the afterburner is fully lit.
bool EngineEffectsRun(const COrv6FlightEnginePlayer& engine, float /*fDelta*/) {
  return engine.m_hasAfterburner && engine.m_afterburner > 0.99999f;
}
}  // namespace

// Overwrites the handles without stopping what they refer to, so effects that should end have to
// be stopped before this call. The parameter record stays set.
void COrv7Obj_PlayerEffect::Reset() {
  m_nBursts = 0;
  std::fill(m_anHandle, m_anHandle + kSlots, -1);
  std::fill(m_anDamage, m_anDamage + 10, -1);
  std::fill(m_afHold, m_afHold + kSlots, 0.0f);
  std::fill(m_afLevel, m_afLevel + kSlots, 0.0f);
  m_nMode = 1;
  m_nCurrent = -1;
  m_uFlightMode = 0;
  m_fLevelA = m_fLevelB = m_fLevelC = m_fInput1 = m_fSpray = m_fCombined = m_fLastD = 0.0f;
  m_nSeenDamage = 0;
  m_nDamageEffect = -1;
  m_nSkill = m_nEffect3 = m_nLanding = m_nEffect14 = m_nEffect20 = -1;
  m_nEffect52 = m_nEffect0 = m_nEffect85 = m_nShotDown = -1;
  m_bGunEffect = 0;
  Bridge().ClearDamageFrames();
}

int32_t COrv7Obj_PlayerEffect::Attached(int32_t n, float fValue) {
  if (!m_pOwner || !Bridge().Exists()) return -1;
  return Bridge().StartAircraftEffect(n, m_pOwner, fValue, false);
}

int32_t COrv7Obj_PlayerEffect::AtAircraft(int32_t n, float fValue) {
  if (!m_pOwner || !Bridge().Exists()) return -1;
  const zylib::Vector4& p = m_pOwner->GetPosition();
  return Bridge().StartEffectAt(n, p.x, p.y, p.z, fValue);
}

namespace {
int32_t OnModel(int32_t n, COrv7ObjBase* pOwner) {
  if (!pOwner || !Bridge().Exists()) return -1;
  return Bridge().StartPointEffect(n, pOwner, false);
}
}  // namespace

// StopAll does not cover the skill handle, so that one is stopped separately before it is
// replaced.
void COrv7Obj_PlayerEffect::StartSkillEffect(float fValue) {
  StopAll();
  Stop(&m_nSkill);
  m_nSkill = Attached(2, fValue);
}

int32_t COrv7Obj_PlayerEffect::PlayEffectRecord(int32_t nType, int32_t nNumber, float fValue) {
  return PlayEvent(nType, nNumber, fValue);
}

void COrv7Obj_PlayerEffect::PlayGroundHitEffect(int32_t nKind, COrv7ObjBase* pOther) { PlayLandingEffect(nKind, pOther); }

// The type picks the way to start: 1 attached to the aircraft, 2 at its position, 3 a point effect
// with skill, 4 a plain point effect, 5 an arms effect. The handle goes to the caller and is not
// kept here, so StopAll does not end the effect. Unknown types return -1.
int32_t COrv7Obj_PlayerEffect::PlayEvent(int32_t nType, int32_t nNumber, float fValue) {
  if (!m_pOwner || !Bridge().Exists()) return -1;
  switch (nType) {
    case 1: return Bridge().StartAircraftEffect(nNumber, m_pOwner, fValue, false);
    case 2: return AtAircraft(nNumber, fValue);
    case 3: return Bridge().StartPointEffectWithSkill(nNumber, m_pOwner, false);
    case 4: return Bridge().StartPointEffect(nNumber, m_pOwner, false);
    case 5: return Bridge().StartArmsEffect(nNumber, m_pOwner);
    default: return -1;
  }
}

void COrv7Obj_PlayerEffect::StartEffect3() {
  Stop(&m_nEffect3);
  m_nEffect3 = Attached(3);
}

void COrv7Obj_PlayerEffect::StartEffect89() { AtAircraft(89); }

// Plays one effect at the aircraft's position and one attached to it, for a plane owner only. Kind
// 1, for example, gives 88 at the position and 6 attached. Only the attached handle is kept, so a
// new landing replaces the previous attached effect.
void COrv7Obj_PlayerEffect::PlayLandingEffect(int32_t nKind, COrv7ObjBase* pOther) {
  if (!OwnerPlane(m_pOwner)) return;
  int32_t nPoint, nAttached;
  switch (nKind) {
    case 0: nPoint = 87; nAttached = 4; break;
    case 1: nPoint = 88; nAttached = 6; break;
    case 2:
    case 6:
    case 9:
      nPoint = 89;
      // For these three kinds the category of the other object decides the attached effect; a null
      // object counts as any other category and gives 7.
      nAttached = pOther && pOther->GetCategory() == 11 ? 5 : 7;
      break;
    default: return;
  }
  AtAircraft(nPoint);
  Stop(&m_nLanding);
  m_nLanding = Attached(nAttached);
}

void COrv7Obj_PlayerEffect::StartEffect14() {
  Stop(&m_nEffect14);
  m_nEffect14 = OnModel(14, m_pOwner);
  // The flag is set even when the start returned -1, so it tells that the effect was requested,
  // not that it is running.
  m_bGunEffect = 1;
}

void COrv7Obj_PlayerEffect::StopEffect14() {
  Stop(&m_nEffect14);
  m_bGunEffect = 0;
}

void COrv7Obj_PlayerEffect::PlayPointEvent(int32_t nKind, int32_t nPoint) {
  if (nKind == 18) OnModel(64, m_pOwner);
  else if (nKind == 26) OnModel(nPoint != 0 ? 96 : 88, m_pOwner);
}

void COrv7Obj_PlayerEffect::PlayEffect87() { OnModel(87, m_pOwner); }
void COrv7Obj_PlayerEffect::PlayEffect33() { AtAircraft(33); }

void COrv7Obj_PlayerEffect::StartEffect20() {
  Stop(&m_nEffect20);
  m_nEffect20 = Attached(20);
}

void COrv7Obj_PlayerEffect::StartEffect53or54(int32_t nFlag) { Attached(nFlag == 1 ? 53 : 54); }

void COrv7Obj_PlayerEffect::StartEffect52() {
  Stop(&m_nEffect52);
  m_nEffect52 = Attached(52);
}

void COrv7Obj_PlayerEffect::StopEffect52() { Stop(&m_nEffect52); }

void COrv7Obj_PlayerEffect::StartEffect0() {
  Stop(&m_nEffect0);
  m_nEffect0 = Attached(0);
}

void COrv7Obj_PlayerEffect::StartEffect85() {
  Stop(&m_nEffect85);
  m_nEffect85 = Attached(85);
}

void COrv7Obj_PlayerEffect::PlayHitEffects(int32_t nClass) {
  if (nClass == 3) {
    for (int32_t n : {14, 15, 16}) OnModel(n, m_pOwner);
  } else if (nClass == 1) {
    for (int32_t n : {49, 50}) OnModel(n, m_pOwner);
  }
}

void COrv7Obj_PlayerEffect::PlayShotEffects(bool bFlag, int32_t n) {
  if (bFlag) {
    OnModel(49, m_pOwner);
    OnModel(50, m_pOwner);
  } else {
    // Even and odd n take different effects, so a running shot count alternates between 64 and 65.
    OnModel(n % 2 == 0 ? 64 : 65, m_pOwner);
  }
}

void COrv7Obj_PlayerEffect::StartShotDownEffect() {
  Stop(&m_nShotDown);
  m_nShotDown = Attached(8, 0.0f);
}

// Runs an effect while a part value is above zero. The handle test prevents a second start each
// frame, and a start that returned -1 is tried again on the next call.
void COrv7Obj_PlayerEffect::ThresholdEffect(int32_t nLevel, int32_t nSlot, int32_t nEffect) {
  if (m_afPart[nLevel] > 0.0f) {
    if (m_anHandle[nSlot] == -1) m_anHandle[nSlot] = OnModel(nEffect, m_pOwner);
  } else {
    Stop(&m_anHandle[nSlot]);
  }
}

void COrv7Obj_PlayerEffect::UpdateThresholdEffects() {
  ThresholdEffect(4, 1, 23);
  // One part value drives four slots, 7 to 10, with effects 27 to 30. Update drives these slots
  // too, as it does slot 1 above, so both paths share the same handles.
  for (int32_t i = 0; i < 4; ++i) ThresholdEffect(7, 7 + i, 27 + i);
  ThresholdEffect(10, 13, 57);
  ThresholdEffect(11, 14, 80);
}

// Slots 25 to 27 hold effects 11 to 13. They stop as soon as the afterburner is no longer full or
// the owner is not a plane.
void COrv7Obj_PlayerEffect::UpdateEngineEffects(float dt) {
  const COrv7ObjPlayerPlane* pPlane = OwnerPlane(m_pOwner);
  const bool bRun = pPlane && EngineEffectsRun(pPlane->m_engine, dt);
  for (int32_t i = 0; i < 3; ++i) {
    int32_t& h = m_anHandle[25 + i];
    if (!bRun) Stop(&h);
    else if (h == -1) h = Attached(11 + i);
  }
}

void COrv7Obj_PlayerEffect::UpdateSpray(float dt) {
  if (!m_pOwner || !m_pParams) return;
  const int32_t nKind = m_pOwner->GetKind();
  const int32_t nRecord = nKind == kObjKindPlayerHeli ? 1 : nKind == kObjKindPlayerGunner ? 2 : 0;
  // Effects by ground type 1, other, 0.
  static constexpr int32_t kEffect[3][3] = {{5, 6, 4}, {8, 9, 7}, {11, 12, 10}};
  const int32_t nGround = m_pOwner->m_collision.m_current.nKind;
  // The row follows the owner's kind and the column the ground kind: a helicopter over ground kind
  // 0 reads row 1, column 2, which is effect 7.
  const int32_t nEffect = kEffect[nRecord][nGround == 1 ? 0 : nGround == 0 ? 2 : 1];
  const zylib::Vector4& p = m_pOwner->GetPosition();
  const float fGround = COrv7ObjBase::GetGroundHeight(p);
  if (!(p.y - fGround < m_pParams->afLowHeight[nRecord])) return;
  // The timer runs only while the aircraft is low, and it starts at zero, so the first low frame
  // sprays at once. With an interval of 0.1 and frames of 0.016 the next spray comes on the
  // seventh frame.
  m_fSpray -= dt;
  if (m_fSpray >= 0.0f) return;
  m_fSpray = m_pParams->afSprayInterval[nRecord];
  // Placed at ground height below the aircraft, not at the aircraft itself.
  if (Bridge().Exists()) Bridge().StartEffectAt(nEffect, p.x, fGround, p.z, 0.0f);
}

void COrv7Obj_PlayerEffect::Stop(int32_t* pHandle) {
  // The handle is cleared even without a bridge, so stopping twice is harmless and callers can
  // assign a new handle straight afterwards.
  if (*pHandle != -1 && Bridge().Exists()) Bridge().StopEffect(*pHandle);
  *pHandle = -1;
}

// Covers slots 0 to 17 and the first five damage handles; the engine slots and the single-effect
// handles keep running. Levels and hold times stay, so a level effect stopped here restarts only
// after both have run down to zero.
void COrv7Obj_PlayerEffect::StopAll() {
  for (int32_t i = 0; i < 18; ++i) Stop(&m_anHandle[i]);
  for (int32_t i = 0; i < 5; ++i) Stop(&m_anDamage[i]);
}

// Unlike StopAll, this also zeroes levels and hold times, so an input still above its threshold
// starts its effect again in the next update.
void COrv7Obj_PlayerEffect::ClearLevels() {
  for (int32_t i = 0; i < 18; ++i) Stop(&m_anHandle[i]);
  std::fill(m_afHold, m_afHold + kSlots, 0.0f);
  std::fill(m_afLevel, m_afLevel + kSlots, 0.0f);
}

void COrv7Obj_PlayerEffect::StopDamageBursts() {
  for (int32_t i = 5; i < 10; ++i) Stop(&m_anDamage[i]);
}

// Starts an effect when v passes t and stops it once its level has faded to zero. The level moves
// by 0.5 per second: one second above the threshold gives 0.5, and the effect then lasts one more
// second. After a very short peak the level is gone almost at once, but the hold time still blocks
// a restart for 0.3 seconds, which prevents flicker around the threshold.
void COrv7Obj_PlayerEffect::UpdateLevelEffect(int32_t i, int32_t n, float v, float t, float dt) {
  m_nCurrent = i;
  if (v > t) {
    if (m_afLevel[i] <= 0.0f && m_afHold[i] <= 0.0f && Bridge().Exists())
      m_anHandle[i] = Bridge().StartAircraftEffect(n, m_pOwner, 1.0f, false);
    m_afHold[i] = kHold;
    m_afLevel[i] = std::min(1.0f, m_afLevel[i] + dt * 0.5f);
  } else {
    if (m_afHold[i] > 0.0f) m_afHold[i] -= dt;
    m_afLevel[i] = std::max(0.0f, m_afLevel[i] - dt * 0.5f);
    if (m_afLevel[i] == 0.0f) Stop(&m_anHandle[i]);
  }
}

// Has no fade: the effect stops in the first frame that bOn is false, and the hold time then
// delays a restart. A negative n keeps only the hold time and starts nothing.
void COrv7Obj_PlayerEffect::HoldEffect(int32_t s, int32_t n, bool bOn, float dt) {
  if (bOn) {
    if (n >= 0 && m_anHandle[s] == -1 && m_afHold[s] <= 0.0f && Bridge().Exists())
      m_anHandle[s] = Bridge().StartAircraftEffect(n, m_pOwner, 1.0f, false);
    m_afHold[s] = kHold;
  } else {
    if (m_afHold[s] > 0.0f) m_afHold[s] -= dt;
    Stop(&m_anHandle[s]);
  }
}

void COrv7Obj_PlayerEffect::Update(float dt, float b, float c, float d, float e, float f, float g, float h,
                                   int32_t l) {
  ++m_nUpdates;
  UpdateLevelEffect(15, 37, l == 1 ? 1.0f : 0.0f, 0.5f, dt);
  m_uFlightMode = static_cast<uint8_t>(l);
  if (const SPlayerEffectParams* p = m_pParams) {
    // Moves a level between 0 and 1, taking fRamp seconds for the full range. A ramp of zero
    // leaves the level unchanged and avoids the division.
    auto ramp = [dt](float* pLevel, float fRamp, bool bUp) {
      if (fRamp == 0.0f) return;
      *pLevel = std::clamp(*pLevel + (bUp ? dt : -dt) / fRamp, 0.0f, 1.0f);
    };
    ramp(&m_fLevelA, p->fRampA, b > 0.001f);
    // Level B rises only while d is above 0.5 and not falling, so m_fLastD must be updated after
    // this comparison.
    ramp(&m_fLevelB, p->fRampB, d > 0.5f && d >= m_fLastD);
    m_fLastD = d;
    // The exact comparison works because the clamp yields exactly 1. Level C therefore begins to
    // rise only when B is full.
    ramp(&m_fLevelC, p->fRampC, m_fLevelB == 1.0f);
  }
  m_fInput1 = std::clamp((b + 1.2f) * 0.5f, 0.0f, 1.0f);
  HoldEffect(1, 23, m_fLevelC > 0.01f, dt);
  UpdateLevelEffect(2, 22, b, 0.8f, dt);
  if (m_pParams) {
    HoldEffect(3, -1, e > m_pParams->afSpeedThreshold[0], dt);
    HoldEffect(4, 25, e > m_pParams->afSpeedThreshold[1], dt);
  }
  UpdateLevelEffect(5, 26, c, 0.8f, dt);
  // Below this speed the signed inputs count as zero, so their effects fade out instead of being
  // cut off.
  if (e < 200.0f) f = g = h = 0.0f;
  // Each input appears with both signs, giving each direction its own slot: f at 0.9 raises slot 7
  // while slot 8 sees -0.9 and fades.
  const float afSigned[6] = {f, -f, g, -g, h, -h};
  for (int32_t i = 0; i < 6; ++i) UpdateLevelEffect(7 + i, 27 + i, afSigned[i], 0.8f, dt);
  UpdateEngineEffects(dt);
  const COrv7ObjPlayerPlane* pPlane = OwnerPlane(m_pOwner);
  if (!pPlane || (pPlane->m_engine.m_flags & COrv6FlightEnginePlayer::kOnGround) == 0) UpdateSpray(dt);
  m_fCombined = std::clamp(m_fLevelA + m_fLevelB + m_fLevelC + m_fInput1, 0.0f, 1.0f);
}

// The afterburner value is dropped because UpdateEngineEffects reads it from the plane's engine.
// The two overloads differ only in argument count.
void COrv7Obj_PlayerEffect::Update(float dt, float fThrottle, float fBrake, float fThrust, float /*fAfterburner*/,
                                   float fSpeed2, float fPitch, float fRoll, float fYaw, int32_t nDrift) {
  Update(dt, fThrottle, fBrake, fThrust, fSpeed2, fPitch, fRoll, fYaw, nDrift);
}

void COrv7Obj_PlayerEffect::UpdateDamageEffects() {
  if (!m_pOwner) return;
  const COrv7Obj_Life& life = m_pOwner->m_life;
  const int32_t d = std::max(0, life.m_nDamageLevel);
  // Work is done only when the level changes. Going from 0 to 2 plays 56 once at the position and
  // attaches 44 and 45 in damage slots 0 and 1. A drop in level stops the attached effects and
  // attaches none.
  if (d == m_nSeenDamage) return;
  for (int32_t& hnd : m_anDamage) Stop(&hnd);
  if ((life.m_uFlags & kDestroyState) == 0 && Bridge().Exists()) {
    if (d >= 1 && d <= 4) Bridge().StartEffectAt(54 + d, m_pOwner->GetPosition().x, m_pOwner->GetPosition().y,
                                                 m_pOwner->GetPosition().z, 0.0f);
    // A dead owner still gets the one at the position, but nothing attached.
    if (!life.IsDead())
      for (int32_t lv = m_nSeenDamage + 1; lv <= std::min(d, 4); ++lv)
        if (lv >= 1) m_anDamage[lv - 1] = Bridge().StartAircraftEffect(43 + lv, m_pOwner, 1.0f, false);
  }
  m_nSeenDamage = d;
}

void COrv7Obj_PlayerEffect::Step() {
  if (!m_pOwner) return;
  if (m_pOwner->m_life.m_nDamageLevel < 3) Stop(&m_nDamageEffect);
  // One burst per call, so a count of 5 is spread over five steps. The count falls even without a
  // bridge.
  if (m_nBursts > 0) {
    if (Bridge().Exists()) Bridge().StartAircraftEffect(19, m_pOwner, 1.0f, false);
    --m_nBursts;
  }
  UpdateDamageEffects();
}

}  // namespace ORV
