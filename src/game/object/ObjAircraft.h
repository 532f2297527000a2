// The fixed-wing aircraft base as other code reads it: kind 7, category 4 and the aircraft
// number as its type id. Its flight and crash behaviour is not built yet.
#pragma once
#include "game/object/ObjBase.h"

namespace ORV {

class COrv7ObjAircraft : public COrv7ObjBase {
public:
  explicit COrv7ObjAircraft(uint32_t uTypeId = 0);
  // Marks the crash motion as started (nothing plays yet).
  void FlagCrashMotion() { m_bCrashMotion = true; }

  bool m_bCrashMotion = false;
};

}  // namespace ORV
