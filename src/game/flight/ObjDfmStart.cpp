/*
 * Answers the geometric and tuning questions that decide whether one aircraft may start a DFM on
 * another. Each aircraft's defence sphere lies behind it, and a pursuer qualifies by being inside
 * the other's sphere, so the entry checks call the other aircraft's start part and pass their own
 * owner as the opponent. Sphere and start-angle values come from flight parameters for the player,
 * from the last received record for another player, and from the tuning tables otherwise. The
 * checks store nothing between calls; among the methods here only SetRemoteValues changes the
 * object.
 */
#include "game/flight/ObjDfmStart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/FlightParameters.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "save/progression/SkillManager.h"

namespace ORV {

using zylib::Vector4;

namespace {

constexpr float kDeg = 0.017453292f;
constexpr float kRad = 57.29578f;

bool Tiny(float f) { return std::fabs(f) < zylib::kTinyThreshold; }

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
const Vector4& Forward(const COrv7ObjBase* p) { return p->m_current.m_mtxRotation.row[2]; }
// v in the axes of the object's rotation.
Vector4 ToLocal(const COrv7ObjBase* p, const Vector4& v) {
  // The rows are the object's axes in world space, so three dot products replace a matrix inverse.
  // This holds while the rows stay perpendicular and of unit length.
  const Vector4* r = p->m_current.m_mtxRotation.row;
  return {Dot(v, r[0]), Dot(v, r[1]), Dot(v, r[2]), 0.0f};
}

// A missing opponent counts as a non-player, so the sphere getters then return the NPC values.
bool AgainstPlayers(const COrv7ObjBase* pOther) { return pOther && (pOther->IsPlayer() || pOther->IsOtherPlayer()); }

const FlightParameters* PlayerParams(COrv7ObjBase* pOwner) {
  return ObjWorld().GetPlayerPlaneReadings().GetFlightParameters(pOwner);
}

bool SkillApplies(const COrv7ObjBase* pObj, int32_t nEffect) {
  return pObj && pObj->IsPlayer() && COrv7SkillManager::Get().CheckEffect(nEffect);
}

const SDfmLevelRecord& TargetLevel(COrv7ObjBase* pOwner) {
  // Reads the record of the owner's target, not the owner's own, so chase distances and start
  // offsets follow whoever is being pursued.
  return GetDfmTuning(pOwner ? pOwner->GetTarget() : nullptr);
}

// A received value: a finite one clamped to lo..hi, else the old one.
float Received(float fValue, float fOld, float fHi) {
  // Finiteness is tested first because std::clamp hands a NaN straight back, which would then be
  // stored.
  return std::isfinite(fValue) ? std::clamp(fValue, 0.0f, fHi) : fOld;
}

}  // namespace

bool IsInCone(const COrv7ObjBase* a, const COrv7ObjBase* b, float fDegrees) {
  if (!a || !b || !(fDegrees > 0.0f)) return false;
  Vector4 v = ToLocal(a, Sub(b->GetPosition(), a->GetPosition()));
  // Coincident positions give no direction to normalise. The near-zero vector is kept, so the
  // angle comes out near 90 degrees and narrower cones reject the pair.
  if (!(Tiny(v.x) && Tiny(v.y) && Tiny(v.z))) {
    const float n = std::sqrt(Dot(v, v));
    v = {v.x / n, v.y / n, v.z / n, 0.0f};
  }
  // Rounding can push v.z slightly past 1, where acos returns NaN and the comparison would reject
  // a target dead ahead.
  return std::acos(std::clamp(v.z, -1.0f, 1.0f)) <= fDegrees * kDeg;
}

float GetRearAngle(const COrv7ObjBase* a, const COrv7ObjBase* b) {
  // A result of 0 also means that a is exactly behind b, so callers must test for null themselves,
  // as IsInRearSphere does.
  if (!a || !b) return 0.0f;
  const Vector4& f = Forward(b);
  return zylib::CalcVectorAngle(Sub(a->GetPosition(), b->GetPosition()), {-f.x, -f.y, -f.z, 0.0f});
}

void COrv7Obj_DfmStart::SetRemoteValues(const void* pRecord, size_t nSize) {
  if (!pRecord || nSize < 24) return;
  float af[5];
  // Copying bytes puts no alignment demand on pRecord. The 4 skipped bytes and five 4-byte floats
  // make up the 24-byte minimum.
  std::memcpy(af, static_cast<const uint8_t*>(pRecord) + 4, sizeof(af));
  m_fRemotePlayerRadius = Received(af[0], m_fRemotePlayerRadius, 10000.0f);
  m_fRemoteNpcRadius = Received(af[1], m_fRemoteNpcRadius, 10000.0f);
  m_fRemotePlayerDist = Received(af[2], m_fRemotePlayerDist, 10000.0f);
  m_fRemoteNpcDist = Received(af[3], m_fRemoteNpcDist, 10000.0f);
  // Kept in radians; GetStartAngle converts it to degrees.
  m_fRemoteStartAngle = Received(af[4], m_fRemoteStartAngle, 3.14159265f);
}

float COrv7Obj_DfmStart::GetDefenceSphereRadius(const COrv7ObjBase* pOther) const {
  float r;
  if (m_pOwner && m_pOwner->IsPlayer()) {
    const FlightParameters* p = PlayerParams(m_pOwner);
    r = !p ? 0.0f : AgainstPlayers(pOther) ? p->playerSphereRadius : p->npcSphereRadius;
  } else if (m_pOwner && m_pOwner->IsOtherPlayer()) {
    r = AgainstPlayers(pOther) ? m_fRemotePlayerRadius : m_fRemoteNpcRadius;
  } else {
    r = GetDfmTuning(m_pOwner).Get(55) * SelectDifficultyBlock(GetDifficultyTable())[9];
    // The extra 200 goes to a non-player owner with control bit 0x1 set that faces the player
    // online under mission rules. It is added before the 1.05 factor below, so it can count as
    // 210.
    if (COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline() && pOther && pOther->IsPlayer() && m_pOwner &&
        (m_pOwner->m_attribute.m_uControl & 0x1u))
      r += 200.0f;
  }
  if (pOther && pOther->IsPlayer()) {
    if (PlayerPlaneByKind(pOther) && !ObjWorld().GetPlayerPlaneReadings().IsStandardControl(pOther)) r *= 1.05f;
  }
  return r;
}

float COrv7Obj_DfmStart::GetDefenceSphereDist(const COrv7ObjBase* pOther) const {
  if (m_pOwner && m_pOwner->IsPlayer()) {
    const FlightParameters* p = PlayerParams(m_pOwner);
    return !p ? 0.0f : AgainstPlayers(pOther) ? p->playerSphereDist : p->npcSphereDist;
  }
  if (m_pOwner && m_pOwner->IsOtherPlayer()) return AgainstPlayers(pOther) ? m_fRemotePlayerDist : m_fRemoteNpcDist;
  return GetDfmTuning(m_pOwner).Get(56);
}

float COrv7Obj_DfmStart::GetStartAngle() const {
  if (m_pOwner && m_pOwner->IsPlayer()) {
    const FlightParameters* p = PlayerParams(m_pOwner);
    return p ? p->startAngle * kRad : 0.0f;
  }
  if (m_pOwner && m_pOwner->IsOtherPlayer()) return m_fRemoteStartAngle * kRad;
  float f = 1.0f;
  if (COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr) {
    const COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
    // The table angle is scaled only while the target is a player or bot that is itself chasing; a
    // factor of 0.5 would turn 40 degrees into 20.
    if (pTarget->IsPlayerOrBot() && pDfm && (pDfm->m_uFlags & COrv7Obj_Dfm::kChase))
      f = SelectMissionVariant(GetDfmTuningTable())[33];
  }
  return GetDfmTuning(m_pOwner).Get(59) * f;
}

float COrv7Obj_DfmStart::GetHeadOnAngle() const {
  if (m_pOwner && m_pOwner->IsPlayer()) {
    const FlightParameters* p = PlayerParams(m_pOwner);
    return p ? p->headOnAngle : 0.0f;
  }
  // Other players end up here too, since the received record holds no head-on angle. A value of 0
  // switches IsHeadOn off.
  return GetDfmTuning(m_pOwner).Get(57);
}

float COrv7Obj_DfmStart::GetHeadOnSphereDist() const {
  if (m_pOwner && m_pOwner->IsPlayer()) {
    const FlightParameters* p = PlayerParams(m_pOwner);
    return p ? p->headOnSphereDist : 0.0f;
  }
  return 0.0f;
}

float COrv7Obj_DfmStart::GetMaxDefenceSphereRadius() const {
  float r = 0.0f;
  // Compares the raw table values; the difficulty factor, the extra 200 and the 1.05 of
  // GetDefenceSphereRadius are not applied here.
  for (uint32_t i = 0; i < kDfmLevelRecords; ++i) r = std::max(r, GetDfmLevelRecord(i).Get(55));
  if (SkillApplies(m_pOwner, 21)) r *= COrv7SkillManager::Get().GetEffectValue();
  return r;
}

float COrv7Obj_DfmStart::GetMeanChaseDistance() const {
  const SDfmLevelRecord& L = TargetLevel(m_pOwner);
  return (L.Get(1) + L.Get(2)) / 2.0f;
}

float COrv7Obj_DfmStart::GetChaseDistance() const {
  const SDfmLevelRecord& L = TargetLevel(m_pOwner);
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget || !pTarget->m_pFlight) return L.Get(2);
  const Vector4 v = Sub(m_pOwner->GetPosition(), pTarget->GetPosition());
  const float d = Tiny(v.x) && Tiny(v.y) && Tiny(v.z) ? 0.0f : std::sqrt(Dot(v, v));
  const float l3 = L.Get(3), l4 = L.Get(4);
  // Close in, the present distance is kept rather than replaced by a table value.
  if (d < l3) return d;
  // With values 1 to 4 of 400, 600, 400 and 800, a distance of 600 gives 400 + 200 / 400 * 200 =
  // 500. The two tests ensure l4 > l3 here, so the divisor is above 0.
  if (d < l4) return L.Get(1) + (d - l3) / (l4 - l3) * (L.Get(2) - L.Get(1));
  return L.Get(2);
}

