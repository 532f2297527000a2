// The two draw passes over a frame half's lists and the shared buffers.
#include <cstring>

#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/Map.h"
#include "game/map/parts/MapParts.h"
#include "game/map/parts/MapPartsState.h"
#include "render/ShadowMap.h"

using namespace MapPartData;
namespace vg = VirtualGPU;

namespace {

// Indexed by pass, and DrawPass skips -1. Pass 0 draws only category 0, while pass 1 draws 1 to 7
// and then returns to category 0 last, for the instances that are fading.
constexpr int32_t kCategoryOrder[2][8] = {{0, -1, -1, -1, -1, -1, -1, -1}, {1, 2, 3, 4, 5, 6, 7, 0}};
constexpr uint32_t kSampler8Texture = 0x0401011A;

void SetBoth(uint32_t nRegister, const float* p) {
  vg::SetVertexShaderConstants(nRegister, 4, p);
  vg::SetPixelShaderConstants(nRegister, 4, p);
}

// Counts are in floats, so 16 fills four registers: 58 to 61 and 218 to 221. Register 216 takes
// the second half of afFog, which BuildDrawLists fills with block values rather than the fog
// colour.
void SetConstants(const MapPartsDrawContext& c) {
  vg::SetVertexShaderConstants(58, 16, c.afView);
  vg::SetPixelShaderConstants(129, 4, c.afFog);
  vg::SetVertexShaderConstants(130, 4, c.afCameraPosition[0]);
  SetBoth(138, c.afVectors[0]);
  SetBoth(139, c.afVectors[1]);
  SetBoth(141, c.afVectors[2]);
  const float af142[4] = {c.fBlock192, 0.0f, 0.0f, 0.0f};
  vg::SetVertexShaderConstants(142, 4, af142);
  const float af143[4] = {c.afCameraOrigin[0], c.afCameraOrigin[1], c.afCameraOrigin[2], 1.0f};
  vg::SetVertexShaderConstants(143, 4, af143);
  SetBoth(157, c.afVectors[3]);
  vg::SetVertexShaderConstants(158, 4, c.afBlock156);
  vg::SetVertexShaderConstants(160, 4, c.afLight);
  vg::SetPixelShaderConstants(213, 4, c.afShadowA);
  vg::SetPixelShaderConstants(214, 4, c.afShadowB);
  SetBoth(216, c.afFog + 4);
  vg::SetVertexShaderConstants(218, 16, c.afViewProjection[0]);
}

// The parts are recognised by vertex count alone, so a model whose count changes loses this
// treatment. Without a map the number is 0 and nothing matches.
bool IsDepthSpecial(uint32_t uVertices) {
  const int32_t nMap = g_pMap ? g_pMap->m_nMapNumber : 0;
  if (nMap == 3) return uVertices == 330;
  if (nMap == 20)
    return uVertices == 30 || uVertices == 126 || uVertices == 300 || uVertices == 1038 || uVertices == 1075;
  return false;
}

// Draws the visible instances of part k for one pass: a single instanced call for kKindInstanced,
// one call per instance for other kinds. A part with nothing visible returns before it touches any
// state.
void DrawPart(const MapPartsDrawContext& c, const MapPartsState& s, int32_t k, int32_t nPass, int32_t nCategory) {
  const MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
  const MapPartsFrameLists& L = *c.pLists;
  const MapPartsGpu& g = s.gpu;
  const int32_t nVisible = nPass == 0 ? L.anOpaque[static_cast<size_t>(k)] : L.anSecond[static_cast<size_t>(k)];
  if (nVisible < 1) return;
  const uint8_t* h = r.abHeader;
  const uint32_t uFlags = r.uFlags;
  const bool bExtra = (uFlags & kFlagExtra) != 0, bColours = !(uFlags & kFlagNoColours);
  vg::SetMapTextureId(0, ReadU32(h + kOffSlots), 0, c.fMipBias);
  if (uFlags & kFlagSecondTexture) {
    vg::SetMapTextureId(1, ReadU32(h + kOffSlots + kSlotBytes), 0, c.fMipBias);
    vg::SetMapTextureId(8, kSampler8Texture, 0, 0.0f);
  }
  if (bExtra) vg::SetMapTextureId(2, ReadU32(h + kOffSlots + 2 * kSlotBytes), 0, c.fMipBias);
  // Pass 0 keeps the alpha test on. In pass 1 it is off for category 0, whose parts appear there
  // only while fading, and for parts that set the override byte.
  const bool bAlphaOff = nPass == 1 && (nCategory == 0 || h[kOffAlphaOverride] != 0);
  if (bAlphaOff) {
    vg::SetEnable(1, 0);
  } else {
    vg::SetEnable(1, 1);
    vg::SetAlphaTest(2, static_cast<uint32_t>(static_cast<int32_t>(c.fAlphaReference)));
  }
  // The header is a raw byte array, so the 16-bit value is copied out rather than read through a
  // cast pointer.
  uint16_t uCull;
  std::memcpy(&uCull, h + kOffCull, 2);
  vg::SetCullMode(uCull);
  vg::SetMapShader(static_cast<uint32_t>(r.nShader + (nPass == 1 ? 4 : 0)));
  // Bit 0 marks pass 0, bit 1 extra data and bit 2 missing colours. Pass 0 with extra data and
  // colours gives 1 + 2 + 0 = 3; pass 1 with neither gives 4. The stream numbers below must agree
  // with the declaration chosen here.
  const int32_t nVariant = (nPass != 1 ? 1 : 0) + (bExtra ? 2 : 0) + (bColours ? 0 : 4);
  vg::CDeclaration* pDecl = g.apDeclaration[nVariant];
  // Vertices are 32 bytes, bound as two 16-byte halves on separate streams. Stream 1 holds the
  // instance data in both passes; pass 1 also needs stream 2 for the fade, so the halves move from
  // 2 and 0 to 0 and 3. Without colours, the extra data takes the colour stream.
  const uint32_t s0 = nPass == 0 ? 2 : 0, s1 = nPass == 0 ? 0 : 3;
  const uint32_t sColour = nPass == 0 ? 3 : 4;
  const uint32_t sExtra = bColours ? sColour + 1 : sColour;
  vg::SetStreamSource(g.pVertices, s0, r.uVertexOffset, 32);
  vg::SetStreamSource(g.pVertices, s1, r.uVertexOffset + 16, 32);
  vg::SetVertexDeclaration(pDecl);
  const float af127[4] = {static_cast<float>(r.nRoundedVertices), static_cast<float>(r.uVertices), 0.0f, 0.0f};
  vg::SetVertexShaderConstants(127, 4, af127);
  // The value is 0 only when lighting is exactly 1 and the part's lighting byte is 0.
  const float af57[4] = {c.bLighting == 1 && h[kOffLighting] == 0 ? 0.0f : 1.0f, 0.0f, 0.0f, 0.0f};
  vg::SetVertexShaderConstants(57, 4, af57);
  const int32_t nIndices = static_cast<int32_t>(r.uVertices);
  const int32_t F = c.nFrameHalf;
  if (r.nDrawKind == kKindInstanced) {
    // First slot of this part's run in the rings, as recorded by BuildDrawLists. Slots are 16
    // bytes, so slot 10 starts at byte 160, and the fade ring uses the same slot as the instance
    // ring.
    const int32_t nStart = nPass == 0 ? L.anFirstStart[static_cast<size_t>(k)] : L.anSecondStart[static_cast<size_t>(k)];
    if (nPass == 1) vg::SetStreamSource(g.apFadeRing[F], 2, static_cast<uint32_t>(nStart) * 16, 16);
    vg::SetStreamSource(g.apInstanceRing[F], 1, static_cast<uint32_t>(nStart) * 16, 16);
    if (bColours) vg::SetStreamSource(g.pColours, sColour, r.auColourOffset[0], 4);
    if (bExtra) vg::SetStreamSource(g.pExtra, sExtra, r.auExtraOffset[0], 8);
    vg::SetInstancing(pDecl, 0, static_cast<uint32_t>(nVisible) * 4);
    vg::DrawIndexedVerticesFrom(g.pIdentity, 3, 0, nIndices);
  } else {
    const int32_t* pList = (nPass == 0 ? L.anFirstList.data() : L.anSecondList.data()) + r.nMatrixBase;
    // Each instance has its own colour and extra block. With 100 vertices, instance 2 reads its
    // colours 800 bytes and its extra data 1600 bytes past the part's offsets.
    for (int32_t j = 0; j < nVisible; ++j) {
      const uint32_t w = static_cast<uint32_t>(pList[j]);
      // These instances get no ring slot, so their fade is read from the ring addressed by fixed
      // instance number.
      if (nPass == 1)
        vg::SetStreamSource(g.apAllFadeRing[F], 2, (r.auFirstInstance[0] + w) * 16, 16);
      vg::SetStreamSource(g.pInstanceSource, 1, r.auInstanceOffset[0] + 16 * w, 16);
      if (bColours) vg::SetStreamSource(g.pColours, sColour, r.auColourOffset[0] + 4 * r.uVertices * w, 4);
      if (bExtra) vg::SetStreamSource(g.pExtra, sExtra, r.auExtraOffset[0] + 8 * r.uVertices * w, 8);
      vg::SetInstancing(pDecl, 0, 4);
      const bool bDepth = IsDepthSpecial(r.uVertices);
      if (bDepth) vg::SetDepthFunc(2);
      vg::DrawIndexedVerticesFrom(g.pIdentity, 3, 0, nIndices);
      if (bDepth) vg::SetDepthFunc(0);
    }
  }
  if (h[kOffAlphaOverride] == 0) vg::ApplyStatePreset(9);
  vg::ResetStreamFrequency(pDecl);
  for (uint32_t n = 0; n <= 4; ++n) vg::ClearStreamSource(n);
}

}  // namespace

