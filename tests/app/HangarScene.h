// The hangar scene as the demo data ships it, built in memory in the "Hangar" group: cinema
// "cd_hangar"'s package (the scene of one cut, then the short name), its single-file segment
// package (the part list with the hangar's one object, then the content list with the cut) and a
// cinema-information table that names it a hangar cinema. Removed again by its destructor.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "core/NameHash.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaInfoManager.h"

namespace hangartest {

inline constexpr uint32_t kHangarScene = 0x458D5857u;

class HangarScene {
public:
  // uCuts cuts (ids 1, 2, ...) of uFrames frames each; with bLoop the last cut's second-last
  // frame jumps back to the first cut.
  explicit HangarScene(uint32_t uFrames, bool bLoop = true, uint32_t uCuts = 1) {
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("Hangar");
    m_pGroup = ORV::COrv7ResourceManager::GetHangarResourceGroup();
    cinefile::Scene scene;
    scene.Name = "cd_hangar";
    scene.Tracks.push_back({1, "track1", {{}}});
    std::vector<ORV::DplBuildItem> contents = {maptest::Data({}), maptest::Data({})};
    for (uint32_t c = 1; c <= uCuts; ++c) {
      scene.Tracks[0].Segments[0].push_back({c, "hangar" + std::to_string(c)});
      cinefile::Cut cut;
      cut.ID = c;
      cut.Name = "hangar" + std::to_string(c);
      for (uint32_t f = 1; f <= uFrames; ++f) cut.Frames.push_back(f);
      cut.Parameters.push_back({2, "length", Word(uFrames)});
      if (bLoop && c == uCuts) {
        // Instance 0, the frame, on, target cut 1.
        std::vector<uint8_t> jump(12, 0);
        const uint32_t uAt = uFrames - 1;
        std::memcpy(jump.data() + 2, &uAt, 4);
        jump[6] = 1;
        jump[8] = 1;
        cut.Records.push_back({uAt, 0x4A01, "loop", jump});
      }
      contents.push_back(maptest::Data(cinefile::WriteCut(cut)));
    }
    // One entry: a cut-scene object of the cinema's model set 0.
    std::vector<uint8_t> parts = Word(1);
    for (uint32_t w : {1u, 1u, 0u, 0u}) {
      const std::vector<uint8_t> b = Word(w);
      parts.insert(parts.end(), b.begin(), b.end());
    }
    // The information record: the name, the id of "DPL_CINEMA_cd_hangar", four zero words.
    m_info.assign(12 + 36, 0);
    m_info[8] = 1;
    std::memcpy(m_info.data() + 12, "cd_hangar", 9);
    const uint32_t uId = CalcCrc32("DPL_CINEMA_cd_hangar");
    std::memcpy(m_info.data() + 28, &uId, 4);
    COrv7CinemaInfoManager::GetInstance().SetInfoTable(m_info.data());
    // A request another test left for these packages (loaded, pending or failed) goes first.
    for (ORV::ResourceKey k : m_auKeys) m_pGroup->UnloadResource(k, false);
    const std::string name = "cd_hangar";
    maptest::AddPackageTo(m_pGroup, m_auKeys[0],
                          maptest::Package({maptest::Data(cinefile::WriteScene(scene)),
                                            maptest::Data({name.begin(), name.end()})}));
    maptest::AddPackageTo(
        m_pGroup, m_auKeys[1],
        maptest::Package({maptest::Data({}), maptest::Data({}), maptest::Data(parts), maptest::Package(contents)}));
  }
  ~HangarScene() {
    for (ORV::ResourceKey k : m_auKeys) m_pGroup->UnloadResource(k, false);
    COrv7CinemaInfoManager::GetInstance().ResetTable();
  }
  HangarScene(const HangarScene&) = delete;
  HangarScene& operator=(const HangarScene&) = delete;

private:
  static std::vector<uint8_t> Word(uint32_t u) {
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &u, 4);
    return v;
  }
  ORV::COrv7ResourceManager* m_pGroup = nullptr;
  const ORV::ResourceKey m_auKeys[2] = {ORV::MakeDplResourceKey(kHangarScene),
                                        ORV::MakeDplResourceKey(CalcCrc32("DPL_CINEMA_cd_hangar_S01"))};
  std::vector<uint8_t> m_info;
};

}  // namespace hangartest
