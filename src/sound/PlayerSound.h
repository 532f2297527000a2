// The player aircraft's sound set: not a task, owned by the mission sound, which starts it, feeds
// it the player's readings and steps it once a frame. Built: the base (view blend, gun and
// second-gun cues and timers, hits) and the plane (engine, afterburner, nozzle).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundPlayer.h"

// What the game reads off the player and the camera each frame.
struct SPlayerSoundInput {
  bool bHasPlayer = false;
  zylib::Vector4 position = {0, 0, 0, 1};
  zylib::Vector4 displacement = {0, 0, 0, 0};
  zylib::Vector4 forward = {0, 0, 1, 0};
  zylib::Vector4 engineLocator = {0, 0, 0, 1};
  float fThrottle = 0.0f;  // 0..1
  float fNozzle = 0.0f;
  int32_t nViewIndex = 0;  // camera view 0..4
  int32_t nViewMode = 0;
  bool bCameraTest = false;
  bool bGunFiring = false;
  bool bPitchDown = false;
  bool bAfterburner = true;  // the aircraft has the afterburner attribute
  float fDelta = 0.0f;       // frame time, seconds
};

class COrv7PlayerSoundBase {
public:
  enum : int32_t { kKindPlane, kKindHeli, kKindGunship, kKindDoorGunner };
  static constexpr float kViewBlend[5] = {0.0f, 0.3f, 0.6f, 0.9f, 1.0f};
  static constexpr float kGunTail = 0.15f;

  explicit COrv7PlayerSoundBase(int32_t nKind) : m_nKind(nKind) {}
  virtual ~COrv7PlayerSoundBase();
  virtual void Start();
  virtual void Update() = 0;
  virtual void StopAll();
  virtual void PlayGun();
  virtual void PlaySecondGun();
  virtual void OnBulletHit(const zylib::Vector4& position);
  virtual void OnMissileHit();

  void SetInput(const SPlayerSoundInput& in) { m_in = in; }
  bool IsStarted() const { return m_bStarted != 0; }
  float GetViewBlend() const { return m_fBlend; }
  bool IsBlending() const { return m_bTransition != 0; }
  const COrv7SoundHandle& GetGunVoice() const { return m_gun; }

protected:
  bool FreeView() const { return m_in.nViewMode == 1 && !m_in.bCameraTest; }
  static float Blend(int32_t nIndex) { return kViewBlend[nIndex < 0 ? 0 : nIndex > 4 ? 4 : nIndex]; }
  void UpdateGunTimers();
  void UpdateViewBlend();

  SPlayerSoundInput m_in;
  COrv7SoundHandle m_gun, m_secondGun, m_environment;
  int32_t m_nKind;
  uint8_t m_bStarted = 0;
  uint8_t m_bTransition = 0;
  int32_t m_nCurrent = 0, m_nTarget = 0;
  float m_fRate = 0.0f, m_fBlend = 0.0f, m_fDistanceFactor = 0.0f, m_fFacing = 0.0f;
  float m_fGunTimer = 0.0f, m_fSecondGunTimer = 0.0f;
  int32_t m_nGunMode = 2, m_nSecondGunMode = 2;
};

class COrv7PlayerSoundPlane : public COrv7PlayerSoundBase {
public:
  COrv7PlayerSoundPlane() : COrv7PlayerSoundBase(kKindPlane) {}
  ~COrv7PlayerSoundPlane() override;
  void Start() override;
  void Update() override;
  void StopAll() override;

  const COrv7SoundHandle& GetEngineVoice() const { return m_engine; }
  const COrv7SoundHandle& GetAfterburnerVoice() const { return m_afterburner; }
  const COrv7SoundHandle& GetNozzleVoice() const { return m_nozzle; }
  float GetAfterburnerIntensity() const { return m_fIntensity; }

private:
  void UpdateEngine();
  COrv7SoundHandle m_engine, m_afterburner, m_surface, m_nozzle, m_objectA, m_objectB, m_slowDown, m_speedUp;
  float m_fPrevThrottle = 0.1f;
  float m_fPrevNozzle = 0.0f;
  float m_fIntensity = 0.0f;
  uint8_t m_bAfterburner = 1;
};
