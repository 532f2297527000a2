/*
 * Holds the video output values and runs stereo rendering, in which a frame is drawn once for each
 * of two eyes. PrepareFrame has to come first: it saves the unshifted cameras and computes the
 * offsets that SetEyeCamera then applies for an eye, and NextEye switches to the other one. The
 * current eye exists twice, as a member that changes at submission and as an atomic that queued
 * callbacks change when the draw queue reaches them. With stereo off, both settle on eye 0.
 */
#include <atomic>
#include <cmath>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "render/RenderPass.h"

namespace {

QxDisplayWords g_videoMode = {};
COrv7VideoOutput g_videoOutput;
// Per frame half: (0, 0, 1, 1), (-0.5, 0, 0.5, 1), (0.5, 0, 0.5, 1).
float g_aafOutput[2][12] = {};
COrv7StereoScopic3D* g_pStereo = nullptr;
std::atomic<int32_t> g_nRenderEye{0};

void EmptyOutputCallback(IDirect3DDevice9*, void*) {}
// The eye callbacks go in submission order: the frame selects eyes between its targets, where
// no scene's draw orders are open.
void SetRenderEyeOne(IDirect3DDevice9*, void*) { g_nRenderEye.store(1); }
void FlipRenderEye(IDirect3DDevice9*, void*) { g_nRenderEye.store(g_nRenderEye.load() ? 0 : 1); }

}  // namespace

QxDisplayWords COrv7VideoOutput::SetDefaults() {
  uint32_t nWidth, nHeight;
  GetRenderSize(&nWidth, &nHeight);
  g_videoMode.anWord[0] = nWidth;
  g_videoMode.anWord[1] = nHeight;
  g_videoMode.anWord[2] = 2;
  g_videoMode.anWord[3] = 0;
  static constexpr float kValues[12] = {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
  for (float* p : g_aafOutput)
    for (int i = 0; i < 12; ++i) p[i] = kValues[i];
  return g_videoMode;
}
const QxDisplayWords& COrv7VideoOutput::GetMode() { return g_videoMode; }
const float* COrv7VideoOutput::GetOutputValues(int32_t nParity) { return g_aafOutput[nParity & 1]; }

void COrv7VideoOutput::QueueOutput() {
  // The pointer selects the values of the ring half current at queue time, so they must stay in
  // static storage until the callback runs.
  QxDrawPushCallback(EmptyOutputCallback, g_aafOutput[QxDrawGetValueRingHalf() & 1]);
}

void COrv7VideoOutput::InstallVideoOutputEvent() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance())
    pPass->InstallEvent(kEventSlot, &g_videoOutput, &COrv7VideoOutput::QueueOutput);
}
void COrv7VideoOutput::RemoveVideoOutputEvent() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->ResetEvent(kEventSlot);
}

uint8_t COrv7StereoScopic3D::s_bEnabled = 0;

COrv7StereoScopic3D* COrv7StereoScopic3D::Create() {
  if (!g_pStereo) {
    g_pStereo = new COrv7StereoScopic3D();
    // Only a real creation switches stereo off; a later call returns the existing object and
    // leaves the flag alone.
    s_bEnabled = 0;
  }
  return g_pStereo;
}
COrv7StereoScopic3D* COrv7StereoScopic3D::GetInstance() { return g_pStereo; }
void COrv7StereoScopic3D::Destroy() {
  delete g_pStereo;
  g_pStereo = nullptr;
}
int32_t COrv7StereoScopic3D::GetRenderEyeIndex() { return g_nRenderEye.load(); }

