// The mission rules' view of the world over the current object manager: its player aircraft and
// the cone radars, and the player plane as the take-off and landing drive it.
#pragma once
#include "game/mission/MissionWorld.h"
#include "game/mission/TakeoffControl.h"

namespace ORV {

class COrv7ObjMissionWorld : public COrv7MissionWorld {
public:
  // Installs the one world of the object layer with the radio's, the battle rules' and the
  // join's (false uninstalls them).
  static void Install(bool bOn);

  bool GetPlayer(Player* pOut) const override;
  bool IsInConeRadar(const zylib::Vector4& point) const override;
  // The player aircraft's controls-enabled word: a player hold clears it, its end sets it again.
  void SetPlayerEnabled(bool bOn) override;
  // Engine flag 8 is the player plane's forced level-off (`SetLevelForced`).
  void SetPlayerEngineFlag8() override;
  void DestroyPlayer(uint32_t uCause, float fEffectScale) override;
};

// The take-off control's player plane: the flight engine's ground operations, the player's input
// locks, the map.
class COrv7ObjTakeoffWorld : public COrv7TakeoffControl::World {
public:
  bool GetPlane(Plane* pOut) const override;
  bool IsMapLoaded() const override;
  void SetOverRunway(bool bOn) override;
  void EnterLanding() override;
  void SetControlLocks(uint32_t uBits, bool bOn) override;
  void StartTakeoffRoll(float fHeightParameter, float fX, float fY, float fZ, float fHeading,
                        bool bKeepHitPoints) override;
  bool IsAboveTakeoffHeight(float fHeightParameter) const override;
};

}  // namespace ORV
