#include "effector/cloud/CloudManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/FrameParity.h"
#include "core/JobManager.h"
#include "effector/EffectFrame.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectRandom.h"
#include "effector/EffectTasks.h"
#include "effector/OrderingTable.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

void BeginCloudDraw(int32_t nDeclaration, uint32_t nProgram) {
  VirtualGPU::SetVertexDeclaration(CCloudManager::Get().GetDeclaration(nDeclaration));
  VirtualGPU::SetShaderVariant(nProgram, 0);
  VirtualGPU::ApplyStatePreset(18);
  BindStaticGeometry(0, 0);
}

void EndCloudDraw(int32_t nDeclaration, uint32_t nInstanceVertices) {
  VirtualGPU::CDeclaration* d = CCloudManager::Get().GetDeclaration(nDeclaration);
  if (nInstanceVertices > 0) VirtualGPU::SetInstancing(d, 0, nInstanceVertices);
  DrawIndexedPlain(1, 3, 6);
  if (d) VirtualGPU::ResetStreamFrequency(d);
  VirtualGPU::EndEvent();
}

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
constexpr int32_t kColourTriples[] = {15, 19, 30, 41, 44};

CCloudManager::PushFn g_pfnPush = nullptr;
CCloudManager::FlushFn g_pfnFlush = nullptr;

int32_t PushToJobManager(CX360Job* pJob) { return JobManager::GetInstance()->GetJobQueue().Push(pJob); }
void FlushJobManager() { JobManager::GetInstance()->GetJobQueue().Flush(); }

uint32_t CurrentHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

// Declarations: per element stream, offset, vertices per instance, geometry flag, size, 4.
constexpr int32_t kObjectDesc[] = {0, 0, 4, 1, 16, 4, 3, 0, 4, 0, 16, 4, 11, 0, 4, 0, 48, 4,
                                   12, 0, 4, 0, 48, 4, 13, 0, 4, 0, 48, 4, -1, 0, 0, 0, 0, 0};
constexpr int32_t kBackgroundDesc[] = {0, 0, 4, 1, 16, 4, 11, 0, 4, 0, 16, 4, -1, 0, 0, 0, 0, 0};
constexpr int32_t kPointDesc[] = {0, 0, 4, 1, 16, 4, 4, 0, 4, 0, 16, 4, -1, 0, 0, 0, 0, 0};
constexpr int32_t kFlatDesc[] = {0, 0, 0, 1, 16, 4, -1, 0, 0, 0, 0, 0};

// Draw sides: they read only what was handed to them for the frame half.
void DrawFlatCloud(void* pData) {
  const auto* b = static_cast<const float*>(pData);
  if (!b) return;
  VirtualGPU::BeginEvent("FlatCloud");
  BeginCloudDraw(CCloudManager::kFlatDeclaration, 23);
  VirtualGPU::SetVertexShaderConstants(32, 12, b);
  EndCloudDraw(CCloudManager::kFlatDeclaration, 0);
}

void DrawPointLayer(int32_t nBuffer, int32_t nCount, const float afRegister33[4], const float* pRegister34) {
  const CCloudManager& m = CCloudManager::Get();
  BeginCloudDraw(CCloudManager::kPointDeclaration, nBuffer == 0 ? 18u : 20u);
  VirtualGPU::SetVertexShaderConstants(33, 4, afRegister33);
  if (pRegister34) VirtualGPU::SetVertexShaderConstants(34, 4, pRegister34);
  VirtualGPU::SetStreamSource(m.GetPointBuffer(nBuffer), 4, 0, 16);
  EndCloudDraw(CCloudManager::kPointDeclaration, static_cast<uint32_t>(nCount) * 4u);
}

void DrawHighFlat(void* pData) {
  const auto* pair = static_cast<const float*>(pData);
  if (!pair || !(pair[0] >= 1.0f)) return;
  VirtualGPU::BeginEvent("HiFlatCloud");
  static constexpr float kTile[4] = {0.0f, 0.75f, 0.25f, 0.25f};
  const float afValue[4] = {pair[1], 0.0f, 0.0f, 0.0f};
  DrawPointLayer(0, static_cast<int32_t>(pair[0]), kTile, afValue);
}

