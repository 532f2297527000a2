#include "ObjImport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_map>

namespace assets {

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF(Bytes& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
float GetF(const Bytes& b, size_t at) {
  const uint32_t v = Get32(b, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// IEEE half from float (round to nearest, normals only: unit normals need no more).
uint16_t Half(float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  const uint32_t s = (x >> 16) & 0x8000u;
  const int32_t e = static_cast<int32_t>((x >> 23) & 0xFF) - 127 + 15;
  uint32_t m = x & 0x7FFFFFu;
  if (e <= 0) return static_cast<uint16_t>(s);
  if (e >= 31) return static_cast<uint16_t>(s | 0x7C00u);
  m += 0x1000u;  // round
  if (m & 0x800000u) return static_cast<uint16_t>(s | ((e + 1) << 10));
  return static_cast<uint16_t>(s | (e << 10) | (m >> 13));
}
float FromHalf(uint32_t h) {
  const uint32_t s = (h & 0x8000u) << 16, e = (h >> 10) & 0x1F, m = h & 0x3FF;
  uint32_t x = s;
  if (e == 31) x |= 0x7F800000u | (m << 13);
  else if (e != 0) x |= ((e - 15 + 127) << 23) | (m << 13);
  float f;
  std::memcpy(&f, &x, 4);
  return f;
}

bool Float(const std::string& s, float* pOut) {
  char* end = nullptr;
  errno = 0;
  const float f = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(f) || std::fabs(f) > 1e6f) return false;
  *pOut = f;
  return true;
}

// A face corner's index (1-based, or negative from the end) into a list of n entries.
bool Index(const std::string& s, size_t n, size_t* pOut) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || end != s.c_str() + s.size() || errno != 0 || v == 0) return false;
  const long long at = v > 0 ? v - 1 : static_cast<long long>(n) + v;
  if (at < 0 || static_cast<unsigned long long>(at) >= n) return false;
  *pOut = static_cast<size_t>(at);
  return true;
}

constexpr size_t kHeader = 48, kGroup = 48, kSubmesh = 48, kMaterial = 32, kTextureRef = 24, kProperty = 32;
constexpr uint8_t kLayout = 6;      // position (3 floats) and normal (4 halves): 20 bytes
constexpr uint8_t kAttribute = 17;  // one texture coordinate of 2 floats: 8 bytes
constexpr size_t kStride = 28;

}  // namespace

