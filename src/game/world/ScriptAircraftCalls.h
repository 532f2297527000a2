// What the mission script sets on the computer-piloted aircraft.
#pragma once

namespace ORV {

class COrv7ObjBase;

// The angle-of-attack pose switch of an NPC or bot aircraft (its drawn pose takes the pitch
// offset while on); false, with nothing set, for any other object or none.
bool SetAircraftAoaPose(COrv7ObjBase* pObj, bool bOn);

}  // namespace ORV
