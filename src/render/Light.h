// The scene lights given to global shader constants: four lights with colour and direction,
// and the ambient and specular colours.
#pragma once
#include <cstdint>

struct SOrv7LightRecord {
  float afColor[4] = {};
  float afDirection[4] = {0.0f, -1.0f, 0.0f, 0.0f};
  float fIntensity = 1.0f;
};

class COrv7Light {
public:
  static constexpr int32_t kLightCount = 4;
  static SOrv7LightRecord& Get(int32_t nLight);
  // Out-of-range lights are ignored.
  static void SetColor(int32_t nLight, const float* pColor, float fIntensity);
  static void SetDirection(int32_t nLight, const float* pDirection);
  static const float* GetDirection(int32_t nLight);
  static void SetAmbientColor(const float* pColor);
  static void SetSpecularColor(const float* pColor);
  static const float* GetAmbientColor();
  static const float* GetSpecularColor();
};
