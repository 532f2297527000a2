/*
 * Keeps lights, ambient, specular, fog and cut-scene values in file-level variables and uploads
 * them as global shader constants. The setters for these just store, and values reach the shaders
 * when one of the Apply methods runs. ApplyShaderParameters sends the stored lights as they are,
 * while the cinema and object variants work on local copies in which cut-scene lights may replace
 * some, so the stored lights survive a cut-scene. CreateLight hooks OnRender into the render pass.
 * SetLightCamera places camera 4 from the sun angles held at that moment, so SetSunAngles has to
 * come first.
 */
#include "render/Light.h"

#include <cmath>
#include <cstring>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxDrawState.h"
#include "engine/frontend/QxShader.h"
#include "render/CameraSet.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

namespace {
// Defaults: a white key light along (1, 1, 1) and three unlit fill lights.
SOrv7LightRecord MakeLight(float dx, float dy, float dz, float c) {
  SOrv7LightRecord r;
  r.afDirection[0] = dx;
  r.afDirection[1] = dy;
  r.afDirection[2] = dz;
  r.afDirection[3] = 0.0f;
  r.afColor[0] = r.afColor[1] = r.afColor[2] = c;
  r.afColor[3] = 0.0f;
  return r;
}
// 0.57735 is 1 / sqrt(3), which gives the key light's direction unit length.
SOrv7LightRecord g_aLight[COrv7Light::kLightCount] = {
    MakeLight(0.57735f, 0.57735f, 0.57735f, 1.0f), MakeLight(0.0f, -1.0f, 0.0f, 0.0f),
    MakeLight(1.0f, 0.0f, 0.0f, 0.0f), MakeLight(-1.0f, 0.0f, 0.0f, 0.0f)};
// Get returns this for a number out of range, so callers receive a valid reference. Writes to it
// persist until the next such call but are not uploaded.
SOrv7LightRecord g_none;
float g_afAmbient[4] = {0.3f, 0.3f, 0.3f, 0.5f};
float g_afSpecular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
float g_afCommon2[4] = {1.0f, 1.0f, 1.0f, 0.0f};
constexpr uint32_t kSceneMaterialTexture = 0x4010113;
COrv7Light::SMaterialSelection g_material;
uint32_t g_uMaterialTexture = 0;
constexpr int32_t kViews = 5;
float g_aafLockPoint[kViews][4] = {};
float g_aafLockVector[kViews][4] = {};
float g_afProjector[4] = {};
int32_t g_nApplyCount = 0;
int32_t g_nLastView = -1;
float g_afFogHeight[4] = {};
COrv7Light::FogColorSource g_pfnFogColor = nullptr;
float g_afEyeRotation[4] = {};
int32_t g_nDisabled = 0;
float g_afSunAngles[2] = {};
float g_afLightAnchor[4] = {};
float g_afLightTarget[4] = {};
int32_t g_nLightCameraFlag = 0;
uint32_t g_auLightTexture[2] = {};
float g_afCinemaColor[4] = {};
uint32_t g_uCinemaColorTexture = 0;
float g_afCinemaDirectional[COrv7Light::kDirectionalValues] = {};
// bPresent tells a black light from no light at all. The colour is already multiplied by the
// intensity, and the fourth components stay 0.
struct SCinemaLight {
  bool bPresent = false;
  float afDirection[4] = {};
  float afColor[4] = {};
};
SCinemaLight g_aCinema[COrv7Light::kCinemaLightCount];
COrv7Light::CinemaLightSource g_pfnCinemaSource = nullptr;
// Static storage lets Cinema return a reference to a light it has just built; the next lookup of
// the same number overwrites it.
SCinemaLight g_aFromSource[COrv7Light::kCinemaLightCount];

// A cinema light from its direction (normalised unless exactly zero), colour and intensity.
SCinemaLight MakeCinemaLight(const float* pDirection, const float* pColor, float fIntensity) {
  SCinemaLight c;
  c.bPresent = true;
  if (pDirection) {
    const float x = pDirection[0], y = pDirection[1], z = pDirection[2];
    const float l = std::sqrt(x * x + y * y + z * z);
    // (0, 3, 4) has length 5, so k is 0.2 and the result is (0, 0.6, 0.8). The second test covers
    // components so small that their squares underflow to 0, and NaN, where dividing would be
    // useless.
    const float k = (x == 0.0f && y == 0.0f && z == 0.0f) || !(l > 0.0f) ? 1.0f : 1.0f / l;
    c.afDirection[0] = x * k;
    c.afDirection[1] = y * k;
    c.afDirection[2] = z * k;
  }
  if (pColor)
    for (int i = 0; i < 3; ++i) c.afColor[i] = pColor[i] * fIntensity;
  return c;
}

// Cinema light c: the cut-scene's record when its source gives one, else the one set here.
const SCinemaLight& Cinema(int32_t c) {
  // The source is asked on each lookup, so its values may change between calls. It returns seven
  // floats: direction in 0 to 2, colour in 3 to 5, intensity in 6. Null falls back to the light
  // from SetCinemaLight.
  if (g_pfnCinemaSource)
    if (const float* r = g_pfnCinemaSource(c)) return g_aFromSource[c] = MakeCinemaLight(r, r + 3, r[6]);
  return g_aCinema[c];
}
bool InRange(int32_t n) { return n >= 0 && n < COrv7Light::kLightCount; }

// The stored directions and colours with cinema light 0 in place of light 0.
void BaseLights(float* pDirs, float* pCols) {
  // Each light takes four floats, so both arrays need room for 4 * kLightCount; light n starts at
  // index 4 * n.
  for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) {
    std::memcpy(pDirs + 4 * n, g_aLight[n].afDirection, 16);
    std::memcpy(pCols + 4 * n, g_aLight[n].afColor, 16);
  }
  if (const SCinemaLight& c0 = Cinema(0); c0.bPresent) {
    std::memcpy(pDirs, c0.afDirection, 16);
    std::memcpy(pCols, c0.afColor, 16);
  }
}
// Light n takes cinema light c when it is present; true when it did.
bool TakeCinema(float* pDirs, float* pCols, int32_t n, int32_t c) {
  const SCinemaLight& l = Cinema(c);
  // An absent cinema light leaves both arrays alone, so light n keeps what it held.
  if (!l.bPresent) return false;
  std::memcpy(pDirs + 4 * n, l.afDirection, 16);
  std::memcpy(pCols + 4 * n, l.afColor, 16);
  return true;
}
// Both pairs of constants, 1 with 0 and 19 with 18, receive the same lights here, unlike in
// ApplyShaderParameters, where the two colour sets can differ.
void WriteLights(const float* pDirs, const float* pCols) {
  QxShaderSetGlobalConstantVector(1, pDirs);
  QxShaderSetGlobalConstantVector(0, pCols);
  QxShaderSetGlobalConstantVector(19, pDirs);
  QxShaderSetGlobalConstantVector(18, pCols);
}
}  // namespace