void DrawBackgroundFlat(void* pData) {
  const auto* pCount = static_cast<const int32_t*>(pData);
  if (!pCount || *pCount <= 0) return;
  VirtualGPU::BeginEvent("BGFlatCloud");
  static constexpr float kTile[4] = {0.0f, 0.0f, 0.375f, 0.375f};
  DrawPointLayer(1, *pCount, kTile, nullptr);
}

void DrawBackground(void* pData) {
  const auto* d = static_cast<const SCloudDrawList*>(pData);
  CGeometryStream* pStream = CLibrary::GetGeometryStream();
  if (!d || !d->pEntries || d->nCount <= 0 || !pStream) return;
  VirtualGPU::BeginEvent("BGCloud");
  BeginCloudDraw(CCloudManager::kBackgroundDeclaration, 19);
  static constexpr float kTile[4] = {0.75f, 0.0f, 0.25f, 0.125f};
  VirtualGPU::SetVertexShaderConstants(33, 4, kTile);
  pStream->BindAt(11, d->pEntries, 0, 16);
  EndCloudDraw(CCloudManager::kBackgroundDeclaration, static_cast<uint32_t>(d->nCount) * 4u);
}

void AddLayerCallback(uint32_t nLayer, VirtualGPU::LayerFunction pfn, void* pData) {
  if (VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack())
    pLayers->AddCallback(nLayer, pfn, pData);
}

float Ramp(float p, float fLow, float fHigh) {
  if (!(fHigh > fLow)) return p >= fHigh ? 1.0f : 0.0f;
  return (std::clamp(p, fLow, fHigh) - fLow) / (fHigh - fLow);
}

}  // namespace

// ---- flat clouds ----------------------------------------------------------------------------

CFlatCloud::CFlatCloud(float fX, float fZ, const float* pParameters, const uint8_t* pAbove, float fValue)
    : m_pParameters(pParameters), m_pAbove(pAbove), m_fValue(fValue) {
  const float h = pParameters ? pParameters[12] : 0.0f;
  m_afBase[0] = m_afPosition[0] = fX;
  m_afBase[1] = m_afPosition[1] = h;
  m_afBase[2] = m_afPosition[2] = fZ;
  const float r = EffectRandom::Get().PositionValue(fX, fZ);
  m_fRotation = 2.0f * kPi * r;
  const int32_t q = std::clamp(static_cast<int32_t>(std::floor(4.0f * r)), 0, 3);
  m_fQuarter = static_cast<float>(q) * kHalfPi;
  m_fTileU = (q & 2) ? 0.375f : 0.0f;
  m_fTileV = (q & 1) ? 0.375f : 0.0f;
}

void CFlatCloud::PrepareConstants() {
  CConstantDatabase* p = CLibrary::GetConstantDatabase();
  m_pBlock = p ? static_cast<float*>(p->Allocate(CurrentHalf(), kBlockBytes)) : nullptr;
}

void CFlatCloud::Submit() {
  if (m_pBlock) AddLayerCallback(1, &DrawFlatCloud, m_pBlock);
}

void CFlatCloud::UpdateSortPosition() {
  m_afSortPosition[0] = m_afPosition[0];
  m_afSortPosition[1] = m_afPosition[1];
  m_afSortPosition[2] = m_afPosition[2];
  m_afSortPosition[3] = m_fValue;
  m_fSortValue = m_pAbove && *m_pAbove ? -m_fValue : m_fValue;
  std::memcpy(m_afViewPosition, m_afSortPosition, 12);
  m_afViewPosition[3] = m_fSortValue;
}

void CFlatCloud::BuildConstants(float fFade) {
  if (!m_pBlock || !m_pParameters) return;
  const float h = m_pParameters[12];
  const float v[12] = {m_afPosition[0], h, m_afPosition[2], fFade, m_fTileU, m_fTileV, 0.375f, 0.375f,
                       m_fRotation, m_fQuarter, 40.0f, 0.0f};
  std::memcpy(m_pBlock, v, sizeof(v));
}

