// The arms manager and its arms resource as the game framework owns them and the object layer
// calls them. No weapon is built yet: the manager counts its steps by kind; the default answers
// are no template, no weapon, no launcher and a class matrix of 1 (tests install a recording
// manager with SetInstance).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
}

class COrv7ArmsResource {
public:
  void Load() { ++m_nLoads; }
  void Refresh() { ++m_nRefreshes; }
  void Release() { ++m_nReleases; }
  int32_t m_nLoads = 0, m_nRefreshes = 0, m_nReleases = 0;
};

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
  explicit COrv7ArmsManager(COrv7ArmsResource* pResource = nullptr) : m_pResource(pResource) {}
  virtual ~COrv7ArmsManager() = default;
  // The process-wide manager, null outside missions.
  static COrv7ArmsManager* GetInstance();
  static void SetInstance(COrv7ArmsManager* pManager);

  COrv7ArmsResource* GetResource() const { return m_pResource; }
  void Setup() { ++m_nSetups; }
  void SetAuthorityMode(int32_t nMode) { m_nAuthorityMode = nMode; }
  void Reset() { ++m_nResets; }
  void PreStep(float) { ++m_nPreSteps; }
  void Step(float) { ++m_nSteps; }
  void Step2(float) { ++m_nSteps2; }
  void LateStep(float) { ++m_nLateSteps; }
  void EnableRendering(bool bOn) { m_bRendering = bOn ? 1 : 0; }
  void Release() { ++m_nReleases; }

  virtual const SArmsTemplate* GetTemplate(uint32_t /*uType*/) const { return nullptr; }
  virtual const SArmsWeapon* FindWeapon(int32_t /*nOwnerId*/, int32_t /*nSerial*/) const { return nullptr; }
  virtual void Launch(ORV::COrv7ObjBase* /*pSource*/, const zylib::Vector4& /*position*/, float /*fSpeed*/,
                      float /*fValueA*/, float /*fValueB*/, int32_t /*nType*/, ORV::COrv7ObjBase* /*pTarget*/,
                      float /*fValueC*/) {}
  // Makes a launcher for an object's shot record; null when none is made.
  virtual void* CreateGenerator(const void* /*pShot*/) { return nullptr; }
  virtual void OnObjectRemoved(ORV::COrv7ObjBase* /*pObj*/) {}

  COrv7ArmsResource* m_pResource;
  int32_t m_nAuthorityMode = 0;
  int32_t m_nSetups = 0, m_nResets = 0, m_nPreSteps = 0, m_nSteps = 0, m_nSteps2 = 0, m_nLateSteps = 0;
  int32_t m_nReleases = 0;
  uint8_t m_bRendering = 0;
  // Versus class matrix: rows class 1, 2, 5, ground, 3, 4; columns class 1, 2, 3, 5, ground, 4.
  float m_aafClassMatrix[6][6] = {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
                                  {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}};
};

// The general tuner's set-up (true only for online plays without mission rules).
void SetupArmsTuner(bool bOnlineFree);
