// The effect and collision components of every object.
#include <cmath>

#include "core/math/Random.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

namespace {
// One set of values shared by every effect component, so SetTuning changes all of them at once.
// While the zeros stand, Update raises dust only for an object below the ground height.
COrv7Obj_Effect::Tuning s_tuning = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

IOrv7ObjEffectBridge& Bridge() { return GetObjEffectBridge(); }

// Null when there is no object manager. Callers test the result and then skip only the effect
// placed at the player.
COrv7ObjBase* PlayerObj() {
  const COrv7ObjManager* m = CurrentObjManager();
  return m ? m->GetPlayerObj() : nullptr;
}

// Selects row 1 of the dust tuning and dust effect 16 in Update; other kinds use row 0 and effect
// 13.
bool IsHelicopterKind(int32_t nKind) {
  return nKind == 10 || nKind == 14 || nKind == 16 || nKind == 28 || nKind == 29;
}
}  // namespace

// COrv7Obj_Effect

COrv7Obj_Effect::COrv7Obj_Effect() { Reset(); }

// Destroy nulls the pointer after its own release, so an object already destroyed does not hand
// the same player effect back a second time here.
COrv7Obj_Effect::~COrv7Obj_Effect() { ObjWorld().ReleasePlayerEffect(m_pPlayerEffect); }

void COrv7Obj_Effect::SetTuning(const Tuning& tuning) { s_tuning = tuning; }
const COrv7Obj_Effect::Tuning& COrv7Obj_Effect::GetTuning() { return s_tuning; }

// Does not touch m_vLastPosition. Only Reset and Update set it, so call Reset after changing the
// owner; otherwise the next Update measures speed from the old position.
void COrv7Obj_Effect::SetOwner(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  m_anchor.current.m_mtxRotation.SetIdentity();
}

// The old player effect is released first because the assignment below overwrites the only pointer
// to it held here.
void COrv7Obj_Effect::CreatePlayerEffect(COrv7ObjBase* pPlayer) {
  ObjWorld().ReleasePlayerEffect(m_pPlayerEffect);
  m_pPlayerEffect = ObjWorld().MakePlayerEffect(pPlayer);
}

// Also runs from the constructor, so m_pOwner and m_pPlayerEffect need their initial values before
// the constructor body starts. Handles are simply forgotten here; stopping the running effects is
// left to the owner-wide StopObjectEffects call further down.
void COrv7Obj_Effect::Reset() {
  for (int32_t& h : m_anSmoke) h = -1;
  for (float& f : m_afPart) f = 0.0f;
  for (int32_t i = 0; i < kHandles; ++i) {
    m_anHandle[i] = -1;
    m_afHold[i] = 0.0f;
    m_afIntensity[i] = 0.0f;
  }
  for (int32_t& h : m_anTrail) h = -1;
  m_nCrash = -1;
  m_nLastUsed = 2;
  // Starting from the owner's present position makes the first Update see only the movement since
  // this reset, not a jump from the origin.
  m_vLastPosition = m_pOwner ? m_pOwner->GetPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  m_vLastPosition.w = 0.0f;
  m_anchor.current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_anchor.next.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fPrevPitch = m_fPrevYaw = m_fPrevRoll = 0.0f;
  m_fPrevSpeed = 0.0f;
  m_fAcceleration = 0.0f;
  m_fDustTimer = 0.0f;
  m_fVisibility = 0.0f;
  m_nBurningFrames = 0;
  m_nDebrisCount = 0;
  m_nDebrisIndex = 0;
  m_fPrevDfmValue = 0.0f;
  if (m_pOwner && Bridge().Exists()) Bridge().StopObjectEffects(m_pOwner);
  // A plain assignment, so any other flag is dropped and the online bit is decided afresh.
  m_uFlags = COrv7PlayMode::IsOnline() ? kOnline : 0u;
  if (m_pPlayerEffect) m_pPlayerEffect->Reset();
}

// -1 marks an empty slot. The slot is emptied even when there is no bridge, so a second call on
// the same handle does nothing.
void COrv7Obj_Effect::StopHandle(int32_t& rHandle) {
  if (rHandle != -1 && Bridge().Exists()) Bridge().StopEffect(rHandle);
  rHandle = -1;
}

// Same contract as StopHandle, but the effect is asked to fade out instead of stopping. The slot
// is free for a new effect straight away.
void COrv7Obj_Effect::FadeHandle(int32_t& rHandle) {
  if (rHandle != -1 && Bridge().Exists()) Bridge().FadeOutEffect(rHandle);
  rHandle = -1;
}