bool COrv7Obj_DfmStart::IsInEntryRange(const COrv7ObjBase* pTarget, bool /*bWiden*/) const {
  if (!m_pOwner || !pTarget) return false;
  COrv7Obj_Dfm* pDfm = const_cast<COrv7ObjBase*>(pTarget)->GetDfm();
  if (!pDfm) return false;
  // The sphere reaches past the target's nose when its radius exceeds its distance, so an owner in
  // front has to be refused separately.
  if (IsInCone(pTarget, m_pOwner, 45.0f)) return false;
  const float d = pDfm->m_start.GetDefenceSphereDist(m_pOwner);
  float r = pDfm->m_start.GetDefenceSphereRadius(m_pOwner);
  // Widening needs the target's permission word, which no object carries yet.
  if (SkillApplies(m_pOwner, 21)) r *= COrv7SkillManager::Get().GetEffectValue();
  const Vector4& f = Forward(pTarget);
  const Vector4& t = pTarget->GetPosition();
  // For a target at the origin facing +z with distance 300 and radius 200, the centre is at z =
  // -300. An owner at z = -450 is 150 away and passes.
  const Vector4 centre = {t.x - f.x * d, t.y - f.y * d, t.z - f.z * d, 1.0f};
  const Vector4 v = Sub(m_pOwner->GetPosition(), centre);
  return Dot(v, v) <= r * r;
}

