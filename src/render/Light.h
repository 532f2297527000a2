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

  // The light's system shader parameters for a camera of the camera set: directions, colours
  // (bAllLights false: the second and third count as 0 in the first colour block), ambient,
  // common and specular colours, the fixed rim and test values and the camera's position; then
  // the render-flag override is reset. Calls are counted.
  static void ApplyShaderParameters(int32_t nView, bool bAllLights);
  // Material selection of the object passes: blend mode, two-pass flag (draw type 5) and the
  // material texture id. Kept as the last selection.
  struct SMaterialSelection {
    int32_t nBlendMode = 0;
    uint8_t bTwoPass = 0;
    uint32_t uTexture = 0;
  };
  static void SelectMaterial(int32_t nBlendMode, bool bTwoPass, uint32_t uTexture);
  static const SMaterialSelection& GetMaterialSelection();
  // The light's own material texture id, 0 when it has none.
  static uint32_t GetMaterialTexture();
  static void SetMaterialTexture(uint32_t uTexture);
  // The lock display region for a view: a point and a vector with its factor; zero vectors
  // clear it.
  static void SetLockRegion(int32_t nView, const float* pPoint, const float* pVector, float fFactor);
  static const float* GetLockRegionPoint(int32_t nView);
  // The four values of shader constant 38 (the projector).
  static const float* GetProjectorValues();
  static int32_t GetApplyCount();
  static int32_t GetLastAppliedView();
};
