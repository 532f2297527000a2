// A player aircraft for camera tests, registered with a current object manager for the life of
// the scope (CameraObjectScope.h), with an identity pose at a given position.
#pragma once
#include "fakes/CameraObjectScope.h"
#include "game/object/ObjPlayer.h"

namespace camerafakes {

class PlayerFake : public ORV::COrv7ObjPlayer {
public:
  PlayerFake() {
    m_nCategory = ORV::kObjCategoryAircraft;
    m_current.m_mtxRotation.SetIdentity();
  }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

}  // namespace camerafakes
