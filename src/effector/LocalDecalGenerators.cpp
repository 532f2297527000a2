/*
 * Turns two kinds of effect definition into drawn boards. A constructor checks the definition and
 * keeps its tile choices and, for the decal, a random angle; PrepareDraw packs the state of the
 * moment into the generator's draw record, and the static Draw works from that record and its
 * entry pointer alone. Draw reads the definition again by byte offset, so the definition has to
 * outlive the records that point to it.
 */
#include "effector/LocalDecalGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectGeometry.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/KindHelpers.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using namespace kindhelp;
constexpr float kTwoPi = 6.2831855f;

void PutPosition(const zylib::Vector4& p, float w, float* pOut) {
  pOut[0] = p.x;
  pOut[1] = p.y;
  pOut[2] = p.z;
  pOut[3] = w;
}

}  // namespace

// --- local decal ---

CGeneratorLocalDecal::CGeneratorLocalDecal(const SGeneratorRequest& r) : CGenerator(r) {
  m_nEmissionMode = 2;
  const uint8_t* d = r.pDefinition;
  if (!d) {
    m_bConstructed = 0;
    return;
  }
  // Picked once, so the angle holds for the generator's life; PrepareDraw uses it only when
  // definition byte 5, read as signed, is above 0.
  m_fSpin = kTwoPi * EffectRandom::Get().Next();
  m_afTiles[0] = Tile(d, 60);
  m_afTiles[1] = Tile(d, 62);
}

float CGeneratorLocalDecal::GetRadius() const { return m_pEntry ? F(m_pEntry, 72) : 0.0f; }

void CGeneratorLocalDecal::PrepareDraw() {
  auto* r = static_cast<SLocalDecalRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  std::memset(r, 0, sizeof *r);
  r->afTiles[1] = m_afTiles[1];
  r->afTiles[3] = m_afTiles[0];
  const STextureAnimation a = ReadTextureAnimation(d + 44);
  AtlasFrameIndices(a, m_fElapsed, r->afAnimation);
  float afSecond[4];
  AtlasFrameRects(a, d[1], m_fElapsed, r->afAnimation + 4, afSecond);
  PutPosition(GetPosition(), static_cast<int8_t>(d[5]) > 0 ? m_fSpin : 0.0f, r->afPosition);
  for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[68 + c]);
  r->afColour[3] = m_fFade * BlendAlphaFactor(d);
  r->afRadius[3] = F(d, 72);
  r->pEntry = d;
}

void CGeneratorLocalDecal::Draw(void* pRecord) {
  const auto* r = static_cast<const SLocalDecalRecord*>(pRecord);
  // Written as a negation so that a NaN alpha is skipped along with zero and negative ones.
  if (!r || !r->pEntry || !(r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("LocalDecal");
  ApplyBlendPreset(d);
  UseDeclaration(0);
  const bool bBias = F(d, 76) > 0.0f;
  if (bBias) VirtualGPU::SetDepthBias(1e-7f, 3.0f);
  VirtualGPU::SetShaderVariant(77, 0);
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afTiles);
  VirtualGPU::SetVertexShaderConstants(33, 8, r->afAnimation);
  SetAtlasRectConstant(d, 35);
  // Twelve floats run from afPosition through afColour and afRadius into registers 36 to 38, so
  // the order of these members is part of the shader layout.
  VirtualGPU::SetVertexShaderConstants(36, 12, r->afPosition);
  SetAtlasShaderParams(ReadTextureAnimation(d + 44), 41);
  BindStaticGeometry(0, 0);
  DrawIndexedEffect(d, 1, 3, 6);
  if (bBias) VirtualGPU::ResetDepthBias();
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// --- long board ---

CGeneratorLongBoard::CGeneratorLongBoard(const SGeneratorRequest& r) : CGenerator(r) {
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_nEmissionMode = I(d, 128) == 0 ? 2 : 0;
  m_fLingerTime = F(d, 132);
  // BoardTime takes fmod by this period, and a period of 0 would give NaN; the generator stays
  // marked as not constructed in that case.
  if (!PositiveFinite(m_fLingerTime)) return;
  TilesWithTurns(d, m_afTiles);
  m_bConstructed = 1;
}

float CGeneratorLongBoard::GetRadius() const { return m_pEntry ? F(m_pEntry, 136) + F(m_pEntry, 140) : 0.0f; }

// Int 128 equal to 0 makes the board loop: with a period of 2 and 5.5 elapsed the result is 1.5.
// Otherwise time runs on past the period.
float CGeneratorLongBoard::BoardTime() const {
  if (!m_pEntry || I(m_pEntry, 128) != 0) return m_fElapsed;
  return std::fmod(m_fElapsed, m_fLingerTime);
}

void CGeneratorLongBoard::PrepareDraw() {
  auto* r = static_cast<SLongBoardRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  std::memset(r, 0, sizeof *r);
  const float L = m_fLingerTime, a = BoardTime();
  FadedColour(d, a, L, m_fFade, r->afColour);
  PutPosition(GetPosition(), 0.0f, r->afPosition);
  const float s = CurveAt(d, 96, a, L);
  r->afSize[0] = F(d, 12);
  r->afSize[1] = F(d, 136) * s;
  r->afSize[2] = F(d, 140) * s;
  r->afSize[3] = static_cast<float>(I(d, 144));
  // Takes the raw elapsed time and not the board time, so the texture animation is not restarted
  // when the colour and size curves loop.
  AnimationVector(d, 32, m_fElapsed, r->afAnimation);
  r->afTiles[0] = m_afTiles[3];
  r->afTiles[1] = m_afTiles[2];
  r->afTiles[2] = m_afTiles[1];
  r->afTiles[3] = m_afTiles[0];
  r->pEntry = d;
}

void CGeneratorLongBoard::Draw(void* pRecord) {
  const auto* r = static_cast<const SLongBoardRecord*>(pRecord);
  if (!r || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("LongBoard");
  ApplyBlendPreset(d);
  VirtualGPU::SetShaderVariant(ShaderOfPair(d, 84, 83), DrawVariantBits(d, 32));
  UseDeclaration(32);
  VirtualGPU::SetVertexShaderConstants(32, 8, r->afColour);
  VirtualGPU::SetVertexShaderConstants(35, 12, r->afSize);
  SetAtlasRectConstant(d, 38);
  BindStaticGeometry(0, 0);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(32);
  VirtualGPU::EndEvent();
}

// Only the construct and draw pointers are replaced between the two calls, so a field set for kind
// 30 would carry over to kind 38.
void RegisterLocalDecalGenerators() {
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLocalDecal>;
  k.pfnDraw = &CGeneratorLocalDecal::Draw;
  RegisterGeneratorKind(30, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLongBoard>;
  k.pfnDraw = &CGeneratorLongBoard::Draw;
  RegisterGeneratorKind(38, &k);
}

}  // namespace Effector