void COrv7MapParts::DrawPass(IDirect3DDevice9*, MapPartsDrawContext* pContext, int32_t nPass) {
  if (!pContext) return;
  const MapPartsDrawContext& c = *pContext;
  if (c.nShadowsOn != 0) vg::SetMapTextureId(13, 17, 0, 0.0f);
  SetConstants(c);
  // Leaves before the opening preset, so that presets 4 and 5, or 2 and 3, stay paired.
  if (nPass != 0 && nPass != 1) return;
  if (!c.pState || !c.pLists) return;
  const MapPartsState& s = *c.pState;
  const MapPartsFrameLists& L = *c.pLists;
  vg::ApplyStatePreset(nPass == 0 ? 4 : 2);
  for (int32_t cat : kCategoryOrder[nPass]) {
    if (cat < 0) continue;
    if (cat >= 1) vg::ApplyStatePresetScaled(6, c.fAltitudeFade);
    // Pass 0 uses the list rebuilt for this frame, bounded by its own count because the vector is
    // larger than its filled part.
    const bool bFirstList = nPass == 0 && cat == 0;
    const int32_t nCount =
        bFirstList ? L.nFirstParts : static_cast<int32_t>(L.aanCategory[cat].size());
    for (int32_t j = 0; j < nCount; ++j) {
      const int32_t k = bFirstList ? L.anFirstParts[static_cast<size_t>(j)] : L.aanCategory[cat][static_cast<size_t>(j)];
      if (k < 0 || k >= s.nPartCount) continue;
      DrawPart(c, s, k, nPass, cat);
    }
    if (cat >= 1) vg::ApplyStatePreset(7);
  }
  vg::ApplyStatePreset(nPass == 0 ? 5 : 3);
}
