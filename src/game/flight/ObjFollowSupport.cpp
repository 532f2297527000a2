/*
 * Turns the chasing player's recorded attitude towards the pursued aircraft. Update advances three
 * timers, blends the tuning, weighs the turn and writes new angles into the chase record, then
 * pulls that attitude back inside a cone and stores the rotation that would aim it fully at the
 * target. The stored rotation's ready flag gates the turn of the next Update, so the first Update
 * after Reset does not turn unless a manoeuvre pose came before it. Without a player-class owner,
 * a chase record or a target, the steps return early.
 */
#include "game/flight/ObjFollowSupport.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "core/math/Rotation.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {
constexpr float kDegree = 0.017453292f;
constexpr float kToDegrees = 57.295776f;
constexpr float kTiny = 1.0f / 65536.0f;

float Lerp(float x, float y, float a) { return (1.0f - a) * x + a * y; }

zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

float Dot(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A length of 1/65536 or less, or one that is not a number, gives the zero vector, which the
// callers' zero tests on the target direction rely on.
zylib::Vector4 Normalized(const zylib::Vector4& v) {
  const float l = std::sqrt(Dot(v, v));
  if (!(l > kTiny)) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}

// A world direction in the frame of the rows.
zylib::Vector4 ToLocal(const zylib::Matrix34& m, const zylib::Vector4& v) {
  // Dot products with the rows undo the rotation as long as the rows are of unit length and at
  // right angles.
  return {Dot(v, m.row[0]), Dot(v, m.row[1]), Dot(v, m.row[2]), 0.0f};
}

zylib::Matrix34 RowsOf(const zylib::Vector4& angles) {
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, {angles.x, angles.y, angles.z});
  return m;
}

void WriteAngles(zylib::Vector4* pAngles, const zylib::Matrix34& m) {
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, m);
  *pAngles = {e.pitch, e.yaw, e.roll, pAngles->w};
}

// The side of an angle weight: w up to the start angle, then rising to 1 at the end angle.
float SideWeight(float fAngle, float fStart, float fEnd, float w) {
  // With start 10, end 45 and w 0.2, an angle of 27.5 gives 17.5 / 35 * 0.8 + 0.2 = 0.6.
  if (!(fAngle > fStart)) return w;
  const float span = fEnd - fStart;
  // An end at or below the start makes a plain step to 1 and avoids the division by zero.
  if (!(span > 0.0f)) return 1.0f;
  return std::clamp((fAngle - fStart) / span * (1.0f - w) + w, 0.0f, 1.0f);
}
}  // namespace

COrv7Obj_FollowSupport::~COrv7Obj_FollowSupport() = default;

// Owner and tuning survive a reset; the rotation goes back to the identity quaternion and its
// ready flag is cleared.
void COrv7Obj_FollowSupport::Reset() {
  m_uFlags = 0;
  m_vRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fExtraWeight = 0.0f;
  m_uRestart = 0;
  m_bApproach = false;
  m_rampTimer.Start(0.0f, 0);
  m_weightTimer.Start(0.0f, 0);
  m_fadeTimer.StartCountUp(0);
}

void COrv7Obj_FollowSupport::Start(bool bFlag) {
  // The request waits until BlendParameters next runs, which starts the ramp timer and clears it.
  m_uRestart = 1;
  m_uFlags &= ~kFading;
  m_fadeTimer.StartCountUp(0);
  if (bFlag && m_tuning.fWeightTime > 0.0f) {
    m_weightTimer.Start(m_tuning.fWeightTime, 1);
  } else {
    m_weightTimer.Start(0.0f, 0);
  }
}

// Update does not clear kFading, so after the fade has run out the weight stays 0 until Start or
// Reset.
void COrv7Obj_FollowSupport::OnHit() {
  m_uFlags |= kFading;
  m_fadeTimer.StartCountUp(1);
}

// Null for an owner outside the player class, which turns the whole component off for it.
COrv7Obj_DfmPlayer* COrv7Obj_FollowSupport::Record() const {
  COrv7ObjBase* p = ObjWorld().IsPlayerClass(m_pOwner) ? m_pOwner : nullptr;
  return p ? ObjWorld().GetPlayerPlaneReadings().GetDfmPlayer(p) : nullptr;
}

