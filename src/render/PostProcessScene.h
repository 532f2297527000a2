// A post-processing scene as the map owns one, and the render pass's slot of the active scene.
// The post-process chain is not built yet: a scene keeps what it is given.
#pragma once
#include <cstdint>

class PostProcessScene {
public:
  static constexpr int32_t kBlurWeights = 8;
  // Clears everything.
  void Init();
  void DeleteTimers() {}
  // Sun-flare defaults (nothing to reset yet beyond the count).
  void ResetSunFlareDefaults() { ++m_nFlareResets; }

  uint32_t m_uFlags = 0;
  const void* m_pSunData = nullptr;
  const void* m_pColourCurves = nullptr;
  uint32_t m_uColourCurveSize = 0;
  // The map's settings in the order handed over: two values, two scaled by 0.01, three values.
  float m_afSettings[7] = {};
  float m_afBlurWeights[kBlurWeights] = {};
  // The last setting, scaled by 0.01.
  float m_fFinalSetting = 0.0f;
  int32_t m_nFlareResets = 0;
};

class PostProcessSceneSlot {
public:
  // The active scene (null: none).
  static void SetScene(PostProcessScene* pScene);
  static PostProcessScene* GetScene();
};
