// The player aircraft's sound set: not a task, owned by the mission sound, which starts it, feeds
// it the player's readings and steps it once a frame. Built: the base (view blend, gun and
// second-gun cues and timers, hits, the map's weather cue) and the plane (engine, afterburner,
// nozzle, time scale, surface and object cues); the helicopter, door-gunner, bomber and gunship
// sets over it.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"

// What the game reads off the player and the camera each frame.
struct SPlayerSoundInput {
  bool bHasPlayer = false;
  // The player's object is in play (false once its wreck has crashed or burst and left it).
  bool bInPlay = true;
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
  zylib::Vector4 rows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};  // the player's rotation
  bool bHasSecondRotor = false;  // the actor has attach point 291
  zylib::Vector4 secondRotor = {0, 0, 0, 1};
  bool bHasBay = false;  // the bomb-bay equipment
  int32_t nBayState = 0;
  uint32_t uStateFlags = 0;      // the player's state word
  bool bSurfaceMarked = false;   // the map's surface mask under the player
  // The map's weather values and the cloud height the camera's height is held against (none
  // without the map's environment block).
  bool bHasWeather = false;
  float afWeather[3] = {0.0f, 0.0f, 0.0f};
  float fCloudHeight = 0.0f;
  float fCameraHeight = 0.0f;
  // The mission's time-scale flag (set when it plays the slot-7 tone) and the global timer's
  // scaling flag and active scale.
  bool bMissionTimeScale = false;
  bool bTimeScaled = false;
  float fTimeScale = 1.0f;
};

// An object whose cues the set plays: its state flags and position.
struct SPlayerSoundObject {
  uint32_t uStateFlags = 0;
  zylib::Vector4 position = {0, 0, 0, 1};
};

class COrv7PlayerSoundBase {
public:
  enum : int32_t { kKindPlane, kKindHeli, kKindGunship, kKindDoorGunner };
  // The aircraft class the mission sound made the set for.
  enum Class : int32_t { kPlane, kHeli, kHeliGunner, kBomber, kGunship };
  static constexpr float kViewBlend[5] = {0.0f, 0.3f, 0.6f, 0.9f, 1.0f};
  static constexpr float kGunTail = 0.15f;

  COrv7PlayerSoundBase(int32_t nKind, Class eClass) : m_nKind(nKind), m_eClass(eClass) {}
  virtual ~COrv7PlayerSoundBase();
  virtual void Start();
  virtual void Update() = 0;
  virtual void StopAll();
  virtual void PlayGun();
  virtual void PlaySecondGun();
  virtual void OnBulletHit(const zylib::Vector4& position);
  virtual void OnMissileHit();
  // The cue of the surface under the player; sets without one do nothing.
  virtual void PlaySurfaceCue() {}
  virtual void ResetTimeScaleState() {}
  // The engine voice stopped with the fade (ms); sets without an engine voice do nothing.
  virtual void StopEngine(int32_t /*nFadeMs*/) {}
  virtual void StopBay() {}
  // The object's cues (state flag 1); sets without object cues do nothing.
  virtual void PlayObjectCues(const SPlayerSoundObject& /*object*/) {}
  // 1 while the time-scale step saw the timer scaling on its last frame.
  virtual int32_t GetTimeScaleState() const { return 0; }
  // The gun and second-gun playbacks stopped at once and their voice records freed.
  void StopStreamsNow();

  Class GetClass() const { return m_eClass; }
  // What the mission sound's events ask of the set; counted until the sets handle them.
  void StopStep() { ++m_nStopSteps; }
  void SetEventFlag() { m_bEventFlag = true; }
  void ReceiveObject(const void* /*pObject*/) { ++m_nObjectsReceived; }
  bool m_bEventFlag = false;
  int32_t m_nStopSteps = 0;
  int32_t m_nObjectsReceived = 0;

