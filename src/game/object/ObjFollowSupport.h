// The follow-support part of the player's chase. Least form: it keeps its flags and counts its
// starts, steps and hit notices.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_FollowSupport {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset() {
    m_bApproach = false;
    m_bStarted = false;
  }
  void Start(bool bFlag) {
    m_bStarted = true;
    m_bFlag = bFlag;
  }
  void Step(float /*dt*/) { ++m_nSteps; }
  void OnHit() { ++m_nHits; }
  void SetApproachFlag(bool b) { m_bApproach = b; }
  COrv7ObjBase* m_pOwner = nullptr;
  bool m_bApproach = false;
  bool m_bStarted = false;
  bool m_bFlag = false;
  int32_t m_nSteps = 0, m_nHits = 0;
};

}  // namespace ORV
