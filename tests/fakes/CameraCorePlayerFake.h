// A player aircraft for the camera library's own tests, without the game's player kinds: an object
// of the core with a player kind's number, which the cameras' player readings take for a player
// while a fake lives. The readings answer as the player kinds do for a player aircraft that has
// no lock-on target, weapon slot, DFM player or gunner seat: engine locator A is the pose, B the
// start locator, the aim locator is left as it is, the plane's flag word reads 0.
#pragma once
#include "core/math/Locator.h"
#include "fakes/CameraObjectScope.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/object/core/ObjBase.h"

namespace camerafakes {

class CorePlayerReadings final : public ORV::ICameraPlayerReadings {
public:
  static ORV::COrv7ObjBase* Player(const ORV::COrv7ObjBase* pObj);
  bool IsPlayer(const ORV::COrv7ObjBase* pObj) const override { return Player(pObj) != nullptr; }
  bool IsPlayerPlaneKind(const ORV::COrv7ObjBase* pObj) const override {
    return Player(pObj) && pObj->GetCategory() != ORV::kObjCategoryHeli;
  }
  const zylib::CZyLocator* GetEngineLocator(ORV::COrv7ObjBase* pObj, bool bB) const override;
  const zylib::CZyLocator* GetStartLocator(const ORV::COrv7ObjBase* pObj) const override;
  bool GetAimLocator(ORV::COrv7ObjBase* pObj, zylib::CZyLocator*, int32_t, int32_t) const override {
    return Player(pObj) != nullptr;
  }
};

class CorePlayerFake : public ORV::COrv7ObjBase {
public:
  CorePlayerFake() {
    m_nKind = ORV::kObjKindPlayer;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_current.m_mtxRotation.SetIdentity();
    if (s_nLive++ == 0) ORV::SetCameraPlayerReadings(&Readings());
  }
  ~CorePlayerFake() override {
    if (--s_nLive == 0) ORV::SetCameraPlayerReadings(nullptr);
  }
  CorePlayerFake(const CorePlayerFake&) = delete;
  CorePlayerFake& operator=(const CorePlayerFake&) = delete;

  bool IsPlayer() const override { return true; }

  zylib::CZyLocator m_startLocator;

private:
  static const CorePlayerReadings& Readings() {
    static const CorePlayerReadings s_readings;
    return s_readings;
  }
  static inline int32_t s_nLive = 0;
};

inline ORV::COrv7ObjBase* CorePlayerReadings::Player(const ORV::COrv7ObjBase* pObj) {
  if (!pObj) return nullptr;
  const int32_t n = pObj->GetKind();
  if (n < ORV::kObjKindPlayer || n > ORV::kObjKindGunshipGunner) return nullptr;
  return const_cast<ORV::COrv7ObjBase*>(pObj);
}

inline const zylib::CZyLocator* CorePlayerReadings::GetEngineLocator(ORV::COrv7ObjBase* pObj, bool bB) const {
  CorePlayerFake* p = static_cast<CorePlayerFake*>(Player(pObj));
  if (!p) return nullptr;
  return bB ? &p->m_startLocator : &p->m_current;
}

inline const zylib::CZyLocator* CorePlayerReadings::GetStartLocator(const ORV::COrv7ObjBase* pObj) const {
  const CorePlayerFake* p = static_cast<const CorePlayerFake*>(Player(pObj));
  return p ? &p->m_startLocator : nullptr;
}

}  // namespace camerafakes