COrv7ObjBase* COrv7Obj_FollowSupport::Pursued() const {
  COrv7Obj_DfmPlayer* r = Record();
  return r ? r->m_hChaseTarget.Get() : nullptr;
}

float COrv7Obj_FollowSupport::RecordingTime() const {
  const COrv7Obj_DfmPlayer* r = Record();
  return r ? r->ChaseTime() : 0.0f;
}

void COrv7Obj_FollowSupport::Update(float fDelta) {
  m_rampTimer.Update(fDelta);
  m_weightTimer.Update(fDelta);
  if (m_uFlags & kFading) {
    if (!m_fadeTimer.IsRunning()) m_fadeTimer.StartCountUp(1);
    m_fadeTimer.Update(fDelta);
  } else {
    m_fadeTimer.StartCountUp(0);
  }
  ApplyAssist();
  LimitRecordToCone();
  ComputeFollowRotation();
}

void COrv7Obj_FollowSupport::BlendParameters(SParams* pOut) {
  *pOut = m_tuning.block;
  COrv7ObjBase* t = Pursued();
  // While the target is on a path entry this holds on every call, so the ramp keeps restarting and
  // begins to run down once the entry is over.
  if ((t && t->IsOnPathEntry()) || m_uRestart) {
    m_rampTimer.Start(m_tuning.fRampTime, m_tuning.fRampTime > 0.0f);
    m_uRestart = 0;
  }
  // a is the share of the ramp's values; with the ramp timer stopped it is 0 and the level block
  // applies unchanged.
  float a = 0.0f;
  if (m_rampTimer.IsRunning() && m_tuning.fRampTime > 0.0f) a = m_rampTimer.GetTime() / m_tuning.fRampTime;
  a = std::clamp(a, 0.0f, 1.0f);
  const SParams& b = m_tuning.block;
  for (int32_t i = 0; i < 3; ++i) pOut->af[i] = Lerp(b.af[i], m_tuning.afRampBase[i], a);
  // Slots 6, 7 and 12 to 15 are not ramped. The order must match the same table in TakeTuning,
  // because afRampAssist is packed in it.
  static constexpr int32_t kRamped[7] = {3, 4, 5, 8, 9, 10, 11};
  for (int32_t i = 0; i < 7; ++i) pOut->af[kRamped[i]] = Lerp(b.af[kRamped[i]], m_tuning.afRampAssist[i], a);
}

// Both results start at fBase and can only rise from there as the target moves off the nose,
// reaching 1 at the end angle.
void COrv7Obj_FollowSupport::AngleWeights(float* pYaw, float* pPitch, float fBase, const SParams& p) const {
  *pYaw = *pPitch = fBase;
  COrv7ObjBase* t = Pursued();
  if (!t || !m_pOwner) return;
  const zylib::Vector4 d = ToLocal(m_pOwner->m_current.GetMatrix(), Sub(t->GetPosition(), m_pOwner->GetPosition()));
  // Measured against the owner's forward axis: 0 is straight ahead and 180 straight behind.
  const float yaw = std::fabs(std::atan2(d.x, d.z)) * kToDegrees;
  const float pitch = std::fabs(std::atan2(d.y, d.z)) * kToDegrees;
  float yawEnd = p.af[11], pitchEnd = p.af[9];
  const float time = RecordingTime();
  // Late in the recording the end angles slide to their late values. With a change at 30 lasting
  // 5, a time of 32.5 is halfway; a duration of 0 switches at once.
  if (time > p.af[12]) {
    const float f = p.af[15] > 0.0f ? std::clamp((time - p.af[12]) / p.af[15], 0.0f, 1.0f) : 1.0f;
    yawEnd = Lerp(yawEnd, p.af[13], f);
    pitchEnd = Lerp(pitchEnd, p.af[14], f);
  }
  *pYaw = SideWeight(yaw, p.af[10], yawEnd, fBase);
  *pPitch = SideWeight(pitch, p.af[8], pitchEnd, fBase);
}

