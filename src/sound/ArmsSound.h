// Weapon sounds: the sound object of a projectile, burst or countermeasure. It plays the launch
// cue, follows the weapon, plays its fly-by and, on the weapon's events, the event's cue. The
// factory picks the class by the weapon's sound kind and whether its owner is the player; the
// world readings come through the installed sound world (SoundWorld.h).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"

namespace ORV {
class COrv7Arms;
class COrv7ObjBase;
}
struct SSoundArms;

class COrv7ArmsSoundBase : public COrv7SoundObjectBase {
public:
  // Weapon sounds run under key 2.
  static constexpr uint16_t kArmsKey = 2;
  COrv7ArmsSoundBase() : COrv7SoundObjectBase(kPriority, kArmsKey) {}
  COrv7ArmsSoundBase(const void* pWeapon, int32_t nKind)
      : COrv7SoundObjectBase(kPriority, kArmsKey), m_pWeapon(pWeapon), m_nKind(nKind) {}
  ~COrv7ArmsSoundBase() override = default;
  // The base holds no voices: a finished one is released, others stand.
  void Update() override {
    if (GetPhase() == kTaskFinished) Release();
  }
  // The weapon's event 0..8 at a point, on an object or none. The base keeps the last code and
  // counts the events; the classes play their cues.
  virtual void PlayEvent(int32_t nEvent, const zylib::Vector4& /*position*/, const ORV::COrv7ObjBase* /*pObj*/) {
    m_nLastEvent = nEvent;
    ++m_nEvents;
  }
  int32_t GetKind() const { return m_nKind; }
  const void* GetWeapon() const { return m_pWeapon; }

  int32_t m_nLastEvent = -1;
  int32_t m_nEvents = 0;

protected:
  // The weapon's readings (false: none).
  bool Read(SSoundArms* pOut) const;
  // Plays the cue at the weapon (bank slot 2 unless given) on the handle; the weapon's velocity is
  // given when bVelocity.
  void PlayAtWeapon(COrv7SoundHandle* h, int32_t nCue, bool bVelocity = false, uint32_t uBank = 2);
  // Places the handle at the weapon with its velocity.
  void Follow(COrv7SoundHandle* h);
  // The weapon owner is the player.
  bool OwnerIsPlayer() const;

  const void* m_pWeapon = nullptr;
  int32_t m_nKind = 0;
};

// Event operations shared by the gun classes and the missiles and bombs.
void PlayBulletImpactSound(const COrv7ArmsSoundBase& s, int32_t nEvent, const zylib::Vector4& position,
                           const ORV::COrv7ObjBase* pHit);
void PlayExplosionSound(const COrv7ArmsSoundBase& s, int32_t nEvent, const zylib::Vector4& position);

// The common shape of most classes: up to two voices that follow and are let go at the end.
class COrv7ArmsFollowSound : public COrv7ArmsSoundBase {
public:
  using COrv7ArmsSoundBase::COrv7ArmsSoundBase;
  ~COrv7ArmsFollowSound() override;
  void Update() override;
  const COrv7SoundHandle& GetVoice(int i) const { return m_aVoices[i & 1]; }

protected:
  virtual void OnStart() {}
  virtual void OnRunning() {
    Follow(&m_aVoices[0]);
    Follow(&m_aVoices[1]);
  }
  COrv7SoundHandle m_aVoices[2];
};

class COrv7ArmsBombSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
  void OnRunning() override {}
};

class COrv7ArmsFlareSound : public COrv7ArmsFollowSound {
public:
  COrv7ArmsFlareSound(const void* pWeapon, int32_t nKind, int32_t nVariant)
      : COrv7ArmsFollowSound(pWeapon, nKind), m_nVariant(nVariant) {}

protected:
  void OnStart() override;
  int32_t m_nVariant;
};

class COrv7ArmsMachineGunSound : public COrv7ArmsFollowSound {
public:
  COrv7ArmsMachineGunSound(const void* pWeapon, int32_t nKind, int32_t nStartCue)
      : COrv7ArmsFollowSound(pWeapon, nKind), m_nStartCue(nStartCue) {}
  void Update() override;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

private:
  int32_t m_nStartCue;
  bool m_bWhizDone = false;
};

class COrv7ArmsMassiveBulletSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;
  static void PlayShot(COrv7ArmsMassiveBulletSound* pSound);

protected:
  void OnRunning() override {}
};

class COrv7ArmsMissileSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
  void OnRunning() override;
  // The fly-by by cue id or by name.
  virtual void PlayFlyBy();
};

class COrv7ArmsRpgSound : public COrv7ArmsMissileSound {
public:
  using COrv7ArmsMissileSound::COrv7ArmsMissileSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
  void PlayFlyBy() override;
};

class COrv7ArmsPlayer40mmSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
  void OnRunning() override {}
};

class COrv7ArmsPlayer120mmSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
  void OnRunning() override {}
};

class COrv7ArmsPlayerBdmSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnRunning() override {}
};

class COrv7ArmsPlayerEcmSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;

protected:
  void OnStart() override;
};

class COrv7ArmsPlayerFlareSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;

protected:
  void OnStart() override;
};

class COrv7ArmsPlayerBomberBombSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
};

// The player's bomb with its ticks that speed up towards the impact.
class COrv7ArmsPlayerBombSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;
  // The tick interval at the elapsed time (T > 0).
  static float TickInterval(float fElapsed, float fFallTime);
  int32_t GetTicks() const { return m_nTicks; }

protected:
  void OnStart() override;
  void OnRunning() override;

