// The player helicopter against the world: the aim point, landing and bounces from its body and
// probe hits, separation from other helicopters, the crash spin, the nose that follows the gun
// and the cockpit instruments.
#include <cmath>
#include <limits>

#include "core/math/ScreenSize.h"
#include "game/flight/ScreenClip.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "game/arms/Arms.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMapper.h"
#include "game/object/ObjPlayerHeli.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderTexturePool.h"

namespace ORV {
namespace {

using zylib::Vector4;

constexpr float kDeg = 0.017453292f;
// ResolveContacts rides a surface only when its normal leans between these two angles from
// vertical. Flat floors and steep walls fall outside and push the helicopter off along the normal.
constexpr float kMinSlope = 0.08726646f;  // 5 degrees
constexpr float kMaxSlope = 0.6981317f;   // 40 degrees
constexpr float kNoseDeadZone = 5.0f * kDeg;

// Yaw is 0 along +z and grows toward +x, so a forward of (1, 0, 0) gives 90 degrees. A forward
// with almost no horizontal part has no usable heading and yields 0.
float HeadingOf(const Vector4& f) {
  return std::fabs(f.x) < zylib::kTinyThreshold && std::fabs(f.z) < zylib::kTinyThreshold ? 0.0f : std::atan2(f.x, f.z);
}

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The object's centre: its position plus its model centre turned by the rotation.
Vector4 CentreOf(const zylib::CZyLocator& pose, const Vector4& offset) {
  // The rows are the object's axes in world space, row 2 being forward, so each offset component
  // scales its own row.
  const zylib::Matrix34& m = pose.m_mtxRotation;
  const Vector4& p = pose.m_vPosition;
  return {p.x + offset.x * m.row[0].x + offset.y * m.row[1].x + offset.z * m.row[2].x,
          p.y + offset.x * m.row[0].y + offset.y * m.row[1].y + offset.z * m.row[2].y,
          p.z + offset.x * m.row[0].z + offset.y * m.row[1].z + offset.z * m.row[2].z, 1.0f};
}

// The helicopter ellipsoid's radius (10 along the forward axis, 4 across) toward a direction.
float EllipsoidRadius(const Vector4& forward, const Vector4& toward) {
  const float lf = forward.Length3(), lt = toward.Length3();
  // A zero vector on either side counts as looking straight along the nose, which gives the long
  // radius of 10.
  float c = lf > 0.0f && lt > 0.0f ? forward.Dot3(toward) / (lf * lt) : 1.0f;
  // Rounding can push the cosine just past 1, which would make s2 negative, so it is clamped
  // first.
  c = c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c;
  const float s2 = 1.0f - c * c;
  // Polar form of an ellipse: c = 1 gives 10, c = 0 gives 4, and at 45 degrees 0.005 + 0.03125
  // under the root gives about 5.25.
  return 1.0f / std::sqrt((c / 10.0f) * (c / 10.0f) + s2 / 16.0f);
}

// Replaces only the yaw; pitch and roll survive the round trip through Euler angles.
void RebuildWithHeading(zylib::Matrix34* pRot, float fHeading) {
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, *pRot);
  a.yaw = fHeading;
  zylib::MatrixRotationYXZ(pRot, a);
}

}  // namespace

void COrv7ObjPlayerHeli::UpdateAimDirection() {
  // NaN marks "no aim point". The finite test below and IsPoint in GetReticleScreenPos both rely
  // on it, so a zero vector would not do as a default.
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  m_aimPoint = {fNaN, fNaN, fNaN, fNaN};
  if (m_snap.m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone) {
    // The point lies on the snap aim direction at the target's distance, not on the target itself,
    // so it does not jump there while the sight is still being pulled over.
    const float d = Sub(m_snap.m_targetPosition, m_eyePosition).Length3();
    m_aimPoint = {m_eyePosition.x + m_snapAimDirection.x * d, m_eyePosition.y + m_snapAimDirection.y * d,
                  m_eyePosition.z + m_snapAimDirection.z * d, 1.0f};
  } else if (m_collision.IsAimHit()) {
    m_aimPoint = m_collision.m_pAim->m_vHitPosition;
    m_aimPoint.w = 1.0f;
  }
  if (std::isfinite(m_aimPoint.x) && std::isfinite(m_aimPoint.y) && std::isfinite(m_aimPoint.z)) {
    const Vector4 d = Sub(m_aimPoint, m_viewPosition);
    m_fViewPitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    // The yaw is kept relative to the flight pose's heading and is not wrapped. A full extra turn
    // does no harm: sine and cosine ignore it, and in PoseTurretPoints it only flips the
    // quaternion's sign, which is the same rotation.
    m_fViewYaw = std::atan2(d.x, d.z) - HeadingOf(m_flightPose.m_mtxRotation.row[2]);
  } else {
    m_fViewPitch = m_fGunPitch + m_snap.m_fStickX;
    m_fViewYaw = m_fViewYawOffset + m_snap.m_fStickY;
  }
  // Adding the next pose's heading carries the aim round with any turn made since the flight pose.
  const float h = HeadingOf(m_next.m_mtxRotation.row[2]) + m_fViewYaw;
  m_aimDirection = {std::sin(h) * std::cos(m_fViewPitch), std::sin(m_fViewPitch), std::cos(h) * std::cos(m_fViewPitch),
                    0.0f};
}