void COrv7StereoScopic3D::ComputeParameters() {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  float a = set.m_afFieldOfView[0];
  float b = 0.0325f;
  // Without user settings, convergence, separation and swap keep their earlier values, and only
  // the field of view and half eye distance take the defaults.
  if (m_nUseSettings > 0) {
    m_fConvergence = m_fUserConvergence;
    m_fSeparation = static_cast<float>(m_nDepthSetting) * 0.0221f;
    m_bSwap = m_nSwapEyes != 0 ? 1 : 0;
    if (m_nUseFieldOfView > 0) a = m_fUserFieldOfView * 3.14159265f / 180.0f;
    b = m_fEyeDistance * 0.001f * 0.5f;
  }
  m_fHalfEyeDistance = b;
  // Zero separation would be a divisor below, so both offsets become 0 and the two eyes coincide.
  if (m_fSeparation == 0.0f) {
    m_fProjectionOffset = m_fCameraOffset = 0.0f;
    return;
  }
  // w is the view's extent at the convergence distance. With a 90 degree field of view,
  // convergence 10, separation 0.221 and b 0.0325, w is 20, the camera offset about 1.47 and the
  // projection offset about 0.0735.
  const float w = 2.0f * std::tan(a * 0.5f) * m_fConvergence;
  m_fCameraOffset = b * 0.5f * w / m_fSeparation;
  m_fProjectionOffset = w != 0.0f ? m_fCameraOffset / w : 0.0f;
}

void COrv7StereoScopic3D::PrepareFrame() {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    // ShiftCameras starts from these copies for either eye, so the second eye's shift does not add
    // to the first.
    m_amtxSavedView[n] = set.m_aCameras[n].mtxView;
    m_avSavedPosition[n] = set.m_aCameras[n].vPosition;
  }
  ComputeParameters();
  if (s_bEnabled) {
    m_bCurrentEye = 1;
    QxDrawPushCallback(SetRenderEyeOne, nullptr);
  } else {
    g_nRenderEye.store(0);
  }
}

void COrv7StereoScopic3D::NextEye() {
  if (!s_bEnabled) {
    m_bCurrentEye = 0;
    return;
  }
  // PrepareFrame starts on eye 1, so the first call moves to eye 0; the queued flip keeps the
  // render-side index in step.
  m_bCurrentEye = m_bCurrentEye ? 0 : 1;
  QxDrawPushCallback(FlipRenderEye, nullptr);
}

// The eyes get opposite signs: unswapped, eye 0 is +1 and eye 1 is -1; a swap of 1 reverses both.
float COrv7StereoScopic3D::EyeSign(int32_t nEye) const {
  if (nEye == 0) return m_bSwap == 1 ? -1.0f : 1.0f;
  return m_bSwap == 0 ? -1.0f : 1.0f;
}

void COrv7StereoScopic3D::SetEyeProjection(int32_t nEye) const {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // Reversed depth: far and near exchanged.
  QxMatrixSetPerspectiveOffCenter(set.m_afFieldOfView[0], set.m_afAspect[0], 1.0f, m_fProjectionOffset * EyeSign(nEye),
                                  1.0f, 0.0f, set.m_afFar[0], set.m_afNear[0]);
}

void COrv7StereoScopic3D::SetEyeCamera(int32_t nEye) {
  SetEyeProjection(nEye);
  COrv7CameraSet::SCameraRecord& c = COrv7CameraSet::GetInstance().m_aCameras[0];
  // Reads back the projection SetEyeProjection has just set, so that call must come first.
  QxMatrixGetProjection(reinterpret_cast<D3DXMATRIX*>(&c.mtxReversedProjection));
  c.mtxProjection = cameraset::ReverseDepth(c.mtxReversedProjection);
  ShiftCameras(m_fCameraOffset * EyeSign(nEye));
}

void COrv7StereoScopic3D::ShiftCameras(float fOffset) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Vector4 right = set.m_aCameras[0].mtxWorldRotation.row[0];
  right.w = 0.0f;
  // A zero right axis is not normalised and gives no shift.
  if (!right.IsZero3()) right.Normalize3();
  right = {right.x * fOffset, right.y * fOffset, right.z * fOffset, 0.0f};
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    if (n == 2) continue;  // the shadow camera
    const zylib::Vector4& p = m_avSavedPosition[n];
    set.m_aCameras[n].vPosition = {p.x + right.x, p.y + right.y, p.z + right.z, p.w};
    // Moving the eye by r moves the world by -r in view space.
    zylib::Matrix44 view = m_amtxSavedView[n];
    for (int k = 0; k < 3; ++k)
      view.At(3, k) -= right.x * view.At(0, k) + right.y * view.At(1, k) + right.z * view.At(2, k);
    set.SetViewMatrix(view, n);
  }
  set.UpdateMatrices();
}