void CFlatCloud::Move(float fDx, float fDz) {
  m_afPosition[0] = WrapWorld(m_afBase[0] + fDx);
  m_afPosition[1] = m_afBase[1];
  m_afPosition[2] = WrapWorld(m_afBase[2] + fDz);
}

// ---- manager --------------------------------------------------------------------------------

void CCloudManager::SetPushFunction(PushFn pfn) { g_pfnPush = pfn; }
void CCloudManager::SetFlushFunction(FlushFn pfn) { g_pfnFlush = pfn; }

CCloudManager::CCloudManager() { Init(); }
CCloudManager::~CCloudManager() = default;

void CCloudManager::CreateDeviceObjects() {
  DestroyDeviceObjects();
  const int32_t* apDesc[4] = {kObjectDesc, kBackgroundDesc, kPointDesc, kFlatDesc};
  for (int32_t i = 0; i < 4; ++i) m_apDeclaration[i] = VirtualGPU::CreateVertexDeclaration(apDesc[i]);
  for (VirtualGPU::CVertexBuffer*& p : m_apPoints) p = VirtualGPU::CreateVertexBuffer(kPointBufferBytes, 0);
  UploadPoints(0, m_afHighFlat, m_nHighFlat);
  UploadPoints(1, m_afBackgroundFlat, m_nBackgroundFlat);
}

void CCloudManager::DestroyDeviceObjects() {
  for (VirtualGPU::CDeclaration*& p : m_apDeclaration) {
    if (p) VirtualGPU::DestroyVertexDeclaration(p);
    p = nullptr;
  }
  for (VirtualGPU::CVertexBuffer*& p : m_apPoints) {
    if (p) VirtualGPU::DestroyVertexBuffer(p);
    p = nullptr;
  }
}

void CCloudManager::UploadPoints(int32_t nBuffer, const float* pPoints, int32_t nCount) {
  VirtualGPU::CVertexBuffer* b = m_apPoints[nBuffer & 1];
  if (!b || nCount <= 0) return;
  const uint32_t n = static_cast<uint32_t>(nCount) * 16u;
  if (void* p = b->Lock(0, 0, n)) {
    std::memcpy(p, pPoints, n);
    b->Unlock();
  }
}

CCloudManager& CCloudManager::Get() {
  static CCloudManager s_manager;
  return s_manager;
}

void CCloudManager::Init() {
  ResetLayers();
  m_bLoaded = 0;
  m_bAbove = 0;
  m_bWind = 1;
  SetDefaultParameters();
}

void CCloudManager::SetDefaultParameters() {
  static constexpr float kDefaults[kWords] = {
      1500, 1600, 1500, 1600, 2000, 2100, 1600, 1800, 1600, 1800, 1500, 1500, 1300, 17000,
      2500, 140 / 255.0f, 159 / 255.0f, 168 / 255.0f, 1, 100 / 255.0f, 126 / 255.0f, 140 / 255.0f,
      6000, 5000, 7000, 3000, 200000, 300, 1, 0, 203 / 255.0f, 199 / 255.0f, 177 / 255.0f,
      0.875f, 0.8f, 0.35f, 0.35f, 1, 0.6f, 24000, 20000, 126 / 255.0f, 145 / 255.0f, 167 / 255.0f,
      126 / 255.0f, 145 / 255.0f, 167 / 255.0f, -0.25f, 0, 6000, 4000, 0, 6000, 4000, 0, 0};
  std::memcpy(m_afParameters, kDefaults, sizeof(kDefaults));
}

bool CCloudManager::SetShapeData(const void* pImage, size_t nSize, int32_t nSlot) {
  if (nSlot < 0 || nSlot >= kShapes) return false;
  return m_aShapes[nSlot].Bind(pImage, nSize);
}

