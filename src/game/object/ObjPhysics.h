// Keeps script-placed ground objects, soldiers and props on the ground: snaps once, follows the
// ground, falls or drifts down, with one asynchronous segment test of the intersection manager
// a frame, read at the start of the next.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
class COrv7IntersectRequest;

class COrv7Obj_Physics {
public:
  enum : int32_t { kNone = 0, kStanding = 1, kMoving = 2, kFalling = 3, kLabeling = 4 };
  static constexpr uint32_t kStandFlags = 515;
  static constexpr uint32_t kDriftFlags = 2;

  explicit COrv7Obj_Physics(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {}
  virtual ~COrv7Obj_Physics() = default;
  void Reset();
  // A type outside 0 .. 4 gives type 0.
  void SetType(int32_t nType);
  int32_t GetType() const { return m_nType; }
  // False (nothing kept) for a velocity or drop length that is not a finite number.
  bool Launch(const zylib::Vector4& velocity, float fDropLength);
  void Step(float fDelta);
  void ReadResult();

  // Start axis (up) and probe axis (down) of the collision settings.
  static const zylib::Vector4 s_vStartAxis;
  static const zylib::Vector4 s_vProbeAxis;

  COrv7ObjBase* m_pOwner;
  int32_t m_nType = kNone;
  COrv7IntersectRequest* m_pPending = nullptr;
  uint8_t m_bEnabled = 1;
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vGround = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fDropLength = 0.0f;

private:
  void Probe(float fStartScale, float fProbeLength, uint32_t uFlags);
};

}  // namespace ORV
