/*
 * Runs the player's helicopter: controls, gun and view aim, evasive maneuvers, contacts and
 * knocks. UpdateLogic feeds the input to the engine, builds the proposed pose in m_next and queues
 * the collision requests. UpdateMovement then fetches their results, corrects m_next and stores it
 * in m_nextFlightPose, which the next UpdateLogic takes over as m_flightPose. The two must
 * therefore alternate in that order. Stun time and contact bits carry the effect of a hit from one
 * step to the next, and the limits and rates come from the helicopter data, which has to be loaded
 * first.
 */
#include "game/object/ObjPlayerHeli.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/math/ScreenSize.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjLockon.h"
#include "game/arms/ObjTargetSampler.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/object/Vibration.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjDetectedBy.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "save/progression/SkillManager.h"

namespace ORV {
namespace {

using zylib::Vector4;

// A direction that points almost straight up or down has no usable heading and gives 0. Otherwise
// +Z is 0 and +X is a quarter turn.
float HeadingOf(const Vector4& f) {
  return std::fabs(f.x) < zylib::kTinyThreshold && std::fabs(f.z) < zylib::kTinyThreshold ? 0.0f : std::atan2(f.x, f.z);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// The largest float as time since the last evasion means "long ago": the first evasion passes any
// cooldown and does not count as part of a chain.
COrv7ObjPlayerHeli::COrv7ObjPlayerHeli() : m_fSinceEvasion(FLT_MAX) {
  m_nKind = kObjKindPlayerHeli;
  m_nCategory = kObjCategoryHeli;
  m_nPlayerType = kPlayerTypeHeli;
  std::memset(&m_data, 0, sizeof(m_data));
  m_flightPose.m_mtxRotation.SetIdentity();
  m_nextFlightPose.m_mtxRotation.SetIdentity();
  m_engine.SetOwner(this);
  m_engine.SetHeliOwner(this);
  m_maneuver.SetOwner(this);
  m_collision.Bind(this, &m_sizes);
  m_snap.SetOwner({COrv7ObjPlayerHeliPtr::kPlayerHeli, this});
}

COrv7ObjPlayerHeli::~COrv7ObjPlayerHeli() = default;

void COrv7ObjPlayerHeli::Setup() {
  COrv7ObjPlayer::Setup();
  LoadHeliData();
}

void COrv7ObjPlayerHeli::Reset() {
  COrv7ObjPlayer::Reset();
  // Set early because the gun pitch and the view pitch below are both copied from it.
  m_fGunRestPitch = kGunRestPitch;
  m_trackedWeapon.Clear();
  m_pEvasionShooter = nullptr;
  m_hEvasionShooter.Set(nullptr);
  m_fSinceEvasion = FLT_MAX;
  m_nChain = 0;
  m_fSkillTimer = 0.0f;
  m_behavior.Reset();
  m_behavior.SetOwner(this);
  m_fStun = 0.0f;
  m_viewPosition = m_eyePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fGunPitch = m_fGunRestPitch;
  m_fViewYawOffset = 0.0f;
  m_snap.Reset();
  m_maneuver.Stop();
  m_collision.Reset();
  m_bInputLocked = m_bEvasionWindow = false;
  m_uContacts = 0;
  m_fFrameTimer = 0.0f;
  m_fHeadingChange = 0.0f;
  m_input.Init(this);
  m_fViewPitch = m_fGunRestPitch;
  m_fViewYaw = 0.0f;
  m_fGunPitchSpeed = 0.0f;
  m_fViewEaseStart = 0.0f;
  m_fViewEaseTime = 1.0f;
  m_bGunReturn = false;
  m_bSeparationAllowed = m_bSeparationActive = false;
  m_fSeparationTimer = 0.0f;
  m_nLastHeliCamera = -1;
  m_hud.bCanStartManeuver = 0;
  // Comes last because it reads the gun pitch, the view yaw offset and the snap state reset above;
  // the aim direction then starts along the gun.
  UpdateGunDirections();
  m_aimDirection = m_gunDirection;
}

bool COrv7ObjPlayerHeli::ApplyHeliData(const SOrv7HeliData& d) {
  m_data = d;
  m_engine.SetParameters(d.flight);
  m_snap.SetData(d.fGunSamplerA, d.fSnapRate, d.fSnapStickDecay, d.fSnapStickRadius);
  // Set through the class and not on an object, so these values are not kept per helicopter.
  COrv7Obj_TargetSamplerHeliGun::SetGunParameters(d.fGunSamplerA, d.fGunSamplerB, d.fSnapExtra, d.fGunSamplerC);
  m_sizes = {d.fBodyRadius, d.fMinGroundClearance, d.fProbeLength, d.fProbeRadius};
  return true;
}

bool COrv7ObjPlayerHeli::LoadHeliData() {
  // Loaded into a local first, so a failed load leaves the data in use untouched.
  SOrv7HeliData d;
  std::memset(&d, 0, sizeof(d));
  if (!LoadPlayerHeliData(&d)) return false;
  return ApplyHeliData(d);
}

float COrv7ObjPlayerHeli::GetHeliCachedGroundHeight() const { return GetGroundHeight(m_current.m_vPosition); }

// Fills at most n entries and may return fewer, because filtered records are not replaced: five
// records with two dropped return three.
int32_t COrv7ObjPlayerHeli::CollectSnapTargets(COrv7ObjPlayerHeliSnapPtr* pOut, int32_t n) {
  if (!pOut || n <= 0) return 0;
  COrv7Obj_Lockon::STargetRecord aRecords[COrv7Obj_Lockon::kListSize];
  const int32_t nObjects = m_lockon.CollectTargets(aRecords, n < COrv7Obj_Lockon::kListSize ? n : COrv7Obj_Lockon::kListSize);
  int32_t nCopied = 0;
  for (int32_t i = 0; i < nObjects; ++i) {
    // Keeps records with tag 0 and an object; the cast below relies on that.
    if (aRecords[i].nTag != 0 || !aRecords[i].pObject) continue;
    pOut[nCopied++] = {COrv7ObjPlayerHeliSnapPtr::kObject, static_cast<COrv7ObjBase*>(aRecords[i].pObject)};
  }
  return nCopied;
}

void COrv7ObjPlayerHeli::CaptureEyePosition() {
  const COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* pDirector = pManager ? pManager->GetCurrentDirector() : nullptr;
  if (pDirector && pDirector->m_pCurrentCamera) {
    CameraView view;
    pDirector->GetView(&view);
    const Vector4 p = view.GetWorldPosition();
    // A camera position that isn't finite is dropped, and the helicopter's own position below is
    // used instead.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
      m_eyePosition = {p.x, p.y, p.z, 1.0f};
      return;
    }
  }
  // No camera yet: the helicopter's own position.
  m_eyePosition = {m_current.m_vPosition.x, m_current.m_vPosition.y, m_current.m_vPosition.z, 1.0f};
}

void COrv7ObjPlayerHeli::OnDetected(int32_t nBy, int32_t nHow) {
  COrv7ObjPlayer::OnDetected(nBy, nHow);
  const COrv7ObjBase* pBy = ResolveDetectedBy(nBy);
  // Detection by these two player kinds, or by an object that no longer exists, plays no effect.
  if (!pBy || pBy->GetKind() == kObjKindPlayer || pBy->GetKind() == kObjKindPlayerPlane) return;
  // The firing effect with the current weapon slot as its flag and the detection's value.
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect)
    pEffect->PlayShotEffects(m_weapons.GetCurrentSlotIndex() != 0, nHow);
}

// The position follows the gun's launcher, while the direction comes from the flight pose's
// heading and the view angles. A missing gun or a launcher out of range leaves the position at the
// flight pose.
void COrv7ObjPlayerHeli::GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t /*nMode*/) {
  if (!pOut) return;
  pOut->Assign(m_flightPose);
  // The gun's launcher, 1.5 behind its muzzle, turned into the flight pose.
  const ::COrv7ObjEquipment* pGun = m_weapons.m_pGun;
  if (pGun && nLauncher >= 0 && nLauncher < pGun->GetLauncherCount()) {
    zylib::Matrix34 r;
    Vector4 p;
    pGun->GetLauncherPose(&r, &p, nLauncher);
    const Vector4 o = {p.x - 1.5f * r.row[2].x, p.y - 1.5f * r.row[2].y, p.z - 1.5f * r.row[2].z, 0.0f};
    const zylib::Matrix34& m = m_flightPose.m_mtxRotation;
    if (std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z)) {
      pOut->m_vPosition.x += o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x;
      pOut->m_vPosition.y += o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y;
      pOut->m_vPosition.z += o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z;
    }
  }
  // Level, turned to the view: roll and pitch out, then the view yaw and the negated view pitch.
  zylib::MatrixRotationYXZ(&pOut->m_mtxRotation,
                           {-m_fViewPitch, HeadingOf(m_flightPose.m_mtxRotation.row[2]) + m_fViewYaw, 0.0f});
}