SOrv7LightRecord& COrv7Light::Get(int32_t nLight) { return InRange(nLight) ? g_aLight[nLight] : g_none; }

void COrv7Light::SetColor(int32_t nLight, const float* pColor, float fIntensity) {
  if (!InRange(nLight) || !pColor) return;
  // The stored colour includes the intensity: 0.5 at intensity 2 is kept as 1. Code that reads
  // afColor must not multiply by fIntensity again.
  for (int i = 0; i < 3; ++i) g_aLight[nLight].afColor[i] = pColor[i] * fIntensity;
  g_aLight[nLight].afColor[3] = 0.0f;
  g_aLight[nLight].fIntensity = fIntensity;
}
// Stored as given, without the normalising that cinema lights get, so the caller supplies the
// length it wants.
void COrv7Light::SetDirection(int32_t nLight, const float* pDirection) {
  if (!InRange(nLight) || !pDirection) return;
  for (int i = 0; i < 3; ++i) g_aLight[nLight].afDirection[i] = pDirection[i];
  g_aLight[nLight].afDirection[3] = 0.0f;
}
// For light 0 a present cinema light 0 wins over the stored one. When that came from the source,
// the pointer's contents change at the next lookup, so copy them if they must last.
const float* COrv7Light::GetDirection(int32_t nLight) {
  if (nLight == 0)
    if (const SCinemaLight& c0 = Cinema(0); c0.bPresent) return c0.afDirection;
  return InRange(nLight) ? g_aLight[nLight].afDirection : nullptr;
}
void COrv7Light::SetAmbientColor(const float* pColor) {
  if (pColor)
    for (int i = 0; i < 4; ++i) g_afAmbient[i] = pColor[i];
}
void COrv7Light::SetSpecularColor(const float* pColor) {
  if (pColor)
    for (int i = 0; i < 4; ++i) g_afSpecular[i] = pColor[i];
}
const float* COrv7Light::GetAmbientColor() { return g_afAmbient; }
const float* COrv7Light::GetSpecularColor() { return g_afSpecular; }

