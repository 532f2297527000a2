/*
 * Builds and draws the sky dome from a record in the map package. Load keeps a pointer to the
 * record and makes the GPU mesh, which all instances share. PrepareFrame turns the record, camera
 * and sun direction into 29 rings of radius, height and two colours; Draw turns the rings into
 * vertices, captures the view's constants and queues DrawCallback, which issues the draw later.
 * PrepareFrame therefore has to run before Draw for the rings to match the frame.
 */
#include "game/map/OldSkySphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxShaderPrepare.h"
#include "engine/shader/ShaderContext.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplPackage.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = 0.017453292f;
constexpr uint32_t kSkyTexture = 0x0401012B;

SSkyDomeMesh g_mesh;
bool g_bMeshReady = false;

// Reads at a byte offset through memcpy, so the record needs no alignment.
uint32_t U32(const uint8_t* p, uint32_t o) {
  uint32_t v;
  std::memcpy(&v, p + o, 4);
  return v;
}
float F32(const uint8_t* p, uint32_t o) {
  float v;
  std::memcpy(&v, p + o, 4);
  return v;
}
float Clamp01(float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }
// The clamp matters because BlendPackedColour keeps only the low eight bits of a channel, so a
// weight outside 0..1 could wrap it.
uint32_t Blend(uint32_t a, uint32_t b, float t) { return BlendPackedColour(a, b, Clamp01(t)); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

void ReleaseMeshCallback(IDirect3DDevice9*, void* pUser) {
  auto* m = static_cast<SSkyDomeMesh*>(pUser);
  VirtualGPU::DestroyVertexDeclaration(m->pDeclaration);
  for (auto*& p : m->apVertices) {
    VirtualGPU::DestroyVertexBuffer(p);
    p = nullptr;
  }
  VirtualGPU::DestroyIndexBuffer(m->pIndices);
  m->pDeclaration = nullptr;
  m->pIndices = nullptr;
}

// The user pointer must be a mesh allocated with new, as Release makes it; this deletes it after
// its buffers.
void ReleaseOwnedMeshCallback(IDirect3DDevice9* pDevice, void* pUser) {
  ReleaseMeshCallback(pDevice, pUser);
  delete static_cast<SSkyDomeMesh*>(pUser);
}

// Runs when the queue reaches it, after Draw has returned, so the constants it is given must still
// exist then. Release lowers g_bMeshReady, which makes a draw still queued do nothing.
void DrawCallback(IDirect3DDevice9*, void* pUser) {
  const auto* v = static_cast<const COrv7OldSkySphere::SViewConstants*>(pUser);
  if (!v || !g_bMeshReady) return;
  // The dome binds its own programs: without them it would draw with whatever the previous draw
  // left bound, so without its shader it draws nothing.
  if (!VirtualGPU::HasShader(17)) return;
  VirtualGPU::SetShader(17);
  if (v->uParameterBytes) {
    const QxShaderUploadRecord r{VirtualGPU::GetShaderId(17), v->aParameters};
    QxShaderUploadParameters(&r);
  }
  VirtualGPU::ApplyStatePreset(10);
  VirtualGPU::SetVertexShaderConstants(95, 4, v->afC95);
  VirtualGPU::SetVertexShaderConstants(96, 16, v->afC96);
  VirtualGPU::SetVertexDeclaration(g_mesh.pDeclaration);
  // Both streams read the one interleaved buffer: FillVertices puts the position in floats 0 to 3
  // and colour and fog in floats 4 to 7, hence the offset of 16 and the stride of 32 bytes.
  VirtualGPU::SetStreamSource(v->pVertices, 0, 0, 32);
  VirtualGPU::SetStreamSource(v->pVertices, 1, 16, 32);
  VirtualGPU::SetTexture(10, kSkyTexture);
  VirtualGPU::SetSamplerAddress(10, 1, 1, 1);
  VirtualGPU::SetSamplerFilter(10, 0.0f, 1, 1);
  VirtualGPU::SetVertexShaderConstants(100, 4, v->afC100);
  VirtualGPU::DrawIndexedVertices(g_mesh.pIndices, 4, static_cast<int32_t>(COrv7OldSkySphere::kDrawIndices));
  VirtualGPU::ApplyStatePreset(11);
}

}  // namespace

float WrapAngle(float a) {
  if (!std::isfinite(a)) return 0.0f;
  // The remainder lies within one turn of zero and keeps the sign of the angle, so a single
  // correction is enough: 3.5 pi becomes 1.5 pi, then -0.5 pi. An angle of -pi comes out as pi.
  a = std::fmod(a, 2.0f * kPi);
  if (a <= -kPi) a += 2.0f * kPi;
  if (a > kPi) a -= 2.0f * kPi;
  return a;
}