bool COrv7ObjPlayerHeli::IsGunFiring() { return IsEquipmentGunFiring(m_weapons.m_pGun); }

// Writes bytes 0, 1 and 4 to 19, so the buffer must hold at least 20; bytes 2 and 3 are not
// touched. The first two values keep their low byte only: 300 would be stored as 44.
void COrv7ObjPlayerHeli::FillStatsRecord(void* pOut) {
  if (!pOut) return;
  uint8_t* p = static_cast<uint8_t*>(pOut);
  p[0] = static_cast<uint8_t>(static_cast<int32_t>(m_life.m_fMaxHp));
  p[1] = static_cast<uint8_t>(static_cast<int32_t>(GetAttributeRate()));
  const uint32_t auZero[4] = {0, 0, 0, 0};
  std::memcpy(p + 4, auZero, sizeof(auZero));
}

void COrv7ObjPlayerHeli::LockInput(bool a, bool b, bool c) {
  COrv7ObjPlayer::LockInput(a, b, c);
  m_bInputLocked = true;
}

void COrv7ObjPlayerHeli::UnlockInput(bool a, bool b, bool c) {
  COrv7ObjPlayer::UnlockInput(a, b, c);
  m_bInputLocked = false;
}

void COrv7ObjPlayerHeli::CommitStartTransform() {
  COrv7ObjPlayer::CommitStartTransform();
  // Both poses are set because UpdateLogic begins by copying the next one over the current one; a
  // stale next pose would throw the helicopter off its start.
  m_flightPose.Assign(m_startLocator);
  m_nextFlightPose.Assign(m_startLocator);
  m_gunDirection = m_startLocator.m_mtxRotation.row[2];
  m_gunDirection.w = 0.0f;
}