void COrv7Light::ApplyShaderParameters(int32_t nView, bool bAllLights) {
  ++g_nApplyCount;
  g_nLastView = nView;
  float dirs[16], cols[16], masked[16];
  // Copies the stored lights directly; cinema lights play no part in this method.
  for (int32_t n = 0; n < kLightCount; ++n) {
    std::memcpy(dirs + 4 * n, g_aLight[n].afDirection, 16);
    std::memcpy(cols + 4 * n, g_aLight[n].afColor, 16);
  }
  std::memcpy(masked, cols, sizeof(masked));
  // Index 4 is the start of light 1 and 32 bytes are eight floats, so lights 1 and 2 go black
  // while 0 and 3 stay. Constant 0 gets this masked set and constant 18 the full one.
  if (!bAllLights) std::memset(masked + 4, 0, 32);  // colours 1 and 2
  QxShaderSetGlobalConstantVector(1, dirs);
  QxShaderSetGlobalConstantVector(19, dirs);
  QxShaderSetGlobalConstantVector(0, masked);
  QxShaderSetGlobalConstantVector(18, cols);
  QxShaderSetGlobalConstantVector(11, g_afAmbient);
  QxShaderSetGlobalConstantVector(17, g_afCommon2);
  QxShaderSetGlobalConstantVector(47, g_afSpecular);
  const float rim[4] = {0.55f, 0.0f, 0.0f, 0.0f};
  const float test1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float test2[4] = {0.3f, 0.75f, 0.0f, 0.0f};
  QxShaderSetGlobalConstantVector(39, rim);
  QxShaderSetGlobalConstantVector(52, test1);
  QxShaderSetGlobalConstantVector(53, test2);
  // An unknown view skips the eye position, and constant 13 keeps its last value.
  if (nView >= 0 && nView < COrv7CameraSet::kCameraCount)
    QxShaderSetGlobalConstantVector(13, &COrv7CameraSet::GetInstance().m_aCameras[nView].vPosition.x);
  if (PostProcessSceneSlot::GetScene()) QxDrawPushStateRecord(9, kSceneMaterialTexture, kQxOrderOpaque);
  QxDrawResetFlagOverride();
  if (COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance()) pShadow->SetForcedReceiverFlags();
}

void COrv7Light::SelectMaterial(int32_t nBlendMode, bool bTwoPass, uint32_t uTexture) {
  g_material.nBlendMode = nBlendMode;
  g_material.bTwoPass = bTwoPass ? 1 : 0;
  g_material.uTexture = uTexture;
}
const COrv7Light::SMaterialSelection& COrv7Light::GetMaterialSelection() { return g_material; }
uint32_t COrv7Light::GetMaterialTexture() { return g_uMaterialTexture; }
// Separate from the texture given to SelectMaterial; setting one does not change the other.
void COrv7Light::SetMaterialTexture(uint32_t uTexture) { g_uMaterialTexture = uTexture; }

void COrv7Light::SetLockRegion(int32_t nView, const float* pPoint, const float* pVector, float fFactor) {
  if (nView < 0 || nView >= kViews) return;
  for (int i = 0; i < 4; ++i) {
    g_aafLockPoint[nView][i] = pPoint ? pPoint[i] : 0.0f;
    // The factor scales all four components of the vector but not the point. A null pointer clears
    // its entry to zeros.
    g_aafLockVector[nView][i] = pVector ? pVector[i] * fFactor : 0.0f;
  }
}
const float* COrv7Light::GetLockRegionPoint(int32_t nView) {
  static const float s_afZero[4] = {};
  return nView >= 0 && nView < kViews ? g_aafLockPoint[nView] : s_afZero;
}
const float* COrv7Light::GetProjectorValues() { return g_afProjector; }
namespace {
COrv7Light* g_pLight = nullptr;
}  // namespace

COrv7Light* COrv7Light::GetInstance() { return g_pLight; }

void COrv7Light::OnRender() {
  ++m_nRenderCount;
  // Passing false uploads lights 1 and 2 as black in constant 0.
  ApplyShaderParameters(3, false);
}