// With a player effect present, everything is delegated and this component's own handles stay as
// they are. Otherwise the two tracked effects come first because their stop must also be recorded,
// and only if they were running. The loop at the end then finds those slots at -1 and passes over
// them.
void COrv7Obj_Effect::StopAll() {
  if (m_pPlayerEffect) {
    m_pPlayerEffect->StopAll();
    return;
  }
  if (m_anHandle[kDamageHandle] != -1) {
    Bridge().RecordEffectStop(m_pOwner, 2);
    StopHandle(m_anHandle[kDamageHandle]);
  }
  if (m_anHandle[kShotDownHandle] != -1) {
    Bridge().RecordEffectStop(m_pOwner, 1);
    StopHandle(m_anHandle[kShotDownHandle]);
  }
  for (int32_t& h : m_anHandle) StopHandle(h);
}

// StopAll has to run before the release, since for a player it works through the player effect
// itself.
void COrv7Obj_Effect::Destroy() {
  StopAll();
  ObjWorld().ReleasePlayerEffect(m_pPlayerEffect);
  m_pPlayerEffect = nullptr;
}

// Smoke comes in four steps, at more than 20, 40, 60 and 80 percent damage, in slots 1 to 4 with
// effects 44 to 47. At 50 percent, slots 1 and 2 are filled with effects 44 and 45. A dead object
// gets no new smoke.
void COrv7Obj_Effect::UpdateDamageSmoke(bool bRemote) {
  if (!m_pOwner || (m_pOwner->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) != 0) return;
  const float fDamage = m_pOwner->m_life.GetDamagePercent();
  const bool bMirror = bRemote || m_pOwner->IsOnlineMirror();
  for (int32_t i = 1; i <= 4; ++i) {
    // The slot check keeps repeated calls from stacking the same smoke. If the start returns -1
    // the slot stays empty and the next call tries again.
    if (fDamage > static_cast<float>(i * 20) && m_anSmoke[i] == -1)
      m_anSmoke[i] = Bridge().StartPointEffect(43 + i, m_pOwner, bMirror);
  }
}

void COrv7Obj_Effect::PostUpdate() {
  if (m_pPlayerEffect) m_pPlayerEffect->Step();
  ClearDamageSmoke();
}

// The counterpart of UpdateDamageSmoke for other players, whose damage can also go down. Falling
// from 70 to 45 percent stops slot 3 (60 >= 45) and leaves 1 and 2. The two comparisons are exact
// opposites, so a value right on a step, such as 40, never starts and stops the same smoke in
// turn.
void COrv7Obj_Effect::ClearDamageSmoke() {
  if (!m_pOwner || !m_pOwner->IsOtherPlayer()) return;
  const float fDamage = m_pOwner->m_life.GetDamagePercent();
  for (int32_t i = 1; i <= 4; ++i) {
    if (static_cast<float>(i * 20) >= fDamage) StopHandle(m_anSmoke[i]);
  }
}

// Unlike StopAll, this records the stop even when the slot was already empty. Kinds other than 1
// and 2 are ignored.
void COrv7Obj_Effect::StopTrackedEffect(int32_t nKind) {
  if (nKind == 1) {
    StopHandle(m_anHandle[kShotDownHandle]);
    Bridge().RecordEffectStop(m_pOwner, 1);
  } else if (nKind == 2) {
    StopHandle(m_anHandle[kDamageHandle]);
    Bridge().RecordEffectStop(m_pOwner, 2);
  }
}

// The record's type picks the bridge call, and -1 comes back for an unknown type or a missing
// owner. The handle is not stored here, so a caller that wants to stop the effect later must keep
// it. fValue matters only for types 1 and 2, or when a player effect takes over.
int32_t COrv7Obj_Effect::PlayEffectRecord(const EffectRecord& r, float fValue) {
  if (m_pPlayerEffect) return m_pPlayerEffect->PlayEffectRecord(r.nType, r.nNumber, fValue);
  if (!m_pOwner) return -1;
  const zylib::Vector4& p = m_pOwner->GetPosition();
  switch (r.nType) {
    case 1: {
      const int32_t h = Bridge().StartAircraftEffect(r.nNumber, m_pOwner, fValue, false);
      // Flag 0x20 adds the explosion sound, and only for type 1 records.
      if ((r.uFlags & 0x20u) != 0) Bridge().PlayExplosionSound(m_pOwner, 0);
      return h;
    }
    // Passes coordinates rather than the owner, so the effect gets the position the owner has at
    // this moment.
    case 2: return Bridge().StartEffectAt(r.nNumber, p.x, p.y, p.z, fValue);
    case 3: return Bridge().StartPointEffectWithSkill(r.nNumber, m_pOwner, false);
    case 4: return Bridge().StartPointEffect(r.nNumber, m_pOwner, false);
    case 5: return Bridge().StartArmsEffect(r.nNumber, m_pOwner);
    default: return -1;
  }
}