void COrv7ObjPlayerHeli::Activate() {
  COrv7ObjPlayer::Activate();
  m_nextFlightPose.Assign(m_next);
  zylib::CZyLocator aim;
  GetAimLocator(&aim, 0, 0);
  m_viewPosition = aim.m_vPosition;
  m_viewPosition.w = 1.0f;
}

void COrv7ObjPlayerHeli::ApplyControls(float fPitch, float fRoll, float fYaw, float fCollective, float dt) {
  // Decided before the stun time is reduced, so this step still obeys the stun it began with.
  const bool bPass = (m_uInputLock & (kLockFlightSpin | kLockFlightAll)) == 0 && !(m_fStun > kStunControlsOff);
  // Runs down even while the controls are blocked; otherwise a stun would never end.
  m_fStun = m_fStun - dt > 0.0f ? m_fStun - dt : 0.0f;
  if (!bPass) fPitch = fRoll = fYaw = fCollective = 0.0f;
  m_engine.SetPitchInput(fPitch);
  m_engine.SetRollInput(fRoll);
  m_engine.SetYawInput(fYaw);
  // One signed collective is split into two inputs that are never both above zero: -0.4 gives
  // throttle 0 and brake 0.4.
  m_engine.SetThrottleInput(fCollective >= 0.0f ? fCollective : 0.0f);
  m_engine.SetBrakeInput(fCollective < 0.0f ? -fCollective : 0.0f);
}

// Needs a tracked weapon, no maneuver in progress and the cooldown of the current chain step to
// have passed. m_nChain is the table index, which is why StartEvasion caps it.
bool COrv7ObjPlayerHeli::CanEvade() {
  return !m_maneuver.IsPlaying() && m_trackedWeapon.Get() != nullptr &&
         m_fSinceEvasion > m_data.afEvasionCooldown[m_nChain];
}

