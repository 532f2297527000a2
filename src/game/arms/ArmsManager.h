// The arms manager as the object layer calls it. No weapon is built yet: no manager exists
// unless one is installed (tests install a recording one with SetInstance); the default answers
// are no template, no weapon, no launcher and a class matrix of 1.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

// A weapon template: its class value becomes the last hit weapon class of the object hit.
struct SArmsTemplate {
  int32_t nClass = 0;
};

// A live weapon as the damage-direction markers read it.
struct SArmsWeapon {
  int32_t nClass = 0;
};

class COrv7ArmsManager {
public:
  virtual ~COrv7ArmsManager() = default;
  // Null while no arms manager exists.
  static COrv7ArmsManager* GetInstance();
  static void SetInstance(COrv7ArmsManager* pManager);

  virtual const SArmsTemplate* GetTemplate(uint32_t /*uType*/) const { return nullptr; }
  virtual const SArmsWeapon* FindWeapon(int32_t /*nOwnerId*/, int32_t /*nSerial*/) const { return nullptr; }
  virtual void Launch(COrv7ObjBase* /*pSource*/, const zylib::Vector4& /*position*/, float /*fSpeed*/,
                      float /*fValueA*/, float /*fValueB*/, int32_t /*nType*/, COrv7ObjBase* /*pTarget*/,
                      float /*fValueC*/) {}
  // Makes a launcher for an object's shot record; null when none is made.
  virtual void* CreateGenerator(const void* /*pShot*/) { return nullptr; }
  virtual void OnObjectRemoved(COrv7ObjBase* /*pObj*/) {}

  // Versus class matrix: rows class 1, 2, 5, ground, 3, 4; columns class 1, 2, 3, 5, ground, 4.
  float m_aafClassMatrix[6][6] = {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
                                  {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}};
};

}  // namespace ORV