int32_t COrv7Obj_Effect::PlayHitEffect(int32_t nKind, float fScale, bool bNotify, int32_t nArg) {
  if (!m_pOwner) return -1;
  if (nKind >= 4 && nKind <= 6 && m_anHandle[kShotDownHandle] != -1 && Bridge().Exists())
    Bridge().StopEffect(m_anHandle[kShotDownHandle]);
  // Kind 2 replaces what the object was showing: slots 0 to 13 and all damage smoke are stopped
  // before the new effect starts. Higher slots are outside the loop and are left alone.
  if (nKind == 2) {
    for (int32_t i = 0; i <= 13; ++i) StopHandle(m_anHandle[i]);
    for (int32_t& h : m_anSmoke) StopHandle(h);
  }
  const int32_t h = Bridge().StartAircraftEffect(nKind, m_pOwner, ClampEffectScale(fScale, m_pOwner), false);
  // nArg is used only for this record, so it has no influence when bNotify is false.
  if (bNotify) Bridge().RecordEffectStart(m_pOwner, nKind, nArg);
  return h;
}

void COrv7Obj_Effect::StartShotDownEffect() {
  if (m_pPlayerEffect) {
    m_pPlayerEffect->StartShotDownEffect();
    return;
  }
  if (!m_pOwner) return;
  // The shot-down smoke runs until stopped: one started before (the aircraft's own shot-down step
  // and its destroy step both start it) is stopped, not left running with its handle lost.
  StopHandle(m_anHandle[kShotDownHandle]);
  // PlayGroundHitEffect keeps its effects 4, 5 and 6 in this same slot, so at most one of these is
  // tracked at a time.
  m_anHandle[kShotDownHandle] = Bridge().StartAircraftEffect(7, m_pOwner, 0.0f, false);
}

// pShot is used only by the player effect. For other objects the checks run left to right, so the
// distance test is asked only about an owner that has an actor.
void COrv7Obj_Effect::PlayFiringEffect(const void* pShot) {
  if (m_pPlayerEffect) {
    m_pPlayerEffect->PlayFiringEffect(pShot);
    return;
  }
  if (!m_pOwner || !m_pOwner->GetActor() || !Bridge().IsNearEffect(m_pOwner)) return;
  Bridge().StartAircraftEffect(1, m_pOwner, 0.0f, false);
}

// Kinds 10 to 13 map to effects 34, 33, 35 and 36; kind 11, for instance, reads kEffect[1], which
// is 33. The range check keeps the index within the table.
void COrv7Obj_Effect::PlayEventPointEffect(int32_t nKind) {
  static const int32_t kEffect[4] = {34, 33, 35, 36};
  if (!m_pOwner || nKind < 10 || nKind > 13) return;
  Bridge().StartPointEffect(kEffect[nKind - 10], m_pOwner, false);
}

// The mission manager and the activated state are required for players too, as they are tested
// before delegating. The effect is held in kDamageHandle, so StopTrackedEffect(2) and
// UpdateBurning can end it.
void COrv7Obj_Effect::PlayEngineEffect(float fScale) {
  if (!g_pMissionManager || !m_pOwner || !m_pOwner->HasState(COrv7ObjBase::kActivated)) return;
  if (m_pPlayerEffect) {
    m_pPlayerEffect->PlayEngineEffect(fScale);
    return;
  }
  if (COrv7PlayMode::IsOnline() && m_pOwner->GetKind() == kObjKindGround) return;
  m_nLastUsed = 0;
  m_anHandle[kDamageHandle] = Bridge().StartAircraftEffect(0, m_pOwner, ClampEffectScale(fScale, m_pOwner), false);
}

void COrv7Obj_Effect::PlayCrashEffect(bool bRemote) {
  if (!m_pOwner) return;
  // Within range, effect 78 is started twice: once on the player, through the skill variant, and
  // once on the crashed object. Without a player only the second one starts.
  if (Bridge().IsInExplosionRange(m_pOwner)) {
    if (COrv7ObjBase* pPlayer = PlayerObj()) Bridge().StartPointEffectWithSkill(78, pPlayer, bRemote);
    Bridge().StartPointEffect(78, m_pOwner, bRemote);
  }
  // The height band of the crash-site effect is not known here yet: aircraft effect 9 always.
  Bridge().StartAircraftEffect(9, m_pOwner, 0.0f, bRemote);
  UpdateDamageSmoke(bRemote);
}

