// Keyed flight paths: the 64-byte key record, the path interface shared by keyed paths and ASM
// courses, the keyed path that points into the mission's key data, and the path group.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

#include <memory>

namespace ORV {
class COrv7ObjBase;
class COrv7Unit;
class MemoryStream;
}  // namespace ORV

// One key as stored in the key data block (little-endian, used as is).
struct SFlightPathKey {
  zylib::Vector4 vPosition;
  zylib::Vector4 vRotation;  // pitch, heading, roll (radians)
  zylib::Vector4 vVelocity;  // units per second
  float fTime;
  float fScalar;
  uint8_t abSpare[8];
};
static_assert(sizeof(SFlightPathKey) == 64, "key record is 64 bytes");

// One sample of the guide tube: the two edges and the centre.
struct SFlightPathTubeRing {
  zylib::Vector4 vEdgeA;
  zylib::Vector4 vEdgeB;
  zylib::Vector4 vCentre;
};

class COrv7FlightPathBase {
public:
  static constexpr int32_t kNameBytes = 32;

  COrv7FlightPathBase();
  virtual ~COrv7FlightPathBase() = default;

  virtual int32_t GetGroupId() const { return m_nGroupId; }
  virtual void SetGroupId(int32_t n) { m_nGroupId = n; }
  virtual int32_t GetPathId() const { return m_nPathId; }
  virtual void SetPathId(int32_t n) { m_nPathId = n; }
  virtual const char* GetGroupName() const { return m_szGroupName; }
  virtual int32_t GetGroupNameLength() const { return m_nGroupNameLength; }
  virtual void SetGroupName(const char* psz, int32_t nLength) { StoreName(m_szGroupName, &m_nGroupNameLength, psz, nLength); }
  virtual const char* GetName() const { return m_szName; }
  virtual int32_t GetNameLength() const { return m_nNameLength; }
  virtual void SetName(const char* psz, int32_t nLength) { StoreName(m_szName, &m_nNameLength, psz, nLength); }
  virtual void ResolveAnchor() = 0;
  virtual bool IsAnchored() const { return m_pAnchorUnit || m_pAnchorObject; }
  virtual const SFlightPathKey* GetKey(int32_t nIndex) const = 0;
  virtual SFlightPathKey* GetKeyAnchored(SFlightPathKey* pOut, int32_t nIndex) const = 0;
  virtual bool CopyKeyAnchored(int32_t nIndex, SFlightPathKey* pOut) const = 0;
  virtual float GetKeyTime(int32_t nIndex) const = 0;
  virtual int32_t FindKeyIndex(float fTime, int32_t nHint) const = 0;
  virtual int32_t GetKeyCount() const = 0;
  virtual void GetCentre(zylib::Vector4* pOut) const = 0;
  virtual bool Evaluate(float fTime, int32_t nHint, zylib::Vector4* pPosition, zylib::Vector4* pRotation,
                        bool bFade, float fFadeTime) const = 0;
  virtual bool EvaluateDirection(float fTime, int32_t nHint, zylib::Vector4* pOut) const = 0;
  virtual void Hook() = 0;

  // Position and heading of the anchor object, else the anchor unit, else zero.
  void GetAnchor(zylib::Vector4* pPosition, float* pfHeading) const;
  // Copies the key and, when anchored, moves it into the anchor's frame.
  void TransformKey(const SFlightPathKey& key, SFlightPathKey* pOut) const;
  void GetCarrierVelocity(zylib::Vector4* pOut) const;
  bool SampleLinear(SFlightPathKey* pOut, const float& fTime) const;
  bool ProjectOntoSegment(float* pfDistance, const zylib::Vector4& position, int32_t nIndex) const;
  int32_t FindKeyBehind(const zylib::Vector4& position) const;
  bool TimeAtPosition(float* pfTime, const zylib::Vector4& position) const;
  // The last key at or before the time over GetKeyTime (the key count past the end).
  int32_t SearchKeyIndex(float fTime, int32_t nHint) const;

  // Copies at most 31 bytes and a NUL; the stored length is the copied count.
  static void StoreName(char* pField, int32_t* pnLength, const char* psz, int32_t nLength);

