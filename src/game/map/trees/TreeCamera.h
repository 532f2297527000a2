// Camera 0's three matrices as the trees use them: the reversed-depth projection the frame renders
// with, the view, and the view-projection (view x that projection).
#pragma once
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "render/RenderTexturePool.h"

namespace treecamera {

struct SCameraMatrices {
  D3DXMATRIX projection, view, viewProjection;
};

inline SCameraMatrices CameraZero(const COrv7CameraSet& cameras) {
  const COrv7CameraSet::SCameraRecord& c = cameras.m_aCameras[0];
  SCameraMatrices m;
  static_assert(sizeof(D3DXMATRIX) == sizeof(c.mtxView), "matrix layouts");
  std::memcpy(&m.projection, &c.mtxReversedProjection, sizeof(D3DXMATRIX));
  std::memcpy(&m.view, &c.mtxView, sizeof(D3DXMATRIX));
  std::memcpy(&m.viewProjection, &c.mtxViewProjection, sizeof(D3DXMATRIX));
  return m;
}

}  // namespace treecamera
