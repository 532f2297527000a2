// missiontable: writes the mission table (or, with --aircraft, the aircraft table) of the
// information-table package from its text form.
//   missiontable <missions.txt> <out>
//   missiontable --aircraft <aircraft.txt> <out>
//   missiontable --tree <tree.txt> <out> [<models.txt>]  (the mission's parameter tree, MissionTree.cpp;
//                                             with its model set's description the model lines are checked)
//   missiontable --flight <out>               (the default flight record as a layout-B blob)
//   missiontable --hud <folder> [<radar.qtxr> <radar.qtxd>]  (the mission's HUD layout package, with the
//                                             radar's map image of assetimport --terrain; HudLayout.cpp)
//   missiontable --cockpit <out>              (the demo aircraft's cockpit pass, CockpitPass.cpp)
//   missiontable --ui <folder>                (the screens' font, text table and styles, UiText.cpp)
//   missiontable --loading <table> <folder>   (the loading-image table and image package, UiText.cpp)
//   missiontable --radio <radio.txt> <set> <talkers>  (a radio set and talker table, RadioSource.cpp)
//   missiontable --tuning <tuning.txt> <out>  (the player-side weapon tuning record, ArmsTuning.cpp)
//   missiontable --models <models.txt> <folder> [<folder>]  (the mission's model set, ModelSet.cpp, and
//                                             its texture package)
//   missiontable --paths <paths.txt> <descriptor> <keys>  (the mission's flight paths, FlightPaths.cpp)
//   missiontable --aircraft-model <model.txt> <folder>  (an aircraft package's model set: its one
//                                                 model, ModelSet.cpp)
// The text holds records, each started by "mission <id>", then "<key> <value...>" lines:
//   flags, category, package, map_dpl <first> <second>, phase_bound, map, hangar, group,
//   number, default_aircraft (the aircraft's base number), play_type (1 plane, 3 helicopter, 4 and 5
//   gunner seats; 0 by default), cutscene1, cutscene2, cutscene3 (the
//   cinema ids of the mission's cut-scenes), columns <value...> (the per-mission table: phase packages by column),
//   next (the id of the mission the campaign goes on to), last (no value: the campaign's last
//   mission, flag 1, kept whatever "flags" gives).
// Numbers are decimal or 0x hexadecimal; '#' starts a comment line. The table is a 12-byte
// header (record count at 8), the 212-byte records, then the per-mission tables; a record's
// table offset counts from the start of the table.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CockpitPass.h"
#include "FlightPaths.h"
#include "ModelSet.h"
#include "moviekit/moviekit.h"
#include "moviekit/packwriter.h"
#include "HudLayout.h"
#include "MissionTree.h"
#include "ArmsTuning.h"
#include "RadioSource.h"
#include "UiText.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 212;
constexpr size_t kMaxColumns = 64;

struct Mission {
  uint32_t auWord[kRecordSize / 4] = {};
  std::vector<uint32_t> columns;
  bool bLast = false;
};

constexpr uint32_t kLastMissionFlag = 1u << 1;

bool ParseNumber(const std::string& s, uint32_t* pOut) {
  if (s.empty()) return false;
  errno = 0;
  char* pEnd = nullptr;
  const bool bNegative = s[0] == '-';
  const long long n = std::strtoll(s.c_str(), &pEnd, 0);
  if (errno != 0 || *pEnd != '\0' || n > 0xFFFFFFFFLL || n < -0x80000000LL) return false;
  *pOut = bNegative ? static_cast<uint32_t>(static_cast<int32_t>(n)) : static_cast<uint32_t>(n);
  return true;
}

