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

}  // namespace ORV