void COrv7ObjPlayerHeli::StartEvasion(float fStickX) {
  // The time since the last evasion must be read before it is zeroed below. An evasion within the
  // chain time moves one step up to the cap, and a later one starts again at 0.
  if (m_fSinceEvasion < m_data.fEvasionChainTime) {
    m_nChain = m_nChain + 1 > kMaxChain ? kMaxChain : m_nChain + 1;
  } else {
    m_nChain = 0;
  }
  m_fSinceEvasion = 0.0f;
  m_nEvasionSide = fStickX < 0.0f ? 1 : 0;
  // Without a known shooter the helicopter passes itself, so the maneuver gets an object either
  // way.
  m_maneuver.Start(m_nEvasionSide ? 31 : 30, m_pEvasionShooter ? m_pEvasionShooter : this);
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) pEffect->StartEffect53or54(m_nEvasionSide == 0 ? 1 : 0);
}

// Returns true once the evasion window has stayed open long enough without a break. A single step
// with it closed, or without the skill, sets the timer back to zero.
bool COrv7ObjPlayerHeli::StepEvasionSkill(float dt) {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (!skills.CheckEffect(31)) {
    m_fSkillTimer = 0.0f;
    return false;
  }
  const bool bOnline = COrv7PlayMode::IsOnline();
  const bool bOpen = bOnline ? m_bEvasionWindow : CanEvade();
  if (!bOpen) {
    m_fSkillTimer = 0.0f;
    return false;
  }
  m_fSkillTimer += dt;
  // Online play waits a fixed second; otherwise the skill's own value is the wait.
  if (m_fSkillTimer < (bOnline ? 1.0f : skills.GetEffectValue())) return false;
  m_fSkillTimer = 0.0f;
  return true;
}

// Handles a hit on a surface: sends the motion back, moves the helicopter clear, keeps its heading
// and starts or ends the stun. The mirror formula expects n to be of unit length.
void COrv7ObjPlayerHeli::BounceOff(const Vector4& point, const Vector4& n, float fDepth) {
  const Vector4 d = m_engine.m_direction;
  const float dn = d.Dot3(n);
  const float ld = d.Length3(), ln = n.Length3();
  // A zero-length direction or normal counts as a right angle, which avoids dividing by zero and
  // takes the plain reversal below.
  const float cosA = ld > 0.0f && ln > 0.0f ? Clamp(dn / (ld * ln), -1.0f, 1.0f) : 0.0f;
  // Up to about 91 degrees from the normal the helicopter isn't really heading into the surface,
  // so its direction is just reversed. Beyond that it is mirrored: direction (0, 0, 1) against
  // normal (0, 0, -1) gives (0, 0, -1).
  Vector4 refl = std::acos(cosA) <= 1.5882496f ? Vector4{-d.x, -d.y, -d.z, 0.0f}
                                                : Vector4{d.x - 2.0f * dn * n.x, d.y - 2.0f * dn * n.y, d.z - 2.0f * dn * n.z, 0.0f};
  Vector4& next = m_next.m_vPosition;
  if (fDepth == 0.0f) {
    next = m_current.m_vPosition;
  } else {
    Vector4 away = {next.x - point.x, next.y - point.y, next.z - point.z, 0.0f};
    const float dist = away.Length3();
    if (dist > 0.0f) {
      // Places the helicopter exactly fDepth from the contact point along the line between them.
      // At distance 2 with depth 5, k is 1.5, and adding 1.5 times the offset gives 5.
      const float k = (fDepth - dist) / dist;
      next.x += away.x * k;
      next.y += away.y * k;
      next.z += away.z * k;
    }
    m_uContacts |= 0x4u;
  }
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, m_next.m_mtxRotation);
  // Takes the heading from the flight pose and keeps pitch and roll, so the contact itself doesn't
  // turn the helicopter.
  a.yaw = HeadingOf(m_flightPose.m_mtxRotation.row[2]);
  zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, a);
  // With no direction to bounce in, the helicopter just stops; this way out starts no stun and no
  // knock.
  if (refl.IsZero3()) {
    m_engine.SetVelocity({0.0f, 0.0f, 0.0f, 0.0f});
    return;
  }
  refl.Normalize3();
  // Bounces at 30 percent of the speed but at least 7: a speed of 50 gives 15, a speed of 10 gives
  // 7.
  const float v = m_engine.m_speed * 0.3f > 7.0f ? m_engine.m_speed * 0.3f : 7.0f;
  // A second contact during the stun stops the helicopter and ends the stun, so it isn't thrown
  // back and forth between surfaces.
  if (m_fStun > 0.0f) {
    m_engine.SetVelocity({0.0f, 0.0f, 0.0f, 0.0f});
    m_fStun = 0.0f;
  } else {
    // The vertical part is dropped, so a bounce off sloping ground moves the helicopter sideways
    // only.
    m_engine.SetVelocity({refl.x * v, 0.0f, refl.z * v, 0.0f});
    m_fStun = kStunTime;
  }
  const Vector4& pos = m_current.m_vPosition;
  m_behavior.Knock({point.x - pos.x, point.y - pos.y, point.z - pos.z, 0.0f}, GetMoveSpeed());
  COrv7VibrationManager::GetInstance().OnHeliBounce();
}