void BindTextureDeferred(uint32_t uSampler, uint32_t uTextureId, uint32_t uFlags, float fDepth) {
  // One record is made and may be pushed to several queues, once for each order bit set. fDepth
  // matters to the sorted queue alone.
  void* p = QxDrawMakeStateRecord(uSampler, uTextureId);
  if (uFlags == kQxOrderOpaque) {
    QxDrawPushCallbackOpaque(QxDrawStateCallback, p);
    return;
  }
  if (uFlags & kQxOrderList) QxDrawPushCallback(QxDrawStateCallback, p);
  if (uFlags & kQxOrderOpaque) QxDrawPushCallbackOpaque(QxDrawStateCallback, p);
  if (uFlags & kQxOrderFar) QxDrawPushCallbackFar(QxDrawStateCallback, p);
  if (uFlags & kQxOrderSorted) QxDrawPushCallbackSorted(QxDrawStateCallback, p, fDepth);
  if (uFlags & kQxOrderNear) QxDrawPushCallbackNear(QxDrawStateCallback, p);
}

// The event is installed just on the call that creates the light, so the render pass must exist by
// then for OnRender to be hooked up.
COrv7Light* CreateLight() {
  if (g_pLight) return g_pLight;
  g_pLight = new COrv7Light();
  if (COrv7RenderPass* p = COrv7RenderPass::GetInstance())
    p->InstallEvent(COrv7Light::kRenderSlot, g_pLight, &COrv7Light::OnRender);
  return g_pLight;
}

void DestroyLight() {
  if (!g_pLight) return;
  // The slot holds a pointer to the light, so it is emptied before the delete.
  if (COrv7RenderPass* p = COrv7RenderPass::GetInstance()) p->ResetEvent(COrv7Light::kRenderSlot);
  delete g_pLight;
  g_pLight = nullptr;
}

int32_t COrv7Light::GetApplyCount() { return g_nApplyCount; }
int32_t COrv7Light::GetLastAppliedView() { return g_nLastView; }

void COrv7Light::SetFogHeightParameters(const float* pValues) {
  // Null keeps the previous values, as in SetEyeRotation; SetCinemaDirectional, by contrast,
  // clears on null.
  if (pValues) std::memcpy(g_afFogHeight, pValues, sizeof(g_afFogHeight));
}
const float* COrv7Light::GetFogHeightParameters() { return g_afFogHeight; }
// Changes the first component alone; ApplyShaderParameters uploads it in constant 17.
void COrv7Light::SetCommonParameter(float fX) { g_afCommon2[0] = fX; }

void COrv7Light::SetCinemaLight(int32_t nLight, const float* pDirection, const float* pColor, float fIntensity) {
  if (nLight < 0 || nLight >= kCinemaLightCount) return;
  // Replaces the whole light and marks it present, even with null pointers, which leave a zero
  // direction or a black colour.
  g_aCinema[nLight] = MakeCinemaLight(pDirection, pColor, fIntensity);
}
void COrv7Light::SetCinemaLightSource(CinemaLightSource pfnSource) { g_pfnCinemaSource = pfnSource; }
void COrv7Light::ClearCinemaLight(int32_t nLight) {
  // Clears the light set here; one delivered by the cinema source still takes precedence.
  if (nLight >= 0 && nLight < kCinemaLightCount) g_aCinema[nLight] = SCinemaLight{};
}
void COrv7Light::ClearCinemaLights() {
  for (SCinemaLight& c : g_aCinema) c = SCinemaLight{};
}

void COrv7Light::ApplyCinemaLighting(uint32_t uFlags, bool bUseLights3And4) {
  float dirs[16], cols[16];
  BaseLights(dirs, cols);
  // Flags of 0 black out lights 1 and 2. With bUseLights3And4, cinema lights 3 and 4 stand in for
  // lights 1 and 2 whatever bits are set. Otherwise bits 2 and 4 pick cinema lights 1 and 2, and a
  // clear bit leaves the stored light burning.
  if (uFlags == 0) {
    std::memset(cols + 4, 0, 32);
  } else if (bUseLights3And4) {
    TakeCinema(dirs, cols, 1, 3);
    TakeCinema(dirs, cols, 2, 4);
  } else {
    if (uFlags & 2) TakeCinema(dirs, cols, 1, 1);
    if (uFlags & 4) TakeCinema(dirs, cols, 2, 2);
  }
  WriteLights(dirs, cols);
}

