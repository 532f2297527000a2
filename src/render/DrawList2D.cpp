/*
 * Keeps a log of 2D draw calls and vertices in one of two buffers picked by m_uBuffer and, once
 * Init has supplied a device, writes render states into the engine command buffer of the same
 * index. A frame runs BeginDraw, then blend, projection, scissor and vertex calls, then EndDraw
 * and Submit. Submit flips the index and empties the log it flips to, so the frame just finished
 * stays readable until the next Submit. State and Sampler choose where a state goes, and
 * SetBlendPreset skips blend, filter, address and depth states its cache already holds.
 */
#include "render/DrawList2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/frontend/QxShader.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

// The 2D vertex declarations, made once program-wide on the first recording list's device.
bool g_bDeclarations = false;

// A null device leaves the flag clear, so a later list that has a device still makes the
// declarations.
void MakeDeclarations(IDirect3DDevice9* pDevice) {
  if (g_bDeclarations || !pDevice) return;
  g_bDeclarations = true;
  constexpr BYTE kFloat2 = 1, kFloat3 = 2, kColour = 4, kShort2 = 6;
  constexpr BYTE kPosition = 0, kTexCoord = 5, kColourUsage = 10;
  // Offsets follow the packed vertex: two floats take bytes 0 to 7, the 4-byte colour starts at 8
  // and the two shorts at 12. A vertex writer must match these layouts byte for byte.
  const D3DVERTEXELEMENT9 a2c[] = {{0, 0, kFloat2, 0, kPosition, 0}, {0, 8, kColour, 0, kColourUsage, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 a3c[] = {{0, 0, kFloat3, 0, kPosition, 0}, {0, 12, kColour, 0, kColourUsage, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 a2t[] = {{0, 0, kFloat2, 0, kPosition, 0}, {0, 8, kShort2, 0, kTexCoord, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 a3t[] = {{0, 0, kFloat3, 0, kPosition, 0}, {0, 12, kShort2, 0, kTexCoord, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 a2ct[] = {{0, 0, kFloat2, 0, kPosition, 0},
                                    {0, 8, kColour, 0, kColourUsage, 0},
                                    {0, 12, kShort2, 0, kTexCoord, 0},
                                    D3DDECL_END()};
  const D3DVERTEXELEMENT9 a3ct[] = {{0, 0, kFloat3, 0, kPosition, 0},
                                    {0, 12, kColour, 0, kColourUsage, 0},
                                    {0, 16, kShort2, 0, kTexCoord, 0},
                                    D3DDECL_END()};
  const struct {
    const D3DVERTEXELEMENT9* p;
    uint32_t auShader[2];
  } kTable[] = {{a2c, {0x9000002, 0}},         {a3c, {0x9000003, 0}},  {a2t, {0x9000004, 0x900000C}},
                {a3t, {0x9000005, 0}},         {a2ct, {0x9000006, 0x900000E}}, {a3ct, {0x9000007, 0}}};
  for (const auto& row : kTable) {
    IDirect3DVertexDeclaration9* pDecl = nullptr;
    // A layout that fails is skipped and the remaining ones are still made.
    if (FAILED(pDevice->CreateVertexDeclaration(row.p, &pDecl)) || !pDecl) continue;
    for (uint32_t u : row.auShader)
      if (u) QxShaderSetVertexDeclaration(u, pDecl);
    pDecl->Release();  // the shaders hold their own references
  }
}

}  // namespace

void PrepareDrawLists() {}

// For row vectors: fLeft and fRight map to -1 and 1, fNear and fFar to 0 and 1. With left 0 and
// right 1280, m[0] is 2/1280 and m[12] is -1, so x = 1280 gives 2 - 1 = 1. Passing a bottom of 720
// and a top of 0 makes y grow downwards. The two values of each pair must differ, as their
// difference is a divisor.
void OrthoOffCenter(float* pOut16, float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
  float* m = pOut16;
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = 2.0f / (fRight - fLeft);
  m[5] = 2.0f / (fTop - fBottom);
  m[10] = 1.0f / (fFar - fNear);
  m[12] = -(fLeft + fRight) / (fRight - fLeft);
  m[13] = -(fTop + fBottom) / (fTop - fBottom);
  m[14] = -fNear / (fFar - fNear);
  m[15] = 1.0f;
}

DrawList2D::DrawList2D(const char* pszName, uint32_t uCommandBytes) : m_pszName(pszName), m_uCommandBytes(uCommandBytes) {
  // Reserves the whole budget that BeginVertices enforces, so growing the log does not move it and
  // write pointers handed out earlier in the frame stay valid.
  for (auto& v : m_aVertexLog) v.reserve(uCommandBytes / sizeof(float));
}

void DrawList2D::Record(const SDrawListRecord& r) {
  std::vector<SDrawListRecord>& v = m_aRecords[m_uBuffer & 1];
  // Past kMaxRecords a record is dropped without telling the caller.
  if (v.size() < kMaxRecords) v.push_back(r);
}

DrawList2D::~DrawList2D() { Release(); }

void DrawList2D::Init(IDirect3DDevice9* pDevice, const char* pszName, uint32_t uSize) {
  Release();
  m_recorder.m_pDevice = pDevice;
  for (auto*& p : m_apBuffer) VirtualGPU::CreateCommandBuffer(uSize, &p, pszName);
  // The cache is 64 bits wide so that -1 differs from every 32-bit state value and forces the next
  // write.
  for (int64_t& n : m_anCached) n = -1;
  m_uFlags = 0;
}

void DrawList2D::Release() {
  // An open recording still writes into one of these buffers, so it ends before they are
  // destroyed.
  if (m_recorder.m_pBuffer) m_recorder.End();
  for (auto*& p : m_apBuffer) {
    VirtualGPU::DestroyCommandBuffer(p);
    p = nullptr;
  }
}

// An open recording takes the state, otherwise the device gets it at once; with neither it is
// dropped.
void DrawList2D::State(uint32_t uState, uint32_t uValue) {
  const auto e = static_cast<D3DRENDERSTATETYPE>(uState);
  if (m_recorder.m_pBuffer) m_recorder.m_pBuffer->m_pBuffer->SetRenderState(e, uValue);
  else if (m_recorder.m_pDevice) m_recorder.m_pDevice->SetRenderState(e, uValue);
}

void DrawList2D::Sampler(uint32_t uType, uint32_t uValue) {
  const auto e = static_cast<D3DSAMPLERSTATETYPE>(uType);
  if (m_recorder.m_pBuffer) m_recorder.m_pBuffer->m_pBuffer->SetSamplerState(0, e, uValue);
  else if (m_recorder.m_pDevice) m_recorder.m_pDevice->SetSamplerState(0, e, uValue);
}

void DrawList2D::BeginDraw(int32_t nTarget) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kBegin;
  r.an[0] = nTarget;
  // Recorded before the command buffer is looked at, so a list without a device keeps a full log
  // too.
  Record(r);
  m_nSortKey = nTarget;
  m_bDrawing = 1;
  m_uVertexCount = 0;
  VirtualGPU::CD3DCommandBuffer* pBuffer = m_apBuffer[m_uBuffer & 1];
  if (!pBuffer) return;
  MakeDeclarations(m_recorder.m_pDevice);
  if (m_recorder.Begin(pBuffer, nTarget) != 0) return;
  // 1 is D3DCULL_NONE, so quads of either winding are drawn; for the two stencil operations below
  // 1 means keep.
  State(D3DRS_CULLMODE, 1);
  State(D3DRS_TWOSIDEDSTENCILMODE, 0);
  State(D3DRS_STENCILMASK, 255);
  State(D3DRS_STENCILWRITEMASK, 255);
  State(D3DRS_STENCILFAIL, 1);
  State(D3DRS_STENCILZFAIL, 1);
  State(D3DRS_ALPHATESTENABLE, 0);
  State(D3DRS_COLORWRITEENABLE, 0xF);
  // What the device holds when this buffer is replayed is unknown here, so the first
  // SetBlendPreset must write its states in full.
  for (int64_t& n : m_anCached) n = -1;
}

void DrawList2D::EndDraw() {
  if (!m_bDrawing) return;
  m_bDrawing = 0;
  ++m_nDraws;
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kEnd;
  Record(r);
  if (!m_recorder.m_pBuffer) return;
  // Undoes what the blend flags may have left behind: 0x200 masks colour writes, 0x1000 and 0x2000
  // turn on the alpha test, 0x40000 selects wireframe.
  State(D3DRS_CULLMODE, 2);
  State(D3DRS_ALPHATESTENABLE, 0);
  State(D3DRS_COLORWRITEENABLE, 0xF);
  State(D3DRS_FILLMODE, 3);
  m_recorder.End();
}

void DrawList2D::SetBlendPreset(uint32_t uFlags) {
  // Stored before the early return because BeginVertices reads the flags for its record and shader
  // choice even without a device.
  m_uBlendFlags = uFlags;
  if (!m_recorder.m_pBuffer && !m_recorder.m_pDevice) return;
  const uint32_t uPreset = (uFlags & 0xF) < 10 ? (uFlags & 0xF) : 0;
  const uint32_t w = kBlendPresets[uPreset];
  if (m_anCached[0] != w) {
    m_anCached[0] = w;
    State(D3DRS_ALPHABLENDENABLE, 1);
    State(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    // Preset 1 is 0x02220625. Its low half 0x0625 gives source 5 (source alpha), operation 1 (add)
    // and destination 6 (inverse source alpha); its high half 0x0222 gives one, add, one for
    // alpha.
    State(D3DRS_SRCBLEND, w & 0x1F);
    State(D3DRS_BLENDOP, (w >> 5) & 7);
    State(D3DRS_DESTBLEND, (w >> 8) & 0xFF);
    State(D3DRS_SRCBLENDALPHA, (w >> 16) & 0x1F);
    State(D3DRS_BLENDOPALPHA, (w >> 21) & 7);
    State(D3DRS_DESTBLENDALPHA, w >> 24);
  }
  const uint32_t uFilter = (uFlags & 0x10) ? 2 : 1;
  if (m_anCached[1] != uFilter) {
    m_anCached[1] = uFilter;
    Sampler(D3DSAMP_MINFILTER, uFilter);
    Sampler(D3DSAMP_MAGFILTER, uFilter);
  }
  // 1 is wrap and 3 is clamp.
  const uint32_t uU = (uFlags & 0x20) ? 1 : 3, uV = (uFlags & 0x40) ? 1 : 3;
  if (m_anCached[2] != uU) {
    m_anCached[2] = uU;
    Sampler(D3DSAMP_ADDRESSU, uU);
  }
  if (m_anCached[3] != uV) {
    m_anCached[3] = uV;
    Sampler(D3DSAMP_ADDRESSV, uV);
  }
  const uint32_t uDepth = uFlags & 0x180;
  if (m_anCached[4] != uDepth) {
    m_anCached[4] = uDepth;
    State(D3DRS_ZWRITEENABLE, (uFlags & 0x80) ? 1 : 0);
    State(D3DRS_ZFUNC, (uFlags & 0x100) ? 7 : 8);  // GREATEREQUAL, ALWAYS
  }
  // Stencil: the write first, then a test over it.
  if (!(uFlags & 0xE00)) {
    State(D3DRS_STENCILENABLE, 0);
    State(D3DRS_COLORWRITEENABLE, 0xF);
  }
  // Draws a mask: colour writes are off and each pixel that passes sets the stencil to 1. If a
  // test bit is also set, the next block replaces all five of these values.
  if (uFlags & 0x200) {
    State(D3DRS_STENCILENABLE, 1);
    State(D3DRS_COLORWRITEENABLE, 0);
    State(D3DRS_STENCILFUNC, 8);  // ALWAYS
    State(D3DRS_STENCILREF, 1);
    State(D3DRS_STENCILPASS, 3);  // REPLACE
  }
  if (uFlags & 0xC00) {
    State(D3DRS_STENCILENABLE, 1);
    State(D3DRS_COLORWRITEENABLE, 0xF);
    State(D3DRS_STENCILFUNC, (uFlags & 0x400) ? 6 : 3);  // NOTEQUAL, EQUAL
    State(D3DRS_STENCILREF, 0);
    State(D3DRS_STENCILPASS, 1);  // KEEP
  }
  if (uFlags & 0x3000) {
    // 0x1000 wins when both bits are set: it drops pixels of alpha 0, while 0x2000 alone keeps
    // just those of alpha 255.
    State(D3DRS_ALPHATESTENABLE, 1);
    State(D3DRS_ALPHAFUNC, (uFlags & 0x1000) ? 6 : 3);
    State(D3DRS_ALPHAREF, (uFlags & 0x1000) ? 0 : 255);
  } else {
    State(D3DRS_ALPHATESTENABLE, 0);
  }
  State(D3DRS_FILLMODE, (uFlags & 0x40000) ? 2 : 3);
}

void DrawList2D::SetProjection(const float* pMatrix16) {
  std::memcpy(m_afProjection, pMatrix16, sizeof(m_afProjection));
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kProjection;
  std::memcpy(r.af, pMatrix16, sizeof(r.af));
  Record(r);
}

namespace {
// The last pixel of a span, saturated to the 32-bit range.
int32_t LastPixel(int32_t nFirst, int32_t nLength) {
  // Summed in 64 bits so that large inputs cannot wrap. First 10 and length 5 give 14; length 0
  // gives 9, which lies before the first pixel and marks an empty span.
  const int64_t n = int64_t{nFirst} + nLength - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}
}  // namespace

void DrawList2D::SetScissor(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kScissor;
  // The special rectangle clears the on flag, yet its edges are still recorded, with right and
  // bottom at 4094.
  r.an[0] = !(nX == 0 && nY == 0 && nWidth == 4095 && nHeight == 4095);
  r.an[1] = nX;
  r.an[2] = nY;
  r.an[3] = LastPixel(nX, nWidth);
  r.an[4] = LastPixel(nY, nHeight);
  Record(r);
}

float* DrawList2D::BeginVertices(int32_t nPrimitiveKind, uint32_t uCount) {
  std::vector<float>& log = m_aVertexLog[m_uBuffer & 1];
  // Counted in 64 bits against the budget for the whole frame: 4 vertices add 12 floats, or 48
  // bytes. A refused block leaves no record.
  const uint64_t uBytes = (uint64_t{log.size()} + uint64_t{uCount} * 3) * sizeof(float);
  if (!m_bDrawing || uBytes > m_uCommandBytes) return nullptr;
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kVertices;
  r.an[0] = nPrimitiveKind;
  r.an[1] = static_cast<int32_t>(uCount);
  // An index rather than a pointer, taken before the resize below, so it names the block's first
  // float.
  r.an[2] = static_cast<int32_t>(log.size());
  r.an[3] = m_nShader != -1 ? m_nShader : (m_uBlendFlags & kFlagWideQuad) ? kWideShader : kDefaultShader;
  r.an[4] = static_cast<int32_t>(m_uBlendFlags);
  Record(r);
  const size_t uFirst = log.size();
  log.resize(uFirst + size_t{uCount} * 3);
  return log.data() + uFirst;
}

void DrawList2D::RecordClear(uint32_t uFlags) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kClear;
  r.an[0] = static_cast<int32_t>(uFlags);
  Record(r);
}

void DrawList2D::SetViewport(uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight, float, float) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kViewport;
  r.an[0] = static_cast<int32_t>(uX);
  r.an[1] = static_cast<int32_t>(uY);
  r.an[2] = static_cast<int32_t>(uWidth);
  r.an[3] = static_cast<int32_t>(uHeight);
  Record(r);
  m_auViewport[0] = uX;
  m_auViewport[1] = uY;
  m_auViewport[2] = uWidth;
  m_auViewport[3] = uHeight;
}

void* DrawList2D::BeginVertices(int32_t nPrimitiveKind, uint32_t uCount, uint32_t uVertexBytes) {
  // The zero test must precede the division, which avoids overflowing a product. With 12-byte
  // vertices up to 341 fit. Blocks share m_abVertices, so a second one is refused until
  // EndVertices, and it then overwrites the first.
  if (!m_bDrawing || m_bVerticesOpen || uVertexBytes == 0 || uCount > kMaxVertexBytes / uVertexBytes) return nullptr;
  m_nPrimitiveKind = nPrimitiveKind;
  m_uVertexCount = uCount;
  m_bVerticesOpen = 1;
  return m_abVertices;
}

void DrawList2D::Submit() {
  m_uBuffer ^= 1u;
  // Clearing keeps the vectors' capacity, which the stable vertex pointers rely on.
  m_aRecords[m_uBuffer].clear();
  m_aVertexLog[m_uBuffer].clear();
  ++m_nSubmits;
}
