// Weak references to a weapon in flight (by owner id and shot serial) and to a launcher (by id).
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Arms;
}

class COrv7ArmsHandle {
public:
  void Clear() {
    nOwnerId = -1;
    nShotSerial = 0;
    bValid = 0;
  }
  // Null leaves the ids and clears valid.
  void Set(const ORV::COrv7Arms* pWeapon);
  void SetFromArms(const ORV::COrv7Arms* pWeapon) { Set(pWeapon); }
  // The weapon while it flies; once it is gone, null (and valid is cleared).
  ORV::COrv7Arms* Get();

  int32_t nOwnerId = -1;
  int32_t nShotSerial = 0;
  uint8_t bValid = 0;
};

struct SArmsGeneratorHandle {
  int32_t nId = 0;
  uint8_t bValid = 0;
};
