// The hangar scene as the demo data ships it, built in memory in the "Hangar" group: cinema
// "cd_hangar"'s package (the scene of one cut, then the short name), its single-file segment
// package (the part list with the hangar's one object, then the content list with the cut) and a
// cinema-information table that names it a hangar cinema. Removed again by its destructor.
#pragma once
#include <cstdint>

#include "app/CinemaScene.h"
#include "app/framework/HangarFramework.h"

namespace hangartest {

inline constexpr uint32_t kHangarScene = 0x458D5857u;

inline ORV::COrv7ResourceManager* HangarGroup() {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("Hangar");
  return ORV::COrv7ResourceManager::GetHangarResourceGroup();
}

class HangarScene : public cinematest::CinemaScene {
public:
  // uCuts cuts (ids 1, 2, ...) of uFrames frames each; with bLoop the last cut's second-last
  // frame jumps back to the first cut.
  explicit HangarScene(uint32_t uFrames, bool bLoop = true, uint32_t uCuts = 1)
      : CinemaScene({HangarGroup(), kHangarScene, "cd_hangar", uFrames, bLoop, uCuts, "cd_hangar"}) {}
};

// Builds the hangar as its screen does: the build's first step, then one a frame while it builds.
// True when the hangar's scene made its objects.
inline bool BuildHangar(COrv7HangarFramework& fw) {
  fw.Build();
  for (int32_t n = 0; fw.IsBuilding() && n <= COrv7HangarFramework::kMaxIdleSteps; ++n) fw.Step(1.0f / 60.0f);
  return !fw.IsBuilding() && !fw.IsDone();
}

}  // namespace hangartest
