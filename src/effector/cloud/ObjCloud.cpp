/*
 * Turns one placed puff shape into a batch of instanced quads. For each frame, PrepareConstants
 * and ReserveInstances take memory from the current frame half, the constant jobs call BuildPuffs
 * to fill it, and Submit queues a callback that draws from the block alone. That memory must be in
 * place before BuildPuffs runs, and the sort depth must be known too, since it drives the fade.
 * The last functions use the same sort depth to tell whether the camera sits inside a cloud.
 */
#include "effector/cloud/ObjCloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "effector/EffectFrame.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectGeometry.h"
#include "effector/cloud/CloudFiles.h"
#include "effector/cloud/CloudManager.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

// An index in floats, not bytes. The constructor and BuildPuffs both read the cloud height there.
constexpr int32_t kHeightWord = 14;
// Byte offsets inside the constant block: the instance pointer covers floats 8 and 9, the count
// float 10. BuildPuffs clears floats 3 to 7 and so stops just short of them.
constexpr uint32_t kPointerAt = 32, kCountAt = 40, kRecordBytes = CObjCloud::kRecordBytes;

uint32_t CurrentHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

// Pointer and count sit in a float array, so they go in and come out by memcpy rather than through
// a cast pointer.
void SetBlockInstances(float* pBlock, const float* pInstances, int32_t nCount) {
  auto* p = reinterpret_cast<uint8_t*>(pBlock);
  const uintptr_t u = reinterpret_cast<uintptr_t>(pInstances);
  std::memcpy(p + kPointerAt, &u, sizeof(u));
  std::memcpy(p + kCountAt, &nCount, 4);
}

// The draw side reads only the block: skipped without a block or instance records.
void DrawObjCloud(void* pData) {
  const auto* p = static_cast<const uint8_t*>(pData);
  if (!p) return;
  uintptr_t u;
  int32_t n;
  std::memcpy(&u, p + kPointerAt, sizeof(u));
  std::memcpy(&n, p + kCountAt, 4);
  CGeometryStream* pStream = CLibrary::GetGeometryStream();
  if (u == 0 || n <= 0 || !pStream) return;
  const auto* pInstances = reinterpret_cast<const void*>(u);
  VirtualGPU::BeginEvent("ObjCloud");
  BeginCloudDraw(CCloudManager::kObjectDeclaration, 21);
  VirtualGPU::SetVertexShaderConstants(32, 8, reinterpret_cast<const float*>(pData));
  BindRandomTable(0.0f);
  // A 48-byte record is three groups of four floats, bound as streams 11, 12 and 13 at byte
  // offsets 0, 16 and 32.
  for (uint32_t k = 0; k < 3; ++k) pStream->BindAt(11 + k, pInstances, 16 * k, kRecordBytes);
  // Four vertices per puff: 10 instances pass 40.
  EndCloudDraw(CCloudManager::kObjectDeclaration, static_cast<uint32_t>(n) * 4u);
}

}  // namespace

// 70000 becomes 135536, leaves 4464 after the modulo and returns -61072. The upper edge 65536
// itself maps to -65536.
float WrapWorld(float v) {
  double r = std::fmod(static_cast<double>(v) + 65536.0, 131072.0);
  // fmod keeps the sign of its first argument, so inputs below -65536 need one more span: -70000
  // gives -4464, then 126608, and returns 61072.
  if (r < 0.0) r += 131072.0;
  return static_cast<float>(r - 65536.0);
}

// Linear between the limits: 3250 gives 0.25.
float NearFade(float fDistance) { return (std::clamp(fDistance, 3000.0f, 4000.0f) - 3000.0f) / 1000.0f; }

CObjCloud::CObjCloud(int32_t nShape, const CBOC* pShape, const float* pParameters, float fX, float fZ, float fScale) {
  if (!pShape || !pShape->HasData() || !pParameters) return;
  m_nShape = nShape;
  m_pShape = pShape;
  m_pParameters = pParameters;
  m_fScale = fScale;
  // The height comes from the parameters, not the caller. Base and current position start equal;
  // Move later changes only the current one.
  const float h = pParameters[kHeightWord];
  m_afBase[0] = fX;
  m_afBase[1] = h;
  m_afBase[2] = fZ;
  m_afPosition[0] = fX;
  m_afPosition[1] = h;
  m_afPosition[2] = fZ;
}

