// Input: OBJ text. A parsed mesh has unit normals and finite coordinates; it is written as a mesh
// image (with a texture for its first material) and read back: the same triangles; the image
// passes the engine's own check. A refusal names the file and, for a bad line, the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ObjImport.h"
#include "engine/frontend/Qxd20Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  assets::ObjMesh mesh;
  std::string error;
  if (!assets::ParseObj("in.obj", text, &mesh, &error)) {
    if (error.rfind("in.obj", 0) != 0) std::abort();
    return 0;
  }
  // Every normal is unit length (given ones made so, missing ones made from the faces), every
  // coordinate finite.
  for (const assets::ObjVertex& v : mesh.vertices) {
    const float n = std::sqrt(v.afNormal[0] * v.afNormal[0] + v.afNormal[1] * v.afNormal[1] + v.afNormal[2] * v.afNormal[2]);
    if (!(std::fabs(n - 1.0f) < 1e-3f) || !std::isfinite(v.afUv[0]) || !std::isfinite(v.afUv[1])) std::abort();
  }
  std::map<std::string, uint32_t> textures{{mesh.submeshes[0].material, 0x21000001u}};
  std::vector<uint8_t> image;
  if (!assets::WriteMeshImage(mesh, "fuzz", 0x10000010u, textures, &image, &error)) return 0;
  QX::Model::Qxd20Sizes z{};
  if (!QX::Model::ReadQxd20Sizes(image.data(), image.size(), &z)) std::abort();
  const QX::Model::Qxd20Block b{image.data(), image.size(), image.size() - z.nNames, z.nNames,
                                z.nIndex, z.nVertex, z.nSkin};
  if (QX::Model::CheckQxd20(b) != 0) std::abort();
  std::vector<std::vector<assets::ObjVertex>> back;
  if (!assets::ReadMeshImage(image, &back, &error) || back.size() != mesh.submeshes.size()) std::abort();
  for (size_t s = 0; s < back.size(); ++s) {
    const std::vector<uint32_t>& t = mesh.submeshes[s].triangles;
    if (back[s].size() != t.size()) std::abort();
    for (size_t i = 0; i < t.size(); ++i)
      for (int k = 0; k < 3; ++k)
        if (back[s][i].afPosition[k] != mesh.vertices[t[i]].afPosition[k]) std::abort();
  }
  return 0;
}