SSkyDomeMesh& COrv7OldSkySphere::Mesh() { return g_mesh; }
bool COrv7OldSkySphere::IsMeshReady() { return g_bMeshReady; }

COrv7OldSkySphere::COrv7OldSkySphere() {
  // Segments of 6, 5, 3, 2 and 1 equal steps over 0.7, 0.2, 0.1, 0.065 and 0.025.
  static constexpr struct {
    int n;
    float w;
  } kSeg[] = {{6, 0.7f}, {5, 0.2f}, {3, 0.1f}, {2, 0.065f}, {1, 0.025f}};
  // Column j is stored at j + 1, so filling starts at 1 with factor 0. Column 6 gets 0.7, column
  // 14 gets 1 and column 16 about 1.065, past the second colour.
  int k = 1;
  float t = 0.0f;
  m_afColumn[1] = 0.0f;
  for (const auto& s : kSeg) {
    const float fStart = t;
    for (int i = 1; i <= s.n; ++i) m_afColumn[++k] = fStart + s.w * static_cast<float>(i) / static_cast<float>(s.n);
    t = fStart + s.w;
  }
}

// Frees only this object's vertex copy. The shared mesh goes through Release.
COrv7OldSkySphere::~COrv7OldSkySphere() { delete[] m_pFilled; }

// Each column is one strip from the top vertex 0 down to the bottom vertex 896: 1 + 27 * 2 + 3 =
// 58 indices. Column 0 gives 0, 33, 32, 65, 64 and so on to 865, 864, 896, 896, 0.
void COrv7OldSkySphere::BuildIndices(uint16_t* pOut) {
  uint32_t w = 0;
  for (uint32_t k = 0; k < kColumns; ++k) {
    pOut[w++] = 0;
    for (uint32_t l = 1; l <= 27; ++l) {
      // The modulo joins column 31 back to column 0 and closes the dome.
      pOut[w++] = static_cast<uint16_t>(32 * l + (k + 1) % 32);
      pOut[w++] = static_cast<uint16_t>(32 * l + k);
    }
    pOut[w++] = 896;
    // The repeated 896 and the closing 0 form triangles without area that lead to the next strip's
    // first index. The even length of 58 keeps the winding the same in each strip.
    pOut[w++] = 896;
    pOut[w++] = 0;
  }
}

bool COrv7OldSkySphere::Load(const CDplPackage* pMapPackage) {
  // Cleared first, so a failed load leaves no record and PrepareFrame and Draw do nothing.
  m_pKey = nullptr;
  m_uRecordSize = 0;
  m_bSavedValid = false;
  if (!pMapPackage) return false;
  auto* p = static_cast<uint8_t*>(pMapPackage->GetItemData(1));
  const uint32_t uSize = p ? pMapPackage->GetItemSize(1) : 0;
  if (!p || uSize < kKeySize) return false;
  // Byte 15 marks the state of the data. The words are reversed in place in the package, so
  // setting it to 255 afterwards keeps a second load of the same package from reversing them back.
  if (p[15] == 0) {
    // Still in file byte order: reverse every whole 32-bit word.
    for (uint32_t o = 0; o + 4 <= uSize; o += 4) {
      std::swap(p[o], p[o + 3]);
      std::swap(p[o + 1], p[o + 2]);
    }
    p[15] = 255;
  }
  // Points into the package's own data, which must stay in memory until Release or another Load.
  m_pKey = p;
  m_uRecordSize = uSize;
  // These are the low and high altitude versions of colours 10 and 11, the pair PrepareFrame
  // blends into the horizon. It writes them back each frame, so changes made to them in the record
  // do not last.
  static constexpr uint32_t kSavedAt[4] = {56, 60, 104, 108};
  for (int i = 0; i < 4; ++i) m_auSaved[i] = U32(p, kSavedAt[i]);
  m_bSavedValid = true;

  // The dome mesh.
  if (!g_bMeshReady) {
    static const int32_t kDesc[] = {0, 0, 0, 1, 16, 4, 1, 0, 0, 1, 16, 4, -1, 0, 0, 0, 0, 0};
    g_mesh.pDeclaration = VirtualGPU::CreateVertexDeclaration(kDesc);
    for (auto*& v : g_mesh.apVertices) v = VirtualGPU::CreateVertexBuffer(kVertexBytes, 0);
    g_mesh.pIndices = VirtualGPU::CreateIndexBuffer(0, kIndexBytes);
    if (g_mesh.pIndices) {
      if (auto* pIdx = static_cast<uint16_t*>(g_mesh.pIndices->Lock())) {
        // The buffer has room for 2144 indices and the strips fill 1856; the rest stay zero and
        // are not drawn.
        std::memset(pIdx, 0, kIndexBytes);
        BuildIndices(pIdx);
        g_mesh.pIndices->Unlock();
      }
    }
    g_bMeshReady = true;
  }
  return true;
}

