// Camera 0's three matrices as the trees use them, from what the camera set holds: the view is
// the inverse of the camera's rotation rows with its position, the view-projection is the set's,
// and the projection is the one between them (view x projection = view-projection).
#pragma once
#include <cmath>
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "render/RenderTexturePool.h"

namespace treecamera {

struct SCameraMatrices {
  D3DXMATRIX projection, view, viewProjection;
};

inline SCameraMatrices CameraZero(const COrv7CameraSet& cameras) {
  SCameraMatrices m;
  D3DXMATRIX camera;
  std::memcpy(&camera, &cameras.m_mtxCamera, sizeof(camera));
  std::memcpy(&m.viewProjection, cameras.m_pViewProjection ? cameras.m_pViewProjection : &cameras.m_mtxViewProjection,
              sizeof(D3DXMATRIX));
  // A near-singular camera matrix is used as it is.
  FLOAT fDet = 0.0f;
  if (std::fabs(D3DXMatrixDeterminant(&camera)) < 1.0f / 65536.0f || !D3DXMatrixInverse(&m.view, &fDet, &camera))
    m.view = camera;
  D3DXMatrixMultiply(&m.projection, &camera, &m.viewProjection);
  return m;
}

}  // namespace treecamera