  void SetInput(const SPlayerSoundInput& in) { m_in = in; }
  const SPlayerSoundInput& GetInput() const { return m_in; }
  bool IsStarted() const { return m_bStarted != 0; }
  float GetViewBlend() const { return m_fBlend; }
  bool IsBlending() const { return m_bTransition != 0; }
  const COrv7SoundHandle& GetGunVoice() const { return m_gun; }
  const COrv7SoundHandle& GetSecondGunVoice() const { return m_secondGun; }
  const COrv7SoundHandle& GetEnvironmentVoice() const { return m_environment; }

protected:
  // The gun cue by id of the sets other than the plane: the pitch-down cue, else the cue unless
  // the gun voice plays.
  void PlayGunCue(uint32_t uBank, int32_t nCue);
  bool FreeView() const { return m_in.nViewMode == 1 && !m_in.bCameraTest; }
  static float Blend(int32_t nIndex) { return kViewBlend[nIndex < 0 ? 0 : nIndex > 4 ? 4 : nIndex]; }
  void UpdateGunTimers();
  void UpdateViewBlend();
  // The map's weather cue (bank 10) while the camera is below the clouds.
  void UpdateEnvironment();

  SPlayerSoundInput m_in;
  COrv7SoundHandle m_gun, m_secondGun, m_environment;
  int32_t m_nKind;
  Class m_eClass;
  uint8_t m_bStarted = 0;
  uint8_t m_bTransition = 0;
  int32_t m_nCurrent = 0, m_nTarget = 0;
  float m_fRate = 0.0f, m_fBlend = 0.0f, m_fDistanceFactor = 0.0f, m_fFacing = 0.0f;
  float m_fGunTimer = 0.0f, m_fSecondGunTimer = 0.0f;
  int32_t m_nGunMode = 2, m_nSecondGunMode = 2;
};

class COrv7PlayerSoundPlane : public COrv7PlayerSoundBase {
public:
  COrv7PlayerSoundPlane() : COrv7PlayerSoundBase(kKindPlane, kPlane) {}
  explicit COrv7PlayerSoundPlane(Class eClass) : COrv7PlayerSoundBase(kKindPlane, eClass) {}
  ~COrv7PlayerSoundPlane() override;
  void Start() override;
  void Update() override;
  void StopAll() override;
  void StopEngine(int32_t nFadeMs) override;
  void PlaySurfaceCue() override;
  void ResetTimeScaleState() override;
  void PlayObjectCues(const SPlayerSoundObject& object) override;
  int32_t GetTimeScaleState() const override { return m_bLastScaled; }

  const COrv7SoundHandle& GetEngineVoice() const { return m_engine; }
  const COrv7SoundHandle& GetAfterburnerVoice() const { return m_afterburner; }
  const COrv7SoundHandle& GetNozzleVoice() const { return m_nozzle; }
  const COrv7SoundHandle& GetSurfaceVoice() const { return m_surface; }
  const COrv7SoundHandle& GetObjectVoice(int i) const { return i == 0 ? m_objectA : m_objectB; }
  const COrv7SoundHandle& GetTimeScaleVoice(int i) const { return i == 0 ? m_slowDown : m_speedUp; }
  float GetAfterburnerIntensity() const { return m_fIntensity; }
  float GetStoredScale() const { return m_fStoredScale; }

private:
  void UpdateEngine();
  void UpdateTimeScale();
  COrv7SoundHandle m_engine, m_afterburner, m_surface, m_nozzle, m_objectA, m_objectB, m_slowDown, m_speedUp;
  float m_fPrevThrottle = 0.1f;
  float m_fPrevNozzle = 0.0f;
  float m_fIntensity = 0.0f;
  float m_fStoredScale = 1.0f;
  uint8_t m_bSpeedUpPlayed = 0;
  uint8_t m_bLastScaled = 0;
  uint8_t m_bSurfacePlayed = 0;
  uint8_t m_bAfterburner = 1;
};