bool COrv7Obj_DfmStart::IsInEntryAngle(const COrv7ObjBase* pTarget, bool /*bWiden*/) const {
  // Only the owner's nose matters here. The angle may depend on the owner's current target, which
  // need not be pTarget.
  return IsInCone(m_pOwner, pTarget, GetStartAngle());
}

bool COrv7Obj_DfmStart::IsInRearSphere(const COrv7ObjBase* pOther) const {
  const COrv7ObjBase* a = m_pOwner;
  COrv7ObjBase* b = const_cast<COrv7ObjBase*>(pOther);
  const float fRear = SelectMissionVariant(GetDfmTuningTable())[27];
  // A table value of 0 turns the whole check off.
  if (!a || !b || fRear == 0.0f) return false;
  COrv7Obj_Dfm* pDfm = b->GetDfm();
  if (!pDfm) return false;
  const float s = SkillApplies(a, 20) ? COrv7SkillManager::Get().GetEffectValue() : 1.0f;
  const float d = pDfm->m_start.GetDefenceSphereDist(a);
  const float r = pDfm->m_start.GetDefenceSphereRadius(a);
  if (GetRearAngle(a, b) > fRear * kDeg) return false;
  const Vector4& f = Forward(b);
  const Vector4& t = b->GetPosition();
  const Vector4 v = Sub(a->GetPosition(), {t.x - f.x * d, t.y - f.y * d, t.z - f.z * d, 1.0f});
  // The skill factor multiplies the squared radius, so 1.44 reaches 1.2 times as far; in
  // IsInEntryRange it scales the radius itself.
  return Dot(v, v) < r * r * s;
}

