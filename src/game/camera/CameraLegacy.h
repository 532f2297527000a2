// The legacy cameras' base: a followed object and a random sway, and the player-camera family
// (third person, cockpit, HUD) with free look and the speed sway and zoom. What they read of the
// rest of the game goes through LegacyCameraWorld, which tests replace.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"
#include "game/camera/CameraMath.h"
#include "game/camera/PlayerCameraParameters.h"

namespace ORV {
class COrv7Arms;
}

// The readings of the legacy cameras and their director. Defaults: the object manager's player;
// speed value |velocity| x 3.6; reference speeds, camera flags, throttle, status and flags words 0;
// look point (0, 0, 0); altitude the position's y; forward axis rotation row 2; the mission
// manager's phase (2 without a manager) as mission state number; the flight map's input block; a game state;
// no camera block; no player target, never dead; terrain from the collision world; segments
// through the intersect manager; sea-level speed of sound; no weapon notification.
class LegacyCameraWorld {
public:
  virtual ~LegacyCameraWorld() = default;
  virtual ORV::COrv7ObjBase* GetPlayer();
  virtual float GetSpeedValue(const ORV::COrv7ObjBase* pPlayer);
  virtual void GetReferenceSpeeds(const ORV::COrv7ObjBase* pPlayer, float* pFirst, float* pSecond);
  virtual uint32_t GetCameraFlags(const ORV::COrv7ObjBase* pPlayer);
  virtual zylib::Vector4 GetLookPoint(const ORV::COrv7ObjBase* pPlayer);
  virtual float GetThrottle(const ORV::COrv7ObjBase* pPlayer);
  virtual float GetAltitude(const ORV::COrv7ObjBase* pPlayer);
  virtual zylib::Vector4 GetForwardAxis(const ORV::COrv7ObjBase* pPlayer);
  virtual bool IsDead(const ORV::COrv7ObjBase* pPlayer);
  virtual uint32_t GetStatusWord(const ORV::COrv7ObjBase* pObj);
  virtual uint32_t GetFlagsWord(const ORV::COrv7ObjBase* pObj);
  virtual int32_t GetMissionStateNumber();
  virtual const GameInputRecord* GetInputBlock();
  virtual bool HasGameState();
  virtual bool IsCameraBlocked();
  virtual ORV::COrv7Arms* GetPlayerTarget();
  // -65536 when there is no ground.
  virtual float GetGroundHeight(const zylib::Vector4& p);
  virtual bool IntersectSegment(const zylib::Vector4& start, const zylib::Vector4& end, zylib::Vector4* pHit);
  // Metres per second.
  virtual float SpeedOfSoundAtAltitude(float fAltitude);
  // The weapon's notification operation, called by the arms camera.
  virtual void NotifyWeapon(ORV::COrv7Arms* pArms);
};

// The world in use (never null); null restores the defaults.
LegacyCameraWorld* GetLegacyCameraWorld();
void SetLegacyCameraWorld(LegacyCameraWorld* pWorld);

// An object pointer with the serial it had when taken: a destroyed or reused object reads as none.
struct CameraObjDesc {
  ORV::COrv7ObjBase* pObj = nullptr;
  int32_t nSerial = -1;

  void Set(ORV::COrv7ObjBase* p);
  ORV::COrv7ObjBase* Get() const;
};

class COrv7CameraLegacy : public COrv7Camera {
public:
  void Reset() override;
  ORV::COrv7ObjBase* GetFollowedObject() const override { return m_followed.Get(); }

  CameraObjDesc m_followed;
  CameraSwayState m_sway;
};

// The parameter record of the player's aircraft for a view type (0 third person, 1 cockpit,
// 2 HUD), copied into *pOut; false without a table.
bool GetPlayerCameraParameters(int32_t nViewType, PlayerCameraParameters* pOut);
// The third-person field of view of the player's aircraft; the default without a table.
float GetPlayerThirdPersonFov();

class COrv7CameraPlayer : public COrv7CameraLegacy {
public:
  static constexpr uint32_t kFlagNoLook = 1u;  // also the under-weapon-camera bit
  static constexpr uint32_t kFlagLookFrame = 2u;

  virtual int32_t GetViewType() const = 0;
  void Reset() override;

  void UpdateLook(float fDelta);
  static void LimitLookInput(float* pX, float* pY);
  void ApplySpeedSway(zylib::Vector4* pOffset, float fDelta);
  void ApplySpeedZoom();
  void SetUnderWeaponCamera(bool bOn);

  PlayerCameraParameters m_params;
  uint32_t m_uFlags = 0;
  float m_fLookPitch = 0.0f;
  float m_fLookYaw = 0.0f;
  ORV::COrv7ObjBase* m_pLookTarget = nullptr;
};
