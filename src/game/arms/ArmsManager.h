// The arms manager and its arms resource as the game framework owns them. No weapon exists yet:
// the manager counts its steps by kind.
#pragma once
#include <cstdint>

class COrv7ArmsResource {
public:
  void Load() { ++m_nLoads; }
  void Refresh() { ++m_nRefreshes; }
  void Release() { ++m_nReleases; }
  int32_t m_nLoads = 0, m_nRefreshes = 0, m_nReleases = 0;
};

class COrv7ArmsManager {
public:
  explicit COrv7ArmsManager(COrv7ArmsResource* pResource) : m_pResource(pResource) {}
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

  COrv7ArmsResource* m_pResource;
  int32_t m_nAuthorityMode = 0;
  int32_t m_nSetups = 0, m_nResets = 0, m_nPreSteps = 0, m_nSteps = 0, m_nSteps2 = 0, m_nLateSteps = 0;
  int32_t m_nReleases = 0;
  uint8_t m_bRendering = 0;
};

// The general tuner's set-up (true only for online plays without mission rules).
void SetupArmsTuner(bool bOnlineFree);
