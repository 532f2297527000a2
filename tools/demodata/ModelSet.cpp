// The mission's model set from text: lines
//   model <name> <model-list flags>                   (a model; its index is its place in the file)
//   box <cx> <cy> <cz> <half x> <half y> <half z>     (the box of the model above, metres)
//   effect <group> <definition key> <x> <y> <z>        (an effect point of the model above)
//   mesh <file.obj>                                   (the model's mesh from an OBJ file; without a
//                                                      box line its bounds are the collision box)
//   cockpit <file.obj>                                (after its mesh: the model's cockpit mesh,
//                                                      slot 1 of its actor, from an OBJ file)
//   texture <material> <texture id>                    (the diffuse texture of an OBJ material)
//   textures <list.textures.txt>                       (the model's own texture pack from PNGs)
//   params <flags>                                     (the actor's parameter record of the model
//                                                      above, its flags word: 0x200 no collision
//                                                      shapes, for a mark nothing hits)
//   set_textures <list.textures.txt>                   (before the first model: the set's own
//                                                      texture package from PNGs, whose ids the
//                                                      models' texture lines may name)
// and an effect's point may be "@NAME", a named point of the model's mesh, for <x> <y> <z>
// ('#' starts a comment line). Each model becomes a model package (a folder): 00 its mesh image
// (the box as a strip of its six faces), 01 the node data of its one-node skeleton, 02 its
// collision model (one oriented box part on node 0, the same box), then its texture pack, its
// parameter record and its cockpit mesh where it has them, and last the descriptor table. The
// set's item 00 is its index: row i + 1 names the model package of model i. A model with effect
// points also has an extra package (a folder after the models') whose item 00 is its effect
// attachment block; its row names it. With a texture package folder, the set's texture package (a
// mission's) is written there: its item 00 the pack of the set_textures list with its images
// behind it (no model or texture-set items), or no item without the line. An aircraft package's
// set keeps its texture package as its item 00.
#include "ModelSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FileBytes.h"
#include "assets/AssetFiles.h"
#include "assets/ObjImport.h"
#include "assets/TextureImport.h"


