/*
 * Holds the state the HUD parts share and advances it once a frame. Update ages the damage
 * directions, runs the flash and shake timers and the clock, turns the camera's offset into screen
 * units, and ends with the nose offset. Other code raises events through AddDamageDirection,
 * StartDamageFlash and FixRadarCenter, and the flag word records which of them are in force. Clear
 * resets the whole running state, while ClearForRetry keeps part of it.
 */
#include "game/hud/HudParameter.h"

#include <cmath>
#include <cstring>

#include "game/camera/CameraManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
constexpr int32_t kKindPlayerHeli = 4;

bool Tiny(float f) { return std::fabs(f) < zylib::kTinyThreshold; }

ORV::COrv7ObjBase* PlayerObject() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

}  // namespace

COrv7HudParameter::COrv7HudParameter() { Clear(); }
COrv7HudParameter::~COrv7HudParameter() = default;

// Succeeds when at least one of the given bits is set, and then clears all of them, so a caller
// passing several bits can't tell which one was raised.
int32_t COrv7HudParameter::TestAndClearFlag(uint32_t uBits) {
  if ((m_uFlags & uBits) == 0) return 0;
  m_uFlags &= ~uBits;
  return 1;
}

int32_t COrv7HudParameter::IsBlinkOn(float fPeriod) const {
  // Even periods are on and odd ones off, so a full blink lasts two periods. With a period of 0.5,
  // clock 0.7 gives n = 1 (off) and 1.2 gives n = 2 (on). The period must not be zero.
  const int64_t n = static_cast<int64_t>(m_fClock / fPeriod);
  return (n % 2) == 0 ? 1 : 0;
}

float COrv7HudParameter::GetClockPhase(float fPeriod) const {
  return m_fClock - fPeriod * std::trunc(m_fClock / fPeriod);
}

int32_t COrv7HudParameter::AddDamageDirection(const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction,
                                              int32_t bAgeing) {
  // A full table refuses the new hit; older entries are not pushed out.
  if (m_nDamageCount >= kMaxDamageDirections) return 0;
  const ORV::COrv7ObjBase* pPlayer = PlayerObject();
  if (pAttacker && pPlayer && pAttacker->m_nSide == pPlayer->m_nSide) return 0;
  HudDamageDirection entry{};
  entry.nAttackerId = pAttacker ? pAttacker->m_nObjId : -1;
  if (pAttacker) {
    const zylib::Vector4& p = pAttacker->GetPosition();
    entry.position = {p.x, p.y, p.z, 0.0f};
  }
  // A near-zero direction means it must be derived, which needs both attacker and player. It then
  // runs from attacker to player: from (0,0,0) to (300,0,400) the length is 500 and the result
  // (0.6, 0, 0.8). If the two coincide, the division is skipped and the tiny vector is stored as
  // it is. A direction passed in is stored without normalising.
  if (Tiny(direction.x) && Tiny(direction.y) && Tiny(direction.z)) {
    if (!pAttacker || !pPlayer) return 0;
    const zylib::Vector4& to = pPlayer->GetPosition();
    zylib::Vector4 d = {to.x - entry.position.x, to.y - entry.position.y, to.z - entry.position.z, 0.0f};
    if (!(Tiny(d.x) && Tiny(d.y) && Tiny(d.z))) {
      const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d.x /= len;
      d.y /= len;
      d.z /= len;
    }
    entry.direction = d;
  } else {
    entry.direction = direction;
  }
  entry.bAgeing = bAgeing;
  entry.fAge = 0.0f;
  m_aDamage[m_nDamageCount++] = entry;
  return 1;
}

int32_t COrv7HudParameter::RemoveDamageDirection(int32_t nIndex) {
  if (nIndex < 0 || nIndex >= kMaxDamageDirections) return 0;
  // Closing the gap keeps the entries in order of arrival and packed from index 0, which Update's
  // loop relies on.
  for (int32_t i = nIndex; i + 1 < kMaxDamageDirections; ++i) m_aDamage[i] = m_aDamage[i + 1];
  m_aDamage[kMaxDamageDirections - 1] = HudDamageDirection{};
  if (m_nDamageCount > 0) --m_nDamageCount;
  return 1;
}

int32_t COrv7HudParameter::GetDamageDirection(int32_t nIndex, zylib::Vector4* pOut) const {
  if (m_nDamageCount == 0 || !pOut) return 0;
  // Callers keep the index below the count; the mask keeps a stray one inside the table.
  *pOut = m_aDamage[nIndex & 3].direction;
  return 1;
}

void COrv7HudParameter::StartDamageFlash() {
  SetFlag(kFlagDamageFlash);
  m_fFlashTimer = 0.0f;
  m_fShakeTimer = 3.0f;
}

// The table holds pairs of an alpha and the distance that ends the band before it. With the
// default values, 1000 gives 255, 3000 gives 200, 7000 gives 100, 12000 gives 40, and 15000 or
// more gives 0.
int32_t COrv7HudParameter::GetDistanceAlpha(float fDistance) const {
  if (fDistance < 0.0f) return 0;
  const float* t = m_afAlphaByDistance;
  if (fDistance < t[1]) return 255;
  if (fDistance < t[3]) return static_cast<int32_t>(t[0]);
  if (fDistance < t[5]) return static_cast<int32_t>(t[2]);
  if (fDistance < t[7]) return static_cast<int32_t>(t[4]);
  return static_cast<int32_t>(t[6]);
}

