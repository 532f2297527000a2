// Three eased look values in [0, 1], 0.5 at rest, stepped from the player's camera-look input.
// The input only chooses a goal (0, 0.5 or 1); the value then travels to it along an eased
// curve in a fixed time.
#pragma once
#include <cstdint>

struct GameInputRecord;

class COrv7CameraThirdPersonInputRelay {
public:
  struct Axis {
    uint32_t uState = 2;
    float fValue = 0.5f;
    float fTimer = 0.0f;
    float fFrom = 0.5f;
    float fTo = 0.5f;
    float fDistance = 0.0f;
  };

  COrv7CameraThirdPersonInputRelay() { Reset(); }
  virtual ~COrv7CameraThirdPersonInputRelay() = default;

  void Reset();
  // Steps A, B, C. The input counts as centred without a record or when free look is off.
  void Update(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive);

  float GetA() const { return m_aAxis[0].fValue; }
  float GetB() const { return m_aAxis[1].fValue; }
  float GetC() const { return m_aAxis[2].fValue; }

  Axis m_aAxis[3];
};

// The ASM chase view's relay: axes A (view turn), B (side, settling on the side last pushed to)
// and C (straight-line travel). A bomber takes its own four travel parameters, other aircraft
// those of the current camera type.
class COrv7CameraASMThirdPersonInputRelay {
public:
  struct Axis {
    float fValue = 0.5f;
    float fTimer = 0.0f;
    float fFrom = 0.5f;
    float fTo = 0.5f;
  };

  COrv7CameraASMThirdPersonInputRelay() { Reset(); }
  virtual ~COrv7CameraASMThirdPersonInputRelay() = default;

  void Reset();
  // Steps A, then B, then C. The input counts as 0 without a record or when input is off.
  void Update(float fDelta, const GameInputRecord* pInput, bool bInputEnabled);

  // A and B: 0 heading for 1, 1 heading for 0, 2 at rest; C: 1 heading for 1, 0 heading for 0, 2 at rest.
  uint32_t m_auState[3];
  Axis m_aAxis[3];
  int32_t m_nSide = 0;            // 1: axis B rests at 0.25, 0: at 0.75
  float m_fTravelHint = 2.0f;     // 2 while axis B heads for an end, 1 on its way back
  int32_t m_nBomber = 0;
};

// The DFM views' axis record; SetGoal keeps the distance with the goal.
struct InputRelayAxis {
  float fValue = 0.5f;
  float fTimer = 0.0f;
  float fFrom = 0.5f;
  float fTo = 0.5f;
  float fDistance = 0.0f;

  void SetGoal(float fNewTimer, float fNewFrom, float fNewTo);
};

// The DFM views' relay: one eased view-turn axis over two seconds, and outputs X and Y that
// follow the player's target in the player's view, pulled further as the DFM circle progresses.
class COrv7CameraDFMThirdPersonInputRelay {
public:
  COrv7CameraDFMThirdPersonInputRelay() { Reset(); }
  virtual ~COrv7CameraDFMThirdPersonInputRelay() = default;

  void Reset();
  // Steps the axis, then the target tracking (nothing without a player or its target; a target
  // position that is not finite leaves the outputs as they were).
  void Update(float fDelta, const GameInputRecord* pInput, bool bDfmActive, bool bInputEnabled);
  // The next tracking step jumps to the target direction.
  void RequestSnap() { m_bSnap = 1; }

  uint32_t m_uState = 2;
  InputRelayAxis m_axis;
  float m_fDirX = 0.0f, m_fDirY = 0.0f;  // smoothed target direction (tangents)
  float m_fOutX = 0.5f, m_fOutY = 1.0f;
  float m_fPullWeight = 0.0f;
  float m_fPullX = 0.0f, m_fPullY = 0.0f;
  float m_fReserved = 1.7f;
  uint8_t m_bSnap = 0;

private:
  void Track(float fDelta, bool bDfmActive);
};