namespace demomodels {

namespace {

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
void PutF(Bytes& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}

float Radius(const Box& b) { return std::sqrt(b.h[0] * b.h[0] + b.h[1] * b.h[1] + b.h[2] * b.h[2]); }

constexpr uint32_t kShaderId = 0x10000010u;
// The material's diffuse texture: the common texture pack's grey texture (common_textures.qtxr.txt).
constexpr uint32_t kTextureId = 0x20000100u;
constexpr uint32_t kSkeletonMagic = 0x00544E4Du;

}  // namespace

Bytes MeshImage(const Model& m) {
  // A vertex: its position part (layout 0: x, y, z, 1 as floats) and its attribute part (code 16:
  // one half-float texture coordinate, 0 0).
  constexpr size_t kVertexBytes = 20;
  // Faces as four-index strips (corner bits: x 1, y 2, z 4) joined by two repeated indices (empty
  // triangles): a drawn strip has no restart index, and each face keeps its winding.
  static const uint16_t kFaces[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                        {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
  std::vector<uint16_t> strip;
  for (int f = 0; f < 6; ++f) {
    if (f) {
      strip.push_back(strip.back());
      strip.push_back(kFaces[f][0]);
    }
    strip.insert(strip.end(), kFaces[f], kFaces[f] + 4);
  }
  // The material (32 bytes) and its one texture reference (24 bytes).
  const size_t nGroup = 48, nSubmesh = 96, nMaterial = 144, nDescriptorEnd = 200;
  const size_t nIndexSize = (strip.size() * 2 + 3) & ~size_t{3}, nVertexSize = 8 * kVertexBytes;
  const size_t nIndex = nDescriptorEnd, nVertex = nIndex + nIndexSize, nNames = nVertex + nVertexSize;
  const std::string names = std::string(1, '\0') + m.name + std::string(1, '\0');
  Bytes b(nNames + names.size(), 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put32(b, 4, static_cast<uint32_t>(b.size()));
  b[8] = 2;  // version 2.0
  Put16(b, 10, 1);  // one group
  Put16(b, 14, 0);  // bones 0 to 0: the skeleton's one node
  Put32(b, 16, static_cast<uint32_t>(nDescriptorEnd - 48));
  Put32(b, 20, static_cast<uint32_t>(nIndexSize));
  Put32(b, 24, static_cast<uint32_t>(nVertexSize));
  const Box& x = m.box;
  for (size_t at : {size_t{32}, nGroup}) {
    for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, x.c[k]);
    PutF(b, at + 12, Radius(x));
  }
  Put32(b, nGroup + 32, 1);  // the model's name
  Put16(b, nGroup + 38, 0x0008);  // on its bone
  Put16(b, nGroup + 42, 1);
  Put32(b, nGroup + 44, static_cast<uint32_t>(nSubmesh));
  Put16(b, nSubmesh + 12, 8);  // vertices
  b[nSubmesh + 14] = 0x00;  // 16-byte positions
  b[nSubmesh + 15] = 16;    // one half-float texture coordinate
  Put32(b, nSubmesh + 16, static_cast<uint32_t>(nMaterial));
  Put16(b, nSubmesh + 32, static_cast<uint32_t>(strip.size()));
  Put16(b, nSubmesh + 34, 0x0002);
  Put32(b, nSubmesh + 44, 0xFFFFFFFFu);  // no skinned output
  Put32(b, nMaterial, kShaderId);
  Put16(b, nMaterial + 10, 1);
  Put32(b, nMaterial + 32, kTextureId);
  std::memcpy(&b[nIndex], strip.data(), strip.size() * 2);
  for (int v = 0; v < 8; ++v) {
    const size_t at = nVertex + kVertexBytes * static_cast<size_t>(v);
    for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, x.c[k] + ((v >> k) & 1 ? x.h[k] : -x.h[k]));
    PutF(b, at + 12, 1.0f);
  }
  std::memcpy(&b[nNames], names.data(), names.size());
  return b;
}

Bytes OneNodeSkeleton() {
  // Header (40 bytes), then the node's key, number, parent and entry.
  Bytes b(68, 0);
  Put32(b, 0, kSkeletonMagic);
  Put32(b, 8, static_cast<uint32_t>(b.size()));
  Put16(b, 12, 1);
  Put32(b, 24, 40);  // keys
  Put32(b, 28, 44);  // node numbers
  Put32(b, 32, 46);  // parents
  Put32(b, 36, 48);  // entries
  Put32(b, 40, 1);
  Put16(b, 44, 1);
  Put16(b, 46, 0xFFFF);  // the root
  return b;
}

Bytes CollisionBox(const Box& x) {
  // Header (68 bytes, padded to 80), the part table, then the part: its box at +32 and the
  // oriented box (centre, axes, half extents) at +64.
  const size_t nTable = 80, nPart = 96;
  Bytes b(nPart + 160, 0);
  std::memcpy(b.data(), "COLF", 4);
  Put16(b, 16, 1);  // parts
  Put16(b, 18, 1);  // matrices
  Put32(b, 20, static_cast<uint32_t>(nTable));
  Put32(b, 24, static_cast<uint32_t>(b.size()));
  b[36] = 0x01;  // a single box
  PutF(b, 40, 1.0f);
  Put32(b, nTable, static_cast<uint32_t>(nPart));
  Put32(b, nPart, 32);
  b[nPart + 29] = 0x01 | 0x04 | 0x10;  // box query, oriented box
  int nLargest = 0;
  for (int k = 1; k < 3; ++k)
    if (x.h[k] > x.h[nLargest]) nLargest = k;
  b[nPart + 30] = static_cast<uint8_t>(nLargest);
  const size_t nBox = nPart + 32, nObb = nPart + 64;
  for (int k = 0; k < 3; ++k) {
    PutF(b, nBox + 4 * k, x.c[k]);
    PutF(b, nBox + 16 + 4 * k, x.h[k]);
    PutF(b, nObb + 4 * k, x.c[k]);
    PutF(b, nObb + 16 + 16 * k + 4 * k, 1.0f);
    PutF(b, nObb + 64 + 4 * k, x.h[k]);
  }
  PutF(b, nObb + 12, 1.0f);
  return b;
}

Bytes EffectBlock(const std::vector<Effect>& effects) {
  constexpr size_t kHeader = 820, kEntry = 88;
  std::vector<Effect> sorted = effects;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Effect& a, const Effect& b) { return a.nGroup < b.nGroup; });
  Bytes b(kHeader + kEntry * sorted.size(), 0);
  std::memcpy(b.data(), "QME 201", 7);
  for (size_t i = 0; i < sorted.size(); ++i) {
    const size_t g = static_cast<size_t>(sorted[i].nGroup);
    if (i == 0 || sorted[i - 1].nGroup != sorted[i].nGroup) Put32(b, 8 + 8 * g, static_cast<uint32_t>(kEntry * i));
    Put32(b, 12 + 8 * g, static_cast<uint32_t>(Get32(b, 12 + 8 * g) + 1));
    const size_t e = kHeader + kEntry * i;
    Put32(b, e, 1);  // slot 0's bone: the skeleton's one node (key 1)
    Put16(b, e + 32, 0xFFFF);
    Put16(b, e + 34, 0xFFFF);
    Put32(b, e + 52, sorted[i].uKey);
    for (int k = 0; k < 3; ++k) PutF(b, e + 60 + 4 * k, sorted[i].afOffset[k]);
    Put32(b, e + 72, (511u << 22) | (511u << 12) | (511u << 2) | 3u);  // no turn
    Put32(b, e + 84, 0xFFFFFFFFu);
  }
  Put32(b, 808, static_cast<uint32_t>(kEntry * sorted.size()));  // no point data
  return b;
}

