// The post-effect owners of the render pass: the velocity and motion-blur passes (slots 44 and
// 57), the frame's post-effect record (slot 13), the multisampled reflection resolve (slot 40),
// the edge-detection outline chain (slots 41, 47, 48, 49, 51) and the sand haze (slot 43). Their
// window-thread events fill a record of the current frame parity and queue a render-thread draw
// of one full-screen quad.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

// What the post effects read of the game above them; the game installs it. Without it there is
// no target (the blur's target value is 0) and the sand effect is inactive.
struct SPostEffectWorld {
  // The player's target position when a player object with a resolving handle and flight flag
  // 2 exists: true and the point (x, y, z, w).
  bool (*pfnTargetPosition)(float* pOut4) = nullptr;
  // The effect manager's global effect with a player object present.
  bool (*pfnSandActive)() = nullptr;
};
void SetPostEffectWorld(const SPostEffectWorld& world);

namespace postfx {
// The depth of a view distance for the default lens (near 0.1, far 24000).
float DepthOfDistance(float x);
// The shared quad (four corners of x, y, u, v) on the render thread: vertex c32 = the parity's
// colour, one strip.
void DrawFullScreenQuad(int32_t nParity);
}  // namespace postfx

class COrv7MotionBlur {
public:
  struct SRecord {
    zylib::Matrix44 mtxCurrent;   // camera 0's view-projection
    zylib::Matrix44 mtxPrevious;  // the previous pose view-projection
    zylib::Matrix44 mtxInverse;   // the inverse pose view-projection
    float afTarget[4];
    float afRange[4];
    float afBlend[4];
    float afParam[9];
    float afTunable[2];
    float fReflection;
    int32_t nQuad;
  };
  static COrv7MotionBlur* GetInstance();
  // Copies the pending parameters into the active ones.
  void CommitParameters();
  // The target from the game (player object with flight flag 2), else none.
  void UpdateTarget();
  // Slot 44: the velocity record and its draw; slot 57: the blur draw.
  void OnVelocity();
  void OnMotionBlur();
  const SRecord& GetRecord(int32_t nParity) const { return m_aRecord[nParity & 1]; }

  zylib::Matrix44 m_mtxSaved;  // the previous frame's pose view-projection (zero at start)
  float m_afTarget[4] = {};
  float m_afParam[9] = {0.5f, 10.0f, 200.0f, 1.0f, 0.3f, 0.05f, 1.0f, 3000.0f, 3000.0f};
  float m_afPending[9] = {0.5f, 10.0f, 200.0f, 1.0f, 0.3f, 0.05f, 1.0f, 3000.0f, 3000.0f};
  float m_fTargetActive = 0.0f;
  uint8_t m_bReflection = 1;
  // A cut-scene's extra value, and its skip byte: set on frames that do not continue the last.
  float m_fExtra = 0.0f;
  uint8_t m_bSkip = 0;

private:
  SRecord m_aRecord[2] = {};
};

class COrv7PostEffect {
public:
  struct SRecord {
    zylib::Matrix44 mtxViewProjection;
    float afFocus[4];  // far edge depth, near edge depth, 0, 0
    float afTarget[4];
    float afActive[4];
    int32_t nQuad;
  };
  static COrv7PostEffect* GetInstance();
  // Slot 13: the parity's quad colour (1, 1, 1, 1) and the record.
  void OnFrame();
  const SRecord& GetRecord(int32_t nParity) const { return m_aRecord[nParity & 1]; }

private:
  SRecord m_aRecord[2] = {{}, {}};
};

class COrv7MSAAReflection {
public:
  // Slot 40: "MSAA Reflection".
  void OnRender();
};

class COrv7ReductionBuffer {
public:
  struct SRecord {
    float afTexel[4];
    float fThreshold;
    int32_t nQuad;
    float afHalfTexel[3][4];  // targets 6, 7 and 3
  };
  static COrv7ReductionBuffer* GetInstance();
  // Slots 41, 47, 48, 49 and 51 on or off as a group.
  void Enable();
  void Disable();
  void OnPrepare();
  void OnSobel();
  void OnPreset47();
  void OnSecondEffect();
  void OnAddScene();
  const SRecord& GetRecord(int32_t nParity) const { return m_aRecord[nParity & 1]; }

  int32_t m_anValue[2] = {1000, 200};
  float m_afSize[4] = {};  // width, height and half of each
  float m_fThresholdPercent = 100.0f;
  uint16_t m_uWord = 0;

private:
  SRecord m_aRecord[2] = {};
};

class COrv7SandFilter {
public:
  struct SRecord {
    float afParam[9];
    int32_t nQuad;
  };
  static COrv7SandFilter* GetInstance();
  // Slot 43: the sand draw while the sand effect is active.
  void OnRender();
  const SRecord& GetRecord(int32_t nParity) const { return m_aRecord[nParity & 1]; }

  float m_afParam[9] = {5000.0f, 9800.0f, 8000.0f, 1500.0f, 400.0f, 150.0f, 10.0f, 1000.0f, 100.0f};

private:
  SRecord m_aRecord[2] = {};
};

// Create the singletons and install their slots in the render pass (the post effect also
// installs the reflection's slot 40 and makes the quad); the deletes reset their slots.
void CreateMotionBlur();
void CreatePostEffect();
void CreateReductionBuffer();
void CreateSandFilter();
void DeleteMotionBlur();
void DeletePostEffect();