void COrv7Light::ApplyObjectLighting(uint32_t uFlags, bool bUseLights3And4, uint32_t uTexture) {
  // While disabled, the constants keep whatever was uploaded last.
  if (g_nDisabled) return;
  float dirs[16], cols[16];
  BaseLights(dirs, cols);
  if (uFlags == 0) {
    std::memset(cols + 4, 0, 32);
  } else if (bUseLights3And4) {
    // Here cinema lights 3 and 4 go to lights 0 and 1, not 1 and 2 as in ApplyCinemaLighting. Both
    // results are taken before the test, because calling them inside the || would skip the second
    // whenever the first succeeded.
    const bool b3 = TakeCinema(dirs, cols, 0, 3);
    const bool b4 = TakeCinema(dirs, cols, 1, 4);
    if (b3 || b4) {
      // Index 8 is light 2, removed once either replacement is in. If neither is present, all the
      // base lights stay.
      std::memset(dirs + 8, 0, 16);
      std::memset(cols + 8, 0, 16);
    }
  } else {
    // Unlike in ApplyCinemaLighting, a clear bit turns its light black. With flags of 4, light 1
    // is black and light 2 takes cinema light 2, or keeps its stored values if that is absent.
    if (uFlags & 2) TakeCinema(dirs, cols, 1, 1);
    else std::memset(cols + 4, 0, 16);
    if (uFlags & 4) TakeCinema(dirs, cols, 2, 2);
    else std::memset(cols + 8, 0, 16);
  }
  // The post-process slot keeps no suspension: a scene in it is active.
  if (PostProcessSceneSlot::GetScene()) {
    if (uTexture) QxDrawPushStateRecord(9, uTexture, kQxOrderOpaque | kQxOrderFar);
    if (g_auLightTexture[0]) QxDrawPushStateRecord(8, g_auLightTexture[0], kQxOrderOpaque | kQxOrderFar);
    // The eye rotation is uploaded together with the second light texture; without that texture
    // constant 40 is left alone.
    if (g_auLightTexture[1]) {
      QxDrawPushStateRecord(10, g_auLightTexture[1], kQxOrderOpaque);
      QxShaderSetGlobalConstantVector(40, g_afEyeRotation);
    }
  }
  WriteLights(dirs, cols);
  // The same numbers as in ApplyShaderParameters. Change both together, or the result depends on
  // which method ran last.
  const float rim[4] = {0.55f, 0.0f, 0.0f, 0.0f};
  const float test1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float test2[4] = {0.3f, 0.75f, 0.0f, 0.0f};
  QxShaderSetGlobalConstantVector(39, rim);
  QxShaderSetGlobalConstantVector(52, test1);
  QxShaderSetGlobalConstantVector(53, test2);
  // Without a fog colour source, constant 20 is uploaded as zeros rather than left over from an
  // earlier call.
  float fog[4] = {};
  if (g_pfnFogColor) g_pfnFogColor(fog);
  QxShaderSetGlobalConstantVector(20, fog);
  QxShaderSetGlobalConstantVector(21, g_afFogHeight);
}

void COrv7Light::SetDisabled(int32_t nDisabled) { g_nDisabled = nDisabled; }
void COrv7Light::SetFogColorSource(FogColorSource pfnSource) { g_pfnFogColor = pfnSource; }
void COrv7Light::SetLightTextures(uint32_t uFirst, uint32_t uSecond) {
  g_auLightTexture[0] = uFirst;
  g_auLightTexture[1] = uSecond;
}
uint32_t COrv7Light::GetLightTexture(int32_t n) { return n == 0 || n == 1 ? g_auLightTexture[n] : 0; }
void COrv7Light::SetCinemaColor(const float* pColor, uint32_t uTexture) {
  // A null colour clears the texture as well, ignoring uTexture.
  if (!pColor) return ClearCinemaColor();
  std::memcpy(g_afCinemaColor, pColor, sizeof(g_afCinemaColor));
  g_uCinemaColorTexture = uTexture;
}
void COrv7Light::ClearCinemaColor() {
  std::memset(g_afCinemaColor, 0, sizeof(g_afCinemaColor));
  g_uCinemaColorTexture = 0;
}
const float* COrv7Light::GetCinemaColor() { return g_afCinemaColor; }
uint32_t COrv7Light::GetCinemaColorTexture() { return g_uCinemaColorTexture; }
void COrv7Light::SetCinemaDirectional(const float* pValues) {
  if (pValues) std::memcpy(g_afCinemaDirectional, pValues, sizeof(g_afCinemaDirectional));
  else std::memset(g_afCinemaDirectional, 0, sizeof(g_afCinemaDirectional));
}
const float* COrv7Light::GetCinemaDirectional() { return g_afCinemaDirectional; }
void COrv7Light::SetEyeRotation(const float* pValues) {
  if (pValues) std::memcpy(g_afEyeRotation, pValues, sizeof(g_afEyeRotation));
}

