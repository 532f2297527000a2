// The frame's five render cameras as matrices: lens, standard- and reversed-depth projections,
// view, view-projection, inverses, pose and a six-plane frustum each. The camera code writes
// views, poses and lenses during the update; the render pass turns them into projections and
// frustums once a frame (COrv7RenderPass::PrepareCameras); the drawing code reads them.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

// Six planes (a, b, c, d), unit normals pointing inwards: a point p is inside a plane when
// a p.x + b p.y + c p.z + d >= 0. All-zero planes keep everything.
struct Frustum {
  float afPlane[6][4] = {};
  void Clear();
};

// Fills a frustum from a combined matrix (row vectors): of its columns x, y, z, w the planes
// w - x, w + x, w - y, w + y, w - z, w + z, each divided by the length of its normal (left as
// it is when that length is 0).
void ExtractFrustumPlanes(float (*pPlanes)[4], const zylib::Matrix44& m);
inline void ExtractFrustumPlanes(Frustum* pOut, const zylib::Matrix44& m) { ExtractFrustumPlanes(pOut->afPlane, m); }

// The pose block the camera code hands over: the camera's rotation rows (right, up, back), its
// position (w = 1), its look direction (w = 0) and a fourth vector kept as it is.
struct SCameraPose {
  zylib::Vector4 avRow[3];
  zylib::Vector4 vPosition;
  zylib::Vector4 vDirection;
  zylib::Vector4 vExtra;
};

class COrv7CameraSet {
public:
  static constexpr int32_t kCameraCount = 5;
  static constexpr float kDefaultFieldOfView = 0.8028514f;  // 46 degrees
  static constexpr float kDefaultAspect = 1.7777778f;
  static constexpr float kDefaultNear = 0.1f;
  static constexpr float kDefaultFar = 24000.0f;

  static COrv7CameraSet& GetInstance();
  COrv7CameraSet();
  virtual ~COrv7CameraSet() = default;
  COrv7CameraSet(const COrv7CameraSet&) = default;
  COrv7CameraSet& operator=(const COrv7CameraSet&) = default;

  // The display aspect: every camera's aspect and the one SetDepthRange tests.
  void SetAspect(float fAspect);
  void SetLens(float fFieldOfView, float fAspect, int32_t nCamera);
  // For camera 0 a near of exactly 0.1 becomes 0.038 on a display wider than 16:9 and 0.025 on
  // one wider than 16:3.
  void SetDepthRange(float fNear, float fFar, int32_t nCamera);
  // Stores the view and derives the up vector (the view's second column, normalised when
  // longer than 0.001).
  void SetViewMatrix(const zylib::Matrix44& view, int32_t nCamera);
  void SetPose(const SCameraPose& pose, int32_t nCamera);
  // Right-handed look-at from the camera's position and look direction with the current view's
  // up vector; the identity when the direction or an axis is shorter than 0.01.
  void BuildViewMatrix(zylib::Matrix44* pOut, int32_t nCamera) const;
  // view-projection = view x reversed-depth projection.
  void ComputeViewProjection(int32_t nCamera);
  // Adds the world offset to the positions of cameras 0 and 1, refreshes their up vectors and
  // updates all matrices.
  void ApplyWorldOffset();
  // Camera 3 takes camera 0's projections, cameras 1 and 4 build theirs from their own lens;
  // then every camera's view-projection, inverses and world rotation, and the current-camera
  // readings (camera 0).
  void UpdateMatrices();

  // Per camera the lens: vertical field of view (radians), aspect, near and far.
  float m_afAspect[kCameraCount];
  float m_afFieldOfView[kCameraCount];
  float m_afNear[kCameraCount];
  float m_afFar[kCameraCount];
  // The display aspect that SetDepthRange tests.
  float m_fDisplayAspect = kDefaultAspect;
  // Added to camera-relative world positions; ApplyWorldOffset adds it to cameras 0 and 1.
  zylib::Vector4 m_vOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  // Camera 0's depth range, read by the camera view's projection.
  float m_fNear = kDefaultNear;
  float m_fFar = kDefaultFar;
  // The stored transform and the matrix it refers to (camera 0's view times its standard-depth
  // projection, whose depth term grows with the distance): together the world-to-screen matrix.
  zylib::Matrix44 m_mtxTransform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  zylib::Matrix44 m_mtxViewProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const zylib::Matrix44* m_pViewProjection = &m_mtxViewProjection;
  // The current camera (camera 0): position (w = 1), heading and roll (radians), rotation rows
  // with the position in the last row (the inverse view), and the projection's vertical scale.
  zylib::Vector4 m_vCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fHeading = 0.0f;
  zylib::Matrix44 m_mtxCamera = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  float m_fProjectionScale = 1.0f;
  float m_fRoll = 0.0f;
  // Per camera six inward planes (see Frustum); all-zero planes keep everything.
  float m_aafFrustum[kCameraCount][6][4] = {};
  struct SCameraRecord {
    zylib::Matrix44 mtxProjection;          // standard depth: 0 at the near plane, 1 at the far
    zylib::Matrix44 mtxReversedProjection;  // reversed depth: 1 at the near plane, 0 at the far
    zylib::Matrix44 mtxView;
    zylib::Matrix44 mtxViewProjection;  // view x reversed-depth projection
    zylib::Matrix44 mtxInverseView;
    zylib::Matrix44 mtxInverseProjection;  // of the reversed-depth projection
    zylib::Matrix34 mtxWorldRotation;      // the first three rows of the inverse view
    zylib::Vector4 vUp;                    // w = 0
    // The pose block.
    zylib::Vector4 avPoseRow[3];
    zylib::Vector4 vPosition;
    zylib::Vector4 vDirection;
    zylib::Vector4 vPoseExtra;
  };
  SCameraRecord m_aCameras[kCameraCount];
  // The view being drawn and the frame parity the map flips.
  int32_t m_nViewIndex = 0;

private:
  void UpdateCurrentCamera();
};

inline COrv7CameraSet& GetCameraSet() { return COrv7CameraSet::GetInstance(); }

// Non-zero when the sphere (centre, radius in w) is not wholly outside any plane of frustum
// nIndex of the set (or of the frustum given).
int32_t TestSphereInFrustum(const COrv7CameraSet& set, const float* pSphere, int32_t nIndex);
int32_t TestSphereInFrustum(const Frustum& frustum, const float* pSphere);
// Zeroes all five frustums of the set.
void ClearFrustums(COrv7CameraSet& set);

namespace cameraset {
// Right-handed standard-depth perspective (a zero cotangent stays 0).
zylib::Matrix44 Perspective(float fFieldOfView, float fAspect, float fNear, float fFar);
// The standard-depth form of a reversed-depth projection and back: m22 := -m22 - 1, m32 := -m32.
zylib::Matrix44 ReverseDepth(const zylib::Matrix44& m);
}  // namespace cameraset