bool COrv7Obj_DfmStart::IsHeadOn() const {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  const float fAngle = GetHeadOnAngle();
  return pTarget && fAngle != 0.0f && IsInCone(m_pOwner, pTarget, fAngle) && IsInCone(pTarget, m_pOwner, fAngle);
}

void COrv7Obj_DfmStart::GetStartOffset(float afOut[2], float* pfTime) const {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // Neither output is written without a target, so callers must initialise both.
  if (!pTarget) return;
  const Vector4 local = ToLocal(pTarget, Sub(m_pOwner->GetPosition(), pTarget->GetPosition()));
  const float fForwards = zylib::CalcVectorAngle(Forward(m_pOwner), Forward(pTarget)) * kRad;
  const float fToTarget =
      zylib::CalcVectorAngle(Forward(m_pOwner), Sub(pTarget->GetPosition(), m_pOwner->GetPosition())) * kRad;
  // Near-parallel headings and a nose close to the target score up to 5 each. Headings 25 degrees
  // apart and a nose 3 degrees off give 5 + 3 = 8.
  const int32_t p = fForwards <= 30.0f ? 5 : fForwards <= 60.0f ? 3 : fForwards <= 120.0f ? 2 : 0;
  const int32_t q = fToTarget <= 2.0f ? 5 : fToTarget <= 4.0f ? 3 : fToTarget <= 7.0f ? 2 : fToTarget <= 10.0f ? 1 : 0;
  const int32_t B = p + q;
  const SDfmLevelRecord& L = TargetLevel(m_pOwner);
  float lo, hi;
  // A score of 8 takes the band from 0 to value 5, a score of 2 the band from value 7 to value 8.
  if (B <= 2) lo = L.Get(7), hi = L.Get(8);
  else if (B <= 4) lo = L.Get(6), hi = L.Get(7);
  else if (B <= 7) lo = L.Get(5), hi = L.Get(6);
  else lo = 0.0f, hi = L.Get(5);
  for (int32_t i = 0; i < 2; ++i) {
    // With lo 100 and hi 300, a random 16383 gives about 50 + 0.5 * 100 = 100.
    float v = lo / 2.0f + (static_cast<float>(RandomInt()) / 32767.0f) * (hi / 2.0f - lo / 2.0f);
    // The sign keeps the offset on the side of the target where the owner already is; exactly 0
    // counts as negative.
    if (!((i == 0 ? local.x : local.y) > 0.0f)) v = -v;
    afOut[i] = v;
  }
  // The time runs from value 9 at score 0 to value 10 at score 10, so a score of 8 lies 80 percent
  // of the way.
  if (pfTime) *pfTime = L.Get(9) + static_cast<float>(B) * 0.1f * (L.Get(10) - L.Get(9));
}

}  // namespace ORV
