// The game director's line-of-sight correction: each frame it queues segment queries between
// the camera, the player aircraft and the ground; the next apply pulls the camera in front of an
// obstacle, lifts it above the ground, freezes it after the player's death and smooths how fast
// the helicopter chase camera moves back out.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class CameraView;

namespace ORV {
class COrv7ObjBase;
class COrv7IntersectRequest;

// One answered segment query.
struct CameraSightHit {
  uint32_t uFlags = 0;  // 0 no hit; 0x1000000 a hit to ignore
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vNormal = {0.0f, 1.0f, 0.0f, 0.0f};
};

// Where the queries go: the intersection manager, or a scripted fake in tests.
class CameraSightQueries {
public:
  virtual ~CameraSightQueries() = default;
  // A query handle, -1 when refused.
  virtual int32_t Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags) = 0;
  // False while the query has no result.
  virtual bool Fetch(int32_t nHandle, CameraSightHit* pOut) = 0;
  virtual float TerrainHeight(float x, float z) = 0;
};

// The intersection manager's segment queries (handles index this frame's requests).
class CameraIntersectQueries : public CameraSightQueries {
public:
  static constexpr int32_t kCapacity = 16;
  int32_t Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags) override;
  bool Fetch(int32_t nHandle, CameraSightHit* pOut) override;
  float TerrainHeight(float x, float z) override;
  // Forgets this frame's requests (the manager frees them at its frame start).
  void Clear() { m_nCount = 0; }

private:
  COrv7IntersectRequest* m_apRequest[kCapacity] = {};
  int32_t m_nCount = 0;
};

// What the director hands over each frame.
struct CameraSightFrame {
  CameraView* pView = nullptr;        // the composed view, corrected in place
  COrv7ObjBase* pPlayer = nullptr;
  int32_t nLookMode = 1;              // 1 without an active pass
  int32_t nActivePass = -1;           // the current camera's active pass
  int32_t nCameraNumber = -1;
  bool bTransitionRunning = false;
  float fDelta = 0.0f;
};

class CameraLineOfSight {
public:
  enum Query : int32_t {
    kGround,
    kPlayerTo,     // camera to player
    kPlayerFrom,   // player to camera
    kRightTo,
    kRightFrom,
    kLeftTo,
    kLeftFrom,
    kUpTo,
    kUpFrom,
    kDownTo,
    kDownFrom,
    kLookTo,       // camera to the last look point
    kLookFrom,
    kDeath,
    kQueryCount,
  };
  static constexpr float kNoDistance = 99999.0f;

  CameraLineOfSight();
  void Reset();
  void SetQueries(CameraSightQueries* pQueries) { m_pQueries = pQueries; }

  void IssueLineOfSightQueries(const CameraSightFrame& frame);
  void ApplyLineOfSight(const CameraSightFrame& frame);

  // Mission events end the freeze.
  void ClearDeathFreeze() { deathFreeze = 0; }

  int32_t handles[kQueryCount];
  zylib::Vector4 cameraToPlayer = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 lookPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 lastCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t deathFreeze = 0;
  uint8_t sideByte = 0;
  float sideTimer = 0.0f;
  float chaseDistance;  // the last frame's helicopter chase distance
  float chaseRate = 0.0f;

private:
  int32_t Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags);
  float DistanceOf(int32_t nQuery, const zylib::Vector4& player, CameraSightHit* pHit);
  void ClearHandles();

  CameraSightQueries* m_pQueries = nullptr;
  CameraIntersectQueries m_intersect;
};

// 2 for player planes, 3 for player helicopters, 0 for anything else.
int32_t GetPlayerFlightType(const COrv7ObjBase* pPlayer);

}  // namespace ORV
