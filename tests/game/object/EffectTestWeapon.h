// A weapon of a type and arms class with an owner, that never finishes, for the effect bridge's
// tests over the game's assign queries.
#pragma once
#include <cstdint>

#include "game/arms/Arms.h"

namespace effecttest {

class TestWeapon : public ORV::COrv7Arms {
public:
  TestWeapon(uint32_t uType, int32_t nClass, ORV::COrv7ObjBase* pOwner) : COrv7Arms(uType) {
    m_nArmsClass = nClass;
    m_pOwner = pOwner;
  }
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

}  // namespace effecttest
