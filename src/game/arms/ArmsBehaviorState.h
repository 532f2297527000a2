// The per-weapon behaviour state records: the head every behaviour reads, the family views that
// follow it and the parameter copy at the end. A record lives in the state block the weapon pool
// hands a weapon; its constructor writes the family's initial values and parameter defaults.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/arms/classes/ArmsParamBlock.h"

namespace ORV {

// Both seed words of a fresh record start from this value.
inline constexpr int32_t kArmsSeedStart = 10953;

// The head that each family record derives from, so a behaviour holding only this pointer can
// reach pose, seed, age and end state. It has no virtual members and nothing in it names the
// family; code that casts down to a family record must already know which one was built.
struct alignas(16) SArmsBehaviorState {
  zylib::CZyLocator current;
  zylib::CZyLocator next;
  int32_t nSeed0 = kArmsSeedStart;
  int32_t nSeed = kArmsSeedStart;
  int32_t nTypeId = 0;
  float fAge = 0.0f;
  float fFrameTime = 0.0f;
  // Nonzero ends the weapon whatever its age or the kind's own end test says.
  int32_t nFinished = 0;
  uint8_t bAlive = 0;
  uint8_t bHitTests = 0;
};

// Shared by the plain missile and the VLS missile records. Most points start with w 1 and
// velocities and offsets with w 0, so keep that split when adding a vector that goes through a
// matrix.
struct SArmsMissileView {
  zylib::Vector4 visualRows[3] = {};
  zylib::Vector4 targetVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 targetPos = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 aimOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 fixedPoint = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 launcherVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 prevPos = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 interceptAim = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 surfaceAim = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 surfaceExtra = {0.0f, 0.0f, 0.0f, 10.0f};
  uint32_t uFlags = 0;
  float fSpeed = 0.0f;
  float fDamage = 0.0f;
  float fDetonationTimer = 0.0f;
  float fTurnRate = 0.0f;
  float fTurnRateTarget = 0.0f;
  float fTurnRateFrom = 0.0f;
  float fTurnBlendTime = 0.0f;
  float fTurnBlendClock = 0.0f;
  float fSeekerHalfAngle = 0.0f;
  float fAcceleration = 0.0f;
  float fGuidanceDelay = 0.0f;
  // -1 is the cosine of 180 degrees, the lowest value a cosine can take.
  float fBoresightCos = -1.0f;
  // The largest finite float, so the first distance measured compares as nearer.
  float fTargetDistance = 3.4028235e38f;
  float fVerticalDrift = 0.0f;
  float fDecaySpeed = 0.0f;
  float fDecayTime = 0.0f;
  float fDecayClock = 0.0f;
  // Below any age a weapon can have, since ages count up from 0.
  float fActivationTime = -1.0f;
  int32_t nHit = 0;
  uint8_t bLeadApplied = 0;
  float fBlastRadius = 0.0f;
  float fLifetime = 0.0f;
  float fHitRadius = 0.0f;
  float fInterceptTime = 3.0f;
  float fVisualSlerpRate = 1.6f;
};

// The VLS phase view: 32 bytes after the missile view.
struct SArmsVlsView {
  zylib::Vector4 kick = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t nPhase = 0;
  float fBlendA = 0.0f;
  float fBlendB = 0.0f;
  float fPhaseClock = 0.0f;
};
// One vector of 16 bytes and four words of 4 make 32; a field added to the view stops the build
// here.
static_assert(sizeof(SArmsVlsView) == 32);

struct SArmsBulletView {
  zylib::Vector4 launcherVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 prevPos = {0.0f, 0.0f, 0.0f, 1.0f};
  float fSpeed = 0.0f;
  float fDamage = 0.0f;
  int32_t nWord = 0;
  uint8_t uMuzzle = 0;
  int32_t nHitState = 0;
  uint32_t uFlags = 0;
  float fHitRadius = 0.0f;
  float fDropSpeed = 0.0f;
};

struct SArmsBombView {
  zylib::Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 prevPos = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t nGuided = 0;
  int32_t nHitState = 0;
  zylib::Vector4 predictedImpact = {0.0f, 0.0f, 0.0f, 1.0f};
  float fFallTime = 0.0f;
  float fBlastRadius = 0.0f;
  float fBlastDamage = 0.0f;
};

struct SArmsCannonView {
  zylib::Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 impactPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  float fFlightTime = 3.0f;
  uint8_t bGroundTestDone = 0;
};

struct SArmsFlareView {
  zylib::Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct SArmsExplosionView {
  float fRepeatTimer = 0.0f;
  float fEndTimer = 1.0f;
  int32_t nPhase = 0;
  uint8_t bPhysicsStarted = 0;
};

// A family's record: the head, its view (none for the ECM) and its parameter copy of N words,
// filled with the family defaults of the block kind.
template <class View, EArmsBlockKind Kind, int32_t N>
struct SArmsFamilyState : SArmsBehaviorState {
  // The body runs after the member initialisers, so the defaults land on top of the zeroed words
  // and are not wiped by them. N has to be the word count that belongs to Kind.
  SArmsFamilyState() { FillArmsDefaultBlock(Kind, auParams); }
  View view;
  uint32_t auParams[N] = {};
};
// Empty, yet as a member it still takes up at least one byte, so the ECM parameter words do not
// start directly at the end of the head.
struct SArmsNoView {};

using SArmsMissileState = SArmsFamilyState<SArmsMissileView, EArmsBlockKind::kMissile, kMissileBlockWords>;
// Written out because it carries two views. The missile view comes first, right after the head as
// in the plain missile record, while the parameter words follow the VLS view and so sit at another
// offset than in the plain record.
struct SArmsVlsMissileState : SArmsBehaviorState {
  SArmsVlsMissileState() { FillArmsDefaultBlock(EArmsBlockKind::kVlsMissile, auParams); }
  SArmsMissileView view;
  SArmsVlsView vls;
  uint32_t auParams[kVlsBlockWords] = {};
};
using SArmsBulletState = SArmsFamilyState<SArmsBulletView, EArmsBlockKind::kBullet, kBulletBlockWords>;
using SArmsBombState = SArmsFamilyState<SArmsBombView, EArmsBlockKind::kBomb, kBombBlockWords>;
using SArmsCannonState = SArmsFamilyState<SArmsCannonView, EArmsBlockKind::kCannon, kCannonBlockWords>;
using SArmsFlareState = SArmsFamilyState<SArmsFlareView, EArmsBlockKind::kFlare, kFlareBlockWords>;
using SArmsEcmState = SArmsFamilyState<SArmsNoView, EArmsBlockKind::kECM, kEcmBlockWords>;
using SArmsExplosionState = SArmsFamilyState<SArmsExplosionView, EArmsBlockKind::kExplosion, kExplosionBlockWords>;

}  // namespace ORV