void COrv7Obj_Effect::PlayBurnEffect(bool bRemote) {
  if (!m_pOwner) return;
  Bridge().StartAircraftEffect(8, m_pOwner, 0.0f, bRemote);
  // Arms UpdateBurning for its next five calls. Burning again sets the count back to five rather
  // than adding to it.
  m_nBurningFrames = 5;
  // One random number serves both tests, so the chances are cumulative limits. With limits 0.3 and
  // 0.5, a draw of 0.2 gives effect 42, 0.4 gives 43 and 0.7 gives no trail; the second limit must
  // be above the first for 43 to occur.
  const float f = RandomUnit();
  if (f < s_tuning.afBurnTrailChance[0]) m_anTrail[0] = Bridge().StartAircraftEffect(42, m_pOwner, 0.0f, bRemote);
  else if (f < s_tuning.afBurnTrailChance[1]) m_anTrail[0] = Bridge().StartAircraftEffect(43, m_pOwner, 0.0f, bRemote);
  UpdateDamageSmoke(bRemote);
}

// The stop of the shot-down effect is recorded before the start of effect 3, keeping the records
// in the order the effects change.
void COrv7Obj_Effect::PlaySinkEffect() {
  if (!m_pOwner) return;
  StopHandle(m_anHandle[kShotDownHandle]);
  Bridge().RecordEffectStop(m_pOwner, 1);
  Bridge().StartAircraftEffect(3, m_pOwner, 0.0f, false);
  Bridge().RecordEffectStart(m_pOwner, 3, 0);
  Bridge().PlayExplosionSound(m_pOwner, 0);
}

// The shot-down effect is stopped and recorded before anything is decided, so this happens for
// players and for unknown kinds as well.
void COrv7Obj_Effect::PlayGroundHitEffect(int32_t nKind, COrv7ObjBase* pOther) {
  if (!m_pOwner) return;
  StopHandle(m_anHandle[kShotDownHandle]);
  Bridge().RecordEffectStop(m_pOwner, 1);
  if (m_pPlayerEffect) {
    m_pPlayerEffect->PlayGroundHitEffect(nKind, pOther);
    return;
  }
  // Left without values because each case that reaches the code after the switch sets both; the
  // other paths return.
  int32_t nEffect, nSound;
  switch (nKind) {
    case 0: nEffect = 4; nSound = 2; break;
    case 1: nEffect = 6; nSound = 1; break;
    case 2:
    case 6:
      // Hitting another air object counts as a mid-air explosion. PlayHitEffect gets bNotify true
      // and records its own start, so this path returns before the record below.
      if (pOther && (pOther->m_attribute.m_uFlags & COrv7Obj_Attribute::kAir) != 0) {
        PlayHitEffect(2, 0.0f, true, 0);
        Bridge().StartPointEffect(58, m_pOwner, false);
        Bridge().PlayExplosionSound(m_pOwner, 0);
        return;
      }
      nEffect = 5;
      nSound = 3;
      break;
    default: return;
  }
  StopHandle(m_anHandle[kShotDownHandle]);
  m_anHandle[kShotDownHandle] = Bridge().StartAircraftEffect(nEffect, m_pOwner, 0.0f, false);
  Bridge().RecordEffectStart(m_pOwner, nEffect, 0);
  Bridge().PlayExplosionSound(m_pOwner, nSound);
}

void COrv7Obj_Effect::PlayDeathEffect(float fScale) {
  if (m_pPlayerEffect) {
    m_pPlayerEffect->PlayDeathEffect(fScale);
    return;
  }
  if (!m_pOwner) return;
  // The explosion at the model's own points (a ground object's, which no aircraft group names);
  // the aircraft explosion comes with the hit effect below.
  if (Bridge().IsNearEffect(m_pOwner)) {
    Bridge().StartPointEffect(2, m_pOwner, false);
    if (m_pOwner->m_nCrashKind == 1) Bridge().StartPointEffect(58, m_pOwner, false);
    else if (m_pOwner->m_nCrashKind == 3) Bridge().StartPointEffect(59, m_pOwner, false);
  }
  // Kinds 7, 8, 10, 13 to 16 and 26 to 29 use effect 76, kind 9 uses 77, and other kinds have
  // none. As in PlayCrashEffect, the effect is started on both the player and this object.
  if (Bridge().IsInExplosionRange(m_pOwner)) {
    const int32_t k = m_pOwner->GetKind();
    int32_t nEffect = -1;
    if (k == 7 || k == 8 || k == 10 || (k >= 13 && k <= 16) || (k >= 26 && k <= 29)) nEffect = 76;
    else if (k == 9) nEffect = 77;
    if (nEffect != -1) {
      if (COrv7ObjBase* pPlayer = PlayerObj()) Bridge().StartPointEffectWithSkill(nEffect, pPlayer, false);
      Bridge().StartPointEffect(nEffect, m_pOwner, false);
    }
  }
  // Runs last for every non-player object with an owner, near or far, and clears the smoke and
  // tracked slots. bNotify is false, so no start is recorded from here.
  PlayHitEffect(2, fScale, false, 0);
}

