// The scene lights given to global shader constants: four lights with colour and direction,
// and the ambient and specular colours.
#pragma once
#include <cstdint>

struct SOrv7LightRecord {
  float afColor[4] = {};
  float afDirection[4] = {0.0f, -1.0f, 0.0f, 0.0f};
  float fIntensity = 1.0f;
};

class COrv7RenderPass;

class COrv7Light {
public:
  static constexpr int32_t kLightCount = 4;
  static constexpr uint32_t kRenderSlot = 22;
  // The singleton CreateLight made, null before and after DestroyLight.
  static COrv7Light* GetInstance();
  // Slot 22's callback: the shader parameters of camera 3 without lights 1 and 2.
  void OnRender();
  int32_t m_nRenderCount = 0;
  // 1 while the render pass runs slot 22 for the low-resolution target.
  static inline int32_t s_nSecondPass = 0;
  static SOrv7LightRecord& Get(int32_t nLight);
  // Out-of-range lights are ignored.
  static void SetColor(int32_t nLight, const float* pColor, float fIntensity);
  static void SetDirection(int32_t nLight, const float* pDirection);
  // Light N's direction (cinema light 0's for N = 0 while it exists); null outside 0..3.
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

  // Fog-height parameters (constant 21) and the first component of common parameter 2.
  static void SetFogHeightParameters(const float* pValues);
  static const float* GetFogHeightParameters();
  static void SetCommonParameter(float fX);

  // The cinema lights 0 to 4 a cut-scene supplies: presence, direction (normalised unless it
  // is exactly zero), colour times intensity. Cinema light 0 replaces light 0's direction.
  static constexpr int32_t kCinemaLightCount = 5;
  static void SetCinemaLight(int32_t nLight, const float* pDirection, const float* pColor, float fIntensity);
  static void ClearCinemaLight(int32_t nLight);
  static void ClearCinemaLights();
  // The cut-scene's cinema lights: record n (0 to 4) as seven floats, direction, colour and
  // intensity, or null while that light is off. With a source installed its records come
  // before the ones set above.
  using CinemaLightSource = const float* (*)(int32_t n);
  static void SetCinemaLightSource(CinemaLightSource pfnSource);
  // Directions and colours with the cinema lights mapped in (constants 1, 0, 19, 18).
  static void ApplyCinemaLighting(uint32_t uFlags, bool bUseLights3And4);
  // The same for objects with their own mapping, the light textures and the fixed constants;
  // nothing while the disabled word is set.
  static void ApplyObjectLighting(uint32_t uFlags, bool bUseLights3And4, uint32_t uTexture);
  static void SetDisabled(int32_t nDisabled);
  // The two light texture ids of the object lighting (samplers 8 and 10).
  static void SetLightTextures(uint32_t uFirst, uint32_t uSecond);
  // Light texture n (0 or 1), 0 for none.
  static uint32_t GetLightTexture(int32_t n);
  // A cut-scene's light colour (four floats) with its texture id; cleared to zeros and id 0.
  static void SetCinemaColor(const float* pColor, uint32_t uTexture);
  static void ClearCinemaColor();
  static const float* GetCinemaColor();
  static uint32_t GetCinemaColorTexture();
  // A cut-scene's directional light as its record gives it: a colour (four floats), two angles,
  // and three values, kept as given; cleared to zeros.
  static constexpr int32_t kDirectionalValues = 9;
  static void SetCinemaDirectional(const float* pValues);
  static const float* GetCinemaDirectional();
  // The eye-rotation constant (40) written with the second light texture.
  static void SetEyeRotation(const float* pValues);
  // The map environment's fog colour (r, g, b, fourth value) the object lighting writes to
  // constant 20; it stays 0 while no source is installed (the app installs the map set's).
  using FogColorSource = void (*)(float* pOut);
  static void SetFogColorSource(FogColorSource pfnSource);

  // The sun's place in degrees (azimuth about the vertical, elevation above the horizon), as
  // the map's sky gives it; 0, 0 until then.
  static void SetSunAngles(float fAzimuthDegrees, float fElevationDegrees);
  static void GetSunAngles(float* pAzimuthDegrees, float* pElevationDegrees);
  // The light camera (camera 4): keeps anchor, target and flag; camera 4 takes near 0.1, far
  // 10, the field of view (degrees) and the aspect, and a view from the sun's side of the
  // anchor at the target's distance, looking along the sunlight (its up axis tilts with the
  // sun's elevation, so it never lines up with the view axis).
  static void SetLightCamera(const float* pAnchor, const float* pTarget, float fFovDegrees, float fAspect,
                             int32_t nFlag);
  static const float* GetLightCameraAnchor();
  static const float* GetLightCameraTarget();
  static int32_t GetLightCameraFlag();
};

// Queues a render-thread bind of a texture to a sampler: flags exactly 2 the opaque order only,
// else one queueing per flag set, in this order: 1 submission, 2 opaque, 8 far, 4 depth-sorted
// at fDepth, 16 near. A sampler outside 0..15 binds nothing when it runs.
void BindTextureDeferred(uint32_t uSampler, uint32_t uTextureId, uint32_t uFlags, float fDepth);

// The light singleton: made once (again a no-op), its constructor installs slot 22 of the
// render pass when one exists; DestroyLight resets the slot and deletes it.
COrv7Light* CreateLight();
void DestroyLight();
