// The render pass's view-effect object as the cameras drive it: sensor flag (bit 3), a 76-byte
// parameter block, two words, the mode word and the fade and noise timers chained on it. Least
// form: the values are held; nothing draws them yet.
#pragma once
#include <cstdint>

struct ViewEffectFadeTimer {
  uint32_t colour = 0;
  float values[3] = {};
};

struct ViewEffectNoiseTimer {
  static constexpr int32_t kMaxKeys = 16;
  int32_t keyCount = 0;
  float keys[kMaxKeys][2] = {};
};

struct ViewEffectObject {
  static constexpr uint32_t kSensorFlag = 0x8;
  static constexpr int32_t kBlockSize = 76;
  static constexpr int32_t kKernelTaps = 8;

  static ViewEffectObject& GetRenderPassInstance() {
    static ViewEffectObject s_object;
    return s_object;
  }

  uint32_t flags = 0;
  uint8_t parameterBlock[kBlockSize] = {};
  uint32_t words[2] = {};
  uint32_t modeWord = 0;
  float blurNear = 0.0f;
  float blurFar = 0.0f;
  float noise = 0.0f;
  float kernel[kKernelTaps] = {};
  int32_t fadeTimerCount = 0;
  ViewEffectFadeTimer lastFadeTimer;
  int32_t noiseTimerCount = 0;
  ViewEffectNoiseTimer lastNoiseTimer;
};