void CCloudManager::SetParameters(const void* pBlock) {
  if (!pBlock) return;
  std::memcpy(m_afParameters, pBlock, kParameterBytes);
  for (int32_t t : kColourTriples) {
    std::swap(m_afParameters[t], m_afParameters[t + 2]);
    for (int32_t i = 0; i < 3; ++i) m_afParameters[t + i] /= 255.0f;
  }
  m_afParameters[48] /= 255.0f;
}

void CCloudManager::SetLayers(bool bObject, bool bBackground, bool bFlat, bool bBackgroundFlat, bool bHighFlat) {
  m_abLayer[kObjectLayer] = bObject;
  m_abLayer[kFlatLayer] = bFlat;
  m_abLayer[kBackgroundLayer] = bBackground;
  m_abLayer[kBackgroundFlatLayer] = bBackgroundFlat;
  m_abLayer[kHighFlatLayer] = bHighFlat;
}

bool CCloudManager::GetLayer(int32_t nIndex) const { return nIndex >= 0 && nIndex <= 4 && m_abLayer[nIndex] != 0; }

void CCloudManager::SetFadeCentre(const float afCentre[4]) { std::memcpy(m_afFadeCentre, afCentre, 16); }

// ---- building -------------------------------------------------------------------------------

bool CCloudManager::Build() {
  // The wind drifts the clouds of this map from their placement: the time another map's clouds
  // drifted (a cinema's, a mission before) does not carry over.
  m_dWindTime = 0.0;
  m_fScrollX = m_fScrollZ = 0.0f;
  BuildPointLayer(CBDD::kHighFlat, m_afHighFlat, &m_nHighFlat);
  BuildPointLayer(CBDD::kBackgroundFlat, m_afBackgroundFlat, &m_nBackgroundFlat);
  UploadPoints(0, m_afHighFlat, m_nHighFlat);
  UploadPoints(1, m_afBackgroundFlat, m_nBackgroundFlat);
  BuildBackground();
  BuildObjectClouds();
  BuildFlatClouds();
  return true;
}

void CCloudManager::BuildPointLayer(int32_t nSection, float* pOut, int32_t* pCount) {
  const int32_t n = std::min(m_placement.GetCount(nSection), kMaxPoints);
  const EffectRandom& random = EffectRandom::Get();
  for (int32_t i = 0; i < n; ++i) {
    float x = 0.0f, z = 0.0f;
    m_placement.GetPoint(nSection, i, &x, &z);
    pOut[4 * i] = x;
    pOut[4 * i + 1] = z;
    pOut[4 * i + 2] = random.PositionValue(x, z);
    pOut[4 * i + 3] = random.PositionRightAngle(x, z);
  }
  *pCount = n;
}

void CCloudManager::BuildBackground() {
  m_pBackground.reset();
  m_ppBackgroundSort.reset();
  m_nBackground = 0;
  const int32_t n = m_placement.GetCount(CBDD::kBackground);
  if (n <= 0) return;
  m_pBackground.reset(new (std::nothrow) SBackground[static_cast<size_t>(n)]);
  m_ppBackgroundSort.reset(new (std::nothrow) SBackground*[static_cast<size_t>(n)]);
  if (!m_pBackground || !m_ppBackgroundSort) {
    m_pBackground.reset();
    m_ppBackgroundSort.reset();
    return;
  }
  const EffectRandom& random = EffectRandom::Get();
  for (int32_t i = 0; i < n; ++i) {
    SBackground& e = m_pBackground[i];
    e = {};
    m_placement.GetPoint(CBDD::kBackground, i, &e.x, &e.z);
    e.fTile = std::floor(6.0f * random.PositionValue(e.x, e.z)) * 0.125f;
    m_ppBackgroundSort[i] = &e;
  }
  m_nBackground = n;
}

