// The camera system's snapshot of the last object that finished dying: its rotation rows,
// position and velocity, with two flags the wreck views read (both set when a snapshot is taken).
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

struct SObjTransformSnapshot {
  zylib::Matrix34 rotation;
  zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t abFlags[2] = {0, 0};
};

inline SObjTransformSnapshot& GetCameraWreckSnapshot() {
  static SObjTransformSnapshot s_snapshot;
  return s_snapshot;
}

// Takes the snapshot of an object that has just finished dying.
inline void KeepCameraWreckSnapshot(const zylib::Matrix34& rotation, const zylib::Vector4& position,
                                    const zylib::Vector4& velocity) {
  SObjTransformSnapshot& snap = GetCameraWreckSnapshot();
  snap.rotation = rotation;
  snap.position = position;
  snap.velocity = velocity;
  snap.abFlags[0] = snap.abFlags[1] = 1;
}

}  // namespace ORV
