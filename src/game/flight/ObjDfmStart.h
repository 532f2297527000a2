// The start part of a DFM component: the defence sphere behind its owner, the start and head-on
// cones, the entry checks and the start offset.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_DfmStart {
public:
  virtual ~COrv7Obj_DfmStart() = default;
  virtual bool IsHeadOn() const;

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  // Keeps everything.
  void Reset() {}
  // Takes the five floats after the record's first word. Non-finite values are refused (the old
  // ones stay); radius and distance are clamped to 0..10000, the angle to 0..pi. A record shorter
  // than 24 bytes is refused.
  void SetRemoteValues(const void* pRecord, size_t nSize);

  float GetDefenceSphereRadius(const COrv7ObjBase* pOther) const;
  float GetDefenceSphereDist(const COrv7ObjBase* pOther) const;
  float GetStartAngle() const;  // degrees
  float GetHeadOnAngle() const;  // degrees
  float GetHeadOnSphereDist() const;
  float GetMaxDefenceSphereRadius() const;
  float GetMeanChaseDistance() const;
  float GetChaseDistance() const;
  bool IsInEntryRange(const COrv7ObjBase* pTarget, bool bWiden) const;
  bool IsInEntryAngle(const COrv7ObjBase* pTarget, bool bWiden) const;
  bool IsInRearSphere(const COrv7ObjBase* pOther) const;
  void GetStartOffset(float afOut[2], float* pfTime) const;

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fRemotePlayerRadius = 0.0f;
  float m_fRemoteNpcRadius = 0.0f;
  float m_fRemotePlayerDist = 0.0f;
  float m_fRemoteNpcDist = 0.0f;
  float m_fRemoteStartAngle = 0.0f;
};

// True when b lies within fDegrees of a's forward axis; false for a missing aircraft or an angle
// of 0 or less.
bool IsInCone(const COrv7ObjBase* a, const COrv7ObjBase* b, float fDegrees);
// The angle in radians between the vector from b to a and b's backward axis.
float GetRearAngle(const COrv7ObjBase* a, const COrv7ObjBase* b);

}  // namespace ORV