bool CCloudManager::BuildObjectClouds() {
  ReleaseObjectClouds();
  const int32_t n = m_placement.GetCount(CBDD::kObject);
  if (n < 1) return false;
  m_pObjClouds.reset(new (std::nothrow) CObjCloud[static_cast<size_t>(n)]);
  if (!m_pObjClouds) return false;
  for (CBOC& s : m_aShapes) s.Rebuild(1.0f);
  for (int32_t i = 0; i < n; ++i) {
    int32_t nShape = -1;
    float x = 0.0f, z = 0.0f;
    m_placement.GetPlacement(i, &nShape, &x, &z);
    // A shape index outside the slots is a cloud without shape, as an empty slot is.
    const bool bShape = nShape >= 0 && nShape < kShapes && m_aShapes[nShape].HasData();
    if (bShape)
      m_pObjClouds[i] = CObjCloud(nShape, &m_aShapes[nShape], m_afParameters, x, z, m_placement.GetShapeScale(nShape));
  }
  m_nObjClouds = n;
  return true;
}

void CCloudManager::BuildFlatClouds() {
  m_pFlatClouds.reset();
  m_nFlatClouds = 0;
  const int32_t n = m_placement.GetCount(CBDD::kFlat);
  if (n <= 0) return;
  m_pFlatClouds.reset(new (std::nothrow) CFlatCloud[static_cast<size_t>(n)]);
  if (!m_pFlatClouds) return;
  const float fValue = m_placement.GetValue(32);
  for (int32_t i = 0; i < n; ++i) {
    float x = 0.0f, z = 0.0f;
    m_placement.GetPoint(CBDD::kFlat, i, &x, &z);
    m_pFlatClouds[i] = CFlatCloud(x, z, m_afParameters, &m_bAbove, fValue);
  }
  m_nFlatClouds = n;
}

void CCloudManager::ReleaseObjectClouds() {
  m_pObjClouds.reset();
  m_nObjClouds = 0;
}

void CCloudManager::ReleaseClouds() {
  m_pBackground.reset();
  m_ppBackgroundSort.reset();
  m_nBackground = 0;
  m_aBackgroundDraw[0] = m_aBackgroundDraw[1] = SCloudDrawList{};
  ReleaseObjectClouds();
  m_pFlatClouds.reset();
  m_nFlatClouds = 0;
  m_nHighFlat = m_nBackgroundFlat = 0;
}

void CCloudManager::ReleaseShapes() {
  for (CBOC& s : m_aShapes) s.Release();
}

// ---- frame ----------------------------------------------------------------------------------

void CCloudManager::UpdateWind(float fDelta) {
  m_dWindTime += fDelta;
  if (!m_placement.IsBound() || m_placement.GetWindSpeed() == 0.0f) return;
  const double offset = m_bWind ? static_cast<double>(m_placement.GetWindSpeed()) * m_dWindTime : 0.0;
  const double a = static_cast<double>(m_placement.GetWindDirection()) * 3.14159265358979323846 / 180.0;
  const float dx = static_cast<float>(std::cos(a) * offset), dz = static_cast<float>(std::sin(a) * offset);
  m_fScrollX = dx;
  m_fScrollZ = dz;
  for (int32_t i = 0; i < m_nObjClouds; ++i) m_pObjClouds[i].Move(dx, dz);
  for (int32_t i = 0; i < m_nFlatClouds; ++i) m_pFlatClouds[i].Move(dx, dz);
}

void CCloudManager::UpdateSceneConstants(float fValue, const SCloudSceneView& view) {
  UpdateSceneConstants(CurrentHalf(), fValue, view);
}

