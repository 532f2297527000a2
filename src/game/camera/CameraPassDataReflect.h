// The camera-pass assignment: which passes a view plays, by camera number and situation (the
// player's aircraft, the camera-type setting, the entry side of a special flight mode, the
// online result...). Built on the stack for one call.
#pragma once
#include <cstdint>

class COrv7CameraImpl;

namespace ORV {
class COrv7CameraGameDirector;
}

class COrv7CameraPassDataReflect {
public:
  COrv7CameraPassDataReflect() = default;
  virtual ~COrv7CameraPassDataReflect() = default;

  // Overwrites only the slots the number's row names; nothing for a null view or a number
  // without a row. A null director reads as one with no event values.
  void Apply(COrv7CameraImpl* pView, int32_t nCameraNumber, ORV::COrv7CameraGameDirector* pDirector);
};
