/*
 * Builds the vertex and index buffers that effect draws share and offers the helpers that bind and
 * draw them. Build creates and fills everything except the path data, which BuildPathVertexBuffer
 * writes into buffer 9 afterwards, so a new Build needs that call again. A draw then picks a
 * declaration, binds its streams and applies a shader before calling a draw helper, because those
 * helpers do nothing if the last shader was not applied. The draw helpers wrap alpha-test state
 * around the call and select the texture page from the definition. A buffer that could not be
 * created stays null, and the helpers skip it.
 */
#include "effector/EffectGeometry.h"

#include <cmath>
#include <cstring>

#include "effector/EffectDrawSets.h"
#include "effector/EffectFiles.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectRandom.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

// These sizes must match what Fill writes, since SWriter silently drops what does not fit. Buffer
// 1, for example, holds 8191 quads of 4 vertices at 32 bytes, or 1048448.
constexpr uint32_t kVertexBytes[CStaticGeometry::kVertexBuffers] = {
    128, 1048448, 32, 1048576, 65536, 896, 2048, 384, 26624, 65536, 65536, 256, 64, 256};
constexpr uint32_t kIndexBytes[CStaticGeometry::kIndexBuffers] = {43688, 131064, 131064};
constexpr float kPi = 3.14159265358979f;

constexpr float kQuad[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};

// Appends floats to a locked buffer, never past its end.
struct SWriter {
  float* p;
  float* pEnd;
  void Put(std::initializer_list<float> v) {
    for (float f : v)
      if (p < pEnd) *p++ = f;
  }
};