void COrv7Obj_Effect::UpdateBurning() {
  if (!m_pOwner) return;
  // For this kind, the damage effect lasts only as long as the burning status bit. The handle test
  // makes the stop be recorded once, not on every call.
  if (m_pOwner->GetKind() == kObjKindAircraftNpc2 &&
      (m_pOwner->m_attribute.m_uStatusExtra & COrv7Obj_Attribute::kBurning) == 0 &&
      m_anHandle[kDamageHandle] != -1) {
    StopHandle(m_anHandle[kDamageHandle]);
    Bridge().RecordEffectStop(m_pOwner, 2);
  }
  if (m_nBurningFrames <= 0) return;
  Bridge().StartAircraftEffect(19, m_pOwner, RandomUnit() * 30.0f, false);
  // Status bit 0x2 suppresses debris. The count is cleared only by Reset, so repeated burns share
  // one allowance of 30 pieces, numbered 0 to 29 through the value argument.
  if ((m_pOwner->m_attribute.m_uStatus & 0x2u) == 0 && m_nDebrisCount < 30) {
    Bridge().StartAircraftEffect(21, m_pOwner, static_cast<float>(m_nDebrisIndex), false);
    ++m_nDebrisCount;
    if (++m_nDebrisIndex > 30) m_nDebrisIndex = 0;
  }
  --m_nBurningFrames;
}

// Turns a noisy value into an effect that starts once and fades out. Intensity climbs or falls by
// half of fDelta per call: at fDelta 0.02 it moves 0.01, so going from 0 to 1 takes 100 calls.
// Slots outside the handle range are ignored.
void COrv7Obj_Effect::SetIntensityEffect(int32_t nIndex, int32_t nEffectNo, float fValue, float fThreshold,
                                         float fDelta) {
  if (nIndex < 0 || nIndex >= kHandles) return;
  float& rHold = m_afHold[nIndex];
  float& rIntensity = m_afIntensity[nIndex];
  if (fValue > fThreshold) {
    // A start needs both the intensity and the hold time to have run out. The hold is renewed to
    // 0.1 on each call above the threshold, so a value flickering around it does not restart the
    // effect at once.
    if (rIntensity <= 0.0f && rHold <= 0.0f && m_pOwner)
      m_anHandle[nIndex] = Bridge().StartPointEffect(nEffectNo, m_pOwner, false);
    rHold = 0.1f;
    rIntensity = std::fmin(rIntensity + fDelta * 0.5f, 1.0f);
    return;
  }
  if (rHold > 0.0f) rHold -= fDelta;
  rIntensity = std::fmax(rIntensity - fDelta * 0.5f, 0.0f);
  // Reached on each call while the value stays low; after the first time the handle is -1 and
  // nothing happens.
  if (rIntensity <= 0.0f) FadeHandle(m_anHandle[nIndex]);
}

// Switches on the sign of the part value: above zero the effect is started once and kept,
// otherwise it is faded out. The value and handle indices are checked separately because the
// arrays differ in size.
void COrv7Obj_Effect::SetPartEffect(int32_t nValueIndex, int32_t nHandleIndex, int32_t nEffectNo) {
  if (nValueIndex < 0 || nValueIndex >= 12 || nHandleIndex < 0 || nHandleIndex >= kHandles) return;
  if (m_afPart[nValueIndex] > 0.0f) {
    if (m_anHandle[nHandleIndex] == -1 && m_pOwner) {
      m_anHandle[nHandleIndex] = Bridge().StartPointEffect(nEffectNo, m_pOwner, false);
      m_nLastUsed = nHandleIndex;
    }
  } else {
    FadeHandle(m_anHandle[nHandleIndex]);
  }
}

// Slots 2 to 6 and their effect numbers 23 and 27 to 30 are the same ones Update passes to
// SetIntensityEffect. Both paths share these handles and intensities, so a changed slot or effect
// number has to be changed in both.
void COrv7Obj_Effect::UpdatePartEffects() {
  m_afIntensity[2] = m_afPart[4];
  for (int32_t i = 3; i <= 6; ++i) m_afIntensity[i] = m_afPart[7];
  SetPartEffect(4, 2, 23);
  SetPartEffect(8, 3, 27);
  SetPartEffect(8, 4, 28);
  SetPartEffect(8, 5, 29);
  SetPartEffect(8, 6, 30);
  SetPartEffect(10, 15, 57);
}

