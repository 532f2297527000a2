// Packages for the actor factory, held by the test (SetActorPackages); the mission, aircraft and
// cockpit packages are what the test points at, a member's two resources the aircraft package.
#pragma once
#include <cstdint>

#include "game/object/ObjActorFactory.h"

class CActorPackagesFake : public ORV::IOrv7ActorPackages {
public:
  CDplPackage* GetMissionPackage() override { return pMission; }
  CDplPackage* GetHangarPackage() override { return pHangar; }
  CDplPackage* GetAircraftPackage() override { return pAircraft; }
  CDplPackage* GetModelResource() override { return nullptr; }
  CDplPackage* GetCockpitPackage() override { return pCockpit; }
  CDplPackage* GetHangarCockpitPackage() override { return pCockpit; }
  bool GetMemberResources(int32_t nSlot, CDplPackage** ppA, CDplPackage** ppB) override {
    nAskedSlot = nSlot;
    *ppA = pAircraft;
    *ppB = pAircraft;
    return pAircraft != nullptr;
  }
  bool GetSwitchResources(int32_t, CDplPackage** ppA, CDplPackage** ppB) override {
    *ppA = *ppB = nullptr;
    return false;
  }
  int32_t GetLocalMemberSlot() override { return nLocal; }

  CDplPackage* pMission = nullptr;
  CDplPackage* pHangar = nullptr;
  CDplPackage* pAircraft = nullptr;
  CDplPackage* pCockpit = nullptr;
  int32_t nLocal = 5;
  int32_t nAskedSlot = -100;
};
