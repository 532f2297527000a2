// Builds Qxd20 model blocks as loaded (offsets from the block's start) for the model tests and
// the fuzz seeds: header, mesh table, items, groups, then each material with its texture
// references, its parameter chain and the chain's names.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frontend/Qxd20Records.h"

namespace qxd20test {

// One record of a material's parameter chain. The number of values is stored in a single byte.
struct Param {
  std::string name;  // "" = none
  std::vector<float> values;  // 4 or 16
};
// The default material has no textures and one unnamed parameter of four zeros, so its chain is
// not empty.
struct Material {
  uint32_t nShaderId = 0x10000010;
  uint16_t nFlags = 0;
  std::vector<uint32_t> textures;
  std::vector<Param> params{{"", {0, 0, 0, 0}}};
};
// The defaults make the smallest complete model: one material, mesh, item and group, each pointing
// at index 0. Build does not check meshMaterial, so each entry must be a valid index into
// materials.
struct Model {
  std::vector<Material> materials{Material{}};
  std::vector<uint32_t> meshMaterial{0};  // material index of each mesh
  std::vector<uint32_t> meshSelector{};   // flag-mask selector of each mesh (0 when missing)
  std::vector<uint16_t> itemMesh{0};
  std::vector<uint16_t> groupFirstItem{0};
};

// materialAt[i] is the byte offset of material i within bytes, so a test can find a record again.
struct Built {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> materialAt;
};

// Both writers overwrite bytes that must already exist, so the vector has to be resized first. The
// copy works at unaligned offsets.
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
inline size_t Pad4(size_t n) { return (n + 3) & ~size_t{3}; }

// Lays the block out in one pass over the materials and fills in the mesh table last, since a mesh
// row needs its material's offset.
inline Built Build(const Model& m) {
  using namespace QX::Model;
  Built out;
  std::vector<uint8_t>& b = out.bytes;
  const size_t nMesh = m.meshMaterial.size(), nItem = m.itemMesh.size(), nGroup = m.groupFirstItem.size();
  const size_t nMeshTable = sizeof(Qxd20ModelHeader);
  const size_t nItemTable = nMeshTable + nMesh * 16;
  const size_t nGroupTable = nItemTable + nItem * 16;
  b.assign(nGroupTable + nGroup * 8, 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put16(b, 4, static_cast<uint16_t>(nMesh));
  Put16(b, 6, static_cast<uint16_t>(nItem));
  Put16(b, 8, static_cast<uint16_t>(nGroup));
  Put32(b, 12, static_cast<uint32_t>(nMeshTable));
  Put32(b, 16, static_cast<uint32_t>(nItemTable));
  Put32(b, 20, static_cast<uint32_t>(nGroupTable));
  for (size_t i = 0; i < nItem; ++i) Put16(b, nItemTable + i * 16 + 2, m.itemMesh[i]);
  for (size_t i = 0; i < nGroup; ++i) Put16(b, nGroupTable + i * 8 + 2, m.groupFirstItem[i]);
  for (const Material& mat : m.materials) {
    const size_t at = b.size();
    out.materialAt.push_back(static_cast<uint32_t>(at));
    b.resize(at + 32 + mat.textures.size() * 24, 0);
    Put32(b, at, mat.nShaderId);
    Put16(b, at + 8, mat.nFlags);
    Put16(b, at + 10, static_cast<uint16_t>(mat.textures.size()));
    for (size_t t = 0; t < mat.textures.size(); ++t) Put32(b, at + 32 + t * 24, mat.textures[t]);
    std::vector<size_t> recs;
    for (const Param& p : mat.params) {
      // Records are remembered by offset, because growing the vector can move its storage.
      const size_t r = b.size();
      recs.push_back(r);
      b.resize(r + 16 + p.values.size() * 4, 0);
      b[r + 9] = static_cast<uint8_t>(p.values.size());
      std::memcpy(b.data() + r + 16, p.values.data(), p.values.size() * 4);
    }
    for (size_t k = 0; k < recs.size(); ++k) {
      // The link is relative to the record itself: with 4 values it is 16 + 4 * 4 = 32. The last
      // record keeps 0, which ends the chain.
      if (k + 1 < recs.size()) Put32(b, recs[k], static_cast<uint32_t>(recs[k + 1] - recs[k]));
      const std::string& name = mat.params[k].name;
      if (name.empty()) continue;
      const size_t n = b.size();
      b.resize(Pad4(n + name.size() + 1), 0);
      std::memcpy(b.data() + n, name.c_str(), name.size() + 1);
      // Unlike the link, the name offset counts from the start of the block. An unnamed parameter
      // keeps 0.
      Put32(b, recs[k] + 4, static_cast<uint32_t>(n));
    }
  }
  // Meshes may share a material, in which case their rows hold the same offset.
  for (size_t i = 0; i < nMesh; ++i) {
    Put32(b, nMeshTable + i * 16, out.materialAt[m.meshMaterial[i]]);
    Put32(b, nMeshTable + i * 16 + 12, i < m.meshSelector.size() ? m.meshSelector[i] : 0);
  }
  return out;
}

}  // namespace qxd20test
