// Builders of keys and of the path descriptor stream (items 8 and 9) for the path tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "game/flight/path/FlightPath.h"

namespace pathtest {

// Clearing the whole record first gives fields without a parameter, such as fScalar, a known zero.
// The w of p and v is ignored and set to 1 for a point and 0 for a vector, while r is copied
// whole.
inline SFlightPathKey Key(float t, zylib::Vector4 p, zylib::Vector4 v, zylib::Vector4 r = {0, 0, 0, 0}) {
  SFlightPathKey k;
  std::memset(static_cast<void*>(&k), 0, sizeof(k));
  k.vPosition = {p.x, p.y, p.z, 1.0f};
  k.vRotation = r;
  k.vVelocity = {v.x, v.y, v.z, 0.0f};
  k.fTime = t;
  return k;
}

// Keys every second along +z at speed v from z0.
inline std::vector<SFlightPathKey> Straight(int n, float v, float z0 = 0.0f, float x = 0.0f) {
  // The spacing equals speed times one second, so positions and velocities agree and motion is
  // uniform. Straight(3, 100, 1000) gives z = 1000, 1100 and 1200.
  std::vector<SFlightPathKey> keys;
  for (int i = 0; i < n; ++i)
    keys.push_back(Key(static_cast<float>(i), {x, 100.0f, z0 + v * static_cast<float>(i), 1.0f}, {0.0f, 0.0f, v, 0.0f}));
  return keys;
}

inline int32_t Hash(const std::string& s) { return static_cast<int32_t>(CalcCrc32N(s.c_str(), 128)); }

// keyOffset counts bytes into the separate key block, not keys, and is the value AppendKeys
// returns.
struct PathSpec {
  std::string name;
  int32_t kind = 0;
  uint32_t flags = 0;
  uint32_t phaseMask = 0xFFFF;
  int32_t anchorUnit = -1;
  std::string linkGroup, linkPath;
  int32_t keyCount = 0;
  int32_t keyOffset = 0;
};
struct GroupSpec {
  std::string name;
  int32_t id = 0;  // 0: the name hash
  std::vector<PathSpec> paths;
};

// Values are appended in the host's byte order with no padding, so a field after a name can start
// at any offset.
class Writer {
public:
  std::vector<uint8_t> bytes;
  void S32(int32_t v) { Raw(&v, 4); }
  void U8(uint8_t v) { bytes.push_back(v); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  // The length goes first and no terminator follows, so an empty name takes just four bytes.
  void Name(const std::string& s) {
    S32(static_cast<int32_t>(s.size()));
    Raw(s.data(), s.size());
  }
};

// The order of the writes is the stream format, and one missing or extra field shifts everything
// after it. Only key counts and offsets are written here; the keys travel in their own block.
inline std::vector<uint8_t> Descriptor(const std::vector<GroupSpec>& groups, int32_t version = 4) {
  Writer w;
  w.S32(version);
  w.S32(static_cast<int32_t>(groups.size()));
  for (const GroupSpec& g : groups) {
    w.Name(g.name);
    w.S32(g.id ? g.id : Hash(g.name));
    w.S32(static_cast<int32_t>(g.paths.size()));
    for (const PathSpec& p : g.paths) {
      w.Name(p.name);
      w.S32(Hash(p.name));
      w.S32(p.kind);
      w.S32(static_cast<int32_t>(p.flags));
      w.U8(20);  // tube width 200
      w.U8(3);
      w.U8(4);
      w.U8(0);
      w.S32(2);  // DFM blend level
      w.S32(static_cast<int32_t>(p.phaseMask));
      w.S32(0);
      w.S32(7);  // further value
      w.S32(p.anchorUnit);
      w.Name(p.linkGroup);
      w.S32(p.linkGroup.empty() ? 0 : Hash(p.linkGroup));
      w.Name(p.linkPath);
      w.S32(p.linkPath.empty() ? 0 : Hash(p.linkPath));
      w.S32(30);  // ground clearance
      // These seven words hold their places so that the key count and offset land where they
      // belong.
      for (int i = 0; i < 7; ++i) w.S32(0);
      w.S32(p.keyCount);
      w.S32(p.keyOffset);
    }
  }
  return w.bytes;
}

// Appends keys to a key block; returns their offset.
inline int32_t AppendKeys(std::vector<SFlightPathKey>* pBlock, const std::vector<SFlightPathKey>& keys) {
  // Taken before the insert, so it marks the first new key: 0 for an empty block, 128 once two
  // keys are in it.
  const int32_t at = static_cast<int32_t>(pBlock->size() * sizeof(SFlightPathKey));
  pBlock->insert(pBlock->end(), keys.begin(), keys.end());
  return at;
}

}  // namespace pathtest
