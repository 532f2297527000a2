// Helpers the generator kinds share. What they read of the object their node follows beyond its pose: the values of
// weapon effect objects, the active flag of demo pool entries, the afterburner level of aircraft.
// The game installs the answers; without them a weapon reads 0, no demo entry is active and
// every afterburner is full.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

namespace Effector {

class CNode;

// Object kinds the generators test.
constexpr int32_t kObjectKindWeapon = 32;
constexpr int32_t kObjectKindDemoEntry = 33;
constexpr int32_t kObjectKindPlayerPlane = 3;

struct SGeneratorOwnerHooks {
  // A weapon effect object's float value by key (0 bullet speed or burst radius, 1 bullet drop).
  float (*pfnFloatValue)(const void* pOwner, int32_t nKey) = nullptr;
  // A weapon effect object's matrix by key (3 the muzzle); false when it gives none.
  bool (*pfnMatrixValue)(const void* pOwner, int32_t nKey, zylib::Matrix44* pOut) = nullptr;
  // The active flag of a demo pool entry.
  bool (*pfnDemoActive)(const void* pOwner) = nullptr;
  // A game object's afterburner level 0..1 (1 for objects without one).
  float (*pfnAfterburnerLevel)(const void* pOwner) = nullptr;
  // A game object's vapour level 0..1 (1 for objects without one).
  float (*pfnVapourLevel)(const void* pOwner) = nullptr;
  // A ready weapon effect object's trail speed and life; false for any other.
  bool (*pfnTrailValues)(const void* pWeapon, float* pSpeed, float* pLife) = nullptr;
  // The player plane's damage stage (0 for any other object) and its smoke value at a stage.
  int32_t (*pfnDamageStage)(const void* pOwner) = nullptr;
  float (*pfnStageSmoke)(const void* pOwner, int32_t nStage) = nullptr;
  // The mission manager's online rule kind; -1 without a mission manager.
  int32_t (*pfnOnlineRuleKind)() = nullptr;
  // A game object's effect component value by key.
  float (*pfnComponentValue)(const void* pOwner, int32_t nKey) = nullptr;
  // The play is a replay (read when a short smoke trail is built).
  bool (*pfnIsReplay)() = nullptr;
  // True with the rate while the global slow motion is on.
  bool (*pfnSlowMotion)(float* pRate) = nullptr;
};
void SetGeneratorOwnerHooks(const SGeneratorOwnerHooks& hooks);
const SGeneratorOwnerHooks& GetGeneratorOwnerHooks();

// The object kind of the node's owner; -1 without node, owner or kind hook.
int32_t OwnerKindOf(const CNode* pNode);
float OwnerFloatValue(const CNode* pNode, int32_t nKey);
// The level hook's answer for a game object (kinds 1..31) the node follows, clamped to 0..1; 1
// for any other owner, without one or without the hook.
float OwnerLevel(const CNode* pNode, float (*pfnLevel)(const void* pOwner));

// True when the node follows a game object (object kinds 1..31).
bool FollowsGameObject(const CNode* pNode);

// The draw variant bits: 1 for blend byte 0, 2 for a soft-particle count above 0, 4 when an
// image of the texture-animation block at nAnimation is animated.
uint32_t DrawVariantBits(const uint8_t* pEntry, uint32_t nAnimation);
// Shader Y, or X when the entry does not alpha test while the pass does not allow it.
uint32_t ShaderOfPair(const uint8_t* pEntry, uint32_t nX, uint32_t nY);
// The entry's alpha factor: 2 for blend mode 2, else 1.
inline float BlendAlphaFactor(const uint8_t* pEntry) { return pEntry && pEntry[2] == 2 ? 2.0f : 1.0f; }
// A float read from a definition that must be finite and above 0.
bool PositiveFinite(float f);

// The kinds of this library that register themselves (the library set-up calls it).
void RegisterTrailGenerators();
void RegisterGunfireGenerators();
void RegisterFlashGenerators();
void RegisterImpactGenerators();
void RegisterLightGenerators();
void RegisterSparkGenerators();
void RegisterLocalDecalGenerators();
void RegisterWeatherGenerators();
void RegisterSmokeGenerators();

}  // namespace Effector