// The factors are applied in a fixed order: distance, variant and weight timer give a base, the
// angles may raise it, then assist, path time and fade may reduce it.
float COrv7Obj_FollowSupport::ComputeWeight(const SParams& p) const {
  COrv7ObjBase* t = Pursued();
  if (!t || !m_pOwner) return 0.0f;
  const zylib::Vector4 d = Sub(t->GetPosition(), m_pOwner->GetPosition());
  const float dist = std::sqrt(Dot(d, d));
  float w = 1.0f;
  // With near 100 and far 1000, a distance of 550 gives 450 / 900 = 0.5.
  if (dist < p.af[3]) {
    w = 0.0f;
  } else if (dist < p.af[4]) {
    const float span = p.af[4] - p.af[3];
    w = span > 0.0f ? (dist - p.af[3]) / span : 1.0f;
  }
  w *= m_fExtraWeight + m_tuning.fVariantBase;
  if (m_weightTimer.IsRunning() && m_weightTimer.GetStartTime() > 0.0f) {
    // The timer counts down, so the factor climbs from the floor at the start to 1 at the end.
    const float floor = m_tuning.fWeightFloor;
    w *= (1.0f - m_weightTimer.GetTime() / m_weightTimer.GetStartTime()) * (1.0f - floor) + floor;
  }
  // The base must lie in 0 to 1 here, since SideWeight blends from it up to 1.
  w = std::clamp(w, 0.0f, 1.0f);
  float yaw = w, pitch = w;
  AngleWeights(&yaw, &pitch, w, p);
  // A target well off the nose gets a strong turn even inside the near distance, where the base is
  // 0.
  w = std::max({w, yaw, pitch});
  const COrv7ObjBase* pPlayer = ObjWorld().IsPlayerClass(m_pOwner) ? m_pOwner : nullptr;
  const float s = m_tuning.fAssistStrength;
  if (s > 0.0f && !IsInSpecialState(Pursued())) {
    const float mode = pPlayer && ObjWorld().GetPlayerAssistMode(pPlayer) ? 1.0f : 0.5f;
    // With factor 0.6 and strength 1, the weight is multiplied by 0.6 when the player's assist
    // mode is on and by 0.8 otherwise.
    w *= std::clamp(1.0f - (1.0f - p.af[5]) * s * mode, 0.0f, 1.0f);
  }
  const float time = RecordingTime();
  if (time > m_tuning.fPathStart) {
    const float f = m_tuning.fPathLength > 0.0f ? std::min((time - m_tuning.fPathStart) / m_tuning.fPathLength, 1.0f)
                                                : 1.0f;
    w *= Lerp(1.0f, m_tuning.fPathEnd, f);
  }
  if (m_fadeTimer.IsRunning()) {
    // With unit 1, delay 2 and length 1, a fade time of 2.5 halves the weight and 3 brings it to
    // 0.
    const float n = m_fadeTimer.GetTime() - m_tuning.fFadeUnit * p.af[6];
    if (n > 0.0f) w *= p.af[7] > 0.0f ? 1.0f - std::clamp(n / p.af[7], 0.0f, 1.0f) : 0.0f;
  }
  return std::clamp(w, 0.0f, kMaxWeight);
}

void COrv7Obj_FollowSupport::ApplyAssist() {
  COrv7ObjBase* t = Pursued();
  COrv7Obj_DfmPlayer* r = Record();
  if (!t || !r || !m_pOwner) return;
  const COrv7Obj_Dfm* td = t->GetDfm();
  if (!td || (td->m_uFlags & 0x40u)) return;
  SParams p;
  // Blended before the ready test, so a pending ramp restart is taken up even when no turn
  // follows.
  BlendParameters(&p);
  if (!(m_uFlags & kRotationReady)) return;
  const float w = ComputeWeight(p);
  // The turn starts from the owner's current attitude, so the angles already in the record are
  // replaced and not added to.
  const zylib::Matrix34& own = m_pOwner->m_current.GetMatrix();
  const zylib::Vector4 d = Normalized(ToLocal(own, Sub(t->GetPosition(), r->m_vPosition)));
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
  zylib::Matrix34 turn, rows;
  zylib::MatrixRotateTowards(&turn, {0.0f, 0.0f, 1.0f, 0.0f}, d, w);
  rows.Multiply(own, turn);  // turn x own: turned in the owner's frame
  zylib::NormalizeRows3x3(&rows);
  WriteAngles(&r->m_vRotation, rows);
}