void Fill(int32_t n, float* p, uint32_t nBytes) {
  SWriter w{p, p + nBytes / 4};
  switch (n) {
    case 0:
      // The same quad is written twice, giving 8 vertices of 16 bytes.
      for (int r = 0; r < 2; ++r)
        for (const auto& c : kQuad) w.Put({c[0], c[1], c[2], c[3]});
      break;
    case 1:
      for (int32_t q = 0; q < 8191; ++q)
        for (int32_t k = 0; k < 4; ++k) {
          // The running vertex number fills the last four floats. It yields both quad and corner:
          // 4 * q + k = 14 is corner 2 of quad 3.
          const float v = static_cast<float>(4 * q + k);
          w.Put({kQuad[k][0], kQuad[k][1], kQuad[k][2], kQuad[k][3], v, v, v, v});
        }
      break;
    case 2: w.Put({0, 0, 0, 0, 1, 0, 0, 0}); break;
    case 3: {
      EffectRandom& r = EffectRandom::Get();
      // Each of the 262144 floats averages two draws, so filling this table moves the shared
      // random sequence on by 524288 draws.
      for (int32_t i = 0; i < 65536 * 4; ++i) {
        const float a = r.Next();
        const float b = r.Next();
        w.Put({(a + b) / 2.0f});
      }
      break;
    }
    case 4:
      for (int32_t i = 0; i < 4096; ++i) {
        const float v = static_cast<float>(i);
        w.Put({v, v, v, v});
      }
      break;
    case 5:
      // Two mirrored halves, x running from 0 to -1 and from 0 to 1. Each has one quad with a
      // fourth component of 0, then six with 1 whose third component runs from t0 to t1.
      // Neighbouring quads share the same t at their joint, and the total is 2 * 7 * 4 vertices of
      // 16 bytes, or 896.
      for (float s : {-1.0f, 1.0f}) {
        w.Put({0, 0, 0, 0, s, 0, 0, 0, s, -1, 0, 0, 0, -1, 0, 0});
        for (int32_t k = 1; k <= 6; ++k) {
          const float t0 = static_cast<float>(k - 1) / 6.0f, t1 = static_cast<float>(k) / 6.0f;
          w.Put({0, 0, t0, 1, s, 0, t0, 1, s, -1, t1, 1, 0, -1, t1, 1});
        }
      }
      break;
    case 6:
      // The side wall of a 16-sided cylinder with radius 1, from z 0 to 1 and without caps.
      // Texture coordinates sit in the fourth and eighth floats, beside position and normal. The
      // normal is the same for a whole face and is not unit length: it is as long as the face is
      // wide, about 0.39.
      for (int32_t i = 0; i < 16; ++i) {
        const float a0 = static_cast<float>(i) * 2.0f * kPi / 16.0f, a1 = static_cast<float>(i + 1) * 2.0f * kPi / 16.0f;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        // The outward face normal: (v3 - v0) x (v1 - v0) with v1 - v0 = (0, 0, 1).
        const float nx = s1 - s0, ny = c0 - c1, nz = 0.0f;
        w.Put({c0, s0, 0, 1, nx, ny, nz, 1});
        w.Put({c0, s0, 1, 1, nx, ny, nz, 0});
        w.Put({c1, s1, 1, 0, nx, ny, nz, 0});
        w.Put({c1, s1, 0, 0, nx, ny, nz, 1});
      }
      break;
    case 7: {
      // Two quads crossing along the z axis from -1.6 to 0.4, and a third lying across them at z
      // 0. The fourth component is 1 for that third quad only, which lets a shader tell it apart.
      const float pos[12][4] = {{-1, 0, -1.6f, 0}, {1, 0, -1.6f, 0}, {1, 0, 0.4f, 0}, {-1, 0, 0.4f, 0},
                                {0, -1, -1.6f, 0}, {0, 1, -1.6f, 0}, {0, 1, 0.4f, 0}, {0, -1, 0.4f, 0},
                                {-1, -1, 0, 1},    {1, -1, 0, 1},    {1, 1, 0, 1},    {-1, 1, 0, 1}};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int32_t i = 0; i < 12; ++i) w.Put({pos[i][0], pos[i][1], pos[i][2], pos[i][3], uv[i % 4][0], uv[i % 4][1], 0, 0});
      break;
    }
    case 8:
      // A sphere around the y axis with both poles left open. The angle from the pole runs from
      // 2/17 to 15/17 of pi in 13 rings, each of 16 quads that together close the full circle.
      // Corners are not shared between quads, so the seam can have u = 1 on one side and u = 0 on
      // the other.
      for (int32_t i = 0; i < 13; ++i)
        for (int32_t j = 0; j < 16; ++j) {
          const float w0 = static_cast<float>(i + 2) * kPi / 17.0f, w1 = static_cast<float>(i + 3) * kPi / 17.0f;
          const float d0 = static_cast<float>(j) * kPi / 8.0f, d1 = static_cast<float>(j + 1) * kPi / 8.0f;
          const float u0 = static_cast<float>(j) / 16.0f, u1 = static_cast<float>(j + 1) / 16.0f;
          const float v0 = static_cast<float>(i) / 13.0f, v1 = static_cast<float>(i + 1) / 13.0f;
          auto corner = [&](float d, float a, float u, float v) {
            w.Put({std::cos(d) * std::sin(a), std::cos(a), std::sin(d) * std::sin(a), u, 0, 0, 0, v});
          };
          corner(d0, w0, u0, v0);
          corner(d0, w1, u0, v1);
          corner(d1, w1, u1, v1);
          corner(d1, w0, u1, v0);
        }
      break;
    case 11:
      // Two sets of four 32-byte vertices that differ only in the sign of x at the outer corners,
      // so one mirrors the other.
      w.Put({-1, 2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0,
             1,  2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1,  0, 0, 0, 0, 1, 0, 0});
      break;
    case 12: w.Put({1, -1, 1, 0, -1, -1, 1, 1, -1, 1, 0, 1, 1, 1, 0, 0}); break;
    case 13:
      w.Put({-1, 1, 0, 0,  1, 1, 0, 0,   1, -1, 1, 1,  -1, -1, -1, 1, -1, 1, 1, 1,  1, 1, 0, 0,
             1,  -1, 0, 0, -1, -1, 1, -1, -1, 1, -1, -1, 1, 1, 1, -1,  1, -1, 0, 0, -1, -1, 0, 0,
             -1, 1, 0, 0,  1, 1, -1, 1,  1, -1, -1, -1, -1, -1, 0, 0});
      break;
    default: break;  // 9 and 10: the path buffers, built from the path file
  }
}

