// What the mission rules read of the world and tell it: the player aircraft and the cone radars.
// The object layer installs the one over its object manager; without it there is no player and
// no cone holds it.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7MissionWorld {
public:
  struct Player {
    zylib::Vector4 position;
    // The forward axis of its next transform and its movement speed (world units a second).
    zylib::Vector4 forward;
    float fSpeed = 0.0f;
    // The life flags (destruction bits) and the plane's own state word.
    uint32_t uLifeFlags = 0;
    uint32_t uPlaneState = 0;
    bool bActive = false;
  };
  static constexpr uint32_t kDestroyedBits = 0x80007Fu;

  virtual ~COrv7MissionWorld() = default;
  // The installed world, else the empty one (never null).
  static COrv7MissionWorld& Get();
  static void SetInstance(COrv7MissionWorld* pWorld);

  // False without a player aircraft.
  virtual bool GetPlayer(Player* /*pOut*/) const { return false; }
  // Whether an enabled cone radar holds the point.
  virtual bool IsInConeRadar(const zylib::Vector4& /*point*/) const { return false; }
  // The player aircraft's control-enable flag.
  virtual void SetPlayerEnabled(bool /*bOn*/) {}
  // The player aircraft's engine flag 8 (set when it leaves the mission area).
  virtual void SetPlayerEngineFlag8() {}
  // Destroys the player aircraft with the cause bits and effect scale (online, out of the area).
  virtual void DestroyPlayer(uint32_t /*uCause*/, float /*fEffectScale*/) {}
  // Whether one of the 16 player slots is still in play: its object exists and is not destroyed
  // and its online player record is a human player's. A world without slots answers true.
  virtual bool IsAnyPlayerSlotUp() const { return true; }
};