// Stores the angles; a light camera already placed does not move until SetLightCamera runs again.
void COrv7Light::SetSunAngles(float fAzimuthDegrees, float fElevationDegrees) {
  g_afSunAngles[0] = fAzimuthDegrees;
  g_afSunAngles[1] = fElevationDegrees;
}
void COrv7Light::GetSunAngles(float* pAzimuthDegrees, float* pElevationDegrees) {
  if (pAzimuthDegrees) *pAzimuthDegrees = g_afSunAngles[0];
  if (pElevationDegrees) *pElevationDegrees = g_afSunAngles[1];
}

void COrv7Light::SetLightCamera(const float* pAnchor, const float* pTarget, float fFovDegrees, float fAspect,
                                int32_t nFlag) {
  if (!pAnchor || !pTarget) return;
  std::memcpy(g_afLightAnchor, pAnchor, sizeof(g_afLightAnchor));
  std::memcpy(g_afLightTarget, pTarget, sizeof(g_afLightTarget));
  g_nLightCameraFlag = nFlag;
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  constexpr int32_t kLightCamera = 4;
  constexpr float kDegToRad = 3.14159265f / 180.0f;
  cams.SetDepthRange(0.1f, 10.0f, kLightCamera);
  cams.SetLens(fFovDegrees * kDegToRad, fAspect, kLightCamera);
  // The camera's axes from the sun angles: back towards the sun, right level, up over them.
  const float az = g_afSunAngles[0] * kDegToRad, el = g_afSunAngles[1] * kDegToRad;
  const float sa = std::sin(az), ca = std::cos(az), se = std::sin(el), ce = std::cos(el);
  // With both angles 0, back is (0, 0, -1), right is (-1, 0, 0) and up is (0, 1, 0). Taking the
  // axes from the angles, not from a cross product with a fixed up vector, keeps them valid when
  // the sun is straight overhead.
  const float back[3] = {sa * ce, se, -ca * ce};
  const float right[3] = {-ca, 0.0f, -sa};
  const float up[3] = {-se * sa, ce, se * ca};
  float d = 0.0f;
  // The target contributes just its distance from the anchor; the viewing direction comes from the
  // angles. Anchor (0, 0, 0) and target (3, 0, 4) give d = 5, so with both angles 0 the eye sits
  // at (0, 0, -5).
  for (int i = 0; i < 3; ++i) d += (pTarget[i] - pAnchor[i]) * (pTarget[i] - pAnchor[i]);
  d = std::sqrt(d);
  // Very large coordinates can overflow the squares to infinity; the eye then falls back to the
  // anchor.
  if (!std::isfinite(d)) d = 0.0f;
  float eye[3];
  for (int i = 0; i < 3; ++i) eye[i] = pAnchor[i] + back[i] * d;
  // Keeps the camera's previous view matrix, although the anchor, target, flag, depth range and
  // lens have been updated by now.
  if (!std::isfinite(eye[0]) || !std::isfinite(eye[1]) || !std::isfinite(eye[2])) return;
  const float* axes[3] = {right, up, back};
  zylib::Matrix44 view;
  view.SetIdentity();
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) view.At(i, k) = axes[k][i];
    // Minus the dot product of eye and axis moves the eye to the origin. In the example above,
    // back gives -(-5 * -1) = -5, so the anchor lies at view z = -5: the camera looks down
    // negative z.
    view.At(3, k) = -(eye[0] * axes[k][0] + eye[1] * axes[k][1] + eye[2] * axes[k][2]);
  }
  cams.SetViewMatrix(view, kLightCamera);
}
const float* COrv7Light::GetLightCameraAnchor() { return g_afLightAnchor; }
const float* COrv7Light::GetLightCameraTarget() { return g_afLightTarget; }
int32_t COrv7Light::GetLightCameraFlag() { return g_nLightCameraFlag; }
