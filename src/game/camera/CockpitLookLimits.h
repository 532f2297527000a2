// The yaw limits of a cockpit pose atlas and the look placements of the cockpit event views: a
// timing pass gives the time's lens and target offset, the atlas the head pose toward a point.
#pragma once

#include "core/math/Vector.h"

class CameraPassRecord;
struct CameraPassSample;
namespace zylib {
struct Matrix44;
}
namespace ORV {
class COrv7ObjBase;
}

class CockpitLookLimits {
public:
  // The atlas's yaw limits as GetPassLookLimits reads them; both 0 without a pass.
  void Init(const CameraPassRecord* pAtlas);
  // Samples the timing pass at the time into the output, turns the player's head toward the
  // point plus the sample's target vector and writes the player's rotation at the origin with
  // the atlas pose before it into the pose. True while the timing pass runs; without a player
  // the pose is left as it is.
  bool LookAt(const zylib::Vector4& target, float fTime, const CameraPassRecord* pAtlas,
              const CameraPassRecord* pTiming, zylib::Matrix44* pPose, CameraPassSample* pOut) const;
  // The same for the given player; false, with nothing written, without a player, pose or output.
  bool LookAt(const ORV::COrv7ObjBase* pPlayer, const zylib::Vector4& target, float fTime,
              const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming, zylib::Matrix44* pPose,
              CameraPassSample* pOut) const;
  // The same for attack aircraft.
  bool LookAtAttack(const ORV::COrv7ObjBase* pPlayer, const zylib::Vector4& target, float fTime,
                    const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming, zylib::Matrix44* pPose,
                    CameraPassSample* pOut) const;
  // The same with the atlas's neutral look.
  bool LookStraight(float fTime, const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming,
                    zylib::Matrix44* pPose, CameraPassSample* pOut) const;

  // Yaw fraction e scaled by the limits: -e / (left / pi) for e > 0, else e / (right / pi);
  // 0 when either limit is 0; clamped to [-1, 1].
  float ScaleYaw(float e) const;

  float m_fLeft = 0.0f;
  float m_fRight = 0.0f;

private:
  void TurnHead(const ORV::COrv7ObjBase& player, const zylib::Vector4& target, const CameraPassRecord* pAtlas,
                const CameraPassSample& timing, zylib::Matrix44* pPose) const;
};
