// Three timers that keep the scenery alive by starting ordinary effects through the bridge: the
// random effect maker ahead of the player, the spark maker on a far circle at cloud height and
// the helicopter snow above the camera.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

// What the makers read of the game and how they start an effect; the bridge installs them.
struct SAmbientHooks {
  bool (*pfnPlayerPosition)(float afOut[3]) = nullptr;  // false without a player object
  void (*pfnCameraDirection)(float afOut[3]) = nullptr;
  void (*pfnCameraEye)(float afOut[3]) = nullptr;
  // The snow's game conditions: the object manager, a map value of 13 or 14 and a player view
  // whose state is not 4; then the player's control value 5 for each start.
  bool (*pfnSnowScene)() = nullptr;
  bool (*pfnSnowPlayer)() = nullptr;
  // Starts the effect number at the position, turned about the up axis by the angle (radians).
  void (*pfnStart)(int32_t nNumber, const float afPosition[3], float fTurnY) = nullptr;
};
void SetAmbientHooks(const SAmbientHooks& hooks);
const SAmbientHooks& GetAmbientHooks();

struct SRandomMakerSlot {
  float fInterval, fLead, fSpread;
};

class CRandomEffectMaker {
public:
  static constexpr uint32_t kBlockBytes = 32;
  CRandomEffectMaker();
  virtual ~CRandomEffectMaker() = default;
  // Exactly 32 bytes: both slots, the enabled word (and its padding) and the first timer.
  bool Load(const void* pBlock, size_t nSize);
  void Update(float fDelta);

  SRandomMakerSlot aSlots[2];
  int16_t nEnabled = 0;
  float afTimer[2] = {0.0f, 0.0f};

private:
  void Fire(int32_t nSlot);
};

class CSparkMaker {
public:
  virtual ~CSparkMaker() = default;
  void Update(float fDelta);
  void ResetTimer() { fTimer = 0.0f; }
  float fRadius = 21000.0f, fInterval = 1.0f, fTimer = 0.0f;
};

class CHeliSnow {
public:
  virtual ~CHeliSnow() = default;
  void Update(float fDelta);
  void ResetTimer() { fTimer = 0.0f; }
  float fHeight = 30.0f, fInterval = 0.5f, fTimer = 0.0f;
};

}  // namespace Effector