// Corrects the next pose from the hits of the body sweep and the probe, so the query results must
// have been fetched before this runs. A query without a hit becomes a null pointer here, and the
// branches below test those pointers.
void COrv7ObjPlayerHeli::ResolveContacts(float dt) {
  const COrv7IntersectRequest* pBody = m_collision.IsBodyHit() ? m_collision.m_pBody : nullptr;
  const COrv7IntersectRequest* pProbe = m_collision.IsProbeHit() ? m_collision.m_pProbe : nullptr;
  const float fSpeed = GetMoveSpeed();
  bool bLanding = pBody && (fSpeed == 0.0f || (pBody->m_uCategory & 0x2000u) != 0);
  // The headings are compared for exact equality, so even a slight turn in this step rules out the
  // level case.
  bool bLevel = pProbe && fSpeed == 0.0f &&
                HeadingOf(m_next.m_mtxRotation.row[2]) == HeadingOf(m_flightPose.m_mtxRotation.row[2]);
  // Bit 0x4 is a latch lasting one call. It is set below when body and probe both hit during a
  // level landing, and here it forces both flags once before being cleared.
  const bool bForced = (m_uContacts & 0x4u) != 0;
  if (bForced) {
    bLanding = bLevel = true;
    m_uContacts &= ~0x4u;
  }
  // This comes after the latch on purpose: being pushed apart from another helicopter, or a wind
  // push above 1, overrides even a forced landing.
  if (m_bSeparationActive || m_behavior.m_wind.m_push.Length3() > 1.0f) bLanding = bLevel = false;

  const Vector4& dir = m_engine.m_direction;
  const Vector4 back = {-dir.x, -dir.y, -dir.z, 0.0f};
  Vector4& next = m_next.m_vPosition;
  if (pBody && pProbe) {
    BounceOff(pBody->m_vHitPosition, back, 0.0f);
    if (bLanding && bLevel) {
      // With hits on both sides the helicopter creeps out vertically at 2 per second: up when it
      // is at or above either hit or less than 10 over the ground, otherwise down.
      const bool bUp = next.y >= pBody->m_vHitPosition.y || next.y >= pProbe->m_vHitPosition.y ||
                       next.y - GetHeliCachedGroundHeight() < 10.0f;
      next.y += bUp ? 2.0f * dt : -2.0f * dt;
      m_uContacts |= 0x4u;
    }
  } else if (pBody || pProbe) {
    const COrv7IntersectRequest* pHit = pBody ? pBody : pProbe;
    // Landing takes precedence over level. With neither, the depth handed to BounceOff is 0.
    const float fDepth = bLanding ? m_data.fBodyRadius : bLevel ? m_data.fProbeLength + m_data.fProbeRadius : 0.0f;
    Vector4 n = pHit->m_vHitNormal;
    n.w = 0.0f;
    if (n.Length3() > 0.0f) n.Normalize3();
    // A normal of zero length stays zero and gives 90 degrees here, so it never counts as a slope.
    // The clamp keeps acos inside its domain.
    const float fSlope = std::acos(n.y < -1.0f ? -1.0f : n.y > 1.0f ? 1.0f : n.y);
    const Vector4& hp = pHit->m_vHitPosition;
    // Sliding over a slope needs the helicopter above the hit, no forced landing, and a clear
    // raised sweep, which shows there is room half a metre higher.
    if (next.y >= hp.y && fSlope >= kMinSlope && fSlope <= kMaxSlope && !bForced && !m_collision.IsRaisedBodyHit()) {
      if (pBody) {
        const float r = m_data.fBodyRadius;
        const float dx = next.x - hp.x, dz = next.z - hp.z;
        // Finds how high the centre of a sphere of radius r must be to rest on the hit point. With
        // r = 5 and a horizontal offset of 3, q is 16 and the rise 4, then capped by the minimum
        // clearance. Beyond r the rise is 0.
        const float q = r * r - (dx * dx + dz * dz);
        const float fRise = q > 0.0f ? std::sqrt(q) : 0.0f;
        next.y = hp.y + (fRise < m_data.fMinGroundClearance ? fRise : m_data.fMinGroundClearance);
      } else {
        // A slope met by the probe alone pushes back against the direction of travel instead of
        // along the surface normal.
        BounceOff(hp, back, fDepth);
      }
    } else {
      BounceOff(hp, n, fDepth);
    }
  }

  // During a maneuver a contact cancels the step's movement. Bits 0x1 (body) and 0x2 (probe) are
  // not cleared in this method, so a contact from an earlier call keeps holding the position; the
  // probe bit also restores the flight pose's heading.
  if (m_maneuver.IsPlaying()) {
    if (pBody) m_uContacts |= 0x1u;
    if (pProbe) {
      m_uContacts |= 0x2u;
      COrv7MissionSound::PlayBumpCue();
    }
    if ((m_uContacts & 0x3u) != 0) next = m_current.m_vPosition;
    if ((m_uContacts & 0x2u) != 0) RebuildWithHeading(&m_next.m_mtxRotation, HeadingOf(m_flightPose.m_mtxRotation.row[2]));
  }
}

