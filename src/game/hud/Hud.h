// The HUD as the game framework, the cut-scene mode and the flight models call it. Nothing is drawn
// yet: the HUD keeps its display flags and rendering switch and counts its steps; no instance takes
// messages until one is set.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7Hud {
public:
  virtual ~COrv7Hud() = default;
  // Null while no HUD instance takes messages.
  static COrv7Hud* GetInstance();
  static void SetInstance(COrv7Hud* pHud);
  // Requests information message nId for fTime seconds (0: the message's own time).
  virtual void RequestMessage(int32_t /*nId*/, float /*fTime*/) {}

  static void Create();
  static bool Exists();
  static void Setup();
  static void Reset();
  static void Update(float fDelta);
  static void EnableRendering();
  static void DisableRendering();
  static bool IsRenderingEnabled();
  static void Release();

  struct Counts {
    int nSetups = 0, nResets = 0, nUpdates = 0, nReleases = 0;
  };
  static Counts& GetCounts();
};

class COrv7HudParameter {
public:
  static void SetFlag(uint32_t uFlag);
  static void ClearFlag(uint32_t uFlag);
  static uint32_t GetFlags();
};

class COrv7HudRadar {
public:
  static void Step(float fDelta);
  // Steps so far and the delta of the last one.
  static int32_t GetStepCount();
  static float GetLastDelta();
  static void ResetCounts();
};

// The HUD renderer's per-frame start (COrv7HudRenderer::BeginFrame): the command arena is
// rewound and the credit list aged.
void UpdateDemoCreditList();

// The rotation of three matrix rows (orthonormal, row-vector convention of
// zylib::QuaternionToMatrix34) as a unit quaternion (x, y, z, w), w >= 0.
zylib::Vector4 RotationMatrixToQuaternion(const zylib::Vector4& row0, const zylib::Vector4& row1,
                                          const zylib::Vector4& row2);
