// The player switch manager as the game resource loader asks it: mode 0 (no second player) until
// it is built.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SOrv7PlayerSwitchRecord {
  COrv7ObjBase* pPlane;
  int32_t nPlaneSlot;
  COrv7ObjBase* pPlayer;
  int32_t nPlayerSlot;
  uint32_t uAircraftId;
  int32_t nArmsId;
  // The record's own aircraft's packages A to C, then D to F of the other record's aircraft.
  uint32_t auPackage[6];
  uint8_t abSetup[60];
};

class COrv7PlayerSwitchManager {
public:
  static COrv7PlayerSwitchManager& GetInstance();
  void Setup() {}
  // 0 no second player, 1 switchable second player, 2 second player without switching.
  int32_t GetMode() const { return 0; }
  // Null for an index above 1 or in mode 0.
  const SOrv7PlayerSwitchRecord* GetPlayerRecord(int32_t) const { return nullptr; }
};

}  // namespace ORV
