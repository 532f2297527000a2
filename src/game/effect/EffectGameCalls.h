// What the effect bridge reads of the game above it: the camera manager's view mode, screen-effect
// permission and the zoomed cameras' fade scale; the cone and searchlight objects, the guns' bullet
// tables and the player plane's afterburner; the effect pairs the assign file gives an aircraft's
// and a weapon's events, the pose of a gunner's gun. The game installs the calls before main; without them there is no camera,
// no cone, no gun, no player plane, and aircraft and weapon events name no effect.
#pragma once
#include <cstdint>

namespace Effector {
struct SGunTable;
struct SGunShot;
}  // namespace Effector
namespace zylib {
struct Vector4;
struct Matrix44;
}  // namespace zylib
namespace ORV {
class COrv7Obj;
class COrv7AssignFile;
}  // namespace ORV

struct SEffectGameCalls {
  // The current director's effective view (0 without a camera manager or director), whether the
  // camera manager allows screen effects (true without one) and the current camera's fade
  // distance scale (1 but for the zoomed cameras in a mission of play type 5).
  int32_t (*pfnViewMode)();
  bool (*pfnAllowsScreenEffects)();
  float (*pfnDistanceScale)();

  // A cone object's shape, rotation rows, searchlight beam locator and beam values; false when
  // the object is none.
  bool (*pfnConeShape)(const void* pOwner, float* pWidth, float* pHeight, float* pRange);
  bool (*pfnConeRows)(const void* pOwner, zylib::Vector4 aRows[3]);
  bool (*pfnBeamPart)(const void* pOwner, zylib::Matrix44* pOut);
  bool (*pfnBeamValues)(const void* pOwner, float afValues[3]);

  // A weapon object's bullet table (false: it keeps none) and a shot of it.
  bool (*pfnGunTable)(const void* pWeapon, Effector::SGunTable* pOut);
  void (*pfnGunShot)(const void* pWeapon, int32_t nIndex, Effector::SGunShot* pOut);

  // The afterburner level of a player plane (false: the object is none).
  bool (*pfnPlaneAfterburner)(const ORV::COrv7Obj* pObj, float* pLevel);

  // The effect pair the assign file gives an aircraft's event and a weapon's event; the pair is
  // left as it is when the object is no aircraft or no weapon.
  void (*pfnAircraftPair)(const ORV::COrv7AssignFile& file, int32_t nEvent, const ORV::COrv7Obj* pObj,
                          int32_t* pSource, int32_t* pIndex);
  void (*pfnWeaponPair)(const ORV::COrv7AssignFile& file, int32_t nEvent, const ORV::COrv7Obj* pObj,
                        int32_t* pSource, int32_t* pIndex);

  // A gunner's gun's pose: its muzzle locator as rotation rows and position (false: the object is
  // no gun).
  bool (*pfnGunPose)(const ORV::COrv7Obj* pObj, zylib::Matrix44* pOut);
};

// The calls in use (the bridge's own, which find nothing, until the game installs its own).
const SEffectGameCalls& EffectGame();
// Installs the calls (a null entry keeps the bridge's own); null puts back the bridge's own.
void SetEffectGameCalls(const SEffectGameCalls* pCalls);
