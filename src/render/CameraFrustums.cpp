/*
 * Rebuilds each camera's frustum planes from its view matrix and a projection whose field of view
 * is widened below 16:9.
 */
#include "render/CameraFrustums.h"

#include "render/CameraSet.h"

void ComputeCameraFrustums(COrv7CameraSet& set) {
  constexpr float kWide = 16.0f / 9.0f;
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    const float fAspect = set.m_afAspect[n];
    float fFov = set.m_afFieldOfView[n];
    // At 4:3, a value of 60 becomes 80.
    if (fAspect < kWide && fAspect > 0.0f) fFov = fFov * kWide / fAspect;
    const zylib::Matrix44 projection = cameraset::Perspective(fFov, fAspect, set.m_afNear[n], set.m_afFar[n]);
    zylib::Matrix44 m;
    m.Multiply(projection, set.m_aCameras[n].mtxView);  // view x projection
    ExtractFrustumPlanes(set.m_aafFrustum[n], m);
  }
}