// The helicopter: main and second rotor by the nose's pitch, the gun and the rotor hits.
class COrv7PlayerSoundHeli : public COrv7PlayerSoundBase {
public:
  COrv7PlayerSoundHeli() : COrv7PlayerSoundBase(kKindHeli, kHeli) {}
  ~COrv7PlayerSoundHeli() override;
  void Start() override;
  void Update() override;
  void StopAll() override;
  void PlayGun() override { PlayGunCue(3, 18); }
  void OnMissileHit() override;
  void PlaySurfaceCue() override;
  const COrv7SoundHandle& GetRotorVoice(int i) const { return i == 0 ? m_mainRotor : m_secondRotor; }
  const COrv7SoundHandle& GetSurfaceVoice() const { return m_surface; }
  float GetPitchValue() const { return m_fPitch; }

private:
  COrv7SoundHandle m_mainRotor, m_secondRotor, m_surface;
  uint8_t m_bSecondRotor = 1;
  float m_fPitch = 0.0f;
};

// The door gunner: four rotor voices around the listener and the gun's tail cue.
class COrv7PlayerSoundHeliGunner : public COrv7PlayerSoundBase {
public:
  COrv7PlayerSoundHeliGunner() : COrv7PlayerSoundBase(kKindDoorGunner, kHeliGunner) {}
  ~COrv7PlayerSoundHeliGunner() override;
  void Start() override;
  void Update() override;
  void StopAll() override;
  void PlayGun() override { PlayGunCue(3, 6); }
  void OnBulletHit(const zylib::Vector4& position) override;
  void OnMissileHit() override;
  const COrv7SoundHandle& GetRotorVoice(int i) const { return m_aRotors[i & 3]; }

private:
  COrv7SoundHandle m_aRotors[4];
};

// The bomber: the plane with its bomb bay.
class COrv7PlayerSoundBomber : public COrv7PlayerSoundPlane {
public:
  COrv7PlayerSoundBomber() : COrv7PlayerSoundPlane(kBomber) {}
  ~COrv7PlayerSoundBomber() override;
  void Update() override;
  void StopAll() override;
  void StopBay() override { m_bay.Stop(0); }
  void ResetTimeScaleState() override;
  const COrv7SoundHandle& GetBayVoice() const { return m_bay; }

private:
  COrv7SoundHandle m_bay;
  int32_t m_nLastBay = 0;
};

// The gunship: a drone by camera view and a short gun tail.
class COrv7PlayerSoundGunship : public COrv7PlayerSoundBase {
public:
  COrv7PlayerSoundGunship() : COrv7PlayerSoundBase(kKindGunship, kGunship) {}
  ~COrv7PlayerSoundGunship() override;
  void Start() override;
  void Update() override;
  void StopAll() override;
  void PlayGun() override;
  void OnBulletHit(const zylib::Vector4& position) override;
  const COrv7SoundHandle& GetDroneVoice() const { return m_drone; }

private:
  void PlayDrone(int32_t nView);
  COrv7SoundHandle m_drone;
  float m_fGunshipTimer = 0.0f;
  int32_t m_nLastView = 2;
};

// The emergency landing's sounds (a sound object, key 6): two voices with the player from the
// start, five more from the crash on, placed about the listener and at the actor's attach points.
class COrv7PlayerMs05EmergencyLanding : public COrv7SoundObjectBase {
public:
  static constexpr uint16_t kKey = 6;
  static constexpr int32_t kVoices = 7;
  COrv7PlayerMs05EmergencyLanding() : COrv7SoundObjectBase(kPriority, kKey) {}
  ~COrv7PlayerMs05EmergencyLanding() override;
  void Update() override;
  // Starts the crash voices (bank 7 cues 90, 119, 92, 110, 122) and places them from then on.
  void StartCrash();
  const COrv7SoundHandle& GetVoice(int32_t i) const { return m_aVoices[i < 0 ? 0 : i >= kVoices ? kVoices - 1 : i]; }
  // Null when no task entry is free.
  static COrv7PlayerMs05EmergencyLanding* Create();

private:
  void Place();
  COrv7SoundHandle m_aVoices[kVoices];
};
