// Records what equipment slots ask of the arms manager, the camera director and the vibration
// manager; installed for the test's lifetime.
#pragma once
#include <cstdint>
#include <vector>

#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ObjEquipment.h"

class CEquipmentWorldFake : public COrv7ObjEquipmentWorld {
public:
  CEquipmentWorldFake() { COrv7ObjEquipmentWorld::Install(this); }
  ~CEquipmentWorldFake() override { COrv7ObjEquipmentWorld::Install(nullptr); }

  struct SRequest {
    int32_t nWeaponType;
    int32_t nShotCount;
    int32_t nSalvoBase;
    int32_t nTargets;
    const COrv7ObjEquipment* pSlot;
    bool bHandle;
  };

  bool CreateGenerator(const COrv7ArmsLaunchInfo& shot, COrv7ObjEquipment* pSlot,
                       SArmsGeneratorHandle* pHandle) override {
    // Handles of unregistered objects hold no id: the first target counts by the flag.
    int32_t nTargets = shot.bHasTarget ? 1 : 0;
    for (int32_t i = 1; i < COrv7ArmsLaunchInfo::kMaxTargets; ++i) nTargets += shot.aTargets[i].m_nId != -1 ? 1 : 0;
    requests.push_back({shot.nWeaponType, shot.nTargetCount, shot.nSalvoBase, nTargets, pSlot, pHandle != nullptr});
    if (pHandle) {
      *pHandle = SArmsGeneratorHandle{nextId++, 1};
      running.push_back(pHandle->nId);
    }
    return true;
  }
  bool IsGeneratorRunning(const SArmsGeneratorHandle& h) override {
    if (!h.bValid) return false;
    for (int32_t n : running)
      if (n == h.nId) return true;
    return false;
  }
  void StopGenerator(SArmsGeneratorHandle* h) override {
    for (size_t i = 0; i < running.size(); ++i)
      if (running[i] == h->nId) running.erase(running.begin() + static_cast<long>(i));
    ++stops;
    *h = SArmsGeneratorHandle{};
  }
  float GetFireInterval(int32_t /*nType*/, const ORV::COrv7ObjBase* /*pOwner*/) override { return fireInterval; }
  bool IsLocalPlayer(const ORV::COrv7ObjBase* pOwner) override { return pOwner && pOwner == pLocalPlayer; }
  void RaiseCameraEvent(int32_t n) override { cameraEvents.push_back(n); }
  void PlayVibration(uint32_t u) override { vibrations.push_back(u); }
  void OnGunFiring(float /*fDelta*/) override { ++gunFiring; }
  void OnGunIdle(float /*fDelta*/) override { ++gunIdle; }
  void RequestHudMessage(int32_t n) override { hudMessages.push_back(n); }

  float fireInterval = 0.5f;
  const ORV::COrv7ObjBase* pLocalPlayer = nullptr;
  std::vector<SRequest> requests;
  std::vector<int32_t> running;
  std::vector<int32_t> cameraEvents;
  std::vector<uint32_t> vibrations;
  int32_t nextId = 1;
  int32_t stops = 0;
  int32_t gunFiring = 0;
  int32_t gunIdle = 0;
  std::vector<int32_t> hudMessages;
};
