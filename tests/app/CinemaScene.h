// A cinema scene built in memory in a resource group: the cinema's package (the scene, then the
// short name) and its single-file segment package "DPL_CINEMA_<name>_S01" (the part list with one
// cut-scene object, then the content list with the cuts), optionally with a cinema-information
// table of one record. Removed again by its destructor.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "core/NameHash.h"
#include "file/resource/ResourceManager.h"
#include "game/resource/CinemaInfoManager.h"

namespace cinematest {

struct SSceneDesc {
  ORV::COrv7ResourceManager* pGroup;
  uint32_t uCinemaId;        // the package's DPL id
  const char* pszShortName;  // item 1; the segment package is named after it
  uint32_t uFrames;          // frames of each cut
  bool bLoop = false;        // the last cut's second-last frame jumps back to the first cut
  uint32_t uCuts = 1;        // cuts 1, 2, ...
  const char* pszInfoName = nullptr;  // a cinema-information record of this name
};

class CinemaScene {
public:
  explicit CinemaScene(const SSceneDesc& desc)
      : m_pGroup(desc.pGroup),
        m_auKeys{ORV::MakeDplResourceKey(desc.uCinemaId),
                 ORV::MakeDplResourceKey(CalcCrc32(("DPL_CINEMA_" + std::string(desc.pszShortName) + "_S01").c_str()))} {
    cinefile::Scene scene;
    scene.Name = desc.pszShortName;
    scene.Tracks.push_back({1, "track1", {{}}});
    std::vector<ORV::DplBuildItem> contents = {maptest::Data({}), maptest::Data({})};
    for (uint32_t c = 1; c <= desc.uCuts; ++c) {
      scene.Tracks[0].Segments[0].push_back({c, "cut" + std::to_string(c)});
      cinefile::Cut cut;
      cut.ID = c;
      cut.Name = "cut" + std::to_string(c);
      for (uint32_t f = 1; f <= desc.uFrames; ++f) cut.Frames.push_back(f);
      cut.Parameters.push_back({2, "length", Word(desc.uFrames)});
      if (desc.bLoop && c == desc.uCuts) {
        // Instance 0, the frame, on, target cut 1.
        std::vector<uint8_t> jump(12, 0);
        const uint32_t uAt = desc.uFrames - 1;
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
    if (desc.pszInfoName) {
      // The information record: the name, the id of "DPL_CINEMA_" + name, four zero words.
      m_info.assign(12 + 36, 0);
      m_info[8] = 1;
      std::strncpy(reinterpret_cast<char*>(m_info.data() + 12), desc.pszInfoName, 15);
      const uint32_t uId = CalcCrc32(("DPL_CINEMA_" + std::string(desc.pszInfoName)).c_str());
      std::memcpy(m_info.data() + 28, &uId, 4);
      COrv7CinemaInfoManager::GetInstance().SetInfoTable(m_info.data());
    }
    // A request another test left for these packages (loaded, pending or failed) goes first.
    for (ORV::ResourceKey k : m_auKeys) m_pGroup->UnloadResource(k, false);
    const std::string name = desc.pszShortName;
    maptest::AddPackageTo(m_pGroup, m_auKeys[0],
                          maptest::Package({maptest::Data(cinefile::WriteScene(scene)),
                                            maptest::Data({name.begin(), name.end()})}));
    maptest::AddPackageTo(
        m_pGroup, m_auKeys[1],
        maptest::Package({maptest::Data({}), maptest::Data({}), maptest::Data(parts), maptest::Package(contents)}));
  }
  ~CinemaScene() {
    for (ORV::ResourceKey k : m_auKeys) m_pGroup->UnloadResource(k, false);
    if (!m_info.empty()) COrv7CinemaInfoManager::GetInstance().ResetTable();
  }
  CinemaScene(const CinemaScene&) = delete;
  CinemaScene& operator=(const CinemaScene&) = delete;

private:
  static std::vector<uint8_t> Word(uint32_t u) {
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &u, 4);
    return v;
  }
  ORV::COrv7ResourceManager* m_pGroup;
  const ORV::ResourceKey m_auKeys[2];
  std::vector<uint8_t> m_info;
};

}  // namespace cinematest
