// The in-game cinema as the cut-scene and hangar frameworks run it. No scene is built yet: a
// cinema holds no scene, reports it loaded after its load steps (0, so at once, unless
// SetDefaultLoadSteps gave another; -1 never) and runs for its length in steps (0 unless
// SetDefaultLength gave another), then reports done.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ResourceManager;
class COrv7ObjManager;
}  // namespace ORV

class COrv7InGameCinema {
public:
  // With flag 1, as the frameworks create it.
  explicit COrv7InGameCinema(int32_t nFlag);
  virtual ~COrv7InGameCinema() = default;

  // The resource groups and object managers the cinema manager works with.
  void SetGroups(ORV::COrv7ResourceManager* pCommon, ORV::COrv7ResourceManager* pSecond,
                 ORV::COrv7ObjManager* pSecondObjects, ORV::COrv7ResourceManager* pScene,
                 ORV::COrv7ObjManager* pSceneObjects);
  void Start(uint32_t uArgument);
  // The scene state (m_auWords[2]) its users set to end it; the next step stops.
  static constexpr uint32_t kStateEnding = 10;
  // One step; true while it runs.
  bool Step(float fDelta);
  bool IsSceneLoaded() const { return m_nLoadSteps >= 0 && m_nSteps >= m_nLoadSteps; }
  // 1 once the scene is loaded.
  int32_t GetLoadState() const { return IsSceneLoaded() ? 1 : 0; }
  bool IsDone() const { return m_nLeft <= 0; }
  // The current cut; changes as the cinema runs.
  int32_t GetCurrentCut() const { return m_nCut; }
  uint32_t GetFlags() const { return m_uFlags; }

  // Length of the cinemas created from now on, in steps.
  static void SetDefaultLength(int32_t nSteps);
  static void SetDefaultLoadSteps(int32_t nSteps);

  int32_t m_nFlag;
  uint32_t m_uArgument = 0;
  int32_t m_nLeft;
  int32_t m_nSteps = 0;
  int32_t m_nCut = 0;
  int32_t m_nLoadSteps;
  uint32_t m_uFlags = 0;
  uint32_t m_auWords[3] = {};
};