// Pushes the next pose out of one overlapping helicopter per call. m_bSeparationActive is rebuilt
// each time, and ResolveContacts reads it to suppress landing.
void COrv7ObjPlayerHeli::SeparateFromHelis(float dt) {
  m_bSeparationActive = false;
  bool bOverlap = false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  const Vector4 centre = CentreOf(m_next, m_model.m_vCentre);
  const bool bOnline = COrv7PlayMode::IsOnline();
  if (pManager) {
    COrv7ObjMapperIterator it;
    for (it.BeginArea(&pManager->GetMapper(), centre, 10.0f); !it.IsDone(); it.Next()) {
      COrv7ObjBase* o = it.Get();
      if (!o || o == this || o->GetCategory() != kObjCategoryHeli || (o->m_uState & kActivated) == 0) continue;
      const Vector4 other = CentreOf(o->m_current, o->m_model.m_vCentre);
      const Vector4 away = Sub(centre, other);
      const float d = away.Length3();
      const float r1 = EllipsoidRadius(m_next.m_mtxRotation.row[2], Sub(other, centre));
      const float r2 = EllipsoidRadius(o->m_current.m_mtxRotation.row[2], away);
      // The 0.1 slack stops two hulls that merely touch from counting as overlapping. Nose to
      // nose, with radii 10 and 10, overlap starts below 19.9.
      if (!(d < r1 + r2 - 0.1f)) continue;
      bOverlap = true;
      // Online, an overlap deeper than 10 switches separation off. The loop still goes on, with
      // bOverlap recorded, so the switch cannot be restored below while the hulls overlap.
      if (bOnline && r1 + r2 - d > 10.0f) m_bSeparationAllowed = false;
      if (!m_bSeparationAllowed) continue;
      // Coincident centres part along the own side axis.
      const Vector4 u = d > 0.0f ? Vector4{away.x / d, away.y / d, away.z / d, 0.0f} : m_next.m_mtxRotation.row[0];
      // The gap opens at no more than 100 per second and stops at contact. With d = 6, radii
      // summing to 8 and dt = 0.01 the new distance is 7; with dt = 0.05 it is 8.
      const float fTo = d + 100.0f * dt < r1 + r2 ? d + 100.0f * dt : r1 + r2;
      // The shift is the new centre minus the old one, so it applies unchanged to the position
      // although that differs from the model centre.
      m_next.m_vPosition.x += other.x + u.x * fTo - centre.x;
      m_next.m_vPosition.y += other.y + u.y * fTo - centre.y;
      m_next.m_vPosition.z += other.z + u.z * fTo - centre.z;
      m_bSeparationActive = true;
      break;
    }
  }
  if (bOnline) {
    if (m_bSeparationActive) {
      // Online, separation that stays active for more than 5 seconds in a row is switched off. One
      // call without it restarts the count.
      m_fSeparationTimer += dt;
      if (m_fSeparationTimer > 5.0f) m_bSeparationAllowed = false;
    } else {
      m_fSeparationTimer = 0.0f;
    }
  }
  if (!bOverlap && m_fFrameTimer > 1.0f) m_bSeparationAllowed = true;
}

