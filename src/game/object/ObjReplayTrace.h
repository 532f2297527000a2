// The trace part of a DFM component: reads the traced aircraft's recording in the DFM recorder
// and gives the pose it held a delay ago. Least form: the local offset is added in world axes and
// no shake is applied.
#pragma once
#include "core/math/Vector.h"
#include "game/flight/DfmRecorder.h"
#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_ReplayTrace {
public:
  void Reset() {
    m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    m_hTraced = COrv7ObjHandle();
  }
  void Start(const zylib::Vector4& offset, const COrv7ObjBase* pAircraft) {
    Reset();
    m_vOffset = offset;
    m_hTraced.Set(pAircraft);
  }
  void Stop() { m_hTraced = COrv7ObjHandle(); }
  // False (the pose left as it was) without a record of the traced aircraft delay seconds ago.
  bool ComputePose(const COrv7ObjBase* /*pOwner*/, float /*dt*/, float fDelay, bool /*bFlag*/) {
    const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
    const COrv7ObjBase* pTraced = m_hTraced.Get();
    COrv7DFM_Recorder::SData s;
    if (!pRecorder || !pTraced || !pRecorder->GetStateAgo(&s, pTraced, fDelay)) return false;
    m_vPosition = {s.vPos.x + m_vOffset.x, s.vPos.y + m_vOffset.y, s.vPos.z + m_vOffset.z, 1.0f};
    m_vRotation = s.vRot;
    return true;
  }

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjHandle m_hTraced;
};

}  // namespace ORV