void FillIndices(int32_t n, uint16_t* p, uint32_t nBytes) {
  const uint32_t nCount = nBytes / 2;
  uint32_t at = 0;
  auto put = [&](uint32_t v) {
    if (at < nCount) p[at++] = static_cast<uint16_t>(v);
  };
  switch (n) {
    case 0:
      put(2);
      put(3);
      for (uint32_t j = 1; j <= 5460; ++j)
        for (uint32_t k = 0; k < 4; ++k) put(48 * j + k);
      break;
    case 1:
      // Two triangles per quad, 0-1-2 and 3-0-2, over consecutive groups of four vertices. The
      // highest index is 4 * 10921 + 3 = 43687, which fits 16 bits.
      for (uint32_t k = 0; k < 10922; ++k)
        for (uint32_t d : {0u, 1u, 2u, 3u, 0u, 2u}) put(4 * k + d);
      break;
    case 2:
      // Plain counting from 0 to 65531, for indexed draws that take vertices in buffer order.
      for (uint32_t i = 0; i < 32766; ++i) {
        put(2 * i);
        put(2 * i + 1);
      }
      break;
    default: break;
  }
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

bool AlphaTestApplies(const uint8_t* d) {
  if (!d || d[7] == 0) return false;
  const CCommonParameter* p = CLibrary::GetCommonParameter();
  return p && p->GetLayerState().bAlphaTest != 0;
}

void BeginAlpha(const uint8_t* d) {
  int16_t nReference;
  std::memcpy(&nReference, d + 10, 2);
  VirtualGPU::ApplyStatePreset(31);
  // The reference is sign-extended before the cast, so a stored -1 arrives as 0xFFFFFFFF and not
  // 0xFFFF.
  VirtualGPU::SetAlphaTest(1, static_cast<uint32_t>(static_cast<int32_t>(nReference)));
}

void EndAlpha() {
  VirtualGPU::ApplyStatePreset(32);
  VirtualGPU::SetAlphaTest(3, 0);
}

void UseTexturePage(const uint8_t* d) {
  if (CTextureSet* t = CLibrary::GetTextureSet()) t->UseTextureKind(d);
}

void AtlasRect(const uint8_t* pAtlas, const uint8_t* d, uint32_t nAt, float afOut[4]) {
  // The rectangle is stored as four 16-bit texel values: 256 becomes 0.5 on a 512 page and 0.125
  // on a 2048 page. Without an atlas, all four results are 0.
  const float fPage = GetAtlasPageSize(d);
  for (uint32_t i = 0; i < 4; ++i) {
    uint16_t v = 0;
    if (pAtlas) std::memcpy(&v, pAtlas + nAt + 2 * i, 2);
    afOut[i] = static_cast<float>(v) / fPage;
  }
}

}  // namespace

CStaticGeometry& CStaticGeometry::Get() {
  static CStaticGeometry s_geometry;
  return s_geometry;
}

uint32_t CStaticGeometry::VertexBufferBytes(int32_t n) { return n >= 0 && n < kVertexBuffers ? kVertexBytes[n] : 0; }
uint32_t CStaticGeometry::IndexBufferBytes(int32_t n) { return n >= 0 && n < kIndexBuffers ? kIndexBytes[n] : 0; }

