// Checked readers of engine model geometry (Qxd20 images with magic "QDXR" or "QDP3", version
// 2.0, optionally behind a 16-byte "GIDX" block) for bounds and exact segment hits. Every
// offset and count is checked against the image before it is read; what does not fit is
// skipped, and an image whose header does not fit is refused.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zylib {
struct Vector4;
struct Matrix44;
}  // namespace zylib

namespace ORV {

class COrv7ModelGeometry {
public:
  static constexpr size_t kHeaderSize = 48;
  static constexpr size_t kGroupSize = 48;
  static constexpr size_t kSubmeshSize = 48;
  enum : uint16_t { kGroupSkinned = 0x0004 };

  // False for another magic, a version other than 2.0 or a header or descriptor block that does
  // not fit the bytes.
  bool Open(const void* pData, size_t nSize);
  bool IsOpen() const { return m_pImage != nullptr; }
  int32_t GetGroupCount() const { return m_nGroups; }

  // The group's bounding sphere; false for a skinned group or one outside the image.
  bool GetGroupSphere(int32_t nGroup, zylib::Vector4* pCentre, float* pRadius) const;
  // Grows the box (min x, y, z, max x, y, z) by every indexed vertex of the rigid groups under
  // its bone's matrix (bone index clamped to the header's range, and to the nBones matrices
  // given). False when no vertex was read.
  bool GetBounds(const zylib::Matrix44* pBones, int32_t nBones, float* pBox) const;
  // The nearest hit of the segment p->q with the rigid group nGroup (-1 all) under the bone
  // matrices; the hit in world space and the triangle's normal (by strip winding).
  bool IntersectSegment(const zylib::Matrix44* pBones, int32_t nBones, int32_t nGroup, const zylib::Vector4& p,
                        const zylib::Vector4& q, float* pT, zylib::Vector4* pHit, zylib::Vector4* pNormal) const;

  // Words a vertex takes for a layout code and attribute code; 0 when positions cannot be read.
  static uint32_t VertexStrideWords(uint8_t uLayout, uint8_t uAttribute);

private:
  struct Submesh {
    const uint8_t* pIndices;
    uint32_t nIndices;
    const uint8_t* pVertices;
    uint32_t nVertices;
    uint32_t nStrideBytes;
  };
  const uint8_t* Group(int32_t nGroup) const;
  // The group's bone matrix (null when it is outside the matrices given).
  const zylib::Matrix44* BoneOf(const uint8_t* pGroup, const zylib::Matrix44* pBones, int32_t nBones) const;
  // Submesh s of the group with its sections checked; false when any part does not fit.
  bool GetSubmesh(const uint8_t* pGroup, uint32_t s, Submesh* pOut) const;

  const uint8_t* m_pImage = nullptr;
  size_t m_nSize = 0;
  int32_t m_nGroups = 0;
  uint32_t m_nFirstBone = 0, m_nLastBone = 0;
  size_t m_nDescriptorEnd = 0;
  size_t m_nIndexAt = 0, m_nIndexSize = 0;
  size_t m_nVertexAt = 0, m_nVertexSize = 0;
};

}  // namespace ORV
