// Approach-and-follow component: flies a cubic Bezier approach from a given pose to the start of a
// path, with a small wobble from the mission's approach path, then rides the path to its end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/path/FlightPath.h"

namespace ORV {

class COrv7Obj_FlightPath {
public:
  enum : int32_t { kIdle = 0, kApproach = 1, kOnPath = 2, kPathEnded = 3, kFinished = 4 };

  COrv7Obj_FlightPath();
  virtual ~COrv7Obj_FlightPath() = default;
  virtual void Reset();

  void StartApproach(const COrv7FlightPathBase* pPath, const zylib::Vector4& startRotation, const zylib::Vector4& p0,
                     const zylib::Vector4& p1, const zylib::Vector4& p2, const zylib::Vector4& p3);
  void StartOnPath(const COrv7FlightPathBase* pPath);
  // True while it produced a pose this frame.
  bool Update(float dt);
  bool IsActive() const { return m_nState != kIdle && m_nState != kFinished; }
  bool IsFinished() const { return m_nState == kFinished; }
  // Copies the state's name, at most nSize bytes.
  void GetStateName(char* pBuffer, size_t nSize) const;
  // Weight of the wobble (and of the rotation blends) at approach fraction u.
  static float ApproachWeight(float u);

  COrv7ObjBase* m_pOwner = nullptr;
  zylib::Vector4 m_vRotation;
  zylib::Vector4 m_vPosition;
  zylib::Vector4 m_vVelocity;
  int32_t m_nState = kIdle;
  zylib::Vector4 m_avControl[4];
  zylib::Vector4 m_vStartRotation;
  float m_fCurveLength = 1.0f;
  float m_fApproachTime = 0.0f;
  float m_fPathTime = 0.0f;
  int32_t m_nKeyIndex = 0;
  const COrv7FlightPathBase* m_pPath = nullptr;
  const COrv7FlightPathBase* m_pWobblePath = nullptr;

private:
  bool UpdateApproach(float dt);
  bool UpdateOnPath(float dt);
};

}  // namespace ORV
