// The weapon displays' end notice: the ECM display for type 19, else the weapon display (which
// ends the dispenser indication of type 14). The displays do not read it yet: calls are counted.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Arms;
}

struct SHudArmsEndRecord {
  int32_t nCalls = 0;
  const ORV::COrv7Arms* pLast = nullptr;
};
inline SHudArmsEndRecord& HudArmsEndRecord() {
  static SHudArmsEndRecord s;
  return s;
}
inline void HudNotifyArmsEnd(const ORV::COrv7Arms* pWeapon) {
  ++HudArmsEndRecord().nCalls;
  HudArmsEndRecord().pLast = pWeapon;
}