// An index outside 0 to 11 reads as 0; with a player effect, the index is passed on unchecked.
float COrv7Obj_Effect::GetPartValue(int32_t nIndex) const {
  if (m_pPlayerEffect) return m_pPlayerEffect->GetPartValue(nIndex);
  return nIndex >= 0 && nIndex < 12 ? m_afPart[nIndex] : 0.0f;
}

void COrv7Obj_Effect::PlayGroundFireEffect() {
  if (!m_pOwner || m_pOwner->IsPlayer()) return;
  Bridge().StartAircraftEffect(10, m_pOwner, 0.0f, false);
}

void COrv7Obj_Effect::ClearEffectGroup() {
  if (m_pOwner) Bridge().ClearPointGroup(m_pOwner, 21);
}

void COrv7Obj_Effect::PlayHitAndExplosion(bool bNotify) {
  PlayHitEffect(2, 0.0f, bNotify, 32);
  if (m_pOwner) Bridge().PlayExplosionSound(m_pOwner, 0);
}

void COrv7Obj_Effect::Update(float fDelta, float fGroundHeight) {
  if (!m_pOwner) return;
  const zylib::CZyLocator& pose = m_pOwner->m_current;
  const zylib::Matrix34& m = pose.m_mtxRotation;
  // Row 2 is the forward axis, so a raised nose gives a negative pitch: forward (0, 0.5, 0.866)
  // yields about -0.52 radians. Dividing by the horizontal length keeps the pitch independent of
  // heading.
  const float fPitch = std::atan2(-m.row[2].y, std::sqrt(m.row[2].x * m.row[2].x + m.row[2].z * m.row[2].z));
  const float fYaw = std::atan2(m.row[2].x, m.row[2].z);
  const float fRoll = std::atan2(m.row[0].y, m.row[1].y);
  const zylib::Vector4& p = pose.m_vPosition;
  const float dx = p.x - m_vLastPosition.x, dy = p.y - m_vLastPosition.y, dz = p.z - m_vLastPosition.z;
  // Speed comes from the distance moved since the last call; a zero time step gives 0 instead of a
  // division by zero.
  const float fSpeed = fDelta > 0.0f ? std::sqrt(dx * dx + dy * dy + dz * dz) / fDelta : 0.0f;
  m_vLastPosition = {p.x, p.y, p.z, 0.0f};
  // A running average of the speed change per call, not per unit of time. That is why the limits
  // below are scaled by fDelta: with a steady gain the average settles at that gain, so at fDelta
  // 0.02 the onset limit is a gain of 0.2 per call.
  m_fAcceleration = (fSpeed - m_fPrevSpeed) * 0.033f + m_fAcceleration * 0.967f;

  const COrv7Obj_Dfm* pDfm = m_pOwner->GetDfm();
  const uint32_t uDfm = pDfm ? ObjWorld().GetDfmFlags(pDfm) : 0u;
  const bool bOnset = m_fAcceleration > 10.0f * fDelta;
  bool bVapour = bOnset && ((uDfm & 0x6u) != 0 || fSpeed > 222.22223f);
  // Above this speed no onset is needed; vapour shows unless the object is slowing down markedly.
  if (fSpeed > 408.34802f && m_fAcceleration > -10.0f * fDelta) bVapour = true;
  if (m_pOwner->IsOtherPlayer() && (uDfm & 0x4u) != 0) {
    // The DFM's value is not carried by the DFM component yet: it reads as 0.
    const float fValue = 0.0f;
    bVapour = fValue > m_fPrevDfmValue || fValue > 0.5f;
    m_fPrevDfmValue = fValue;
  }
  // Must stay after the other vapour decisions, because flag 0x40 overrules them all.
  if ((uDfm & 0x40u) != 0) bVapour = false;

  const float fPitchChange = fPitch - m_fPrevPitch;
  const float fRollChange = fRoll - m_fPrevRoll;
  // Each direction has its own slot, with the opposite one fed the negated change. A pitch change
  // of 0.02 builds slot 3 while slot 4 decays; both can never build in the same call.
  SetIntensityEffect(3, 27, fPitchChange, 0.01f, fDelta);
  SetIntensityEffect(4, 28, -fPitchChange, 0.01f, fDelta);
  SetIntensityEffect(5, 29, fRollChange, 0.01f, fDelta);
  SetIntensityEffect(6, 30, -fRollChange, 0.01f, fDelta);
  SetIntensityEffect(7, 22, bOnset ? 1.0f : 0.0f, 0.01f, fDelta);
  SetIntensityEffect(2, 23, bVapour ? 1.0f : 0.0f, 0.01f, fDelta);

  const int32_t nRow = IsHelicopterKind(m_pOwner->GetKind()) ? 1 : 0;
  const int32_t nDustEffect = nRow == 1 ? 16 : 13;
  // The timer runs only while the object is low, and being below the ground height also counts as
  // low. It starts at 0 after Reset, so the first low call with a positive fDelta raises dust at
  // once, and later puffs follow the interval. The dust is placed at ground height, not at the
  // object.
  if (p.y - fGroundHeight < s_tuning.afDustHeight[nRow]) {
    m_fDustTimer -= fDelta;
    if (m_fDustTimer < 0.0f) {
      m_fDustTimer = s_tuning.afDustInterval[nRow];
      Bridge().StartEffectAt(nDustEffect, p.x, fGroundHeight, p.z, 0.0f);
    }
  }

  // Saved only after the changes above have been used; storing them earlier would make each
  // difference zero.
  m_fPrevPitch = fPitch;
  m_fPrevYaw = fYaw;
  m_fPrevRoll = fRoll;
  m_fPrevSpeed = fSpeed;

  float fVisibility;
  // The first matching case wins. Flag 0x40 hides, 0x4 grows from the last value by fDelta, and
  // the fallback adds the four manoeuvre intensities as updated in this call. The sum can pass 1,
  // for example 0.4 + 0.7, hence the clamp below.
  if ((uDfm & 0x40u) != 0) fVisibility = 0.0f;
  else if ((uDfm & 0x4u) != 0) fVisibility = m_fVisibility + fDelta;
  else if (m_pOwner->IsOnlineAircraft() && (uDfm & 0x1u) != 0) fVisibility = 0.0f;
  else fVisibility = m_afIntensity[3] + m_afIntensity[4] + m_afIntensity[5] + m_afIntensity[6];
  m_fVisibility = std::fmin(std::fmax(fVisibility, 0.0f), 1.0f);
}

