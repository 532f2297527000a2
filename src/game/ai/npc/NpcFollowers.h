// The AI aircraft's two path followers and its embedded light pilot, as the aircraft steps and
// asks them. Least forms: none is built yet, so neither follower becomes active by itself and
// the light pilot only counts its steps; a follower that a caller activates gives its pose.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;
struct SNpcAircraftData;

// A follower's pose of one step: position, pitch / heading / bank and speed (m/s).
struct SNpcFollowerPose {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::EulerAngles angles = {0.0f, 0.0f, 0.0f};
  float fSpeed = 0.0f;
};

class COrv7Obj_NpcFollowerBase {
public:
  virtual ~COrv7Obj_NpcFollowerBase() = default;
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  bool IsActive() const { return m_bActive; }
  int32_t GetPhase() const { return m_nPhase; }
  float GetSpeed() const { return m_pose.fSpeed; }
  const SNpcFollowerPose& GetPose() const { return m_pose; }
  // One step; true when it produced a pose this frame.
  bool Step(float /*fDelta*/) {
    ++m_nSteps;
    return m_bActive;
  }

  COrv7ObjBase* m_pOwner = nullptr;
  bool m_bActive = false;
  int32_t m_nPhase = 0;
  SNpcFollowerPose m_pose;
  int32_t m_nSteps = 0;
};

// Follows a path relative to another object.
class COrv7Obj_RelativeFlightPath : public COrv7Obj_NpcFollowerBase {
public:
  // With bKeepReference the reference object stays named.
  void Reset(bool bKeepReference = false) {
    m_bActive = false;
    m_nPhase = 0;
    m_pose = {};
    if (!bKeepReference) m_hReference.Set(nullptr);
  }
  COrv7ObjHandle m_hReference;
};

// Follows a Bezier curve.
class COrv7Obj_MoveOnBezier : public COrv7Obj_NpcFollowerBase {
public:
  void Reset() {
    m_bActive = false;
    m_nPhase = 0;
    m_pose = {};
  }
};

// The light pilot embedded in the AI aircraft, stepped while a follower is active.
class COrv7ObjAircraftVirtualNpc2 {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void SetAircraftData(const SNpcAircraftData* pData) { m_pData = pData; }
  void Reset() { m_nSteps = 0; }
  void Update(float /*fDelta*/) { ++m_nSteps; }

  COrv7ObjBase* m_pOwner = nullptr;
  const SNpcAircraftData* m_pData = nullptr;
  int32_t m_nSteps = 0;
};

}  // namespace ORV