void COrv7OldSkySphere::Release() {
  m_pKey = nullptr;
  m_uRecordSize = 0;
  if (!g_bMeshReady) return;
  g_bMeshReady = false;
  // The callback takes the buffers of this mesh, so that a mesh loaded before it runs stays.
  // Without a render thread to take it, the mesh goes at once.
  auto* pOld = new SSkyDomeMesh(g_mesh);
  g_mesh = SSkyDomeMesh{};
  if (!QxDrawQueueRelease(&ReleaseOwnedMeshCallback, pOld)) ReleaseOwnedMeshCallback(nullptr, pOld);
}

float COrv7OldSkySphere::GetAltitudeThreshold(int32_t nIndex) const {
  if (!m_pKey || nIndex < 0 || nIndex > 1) return 0.0f;
  // A stored 10240 becomes 10240 * 400 / 2048 = 2000.
  return F32(m_pKey, 4 * static_cast<uint32_t>(nIndex)) * 400.0f / 2048.0f;
}

void COrv7OldSkySphere::PrepareFrame() {
  if (!m_pKey) return;
  uint8_t* k = m_pKey;
  // 1. The four values the sky keeps.
  static constexpr uint32_t kSavedAt[4] = {56, 60, 104, 108};
  if (m_bSavedValid)
    for (int i = 0; i < 4; ++i) std::memcpy(k + kSavedAt[i], &m_auSaved[i], 4);
  // 2, 3. Camera and the working key.
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const float J = cams.m_vCameraPosition.y;
  const float fHeading = cams.m_fHeading;
  const float t0 = GetAltitudeThreshold(0), t1 = GetAltitudeThreshold(1);
  float K[11];
  for (int i = 0; i < 10; ++i) K[i] = F32(k, 136 + 4 * static_cast<uint32_t>(i));
  // Takes a byte offset in the record, a multiple of 4 from 136 to 172.
  auto Kat = [&](uint32_t o) { return K[(o - 136) / 4]; };
  // 4. Facing toward the sun.
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  const float fAzimuth = pSet ? pSet->GetParameterBlock(2, 1)[183] : 0.0f;
  const float fYaw = -fAzimuth * kDegToRad;
  // Gives 1 when the heading equals the yaw plus half a turn, 0 when it is opposite and 0.5 a
  // quarter turn away. The inner differences are wrapped so that crossing pi causes no jump.
  const float f = 1.0f - std::fabs(WrapAngle(fHeading - WrapAngle(fYaw + kPi))) / kPi;
  m_fFacing = f;
  // 5. Ring colours by altitude and the horizon.
  uint32_t C[12];
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t lo = U32(k, 16 + 4 * i), hi = U32(k, 64 + 4 * i);
    // Testing the ends first leaves the division only for t0 < J < t1, where the divisor is above
    // zero. Thresholds 1000 and 3000 at height 1500 give 0.25.
    if (J <= t0)
      C[i] = lo;
    else if (J >= t1)
      C[i] = hi;
    else
      C[i] = Blend(lo, hi, (J - t0) / (t1 - t0));
  }
  const uint32_t H = Blend(C[10], C[11], f);
  m_uHorizon = H;
  // 6. Rings.
  const float d = f * Kat(160) + (1.0f - f) * Kat(144);
  const float e = f * Kat(164) + (1.0f - f) * Kat(148);
  const float g = f * Kat(168) + (1.0f - f) * Kat(152);
  // From top to bottom: rings 0 to 7 form the cap, 8 to 14 an upright wall of radius 1, 15 to 19
  // narrow to radius 0.5, and 20 to 28 close the bowl. Colours A and B are the two ends of the
  // blend around the columns, so equal ones give a ring of one colour.
  for (uint32_t i = 0; i < kRings; ++i) {
    SSkyRing& r = m_aRing[i];
    const float fi = static_cast<float>(i);
    if (i <= 7) {
      const float c = std::cos(fi * kPi / 16.0f);
      r = {std::sin(fi * kPi / 16.0f), 0.5f * c + Kat(136), Blend(C[9], C[8], c), Blend(C[9], C[8], c)};
    } else if (i <= 9) {
      const float t = (fi - 8.0f) / 2.0f;
      r = {1.0f, Lerp(Kat(136), d, t), Blend(C[9], C[0], t), Blend(C[9], C[4], t)};
    } else if (i <= 11) {
      const float t = (fi - 10.0f) / 2.0f;
      r = {1.0f, Lerp(d, e, t), Blend(C[0], C[1], t), Blend(C[4], C[5], t)};
    } else if (i <= 14) {
      const float t = (fi - 12.0f) / 2.0f;
      r = {1.0f, Lerp(e, g, t), Blend(C[1], C[2], t), Blend(C[5], C[6], t)};
    } else if (i <= 19) {
      // Runs from 0 at ring 15 to 1 at ring 19, where both colours have reached the horizon's. The
      // lower edge sinks as the camera climbs: at height 12000 ring 19 is at -0.225, or -230.4
      // after FillVertices scales it by 1024.
      const float m = (fi - 15.0f) / 4.0f;
      r = {1.0f - 0.5f * m, Lerp(Kat(140), -0.45f * J / 24000.0f, m), Blend(C[3], H, m), Blend(C[7], H, m)};
    } else {
      const float s = fi - 20.0f;
      const float o = -0.52f * J / 24000.0f - 0.02f;
      r = {0.5f * std::cos(s * kPi / 16.0f), o - 0.25f * std::sin(s * kPi / 16.0f), H, H};
    }
  }
  // 7. The fog follows the horizon.
  if (pSet) pSet->SetFogColorPacked(H);
}

