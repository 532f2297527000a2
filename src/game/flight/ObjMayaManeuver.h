// Playback of one pre-authored manoeuvre track for its owner aircraft: laid out from the pose at
// the start, bent towards a target, and handed to the owner as a position and rotation rows.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;
struct SManeuverBlock;

class COrv7Obj_MayaManeuver {
public:
  enum : int32_t { kIdle = 0, kApproach = 1, kPlaying = 2 };

  COrv7Obj_MayaManeuver();
  virtual ~COrv7Obj_MayaManeuver();

  void SetOwner(COrv7ObjBase* pOwner);
  void Reset();
  void Start(int32_t nKind, COrv7ObjBase* pTarget);
  void Update(float fDelta);
  bool IsPlaying() const { return m_nState != kIdle; }
  bool IsPlayingFinite() const { return m_nState != kIdle && m_nKind != 27; }
  void Stop() { m_nState = kIdle; }
  bool IsKind27() const { return m_nKind == 27; }
  bool IsKind29() const { return m_nKind == 29; }
  // Duration - elapsed while playing (-1 when negative), else -1.
  float GetRemainingTime() const;
  void SetEndAlignment(const zylib::Matrix34& rows, const zylib::Vector4& v);
  // The pose at the track's end with progress 1 (the free placement), its angles and the drift
  // rates. False without a block.
  bool PredictEnd(zylib::Vector4* pPosition, zylib::EulerAngles* pAngles, zylib::Vector4* pRates) const;
  // The owner's Euler angles of rows (pitch, yaw, roll; 0 for tiny atan2 arguments).
  static zylib::EulerAngles AnglesOfRows(const zylib::Matrix34& m);

  float m_fStepTime = 0.0f;
  zylib::Matrix34 m_mtxRotation;  // output rows
  zylib::Matrix34 m_mtxBase;
  zylib::Matrix34 m_mtxAligned;
  zylib::Matrix34 m_mtxEndAlign;
  zylib::Vector4 m_vEndAlign = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};  // output position
  zylib::Vector4 m_vStart = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRates = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjHandle m_hTarget;
  const SManeuverBlock* m_pBlock = nullptr;
  int32_t m_nState = kIdle;
  int32_t m_nKind = 4;
  int32_t m_nTargetSeen = 0;
  zylib::Vector4 m_vTargetPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::EulerAngles m_targetAngles = {0.0f, 0.0f, 0.0f};
  float m_fElapsed = 0.0f;
  bool m_bAlign = false;
  float m_fLateralScale = 1.0f;
  float m_fOffsetX = 0.0f;
  float m_fOffsetY = 0.0f;
  float m_fGainA = 1.0f;
  float m_fGainB = 1.0f;
  float m_fKnee = 0.0f;
  float m_fEarlySpeed = 1.0f;

  // The warped track time of elapsed t; kind 27 wraps into the duration.
  float WarpTime(float t) const;

private:
  // One play step at elapsed t; false when the track has ended.
  bool PlayStep(float t);
  void RefreshTarget(COrv7ObjBase* pTarget);
};

}  // namespace ORV
