// The weapon model table: reset by the game resource releaser (the current manager's weapon
// resource drops its extra models and restores the defaults), and the missile models.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;

class COrv7ArmsModelTable {
public:
  static void Reset();
  // The missile model for an owner (the default missile model; null without a resource).
  static COrv7Actor* GetMissileModel(const COrv7ObjBase* pOwner);
  // The player's missile model of entry 0..4: 0 the default missile model, 1..4 the extra models
  // (the default where an extra is missing).
  static COrv7Actor* GetPlayerMissileModel(int32_t nEntry);
};

}  // namespace ORV