int32_t COrv7ObjPlayerHeli::OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) {
  if (pImpact) {
    const Vector4& pos = m_current.m_vPosition;
    const Vector4 v = {pos.x - pImpact->fX, pos.y - pImpact->fY, pos.z - pImpact->fZ, 0.0f};
    // This weapon kind with negative damage is a gust, not a hit: it starts the wind push, a
    // camera shake and a vibration, then returns before the base class can apply any damage.
    if (pImpact->uKind == kWindWeaponKind && pImpact->fDamage < 0.0f) {
      m_behavior.m_wind.Start(v);
      CameraShakeRequest shake;
      shake.Set(this, 197, "CAMERA_PASS_EVENT_SEQUENCE_MS03_HALCYNE_WIND", 198,
                "CAMERA_PASS_EVENT_SEQUENCE_MS03_HALCYNE_WIND_COCKPIT", 199,
                "CAMERA_PASS_EVENT_SEQUENCE_MS03_HALCYNE_WIND_HUD", false, false);
      if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) pDirector->RequestShake(shake);
      const float afHit[3] = {pImpact->fX, pImpact->fY, pImpact->fZ};
      COrv7VibrationManager::GetInstance().OnHeliBlast(afHit);
      return 0;
    }
    // Hits below 10 don't rock the helicopter, and the force stops growing at 50: damage 20 gives
    // 100, damage 80 gives 250. The damage itself still goes to the base class.
    if (pImpact->fDamage >= 10.0f) m_behavior.Knock(v, (pImpact->fDamage < 50.0f ? pImpact->fDamage : 50.0f) * 5.0f);
  }
  return COrv7ObjPlayer::OnDamage(pImpact, nWord, nSender);
}

void COrv7ObjPlayerHeli::ApplySnapCorrection(float dt) {
  m_snap.Update(dt);
  m_fGunPitch = Clamp(m_fGunPitch + m_snap.m_fPitchCorrection, m_data.fGunPitchLower, m_data.fGunPitchUpper);
  const float y = m_snap.m_fYawCorrection;
  // When the gun would reach its yaw limit, the whole correction turns the helicopter instead.
  // With a limit of 0.5 and an offset of 0.45, a correction of 0.1 goes to m_fHeadingChange and
  // the offset stays at 0.45.
  if (std::fabs(m_fViewYawOffset + y) >= m_data.fGunYawLimit) {
    m_fHeadingChange += y;
  } else {
    m_fViewYawOffset += y;
  }
}

// Builds both directions from the heading in m_next, so it has to run after the frame's last turn.
// Heading and pitch 0 give (0, 0, 1); the snap direction adds the stick's X to the pitch and its Y
// to the heading.
void COrv7ObjPlayerHeli::UpdateGunDirections() {
  const float h = HeadingOf(m_next.m_mtxRotation.row[2]) + m_fViewYawOffset;
  const float gp = m_fGunPitch;
  m_gunDirection = {std::sin(h) * std::cos(gp), std::sin(gp), std::cos(h) * std::cos(gp), 0.0f};
  const float sx = m_snap.m_fStickX, sy = m_snap.m_fStickY;
  m_snapAimDirection = {std::sin(h + sy) * std::cos(gp + sx), std::sin(gp + sx), std::cos(h + sy) * std::cos(gp + sx),
                        0.0f};
}

