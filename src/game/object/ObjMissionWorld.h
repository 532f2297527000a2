// The mission rules' view of the world over the current object manager: its player aircraft and
// the cone radars.
#pragma once
#include "game/mission/MissionWorld.h"

namespace ORV {

class COrv7ObjMissionWorld : public COrv7MissionWorld {
public:
  // Installs the one world of the object layer (null uninstalls).
  static void Install(bool bOn);

  bool GetPlayer(Player* pOut) const override;
  bool IsInConeRadar(const zylib::Vector4& point) const override;
};

}  // namespace ORV