bool ParseObj(const std::string& name, const std::string& text, ObjMesh* pOut, std::string* pError) {
  *pOut = ObjMesh{};
  if (text.size() > kMaxObjBytes) {
    *pError = name + ": larger than " + std::to_string(kMaxObjBytes) + " bytes";
    return false;
  }
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<float, 2>> uvs;
  struct Key {
    size_t p, t, n;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return k.p * 1000003u ^ k.t * 10007u ^ k.n; }
  };
  std::unordered_map<Key, uint32_t, KeyHash> seen;
  std::string group, material = "default";
  ObjSubmesh* pCurrent = nullptr;
  std::istringstream in(text);
  std::string line;
  int nLine = 0;
  auto fail = [&](const std::string& why) {
    *pError = name + ":" + std::to_string(nLine) + ": " + why;
    *pOut = ObjMesh{};
    return false;
  };
  while (std::getline(in, line)) {
    ++nLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) return fail("a NUL byte");
    std::istringstream w(line);
    std::string key;
    if (!(w >> key) || key[0] == '#') continue;
    std::vector<std::string> args;
    for (std::string a; w >> a;) {
      if (a[0] == '#') break;
      args.push_back(a);
    }
    if (key == "v" || key == "vn") {
      std::array<float, 3> v{};
      if (args.size() < 3 || args.size() > 4) return fail("want '" + key + " x y z'");
      for (int k = 0; k < 3; ++k)
        if (!Float(args[k], &v[k])) return fail("'" + args[k] + "' is not a finite number below 1e6");
      (key == "v" ? positions : normals).push_back(v);
    } else if (key == "vt") {
      std::array<float, 2> v{};
      if (args.size() < 2 || args.size() > 3) return fail("want 'vt u v'");
      for (int k = 0; k < 2; ++k)
        if (!Float(args[k], &v[k])) return fail("'" + args[k] + "' is not a finite number below 1e6");
      uvs.push_back(v);
    } else if (key == "g" || key == "o") {
      group = args.empty() ? std::string() : args[0];
      pCurrent = nullptr;
    } else if (key == "usemtl") {
      if (args.size() != 1) return fail("want 'usemtl NAME'");
      material = args[0];
      pCurrent = nullptr;
    } else if (key == "p") {
      if (group.rfind("point_", 0) != 0 || group.size() == 6) return fail("a point belongs to a group 'point_NAME'");
      if (args.size() != 1) return fail("a named point is one vertex");
      size_t at;
      if (!Index(args[0], positions.size(), &at)) return fail("point index " + args[0] + " is past the vertex list");
      const std::string point = group.substr(6);
      if (pOut->points.count(point)) return fail("the point '" + point + "' is named twice");
      pOut->points[point] = {positions[at][0], positions[at][1], positions[at][2]};
    } else if (key == "f") {
      if (args.size() < 3) return fail("a face has at least three corners");
      if (args.size() > 64) return fail("a face has at most 64 corners");
      if (!pCurrent) {
        for (ObjSubmesh& s : pOut->submeshes)
          if (s.material == material) pCurrent = &s;
        if (!pCurrent) {
          if (pOut->submeshes.size() >= kMaxObjSubmeshes)
            return fail("more than " + std::to_string(kMaxObjSubmeshes) + " materials");
          pOut->submeshes.push_back(ObjSubmesh{material, {}});
          pCurrent = &pOut->submeshes.back();
        }
      }
      std::vector<uint32_t> corners;
      for (const std::string& c : args) {
        const size_t s1 = c.find('/'), s2 = s1 == std::string::npos ? s1 : c.find('/', s1 + 1);
        const std::string sp = c.substr(0, s1);
        const std::string st = s1 == std::string::npos ? "" : c.substr(s1 + 1, s2 == std::string::npos ? s2 : s2 - s1 - 1);
        const std::string sn = s2 == std::string::npos ? "" : c.substr(s2 + 1);
        Key k{0, SIZE_MAX, SIZE_MAX};
        if (!Index(sp, positions.size(), &k.p)) return fail("face index " + sp + " is past the vertex list");
        if (!st.empty() && !Index(st, uvs.size(), &k.t))
          return fail("texture coordinate index " + st + " is past its list");
        if (!sn.empty() && !Index(sn, normals.size(), &k.n)) return fail("normal index " + sn + " is past its list");
        auto it = seen.find(k);
        if (it == seen.end()) {
          if (pOut->vertices.size() >= kMaxObjVertices)
            return fail("more than " + std::to_string(kMaxObjVertices) + " distinct vertices");
          ObjVertex v{};
          for (int a = 0; a < 3; ++a) v.afPosition[a] = positions[k.p][a];
          if (k.n != SIZE_MAX)
            for (int a = 0; a < 3; ++a) v.afNormal[a] = normals[k.n][a];
          if (k.t != SIZE_MAX) v.afUv[0] = uvs[k.t][0], v.afUv[1] = uvs[k.t][1];
          it = seen.emplace(k, static_cast<uint32_t>(pOut->vertices.size())).first;
          pOut->vertices.push_back(v);
        }
        corners.push_back(it->second);
      }
      // A triangle with a corner twice covers nothing (the strip could not keep it apart from
      // its joins): it is left out.
      for (size_t i = 1; i + 1 < corners.size(); ++i)
        if (corners[0] != corners[i] && corners[i] != corners[i + 1] && corners[0] != corners[i + 1])
          pCurrent->triangles.insert(pCurrent->triangles.end(), {corners[0], corners[i], corners[i + 1]});
    } else if (key == "mtllib" || key == "s" || key == "l") {
      // Materials are named by the model's description; smoothing groups and lines draw nothing.
    } else {
      return fail("unknown element '" + key + "'");
    }
  }
  std::erase_if(pOut->submeshes, [](const ObjSubmesh& m) { return m.triangles.empty(); });
  if (pOut->submeshes.empty()) {
    *pError = name + ": no face";
    *pOut = ObjMesh{};
    return false;
  }
  return true;
}

