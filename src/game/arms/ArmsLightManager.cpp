/*
 * Keeps up to six timed lights in a ring and folds the active ones into a single direction and
 * colour. AddLight hands out an id that the holder passes back to UpdateLight and RemoveLight;
 * Update advances the timers and fade-in weights, and GetBlend only reads them. A negative timer
 * marks a free slot, whatever else the slot still holds. BeginArmsObjectLight copies the blend
 * into scene light 3 for one draw, and EndArmsObjectLight zeroes it again.
 */
#include "game/arms/ArmsLightManager.h"

#include <cmath>

#include "game/arms/ArmsManager.h"
#include "game/map/Map.h"
#include "render/Light.h"

namespace ORV {
namespace {
uint32_t g_uLightCounter = 0;

bool Active(const COrv7ArmsLightManager::SLight& l) { return l.fTimer >= 0.0f; }
// Rises from 0 to 1 over the fade-in: 0.1 s into a 0.4 s fade-in gives 0.25. A fade-in that is not
// above 0 gives full weight at once and avoids the division.
float WeightOf(float fTimer, float fFadeIn) {
  if (!(fFadeIn > 0.0f)) return 1.0f;
  const float w = fTimer / fFadeIn;
  return w < 1.0f ? w : 1.0f;
}
// What is left of the light: 1 at its start, 0 at its end; nothing for a light without duration.
float FadeOf(float fTimer, float fDuration) {
  if (!(fDuration > 0.0f)) return 0.0f;
  const float f = fTimer / fDuration;
  return 1.0f - (f < 1.0f ? f : 1.0f);
}
}  // namespace

int32_t COrv7ArmsLightManager::NextLightId() {
  ++g_uLightCounter;
  // Zero is skipped on wrap-around because UpdateLight and RemoveLight write 0 into a holder's id
  // once its light is gone.
  if (g_uLightCounter == 0) g_uLightCounter = 1;
  return static_cast<int32_t>(g_uLightCounter);
}

void COrv7ArmsLightManager::Reset() {
  m_uRing = 0;
  for (SLight& l : m_aSlots) l.fTimer = -1.0f;
}

bool COrv7ArmsLightManager::AddLight(int32_t* pnId, const zylib::Vector4& vector, const zylib::Vector4& colour,
                                     float fDuration, float fFadeIn) {
  SLight& l = m_aSlots[m_uRing % kSlots];
  l.colour = colour;
  l.vector = vector;
  l.vector.w = 0.0f;
  l.fTimer = 0.0f;
  l.fDuration = fDuration;
  l.fFadeIn = fFadeIn;
  // The weight stays 0 until the next Update, even without a fade-in, so a new light adds no
  // colour before then.
  l.fWeight = 0.0f;
  l.nId = NextLightId();
  m_uRing = (m_uRing + 1) % kSlots;
  if (pnId) *pnId = l.nId;
  return m_uRing == 0;
}

COrv7ArmsLightManager::SLight* COrv7ArmsLightManager::FindLight(int32_t nId) {
  for (SLight& l : m_aSlots) {
    if (Active(l) && l.nId == nId) return &l;
  }
  return nullptr;
}

bool COrv7ArmsLightManager::UpdateLight(int32_t* pnId, const zylib::Vector4& vector, const zylib::Vector4& colour) {
  if (!pnId) return false;
  SLight* l = FindLight(*pnId);
  if (!l) {
    *pnId = 0;
    return false;
  }
  // Timer and weight are left alone: an update moves or recolours the light but does not prolong
  // it.
  l->vector = vector;
  l->vector.w = 0.0f;
  l->colour = colour;
  return true;
}

void COrv7ArmsLightManager::RemoveLight(int32_t* pnId) {
  if (!pnId) return;
  for (SLight& l : m_aSlots) {
    if (Active(l) && l.nId == *pnId) l.fTimer = -1.0f;
  }
  *pnId = 0;
}

void COrv7ArmsLightManager::Update(float fDelta) {
  for (SLight& l : m_aSlots) {
    if (!Active(l)) continue;
    l.fTimer += fDelta;
    l.fWeight = WeightOf(l.fTimer, l.fFadeIn);
    // A light without a positive duration (or a timer that is no number) ends now.
    if (!(l.fTimer <= l.fDuration) || !(l.fDuration > 0.0f)) l.fTimer = -1.0f;
  }
}

bool COrv7ArmsLightManager::GetBlend(zylib::Vector4* pDirection, zylib::Vector4* pColour) const {
  bool bAny = false;
  float c[3] = {0.0f, 0.0f, 0.0f};
  float d[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < kSlots; ++i) {
    // m_uRing names the slot written next, which holds the oldest light once the ring is full, so
    // the newest light is blended last.
    const SLight& l = m_aSlots[(m_uRing + static_cast<uint32_t>(i)) % kSlots];
    if (!Active(l)) continue;
    const float f = FadeOf(l.fTimer, l.fDuration);
    const float w = l.fWeight;
    const float lc[3] = {l.colour.x, l.colour.y, l.colour.z};
    const float lv[3] = {l.vector.x, l.vector.y, l.vector.z};
    for (int k = 0; k < 3; ++k) {
      // Each later light covers the earlier ones by its weight: red 1.0 followed by an unfaded 0.5
      // at weight 0.25 gives 0.5 * 0.25 + 1.0 * 0.75 = 0.875. The first light's vector is taken
      // whole, as there is nothing to mix it with.
      c[k] = bAny ? lc[k] * f * w + c[k] * (1.0f - w) : lc[k] * f * w;
      d[k] = bAny ? lv[k] * w + d[k] * (1.0f - w) : lv[k];
    }
    bAny = true;
  }
  if (!bAny) return false;
  const float kTiny = 1.0f / 65536.0f;
  // Opposed vectors can cancel out; a sum this close to zero is left as it is instead of being
  // divided by its tiny length.
  if (std::fabs(d[0]) >= kTiny || std::fabs(d[1]) >= kTiny || std::fabs(d[2]) >= kTiny) {
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& v : d) v /= len;
  }
  if (pDirection) *pDirection = {-d[0], -d[1], -d[2], 0.0f};
  if (pColour) *pColour = {c[0], c[1], c[2], 0.0f};
  return true;
}

}  // namespace ORV

namespace ORV {

bool BeginArmsObjectLight() {
  constexpr int32_t kSlot8 = 8 - 4;  // texture slots start at package item 4
  if (!g_pMap || !g_pMap->m_abTexturePresent[kSlot8]) return false;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (!pArms) return false;
  zylib::Vector4 dir, colour;
  if (!pArms->m_lights.GetBlend(&dir, &colour)) return false;
  const float afDir[3] = {dir.x, dir.y, dir.z};
  const float afColour[3] = {colour.x, colour.y, colour.z};
  COrv7Light::SetDirection(3, afDir);
  COrv7Light::SetColor(3, afColour, 1.0f);
  return true;
}

void EndArmsObjectLight() {
  const float afZero[3] = {0.0f, 0.0f, 0.0f};
  COrv7Light::SetDirection(3, afZero);
  COrv7Light::SetColor(3, afZero, 1.0f);
}

}  // namespace ORV
