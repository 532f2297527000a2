/*
 * Supplies the legacy cameras with game readings and works out the player camera's look angles,
 * speed sway and speed zoom. The look, sway and zoom methods read the game through
 * GetLegacyCameraWorld, which returns a default object, partly answering with constants, unless
 * SetLegacyCameraWorld has put another in place. In pilot missions Reset loads the parameters for
 * the player's aircraft and view type; UpdateLook, ApplySpeedSway and ApplySpeedZoom then work
 * from them, and the angles and the sway state carry over from frame to frame.
 */
#include "game/camera/CameraLegacy.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraInput.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/input/GameInputRecord.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "physics/collision/CollisionWorld.h"
#include "save/Property.h"

using zylib::Vector4;

namespace {

constexpr float kTiny = 0.000015258789f;
constexpr float kPi = 3.1415927f;

bool Tiny3(const Vector4& v) {
  return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
}

Vector4 Normalised3(const Vector4& v) {
  if (Tiny3(v)) return v;
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l, v.w};
}

// Takes off at most one turn: 3.5 becomes -2.783. Anything under 0.001 in size snaps to 0, so a
// look easing back to the centre comes to rest.
float WrapAngle(float a) {
  if (std::fabs(a) < 0.001f) return 0.0f;
  if (a > kPi) return a - 6.2831855f;
  if (a < -kPi) return a + 6.2831855f;
  return a;
}

LegacyCameraWorld& DefaultWorld() {
  static LegacyCameraWorld s_world;
  return s_world;
}
LegacyCameraWorld* g_pWorld = nullptr;

int32_t AircraftIndex() { return (COrv7Property::GetPlayerAircraftId() >> 16) & 0xFF; }

}  // namespace

ORV::COrv7ObjBase* LegacyCameraWorld::GetPlayer() {
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}
// 3.6 converts metres per second to kilometres per hour; the speed of sound in ApplySpeedZoom gets
// the same factor so the two compare.
float LegacyCameraWorld::GetSpeedValue(const ORV::COrv7ObjBase* p) { return p ? p->GetSpeed() * 3.6f : 0.0f; }
// Zero for both gives ApplySpeedSway an empty band, so any speed above 0 then sways fully.
void LegacyCameraWorld::GetReferenceSpeeds(const ORV::COrv7ObjBase*, float* pFirst, float* pSecond) {
  *pFirst = 0.0f;
  *pSecond = 0.0f;
}
uint32_t LegacyCameraWorld::GetCameraFlags(const ORV::COrv7ObjBase*) { return 0; }
Vector4 LegacyCameraWorld::GetLookPoint(const ORV::COrv7ObjBase*) { return {0.0f, 0.0f, 0.0f, 0.0f}; }
float LegacyCameraWorld::GetThrottle(const ORV::COrv7ObjBase*) { return 0.0f; }
float LegacyCameraWorld::GetAltitude(const ORV::COrv7ObjBase* p) { return p ? p->m_current.m_vPosition.y : 0.0f; }
Vector4 LegacyCameraWorld::GetForwardAxis(const ORV::COrv7ObjBase* p) {
  return p ? p->m_current.m_mtxRotation.row[2] : Vector4{0.0f, 0.0f, 1.0f, 0.0f};
}
bool LegacyCameraWorld::IsDead(const ORV::COrv7ObjBase* p) { return p && p->m_life.IsDead(); }
uint32_t LegacyCameraWorld::GetStatusWord(const ORV::COrv7ObjBase*) { return 0; }
uint32_t LegacyCameraWorld::GetFlagsWord(const ORV::COrv7ObjBase*) { return 0; }
int32_t LegacyCameraWorld::GetMissionStateNumber() {
  return g_pMissionManager ? g_pMissionManager->GetPhase() : 2;
}
const GameInputRecord* LegacyCameraWorld::GetInputBlock() { return ORV::ReadCameraGameInput(); }
bool LegacyCameraWorld::HasGameState() { return true; }
bool LegacyCameraWorld::IsCameraBlocked() { return false; }
ORV::COrv7Arms* LegacyCameraWorld::GetPlayerTarget() { return nullptr; }
float LegacyCameraWorld::GetGroundHeight(const Vector4& p) { return COrv7CollisionWorld::QueryGroundHeight(p); }
bool LegacyCameraWorld::IntersectSegment(const Vector4& start, const Vector4& end, Vector4* pHit) {
  const ORV::COrv7IntersectManager* pManager = ORV::COrv7IntersectManager::GetInstance();
  if (!pManager) return false;
  ORV::COrv7IntersectRequest request;
  request.Reset();
  if (!pManager->IntersectSegmentNow(start, end, 1.0f, 0, -1, &request)) return false;
  *pHit = request.m_vHitPosition;
  return true;
}
float LegacyCameraWorld::SpeedOfSoundAtAltitude(float fAltitude) {
  return ORV::CameraPlayerReadings().GetSoundSpeed(fAltitude);
}
void LegacyCameraWorld::NotifyWeapon(ORV::COrv7Arms*) {}