// Only objects of the effect category keep a scale, limited to 0 to 60: 75 becomes 60 and -5
// becomes 0. For any other object or null the result is 0.
float COrv7Obj_Effect::ClampEffectScale(float fScale, const COrv7ObjBase* pObj) {
  if (!pObj || pObj->GetCategory() != kObjCategoryEffect || fScale < 0.0f) return 0.0f;
  return fScale > 60.0f ? 60.0f : fScale;
}

// A missing object also gives 0, the same as two objects at one spot, so callers that care must
// check for null first.
float COrv7Obj_Effect::DistanceTo(const COrv7ObjBase* pObj, const COrv7ObjBase* pOther) {
  if (!pObj || !pOther) return 0.0f;
  const zylib::Vector4& a = pObj->GetPosition();
  const zylib::Vector4& b = pOther->GetPosition();
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// COrv7Obj_Collision

void SOrv7ProbeResult::Reset() { *this = SOrv7ProbeResult{}; }

// Mode 0 turns the ground probe off, so after a reset IssueGroundProbe requests nothing until a
// mode is set again.
void COrv7Obj_Collision::Reset() {
  m_pPending = nullptr;
  m_current.Reset();
  m_previous.Reset();
  m_vProbePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fProbeHeightOffset = 0.0f;
  m_nProbeMode = 0;
}

// Collects the answer to the probe that IssueGroundProbe requested earlier, so the result lags
// behind the request. The last result moves to m_previous first; without a pending request or a
// hit, m_current stays in its reset state.
int32_t COrv7Obj_Collision::BeginFrame(float /*fDelta*/) {
  m_previous = m_current;
  m_current.Reset();
  if (COrv7IntersectRequest* r = m_pPending) {
    // Read once: the record goes back to the pool when the frame's requests are cleared.
    m_pPending = nullptr;
    if (const COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) pManager->FetchResult(r);
    if (r->HasHit()) {
      const zylib::Vector4 h = {r->m_vHitPosition.x - r->m_vStart.x, r->m_vHitPosition.y - r->m_vStart.y,
                                r->m_vHitPosition.z - r->m_vStart.z, 0.0f};
      m_current.bHit = true;
      m_current.vHit = {r->m_vHitPosition.x, r->m_vHitPosition.y, r->m_vHitPosition.z, 1.0f};
      m_current.vNormal = r->m_vHitNormal;
      // Measured from the request's start point. A ground probe starts m_fProbeHeightOffset above
      // the probe point, so that offset is part of the distance.
      m_current.fDistance = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
      m_current.fFraction = r->m_fFraction;
      m_current.nKind = r->m_nKind;
      m_current.uCategory = r->m_uCategory;
      m_current.object = r->m_hitObject;
    }
  }
  return 0;
}

// Mode 0 never gets this far from IssueGroundProbe. Mode 1 and unlisted modes fall back to 8.
uint32_t COrv7Obj_Collision::GroundProbeFlags(int32_t nMode) {
  switch (nMode) {
    case 2: return 16;
    case 3: return 2;
    case 4: return 515;
    default: return 8;
  }
}

void COrv7Obj_Collision::IssueGroundProbe(float /*fDelta*/) {
  // Cleared before the early returns, so that BeginFrame cannot read an older request when no new
  // one is made.
  m_pPending = nullptr;
  if (!m_pOwner || m_nProbeMode == 0) return;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return;
  zylib::Vector4 start;
  // Uses the next pose, so the probe looks at where the object is about to be. With the point at
  // height 100 and an offset of 5, the segment runs from 105 straight down to -10.
  TransformPointNext(m_vProbePoint, &start);
  const zylib::Vector4 end = {start.x, -10.0f, start.z, 1.0f};
  start.y += m_fProbeHeightOffset;
  // A start below the end height would turn the probe upwards, so it is skipped.
  if (start.y < -10.0f) return;
  if (start.y > 9999.0f) start.y = 9999.0f;
  m_pPending = pManager->RequestSegmentEx(start, end, 1.0f, GroundProbeFlags(m_nProbeMode), m_pOwner->m_nObjId,
                                          false, true);
}

// Probes from a point in the object's own space along one axis of its current pose. nRow must be 0
// to 2 and is not checked. A negative length probes the opposite way; zero length, no owner or no
// manager gives null. The request is returned and not kept in m_pPending, so BeginFrame does not
// read it.
COrv7IntersectRequest* COrv7Obj_Collision::ProbeAlongAxis(int32_t nRow, float fLength, uint32_t uFlags,
                                                          const zylib::Vector4& local) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (fLength == 0.0f || !m_pOwner || !pManager) return nullptr;
  zylib::Vector4 start;
  TransformPointCurrent(local, &start);
  const zylib::Vector4& axis = m_pOwner->m_current.m_mtxRotation.row[nRow];
  const zylib::Vector4 end = {start.x + axis.x * fLength, start.y + axis.y * fLength, start.z + axis.z * fLength, 1.0f};
  return pManager->RequestSegment(start, end, 1.0f, uFlags, m_pOwner->m_nObjId, false);
}