void CStaticGeometry::Build() {
  // Frees the buffers of an earlier Build, whose pointers would otherwise be overwritten and lost.
  Destroy();
  static constexpr int32_t kOrder[kVertexBuffers] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12};
  for (int32_t n : kOrder) {
    m_apVertex[n] = VirtualGPU::CreateVertexBuffer(kVertexBytes[n], 0);
    if (!m_apVertex[n]) continue;
    if (auto* p = static_cast<float*>(m_apVertex[n]->Lock(0, 0, 0))) {
      Fill(n, p, kVertexBytes[n]);
      m_apVertex[n]->Unlock();
    } else if (n == 3) {
      // The draws are taken whether or not the table could be written.
      for (uint32_t i = 0; i < kRandomDraws; ++i) EffectRandom::Get().Next();
    }
  }
  for (int32_t n = 0; n < kIndexBuffers; ++n) {
    m_apIndex[n] = VirtualGPU::CreateIndexBuffer(0, kIndexBytes[n]);
    if (!m_apIndex[n]) continue;
    if (auto* p = static_cast<uint16_t*>(m_apIndex[n]->Lock())) {
      FillIndices(n, p, kIndexBytes[n]);
      m_apIndex[n]->Unlock();
    }
  }
  std::memset(m_anPathStart, 0, sizeof m_anPathStart);
  m_nPathVertices = 0;
}

void CStaticGeometry::Destroy() {
  for (VirtualGPU::CVertexBuffer*& p : m_apVertex) {
    if (p) VirtualGPU::DestroyVertexBuffer(p);
    p = nullptr;
  }
  for (VirtualGPU::CIndexBuffer*& p : m_apIndex) {
    if (p) VirtualGPU::DestroyIndexBuffer(p);
    p = nullptr;
  }
  m_nPathVertices = 0;
}

void CStaticGeometry::BuildPathVertexBuffer() {
  std::memset(m_anPathStart, 0, sizeof m_anPathStart);
  const CBSO& bso = CBSO::Get();
  VirtualGPU::CVertexBuffer* pBuffer = m_apVertex[9];
  auto* p = pBuffer ? static_cast<float*>(pBuffer->Lock(0, 0, 0)) : nullptr;
  int32_t nCursor = 0;
  for (int32_t i = 0; i < bso.GetEntryCount(); ++i) {
    if (i < kPathEntries) m_anPathStart[i] = nCursor;
    const int32_t P = bso.GetParticleCount(i);
    // Each entry is written twice in a row with its particles in reverse, so P vertices read from
    // any start in the first run cover each particle once. For P = 3 the particles are 2, 1, 0, 2,
    // 1, 0, and the next entry starts 6 vertices later.
    for (int32_t run = 0; run < 2; ++run)
      for (int32_t k = 0; k < P && nCursor < kPathVertices; ++k, ++nCursor) {
        const uint8_t* pParticle = bso.GetParticle(i, P - 1 - k);
        // The cursor still advances without a locked buffer, so path starts and the vertex count
        // come out the same.
        if (!p) continue;
        float* v = p + 4 * nCursor;
        v[0] = static_cast<float>(k);
        v[1] = pParticle ? ReadFloat(pParticle) : 0.0f;
        v[2] = 0.0f;
        v[3] = 0.0f;
      }
  }
  m_nPathVertices = nCursor;
  if (p) pBuffer->Unlock();
}

void BindStaticGeometry(int32_t n, uint32_t nOffset) {
  VirtualGPU::CVertexBuffer* p = CStaticGeometry::Get().GetVertexBuffer(n);
  if (!p) return;
  switch (n) {
    case 1: VirtualGPU::SetStreamSource(p, 0, nOffset, 32); break;
    case 6:
    case 7:
    case 8:
    case 11:
      // The 32-byte vertex is split over two streams of the same buffer: its first four floats on
      // stream 0 and its last four on stream 1. Buffer 1 has the same stride but goes out whole on
      // stream 0.
      VirtualGPU::SetStreamSource(p, 0, nOffset, 32);
      VirtualGPU::SetStreamSource(p, 1, nOffset + 16, 32);
      break;
    default: VirtualGPU::SetStreamSource(p, 0, nOffset, 16); break;
  }
}

void BindRandomTable(float fPosition) {
  if (VirtualGPU::CVertexBuffer* p = CStaticGeometry::Get().GetVertexBuffer(3)) {
    // The range check comes before the cast because converting a negative or too large float to
    // unsigned is undefined; NaN fails it too and gives 0. The position counts floats, not
    // vertices, so 5.7 starts at byte 20.
    const float f = fPosition > 0.0f && fPosition < 262144.0f ? fPosition : 0.0f;
    VirtualGPU::SetStreamSource(p, 3, 4u * static_cast<uint32_t>(f), 16);
  }
}

