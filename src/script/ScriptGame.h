// The game side of the mission-script API: every wrapper ends in one call here with the row it
// serves and the converted values. The row numbers are those of the API's declaration table
// (MissionScriptEntries.inc).
#pragma once
#include <cstdint>

#include "script/ScriptInterfaces.h"

namespace ORV::Script {

enum EScriptClass : uint8_t {
  kClassObjectIF,
  kClassHumanIF,
  kClassGunnerIF,
  kClassVehicleIF,
  kClassAircraftIF,
  kClassHeliIF,
  kClassObjectGroupIF,
  kClassLatestDamageInfo,
  kClassCount,
  kNoClass = 0xFF,
};

union UScriptValue {
  int32_t i;
  uint32_t u;
  float f;
  bool b;
  const char* s;              // null when the script passed nil
  const ObjectIF* object;     // a copy that lives for the call
  const ObjectGroupIF* group;
};

struct SScriptCall {
  static constexpr uint32_t kMaxArgs = 9;
  uint16_t nEntry;
  const char* pszName;
  // Methods: the object and its real class (virtual operations run the real class's form).
  void* pSelf;
  uint8_t nSelfClass;
  uint8_t nArgs;
  UScriptValue aArgs[kMaxArgs];
};

struct SScriptResult {
  UScriptValue value;
  // Object results: the game object (ObjectIF family) or group key (ObjectGroupIF) to hand out.
  COrv7ObjBase* pObject;
  uint32_t nGroupKey;
  LatestDamageInfo damage;
  // A text result pushed as nil.
  bool bNil;
};

// Runs the game function or interface operation of the row. The result starts zeroed.
void CallScriptGame(const SScriptCall& call, SScriptResult& result);
// Takes an object the script made out of the game (its tasks end, riders are let go, it is
// deleted at the game script's next update); the player stays.
void ReleaseScriptObject(COrv7ObjBase* pObj);

}  // namespace ORV::Script