Bytes Descriptors(uint32_t uListFlags, bool bTextures, bool bParams, bool bCockpit) {
  // Kind and slot of each item in item order: the mesh (slot 0), skeleton, collision model, then
  // the texture pack, parameter record and cockpit mesh (slot 1) where there are.
  std::vector<std::pair<uint8_t, uint8_t>> kinds = {{1, 0}, {3, 0}, {9, 0}};
  if (bTextures) kinds.push_back({2, 0});
  if (bParams) kinds.push_back({14, 0});
  if (bCockpit) kinds.push_back({1, 1});
  Bytes b(16 + 16 * kinds.size(), 0);
  Put32(b, 4, uListFlags);
  for (size_t i = 0; i < kinds.size(); ++i) {
    b[16 + 16 * i] = kinds[i].first;
    b[17 + 16 * i] = kinds[i].second;
  }
  return b;
}

Bytes ActorParams(uint32_t uFlags) {
  Bytes b(48, 0);
  b[0] = 3;
  Put32(b, 16, uFlags);
  return b;
}

Bytes SetIndex(size_t nModels, const std::vector<uint32_t>* pExtra) {
  if (!pExtra) {
    // Count and row word 0 (4-byte rows of two words: the second package, none, and the first).
    Bytes b(4 * (nModels + 1), 0);
    Put16(b, 0, static_cast<uint32_t>(nModels));
    for (size_t i = 0; i < nModels; ++i) Put16(b, 4 * (i + 1) + 2, static_cast<uint32_t>(i + 1));
    return b;
  }
  // 6-byte rows: the second package (none), the first and the extra package (0: none).
  Bytes b(6 * (nModels + 1), 0);
  Put16(b, 0, static_cast<uint32_t>(nModels));
  Put16(b, 2, 6);
  for (size_t i = 0; i < nModels; ++i) {
    Put16(b, 6 * (i + 1) + 2, static_cast<uint32_t>(i + 1));
    Put16(b, 6 * (i + 1) + 4, i < pExtra->size() ? (*pExtra)[i] : 0);
  }
  return b;
}

