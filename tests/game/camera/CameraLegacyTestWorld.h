// A scripted world for the legacy camera tests: a player object held directly, readings set by
// the test. Installed for the life of the scope.
#pragma once
#include "game/camera/CameraLegacy.h"
#include "game/object/core/ObjBase.h"

namespace camerafakes {

// Answers come from public fields that a test sets between steps. The object argument is ignored,
// so two objects cannot have different readings. Altitude, blocking, the player's target and
// segment hits are fixed; IntersectSegment returns false without writing its output point.
class LegacyWorld : public LegacyCameraWorld {
public:
  // Construction installs this world and destruction installs null, not whichever world was there
  // before. Two of them must therefore not overlap: the inner one's end would also remove the
  // outer one.
  LegacyWorld() { SetLegacyCameraWorld(this); }
  ~LegacyWorld() override { SetLegacyCameraWorld(nullptr); }

  ORV::COrv7ObjBase* GetPlayer() override { return pPlayer; }
  float GetSpeedValue(const ORV::COrv7ObjBase*) override { return fSpeed; }
  void GetReferenceSpeeds(const ORV::COrv7ObjBase*, float* p1, float* p2) override {
    *p1 = fRef1;
    *p2 = fRef2;
  }
  uint32_t GetCameraFlags(const ORV::COrv7ObjBase*) override { return uCameraFlags; }
  zylib::Vector4 GetLookPoint(const ORV::COrv7ObjBase*) override { return vLookPoint; }
  float GetThrottle(const ORV::COrv7ObjBase*) override { return fThrottle; }
  float GetAltitude(const ORV::COrv7ObjBase*) override { return 0.0f; }
  bool IsDead(const ORV::COrv7ObjBase*) override { return bDead; }
  uint32_t GetStatusWord(const ORV::COrv7ObjBase*) override { return uStatus; }
  uint32_t GetFlagsWord(const ORV::COrv7ObjBase*) override { return uObjFlags; }
  int32_t GetMissionStateNumber() override { return nState; }
  const GameInputRecord* GetInputBlock() override { return pInput; }
  bool HasGameState() override { return true; }
  bool IsCameraBlocked() override { return false; }
  ORV::COrv7Arms* GetPlayerTarget() override { return nullptr; }
  float GetGroundHeight(const zylib::Vector4&) override { return fGround; }
  bool IntersectSegment(const zylib::Vector4&, const zylib::Vector4&, zylib::Vector4*) override { return false; }
  float SpeedOfSoundAtAltitude(float) override { return fSoundSpeed; }
  void NotifyWeapon(ORV::COrv7Arms*) override { ++nNotified; }

  ORV::COrv7ObjBase* pPlayer = nullptr;
  float fSpeed = 0.0f, fRef1 = 0.0f, fRef2 = 0.0f, fThrottle = 0.0f;
  uint32_t uCameraFlags = 0, uStatus = 0, uObjFlags = 0;
  zylib::Vector4 vLookPoint = {0.0f, 0.0f, 0.0f, 0.0f};
  bool bDead = false;
  int32_t nState = 2;
  const GameInputRecord* pInput = nullptr;
  // Far below zero, so ground height does not affect a camera near the origin unless a test raises
  // it.
  float fGround = -65536.0f;
  float fSoundSpeed = 100.0f;  // 360 km/h
  // Counts NotifyWeapon calls only; which weapon was passed is not kept.
  int32_t nNotified = 0;
};

}  // namespace camerafakes