void CCloudManager::UpdateSceneConstants(uint32_t nHalf, float fValue, const SCloudSceneView& view) {
  if (!m_bLoaded) return;
  const float* w = m_afParameters;
  const float P = view.fEyeHeight, B = view.fViewB, l = view.fSkyBlend, I = w[51];
  const float K = std::fabs(view.fViewA) * (2.0f / kPi) * (w[5] - w[4]);
  const float N = w[27];
  m_fFadeNear = w[50];
  m_fFadeFar = w[49];
  m_fCameraB = -B;
  const bool bAbove = P > w[12];
  float* c = m_aafBlock[nHalf & 1];
  std::memset(c, 0, sizeof(float) * kWords);
  for (int32_t i = 0; i < 3; ++i) {
    c[i] = (w[44 + i] + (w[41 + i] - w[44 + i]) * l) * I;
    c[4 + i] = w[19 + i] * w[18] * I;
    c[8 + i] = w[30 + i] * w[37] * I;
    c[12 + i] = w[19 + i] * w[18] * I;
    c[16 + i] = w[15 + i] * w[18] * I;
  }
  c[3] = w[47] * 0.0001f;
  c[7] = fValue;
  c[11] = -B;
  c[20] = w[5] - K;
  c[21] = w[4] - K;
  const float d = std::fabs(P - w[12]);
  c[24] = d > 2.0f * N ? 1.0f : d < N ? 0.0f : (N > 0.0f ? (d - N) / N : 1.0f);
  c[25] = w[28];
  c[26] = w[36];
  c[27] = bAbove ? w[38] : 1.0f;
  c[28] = w[1];
  c[29] = w[0];
  c[30] = w[3] - K;
  c[31] = w[2] - K;
  c[32] = w[7];
  c[33] = w[6];
  c[34] = w[9];
  c[35] = w[8];
  c[36] = w[14];
  c[37] = w[10];
  c[38] = w[12];
  c[39] = w[13];
  c[40] = 1.0f - Ramp(P, w[25], w[24]);
  c[41] = Ramp(P, w[23], w[22]);
  c[42] = w[26];
  c[43] = w[35];
  c[44] = m_placement.GetValue(44);
  c[45] = m_placement.GetValue(48);
  c[46] = m_placement.GetValue(32);
  c[47] = m_placement.GetValue(20);
  c[48] = w[11];
  c[49] = m_placement.GetValue(60);
  c[50] = bAbove ? 1.0f : w[33];
  c[51] = bAbove ? 0.0f : w[34];
  c[52] = w[40];
  c[53] = w[39];
  m_bAbove = bAbove ? 1 : 0;
}

void CCloudManager::ClipClouds(const COrv7CameraSet& camera) {
  if (!m_bLoaded) return;
  for (int32_t i = 0; i < m_nObjClouds; ++i) {
    CObjCloud& c = m_pObjClouds[i];
    if (!c.GetShape()) {
      c.ClearVisibility();
      continue;
    }
    c.UpdateSortPosition();
    ClipSortPoint(camera, &c);
  }
  for (int32_t i = 0; i < m_nFlatClouds; ++i) {
    m_pFlatClouds[i].UpdateSortPosition();
    ClipSortPoint(camera, &m_pFlatClouds[i]);
  }
}

void CCloudManager::TestCameraInCloud(const COrderingTable& table, float fEyeHeight) {
  if (!m_bLoaded || !(fEyeHeight >= m_afParameters[4])) return;
  for (int32_t i = 0; i < table.GetCount(0); ++i)
    if (const CObjCloud* c = AsCameraCloud(table.Get(0, i))) {
      CCloudDistanceBuffer::Get().Record(c);
      return;
    }
}

void CCloudManager::SubmitSortPoints() {
  if (!m_bLoaded) return;
  COrderingTable* pTable = CLibrary::GetOrderingTable();
  if (!pTable) return;
  if (m_abLayer[kObjectLayer])
    for (int32_t i = 0; i < m_nObjClouds; ++i)
      if (m_pObjClouds[i].IsEnabled()) pTable->Add(0, &m_pObjClouds[i]);
  if (m_abLayer[kFlatLayer])
    for (int32_t i = 0; i < m_nFlatClouds; ++i)
      if (m_pFlatClouds[i].IsEnabled()) pTable->Add(0, &m_pFlatClouds[i]);
}