void COrv7ObjPlayerHeli::UpdateLogic(float dt, int32_t /*nWord*/) {
  // Starts at zero each step, gathers the snap's overflow and is applied to m_next further down.
  m_fHeadingChange = 0.0f;
  m_bYawStickFree = m_bViewEaseAllowed = true;
  m_flightPose.Assign(m_nextFlightPose);
  m_fFrameTimer += dt;
  CaptureEyePosition();
  ApplyInput(dt);
  // Recorded before the engine runs, so the effects below get the inputs as the controls set them.
  m_afRecordedInputs[0] = m_engine.m_pitchInput;
  m_afRecordedInputs[1] = m_engine.m_rollInput;
  m_afRecordedInputs[2] = m_engine.m_yawInput;
  m_afRecordedInputs[3] = m_engine.m_throttleInput;
  m_afRecordedInputs[4] = m_engine.m_brakeInput;
  m_engine.Update(dt);
  // The lock-on chooses along the helicopter's own forward axis.
  m_lockon.Update(dt, nullptr);
  m_lockon.RequestOcclusion();
  SetTarget(m_lockon.m_target.Get());
  m_weapons.UpdateAll(dt);
  // Must come before the aim locator is read and before the heading change is applied, since it
  // alters the values behind both.
  ApplySnapCorrection(dt);
  UpdateBonePose(dt);
  zylib::CZyLocator aim;
  GetAimLocator(&aim, 0, 0);
  m_viewPosition = aim.m_vPosition;
  m_viewPosition.w = 1.0f;
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) {
    const float* in = m_afRecordedInputs;
    pEffect->Update(dt, in[3], in[4], 0.0f, 0.0f, m_engine.m_speed * 2.0f, in[0], in[1], in[2], 0);
  }
  // Skipped at exactly zero, which spares the rotation a needless trip through Euler angles.
  if (m_fHeadingChange != 0.0f) {
    zylib::EulerAngles a;
    zylib::MatrixToEulerAngles(&a, m_next.m_mtxRotation);
    a.yaw += m_fHeadingChange;
    zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, a);
  }
  if (m_maneuver.IsPlaying()) {
    StepEvasionManeuver(dt);
  } else {
    // Stops counting just past the chain time, so a cooldown in the table should not be longer
    // than that, or CanEvade might wait for a time this count never reaches.
    if (m_fSinceEvasion <= m_data.fEvasionChainTime) m_fSinceEvasion += dt;
    SeparateFromHelis(dt);
    m_uContacts &= ~0x3u;
  }
  // Added after the maneuver branch, which overwrites the position, so the wind moves the
  // helicopter during an evasion too.
  const Vector4& push = m_behavior.m_wind.m_push;
  m_next.m_vPosition.x += push.x;
  m_next.m_vPosition.y += push.y;
  m_next.m_vPosition.z += push.z;
  m_engine.ApplyLimits(dt);
  // The aim ray is asked for only while the snap holds no target.
  if (m_snap.m_target.nKind == COrv7ObjPlayerHeliSnapPtr::kNone) m_collision.RequestAim(m_eyePosition, m_snapAimDirection);
  m_collision.RequestBody();
  UpdateGunDirections();
  UpdateManeuverReadings();
}

bool COrv7ObjPlayerHeli::CanStartManeuver() const {
  return !m_maneuver.IsPlaying() && m_weapons.m_pSpecial != nullptr &&
         m_nManeuverCounter > m_nManeuverThreshold && m_bManeuverSwitch != 0;
}

// A target off the screen is drawn in toward the centre along its own direction until it touches
// the edge. On a 1920 by 1080 screen, an offset of (1920, 270) is halved and the point lands at
// (1920, 675).
bool COrv7ObjPlayerHeli::GetManeuverScreenPoint(zylib::Vector2* pOut) {
  COrv7ObjBase* pTarget = GetTarget();
  if (!pTarget || !pOut) return false;
  zylib::Vector2 p;
  if (!WorldToScreen(&p, pTarget->GetPosition(), false)) return false;
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  const float cx = w * 0.5f, cy = h * 0.5f;
  const float dx = p.x - cx, dy = p.y - cy;
  float k = 1.0f;
  if (std::fabs(dx) > cx) k = std::fmin(k, cx / std::fabs(dx));
  if (std::fabs(dy) > cy) k = std::fmin(k, cy / std::fabs(dy));
  *pOut = {cx + dx * k, cy + dy * k};
  return true;
}