LegacyCameraWorld* GetLegacyCameraWorld() { return g_pWorld ? g_pWorld : &DefaultWorld(); }
void SetLegacyCameraWorld(LegacyCameraWorld* pWorld) { g_pWorld = pWorld; }

void CameraObjDesc::Set(ORV::COrv7ObjBase* p) {
  pObj = p;
  nSerial = p ? p->m_nSerial : -1;
}

ORV::COrv7ObjBase* CameraObjDesc::Get() const {
  if (!pObj) return nullptr;
  // Only a registered object is read, so a destroyed one is never touched.
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  if (!pManager) return nullptr;
  bool bFound = pManager->GetPlayerObj() == pObj;
  for (int32_t i = 0; !bFound && i < ORV::COrv7ObjManager::kSlots; ++i) bFound = pManager->m_apObjects[i] == pObj;
  // A new object may reuse a destroyed one's address; the serial tells them apart.
  if (!bFound || pObj->m_nSerial != nSerial) return nullptr;
  return pObj;
}

void COrv7CameraLegacy::Reset() {
  COrv7Camera::Reset();
  m_followed.Set(nullptr);
  m_sway = CameraSwayState{};
}

bool GetPlayerCameraParameters(int32_t nViewType, PlayerCameraParameters* pOut) {
  // Three records per aircraft: aircraft 5 with view type 1 reads record 17.
  const int32_t k = nViewType == 2 ? 1 : nViewType == 1 ? 2 : 0;
  // An index at or beyond the count reads record 0.
  return PlayerCameraTable::CopyRecord(AircraftIndex() * 3 + k, pOut);
}

float GetPlayerThirdPersonFov() {
  PlayerCameraParameters params;
  if (!PlayerCameraTable::CopyRecord(AircraftIndex() * 3, &params)) return kDefaultCameraFov;
  return params.fFieldOfView;
}

// The base Reset clears the followed object, so the player is set after it. Outside pilot
// missions, or when no record can be copied, the earlier parameters stay and still supply the
// field of view.
void COrv7CameraPlayer::Reset() {
  COrv7CameraLegacy::Reset();
  if (COrv7PlayMode::IsPilotMission()) {
    PlayerCameraParameters params;
    if (GetPlayerCameraParameters(GetViewType(), &params)) m_params = params;
  }
  m_uFlags = 0;
  m_fLookPitch = 0.0f;
  m_fLookYaw = 0.0f;
  m_pLookTarget = nullptr;
  m_followed.Set(GetLegacyCameraWorld()->GetPlayer());
  m_fFieldOfView = m_params.fFieldOfView;
}

// Keeps the stick's direction and stretches its length by 1.25, capped at 1, so full look comes at
// 0.8 of the travel. (0.6, 0) becomes (0.75, 0), and (1, 1) becomes (0.707, 0.707), which keeps
// diagonals from reaching farther.
void COrv7CameraPlayer::LimitLookInput(float* pX, float* pY) {
  const float x = *pX, y = *pY;
  if (x == 0.0f && y == 0.0f) return;
  const float fAngle = std::fabs(x) < kTiny && std::fabs(y) < kTiny ? 0.0f : std::atan2(x, y);
  const float r = std::clamp(std::sqrt(x * x + y * y) * 1.25f, 0.0f, 1.0f);
  *pX = std::sin(fAngle) * r;
  *pY = std::cos(fAngle) * r;
}

