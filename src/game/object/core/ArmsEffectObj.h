// What effects read of a weapon object (kind 32): its keyed values, owner, target, model and arms
// class. The weapons of the game implement it; the effect bridge reads weapons only through it.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

class COrv7Actor;

class COrv7ArmsEffectObj : public COrv7Obj {
public:
  ~COrv7ArmsEffectObj() override = default;
  virtual float GetFloatValue(int32_t /*nKey*/) const { return 0.0f; }
  virtual int32_t GetIntValue(int32_t /*nKey*/) const { return 0; }
  virtual void GetVectorValue(int32_t /*nKey*/, zylib::Vector4* /*pOut*/) const {}
  virtual void GetMatrixValue(int32_t /*nKey*/, zylib::Matrix44* /*pOut*/) const {}
  virtual COrv7ObjBase* GetOwner() const { return nullptr; }
  virtual COrv7ObjBase* GetTarget() const { return nullptr; }
  virtual COrv7Actor* GetModel() const { return nullptr; }
  virtual void SetArmsClass(int32_t /*n*/) {}
  virtual int32_t GetArmsClass() const { return 0; }
  // The object the effects started on this one follow: a weapon itself; an object that only
  // stands for a place for the length of a start names what was hit there, null for the ground.
  virtual const COrv7Obj* GetEffectAnchor() const { return this; }
};

}  // namespace ORV