// The output needs room for 897 * 8 floats. Vertices 1 to 31 are left untouched, since ring 0 has
// a single vertex but ring 1 starts at 32.
void COrv7OldSkySphere::FillVertices(float* pOut, float fBrightness) const {
  // The columns' sines and cosines are the same every fill.
  struct Columns {
    float afSin[kColumns], afCos[kColumns];
    Columns() {
      for (uint32_t j = 0; j < kColumns; ++j) {
        const float a = static_cast<float>(j) * kPi / 16.0f;
        afSin[j] = std::sin(a);
        afCos[j] = std::cos(a);
      }
    }
  };
  static const Columns s_columns;
  for (uint32_t i = 0; i < kRings; ++i) {
    const SSkyRing& r = m_aRing[i];
    const uint32_t uCount = (i == 0 || i == kRings - 1) ? 1 : kColumns;
    // This numbering must agree with BuildIndices.
    const uint32_t uFirst = i == 0 ? 0 : i == kRings - 1 ? 896 : 32 * i;
    // Zero down to ring 14, then 0.2 more per ring: 0.2 at ring 15, 1 from ring 19 on.
    const float fFog = i <= 14 ? 0.0f : std::min(0.2f * (static_cast<float>(i) - 14.0f), 1.0f);
    int32_t aca[3], acb[3];
    for (uint32_t n = 0; n < 3; ++n) {
      aca[n] = static_cast<int32_t>((r.uColourA >> (8 * n)) & 0xFF);
      acb[n] = static_cast<int32_t>((r.uColourB >> (8 * n)) & 0xFF);
    }
    // Columns j and 32 - j share their factor, so their colours: the 17 distinct ones first.
    const uint32_t uColours = uCount < 17 ? uCount : 17;
    float afColour[17][3];
    for (uint32_t j = 0; j < uColours; ++j) {
      // At column 16 the factor is about 1.065, so a channel going from 0 to 255 reaches 271 and
      // is held at 255.
      const float t = ColumnFactor(j);
      for (uint32_t n = 0; n < 3; ++n) {
        // Factors above 1 extrapolate; the byte is kept within 0..255 instead of wrapping.
        const int32_t c = std::clamp(aca[n] + static_cast<int32_t>(std::floor(static_cast<float>(acb[n] - aca[n]) * t)), 0, 255);
        afColour[j][n] = static_cast<float>(c) / 255.0f * fBrightness;
      }
    }
    const float fRadius = r.fRadius, fHeight = r.fHeight * 1024.0f;
    for (uint32_t j = 0; j < uCount; ++j) {
      float* v = pOut + 8 * (uFirst + j);
      v[0] = s_columns.afSin[j] * fRadius * 1024.0f;
      v[1] = fHeight;
      v[2] = s_columns.afCos[j] * fRadius * 1024.0f;
      v[3] = 1.0f;
      // The second half mirrors the first: column 20 takes the colour of column 12.
      const float* c = afColour[j <= 16 ? j : 32 - j];
      v[4] = c[0];
      v[5] = c[1];
      v[6] = c[2];
      v[7] = fFog;
    }
  }
}

