// Where a free-fall bomb released now by the player would land, and how long it would fall.
// Update queues three segment tests; the next late step reads their results.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7IntersectRequest;
class COrv7ObjBase;

// What the prediction reads of the player each frame.
struct SArmsDropPlayer {
  int32_t nWeaponType = -1;  // type of the current equipment slot, -1 without one
  zylib::Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
  int32_t nModeWord = 0;
  int32_t nAirframeClass = 0;
  int32_t nOwnerKey = 0;  // the player's object serial
};

// The services the prediction calls; the default form reads the running game.
class COrv7ArmsDropWorld {
public:
  virtual ~COrv7ArmsDropWorld() = default;
  // False without a player.
  virtual bool GetPlayer(SArmsDropPlayer* pOut);
  virtual float GetGroundHeight(const zylib::Vector4& position);
  virtual COrv7IntersectRequest* RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                                uint32_t uFilter, int32_t nOwnerKey, bool bDebugDraw);
  virtual COrv7IntersectRequest* RequestSegmentEx(const zylib::Vector4& start, const zylib::Vector4& end,
                                                  float fRadius, uint32_t uFilter, int32_t nOwnerKey, bool bDebugDraw,
                                                  bool bExtra);
  virtual void FetchResult(COrv7IntersectRequest* pRequest);
  // The player object, and the objects of the object map within fRadius of the point (at most
  // nMax); the count written.
  virtual COrv7ObjBase* GetPlayerObject();
  virtual int32_t GatherObjects(const zylib::Vector4& point, float fRadius, COrv7ObjBase** ppOut, int32_t nMax);
  // Tells the bomber mission control of a marked target in the blast.
  virtual void NotifyTargetMarked(COrv7ObjBase* pTarget);
};

// Words 6, 7 and 13 of a bomb's parameter block.
struct SArmsDropParams {
  float fSpeedAddend = 0.0f;
  float fBlastRadius = 0.0f;
  float fVerticalAcceleration = 0.0f;
};

class COrv7ArmsIntersectSim {
public:
  explicit COrv7ArmsIntersectSim(COrv7ArmsDropWorld* pWorld = nullptr);
  virtual ~COrv7ArmsIntersectSim();
  COrv7ArmsIntersectSim(const COrv7ArmsIntersectSim&) = delete;
  COrv7ArmsIntersectSim& operator=(const COrv7ArmsIntersectSim&) = delete;

  void SetWorld(COrv7ArmsDropWorld* pWorld) { m_pWorld = pWorld; }
  // The services in use (the running game's unless one is set).
  COrv7ArmsDropWorld* GetWorld() const { return World(); }
  void Reset();
  void Update(float fDelta);
  void LateStep(float fDelta);
  bool GetImpactPoint(zylib::Vector4* pOut) const;
  float GetTimeToImpact() const;
  // Whether an enemy lies in the predicted blast; with bNotify every marked one (mark bit 8) is
  // told to the bomber mission control.
  bool ScanTargets(bool bNotify);

  // The drop values of a bomb type for the player's mode word and airframe class.
  static SArmsDropParams GetDropParams(int32_t nType, int32_t nModeWord, int32_t nAirframeClass);
  // Fall time and ground point of a release at start with velocity v under vertical
  // acceleration a; false below ground, without a real root, or unless a is below 0.
  bool SolveGroundHit(const zylib::Vector4& start, const zylib::Vector4& v, float a, float* pTime,
                      zylib::Vector4* pGround);
  // The three filters shared by every prediction back to empty.
  static void ResetFilters();

  static bool IsBombType(int32_t nType) { return nType >= 15 && nType <= 17; }

  COrv7IntersectRequest* m_pClimb = nullptr;
  COrv7IntersectRequest* m_pFirstHalf = nullptr;
  COrv7IntersectRequest* m_pSecondHalf = nullptr;
  uint8_t m_bClimbing = 0;
  int32_t m_nWeaponType = -1;
  zylib::Vector4 m_vImpact{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t m_bObjectHit = 0;

private:
  void Predict(const SArmsDropPlayer& player);
  void Resolve();
  COrv7ArmsDropWorld* World() const;

  COrv7ArmsDropWorld* m_pWorld;
};

}  // namespace ORV
