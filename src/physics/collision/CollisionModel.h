// Collision model blocks ("COLF", "COLG", "COLH"): parts with boxes, oriented boxes and triangle
// geometry, placed by an owner's matrix array. The model is a view over the loaded block; the
// fields filled when bound hold block-relative offsets, so a byte copy binds to itself.
#pragma once
#include <cstdint>

#include "physics/collision/CollisionTypes.h"

class COrv7CollisionPart;

class COrv7CollisionModel {
public:
  enum : uint8_t { kSingleBox = 0x01, kBoxSet = 0x02, kScaled = 0x04, kSmallMarked = 0x10 };
  static constexpr uint32_t kHeaderSize = 68;
  static constexpr uint32_t kMaxMatrices = 256;
  static constexpr uint32_t kBoundKind = 4;

  // Binds the block of uLoadedSize bytes in place. Every offset, count and index is checked
  // against the block's size word and the loaded size; a bad block stays unbound (its kind word
  // cleared) and null is returned. A block with another magic is left untouched (null).
  static COrv7CollisionModel* Bind(void* pBlock, uint32_t uLoadedSize);

  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
  uint32_t GetPartCount() const;
  uint32_t GetMatrixCount() const;
  uint32_t GetSize() const;
  uint8_t GetFlags() const { return Bytes()[36]; }
  float GetScale() const;
  float GetModelScale() const { return (GetFlags() & kScaled) ? GetScale() : 1.0f; }
  uint32_t GetKind() const;
  float GetBoundingRadius() const;
  int32_t GetBoundingRadiusSq() const;
  bool IsBound() const { return GetKind() == kBoundKind; }

  const COrv7CollisionPart* GetPart(uint32_t i) const;
  int32_t FindFirstPart() const;
  int32_t ListParts(int32_t* pOut, int32_t nMax) const;
  void RemovePart(uint32_t i);
  void KeepOnlyPart(uint32_t i);
  void MarkSmallParts(float fSize);
  // Triangle block n of a part; null when the part has none or n is out of range.
  const uint8_t* GetTriangleBlock(const COrv7CollisionPart* pPart, uint32_t n) const;
  // The box sub-block of part 0 recorded when bound, or null.
  const uint8_t* GetFirstBox() const;
  // A copy of the stored size made with operator new; bind it before use.
  COrv7CollisionModel* Clone() const;

  // The map clears a per-part byte flag after binding; the collision code reads no such byte.
  void ClearPartFlag(int32_t /*nPart*/) {}

private:
  COrv7CollisionModel() = delete;
};

class COrv7CollisionPart {
public:
  enum : uint8_t {
    kBoxQuery = 0x01,
    kHasObb = 0x04,
    kOriented = 0x10,
    kSkipped = 0x20,
    kLarge = 0x40,
    kPackets = 0x80,
  };
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  int32_t GetSubOffset(int n) const;
  uint32_t GetTriangleArrayOffset() const;
  uint16_t GetMatrixIndex() const;
  uint16_t GetTriangleBlockCount() const;
  uint8_t GetPriority() const { return Bytes()[28]; }
  uint8_t GetFlags() const { return Bytes()[29]; }
  uint8_t GetRadiusIndex() const { return Bytes()[30]; }
  // Box sub-block (centre x, y, z at 0, half extents at 16), or null.
  const uint8_t* GetBox() const;
  const uint8_t* GetBoxAt(int n) const;  // sub-block n as a box, null when its offset is 0
  // The oriented box of sub-block 0 (else 1); false unless the part is oriented and has one.
  bool GetFirstObb(COrv7CollisionObb* pOut) const;
  const uint8_t* GetSubBlock(int n) const;
  // First sub-block offset whose box has all three half extents above fSize, else 0.
  int32_t FindBoxLargerThan(float fSize) const;

private:
  bool GetObb(int n, COrv7CollisionObb* pOut) const;
  COrv7CollisionPart() = delete;
};

// Box of a centre-form sub-block: half extent i (0..2).
float CollisionBoxExtent(const uint8_t* pBox, int i);

int32_t IntersectSegmentModel(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                              const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint, zylib::Vector4* pNormal,
                              int32_t* pPart, bool bForceBox);
int32_t IntersectSegmentModelFirstBox(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                                      const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint,
                                      zylib::Vector4* pNormal);
int32_t IntersectSegmentModelBoxes(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                                   const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint, zylib::Vector4* pNormal,
                                   int32_t* pPart);
int32_t IntersectSegmentModelPackets(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                                     const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint,
                                     zylib::Vector4* pNormal, int32_t* pPart);
int32_t IntersectSphereModel(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                             const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint, zylib::Vector4* pNormal,
                             int32_t* pPart);
int32_t IntersectSweptSphereModel(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                                  const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint, zylib::Vector4* pNormal,
                                  int32_t* pPart);
int32_t ContactSegmentModel(const COrv7CollisionSegment& seg, const COrv7CollisionModel* pModel,
                            const zylib::Matrix44* pMatrices, zylib::Vector4* pPoint, zylib::Vector4* pNormal);
void BoxContactPoint(const zylib::Vector4& start, const zylib::Vector4& centre, zylib::Vector4* pPoint,
                     zylib::Vector4* pNormal);