COrv7IntersectRequest* COrv7Obj_Collision::ProbeAlongForward(float fLength, uint32_t uFlags, const zylib::Vector4& l) {
  return ProbeAlongAxis(2, fLength, uFlags, l);
}
COrv7IntersectRequest* COrv7Obj_Collision::ProbeAlongRight(float fLength, uint32_t uFlags, const zylib::Vector4& l) {
  return ProbeAlongAxis(0, fLength, uFlags, l);
}
COrv7IntersectRequest* COrv7Obj_Collision::ProbeAlongUp(float fLength, uint32_t uFlags, const zylib::Vector4& l) {
  return ProbeAlongAxis(1, fLength, uFlags, l);
}

namespace {
// Multiplies the point as a row vector and adds the position: (0, 0, 2) with row 2 at (1, 0, 0)
// and position (10, 0, 0) gives (12, 0, 0). pOut must not be the input point, because x is written
// before y and z are computed from it.
void TransformBy(const zylib::CZyLocator& pose, const zylib::Vector4& v, zylib::Vector4* pOut) {
  const zylib::Matrix34& m = pose.m_mtxRotation;
  const zylib::Vector4& t = pose.m_vPosition;
  pOut->x = v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x + t.x;
  pOut->y = v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y + t.y;
  pOut->z = v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z + t.z;
  pOut->w = 1.0f;
}
}  // namespace

// Without an owner the output is left untouched, which is why the probe methods check m_pOwner
// before using the result.
void COrv7Obj_Collision::TransformPointCurrent(const zylib::Vector4& point, zylib::Vector4* pOut) const {
  if (m_pOwner && pOut) TransformBy(m_pOwner->m_current, point, pOut);
}

void COrv7Obj_Collision::TransformPointNext(const zylib::Vector4& point, zylib::Vector4* pOut) const {
  if (m_pOwner && pOut) TransformBy(m_pOwner->m_next, point, pOut);
}

}  // namespace ORV