private:
  void Tick();
  float m_fFallTime = 0.0f, m_fElapsed = 0.0f, m_fTimer = 0.0f, m_fInterval = 0.0f;
  int32_t m_nTicks = 0;
};

class COrv7PlayerMissileSound : public COrv7ArmsFollowSound {
public:
  using COrv7ArmsFollowSound::COrv7ArmsFollowSound;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;

protected:
  void OnStart() override;
};

class COrv7ArmsPlayerVulcanSound : public COrv7ArmsSoundBase {
public:
  using COrv7ArmsSoundBase::COrv7ArmsSoundBase;
  void Update() override;
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;
};

// The door gun: one live instance shared by every door-gun weapon.
class COrv7ArmsPlayerHeliGunnerVulcanSound : public COrv7ArmsSoundBase {
public:
  COrv7ArmsPlayerHeliGunnerVulcanSound(const void* pWeapon, int32_t nKind);
  ~COrv7ArmsPlayerHeliGunnerVulcanSound() override;
  void Update() override;
  void UpdatePaused() override {}
  void PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) override;
  static COrv7ArmsPlayerHeliGunnerVulcanSound* GetInstance();
  const COrv7SoundHandle& GetVoice() const { return m_voice; }

private:
  int32_t m_nLastEvent = -1;
  float m_fTimer = 0.0f;
  COrv7SoundHandle m_voice;
};

// The looping gun of an NPC shooter: a shot within 0.4 s of the last keeps it; then its tail.
class COrv7ArmsNpcLoopVulcanSound : public COrv7ArmsSoundBase {
public:
  static constexpr float kHold = 0.4f;
  COrv7ArmsNpcLoopVulcanSound(uint32_t uShooter, int32_t nLoopCue, int32_t nTailCue);
  ~COrv7ArmsNpcLoopVulcanSound() override;
  void Update() override;
  void Extend() { m_fTime = 0.0f; }
  const COrv7SoundHandle& GetVoice() const { return m_voice; }
  int32_t GetLoopCue() const { return m_nLoopCue; }

private:
  uint32_t m_uShooter;
  int32_t m_nLoopCue, m_nTailCue;
  float m_fTime = 0.0f;
  COrv7SoundHandle m_voice;
};

// A soldier's minigun: a loop for a duration, then its tail.
class COrv7ArmsHumanVulcanSound : public COrv7ArmsSoundBase {
public:
  COrv7ArmsHumanVulcanSound(int32_t nIndex, float fDuration, const zylib::Vector4& position);
  ~COrv7ArmsHumanVulcanSound() override;
  void Update() override;
  // Screen distance value 0..1 of the soldier's point (control 12); the game's projection.
  static void SetScreenProjector(bool (*pfn)(const zylib::Vector4& p, float* pfPixelsFromCentre));

private:
  int32_t m_nIndex;
  float m_fDuration, m_fTimer = 0.0f;
  zylib::Vector4 m_vPosition;
  COrv7SoundHandle m_voice;
};

// The flak burst: a cue at the centre, then five bursts on a circle.
class COrv7ArmsFlakGunSound : public COrv7SoundObjectBase {
public:
  explicit COrv7ArmsFlakGunSound(const zylib::Vector4& centre);
  ~COrv7ArmsFlakGunSound() override;
  void Update() override;
  const zylib::Vector4& GetCentre() const { return m_vCentre; }

private:
  COrv7SoundHandle m_voice;
  COrv7SoundHandle m_aBursts[5];
  zylib::Vector4 m_vCentre;
  float m_fTimer = 0.0f;
};

using ArmsSoundCreator = COrv7ArmsSoundBase* (*)(ORV::COrv7Arms* pWeapon);

inline ArmsSoundCreator& ArmsSoundCreatorSlot() {
  static ArmsSoundCreator s_pCreator = nullptr;
  return s_pCreator;
}
// Installs a creator in place of the factory (null gives the factory back).
inline void SetArmsSoundCreator(ArmsSoundCreator pCreator) { ArmsSoundCreatorSlot() = pCreator; }
// The factory over the sound world: the class by sound kind and owner; null when the mission
// sound is not ready, the kind has no sound, a range test fails or no task entry is free.
COrv7ArmsSoundBase* MakeArmsSound(const void* pWeapon);
// The weapon's sound object, or null when none is made.
inline COrv7ArmsSoundBase* CreateArmsSound(ORV::COrv7Arms* pWeapon) {
  return ArmsSoundCreatorSlot() ? ArmsSoundCreatorSlot()(pWeapon) : MakeArmsSound(pWeapon);
}
// An NPC gun's shot: extends the shooter's loop or makes one (null when none is made).
COrv7ArmsNpcLoopVulcanSound* CreateNpcGunLoopSound(const void* pWeapon, const void* pShooter);
// A soldier's minigun burst (sound kind 34 in a mission of play type 4 only).
COrv7ArmsHumanVulcanSound* CreateHumanVulcanSound(const void* pSoldier, int32_t nSoundKind, float fDuration,
                                                  int32_t nPlayType);
COrv7ArmsMassiveBulletSound* CreateMassiveBulletSound(const void* pWeapon);

// Plays an event code (none below 0) on a weapon sound that is still valid (null: none).
inline void PlayArmsSoundEvent(COrv7ArmsSoundBase* pSound, int32_t nEvent, const zylib::Vector4& position,
                               const ORV::COrv7ObjBase* pObj) {
  if (pSound && nEvent >= 0) pSound->PlayEvent(nEvent, position, pObj);
}
