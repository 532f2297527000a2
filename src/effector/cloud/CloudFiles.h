// The map's cloud data, read in place from the map package: the placement file ("BDD ") with the
// wind and the five sections of cloud positions, and the twenty puff shapes, each kept as a heap
// working copy that object clouds read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Effector {

class CBDD {
public:
  static constexpr uint32_t kHeaderSize = 156;
  static constexpr int32_t kShapes = 20;
  // Sections: 0 high flat points, 1 flat clouds, 2 background points, 3 background flat points,
  // 4 object cloud placements.
  enum : int32_t { kHighFlat = 0, kFlat = 1, kBackground = 2, kBackgroundFlat = 3, kObject = 4, kSections = 5 };

  // Takes the image when its magic, version and every section lie inside nSize bytes; otherwise
  // nothing is bound. The image is never written; it must stay until Unbind.
  bool Bind(const void* pImage, size_t nSize);
  void Unbind();
  bool IsBound() const { return m_pImage != nullptr; }

  float GetWindDirection() const { return Float(8); }
  float GetWindSpeed() const { return Float(12); }
  // A float of the header at a byte offset (the layer values at 20, 32, 44, 48 and 60).
  float GetValue(uint32_t nOffset) const { return nOffset + 4 <= kHeaderSize ? Float(nOffset) : 0.0f; }
  float GetShapeScale(int32_t nShape) const {
    return nShape >= 0 && nShape < kShapes ? Float(72 + 4 * static_cast<uint32_t>(nShape)) : 0.0f;
  }
  int32_t GetCount(int32_t nSection) const {
    return IsBound() && nSection >= 0 && nSection < kSections ? m_anCount[nSection] : 0;
  }
  // Byte offset of a section from the image start (0 while unbound).
  uint32_t GetSectionOffset(int32_t nSection) const {
    return IsBound() && nSection >= 0 && nSection < kSections ? m_auOffset[nSection] : 0;
  }
  // Point i of sections 0..3: x, z. False outside the section.
  bool GetPoint(int32_t nSection, int32_t i, float* pX, float* pZ) const;
  // Placement i of section 4: shape index, x, z. False outside the section.
  bool GetPlacement(int32_t i, int32_t* pShape, float* pX, float* pZ) const;

private:
  float Float(uint32_t nOffset) const;
  const uint8_t* m_pImage = nullptr;
  int32_t m_anCount[kSections] = {};
  uint32_t m_auOffset[kSections] = {};
};

// One puff of a shape: centre relative to the cloud, radius, two shader triples passed through
// and the distance-fade flag.
struct SCloudPuff {
  float afCentre[3];
  float fRadius;
  uint32_t auTriple1[3];
  uint32_t auTriple2[3];
  int32_t nFadeFlag;
};
static_assert(sizeof(SCloudPuff) == 44);

class CBOC {
public:
  static constexpr uint32_t kHeaderSize = 12;

  CBOC() = default;
  CBOC(const CBOC&) = delete;
  CBOC& operator=(const CBOC&) = delete;

  // Takes the image when its puff set lies inside nSize bytes and makes the working copy (scale
  // 1); a failing image leaves the slot without data.
  bool Bind(const void* pImage, size_t nSize);
  // The image copied over the working copy again, then scaled.
  void Rebuild(float fFactor);
  // Shape radius and every puff's centre and radius times the factor.
  void ScaleShape(float fFactor);
  void Release();

  // True while a working copy exists.
  bool HasData() const { return m_bData; }
  int32_t GetPuffCount() const { return m_nPuffs; }
  float GetRadius() const { return m_fRadius; }
  const SCloudPuff* GetPuffs() const { return m_pPuffs.get(); }

private:
  const uint8_t* m_pImage = nullptr;
  int32_t m_nPuffs = 0;
  float m_fRadius = 0.0f;
  bool m_bData = false;
  std::unique_ptr<SCloudPuff[]> m_pPuffs;
};

}  // namespace Effector