void COrv7ObjPlayerHeli::PostMoveCheck(float dt) {
  COrv7ObjPlayer::PostMoveCheck(dt);
  // Only the sign of the old yaw rate is kept, and zero turns the negative way. The field then
  // holds the angle for this step, 3 radians per second times dt, which is added to the yaw as it
  // stands.
  m_engine.m_yawRate = m_engine.m_yawRate > 0.0f ? 3.0f * dt : -3.0f * dt;
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, m_next.m_mtxRotation);
  a.yaw += m_engine.m_yawRate;
  zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, a);
  const float fFloor = GetHeliCachedGroundHeight() + 5.0f;
  // Sinks at 10 per second but never below 5 above the cached ground height. A helicopter already
  // lower is lifted to that floor at once.
  float y = m_next.m_vPosition.y - 10.0f * dt;
  if (y < fFloor) y = fFloor;
  m_next.m_vPosition.y = y;
}

void COrv7ObjPlayerHeli::UpdateNosePitch(int32_t nCamera) {
  // Other camera numbers, including the -1 for no camera, leave the last one in force, so the nose
  // keeps its behaviour through a cutaway.
  if (nCamera >= 65 && nCamera <= 67) m_nLastHeliCamera = nCamera;
  float g = 0.0f;
  if (m_nLastHeliCamera == 66 || m_nLastHeliCamera == 67) {
    const float a = -m_fGunPitch;
    // The dead zone is subtracted rather than just tested, so the nose starts from 0 without a
    // jump: a gun pitch of -8 degrees asks for 3.
    const float fMag = std::fabs(a) - kNoseDeadZone;
    if (fMag > 0.0f) g = a > 0.0f ? fMag : -fMag;
  }
  // Each call closes a tenth of the gap to the wanted offset: 3 degrees from rest gives 0.3, then
  // 0.57.
  m_engine.ApplyPitchOffset(0.9f * m_engine.m_pitchOffset + 0.1f * g);
}

void COrv7ObjPlayerHeli::UpdateInstruments(float dt) {
  COrv7ObjAnimation::Gauges& g = m_partAnimation.m_gauges;
  const float y = m_next.m_vPosition.y;
  g.fAltitude = y;
  g.fRadarAltitude = y - COrv7CollisionWorld::QueryGroundHeight(m_next.m_vPosition);
  // A frame without time keeps the last vertical speed.
  if (dt != 0.0f) g.fClimbRate = (y - m_fLastAltitude) / dt * 60.0f;
  m_fLastAltitude = y;
  g.fSpeed = m_engine.m_speed * 3.6f;
  if (g_pMissionManager) {
    const COrv7MissionData* pData = COrv7MissionData::GetInstance();
    g.fClock = (pData ? pData->GetStartClock() : 0.0f) + g_pMissionManager->GetMissionTime();
  }
  g.fDamagePercent = m_life.GetDamagePercent();
  // The last factor is 1 / 9.8, so with no vertical acceleration the reading settles at 1 g. The
  // 0.9 and 0.1 weights smooth out jolts.
  m_fGForce = 0.9f * m_fGForce + 0.1f * (m_engine.m_speedScale * m_engine.m_verticalAccel * 0.25f + 9.8f) * 0.10204081f;
}

float COrv7ObjPlayerHeli::TurretTrackValue(float gp) {
  constexpr float k7 = 7.0f * kDeg, k10 = 10.0f * kDeg;
  // Both halves meet at 0.5 for a level gun. Upward the value falls to 0 at 7 degrees and -1 at
  // 21; downward it reaches 1 at 10 degrees. The clamp holds it there beyond those angles.
  const float w = gp > 0.0f ? (gp - k7) / k7 * -0.5f : (-gp / k10 + 1.0f) * 0.5f;
  return w < -1.0f ? -1.0f : w > 1.0f ? 1.0f : w;
}