  int32_t m_nGroupNameLength;
  char m_szGroupName[kNameBytes];
  int32_t m_nGroupId;
  int32_t m_nNameLength;
  char m_szName[kNameBytes];
  int32_t m_nPathId;
  int32_t m_nKind;
  uint32_t m_uFlags;
  float m_fTubeWidth;
  float m_fSize2;
  float m_fSize3;
  int32_t m_nDfmBlendLevel;
  int32_t m_nGroundClearance;
  uint32_t m_uPhaseMask;
  int32_t m_nFurther;
  int32_t m_nAnchorUnit;
  int32_t m_nKeyCount;
  ORV::COrv7Unit* m_pAnchorUnit;
  ORV::COrv7ObjBase* m_pAnchorObject;
  int32_t m_nLinkGroupNameLength;
  char m_szLinkGroupName[kNameBytes];
  int32_t m_nLinkGroupId;
  int32_t m_nLinkPathNameLength;
  char m_szLinkPathName[kNameBytes];
  int32_t m_nLinkPathId;
  zylib::Vector4 m_vCentre;
};

// Fills out with position (0, 0, 0, 1) and zeros.
void ClearFlightPathKey(SFlightPathKey* pOut);
// Cubic Bezier of two keys between times t0 and t1 (inner control points along each key's
// velocity by a third of the interval), rotation by spherical Euler blending; position w = 0.
void InterpolateFlightPathKeys(const SFlightPathKey& a, const SFlightPathKey& b, float t0, float t1, float t,
                               zylib::Vector4* pPosition, zylib::Vector4* pRotation);
// The blend of two vectors at t between t0 and t1 (a when the range is empty).
zylib::Vector4 LerpInRange(const zylib::Vector4& a, const zylib::Vector4& b, float t0, float t1, float t);

class COrv7FlightPath : public COrv7FlightPathBase {
public:
  COrv7FlightPath() = default;
  ~COrv7FlightPath() override;
  COrv7FlightPath(const COrv7FlightPath&) = delete;
  COrv7FlightPath& operator=(const COrv7FlightPath&) = delete;

  void ResolveAnchor() override;
  const SFlightPathKey* GetKey(int32_t nIndex) const override;
  SFlightPathKey* GetKeyAnchored(SFlightPathKey* pOut, int32_t nIndex) const override;
  bool CopyKeyAnchored(int32_t nIndex, SFlightPathKey* pOut) const override;
  float GetKeyTime(int32_t nIndex) const override;
  int32_t FindKeyIndex(float fTime, int32_t nHint) const override;
  int32_t GetKeyCount() const override { return m_nKeyCount; }
  void GetCentre(zylib::Vector4* pOut) const override { *pOut = m_vCentre; }
  bool Evaluate(float fTime, int32_t nHint, zylib::Vector4* pPosition, zylib::Vector4* pRotation, bool bFade,
                float fFadeTime) const override;
  bool EvaluateDirection(float fTime, int32_t nHint, zylib::Vector4* pOut) const override;
  void Hook() override {}
  virtual void SetKeys(const SFlightPathKey* pKeys) { m_pKeys = pKeys; }
  virtual void SetKeyCount(const int32_t* pnCount) { m_nKeyCount = *pnCount; }
  virtual void SetCentre(const zylib::Vector4& v) { m_vCentre = v; }

  // The mean of the key positions, w = 1.
  void ComputeCentre();
  int32_t CountTubeSamples(float fSpacing = 50.0f) const;
  void BuildTube(float fSpacing = 50.0f, float fInset = 50.0f);
  const SFlightPathTubeRing* GetTubeRings() const { return m_pTubeRings; }
  int32_t GetTubeRingCount() const { return m_nTubeRings; }

  const SFlightPathKey* m_pKeys = nullptr;
  // A copy of keys whose place in the key data is not aligned for Vector4.
  std::unique_ptr<SFlightPathKey[]> m_pOwnedKeys;
  SFlightPathTubeRing* m_pTubeRings = nullptr;
  int32_t m_nTubeRings = 0;
};

class COrv7FlightPathGroup {
public:
  COrv7FlightPathGroup() = default;
  virtual ~COrv7FlightPathGroup();
  COrv7FlightPathGroup(const COrv7FlightPathGroup&) = delete;
  COrv7FlightPathGroup& operator=(const COrv7FlightPathGroup&) = delete;

  COrv7FlightPath* GetPath(int32_t nIndex) const;
  COrv7FlightPath* FindPathById(int32_t nPathId) const;
  COrv7FlightPath* FindPathByName(const char* psz, int32_t nLength) const;
  COrv7FlightPath* GetRandomPath() const;
  bool HasAsmPath() const;
  void ResolveAnchors();
  // Reads one group record; false on a damaged stream (the group is then left empty).
  bool Load(ORV::MemoryStream& stream, const uint8_t* pKeys, uint32_t uKeyBytes);

  int32_t m_nNameLength = 0;
  char m_szName[COrv7FlightPathBase::kNameBytes] = {};
  int32_t m_nGroupId = 0;
  int32_t m_nPathCount = 0;
  COrv7FlightPath* m_pPaths = nullptr;
};
