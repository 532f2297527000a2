// The manoeuvre-playback part of a DFM component. Least form: no manoeuvre data exists, so a
// start records its kind and aircraft but nothing plays; the pose fields are those a playing
// part would give.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_MayaManeuver {
public:
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Start(int32_t nKind, COrv7ObjBase* pAircraft) {
    m_nKind = nKind;
    m_pAircraft = pAircraft;
  }
  void Clear() {
    m_bPlaying = false;
    m_nKind = 0;
    m_pAircraft = nullptr;
  }
  bool IsPlaying() const { return m_bPlaying; }
  void Step(float fDelta) { m_fTime += fDelta; }

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjBase* m_pAircraft = nullptr;
  int32_t m_nKind = 0;
  bool m_bPlaying = false;
  float m_fTime = 0.0f;
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Matrix34 m_mtxRotation;
};

}  // namespace ORV