// Without a constant database the block stays null, and Submit and BuildPuffs then do nothing for
// this cloud.
void CObjCloud::PrepareConstants() {
  CConstantDatabase* p = CLibrary::GetConstantDatabase();
  m_pBlock = p ? static_cast<float*>(p->Allocate(CurrentHalf(), kBlockBytes)) : nullptr;
}

// The callback receives the block itself, not a copy, so the block has to stay intact and be
// filled by BuildPuffs before the layer is drawn.
void CObjCloud::Submit() {
  if (!m_pBlock) return;
  if (VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack())
    pLayers->AddCallback(1, &DrawObjCloud, m_pBlock);
}

void CObjCloud::UpdateSortPosition() {
  m_afSortPosition[0] = m_afPosition[0];
  m_afSortPosition[1] = m_afPosition[1];
  m_afSortPosition[2] = m_afPosition[2];
  m_afSortPosition[3] = m_pShape ? m_pShape->GetRadius() * m_fScale : 0.0f;
  std::memcpy(m_afViewPosition, m_afSortPosition, 12);
  m_afViewPosition[3] = 0.0f;
}

// Clears the pointer first, so a failed reservation leaves null and BuildPuffs writes an instance
// count of 0. Space covers the full puff count, although faded puffs may leave part of it unused.
void CObjCloud::ReserveInstances() {
  m_pInstances = nullptr;
  if (!m_pShape || m_pShape->GetPuffCount() <= 0) return;
  if (CGeometryStream* p = CLibrary::GetGeometryStream())
    m_pInstances = static_cast<float*>(
        p->Reserve(CurrentHalf(), static_cast<uint32_t>(m_pShape->GetPuffCount()) * kRecordBytes));
}

// Starts from the base each time, so repeated calls do not add up.
void CObjCloud::Move(float fDx, float fDz) {
  m_afPosition[0] = WrapWorld(m_afBase[0] + fDx);
  m_afPosition[1] = m_afBase[1];
  m_afPosition[2] = WrapWorld(m_afBase[2] + fDz);
}

void CObjCloud::BuildPuffs(float fNear, float fFar, float fFade) {
  if (!m_pBlock || !m_pShape || !m_pParameters || m_pShape->GetPuffCount() <= 0) return;
  // The block still gets a null pointer and zero count, which makes the draw callback skip this
  // cloud.
  if (!m_pInstances) {
    SetBlockInstances(m_pBlock, nullptr, 0);
    return;
  }
  float t;
  // With near 1000, far 3000 and depth 1500, t is 0.75. An empty or reversed range becomes a hard
  // step at fFar, which avoids dividing by zero.
  if (fFar > fNear)
    t = 1.0f - (std::clamp(m_fSortDepth, fNear, fFar) - fNear) / (fFar - fNear);
  else
    t = m_fSortDepth < fFar ? 1.0f : 0.0f;
  const SCloudPuff* pPuffs = m_pShape->GetPuffs();
  const float s = m_fScale;
  int32_t n = 0;
  for (int32_t i = 0; i < m_pShape->GetPuffCount(); ++i) {
    const SCloudPuff& puff = pPuffs[i];
    const bool bFlagged = puff.nFadeFlag == 1;
    // Only flagged puffs fade with depth, so only they can be dropped. n counts written records
    // and may lag behind i, which keeps the records contiguous.
    if (t == 0.0f && bFlagged) continue;
    float* r = m_pInstances + 12 * n;
    r[0] = puff.afCentre[0] * s;
    r[1] = puff.afCentre[1] * s;
    r[2] = puff.afCentre[2] * s;
    r[3] = puff.fRadius * s;
    std::memcpy(r + 4, puff.auTriple1, 12);
    r[7] = bFlagged ? t * fFade : fFade;
    std::memcpy(r + 8, puff.auTriple2, 12);
    r[11] = 0.0f;
    ++n;
  }
  // The height is read again here, so a changed parameter takes effect without rebuilding the
  // cloud.
  m_afPosition[1] = m_pParameters[kHeightWord];
  m_pBlock[0] = m_afPosition[0];
  m_pBlock[1] = m_afPosition[1];
  m_pBlock[2] = m_afPosition[2];
  for (int32_t i = 3; i < 8; ++i) m_pBlock[i] = 0.0f;
  SetBlockInstances(m_pBlock, m_pInstances, n);
}

