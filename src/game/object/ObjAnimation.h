// The part animation of an aircraft model as the player object drives it. Least form: the control
// block (flag word by bit number, three values, the gear-sequence length, the gauges the plane
// writes) and a count of the bindings to an actor; nothing is animated yet.
#pragma once
#include <cstdint>

#include "game/flight/AircraftAnimState.h"
#include "game/object/ObjAnimationData.h"

namespace ORV {

class COrv7Actor;

class COrv7ObjAnimation {
public:
  void Initialize(COrv7Actor* pActor) {
    m_pActor = pActor;
    ++m_nBinds;
  }
  void Reset() {}
  // Poses the parts from the control block (nothing yet).
  void Update(float /*fDelta*/, COrv7Actor* /*pActor*/) {}
  void SetFlag(int32_t nBit, bool bOn) {
    if (nBit < 0 || nBit > 31) return;
    const uint32_t u = 1u << nBit;
    m_uFlags = bOn ? (m_uFlags | u) : (m_uFlags & ~u);
  }
  // Takes a 96-byte part-animation record with header 1, 0, 1; another keeps the previous data.
  bool SetPartData(const void* pData, size_t uSize) { return m_partData.Set(pData, uSize); }
  bool TestConfigFlag(uint32_t uMask) const { return m_partData.TestConfigFlag(uMask); }
  bool GetFlag(int32_t nBit) const { return nBit >= 0 && nBit < 32 && (m_uFlags >> nBit) & 1u; }

  // The instruments the plane writes each frame.
  struct Gauges {
    AircraftAnimState anim;
    float fAoaIndicator;
    int32_t nGearState;
    float fGearRatio;
    uint32_t uFlags;
    ControlSurfaceState surfaces;
    float fAltitude;
    float fRadarAltitude;
    float fClimbRate;
    float fSpeed;
    float fClock;
    float fDamagePercent;
    float fMach;
    float fNose;
    float fAoa;
    float fSideslip;
  };

  COrv7Actor* m_pActor = nullptr;
  Gauges m_gauges = {};
  uint32_t m_uFlags = 0;
  int32_t m_anValue[3] = {};
  float m_fLength = 0.0f;  // seconds of the gear sequence
  int32_t m_nBinds = 0;
  COrv7ObjAnimationPartData m_partData;
};

}  // namespace ORV
