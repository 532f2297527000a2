/*
 * Starts scenery effects on timers, reading the game and launching effects through one shared set
 * of hooks. Each Update advances its own timer and, when it runs out, works out a position and
 * calls the start hook. Hooks that are not installed are skipped, so the makers can run before
 * SetAmbientHooks.
 */
#include "effector/AmbientMakers.h"

#include <cmath>
#include <cstring>

#include "effector/EffectRandom.h"
#include "effector/cloud/CloudManager.h"

namespace Effector {

namespace {
SAmbientHooks g_hooks;
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kCloudHeightWord = 14;
float Next() { return EffectRandom::Get().Next(); }
}  // namespace

void SetAmbientHooks(const SAmbientHooks& hooks) { g_hooks = hooks; }
const SAmbientHooks& GetAmbientHooks() { return g_hooks; }

CRandomEffectMaker::CRandomEffectMaker() {
  for (SRandomMakerSlot& s : aSlots) s = {0.5f, 1000.0f, 500.0f};
}

bool CRandomEffectMaker::Load(const void* pBlock, size_t nSize) {
  if (!pBlock || nSize != kBlockBytes) return false;
  const auto* p = static_cast<const uint8_t*>(pBlock);
  // Bytes 0 to 23 are the two slots of three floats, 24 and 25 the enabled word, 28 to 31 the
  // first timer. The second timer keeps its value.
  std::memcpy(aSlots, p, sizeof(aSlots));
  std::memcpy(&nEnabled, p + 24, 2);
  std::memcpy(&afTimer[0], p + 28, 4);
  return true;
}

void CRandomEffectMaker::Update(float fDelta) {
  if (nEnabled <= 0) return;
  for (int32_t i = 0; i < 2; ++i) {
    if (!(aSlots[i].fInterval > 0.0f)) continue;
    afTimer[i] += fDelta;
    if (afTimer[i] > aSlots[i].fInterval) {
      // With an interval of 0.5, a step of 1.2 starts one effect and drops the rest.
      afTimer[i] = 0.0f;  // no catch-up
      Fire(i);
    }
  }
}

void CRandomEffectMaker::Fire(int32_t nSlot) {
  float p[3];
  if (!g_hooks.pfnPlayerPosition || !g_hooks.pfnPlayerPosition(p)) return;
  float d[3] = {0.0f, 0.0f, 0.0f};
  if (g_hooks.pfnCameraDirection) g_hooks.pfnCameraDirection(d);
  const SRandomMakerSlot& s = aSlots[nSlot];
  // A draw of 0.75 with a spread of 500 adds 125; a direction of (0, 0, 1) with a lead of 1000
  // moves the point 1000 towards -z.
  p[0] += (Next() - 0.5f) * s.fSpread - s.fLead * d[0];
  p[2] += (Next() - 0.5f) * s.fSpread - s.fLead * d[2];
  const float fTurn = Next() * kPi;
  // A draw of 0.7 gives 2, so slot 0 starts effect 42 and slot 1 effect 45.
  const int32_t e = static_cast<int32_t>(Next() * 3.0f);
  int32_t nNumber;
  if (nSlot == 0) {
    p[1] += (Next() - 0.5f) * s.fSpread - s.fLead * d[1];
    nNumber = 40 + e;
  } else {
    p[1] = 20.0f;
    nNumber = 43 + e;
  }
  if (g_hooks.pfnStart) g_hooks.pfnStart(nNumber, p, fTurn);
}

void CSparkMaker::Update(float fDelta) {
  fTimer -= fDelta;
  if (!(fTimer < 0.0f)) return;
  // Restarted before the player is looked up, so a failed lookup waits a full interval.
  fTimer = fInterval;
  float p[3];
  if (!g_hooks.pfnPlayerPosition || !g_hooks.pfnPlayerPosition(p)) return;
  const float r = Next();  // an angle in radians, so within one radian of +x
  const float at[3] = {p[0] + std::cos(r) * fRadius, CCloudManager::Get().GetParameters()[kCloudHeightWord],
                       p[2] + std::sin(r) * fRadius};
  if (g_hooks.pfnStart) g_hooks.pfnStart(62, at, 0.0f);
}

void CHeliSnow::Update(float fDelta) {
  // Tested before the timer, so the countdown stands still outside a snow scene.
  if (!g_hooks.pfnSnowScene || !g_hooks.pfnSnowScene()) return;
  fTimer -= fDelta;
  if (!(fTimer < 0.0f)) return;
  fTimer = fInterval;
  if (!g_hooks.pfnSnowPlayer || !g_hooks.pfnSnowPlayer()) return;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  if (g_hooks.pfnCameraEye) g_hooks.pfnCameraEye(eye);
  eye[1] += fHeight;
  if (g_hooks.pfnStart) g_hooks.pfnStart(92, eye, 0.0f);
}

}  // namespace Effector