bool ReadModels(const char* pszSource, std::vector<Model>* pOut, std::string* pMissionTextures) {
  const std::filesystem::path folder = std::filesystem::path(pszSource).parent_path();
  std::ifstream in(pszSource);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszSource);
    return false;
  }
  std::string text, missionTextures;
  for (int nLine = 1; std::getline(in, text); ++nLine) {
    std::istringstream ss(text);
    std::string key, rest;
    if (!(ss >> key) || key[0] == '#') continue;
    bool bOk = false;
    if (key == "set_textures" && pOut->empty() && missionTextures.empty()) {
      std::string f;
      bOk = static_cast<bool>(ss >> f) && f.find("..") == std::string::npos && f[0] != '/';
      if (bOk) missionTextures = (folder / f).string();
    } else if (key == "model") {
      Model m;
      std::string flags;
      if (ss >> m.name >> flags) {
        char* pEnd = nullptr;
        const unsigned long u = std::strtoul(flags.c_str(), &pEnd, 0);
        bOk = *pEnd == '\0' && u <= 0xFFFFFFFFul && m.name.size() < 64 && pOut->size() < 99;
        m.uListFlags = static_cast<uint32_t>(u);
        m.source = pszSource;
        if (bOk) pOut->push_back(m);
      }
    } else if (key == "params" && !pOut->empty() && !pOut->back().bParams) {
      std::string flags;
      if (ss >> flags) {
        char* pEnd = nullptr;
        const unsigned long u = std::strtoul(flags.c_str(), &pEnd, 0);
        bOk = *pEnd == '\0' && u <= 0xFFFFFFFFul;
        pOut->back().bParams = bOk;
        pOut->back().uParamFlags = static_cast<uint32_t>(u);
      }
    } else if (key == "mesh" && !pOut->empty() && pOut->back().mesh.empty()) {
      std::string f;
      bOk = static_cast<bool>(ss >> f) && f.find("..") == std::string::npos && f[0] != '/';
      if (bOk) pOut->back().mesh = (folder / f).string();
    } else if (key == "cockpit" && !pOut->empty() && !pOut->back().mesh.empty() && pOut->back().cockpit.empty()) {
      std::string f;
      bOk = static_cast<bool>(ss >> f) && f.find("..") == std::string::npos && f[0] != '/';
      if (bOk) pOut->back().cockpit = (folder / f).string();
    } else if (key == "textures" && !pOut->empty() && pOut->back().textures.empty()) {
      std::string f;
      bOk = static_cast<bool>(ss >> f) && f.find("..") == std::string::npos && f[0] != '/';
      if (bOk) pOut->back().textures = (folder / f).string();
    } else if (key == "texture" && !pOut->empty()) {
      std::string mat, id;
      if (ss >> mat >> id) {
        char* pEnd = nullptr;
        const unsigned long u = std::strtoul(id.c_str(), &pEnd, 0);
        bOk = *pEnd == '\0' && u != 0 && u <= 0xFFFFFFFFul && !pOut->back().textureIds.count(mat);
        if (bOk) pOut->back().textureIds[mat] = static_cast<uint32_t>(u);
        if (bOk) pOut->back().textureLines[mat] = nLine;
      }
    } else if (key == "effect" && !pOut->empty()) {
      Effect e;
      std::string k, x;
      if (ss >> e.nGroup >> k >> x) {
        char* pEnd = nullptr;
        const unsigned long u = std::strtoul(k.c_str(), &pEnd, 0);
        e.uKey = static_cast<uint32_t>(u);
        bOk = *pEnd == '\0' && u != 0 && u <= 0xFFFFFFFFul && e.nGroup >= 0 && e.nGroup < 99 &&
              pOut->back().effects.size() < 64;
        if (x[0] == '@') {
          e.point = x.substr(1);
          bOk = bOk && !e.point.empty();
        } else {
          std::istringstream first(x);
          bOk = bOk && static_cast<bool>(first >> e.afOffset[0]) && first.eof() &&
                static_cast<bool>(ss >> e.afOffset[1] >> e.afOffset[2]);
          for (float f : e.afOffset) bOk = bOk && std::isfinite(f) && std::fabs(f) < 10000.0f;
        }
        if (bOk) pOut->back().effects.push_back(e);
      }
    } else if (key == "box" && !pOut->empty()) {
      Box& x = pOut->back().box;
      bOk = static_cast<bool>(ss >> x.c[0] >> x.c[1] >> x.c[2] >> x.h[0] >> x.h[1] >> x.h[2]);
      for (int k = 0; k < 3; ++k)
        bOk = bOk && std::isfinite(x.c[k]) && std::isfinite(x.h[k]) && x.h[k] > 0.0f && x.h[k] < 10000.0f;
    }
    if (!bOk || (ss >> rest && rest[0] != '#')) {
      std::fprintf(stderr,
                   "%s:%d: want 'model <name> <flags>', or after a model 'box <cx> <cy> <cz> <hx> <hy> <hz>' "
                   "(half extents above 0), 'effect <group 0-98> <key> <x> <y> <z>|@<point>', 'mesh <file.obj>', "
                   "after it 'cockpit <file.obj>', "
                   "'texture <material> <id>', 'textures <list>' (files inside this folder) or 'params <flags>', "
                   "or before the first model 'set_textures <list>': %s\n",
                   pszSource, nLine, text.c_str());
      return false;
    }
  }
  for (const Model& m : *pOut) {
    if (m.box.h[0] <= 0.0f && m.mesh.empty()) {
      std::fprintf(stderr, "%s: the model %s has no box and no mesh\n", pszSource, m.name.c_str());
      return false;
    }
  }
  if (pMissionTextures) *pMissionTextures = missionTextures;
  return true;
}

