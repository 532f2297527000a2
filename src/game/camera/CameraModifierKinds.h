// The sixteen camera modifier kinds of the game director, in its slot order. Most only watch one
// piece of game state in CheckTrigger and start or fade out their disturbance.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/camera/CameraModifier.h"

namespace ORV {
// Pointers are enough here, so the director is only forward-declared; code that calls into it
// needs its full header.
class COrv7CameraGameDirector;
}

// Start and CheckTrigger come from the base class; this kind replaces the running, the stopping
// and the saved state.
class COrv7CameraModifier_Oneshot : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Oneshot(ORV::COrv7CameraGameDirector* d);
  void Stop() override;
  void Update(float fDelta, CameraView* pView) override;
  // SaveState writes a record from a request and LoadState takes such a record back, so a value
  // added to one of the two has to be handled in the other.
  bool SaveState(const CameraShakeRequest& request, CameraModifierRecord* pEvent) override;
  void LoadState(const CameraModifierRecord& event) override;
};

// Keeps a count and a last value between updates. CreateCameraModifiers makes one object per slot,
// so the initialisers below run once at creation and not at each start.
class COrv7CameraModifier_HalcyneZoom : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_HalcyneZoom(ORV::COrv7CameraGameDirector* d);
  void Start(const CameraShakeRequest& request) override;
  void Update(float fDelta, CameraView* pView) override;
  int32_t stepCounter = 0;
  float lastDamage = 0.0f;
};

class COrv7CameraModifier_Look : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Look(ORV::COrv7CameraGameDirector* d);
  void Start(const CameraShakeRequest& request) override;
  void Stop() override;
  // Turns and zooms the view toward the director's look target along the view's pass.
  void Update(float fDelta, CameraView* pView) override;
  uint8_t fixedZoom = 0;
  float fadeOutTime = 0.3f;
  // The last component starts at 1, the usual homogeneous form of a point, which lets a 4x4
  // transform move it; 0 would make it a direction.
  zylib::Vector4 aimPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};

class COrv7CameraModifier_GameOver : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_GameOver(ORV::COrv7CameraGameDirector* d);
  void Start(const CameraShakeRequest& request) override;
  // The base update; once the view's pass has played through, the mission's game-over step
  // advances (once).
  void Update(float fDelta, CameraView* pView) override;
  // The latch behind the single advance: Update can run again after the pass has ended, and
  // without a remembered flag the mission step would move on each time.
  uint8_t finished = 0;
};

class COrv7CameraModifier_Pause : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Pause(ORV::COrv7CameraGameDirector* d);
  void Update(float fDelta, CameraView* pView) override;
};

class COrv7CameraModifier_NoEffect : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_NoEffect(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
  // The empty body leaves the view untouched and also skips the base update, so nothing the base
  // does per frame happens for this kind.
  void Update(float, CameraView*) override {}
};

class COrv7CameraModifier_Damage : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Damage(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
  bool SaveState(const CameraShakeRequest& request, CameraModifierRecord* pEvent) override;
  void LoadState(const CameraModifierRecord& event) override;
  uint8_t savedGun = 0;
};

class COrv7CameraModifier_Explosion : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Explosion(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
  void Start(const CameraShakeRequest& request) override;
  void Update(float fDelta, CameraView* pView) override;
  bool SaveState(const CameraShakeRequest& request, CameraModifierRecord* pEvent) override;
  void LoadState(const CameraModifierRecord& event) override;
  // Position, delay and distance live on the single object of this slot, so it can describe one
  // explosion at a time; a second one has to reuse the same fields.
  zylib::Vector4 sourcePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t delayState = 0;
  float delayTimer = 0.0f;
  float range = 1000.0f;
  float distance = 0.0f;
};

// Overrides the trigger alone, as do Twister, Cloud, Dfm and Asm: these kinds differ in when they
// start, while the per-frame update is the base's.
class COrv7CameraModifier_MissileChase : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_MissileChase(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
};

class COrv7CameraModifier_Gun : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Gun(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
  bool IsContinuous() const override { return true; }
};

// No virtual is overridden, so the behaviour is the base class's with whatever the constructor
// sets. A pure virtual added to the base would stop this kind from being created.
class COrv7CameraModifier_OneshotLoop : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_OneshotLoop(ORV::COrv7CameraGameDirector* d);
};

class COrv7CameraModifier_Twister : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Twister(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
};

class COrv7CameraModifier_Cloud : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Cloud(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
};

class COrv7CameraModifier_Dfm : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Dfm(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
};

class COrv7CameraModifier_Asm : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Asm(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
};

// Continuous like Gun, but it also replaces Update, because one pass type is sampled in a
// different way from the base.
class COrv7CameraModifier_Basic : public COrv7CameraModifier {
public:
  explicit COrv7CameraModifier_Basic(ORV::COrv7CameraGameDirector* d);
  void CheckTrigger(float fDelta, CameraView* pView) override;
  // A player plane whose view pass has pass type 13 plays it on the timed axis; else the base.
  void Update(float fDelta, CameraView* pView) override;
  bool IsContinuous() const override { return true; }
  static constexpr float kTimedAxisLoop = 8.1666667f;
};

// One object of each kind in slot order (a slot stays null when its allocation fails).
void CreateCameraModifiers(ORV::COrv7CameraGameDirector* pDirector, COrv7CameraModifier** apSlots);
