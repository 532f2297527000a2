// The weapon class table: per class its name, identifying numbers, behaviour, effect factory,
// parameter block layout and reset rule.
#pragma once
#include <cstdint>

#include "game/arms/classes/ArmsEffectFactory.h"
#include "game/arms/classes/ArmsParamBlock.h"

namespace ORV {

using EArmsBehaviorKind = EArmsBlockKind;

struct SArmsClassRow {
  int32_t nType;
  const char* pszClass;
  const char* pszName;
  int32_t nArmsClass;
  int32_t nSoundKind;
  EArmsBehaviorKind eBehavior;
  EArmsFactoryKind eFactory;
  EArmsBlockKind eBlock;
  int32_t nBlocks;
  int32_t anBlockWord[3];
  EArmsResetRule eRule;
  bool bNoModel;
};

// The row of the class of weapon type 0..75 (null for the types without a class).
const SArmsClassRow* GetArmsClassRow(int32_t nType);
// The 42 classes from "COrv7Arms_120mm" to "COrv7Arms_NpcMassiveBullet" in name order.
const SArmsClassRow* GetArmsFamilyRows(int32_t* pnCount);
// The parameter area of the class of the type (null without a class or block).
SArmsParamArea* GetArmsParamArea(int32_t nType);
// Every class's area back to the generic defaults (and the drop value to 9.8).
void ResetArmsParamAreas();

// The SAAM's two cone records {half-angle, range} (planes, then helicopters) from this word.
inline constexpr int32_t kSaamConeWord = 33;

// The script setters of the rifle-grenade gunner's record: damage (word 18); launch speed and
// acceleration in km/h and km/h per second (words 6 and 8). A number that is not finite is
// refused (false) and the record kept.
bool SetRPGPower(float fDamage);
bool SetRpgParameter(float fSpeedKmh, float fAccelerationKmh);

// The weapon-type code the mission scripts see for a weapon type (0 for most).
int32_t GetArmsScriptType(int32_t nType);

}  // namespace ORV
