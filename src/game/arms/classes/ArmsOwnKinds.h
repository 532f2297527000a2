// The weapon kinds with code of their own on top of the missile behaviour or of none: the
// semi-active missile's cone test and steering, the vertically launched NPC missile's launch
// set-up, the ship's flak shell (set-up, aim point and burst) and the damaging beam.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ArmsTemplate;
class COrv7ArmsBehavior_Missile;
class COrv7IntersectRequest;
class COrv7ObjBase;
struct SArmsMissileView;
struct SArmsBehaviorState;
struct SArmsWeaponRecord;

// ---- semi-active missile ----
// True while the shooter may guide the missile: alive, and the target inside its cone (twice
// the cone's half-angle for a shooter other than the local player); in DFM the DFM
// controller's state answers.
bool SaamConeTest(const COrv7ArmsTemplate& weapon);
// Before the template's update: hard steering while the cone test holds (and, for the local
// player, while its weapon selection is 1), else the DFM or the plain record's steering.
void SaamUpdate(COrv7ArmsTemplate& weapon, COrv7ArmsBehavior_Missile& missile);

// ---- vertically launched NPC missile ----
// Over the plain copy of the kind's record: the weapon entry's speeds, lifetime, damage, turn,
// spread, the steering start time (within 20 % of the entry's value, the same for one shooter
// and serial), the kick values, and the aim behind a local player in DFM.
void VlsResetParams(const COrv7ArmsTemplate& weapon, const SArmsWeaponRecord* pEntry, uint32_t* pWords,
                    SArmsMissileView* pView);

// ---- ship's flak shell ----
struct SArmsShipCannonData {
  zylib::Vector4 aimOffset = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t nBaseSeed = 10953;
  int32_t nSeed = 10953;
  float fFuse = 0.0f;
  float fHeightOffset = 0.0f;
};
// The class-wide burst record (an explosion block of 14 words); every launch overwrites its
// damage, start delay, linger, repeat interval and radius.
uint32_t* GetArmsShipCannonBurst();
void ResetArmsShipCannonBurst();
// Over the plain copy of the kind's record: the fixed flight values, the seed, the burst record,
// the fuse and the scattered aim offset. Answers the object flags to clear.
uint32_t ShipCannonResetParams(const COrv7ArmsTemplate& weapon, const SArmsWeaponRecord* pEntry, uint32_t* pWords,
                               SArmsMissileView* pView, SArmsShipCannonData* pData);
// After the launch: the nose turned toward the target.
void ShipCannonAfterLaunch(COrv7ArmsTemplate& weapon, SArmsBehaviorState* pState);
// After the template's update: the fuse runs down; near the aim point or when the fuse has run
// out the shell bursts into an area hit and finishes; without a target of its shooter it
// finishes at once.
void ShipCannonStep(COrv7ArmsTemplate& weapon, COrv7ArmsBehavior_Missile& missile, SArmsShipCannonData* pData,
                    float fDelta);

// ---- damaging beam ----
struct SArmsTwisterData {
  float fDuration = 0.0f;
  float fDamage = 0.0f;
  float fRadius = 0.0f;
  float fLength = 0.0f;
  float fHitInterval = 0.0f;
  float fIntervalTimer = 0.0f;
  float fStartOffset = 0.0f;
  int32_t nEffect = -1;
  uint8_t bDamageNow = 0;
  uint8_t bWasHitting = 0;
  COrv7IntersectRequest* pPending = nullptr;
};
void TwisterLaunch(const COrv7ArmsTemplate& weapon, const SArmsWeaponRecord* pEntry, SArmsTwisterData* pData);
bool TwisterIsFinished(const COrv7ArmsTemplate& weapon, const SArmsTwisterData& data);
void TwisterUpdate(COrv7ArmsTemplate& weapon, SArmsTwisterData* pData, float fDelta);
void TwisterApply(COrv7ArmsTemplate& weapon, SArmsTwisterData* pData);
// The storm flag down (the screen effect is left running).
void TwisterTerminate();

}  // namespace ORV
