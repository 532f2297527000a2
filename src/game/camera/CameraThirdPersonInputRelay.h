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

// The ASM and DFM views' relays: shells for now (their axes are not built).
class COrv7CameraASMThirdPersonInputRelay {
public:
  virtual ~COrv7CameraASMThirdPersonInputRelay() = default;
};

class COrv7CameraDFMThirdPersonInputRelay {
public:
  virtual ~COrv7CameraDFMThirdPersonInputRelay() = default;
};
