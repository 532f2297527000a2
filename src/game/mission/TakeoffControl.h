// The player aircraft's landing on a runway and its take-off from it: one state machine (1 to 4
// landing, 5 to 7 take-off) that the flight mission control steps each frame. What it reads and
// does to the plane goes through its world, which the object layer installs; without it there is
// no player plane and nothing steps.
#pragma once
#include <cstdint>

class COrv7TakeoffControl {
public:
  // The player plane and its flight engine as the landing and take-off read and drive them.
  class World {
  public:
    struct Plane {
      float fX = 0.0f, fY = 0.0f, fZ = 0.0f;
      float fSpeed = 0.0f;
      bool bLandingAssist = false;
      bool bOnGround = false;
      bool bStopped = false;
    };
    // Control-lock bits of the player.
    enum : uint32_t { kLock0 = 0x1, kLock1 = 0x2, kLock2 = 0x4, kLock9 = 0x200 };
    enum : int32_t { kGroundLanding = 1, kGroundTakeoff = 2 };
    virtual ~World() = default;
    // False when the player aircraft is not a player plane.
    virtual bool GetPlane(Plane* /*pOut*/) const { return false; }
    virtual bool IsMapLoaded() const { return false; }
    // The flight engine's over-runway flag.
    virtual void SetOverRunway(bool /*bOn*/) {}
    virtual void EnterLanding() {}
    virtual void SetGroundMode(int32_t /*nMode*/) {}
    virtual void SetControlLocks(uint32_t /*uBits*/, bool /*bOn*/) {}
    virtual void ResetLandingView() {}
    // The take-off roll: the engine starts it with the height parameter, the plane's model state
    // follows its next transform, it is placed (x, runway height, z, heading), its hit points
    // are restored unless bKeepHitPoints and its equipment is reset.
    virtual void StartTakeoffRoll(float /*fHeightParameter*/, float /*fX*/, float /*fY*/, float /*fZ*/,
                                  float /*fHeading*/, bool /*bKeepHitPoints*/) {}
    // The plane flies above the height parameter.
    virtual bool IsAboveTakeoffHeight(float /*fHeightParameter*/) const { return false; }
    // The camera director's landing camera value.
    virtual void SetLandingCameraValue(int32_t /*nValue*/) {}
  };
  static World& GetWorld();
  // The caller keeps ownership; null restores the empty world.
  static void SetWorld(World* pWorld);

  enum : int32_t { kIdle = 0, kLandingBegin = 1, kLandingAssist = 2, kTouchDown = 3, kRollOut = 4,
                   kTakeoffWait = 5, kTakeoffRoll = 6, kClimb = 7 };

  virtual ~COrv7TakeoffControl() = default;
  // State, flags and elapsed time to 0; the runway and take-off settings stay.
  void Clear();
  // Four corners (x, z) in the script's order and the runway height.
  void SetRunway(const float afCorners[8], float fHeight);
  // Heading in radians.
  void SetTakeoff(float fX, float fZ, float fHeading, float fHeightParameter);
  void StartTakeoff() { SetState(kTakeoffWait); }
  // Landing starts: the landing camera value by the mission and objective, camera event 57.
  void StartLanding(int32_t nMissionId, int32_t nObjective);
  bool IsLanding() const { return m_nState >= 1 && m_nState <= 4; }
  bool IsTakingOff() const { return m_nState >= 5 && m_nState <= 7; }
  // The point (x, z) inside the runway quad; a positive tolerance widens it by that much, any
  // other tolerance takes the quad as it is. An unset runway holds nothing.
  bool IsOnRunway(float fX, float fZ, float fTolerance) const;
  void Step(float fDelta);
  int32_t GetState() const { return m_nState; }
  float GetElapsed() const { return m_fElapsed; }
  static int32_t LandingCameraValue(int32_t nMissionId, int32_t nObjective);

  int32_t m_nState = 0;
  uint32_t m_uFlags = 0;
  float m_fElapsed = 0.0f;
  float m_afRunway[8] = {};
  float m_fRunwayHeight = 0.0f;
  float m_fTakeoffX = 0.0f;
  float m_fTakeoffZ = 0.0f;
  float m_fTakeoffHeading = 0.0f;
  float m_fTakeoffHeight = 0.0f;

private:
  void SetState(int32_t n) {
    m_nState = n;
    m_fElapsed = 0.0f;
  }
};