void CCloudManager::RunObjectCloudJobs() {
  m_nPushed = 0;
  std::memcpy(m_record.afFadeCentre, m_afFadeCentre, 16);
  m_record.pParameters = m_afParameters;
  m_record.bNearFade = m_bNearFade;
  m_record.fNear = m_afParameters[50];
  m_record.fFar = m_afParameters[49];
  int32_t anFirst[kJobs], anCount[kJobs];
  SplitCloudRanges(m_nObjClouds, anFirst, anCount);
  for (int32_t j = 0; j < kJobs; ++j) {
    if (anCount[j] <= 0) continue;
    m_aRanges[j] = {m_pObjClouds.get() + anFirst[j], anCount[j]};
    m_aJobs[j].SetInputs(&m_record, &m_aRanges[j]);
    const int32_t r = (g_pfnPush ? g_pfnPush : &PushToJobManager)(&m_aJobs[j]);
    if (r < 0) m_aJobs[j].Run();  // a job the full queue refuses runs here
    ++m_nPushed;
  }
  if (m_nPushed > 0) (g_pfnFlush ? g_pfnFlush : &FlushJobManager)();
}

void CCloudManager::BuildConstants() {
  m_nPushed = 0;
  if (!m_bLoaded) return;
  if (m_abLayer[kObjectLayer] && m_nObjClouds > 0) {
    for (int32_t i = 0; i < m_nObjClouds; ++i)
      if (m_pObjClouds[i].IsEnabled()) m_pObjClouds[i].ReserveInstances();
    RunObjectCloudJobs();
  }
  if (m_abLayer[kFlatLayer])
    for (int32_t i = 0; i < m_nFlatClouds; ++i) {
      CFlatCloud& f = m_pFlatClouds[i];
      if (!f.IsEnabled()) continue;
      float fade = 1.0f;
      if (m_bNearFade) {
        const float* p = f.GetPosition();
        const float dx = p[0] - m_afFadeCentre[0], dy = p[1] - m_afFadeCentre[1], dz = p[2] - m_afFadeCentre[2];
        fade = NearFade(std::sqrt(dx * dx + dy * dy + dz * dz));
      }
      f.BuildConstants(fade);
    }
}

int32_t CCloudManager::SortBackground(float fEyeX, float fEyeZ, float* pOut) {
  const int32_t n = m_nBackground;
  for (int32_t i = 0; i < n; ++i) {
    SBackground& e = m_pBackground[i];
    const float dx = e.x - fEyeX, dz = e.z - fEyeZ;
    e.fDistance = dx * dx + dz * dz;
    m_ppBackgroundSort[i] = &e;
  }
  std::stable_sort(m_ppBackgroundSort.get(), m_ppBackgroundSort.get() + n,
                   [](const SBackground* a, const SBackground* b) { return a->fDistance > b->fDistance; });
  if (pOut)
    for (int32_t i = 0; i < n; ++i) {
      const SBackground& e = *m_ppBackgroundSort[i];
      pOut[4 * i] = e.x;
      pOut[4 * i + 1] = e.z;
      pOut[4 * i + 2] = e.fTile;
      pOut[4 * i + 3] = 0.0f;
    }
  return n;
}

void CCloudManager::SubmitLayerDraws(float fEyeX, float fEyeZ) {
  if (!m_bLoaded) return;
  const uint32_t h = CurrentHalf();
  if (m_abLayer[kHighFlatLayer]) {
    m_afHighFlatPair[h][0] = static_cast<float>(m_nHighFlat);
    m_afHighFlatPair[h][1] = m_afParameters[48];
    AddLayerCallback(2, &DrawHighFlat, m_afHighFlatPair[h]);
  }
  if (m_abLayer[kBackgroundFlatLayer]) {
    m_anBackgroundFlat[h] = m_nBackgroundFlat;
    AddLayerCallback(2, &DrawBackgroundFlat, &m_anBackgroundFlat[h]);
  }
  if (m_abLayer[kBackgroundLayer] && m_nBackground > 0) {
    CGeometryStream* pStream = CLibrary::GetGeometryStream();
    auto* pOut = pStream ? static_cast<float*>(pStream->Reserve(h, static_cast<uint32_t>(m_nBackground) * 16u)) : nullptr;
    if (!pOut) return;  // no stream room: no background clouds this frame
    m_aBackgroundDraw[h].nCount = SortBackground(fEyeX, fEyeZ, pOut);
    m_aBackgroundDraw[h].pEntries = pOut;
    AddLayerCallback(2, &DrawBackground, &m_aBackgroundDraw[h]);
  }
}

}  // namespace Effector