void COrv7CloudConstructConstantJob::Run() {
  if (!m_pRecord || !m_pRange || !m_pRange->pFirst) return;
  const SCloudJobRecord& rec = *m_pRecord;
  for (int32_t i = 0; i < m_pRange->nCount; ++i) {
    CObjCloud& c = m_pRange->pFirst[i];
    if (!c.m_bEnabled) continue;
    float fade = 1.0f;
    if (rec.bNearFade) {
      const float* p = c.GetPosition();
      const float dx = p[0] - rec.afFadeCentre[0], dy = p[1] - rec.afFadeCentre[1], dz = p[2] - rec.afFadeCentre[2];
      fade = NearFade(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    c.BuildPuffs(rec.fNear, rec.fFar, fade);
  }
}

// 100 clouds give jobs 0 to 30 three each and job 31 the last 7 from index 93, answering 32. With
// 20 clouds only job 31 gets a range, so the answer is 1 although jobs 0 to 30 are empty: go by
// the counts, not by the first k entries.
int32_t SplitCloudRanges(int32_t nClouds, int32_t anFirst[32], int32_t anCount[32]) {
  for (int32_t j = 0; j < 32; ++j) anFirst[j] = anCount[j] = 0;
  if (nClouds < 1) return 0;
  const int32_t per = nClouds / 31, rest = nClouds % 31;
  int32_t k = 0;
  if (per >= 1)
    for (int32_t j = 0; j < 31; ++j, ++k) {
      anFirst[j] = j * per;
      anCount[j] = per;
    }
  if (rest >= 1) {
    anFirst[31] = 31 * per;
    anCount[31] = rest;
    ++k;
  }
  return k;
}

CCloudDistanceBuffer& CCloudDistanceBuffer::Get() {
  static CCloudDistanceBuffer s_buffer;
  return s_buffer;
}

// Clearing the slot drops the oldest result, so a frame that records nothing counts as a miss.
void CCloudDistanceBuffer::Advance() {
  m_nCurrent = m_nCurrent >= kSlots - 1 ? 0 : m_nCurrent + 1;
  m_apSlots[m_nCurrent] = nullptr;
}

bool CCloudDistanceBuffer::IsCameraInCloud() const {
  int32_t n = 0;
  for (const CObjCloud* p : m_apSlots) n += p ? 1 : 0;
  return n >= 2;
}

void CCloudDistanceBuffer::Clear() {
  for (const CObjCloud*& p : m_apSlots) p = nullptr;
  m_nCurrent = 0;
}

const CObjCloud* AsCameraCloud(const CSortPoint* p) {
  // Kind 2 is what CObjCloud reports, and it is what makes the downcast below valid.
  if (!p || p->GetKind() != 2) return nullptr;
  const auto* c = static_cast<const CObjCloud*>(p);
  if (!c->GetShape()) return nullptr;
  const float r = c->GetShape()->GetRadius() / 3.0f;
  // Both ends are excluded: a shape radius of 900 accepts depths between -300 and 300.
  return c->m_fSortDepth > -r && c->m_fSortDepth < r ? c : nullptr;
}

const CObjCloud* FindCameraCloud(CSortPoint* const* ppItems, int32_t nCount, float fEyeHeight, float fFloor) {
  // Written as a negated comparison so that a NaN height is refused as well.
  if (!ppItems || !(fEyeHeight >= fFloor)) return nullptr;
  for (int32_t i = 0; i < nCount; ++i)
    if (const CObjCloud* c = AsCameraCloud(ppItems[i])) return c;
  return nullptr;
}

}  // namespace Effector