void COrv7ObjPlayerHeli::UpdateManeuverReadings() {
  zylib::Vector2 p;
  const bool bPoint = GetManeuverScreenPoint(&p);
  m_hud.bCanStartManeuver = CanStartManeuver() ? 1 : 0;
  // Without a point the last one stays in the HUD data.
  if (bPoint) m_hud.maneuverPoint = p;
}

void COrv7ObjPlayerHeli::StepEvasionManeuver(float dt) {
  // The raw pointer is only compared; the object is reached through the handle, which must still
  // give the same one. Once the shooter is gone or dead, the target stays at its last known
  // position.
  COrv7ObjBase* pShooter = m_pEvasionShooter ? m_hEvasionShooter.Get() : nullptr;
  if (pShooter == m_pEvasionShooter && pShooter && !pShooter->m_life.IsDead()) {
    m_evasionTarget = pShooter->GetPosition();
    m_evasionTarget.w = 1.0f;
  }
  m_maneuver.m_vTargetPosition = m_evasionTarget;
  m_maneuver.Update(dt);
  // Outside mission rules a contact holds the helicopter in place while the maneuver's rotation
  // plays on.
  const bool bHeld = !COrv7PlayMode::IsMissionRules() && (m_uContacts & 0x3u) != 0;
  m_next.m_vPosition = bHeld ? m_current.m_vPosition : m_maneuver.m_vPosition;
  m_next.m_mtxRotation = m_maneuver.m_mtxRotation;
  // The gun turns toward the target point at 15 degrees a second, within its limits.
  Vector4 t = {m_evasionTarget.x - m_current.m_vPosition.x, m_evasionTarget.y - m_current.m_vPosition.y,
               m_evasionTarget.z - m_current.m_vPosition.z, 0.0f};
  Vector4 g = m_gunDirection;
  if (t.Length3() > 0.0f && g.Length3() > 0.0f) {
    t.Normalize3();
    g.Normalize3();
    const float fMax = 0.2617994f * dt;
    // The arcsine of a unit vector's height is its elevation, so this is the pitch still to turn.
    // With a delta of 0.1 at most about 0.026 radians of it is taken.
    float fStep = std::asin(Clamp(t.y, -1.0f, 1.0f)) - std::asin(Clamp(g.y, -1.0f, 1.0f));
    fStep = Clamp(fStep, -fMax, fMax);
    const float fNew = m_fGunPitch + fStep;
    if (fNew >= m_data.fGunPitchLower && fNew <= m_data.fGunPitchUpper) m_fGunPitch = fNew;
  }
  m_fGunPitch = Clamp(m_fGunPitch, m_data.fGunPitchLower, m_data.fGunPitchUpper);
}

int32_t COrv7ObjPlayerHeli::UpdateMovement(float dt) {
  const int32_t r = COrv7ObjPlayer::UpdateMovement(dt);
  // A dead helicopter keeps the base movement alone; contacts, floor, area check and flight pose
  // are left out.
  if (m_life.IsDead()) return r;
  // The results must be in before the aim direction and the contacts below make use of them.
  m_collision.FetchResults();
  UpdateAimDirection();
  ResolveContacts(dt);
  Vector4& next = m_next.m_vPosition;
  // Applied after the contacts, so a bounce can't leave the helicopter lower than 7 above the
  // ground: over ground at 100 it is raised to 107.
  const float fFloor = GetGroundHeight(next) + 7.0f;
  if (next.y < fFloor) next.y = fFloor;
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  // A step out of the mission area is undone as a whole, height included, by going back to the
  // current position.
  if (pControl && !pControl->IsInsideArea(next.x, next.z)) next = m_current.m_vPosition;
  // Saved after every correction above, because the next UpdateLogic flies on from this pose.
  m_nextFlightPose.Assign(m_next);
  m_behavior.Update(dt);
  UpdateHudReadings();
  return r;
}

}  // namespace ORV
