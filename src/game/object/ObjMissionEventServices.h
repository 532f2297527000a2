// The object layer's side of the mission event hub: the hub's services over the object and unit
// managers and the vibration, the mission flags' view of units and player slots, and the
// receiver that hands the objects' notifications to the hub's parts.
#pragma once

class COrv7MissionEventSink;

namespace ORV {

class COrv7ObjMissionEvents {
public:
  // Installs (or with false removes) the three for the running game.
  static void Install(bool bOn);
  // A second receiver of the objects' destroy and damage notices, told in online play only (the
  // bot AI's, installed with the events); null: none.
  static void SetOnlineReceiver(COrv7MissionEventSink* pReceiver);
};

}  // namespace ORV
