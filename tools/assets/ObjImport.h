// The Wavefront OBJ mesh importer: positions, normals and texture coordinates, faces (polygons
// as triangle fans), groups and materials by name as submeshes, and named points ("p" elements
// of a group "point_<NAME>"); written as the game's mesh image (one rigid group on the model's one
// bone, a submesh per material, each with its material record and diffuse texture).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets {

struct ObjVertex {
  float afPosition[3];
  float afNormal[3];
  float afUv[2];
  bool operator==(const ObjVertex&) const = default;
};

struct ObjSubmesh {
  std::string material;
  std::vector<uint32_t> triangles;  // three vertex indices each, counter-clockwise seen from outside
};

struct ObjMesh {
  std::vector<ObjVertex> vertices;  // unique (position, normal, coordinate) triples
  std::vector<ObjSubmesh> submeshes;
  std::map<std::string, std::vector<float>> points;  // named points, x y z
};

// Bounds of what the importer takes.
constexpr uint32_t kMaxObjVertices = 65535;
constexpr size_t kMaxObjBytes = 32u << 20;
constexpr uint32_t kMaxObjSubmeshes = 16;

// Parses OBJ text; false with "NAME:LINE: why" (a face index past its list, a number that is not
// finite, a polygon of fewer than three corners, too many vertices or submeshes).
bool ParseObj(const std::string& name, const std::string& text, ObjMesh* pOut, std::string* pError);

// The mesh image of the mesh. Material m's record names shader uShaderId and the texture
// textureIds[m's name] (a material missing from the map has no texture). False when the strips
// would pass the 65535 indices a submesh holds.
bool WriteMeshImage(const ObjMesh& mesh, const std::string& modelName, uint32_t uShaderId,
                    const std::map<std::string, uint32_t>& textureIds, std::vector<uint8_t>* pOut,
                    std::string* pError);

// Reads a mesh image back (the vertices and triangles of each submesh, in order): the importer's
// tests and the fuzz target check what the writer wrote.
bool ReadMeshImage(const std::vector<uint8_t>& image, std::vector<std::vector<ObjVertex>>* pTriangleCorners,
                   std::string* pError);

}  // namespace assets
