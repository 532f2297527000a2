// A mission's flight paths from their text form: lines
//   group <name> <id>
//   path <name> <id> <kind> <flags> <tube width> <ground clearance> [<anchor unit>]
//   key <time> <x> <y> <z>
// ('#' starts a comment line; times in seconds from the path's start, ascending, positions in
// metres). A group's id of 0 is its name's hash, as a path's of 0; a unit's move order names a
// group and a path by 16-bit ids, so the paths the units fly take small ones. Kind 1 marks a
// group whose paths form an ASM course. A path takes the keys below it (at least two): each
// key's velocity is its neighbours' difference over their time (one-sided at the ends), its
// rotation the direction of that velocity (no roll). The descriptor stream (version 4, the
// mission package's item 8) and the key block (item 9) are written to two files.
#include "FlightPaths.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Rotation.h"
#include "game/flight/path/FlightPath.h"

namespace {

struct Key {
  float t = 0, x = 0, y = 0, z = 0;
};
struct Path {
  std::string name;
  int32_t nId = 0, nKind = 0, nAnchor = -1;
  uint32_t uFlags = 0;
  float fWidth = 0, fClearance = 0;
  std::vector<Key> keys;
};
struct Group {
  std::string name;
  int32_t nId = 0;
  std::vector<Path> paths;
};

constexpr size_t kMaxName = 31;  // the names' 32-byte fields keep a NUL
constexpr size_t kMaxKeys = 4096;

int32_t IdOf(int32_t nId, const std::string& name) {
  return nId != 0 ? nId : static_cast<int32_t>(CalcCrc32N(name.c_str(), static_cast<uint32_t>(name.size())));
}

void S32(std::vector<uint8_t>& v, int32_t n) {
  uint8_t b[4];
  std::memcpy(b, &n, 4);
  v.insert(v.end(), b, b + 4);
}
void Name(std::vector<uint8_t>& v, const std::string& s) {
  S32(v, static_cast<int32_t>(s.size()));
  v.insert(v.end(), s.begin(), s.end());
}

SFlightPathKey KeyRecord(const std::vector<Key>& keys, size_t i) {
  const size_t a = i > 0 ? i - 1 : i, b = i + 1 < keys.size() ? i + 1 : i;
  const float dt = keys[b].t - keys[a].t;
  const zylib::Vector4 v = {(keys[b].x - keys[a].x) / dt, (keys[b].y - keys[a].y) / dt, (keys[b].z - keys[a].z) / dt,
                            0.0f};
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, v);
  SFlightPathKey k;
  std::memset(static_cast<void*>(&k), 0, sizeof(k));
  k.vPosition = {keys[i].x, keys[i].y, keys[i].z, 1.0f};
  k.vRotation = {e.pitch, e.yaw, 0.0f, 0.0f};
  k.vVelocity = v;
  k.fTime = keys[i].t;
  return k;
}

bool Finite(float f) { return std::isfinite(f); }

}  // namespace

int WriteFlightPaths(const char* pszIn, const char* pszDescriptor, const char* pszKeys) {
  std::ifstream in(pszIn);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszIn);
    return 1;
  }
  std::vector<Group> groups;
  size_t nKeys = 0;
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "group") {
      Group g;
      if (!(words >> g.name >> g.nId) || g.name.size() > kMaxName) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'group <name> <id>' (names of at most %zu bytes)\n",
                     pszIn, nLine, kMaxName);
        return 1;
      }
      groups.push_back(g);
      continue;
    }
    if (key == "path") {
      Path p;
      if (groups.empty() ||
          !(words >> p.name >> p.nId >> p.nKind >> p.uFlags >> p.fWidth >> p.fClearance) ||
          p.name.size() > kMaxName || !(p.fWidth >= 0 && p.fWidth <= 2550) || !Finite(p.fClearance)) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'path <name> <id> <kind> <flags> <tube width 0-2550> <ground "
                     "clearance> [<anchor unit>]' after a group\n",
                     pszIn, nLine);
        return 1;
      }
      if (!(words >> p.nAnchor)) p.nAnchor = -1;
      groups.back().paths.push_back(p);
      continue;
    }
    Key k;
    Path* pPath = groups.empty() || groups.back().paths.empty() ? nullptr : &groups.back().paths.back();
    if (key != "key" || !pPath || !(words >> k.t >> k.x >> k.y >> k.z) || !Finite(k.t + k.x + k.y + k.z) ||
        (!pPath->keys.empty() && !(k.t > pPath->keys.back().t)) || nKeys >= kMaxKeys) {
      std::fprintf(stderr,
                   "missiontable: %s line %d: want 'key <time> <x> <y> <z>' after a path, times ascending (at most "
                   "%zu keys)\n",
                   pszIn, nLine, kMaxKeys);
      return 1;
    }
    pPath->keys.push_back(k);
    ++nKeys;
  }
  std::vector<uint8_t> desc, keys;
  S32(desc, 4);
  S32(desc, static_cast<int32_t>(groups.size()));
  for (const Group& g : groups) {
    Name(desc, g.name);
    S32(desc, IdOf(g.nId, g.name));
    S32(desc, static_cast<int32_t>(g.paths.size()));
    for (const Path& p : g.paths) {
      if (p.keys.size() < 2) {
        std::fprintf(stderr, "missiontable: %s: path %s has fewer than two keys\n", pszIn, p.name.c_str());
        return 1;
      }
      Name(desc, p.name);
      S32(desc, IdOf(p.nId, p.name));
      S32(desc, p.nKind);
      S32(desc, static_cast<int32_t>(p.uFlags));
      desc.push_back(static_cast<uint8_t>(std::lround(p.fWidth / 10.0f)));  // in tens of metres
      desc.push_back(0);
      desc.push_back(0);
      desc.push_back(0);
      S32(desc, 0);       // DFM blend level
      S32(desc, 0xFFFF);  // every phase
      S32(desc, 0);
      S32(desc, -1);  // further value
      S32(desc, p.nAnchor);
      Name(desc, "");  // no link group
      S32(desc, 0);
      Name(desc, "");  // no link path
      S32(desc, 0);
      S32(desc, static_cast<int32_t>(std::lround(p.fClearance)));
      for (int i = 0; i < 7; ++i) S32(desc, 0);
      S32(desc, static_cast<int32_t>(p.keys.size()));
      S32(desc, static_cast<int32_t>(keys.size()));
      for (size_t i = 0; i < p.keys.size(); ++i) {
        const SFlightPathKey k = KeyRecord(p.keys, i);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&k);
        keys.insert(keys.end(), b, b + sizeof(k));
      }
    }
  }
  std::ofstream d(pszDescriptor, std::ios::binary), k(pszKeys, std::ios::binary);
  d.write(reinterpret_cast<const char*>(desc.data()), static_cast<std::streamsize>(desc.size()));
  k.write(reinterpret_cast<const char*>(keys.data()), static_cast<std::streamsize>(keys.size()));
  if (!d || !k) {
    std::fprintf(stderr, "missiontable: cannot write %s or %s\n", pszDescriptor, pszKeys);
    return 1;
  }
  return 0;
}
