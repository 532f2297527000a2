// The player's aircraft as the map reads it. No object is a player aircraft of this kind yet:
// `From` answers null.
#pragma once

namespace ORV {

class COrv7ObjBase;

class COrv7ObjPlayerPlane {
public:
  // The object as the player's aircraft, or null.
  static COrv7ObjPlayerPlane* From(COrv7ObjBase*) { return nullptr; }
  float m_fAltitude = 0.0f;
};

}  // namespace ORV
