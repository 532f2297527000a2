// The ASM display: the entry ring with its start burst and end collapse, the aim cross and
// heading diamond of the attack leg, the entry prompt and the path display.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudAsmPath.h"
#include "game/hud/HudButtonInput.h"
#include "game/hud/HudPartCounts.h"
#include "game/mission/ObjHandle.h"

class COrv7HudAsm : public COrv7HudPartCounts {
public:
  enum : int32_t { kIdle = 0, kBuilding = 1, kPossible = 2, kStarted = 4, kShrinking = 5 };

  COrv7HudAsm();
  virtual ~COrv7HudAsm();
  // Clears the animation block (the aircraft part's reset).
  void Reset() {
    ++m_nResets;
    ResetAnimation();
  }
  void ResetAnimation();
  void Update(float fDelta);
  void UpdateAimMarkers(float fDelta);
  void Draw();
  // 1 with the aim point and the progress along the target area; 0 when it cannot be computed.
  int32_t ComputeAimPoint(zylib::Vector4* pOut, float* pProgress) const;

  COrv7HudButtonInput m_prompt;
  COrv7HudAsmPath m_path;
  // Animation block.
  int32_t m_nRingState = kIdle;
  float m_fRingTime = 0.0f;
  float m_fRingRadius = 0.0f;
  zylib::Vector2 m_vRingCentre = {0.0f, 0.0f};
  int32_t m_bRingCentreValid = 0;
  int32_t m_bBurst = 0;
  int32_t m_bCollapse = 0;
  uint32_t m_uRingColour = 0;
  // Kept as a handle: the target may be gone by the next frame.
  ORV::COrv7ObjHandle m_hRingTarget;
  int32_t m_bCrossValid = 0;
  int32_t m_bDiamondValid = 0;
  zylib::Vector2 m_vCross = {0.0f, 0.0f};
  zylib::Vector2 m_vDiamond = {0.0f, 0.0f};
  int32_t m_bOnTarget = 0;
  float m_fReleaseTime = 0.0f;
};

// 1 when the player's aircraft strays from the ASM guide tube.
int32_t IsOutsideAsmTube();
