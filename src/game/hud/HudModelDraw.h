// What the HUD does to its model instances (the missile-alert ring and the locator arrow): bone
// poses of model slot 0, mesh-group states and the draw with a model matrix. The default sink
// works on the actor; another sink can be installed (tests record the calls).
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

namespace ORV {
class COrv7Actor;
}

class COrv7HudModelDraw {
public:
  virtual ~COrv7HudModelDraw() = default;
  static COrv7HudModelDraw& Get();
  static void SetInstance(COrv7HudModelDraw* pSink);

  // Bones of model slot 0 (0 without a skeleton).
  virtual int32_t GetBoneCount(const ORV::COrv7Actor& actor);
  // A rotation quaternion and a position (x, y, z, 1) into model slot 0's pose; the caller keeps
  // nBone below GetBoneCount.
  virtual void SetBonePose(ORV::COrv7Actor& actor, int32_t nBone, const zylib::Vector4& rotation,
                           const zylib::Vector4& position);
  // The low four draw-state bits of every mesh of the group in all slots.
  virtual void SetMeshGroupState(ORV::COrv7Actor& actor, int32_t nGroup, int32_t nState);
  // Takes the model matrix as the root (no parent) and draws every slot.
  virtual void Draw(ORV::COrv7Actor& actor, const zylib::Matrix44& model);
};