// The texture ids the packs written so far hold: the pack's list and line of each.
using HeldIds = std::map<uint32_t, std::string>;

// The pack of a PNG texture list with its images behind it (one item); its ids go to the held ids
// (an id another list holds is refused) and the list to pTextures. False with a message.
static bool ListPack(const std::string& list, HeldIds* pHeld, std::vector<QtxrTexture>* pTextures, Bytes* pPack,
                     std::string* pError) {
  assets::Bytes text;
  std::vector<int> lines;
  if (!assets::ReadFileBytes(list, 1u << 20, &text, pError) ||
      !assets::ReadTextureList(list, std::string(text.begin(), text.end()), pTextures, pError, &lines))
    return false;
  // Texture ids are global: an id another pack holds would draw that pack's image.
  for (size_t i = 0; i < pTextures->size(); ++i) {
    const std::string here = list + ":" + std::to_string(lines[i]);
    auto [it, bNew] = pHeld->emplace((*pTextures)[i].nId, here);
    if (!bNew && it->second.rfind(list + ":", 0) != 0) {
      char id[16];
      std::snprintf(id, sizeof id, "0x%08X", (*pTextures)[i].nId);
      *pError = here + ": texture id " + id + " is held by another pack too (" + it->second + ")";
      return false;
    }
  }
  Bytes images;
  if (!BuildQtxrPack(*pTextures, pPack, &images)) {
    *pError = list + ": the textures do not make a pack";
    return false;
  }
  pPack->insert(pPack->end(), images.begin(), images.end());
  return true;
}

static std::string Hex(uint32_t u) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08X", u);
  return s;
}

