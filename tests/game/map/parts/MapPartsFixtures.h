// Map-part items, part lists and "MPR " blocks built in memory, and a held package over them.
#pragma once
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/parts/MapPartData.h"

namespace partstest {

// Describes a map part as a small struct and turns it into the bytes the loader expects: header,
// instances and separate vertex arrays, then colours and extra data as the flags ask. The items
// are nested into packages, which a holder writes out and feeds back through the resource loader.
// The expected contents of the vertex, colour and extra buffers come from the same patterns, so a
// test can compare a filled buffer byte for byte. The collision tree block is built apart from the
// items and names parts and instances by index. The byte writers don't grow or check the buffer,
// so it must have its full size first.
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline void PutF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline float GetF(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// The defaults give a small loadable part: three vertices, one instance at the origin, class 0 by
// its distance code, and no colour array. An instance is x, y, z and a yaw in radians. Item
// derives its arrays from these fields, so changing the flags also changes which arrays are
// appended.
struct Part {
  uint32_t uFlags = MapPartData::kFlagNoColours;
  uint32_t uVertices = 3;
  std::vector<std::array<float, 4>> instances = {{0, 0, 0, 0}};
  uint8_t uDistanceCode = 10;
  uint8_t uCategory = 1;
  uint8_t uCollisionFlags = 0;
  uint8_t uLighting = 0;
  uint8_t uAlphaOverride = 0;
  uint16_t uCull = 1;
  uint32_t auTexture[3] = {0x100, 0x101, 0x102};
  float afCentre[3] = {0, 0, 0};
  float fRadius = 1.0f;
  // Vertex i: (i, y(i), 2i); the default y is i / 10.
  float (*pfnY)(uint32_t) = nullptr;
};

// Fields not written here stay zero. The counts at 120 and 128 come from the part itself, so a
// test that wants a header at odds with its arrays must patch or cut the bytes afterwards.
inline std::vector<uint8_t> Header(const Part& p) {
  std::vector<uint8_t> h(MapPartData::kHeaderBytes, 0);
  PutU32(h, 8, p.uFlags);
  PutU16(h, 26, p.uCull);
  for (int k = 0; k < 3; ++k) {
    // The texture slots are 24 bytes apart: the ids land at 40, 64 and 88 and the marker words at
    // 60, 84 and 108, so the last slot ends at 112, where the single-byte fields begin.
    PutU32(h, 40 + 24 * k, p.auTexture[k]);
    PutU32(h, 40 + 24 * k + 20, 0x55);
  }
  h[112] = p.uDistanceCode;
  h[113] = p.uCategory;
  h[114] = p.uCollisionFlags;
  h[115] = p.uLighting;
  h[116] = p.uAlphaOverride;
  PutU32(h, 120, p.uVertices);
  PutU32(h, 128, static_cast<uint32_t>(p.instances.size()));
  for (int k = 0; k < 3; ++k) PutF(h, 132 + 4 * k, p.afCentre[k]);
  PutF(h, 144, p.fRadius);
  return h;
}

// Sixteen bytes per instance with no padding, in the order of the array; buffers are compared
// directly with this.
inline std::vector<uint8_t> Instances(const Part& p) {
  std::vector<uint8_t> b(16 * p.instances.size());
  for (size_t i = 0; i < p.instances.size(); ++i)
    for (int k = 0; k < 4; ++k) PutF(b, 16 * i + 4 * k, p.instances[i][k]);
  return b;
}

// Item and PackedVertices both take the height from here, so a custom height function changes
// input and expectation together.
inline float Y(const Part& p, uint32_t i) { return p.pfnY ? p.pfnY(i) : static_cast<float>(i) / 10.0f; }

// The 32-byte vertices the buffer should hold for the part.
inline std::vector<uint8_t> PackedVertices(const Part& p) {
  std::vector<uint8_t> b(32 * static_cast<size_t>(p.uVertices));
  for (uint32_t i = 0; i < p.uVertices; ++i) {
    PutF(b, 32 * i, static_cast<float>(i));
    PutF(b, 32 * i + 4, Y(p, i));
    PutF(b, 32 * i + 8, 2.0f * static_cast<float>(i));
    // The two words that lie side by side in the item are split in the buffer, to bytes 12 and 28,
    // with the group of three words between them at 16 to 27.
    PutU32(b, 32 * i + 12, 0xA0000000u + i);
    // The step of 16 per vertex leaves room for the word index, so a swapped vertex or word shows:
    // vertex 1, word 2 holds 0xB0000012.
    for (uint32_t k = 0; k < 3; ++k) PutU32(b, 32 * i + 16 + 4 * k, 0xB0000000u + 16 * i + k);
    PutU32(b, 32 * i + 28, 0xA1000000u + i);
  }
  return b;
}

// Four bytes for each vertex of each instance, so 6 vertices and 2 instances give 48 bytes. The
// pattern starts 1, 8, 15 and repeats only after 256 bytes, which makes a small shift visible.
inline std::vector<uint8_t> Colours(const Part& p) {
  std::vector<uint8_t> b(4 * static_cast<size_t>(p.uVertices) * p.instances.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}
// Eight bytes for each vertex of each instance. It starts 5, 18, 31, unlike the colours, so the
// two arrays can't be taken for each other.
inline std::vector<uint8_t> Extra(const Part& p) {
  std::vector<uint8_t> b(8 * static_cast<size_t>(p.uVertices) * p.instances.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 13 + 5);
  return b;
}

inline std::vector<uint8_t> Item(const Part& p) {
  std::vector<uint8_t> b = Header(p);
  const std::vector<uint8_t> inst = Instances(p);
  b.insert(b.end(), inst.begin(), inst.end());
  const size_t v = p.uVertices;
  const size_t at = b.size();
  // The vertex arrays follow one another instead of being interleaved: 12 bytes of position, 8 of
  // paired words and 12 of triple words per vertex. With 3 vertices they start 0, 36 and 60 bytes
  // after the instances and end at 96.
  b.resize(at + 32 * v);
  for (uint32_t i = 0; i < p.uVertices; ++i) {
    PutF(b, at + 12 * i, static_cast<float>(i));
    PutF(b, at + 12 * i + 4, Y(p, i));
    PutF(b, at + 12 * i + 8, 2.0f * static_cast<float>(i));
    PutU32(b, at + 12 * v + 8 * i, 0xA0000000u + i);
    PutU32(b, at + 12 * v + 8 * i + 4, 0xA1000000u + i);
    for (uint32_t k = 0; k < 3; ++k) PutU32(b, at + 20 * v + 12 * i + 4 * k, 0xB0000000u + 16 * i + k);
  }
  // The two flags work in opposite senses: colours are appended when their bit is clear, extra
  // data when its bit is set. Flags of 0 therefore give colours alone. The colours must come
  // first, since nothing in the item marks where an array starts.
  if (!(p.uFlags & MapPartData::kFlagNoColours)) {
    const std::vector<uint8_t> c = Colours(p);
    b.insert(b.end(), c.begin(), c.end());
  }
  if (p.uFlags & MapPartData::kFlagExtra) {
    const std::vector<uint8_t> e = Extra(p);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

inline ORV::DplBuildItem Data(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem item;
  item.data = std::move(bytes);
  return item;
}
inline ORV::DplBuildItem Package(std::vector<ORV::DplBuildItem> children = {}) {
  ORV::DplBuildItem item;
  item.bPackage = true;
  item.children = std::move(children);
  return item;
}

// A loaded package of the tree.
class Held {
public:
  explicit Held(const ORV::DplBuildItem& root) : m_r(std::make_unique<ORV::COrv7ResourceDpl>()) {
    ORV::DplBuiltPackage built;
    ORV::BuildDplPackage(root, built);
    // Feed runs only once the setup has succeeded, and must return 0 for the package to count as
    // loaded.
    m_bOk = m_r->SetupMemory(&built.header, built.blocks.data()) &&
            m_r->GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
  bool Ok() const { return m_bOk; }
  // A package that failed to load is handed out as null, so a test sees a refused load instead of
  // half-read items.
  CDplPackage* Get() const { return m_bOk ? m_r->GetPackage() : nullptr; }
  CDplPackage* Sub(uint32_t i) const { return Get() ? Get()->GetSubPackage(i) : nullptr; }

private:
  // The package pointers given out belong to this resource, so the holder must outlive whoever
  // uses them.
  std::unique_ptr<ORV::COrv7ResourceDpl> m_r;
  bool m_bOk = false;
};

// A paired part list (layout 0): a model item (any bytes) then the geometry item, per part.
inline ORV::DplBuildItem PairedList(const std::vector<Part>& parts, const std::vector<std::vector<uint8_t>>& models = {}) {
  // Part k takes items 2k and 2k + 1. Where no model is given, four zero bytes fill the place,
  // because leaving the item out would shift the pairs that follow.
  std::vector<ORV::DplBuildItem> items;
  for (size_t k = 0; k < parts.size(); ++k) {
    items.push_back(Data(k < models.size() ? models[k] : std::vector<uint8_t>{0, 0, 0, 0}));
    std::vector<uint8_t> g = Item(parts[k]);
    items.push_back(Data(g));
  }
  return Package(std::move(items));
}

// "MPR " blocks: nodes written by the caller; leaves given as lists of (part, instance) pairs.
struct Mpr {
  int32_t nVersion = 3;
  // Its size sets how many nodes can be written: 0xC000 bytes hold 4096 nodes of 12 bytes, 0x2010
  // bytes hold 513 nodes of 16. The node writers don't check the index.
  std::vector<uint8_t> nodes;  // the node area
  std::vector<std::vector<std::pair<int32_t, int32_t>>> leaves;

  Mpr() : nodes(0xC000, 0) {}
  explicit Mpr(int32_t v) : nVersion(v), nodes(v == 3 ? 0xC000 : 0x2010, 0) {}
  // A version-3 node.
  void Node3(uint32_t i, int16_t first, int16_t second, int16_t axis, uint16_t top, float split) {
    std::memcpy(&nodes[12 * i], &first, 2);
    std::memcpy(&nodes[12 * i + 2], &second, 2);
    std::memcpy(&nodes[12 * i + 4], &axis, 2);
    std::memcpy(&nodes[12 * i + 6], &top, 2);
    std::memcpy(&nodes[12 * i + 8], &split, 4);
  }
  // The version-2 node is 16 bytes with a 32-bit axis and a float top. The split is stored before
  // the top, the reverse of the parameter order.
  void Node2(uint32_t i, int16_t first, int16_t second, int32_t axis, float top, float split) {
    std::memcpy(&nodes[16 * i], &first, 2);
    std::memcpy(&nodes[16 * i + 2], &second, 2);
    std::memcpy(&nodes[16 * i + 4], &axis, 4);
    std::memcpy(&nodes[16 * i + 8], &split, 4);
    std::memcpy(&nodes[16 * i + 12], &top, 4);
  }
  std::vector<uint8_t> Build() const {
    // The fill value survives just in the 12 bytes after the nodes; the 16 header bytes and the
    // node area are overwritten below.
    std::vector<uint8_t> b(16 + nodes.size() + 12, 0xEE);  // the address words: ignored
    std::memcpy(b.data(), "MPR ", 4);
    std::memcpy(b.data() + 4, nVersion == 3 ? "3000" : "2000", 4);
    PutU32(b, 8, static_cast<uint32_t>(leaves.size()));
    PutU32(b, 12, 0);
    std::memcpy(b.data() + 16, nodes.data(), nodes.size());
    // Starts count pairs, not bytes, and run across the leaves: leaves of 2, 0 and 3 pairs get
    // starts 0, 2, 2 and counts 2, 0, 3.
    uint32_t uAt = 0;
    std::vector<uint8_t> starts, counts, pairs;
    for (const auto& l : leaves) {
      const size_t s = starts.size();
      starts.resize(s + 4);
      counts.resize(s + 4);
      PutU32(starts, s, uAt);
      PutU32(counts, s, static_cast<uint32_t>(l.size()));
      for (const auto& pr : l) {
        const size_t q = pairs.size();
        pairs.resize(q + 8);
        // Negative indices are stored as their two's complement words, so a test can name part -1
        // on purpose.
        PutU32(pairs, q, static_cast<uint32_t>(pr.first));
        PutU32(pairs, q + 4, static_cast<uint32_t>(pr.second));
      }
      uAt += static_cast<uint32_t>(l.size());
    }
    // The order is fixed as starts, counts, pairs. With the leaf count at byte 8, a reader can
    // find each array, so none may be moved or padded.
    b.insert(b.end(), starts.begin(), starts.end());
    b.insert(b.end(), counts.begin(), counts.end());
    b.insert(b.end(), pairs.begin(), pairs.end());
    return b;
  }
};

}  // namespace partstest
