// The manoeuvre database as the assign tables use it.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7MayaManeuverDataBase {
public:
  // The database the Init worker creates; null until then.
  static COrv7MayaManeuverDataBase* GetInstance();
  // Index of the manoeuvre whose record starts with the hash; -1 when none or no table loaded.
  int32_t FindManeuver(uint32_t uHash) const;
};

}  // namespace ORV
