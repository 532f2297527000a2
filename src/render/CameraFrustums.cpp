#include "render/CameraFrustums.h"

#include <cmath>

#include "render/RenderTexturePool.h"

void ComputeCameraFrustums(COrv7CameraSet& set) {
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    const zylib::Matrix44& m = set.m_aCameras[n].mtxViewProjection;
    // Row vectors: clip component j is the dot product with column j.
    auto col = [&](int j, float* out) {
      for (int i = 0; i < 4; ++i) out[i] = (&m.row[i].x)[j];
    };
    float c0[4], c1[4], c2[4], c3[4];
    col(0, c0);
    col(1, c1);
    col(2, c2);
    col(3, c3);
    float planes[6][4];
    for (int i = 0; i < 4; ++i) {
      planes[0][i] = c3[i] + c0[i];
      planes[1][i] = c3[i] - c0[i];
      planes[2][i] = c3[i] + c1[i];
      planes[3][i] = c3[i] - c1[i];
      planes[4][i] = c2[i];
      planes[5][i] = c3[i] - c2[i];
    }
    for (int p = 0; p < 6; ++p) {
      const float len = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] +
                                  planes[p][2] * planes[p][2]);
      for (int i = 0; i < 4; ++i) set.m_aafFrustum[n][p][i] = len > 1e-12f ? planes[p][i] / len : 0.0f;
    }
  }
}