// Runs after ApplyAssist, so the limit also holds for the attitude just written.
void COrv7Obj_FollowSupport::LimitRecordToCone() {
  COrv7ObjBase* t = Pursued();
  COrv7Obj_DfmPlayer* r = Record();
  if (!t || !r) return;
  const float limit = m_tuning.fConeLimit;
  if (!(limit < 180.0f)) return;
  const zylib::Matrix34 rows = RowsOf(r->m_vRotation);
  const zylib::Vector4 f = Normalized(rows.row[2]);
  const zylib::Vector4 d = Normalized(Sub(t->GetPosition(), r->m_vPosition));
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
  const float A = zylib::CalcVectorAngle(f, d);
  const float L = limit * kDegree;
  if (!(A > L) || !(A > 0.0f)) return;
  zylib::Matrix34 turn, turned;
  // The fraction removes just the excess: at 60 degrees off with a limit of 45 it is 15 / 60 =
  // 0.25, leaving 45.
  zylib::MatrixRotateTowards(&turn, f, d, (A - L) / A);
  turned.Multiply(turn, rows);  // rows x turn: turned in the world
  WriteAngles(&r->m_vRotation, turned);
}

void COrv7Obj_FollowSupport::ComputeFollowRotation() {
  COrv7Obj_DfmPlayer* r = Record();
  // Cleared first, so a missing record or target leaves no stale rotation marked as ready.
  m_uFlags &= ~kRotationReady;
  if (!r) return;
  FollowRotationFrom(r->m_vRotation, r->m_vPosition);
}

void COrv7Obj_FollowSupport::OnManeuverPose(const zylib::Vector4& angles) {
  m_uFlags &= ~kRotationReady;
  if (m_pOwner) FollowRotationFrom(angles, m_pOwner->GetPosition());
}

void COrv7Obj_FollowSupport::FollowRotationFrom(const zylib::Vector4& angles, const zylib::Vector4& position) {
  COrv7ObjBase* t = Pursued();
  if (!t) return;
  const zylib::Matrix34 rows = RowsOf(angles);
  const zylib::Vector4 f = Normalized(rows.row[2]);
  const zylib::Vector4 d = Normalized(Sub(t->GetPosition(), position));
  zylib::Matrix34 turn;
  // With no usable direction, such as a target at the same position, the rotation is the identity
  // and still counts as ready.
  if ((f.x == 0.0f && f.y == 0.0f && f.z == 0.0f) || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)) {
    turn.SetIdentity();
  } else {
    zylib::MatrixRotateTowards(&turn, f, d, 1.0f);
  }
  m_vRotation = zylib::RotationMatrixToQuaternion(turn);
  m_uFlags |= kRotationReady;
}

// A null block leaves its part of the tuning as it was. The ramp block is read up to index 11.
void COrv7Obj_FollowSupport::TakeTuning(const float* pLevelBlock, const float* pRampBlock) {
  if (pLevelBlock)
    for (int32_t i = 0; i < 16; ++i) m_tuning.block.af[i] = pLevelBlock[i];
  if (!pRampBlock) return;
  for (int32_t i = 0; i < 3; ++i) m_tuning.afRampBase[i] = pRampBlock[i];
  static constexpr int32_t kRamped[7] = {3, 4, 5, 8, 9, 10, 11};
  for (int32_t i = 0; i < 7; ++i) m_tuning.afRampAssist[i] = pRampBlock[kRamped[i]];
}

bool COrv7Obj_FollowSupport::IsInSpecialState(const COrv7ObjBase* pObj) {
  const COrv7ObjBase* p = AircraftNpcByKind(pObj);
  return p && ObjWorld().GetPlayerPlaneReadings().IsNpcBusy(p);
}

}  // namespace ORV