// One "key number..." line: 1 read, 0 blank or comment, -1 a bad number (reported).
int ReadKeyedLine(const std::string& line, int nLine, std::string* pKey, std::vector<uint32_t>* pValues) {
  std::istringstream words(line);
  if (!(words >> *pKey) || (*pKey)[0] == '#') return 0;
  pValues->clear();
  for (std::string w; words >> w;) {
    uint32_t v = 0;
    if (!ParseNumber(w, &v)) {
      std::fprintf(stderr, "missiontable: line %d: bad number '%s'\n", nLine, w.c_str());
      return -1;
    }
    pValues->push_back(v);
  }
  return 1;
}

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The aircraft table: records started by "aircraft <id>", then "<key> <value...>" lines:
//   resources <A> <B> <C> <D> <E> <F> [<G>], weapons <w0..w3>, slot_values <v0..v3>,
//   stick <c0..c4>, category, attributes, unlock, name_text, balance, sort_key,
//   ratings <r0..r5>, value_k, word <byte offset> <value> (any other field).
// Weapon slots not given are empty (-1). The table is a 16-byte header (record count at 8), then
// the 208-byte records.
int WriteAircraftTable(const char* pszIn, const char* pszOut) {
  constexpr size_t kAircraftHeader = 16;
  constexpr size_t kAircraftRecord = 208;
  std::ifstream in(pszIn);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszIn);
    return 1;
  }
  struct Field {
    const char* pszKey;
    uint32_t uOffset;
    size_t nMin, nMax;
  };
  const Field kAircraftFields[] = {{"resources", 4, 6, 7}, {"weapons", 36, 4, 4},    {"slot_values", 52, 4, 4},
                                   {"stick", 68, 5, 5},    {"category", 88, 1, 1},  {"attributes", 92, 1, 1},
                                   {"unlock", 104, 1, 1},  {"name_text", 108, 1, 1}, {"balance", 136, 1, 1},
                                   {"sort_key", 152, 1, 1}, {"ratings", 160, 6, 6}, {"value_k", 188, 1, 1}};
  std::vector<std::vector<uint32_t>> records;
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::string key;
    std::vector<uint32_t> values;
    const int nRead = ReadKeyedLine(line, nLine, &key, &values);
    if (nRead < 0) return 1;
    if (nRead == 0) continue;
    if (key == "aircraft" && values.size() == 1) {
      records.emplace_back(kAircraftRecord / 4, 0u);
      records.back()[0] = values[0];
      for (int i = 0; i < 4; ++i) records.back()[36 / 4 + i] = 0xFFFFFFFFu;
      continue;
    }
    if (records.empty()) {
      std::fprintf(stderr, "missiontable: line %d: '%s' before any aircraft\n", nLine, key.c_str());
      return 1;
    }
    std::vector<uint32_t>& r = records.back();
    bool bKnown = false;
    for (const Field& f : kAircraftFields) {
      if (key != f.pszKey || values.size() < f.nMin || values.size() > f.nMax) continue;
      for (size_t i = 0; i < values.size(); ++i) r[f.uOffset / 4 + i] = values[i];
      bKnown = true;
    }
    if (key == "word" && values.size() == 2 && values[0] % 4 == 0 && values[0] < kAircraftRecord) {
      r[values[0] / 4] = values[1];
      bKnown = true;
    }
    if (!bKnown) {
      std::fprintf(stderr, "missiontable: line %d: bad line '%s'\n", nLine, line.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> out(kAircraftHeader + records.size() * kAircraftRecord, 0);
  Put(out, 8, static_cast<uint32_t>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    for (size_t w = 0; w < kAircraftRecord / 4; ++w) Put(out, kAircraftHeader + i * kAircraftRecord + 4 * w, records[i][w]);
  }
  std::ofstream file(pszOut, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "missiontable: cannot write %s\n", pszOut);
    return 1;
  }
  return 0;
}

}  // namespace

