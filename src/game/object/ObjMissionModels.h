// The mission model set's instances in the running game: actors made from item 13 of the mission
// package through the actor builder, posed, animated, moved to the view and drawn by the set.
#pragma once

namespace ORV {

class COrv7Actor;
class IOrv7MissionModelInstance;

class COrv7ObjMissionModels {
public:
  // Installs (or with false removes) the set's instance maker.
  static void Install(bool bOn);
  // The actor of an instance the maker made (null for any other).
  static COrv7Actor* GetActor(IOrv7MissionModelInstance* pInstance);
};

}  // namespace ORV
