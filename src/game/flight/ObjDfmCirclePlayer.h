// The player's DFM lock circle. It stands where the nose line meets the target's range; in the
// alternative aim mode (selected equipment of kind 7) a snap swings it from the nose onto the
// target once the nose comes close, and back once it strays. It also places the aim marker.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/ObjDfmCircle.h"

namespace ORV {

class COrv7Obj_DfmCirclePlayer : public COrv7Obj_DfmCircle {
public:
  // Swings an angle offset between the free angle and 0: 0 free, 1 snapping in, 2 snapped,
  // 3 releasing.
  class CSnap {
  public:
    virtual ~CSnap() = default;
    float Step(float dt, float fAngle);
    // The player tuning the circle's Bind installs.
    void SetPlayerTuning();
    void Clear();

    int32_t m_nState = 0;
    float m_fValue = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fTime = 0.0f;
    float m_fSnapAccel = 0.1f;
    float m_fReleaseAccel = 0.1f;
    float m_fSnapAngle = 0.5f;
    float m_fReleaseAngle = 1.0f;
    float m_fHoldTime = 0.2f;
  };

  COrv7Obj_DfmCirclePlayer() { COrv7Obj_DfmCirclePlayer::Reset(); }
  ~COrv7Obj_DfmCirclePlayer() override { m_snap.Clear(); }

  float GetViewMetric() override;
  bool GetAimPoint(zylib::Vector2* pOut) override;
  float GetWeight() override;
  void Bind(COrv7ObjBase* pOwner) override;
  void Reset() override;
  void Update(float dt) override;
  virtual void UpdateCentre(float dt);

  void UpdateAimMode();
  // The nose line of the owner meeting the plane through the target square to the nose.
  bool ProjectBoresight(zylib::Vector2* pOut);

  // What the HUD reads: the drawn position while valid (the aim marker), the lock value (the
  // progress ratio) and whether the lock runs.
  int32_t GetRadii(zylib::Vector2* pOut) const {
    if (pOut) *pOut = m_vDrawn;
    return m_bValid ? 1 : 0;
  }
  bool IsRunning() const { return m_bRunning != 0; }

  COrv7ObjBase* m_pPlayer = nullptr;
  CSnap m_snap;
  zylib::Vector2 m_vAimPoint = {-1000.0f, -1000.0f};
  int32_t m_bAimPointValid = 0;

  zylib::Vector2 m_vDrawn = {0.0f, 0.0f};
  float m_fLockValue = 0.0f;
  uint8_t m_bValid = 0;
  uint8_t m_bRunning = 0;
};

// The screen point where a 10000 m line from the object along the direction meets the plane
// through the point square to the object's forward axis, with the current camera; false when the
// meeting lies beyond the line's end or behind the camera (then (0, 0) is written).
bool ScreenPointOnPlane(zylib::Vector2* pOut, COrv7ObjBase* pObj, const zylib::Vector4& direction,
                        const zylib::Vector4& point);

}  // namespace ORV
