// Cinema tables built in memory: information records, cue entries and caption tables; a cinema
// manager over a scene of one cut.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "core/NameHash.h"
#include "game/cinema/CinemaManager.h"

namespace cinematest {

inline void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  if (v.size() < at + 4) v.resize(at + 4);
  std::memcpy(v.data() + at, &x, 4);
}

inline uint32_t CinemaId(const std::string& name) { return CalcCrc32(("DPL_CINEMA_" + name).c_str()); }

struct InfoRecord {
  std::string name;
  int32_t nSkip = 0;
  int32_t nInGame = 0;
  int32_t nRestore = 0;
  int32_t nTrigger = 0;
};

inline std::vector<uint8_t> InfoTable(const std::vector<InfoRecord>& records) {
  std::vector<uint8_t> v(12 + 36 * records.size());
  PutU32(v, 8, static_cast<uint32_t>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t at = 12 + 36 * i;
    std::memcpy(v.data() + at, records[i].name.c_str(), std::min<size_t>(records[i].name.size(), 15));
    PutU32(v, at + 16, CinemaId(records[i].name));
    PutU32(v, at + 20, static_cast<uint32_t>(records[i].nSkip));
    PutU32(v, at + 24, static_cast<uint32_t>(records[i].nInGame));
    PutU32(v, at + 28, static_cast<uint32_t>(records[i].nRestore));
    PutU32(v, at + 32, static_cast<uint32_t>(records[i].nTrigger));
  }
  return v;
}

struct Cue {
  std::string match;
  std::string cues[3];
  uint16_t uStart = 0;
  uint16_t uStop = 0;
};

inline std::vector<uint8_t> CueTable(const std::vector<Cue>& cues) {
  std::vector<uint8_t> v(12 + 120 * cues.size());
  PutU32(v, 8, static_cast<uint32_t>(cues.size()));
  for (size_t i = 0; i < cues.size(); ++i) {
    uint8_t* e = v.data() + 12 + 120 * i;
    std::memcpy(e, cues[i].match.c_str(), std::min<size_t>(cues[i].match.size(), 16));
    for (int k = 0; k < 3; ++k)
      std::memcpy(e + 17 + 33 * k, cues[i].cues[k].c_str(), std::min<size_t>(cues[i].cues[k].size(), 32));
    e[116] = static_cast<uint8_t>(cues[i].uStart);
    e[117] = static_cast<uint8_t>(cues[i].uStart >> 8);
    e[118] = static_cast<uint8_t>(cues[i].uStop);
    e[119] = static_cast<uint8_t>(cues[i].uStop >> 8);
  }
  return v;
}

struct Caption {
  uint32_t uFirst, uEnd, uText;
};

// One list per text language (missing languages are empty).
inline std::vector<uint8_t> CaptionTable(const std::vector<std::vector<Caption>>& lists) {
  std::vector<uint8_t> v(88);
  for (size_t i = 0; i < lists.size() && i < 10; ++i) {
    PutU32(v, 8 + 8 * i, static_cast<uint32_t>(v.size()));
    PutU32(v, 12 + 8 * i, static_cast<uint32_t>(lists[i].size()));
    for (const Caption& c : lists[i]) {
      const size_t at = v.size();
      PutU32(v, at, c.uFirst);
      PutU32(v, at + 4, c.uEnd);
      PutU32(v, at + 8, c.uText);
    }
  }
  return v;
}

// A cut-scene manager whose scene has segment 1 with cut 1 on track 1, held by slot 0 with its
// cut group; the scene's bytes stay in `scene`. False when the scene is refused.
inline bool SetUpOneCut(COrv7CinemaManager& m, std::vector<uint8_t>& scene) {
  m.SetKind(COrv7CinemaManager::kKindCutscene);
  cinefile::Scene s;
  s.SegmentCount = 1;
  s.Tracks.push_back({1, "track1", {{{1, "c1"}}}});
  scene = cinefile::WriteScene(s);
  if (!m.GetSceneInfo().RegisterScene(scene.data(), scene.size(), false)) return false;
  m.ResetSegmentSlot(0, 1);
  return m.AddCutGroup(0, 1) != nullptr;
}

}  // namespace cinematest