void COrv7CameraPlayer::UpdateLook(float fDelta) {
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const int32_t nState = pWorld->GetMissionStateNumber();
  const bool bLive = nState != 5 && (m_uFlags & kFlagNoLook) == 0;
  m_uFlags &= ~kFlagLookFrame;
  m_pLookTarget = nullptr;
  const int32_t nType = GetViewType();

  float x = 0.0f, y = 0.0f;
  // State 3 reads the stick even under kFlagNoLook. Without input both targets are 0 and the look
  // eases back to the centre.
  if (bLive || nState == 3) {
    if (const GameInputRecord* pInput = pWorld->GetInputBlock()) {
      x = GameInputAxis(pInput->fLookX);
      y = -GameInputAxis(pInput->fLookY);
    }
    if (nType == 1) LimitLookInput(&x, &y);
  }

  const float* p = m_params.afPitchDownLimit;
  float d;
  if (x > 0.0f) {
    d = m_params.fPitchUpLimit;
  } else if (nType != 1) {
    d = p[0];
  } else if (m_params.bLinearPitchDown) {
    // The other stick axis moves the downward limit from p[0] to p[3]: with 0.5 and 1.1, half
    // deflection gives 0.8.
    d = p[0] + std::fabs(y) * (p[3] - p[0]);
  } else {
    d = CubicBezier1(std::fabs(y), p);
  }

  if (nType == 0) {
    if (const ORV::COrv7ObjBase* pPlayer = pWorld->GetPlayer()) {
      const Vector4 c = pWorld->GetLookPoint(pPlayer);
      const Vector4& o = m_params.avOffset[0];
      const Vector4 v = Normalised3({c.x - o.x, c.y - o.y, c.z - o.z, 0.0f});
      const float f = zylib::VectorAngleBetween({0.0f, 0.0f, -1.0f, 0.0f}, v);
      // Shifts the range instead of widening it: with f at 0.1, limits of 0.8 up and 0.5 down
      // become 0.9 and 0.4.
      if (x > 0.0f) d += f;
      else if (x < 0.0f) d -= f;
    }
  }

  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(y, -1.0f, 1.0f);
  // Share of the gap closed this frame: a rate of 4 over 0.02 s gives 0.08, so a yaw target of 1
  // moves the look from 0 to 0.08.
  const float k = m_params.fLookRate * fDelta;
  m_fLookYaw += (m_params.fYawLimit * y - m_fLookYaw) * k;
  m_fLookPitch += (d * x - m_fLookPitch) * k;
  m_fLookYaw = WrapAngle(m_fLookYaw);
  m_fLookPitch = WrapAngle(m_fLookPitch);
}

void COrv7CameraPlayer::ApplySpeedSway(Vector4* pOffset, float fDelta) {
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const ORV::COrv7ObjBase* pPlayer = pWorld->GetPlayer();
  if (!pPlayer || (pWorld->GetCameraFlags(pPlayer) & 2u) != 0) return;
  const float s = pWorld->GetSpeedValue(pPlayer);
  float r1 = 0.0f, r2 = 0.0f;
  pWorld->GetReferenceSpeeds(pPlayer, &r1, &r2);
  const float b = r1 * 0.9156f;
  if (s > b) {
    // Full sway comes half-way up the band. References of 1000 and 2000 give a band from 915.6 to
    // 1831.2, and a speed of 1144.5 gives c = 0.5.
    const float fSpan = r2 * 0.9156f - b;
    // An empty or reversed band counts as full sway.
    const float c = fSpan > 0.0f ? std::clamp((s - b) / fSpan * 2.0f, 0.0f, 1.0f) : 1.0f;
    CameraSwayState::Step(&m_sway, 0.1f, m_params.fSwayAmplitude * c, fDelta);
  } else {
    m_sway = CameraSwayState{};
  }
  pOffset->x += m_sway.vOutput.x;
  pOffset->y += m_sway.vOutput.y;
  pOffset->z += m_sway.vOutput.z;
}

void COrv7CameraPlayer::ApplySpeedZoom() {
  // Set first, so the early returns below leave the plain field of view.
  m_fFieldOfView = m_params.fFieldOfView;
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const ORV::COrv7ObjBase* pPlayer = pWorld->GetPlayer();
  if (!pPlayer) return;
  const float v = pWorld->SpeedOfSoundAtAltitude(pWorld->GetAltitude(pPlayer)) * 3.6f;
  const float s = pWorld->GetSpeedValue(pPlayer);
  if (!(v > 0.0f) || !(s > v)) return;
  const float a = zylib::VectorAngleBetween(m_locator.m_mtxRotation.row[2], pWorld->GetForwardAxis(pPlayer));
  if (!(a < kPi * 0.5f)) return;
  // 0.6366198 is 2 / pi: 1 looking straight ahead, 0.5 at 45 degrees, 0 at the side.
  const float g = std::clamp((kPi * 0.5f - a) * 0.6366198f, 0.0f, 1.0f);
  const float h = std::clamp((s - v) / v, 0.0f, 1.0f);
  // At 1.5 times the speed of sound and 45 degrees off, both factors are 0.5, so 60 widening to 80
  // gives 65.
  m_fFieldOfView = m_params.fFieldOfView + (m_params.fFullSpeedFieldOfView - m_params.fFieldOfView) * h * g;
}

// While the flag is set, UpdateLook ignores the stick outside mission state 3.
void COrv7CameraPlayer::SetUnderWeaponCamera(bool bOn) {
  if (bOn) m_uFlags |= kFlagNoLook;
  else m_uFlags &= ~kFlagNoLook;
}