void BindPathVertices(int32_t nVertex, int32_t nEntry) {
  const CStaticGeometry& g = CStaticGeometry::Get();
  if (VirtualGPU::CVertexBuffer* p = g.GetVertexBuffer(9))
    VirtualGPU::SetStreamSource(p, 10, 16u * static_cast<uint32_t>(nVertex + g.GetPathStart(nEntry)), 16);
}

void DrawIndexedEffect(const uint8_t* d, int32_t nIndexBuffer, int32_t nType, int32_t nCount) {
  // Decided once before the draw, so the alpha state is ended exactly when it was begun.
  const bool bAlpha = AlphaTestApplies(d);
  if (bAlpha) BeginAlpha(d);
  UseTexturePage(d);
  DrawIndexedPlain(nIndexBuffer, nType, nCount);
  if (bAlpha) EndAlpha();
}

// An effect whose program is missing is not drawn (the device would draw it with the shaders the
// draw before it left bound).
void DrawIndexedPlain(int32_t nIndexBuffer, int32_t nType, int32_t nCount) {
  if (!VirtualGPU::LastShaderApplied()) return;
  if (VirtualGPU::CIndexBuffer* p = CStaticGeometry::Get().GetIndexBuffer(nIndexBuffer))
    VirtualGPU::DrawIndexedVertices(p, nType, nCount);
}

void DrawEffectVertices(const uint8_t* d, int32_t nType, int32_t nFirst, int32_t nCount) {
  // Tested before any state is touched, so a skipped draw leaves alpha test and texture page as
  // they were.
  if (!VirtualGPU::LastShaderApplied()) return;
  const bool bAlpha = AlphaTestApplies(d);
  if (bAlpha) BeginAlpha(d);
  UseTexturePage(d);
  VirtualGPU::DrawVertices(nType, nFirst, nCount);
  if (bAlpha) EndAlpha();
}

void UseDeclaration(int32_t n) {
  // The lookup result is passed on even when it is null, whereas the two functions below skip a
  // null declaration.
  if (const CDeclarationSet* s = CLibrary::GetDeclarationSet()) VirtualGPU::SetVertexDeclaration(s->Get(n));
}
void EndDeclaration(int32_t n) {
  if (const CDeclarationSet* s = CLibrary::GetDeclarationSet())
    if (VirtualGPU::CDeclaration* d = s->Get(n)) VirtualGPU::ResetStreamFrequency(d);
}
void SetDeclarationInstancing(int32_t n, uint32_t nMode, uint32_t nCount) {
  if (const CDeclarationSet* s = CLibrary::GetDeclarationSet())
    if (VirtualGPU::CDeclaration* d = s->Get(n)) VirtualGPU::SetInstancing(d, nMode, nCount);
}

void ApplyBlendPreset(const uint8_t* d) {
  if (!d) return;
  switch (d[2]) {
    case 0: VirtualGPU::ApplyStatePreset(18); break;
    case 1:
    case 2: VirtualGPU::ApplyStatePreset(19); break;
    case 3: VirtualGPU::ApplyStatePreset(20); break;
    // Other blend values keep whatever blend state the previous draw left.
    default: break;
  }
}

// A null definition gets the 2048 page, so AtlasRect has a non-zero divisor in every case.
float GetAtlasPageSize(const uint8_t* d) { return d && (d[1] == 1 || d[1] == 2) ? 512.0f : 2048.0f; }
void GetAtlasRectA(const uint8_t* pAtlas, const uint8_t* d, float afOut[4]) { AtlasRect(pAtlas, d, 0, afOut); }
void GetAtlasRectB(const uint8_t* pAtlas, const uint8_t* d, float afOut[4]) { AtlasRect(pAtlas, d, 8, afOut); }

}  // namespace Effector
