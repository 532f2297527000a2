// Skin topology blocks: per group and submesh, the triangles and the per-vertex triangle lists
// the skinning rebuilds normals from, with two scratch areas the rebuild writes. A block is
// relocated once in place (its offsets become self-relative, bit 7 of the flags byte marks it)
// and then made current while an actor's models are drawn.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::Draw::Geometry {

// Header of a skin topology block (13 bytes as stored, little-endian).
struct SkinTopologyHeader {
  uint32_t nGroupTable;  // offset of the group table
  uint16_t nGroupCount;
  uint16_t nCurrentGroup;    // run time
  uint16_t nCurrentSubmesh;  // run time
  uint16_t nVersion;         // 3 and above
  uint8_t nFlags;            // 0x80: relocated
};

constexpr uint8_t kSkinTopologyRelocated = 0x80;
constexpr uint32_t kSkinTopologyRecordSize = 32;

// One submesh record of a relocated block. The offset words are self-relative once the block
// is relocated; the accessors resolve them.
struct NormalTopology {
  uint32_t nTriangleCount;
  int32_t nTriangles;  // three 16-bit vertex indices a triangle
  uint32_t nUnused8;
  int32_t nAdjacency;  // per vertex: triangle numbers, then 0xFFFF
  uint32_t anUnused16[2];
  int32_t nResultScratch;  // 16-byte aligned room for the skinned vertices; 0 = none
  int32_t nFaceScratch;    // 16-byte aligned room for one face normal a triangle

  const uint16_t* Triangles() const;
  const uint16_t* Adjacency() const;
  float* ResultScratch();
  float* FaceScratch();
  // The vertices the record covers: the largest triangle vertex index + 1.
  uint32_t VertexCount() const;
};
static_assert(sizeof(NormalTopology) == kSkinTopologyRecordSize, "stored record size");

// Checks a block of nSize bytes and relocates it in place. Every offset must lie inside the
// block, the triangle indices must have their adjacency lists, each list must end inside the
// block and name only triangles of its record, and the scratch areas (16-byte aligned, the
// result scratch with room for the record's vertices at the widest layout) must not overlap
// any part of the structure. False, with nothing changed, otherwise. A marked block is
// accepted as it is.
bool RelocateSkinTopology(void* pBlock, size_t nSize);

// The record of group nGroup, submesh nSubmesh of a relocated block; null when none.
NormalTopology* FindNormalTopology(void* pBlock, uint32_t nGroup, uint32_t nSubmesh);

}  // namespace QX::Draw::Geometry

// The current skin topology (set by the actor around its models' draws) and the draw walks'
// group and submesh numbers stored in it.
void QxModelSetSkinTopology(void* pBlock);
// The actor's form: makes its relocated topology block current before its models are drawn
// (null clears it).
void QxModelSetNormalTopology(void* pBlock);
void* QxModelGetSkinTopology();
void QxModelSetTopologyMesh(uint32_t nGroup);
void QxModelSetTopologySubmesh(uint32_t nSubmesh);
QX::Draw::Geometry::NormalTopology* QxModelGetNormalTopology();
