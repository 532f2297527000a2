// The player helicopter's world queries: the gun-sight aim ray, the body sweep from the current
// to the next position, a horizontal probe behind along the heading and the body sweep raised by
// half a metre. Requested in the logic step, fetched at the start of the next movement step.
#pragma once

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
class COrv7IntersectRequest;

// The sizes the queries use (from the helicopter data).
struct SHeliCollisionSizes {
  float fBodyRadius;
  float fMinGroundClearance;
  float fProbeLength;
  float fProbeRadius;
};

class COrv7ObjPlayerHeli_Collision {
public:
  static constexpr unsigned kAimFlags = 515;
  static constexpr unsigned kBodyFlags = 8;
  static constexpr unsigned kProbeFlags = 2;
  static constexpr float kAimLength = 300.0f;
  static constexpr float kRaise = 0.5f;

  virtual ~COrv7ObjPlayerHeli_Collision() = default;

  void Bind(COrv7ObjBase* pOwner, const SHeliCollisionSizes* pSizes);
  void Reset();
  // From the eye moved along the aim direction by the eye's distance to the owner, 300 further.
  void RequestAim(const zylib::Vector4& eye, const zylib::Vector4& aimDirection);
  void RequestBody();
  void FetchResults();

  // A query the manager refused (null) counts as no hit.
  bool IsAimHit() const;
  bool IsBodyHit() const;
  bool IsProbeHit() const;
  bool IsRaisedBodyHit() const;

  COrv7ObjBase* m_pOwner = nullptr;
  const SHeliCollisionSizes* m_pSizes = nullptr;
  COrv7IntersectRequest* m_pAim = nullptr;
  COrv7IntersectRequest* m_pBody = nullptr;
  COrv7IntersectRequest* m_pProbe = nullptr;
  COrv7IntersectRequest* m_pRaisedBody = nullptr;
};

}  // namespace ORV