// The model's mesh image (from its OBJ file, or its box) and its texture pack (the pack with its
// images behind it, as one item); the effects' named points resolved. False with a message.
static bool ImportedParts(Model* m, Bytes* pMesh, Bytes* pCockpit, Bytes* pTextures, HeldIds* pHeld,
                          const std::vector<QtxrTexture>& mission) {
  std::string error;
  auto at = [&](const std::string& material) { return m->source + ":" + std::to_string(m->textureLines[material]) + ": "; };
  if (m->mesh.empty()) {
    *pMesh = MeshImage(*m);
    for (const Effect& e : m->effects)
      if (!e.point.empty()) error = m->name + ": the point '" + e.point + "' needs a mesh";
    if (!m->textureIds.empty())
      error = at(m->textureIds.begin()->first) + "the texture line sets nothing: the model " + m->name + " has no mesh";
  } else {
    assets::Bytes text, cockpitText;
    assets::ObjMesh obj, cockpit;
    const bool bCockpit = !m->cockpit.empty();
    if (assets::ReadFileBytes(m->mesh, assets::kMaxObjBytes, &text, &error) &&
        assets::ParseObj(m->mesh, std::string(text.begin(), text.end()), &obj, &error) &&
        assets::WriteMeshImage(obj, m->name, kShaderId, m->textureIds, pMesh, &error) &&
        (!bCockpit || (assets::ReadFileBytes(m->cockpit, assets::kMaxObjBytes, &cockpitText, &error) &&
                       assets::ParseObj(m->cockpit, std::string(cockpitText.begin(), cockpitText.end()), &cockpit,
                                        &error) &&
                       assets::WriteMeshImage(cockpit, m->name, kShaderId, m->textureIds, pCockpit, &error)))) {
      // Without a box line the collision box is the mesh's bounds.
      if (m->box.h[0] <= 0.0f) {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const assets::ObjVertex& v : obj.vertices)
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.afPosition[k]);
            hi[k] = std::max(hi[k], v.afPosition[k]);
          }
        for (int k = 0; k < 3; ++k) {
          m->box.c[k] = (lo[k] + hi[k]) * 0.5f;
          m->box.h[k] = std::max((hi[k] - lo[k]) * 0.5f, 0.01f);
        }
      }
      for (Effect& e : m->effects) {
        if (e.point.empty()) continue;
        auto it = obj.points.find(e.point);
        if (it == obj.points.end()) {
          error = m->mesh + ": no point '" + e.point + "' (a group 'point_" + e.point + "' with one 'p')";
          break;
        }
        for (int k = 0; k < 3; ++k) e.afOffset[k] = it->second[k];
      }
      // A texture line for a material the mesh does not have would set nothing.
      for (const auto& [material, id] : m->textureIds) {
        if (!error.empty()) break;
        bool bFound = false;
        std::string names;
        for (const assets::ObjMesh* pMeshOf : {&obj, &cockpit})
          for (const assets::ObjSubmesh& s : pMeshOf->submeshes) {
            bFound = bFound || s.material == material;
            names += (names.empty() ? "" : ", ") + s.material;
          }
        if (!bFound)
          error = at(material) + "the texture line sets nothing: " + m->mesh + (bCockpit ? " nor " + m->cockpit : "") +
                  (bCockpit ? " have" : " has") + " no material '" + material + "' (" + (bCockpit ? "their" : "its") +
                  " materials: " + names + ")";
      }
    }
  }
  std::vector<QtxrTexture> t;
  if (error.empty() && !m->textures.empty()) ListPack(m->textures, pHeld, &t, pTextures, &error);
  // A texture line naming an id neither its own pack nor the mission's texture package holds
  // would set nothing.
  for (const auto& [material, id] : m->textureIds) {
    if (!error.empty()) break;
    bool bFound = false;
    for (const QtxrTexture& x : t) bFound = bFound || x.nId == id;
    for (const QtxrTexture& x : mission) bFound = bFound || x.nId == id;
    if (!bFound)
      error = at(material) + "the texture line sets nothing: texture id " + Hex(id) + " is not in the model's pack" +
              (m->textures.empty() ? std::string(" (it has none)") : " " + m->textures) +
              (mission.empty() ? std::string() : " nor in the set's texture package");
  }
  if (!error.empty()) {
    std::fprintf(stderr, "missiontable: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Writes model m's package (mesh, skeleton, collision, its texture pack when it has one, the
// descriptor table last) into the folder at.
static bool WriteModelPackage(Model* m, uint32_t uFlags, const std::filesystem::path& at, HeldIds* pHeld,
                              bool* pRefused, const std::vector<QtxrTexture>& mission = {}) {
  Bytes mesh, cockpit, textures;
  if (!ImportedParts(m, &mesh, &cockpit, &textures, pHeld, mission)) return *pRefused = true, false;
  const bool bTextures = !m->textures.empty(), bCockpit = !m->cockpit.empty();
  const auto item = [](int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
  const int nParams = bTextures ? 4 : 3;
  const int nCockpit = nParams + (m->bParams ? 1 : 0);
  return demodata::WriteFileBytes(at / "00", mesh) && demodata::WriteFileBytes(at / "01", OneNodeSkeleton()) &&
         demodata::WriteFileBytes(at / "02", CollisionBox(m->box)) &&
         (!bTextures || demodata::WriteFileBytes(at / "03", textures)) &&
         (!m->bParams || demodata::WriteFileBytes(at / item(nParams), ActorParams(m->uParamFlags))) &&
         (!bCockpit || demodata::WriteFileBytes(at / item(nCockpit), cockpit)) &&
         demodata::WriteFileBytes(at / item(nCockpit + (bCockpit ? 1 : 0)),
                                  Descriptors(uFlags, bTextures, m->bParams, bCockpit));
}

// A folder tree written whole or not at all: filled under a temporary name beside the target,
// then put in the old tree's place.
class WholeTree {
public:
  explicit WholeTree(const char* pszOut)
      : m_root(pszOut), m_temp(std::string(pszOut) + ".part") {
    std::error_code ec;
    std::filesystem::remove_all(m_temp, ec);
  }
  ~WholeTree() {
    std::error_code ec;
    if (!m_bDone) std::filesystem::remove_all(m_temp, ec);
  }
  const std::filesystem::path& Temp() const { return m_temp; }
  bool Commit() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    std::filesystem::rename(m_temp, m_root, ec);
    m_bDone = !ec;
    return m_bDone;
  }

private:
  std::filesystem::path m_root, m_temp;
  bool m_bDone = false;
};

// The set's texture package from its set_textures list (none: no pack); its ids go to the held ids
// and to pIds. False with a message.
static bool SetTexturePack(const std::string& list, HeldIds* pHeld, std::vector<QtxrTexture>* pIds, Bytes* pPack) {
  if (list.empty()) return true;
  std::string error;
  if (ListPack(list, pHeld, pIds, pPack, &error)) return true;
  std::fprintf(stderr, "missiontable: %s\n", error.c_str());
  return false;
}

int WriteAircraftModel(const char* pszSource, const char* pszOut) {
  std::vector<Model> models;
  std::string setTextures;
  if (!ReadModels(pszSource, &models, &setTextures)) return 1;
  if (models.size() != 1) {
    std::fprintf(stderr, "%s: an aircraft package holds one model (this has %zu)\n", pszSource, models.size());
    return 1;
  }
  Model& m = models[0];
  std::error_code ec;
  WholeTree tree(pszOut);
  const std::filesystem::path& root = tree.Temp();
  std::filesystem::create_directories(root / "00", ec);
  const bool bExtra = !m.effects.empty();
  HeldIds held;
  std::vector<QtxrTexture> setIds;
  Bytes setPack;
  if (!SetTexturePack(setTextures, &held, &setIds, &setPack)) return 1;
  bool bRefused = false;
  bool bOk = !ec && (setPack.empty() || demodata::WriteFileBytes(root / "00" / "00", setPack)) &&
             WriteModelPackage(&m, m.uListFlags | (bExtra ? 0x100u : 0u), root / "01", &held, &bRefused, setIds);
  if (bOk && bExtra) bOk = demodata::WriteFileBytes(root / "02" / "00", EffectBlock(m.effects));
  if (bRefused) return 1;
  if (!bOk || !tree.Commit()) {
    std::fprintf(stderr, "missiontable: cannot write the aircraft model under %s\n", pszOut);
    return 1;
  }
  return 0;
}

int WriteModelSet(const char* pszSource, const char* pszOut, const char* pszTexturesOut) {
  std::vector<Model> models;
  std::string missionTextures;
  if (!ReadModels(pszSource, &models, &missionTextures)) return 1;
  if (!missionTextures.empty() && !pszTexturesOut) {
    std::fprintf(stderr, "missiontable: %s names the set's textures (%s): give the texture package's folder\n",
                 pszSource, missionTextures.c_str());
    return 1;
  }
  HeldIds held;
  std::vector<QtxrTexture> mission;
  Bytes missionPack;
  if (!SetTexturePack(missionTextures, &held, &mission, &missionPack)) return 1;
  WholeTree tree(pszOut);
  const std::filesystem::path& root = tree.Temp();
  // Extra packages follow the models' packages, one for each model with effect points.
  std::vector<uint32_t> extra(models.size(), 0);
  uint32_t nNext = static_cast<uint32_t>(models.size()) + 1;
  for (size_t i = 0; i < models.size(); ++i)
    if (!models[i].effects.empty()) extra[i] = nNext++;
  const bool bExtra = nNext > models.size() + 1;
  bool bOk = demodata::WriteFileBytes(root / "00", SetIndex(models.size(), bExtra ? &extra : nullptr));
  bool bRefused = false;
  for (size_t i = 0; bOk && i < models.size(); ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "%02zu", i + 1);
    const std::filesystem::path at = root / name;
    const uint32_t uFlags = models[i].uListFlags | (extra[i] ? 0x100u : 0u);
    bOk = WriteModelPackage(&models[i], uFlags, at, &held, &bRefused, mission);
    if (bOk && extra[i]) {
      std::snprintf(name, sizeof name, "%02u", extra[i]);
      bOk = demodata::WriteFileBytes(root / name / "00", EffectBlock(models[i].effects));
    }
  }
  if (bRefused) return 1;
  if (!bOk || !tree.Commit()) {
    std::fprintf(stderr, "missiontable: cannot write the model set under %s\n", pszOut);
    return 1;
  }
  if (pszTexturesOut) {
    WholeTree textures(pszTexturesOut);
    std::error_code ec;
    std::filesystem::create_directories(textures.Temp(), ec);
    if (ec || (!missionPack.empty() && !demodata::WriteFileBytes(textures.Temp() / "00", missionPack)) ||
        !textures.Commit()) {
      std::fprintf(stderr, "missiontable: cannot write the mission's texture package under %s\n", pszTexturesOut);
      return 1;
    }
  }
  return 0;
}

}  // namespace demomodels