// The movie pack from a text of lines "content width height frames count unit" ('#' comments):
// each movie's frame lasts count / unit seconds.
int WriteMoviePack(const char* pszText, const char* pszOut) {
  std::ifstream in(pszText);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszText);
    return 1;
  }
  std::vector<moviekit::PackMovie> movies;
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    if (const size_t c = line.find('#'); c != std::string::npos) line.erase(c);
    std::istringstream words(line);
    moviekit::PackMovie m;
    if (!(words >> m.uContentId)) continue;
    if (!(words >> m.uWidth >> m.uHeight >> m.uFrames >> m.uTimeCount >> m.uTimeUnit)) {
      std::fprintf(stderr, "missiontable: %s:%d: a movie needs six numbers\n", pszText, nLine);
      return 1;
    }
    movies.push_back(m);
  }
  const std::vector<uint8_t> pack = moviekit::BuildPack(movies);
  if (!moviekit::CheckPack(pack.data(), pack.size(), nullptr)) {
    std::fprintf(stderr, "missiontable: %s: the movies do not make a valid pack\n", pszText);
    return 1;
  }
  std::ofstream out(pszOut, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  return out ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--movies") == 0) return WriteMoviePack(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--aircraft") == 0) return WriteAircraftTable(argv[2], argv[3]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--tree") == 0)
    return WriteMissionTree(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (argc == 3 && std::strcmp(argv[1], "--flight") == 0) return WriteDefaultFlightBlob(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--hud") == 0) return WriteHudLayout(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "--hud") == 0) return WriteHudLayout(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "--radio") == 0) return WriteRadioData(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "--tuning") == 0) return WriteArmsTuning(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--cockpit") == 0) return WriteCockpitPass(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "--paths") == 0) return WriteFlightPaths(argv[2], argv[3], argv[4]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--models") == 0)
    return demomodels::WriteModelSet(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (argc == 4 && std::strcmp(argv[1], "--aircraft-model") == 0)
    return demomodels::WriteAircraftModel(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--ui") == 0) return demoui::WriteMenuUiData(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--loading") == 0) return demoui::WriteLoadingData(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: missiontable [--aircraft|--tree] <table.txt> <out> | --flight <out>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", argv[1]);
    return 1;
  }
  // Word offsets of the single-value keys.
  const struct {
    const char* pszKey;
    uint32_t uOffset;
  } kFields[] = {{"flags", 0x24}, {"category", 0x28}, {"package", 0x2C}, {"phase_bound", 0x34},
                 {"group", 0x40}, {"default_aircraft", 0x4C}, {"number", 0x5C},   {"map", 0x60},     {"hangar", 0x6C},
                 {"cutscene1", 0x70}, {"cutscene2", 0x74}, {"cutscene3", 0x88}, {"next", 0x64},
                 {"sound", 0x58}, {"play_type", 0x3C}};
  std::vector<Mission> missions;
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::string key;
    std::vector<uint32_t> values;
    const int nRead = ReadKeyedLine(line, nLine, &key, &values);
    if (nRead < 0) return 1;
    if (nRead == 0) continue;
    if (key == "mission") {
      if (values.size() != 1) {
        std::fprintf(stderr, "missiontable: line %d: want 'mission <id>'\n", nLine);
        return 1;
      }
      missions.emplace_back();
      missions.back().auWord[0x20 / 4] = values[0];
      continue;
    }
    if (missions.empty()) {
      std::fprintf(stderr, "missiontable: line %d: '%s' before any mission\n", nLine, key.c_str());
      return 1;
    }
    Mission& m = missions.back();
    bool bKnown = false;
    for (const auto& f : kFields) {
      if (key != f.pszKey) continue;
      bKnown = values.size() == 1;
      if (bKnown) m.auWord[f.uOffset / 4] = values[0];
    }
    if (key == "map_dpl" && values.size() == 2) {
      m.auWord[0x30 / 4] = values[0];
      m.auWord[0x78 / 4] = values[1];
      bKnown = true;
    } else if (key == "columns" && !values.empty() && values.size() <= kMaxColumns) {
      m.columns = values;
      bKnown = true;
    } else if (key == "last" && values.empty()) {
      m.bLast = true;
      bKnown = true;
    }
    if (!bKnown) {
      std::fprintf(stderr, "missiontable: line %d: bad line '%s'\n", nLine, line.c_str());
      return 1;
    }
  }
  size_t nSize = kHeaderSize + missions.size() * kRecordSize;
  for (const Mission& m : missions) nSize += m.columns.size() * 4;
  std::vector<uint8_t> out(nSize, 0);
  Put(out, 8, static_cast<uint32_t>(missions.size()));
  size_t nTable = kHeaderSize + missions.size() * kRecordSize;
  for (size_t i = 0; i < missions.size(); ++i) {
    Mission& m = missions[i];
    if (!m.columns.empty()) m.auWord[0x38 / 4] = static_cast<uint32_t>(nTable);
    if (m.bLast) m.auWord[0x24 / 4] |= kLastMissionFlag;
    const size_t r = kHeaderSize + i * kRecordSize;
    for (size_t w = 0; w < kRecordSize / 4; ++w) Put(out, r + 4 * w, m.auWord[w]);
    for (uint32_t v : m.columns) {
      Put(out, nTable, v);
      nTable += 4;
    }
  }
  std::ofstream file(argv[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "missiontable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