void COrv7OldSkySphere::Draw() {
  if (!g_bMeshReady || !m_pKey) return;
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  const float* s2 = pSet ? pSet->GetParameterBlock(2, 1) : nullptr;
  m_fYaw = s2 ? -s2[183] * kDegToRad : 0.0f;
  VirtualGPU::BeginEvent("SkySphere:Render");
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // The terrain's buffer index selects both the vertex buffer and the constants slot; without a
  // map it is 0.
  const uint32_t uParity = g_pMap ? static_cast<uint32_t>(g_pMap->m_terrain.m_nBufferIndex) & 1 : 0;
  VirtualGPU::CVertexBuffer* pVertices = g_mesh.apVertices[uParity];
  if (pVertices) {
    if (auto* p = static_cast<float*>(pVertices->Lock(0, 0, kVertexBytes))) {
      const float fBrightness = s2 ? s2[137] : 1.0f;
      // Compares the bytes of everything the vertices depend on. A new input to FillVertices must
      // be added here and to the copies below, or stale vertices would be drawn.
      if (!m_pFilled || std::memcmp(m_aFilledRing, m_aRing, sizeof m_aRing) != 0 ||
          std::memcmp(m_afFilledColumn, m_afColumn, sizeof m_afColumn) != 0 ||
          std::memcmp(&m_fFilledBrightness, &fBrightness, sizeof fBrightness) != 0) {
        if (!m_pFilled) m_pFilled = new float[kFilledFloats]();
        FillVertices(m_pFilled, fBrightness);
        std::memcpy(m_aFilledRing, m_aRing, sizeof m_aRing);
        std::memcpy(m_afFilledColumn, m_afColumn, sizeof m_afColumn);
        m_fFilledBrightness = fBrightness;
      }
      // The top vertex and rings 1 on (vertices 1 to 31 are not the dome's).
      std::memcpy(p, m_pFilled, sizeof(float) * 8);
      std::memcpy(p + 8 * 32, m_pFilled + 8 * 32, sizeof(float) * (kFilledFloats - 8 * 32));
      pVertices->Unlock();
    }
  }
  const uint32_t uView = static_cast<uint32_t>(cams.m_nViewIndex) & 1;
  // The queued callback keeps a pointer to this slot, so it is a member and not a local. A slot
  // per view keeps a second view from overwriting constants that are still waiting.
  SViewConstants& v = m_aView[uParity][uView];
  v.afC95[0] = cams.m_vCameraPosition.x;
  v.afC95[1] = cams.m_vCameraPosition.y;
  v.afC95[2] = cams.m_vCameraPosition.z;
  v.afC95[3] = -WrapAngle(m_fYaw + kPi);
  std::memcpy(v.afC96, &cams.m_mtxCamera, sizeof(v.afC96));
  uint32_t uTexW = 0, uTexH = 0;
  QxTextureGetSize(kSkyTexture, &uTexW, &uTexH);
  const float sw = zylib::GetScreenWidth(), sh = zylib::GetScreenHeight();
  // Half the screen's span over the texture's: 1281 and 65 give 1280 * 0.5 / 64 = 10. A size of 0
  // or 1 gives 0 and avoids the division.
  v.afC100[0] = uTexW > 1 ? (sw - 1.0f) * 0.5f / static_cast<float>(uTexW - 1) : 0.0f;
  v.afC100[1] = uTexH > 1 ? (sh - 1.0f) * 0.5f / static_cast<float>(uTexH - 1) : 0.0f;
  v.afC100[2] = v.afC100[3] = 0.0f;
  v.pVertices = pVertices;
  // The dome shader's parameters from the frame's constants (view, projection, fog colour).
  v.uParameterBytes = 0;
  const uint32_t uShader = VirtualGPU::GetShaderId(17);
  if (QX::Shader::IShaderContext* s = uShader ? QxShaderGetContext(uShader) : nullptr) {
    QxShaderPrepareApply(QxShaderFindApply(uShader));
    uint32_t n = 0;
    s->GetParameterSize(&n);
    // The size is checked before anything is written to the fixed array. A larger set is not
    // captured, and the zero count makes DrawCallback skip the upload.
    if (n > 0 && n <= kParameterBytes) {
      uint8_t* c = v.aParameters;
      s->WriteParameterValues(&c);
      v.uParameterBytes = n;
    }
  }
  QxDrawPushCallbackOpaque(&DrawCallback, &v);
  ++m_uDraws;
  VirtualGPU::EndEvent();
}