void COrv7ObjPlayerHeli::PoseTurretPoints(COrv7Actor& actor) {
  const float fBodyPitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, m_current.m_mtxRotation.row[2].y)));
  const float fYaw = m_fViewYaw * 0.5f;
  // The turret hangs on the body, so the body's own pitch and the nose offset are taken out. With
  // the nose and the view both 10 degrees up and no offset, fBodyPitch is -10 and the result 0.
  // The halves are the half angles a quaternion needs.
  const float fPitch = (-m_fViewPitch - fBodyPitch - m_engine.m_pitchOffset) * 0.5f;
  const Vector4 qYaw = {0.0f, std::sin(fYaw), 0.0f, std::cos(fYaw)};
  const Vector4 qPitch = {std::sin(fPitch), 0.0f, 0.0f, std::cos(fPitch)};
  const auto pose = [&](int32_t nSlot) {
    COrv7ActorSkeleton* pSkel = actor.GetSlotSkeleton(nSlot);
    if (!pSkel) return;
    if (ActorLocalTransform* t = pSkel->GetLocalTransform(pSkel->FindAttachPoint(kTurretYawPoint, 0))) t->qRotation = qYaw;
    if (ActorLocalTransform* t = pSkel->GetLocalTransform(pSkel->FindAttachPoint(kGunPitchPoint, 0)))
      t->qRotation = qPitch;
    // Must follow the two rotation writes, so the slot's matrices are built from the new pose.
    actor.UpdateRenderMatrices(nSlot, 15);
  };
  if ((actor.m_nKind == 0 || actor.m_nKind == 9) && actor.m_nSpecialMode == 0) {
    for (int32_t nSlot = 0; nSlot < 4; ++nSlot) pose(nSlot);
    return;
  }
  // Other actors pose just the slots that hold the active model; without an active model nothing
  // is posed.
  const COrv7ActorModel* pActive = actor.GetActiveModel();
  for (int32_t nSlot = 0; nSlot < COrv7Actor::kSlotCount; ++nSlot)
    if (pActive && actor.GetSlot(nSlot) == pActive) pose(nSlot);
}

void COrv7ObjPlayerHeli::UpdateBonePose(float dt) {
  // The nose comes first because PoseTurretPoints subtracts the engine's pitch offset. Likewise
  // the instruments are filled before the part animation that owns the gauges is updated.
  UpdateNosePitch(GetHeliCameraNumber());
  m_fBodyLean = m_engine.m_bodyLean;
  if (COrv7Actor* pActor = GetActor()) {
    pActor->SetPartAnimFrameNormalized(252, TurretTrackValue(m_fGunPitch), 100.0f);
    PoseTurretPoints(*pActor);
  }
  UpdateInstruments(dt);
  m_partAnimation.Update(dt, GetActor());
}

}  // namespace ORV

namespace ORV {

namespace {

// Through the current view-projection (w 0 projects a direction), dividing only when w > 0, then
// moved onto the screen edge along the ray from its centre when outside.
zylib::Vector2 ProjectOntoScreen(const Vector4& p) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const float fW = zylib::GetScreenWidth(), fH = zylib::GetScreenHeight();
  const zylib::Matrix44& m = set.m_pViewProjection ? *set.m_pViewProjection : set.m_mtxViewProjection;
  float x = p.x * m.row[0].x + p.y * m.row[1].x + p.z * m.row[2].x + p.w * m.row[3].x;
  float y = p.x * m.row[0].y + p.y * m.row[1].y + p.z * m.row[2].y + p.w * m.row[3].y;
  const float w = p.x * m.row[0].w + p.y * m.row[1].w + p.z * m.row[2].w + p.w * m.row[3].w;
  // At or behind the eye plane a division would blow up or mirror the point, so x and y stay
  // undivided and still show the side on which it lies.
  if (w > 0.0f) {
    x /= w;
    y /= w;
  }
  // Maps -1..1 to pixels with y pointing down: x = 0.5 on a width of 1920 gives 1440.
  zylib::Vector2 at = {(x + 1.0f) * fW * 0.5f, (1.0f - y) * fH * 0.5f};
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) at = {fW * 0.5f, fH * 0.5f};
  ClipPointToScreen({fW * 0.5f, fH * 0.5f}, &at);
  return at;
}

bool IsPoint(const Vector4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

zylib::Vector2 COrv7ObjPlayerHeli::GetReticleScreenPos() const {
  // A point uses w = 1 and so shifts with the camera's position; the fallback direction uses w = 0
  // and behaves like a point at infinity.
  if (m_bSightOption && IsPoint(m_aimPoint)) return ProjectOntoScreen({m_aimPoint.x, m_aimPoint.y, m_aimPoint.z, 1.0f});
  return ProjectOntoScreen({m_snapAimDirection.x, m_snapAimDirection.y, m_snapAimDirection.z, 0.0f});
}

void COrv7ObjPlayerHeli::UpdateHudReadings() {
  m_hud.heliAim = GetReticleScreenPos();
}

}  // namespace ORV