bool WriteMeshImage(const ObjMesh& mesh, const std::string& modelName, uint32_t uShaderId,
                    const std::map<std::string, uint32_t>& textureIds, std::vector<uint8_t>* pOut,
                    std::string* pError) {
  const size_t nSub = mesh.submeshes.size();
  if (nSub == 0 || nSub > kMaxObjSubmeshes || modelName.size() > 63) {
    *pError = modelName + ": no submesh or a name past 63 bytes";
    return false;
  }
  // Per submesh: its own vertices (indices local to them) and its strip.
  struct SubmeshStrip {
    std::vector<uint32_t> vertices;  // into mesh.vertices
    std::vector<uint16_t> strip;
  };
  std::vector<SubmeshStrip> parts(nSub);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t s = 0; s < nSub; ++s) {
    SubmeshStrip& p = parts[s];
    std::unordered_map<uint32_t, uint16_t> local;
    for (uint32_t v : mesh.submeshes[s].triangles) {
      if (v >= mesh.vertices.size()) {
        *pError = modelName + ": a triangle names a vertex past the list";
        return false;
      }
      if (!local.count(v)) {
        local[v] = static_cast<uint16_t>(p.vertices.size());
        p.vertices.push_back(v);
      }
    }
    // Triangles as one strip: each starts at an even place (its winding kept), joined by
    // repeated indices (empty triangles).
    const auto& t = mesh.submeshes[s].triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const uint16_t a = local[t[i]], b = local[t[i + 1]], c = local[t[i + 2]];
      if (!p.strip.empty()) {
        p.strip.push_back(p.strip.back());
        p.strip.push_back(a);
        if (p.strip.size() % 2 == 1) p.strip.push_back(a);
      }
      p.strip.insert(p.strip.end(), {a, b, c});
    }
    if (p.strip.size() > 65535 || p.vertices.size() > 65535) {
      *pError = modelName + ": the material '" + mesh.submeshes[s].material + "' passes 65535 strip indices";
      return false;
    }
    for (uint32_t v : p.vertices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], mesh.vertices[v].afPosition[k]);
        hi[k] = std::max(hi[k], mesh.vertices[v].afPosition[k]);
      }
  }
  float c[3], r = 0.0f;
  for (int k = 0; k < 3; ++k) c[k] = (lo[k] + hi[k]) * 0.5f;
  for (const ObjVertex& v : mesh.vertices) {
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) d += (v.afPosition[k] - c[k]) * (v.afPosition[k] - c[k]);
    r = std::max(r, std::sqrt(d));
  }
  // Layout: header, group, submeshes, materials, then the index, vertex and name sections.
  const size_t nSubmeshes = kHeader + kGroup;
  size_t nAt = nSubmeshes + kSubmesh * nSub;
  std::vector<size_t> materialAt(nSub);
  // Whatever follows a material inside the descriptor block is its property chain, so every
  // material but the last ends in a chain of one nameless property (which sets nothing).
  for (size_t s = 0; s < nSub; ++s) {
    materialAt[s] = nAt;
    nAt += kMaterial + (textureIds.count(mesh.submeshes[s].material) ? kTextureRef : 0);
    if (s + 1 < nSub) nAt += kProperty;
  }
  const size_t nDescriptorEnd = nAt;
  std::vector<size_t> indexAt(nSub), vertexAt(nSub);
  size_t nIndexBytes = 0, nVertexBytes = 0;
  for (size_t s = 0; s < nSub; ++s) {
    indexAt[s] = nIndexBytes;
    nIndexBytes += (parts[s].strip.size() * 2 + 3) & ~size_t{3};
    vertexAt[s] = nVertexBytes;
    nVertexBytes += parts[s].vertices.size() * kStride;
  }
  const std::string names = std::string(1, '\0') + modelName + std::string(1, '\0');
  const size_t nIndex = nDescriptorEnd, nVertex = nIndex + nIndexBytes, nNames = nVertex + nVertexBytes;
  Bytes& b = *pOut;
  b.assign(nNames + names.size(), 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put32(b, 4, static_cast<uint32_t>(b.size()));
  b[8] = 2;
  Put16(b, 10, 1);
  Put16(b, 14, 0);  // bones 0 to 0: the skeleton's one node
  Put32(b, 16, static_cast<uint32_t>(nDescriptorEnd - kHeader));
  Put32(b, 20, static_cast<uint32_t>(nIndexBytes));
  Put32(b, 24, static_cast<uint32_t>(nVertexBytes));
  for (size_t at : {size_t{32}, kHeader}) {
    for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, c[k]);
    PutF(b, at + 12, r);
  }
  Put32(b, kHeader + 32, 1);       // the model's name
  Put16(b, kHeader + 38, 0x0008);  // on its bone
  Put16(b, kHeader + 42, static_cast<uint32_t>(nSub));
  Put32(b, kHeader + 44, static_cast<uint32_t>(nSubmeshes));
  for (size_t s = 0; s < nSub; ++s) {
    const SubmeshStrip& p = parts[s];
    const size_t m = nSubmeshes + kSubmesh * s;
    Put32(b, m, static_cast<uint32_t>(indexAt[s]));
    Put32(b, m + 4, static_cast<uint32_t>(vertexAt[s]));
    Put16(b, m + 12, static_cast<uint32_t>(p.vertices.size()));
    b[m + 14] = kLayout;
    b[m + 15] = kAttribute;
    Put32(b, m + 16, static_cast<uint32_t>(materialAt[s]));
    Put16(b, m + 32, static_cast<uint32_t>(p.strip.size()));
    Put16(b, m + 34, 0x0002);
    Put32(b, m + 44, 0xFFFFFFFFu);  // no skinned output
    Put32(b, materialAt[s], uShaderId);
    auto tex = textureIds.find(mesh.submeshes[s].material);
    if (tex != textureIds.end()) {
      Put16(b, materialAt[s] + 10, 1);
      Put32(b, materialAt[s] + kMaterial, tex->second);
    }
    if (s + 1 < nSub) b[materialAt[s] + kMaterial + (tex != textureIds.end() ? kTextureRef : 0) + 9] = 4;
    std::memcpy(&b[nIndex + indexAt[s]], p.strip.data(), p.strip.size() * 2);
    for (size_t i = 0; i < p.vertices.size(); ++i) {
      const ObjVertex& v = mesh.vertices[p.vertices[i]];
      const size_t at = nVertex + vertexAt[s] + kStride * i;
      for (int k = 0; k < 3; ++k) PutF(b, at + 4 * k, v.afPosition[k]);
      for (int k = 0; k < 3; ++k) Put16(b, at + 12 + 2 * k, Half(v.afNormal[k]));
      PutF(b, at + 20, v.afUv[0]);
      PutF(b, at + 24, v.afUv[1]);
    }
  }
  std::memcpy(&b[nNames], names.data(), names.size());
  return true;
}