void COrv7HudParameter::FixRadarCenter(float x, float z) {
  SetFlag(kFlagRadarCentreFixed);
  m_afFixedRadarCentre[0] = x;
  m_afFixedRadarCentre[1] = z;
}

void COrv7HudParameter::ReleaseRadarFix() {
  ClearFlag(kFlagRadarCentreFixed);
  m_afFixedRadarCentre[0] = m_afFixedRadarCentre[1] = 0.0f;
}

void COrv7HudParameter::ClearDamage() {
  for (HudDamageDirection& d : m_aDamage) d = HudDamageDirection{};
  m_nDamageCount = 0;
}

void COrv7HudParameter::Clear() {
  m_uFlags = 0;
  ClearDamage();
  m_fFlashTimer = m_fClock = m_fShakeTimer = 0.0f;
  m_afFixedRadarCentre[0] = m_afFixedRadarCentre[1] = 0.0f;
  m_afShakeOffset[0] = m_afShakeOffset[1] = 0.0f;
  m_afNoseOffset[0] = m_afNoseOffset[1] = 0.0f;
  m_nOnlineObjectId = 0;
  m_nGunTargetId = 0;
  m_pFixedRadarObject = nullptr;
  m_fFixedRadarObjectAngle = 0.0f;
}

// Unlike Clear, leaves the clock, the fixed radar centre and object, and the online object id as
// they were.
void COrv7HudParameter::ClearForRetry() {
  m_uFlags = 0;
  ClearDamage();
  m_fFlashTimer = m_fShakeTimer = 0.0f;
  m_afShakeOffset[0] = m_afShakeOffset[1] = 0.0f;
  m_afNoseOffset[0] = m_afNoseOffset[1] = 0.0f;
  m_nGunTargetId = 0;
}

void COrv7HudParameter::Update(float fDelta, int32_t nHudMode) {
  // Mode 2 holds damage ageing, the flash and the shake countdown; the clock and the offsets still
  // move.
  const bool bAgeing = nHudMode != 2;
  if (bAgeing) {
    int32_t i = 0;
    while (i < m_nDamageCount) {
      HudDamageDirection& d = m_aDamage[i];
      if (d.bAgeing) {
        d.fAge += fDelta;
        if (d.fAge > m_fDamageLifetime) {
          RemoveDamageDirection(i);
          // Removal has moved the next entry into slot i, so the index stays put; advancing would
          // skip that entry.
          continue;
        }
      }
      ++i;
    }
    if (m_uFlags & kFlagDamageFlash) {
      m_fFlashTimer += fDelta;
      if (m_fFlashTimer > 2.0f) ClearFlag(kFlagDamageFlash);
    }
  }
  m_fClock += fDelta;
  if (fDelta > 1080000.0f) fDelta = 0.0f;

  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  // Written afresh every frame, so the boost below multiplies the camera's own value and does not
  // build up.
  m_afShakeOffset[0] = pCameras ? pCameras->m_afHudScreenOffset[0] * (kLayoutWidth * 0.5f) : 0.0f;
  m_afShakeOffset[1] = pCameras ? pCameras->m_afHudScreenOffset[1] * -kLayoutHeight : 0.0f;

  if (bAgeing && m_fShakeTimer > 0.0f) {
    m_fShakeTimer -= fDelta;
    if (m_fShakeTimer < 0.0f) m_fShakeTimer = 0.0f;
  }
  m_fShakeBoost = 1.0f;
  if ((m_uFlags & kFlagNoShakeBoost) == 0) {
    const ORV::COrv7ObjBase* pPlayer = PlayerObject();
    float k = 9.0f;
    if (pPlayer && pPlayer->m_nKind == kKindPlayerHeli && pCameras && pCameras->GetCurrentDirector() &&
        pCameras->GetCurrentDirector()->m_nEffectiveView != 0) {
      k = 4.0f;
    }
    // The boost falls in a straight line to 1 as the timer runs out. With k = 9 it is 10 at 3.0
    // left and 5.5 at 1.5 left; with k = 4 those are 5 and 3.
    m_fShakeBoost = m_fShakeTimer / 3.0f * k + 1.0f;
    m_afShakeOffset[0] *= m_fShakeBoost;
    m_afShakeOffset[1] *= m_fShakeBoost;
  }
  UpdateNoseOffset();
}

void COrv7HudParameter::UpdateNoseOffset() {
  const ORV::COrv7ObjBase* pPlayer = PlayerObject();
  // Without a player the previous offsets stay in place.
  if (!pPlayer) return;
  const zylib::Vector4& f = pPlayer->m_current.m_mtxRotation.row[2];
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  // A direction: the translation row does not apply.
  const float x = f.x * m.row[0].x + f.y * m.row[1].x + f.z * m.row[2].x;
  const float y = f.x * m.row[0].y + f.y * m.row[1].y + f.z * m.row[2].y;
  const float d = f.x * m.row[0].z + f.y * m.row[1].z + f.z * m.row[2].z;
  // A nose pointing sideways to or away from the view has no usable projection, and dividing by a
  // depth near zero would blow up. kNoNose marks that case for readers.
  if (d <= 0.01f) {
    m_afNoseOffset[0] = m_afNoseOffset[1] = kNoNose;
    return;
  }
  // Offsets are measured from the screen centre, with up negative: x/d = 0.5 gives 320, and y/d =
  // 0.5 gives -180.
  m_afNoseOffset[0] = (x / d + 1.0f) * kLayoutWidth * 0.5f - kLayoutWidth * 0.5f;
  m_afNoseOffset[1] = (1.0f - y / d) * kLayoutHeight * 0.5f - kLayoutHeight * 0.5f;
}