bool ReadMeshImage(const std::vector<uint8_t>& b, std::vector<std::vector<ObjVertex>>* pOut, std::string* pError) {
  pOut->clear();
  auto fail = [&](const char* why) {
    *pError = why;
    pOut->clear();
    return false;
  };
  if (b.size() < kHeader + kGroup || std::memcmp(b.data(), "QDXR", 4) != 0 || Get32(b, 4) != b.size())
    return fail("not a whole mesh image");
  const size_t nDesc = kHeader + Get32(b, 16), nIndex = nDesc, nVertex = nIndex + Get32(b, 20);
  if (nDesc > b.size() || nVertex > b.size() || nVertex + Get32(b, 24) > b.size()) return fail("sections past the image");
  const uint32_t nSub = Get16(b, kHeader + 42), nTable = Get32(b, kHeader + 44);
  if (nTable + size_t{nSub} * kSubmesh > nDesc) return fail("submeshes past the descriptors");
  for (uint32_t s = 0; s < nSub; ++s) {
    const size_t m = nTable + kSubmesh * s;
    if (b[m + 14] != kLayout || b[m + 15] != kAttribute) return fail("a vertex layout the importer does not write");
    const size_t i0 = nIndex + Get32(b, m), v0 = nVertex + Get32(b, m + 4);
    const uint32_t nVerts = Get16(b, m + 12), nIdx = Get16(b, m + 32);
    if (i0 + 2 * size_t{nIdx} > nVertex || v0 + kStride * nVerts > nVertex + Get32(b, 24))
      return fail("a submesh past its sections");
    std::vector<ObjVertex> corners;
    for (uint32_t k = 0; k + 2 < nIdx; ++k) {
      const uint32_t a = Get16(b, i0 + 2 * k), c1 = Get16(b, i0 + 2 * k + 2), c2 = Get16(b, i0 + 2 * k + 4);
      if (a == c1 || c1 == c2 || a == c2) continue;
      if (k % 2) return fail("a triangle at an odd place of the strip (its winding turned)");
      for (uint32_t at : {a, c1, c2}) {
        if (at >= nVerts) return fail("a strip index past the submesh's vertices");
        ObjVertex v{};
        const size_t p = v0 + kStride * at;
        for (int q = 0; q < 3; ++q) v.afPosition[q] = GetF(b, p + 4 * q);
        for (int q = 0; q < 3; ++q) v.afNormal[q] = FromHalf(Get16(b, p + 12 + 2 * q));
        v.afUv[0] = GetF(b, p + 20);
        v.afUv[1] = GetF(b, p + 24);
        corners.push_back(v);
      }
    }
    pOut->push_back(std::move(corners));
  }
  return true;
}

}  // namespace assets
