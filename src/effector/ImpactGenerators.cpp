/*
 * Turns impact definitions into smoke puffs, a two-layer sand burst, a board quad, heat blur and
 * debris pieces. Constructors check the definition's numbers and set m_bConstructed to 1 last, so
 * a rejected definition leaves it 0. Emit stores particles for the kinds that have them, Build or
 * PrepareDraw turns elapsed time and curves into a record, and Draw works from that record and the
 * definition it points to. Debris instead hands itself to a sink until Release. The owner hooks
 * and the sink are globals shared by the generators here.
 */
#include "effector/ImpactGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/KindParts.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

using namespace kindparts;

namespace {

// Callbacks into the game's objects. Uses in this file test the pointer first, so an unset hook
// falls back to an up normal or a strength of 1.
SImpactOwnerHooks g_impactHooks;
SDebrisSink g_debrisSink;

}  // namespace

// Set the hooks before creating effects: smoke and debris read the surface normal once, in their
// constructors, while heat blur asks for its strength on each update.
void SetImpactOwnerHooks(const SImpactOwnerHooks& hooks) { g_impactHooks = hooks; }
const SImpactOwnerHooks& GetImpactOwnerHooks() { return g_impactHooks; }
// Change the sink only while no debris is registered. A live generator keeps the handle it got
// from the old sink and would pass it to the new sink's pfnRemove.
void SetDebrisSink(const SDebrisSink& sink) { g_debrisSink = sink; }

// Gives a unit normal for weapon owners of class 1 or 3, taken from the hook's vector 2, and
// straight up (+y) in other cases. A vector of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
zylib::Vector4 SurfaceNormalOf(const CNode* pNode) {
  const zylib::Vector4 up{0.0f, 1.0f, 0.0f, 0.0f};
  const void* pOwner = pNode ? pNode->GetOwner() : nullptr;
  if (!pOwner || OwnerKindOf(pNode) != kObjectKindWeapon || !g_impactHooks.pfnArmsClass) return up;
  const int32_t nClass = g_impactHooks.pfnArmsClass(pOwner);
  if ((nClass != 1 && nClass != 3) || !g_impactHooks.pfnVectorValue) return up;
  zylib::Vector4 n = g_impactHooks.pfnVectorValue(pOwner, 2);
  const float l = n.Length3();
  // Written as a negated test so that NaN is caught along with zero. Either would spoil the
  // division below.
  if (!(l > 0.0f) || !std::isfinite(l)) return up;
  return {n.x / l, n.y / l, n.z / l, 0.0f};
}

// --- impact smoke ---

CGeneratorImpactSmoke::CGeneratorImpactSmoke(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace impactdef;
  m_nDrawDataMode = 2;
  // Cleared first, so any early return below leaves the generator marked as not constructed.
  m_bConstructed = 0;
  // Identity rows, kept unless the definition asks for orientation and the owner is a weapon.
  m_aBasis[0] = {1, 0, 0, 0};
  m_aBasis[1] = {0, 1, 0, 0};
  m_aBasis[2] = {0, 0, 1, 0};
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fInterval = F(d, kInterval), fDuration = F(d, kDuration), fLife = F(d, kLifetime);
  if (!PositiveFinite(fInterval) || !PositiveFinite(fDuration) || !PositiveFinite(fLife)) return;
  // One slot per emission over the whole run: a duration of 2 and an interval of 0.1 ask for 20.
  // Emit relies on this, because it does not wrap round.
  m_nCapacity = RingCapacity(fDuration / fInterval);
  if (m_nCapacity <= 0 || !TakeHeapBlock(this, m_nCapacity * static_cast<int32_t>(sizeof(SImpactPuff)))) return;
  m_nEmissionMode = 1;
  m_fEmitDuration = fDuration;
  m_fLingerTime = fLife;
  m_fEmitInterval = fInterval;
  // Read once here, so the puffs keep this basis even if the owner's normal changes later.
  if (I(d, kOrient) > 0 && OwnerKindOf(r.pNode) == kObjectKindWeapon) NormalBasis(SurfaceNormalOf(r.pNode), m_aBasis);
  m_bConstructed = 1;
}

// Bounds the farthest drift plus both size scales: lifetime 2, drift 3 and scales 4 and 1 give 2 *
// 3 + 4 + 1 = 11.
float CGeneratorImpactSmoke::GetRadius() const {
  using namespace impactdef;
  if (!m_pEntry) return 0.0f;
  return F(m_pEntry, kLifetime) * F(m_pEntry, kDrift) + F(m_pEntry, kSizeScale) + F(m_pEntry, kSecondScale);
}

// Sizes the vertex buffer from the puffs still younger than the lifetime. Build also skips
// invisible ones, so it may fill less than this but must not write more.
uint32_t CGeneratorImpactSmoke::GetVertexBytes() const {
  if (!m_pEntry) return 0;
  const auto* p = static_cast<const SImpactPuff*>(GetHeapData());
  return VertexBytes(kVertexBytes, YoungerThan(p, m_nWritten, m_fElapsed, F(m_pEntry, impactdef::kLifetime)));
}

// Needs the record, the vertex buffer and the particle block together, and a vertex size below the
// draw buffer limit.
bool CGeneratorImpactSmoke::IsDrawable() {
  return m_pDrawRecord && m_pVertexData && GetVertexBytes() < kDrawBufferLimit && m_pHeapBlock;
}

// Appends one puff at the current origin. The position is stored, so a puff stays where it was
// born when the owner moves on. Once the block is full, further emissions are dropped and old
// puffs are not overwritten.
void CGeneratorImpactSmoke::Emit(float) {
  auto* p = static_cast<SImpactPuff*>(GetHeapData());
  if (!p || m_nWritten >= m_nCapacity) return;
  EffectRandom& random = EffectRandom::Get();
  SImpactPuff& e = p[m_nWritten];
  e.fBirth = m_fElapsed;
  const zylib::Vector4 o = GetOrigin();
  e.x = o.x;
  e.y = o.y;
  e.z = o.z;
  // With a fixed seed, each puff gets its own seed from its index: seed 100 gives puff 3 the seed
  // 103. Its values then don't depend on who else uses the shared random source. The push must be
  // matched by the pop below.
  if (m_bFixedSeed) random.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed) + m_nWritten));
  for (float& f : e.afRandom) f = random.Next();
  if (m_bFixedSeed) random.PopSeed();
  ++m_nWritten;
}

void CGeneratorImpactSmoke::Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices) {
  using namespace impactdef;
  auto* g = static_cast<CGeneratorImpactSmoke*>(pGenerator);
  auto* r = static_cast<SImpactSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  // Zeroing first leaves pVertices null and nCount 0, so a return before the end gives a record
  // that Draw skips.
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  r->fFrames = static_cast<float>(d[kFrameCount]);
  r->fValue = F(d, kValue);
  r->fAngle = F(d, kAngle) * kDegrees;
  r->fWord12 = static_cast<float>(I(d, kWord12));
  AnimationValues(d, kAnimationA, g->m_fElapsed, r->afAnimationA);
  // With a single layer these values stay zero from the memset, and Draw doesn't send them.
  if (I(d, kTwoLayers) >= 1) AnimationValues(d, kAnimationB, g->m_fElapsed, r->afAnimationB);
  for (int i = 0; i < 3; ++i) std::memcpy(r->afRows + 4 * i, &g->m_aBasis[i].x, 16);
  // The constructor set the linger time from kLifetime, so puff ages are measured against the same
  // life that GetVertexBytes uses.
  const float fLife = g->m_fLingerTime;
  r->fSecondSize = CurveAt(d, kSecondSize, g->m_fElapsed, fLife);
  const auto* p = static_cast<const SImpactPuff*>(pParticles);
  auto* pOut = static_cast<float*>(pVertices);
  if (!p || !pOut) return;
  // Caps the output at the size reported for the buffer, whatever the loop finds.
  const uint32_t nMax = g->GetVertexBytes() / kVertexBytes;
  const zylib::Vector4 drift = DriftOf(*g);
  uint32_t n = 0;
  for (int32_t i = 0; i < g->m_nWritten && n < nMax; ++i) {
    const float fAge = g->m_fElapsed - p[i].fBirth;
    if (!(fAge < fLife)) continue;
    const float fAlpha = FadedAlpha(*g, CurveAt(d, kAlpha, fAge, fLife));
    const float fSize = CurveAt(d, kSize, fAge, fLife) * F(d, kSizeScale);
    // Skipped puffs don't advance n, so the vertices stay packed and n is the exact instance
    // count.
    if (!(fAlpha > 0.0f && fSize > 0.0f)) continue;
    // Sixteen floats a puff, in four groups of four: colour and alpha, position and size, second
    // size and random values, then rotation. Draw binds four streams to this data, so layout,
    // stride and shader inputs must change together.
    float* v = pOut + 16 * n++;
    LerpColour(d, kColour, kColour + 4, Share(fAge, fLife), v);
    // Written after the colour blend, so the faded alpha curve decides the fourth component.
    v[3] = fAlpha;
    // Position is worked out from age rather than stepped: at age 0.5 with a drift of 4 the puff
    // lies 2 drift vectors from its birth point.
    const float k = fAge * F(d, kDrift);
    v[4] = p[i].x + drift.x * k;
    v[5] = p[i].y + drift.y * k;
    v[6] = p[i].z + drift.z * k;
    v[7] = fSize;
    v[8] = CurveAt(d, kSecondSize, fAge, fLife) * F(d, kSecondScale);
    std::memcpy(v + 9, p[i].afRandom, sizeof p[i].afRandom);
    v[12] = CurveAt(d, kRotation, fAge, fLife);
    v[13] = v[14] = v[15] = 0.0f;
  }
  if (n == 0) return;
  r->pVertices = pOut;
  r->nCount = static_cast<int32_t>(n);
}

// A record without puffs must not carry a vertex pointer, since Draw takes a non-null one as part
// of its go-ahead.
void CGeneratorImpactSmoke::FillDrawRecord() {
  auto* r = static_cast<SImpactSmokeRecord*>(m_pDrawRecord);
  if (r && r->nCount <= 0) r->pVertices = nullptr;
}

// Reads the record and the definition, not the generator. The definition and the vertex data must
// therefore stay valid until the draw has run.
void CGeneratorImpactSmoke::Draw(void* pRecord) {
  using namespace impactdef;
  const auto* r = static_cast<const SImpactSmokeRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  const bool bTwo = I(d, kTwoLayers) > 0;
  // Layer A supplies the variant bits, and layer B can add only bit 4. If A gives 1 and B gives 6,
  // the result is 5.
  uint32_t nVariant = DrawVariantBits(d, kAnimationA);
  if (bTwo && (DrawVariantBits(d, kAnimationB) & 4u)) nVariant |= 4u;
  VirtualGPU::BeginEvent("ImpactSmoke");
  ApplyBlendPreset(d);
  UseDeclaration(28);
  VirtualGPU::SetShaderVariant(bTwo ? ShaderOfPair(d, 12, 13) : ShaderOfPair(d, 10, 11), nVariant);
  const float afCounts[4] = {static_cast<float>(d[kShaderFramesA]), static_cast<float>(d[kShaderFramesA + 1]),
                             static_cast<float>(d[kShaderFramesB]), static_cast<float>(d[kShaderFramesB + 1])};
  VirtualGPU::SetVertexShaderConstants(34, 4, afCounts);
  float afRects[3][4];
  GetAtlasRectA(d + kAnimationA, d, afRects[0]);
  GetAtlasRectB(d + kAnimationA, d, afRects[1]);
  GetAtlasRectA(d + kRectC, d, afRects[2]);
  // Counts are in floats, four to a register. These eight send the first two rectangles to 35 and
  // 36; the third goes to 38, because 37 holds the frame values.
  VirtualGPU::SetVertexShaderConstants(35, 8, afRects[0]);
  // Sends four floats starting at fFrames, so it depends on the order of the fields that follow it
  // in the record.
  VirtualGPU::SetVertexShaderConstants(37, 4, &r->fFrames);
  VirtualGPU::SetVertexShaderConstants(38, 4, afRects[2]);
  VirtualGPU::SetVertexShaderConstants(39, 4, r->afAnimationA);
  const float afSecond[4] = {r->fSecondSize, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(40, 4, afSecond);
  VirtualGPU::SetVertexShaderConstants(41, 12, r->afRows);
  if (bTwo) {
    VirtualGPU::SetVertexShaderConstants(44, 4, r->afAnimationB);
    SetAtlasShaderParams(ReadTextureAnimation(d + kAnimationB), 45);
    const float afPart[4] = {F(d, kSecondScale), 0.0f, 0.0f, 0.0f};
    VirtualGPU::SetVertexShaderConstants(46, 4, afPart);
  }
  // The same buffer is bound to streams 11 to 14, one for each group of four floats that Build
  // wrote.
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 14; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  DrawInstancedQuads(d, 28, static_cast<uint32_t>(r->nCount));
  EndDeclaration(28);
  VirtualGPU::EndEvent();
}

// --- impact sand ---

CGeneratorImpactSand::CGeneratorImpactSand(const SGeneratorRequest& r) : CGenerator(r) {
  // Sand stores no particles and takes no heap block: Build derives the whole burst from the
  // elapsed time. The duration is the one value that must be positive and finite.
  m_nDrawDataMode = 0;
  m_nEmissionMode = 0;
  m_bConstructed = 0;
  if (!r.pDefinition || !PositiveFinite(F(r.pDefinition, sanddef::kDuration))) return;
  m_fLingerTime = F(r.pDefinition, sanddef::kDuration);
  m_bConstructed = 1;
}

float CGeneratorImpactSand::GetRadius() const {
  using namespace sanddef;
  if (!m_pEntry) return 0.0f;
  const uint8_t* d = m_pEntry;
  return F(d, kRadius) + F(d, kScaleB) + F(d, kScaleA) + F(d, kDuration) * F(d, kDrift);
}

// Fills both layers for the current moment. bPresent is set last and is what Draw tests, so a
// record that was cleared but not finished is not drawn.
void CGeneratorImpactSand::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace sanddef;
  auto* g = static_cast<CGeneratorImpactSand*>(pGenerator);
  auto* r = static_cast<SImpactSandRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float t = g->m_fElapsed, D = F(d, kDuration);
  LerpColour(d, kColourA0, kColourA1, Share(t, D), r->afColourA);
  LerpColour(d, kColourB0, kColourB1, Share(t, g->m_fLingerTime), r->afColourB);
  r->afColourA[3] = FadedAlpha(*g, CurveAt(d, kAlphaA, t, D));
  r->afColourB[3] = FadedAlpha(*g, CurveAt(d, kAlphaB, t, D));
  r->fSizeA = CurveAt(d, kSizeA, t, D) * F(d, kScaleA);
  r->fSizeB = CurveAt(d, kSizeB, t, D) * F(d, kScaleB);
  const zylib::Vector4 o = g->GetOrigin(), up = DriftOf(*g);
  const float k = F(d, kDrift) * t;
  r->afPosition[0] = o.x + up.x * k;
  r->afPosition[1] = o.y + up.y * k;
  r->afPosition[2] = o.z + up.z * k;
  // The fourth position slot carries the spin angle in radians. Draw moves it to another register
  // and puts the layer's size in its place.
  r->afPosition[3] = F(d, kSpin) * kDegrees;
  r->fSeed = g->m_fSeed;
  r->fWord = static_cast<float>(ReadI16(d + kWord));
  AnimationValues(d, kAnimationA, t, r->afAnimationA);
  AnimationValues(d, kAnimationB, t, r->afAnimationB);
  r->bPresent = 1;
}

void CGeneratorImpactSand::Draw(void* pRecord) {
  using namespace sanddef;
  const auto* r = static_cast<const SImpactSandRecord*>(pRecord);
  if (!r || !r->bPresent || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("ImpactSand");
  ApplyBlendPreset(d);
  UseDeclaration(4);
  BindStaticGeometry(1, 0);
  // Both layers use the same registers, 32 to 38, so each call sets the full group before drawing.
  // The depth bias is reset at the end so that it doesn't leak into later draws.
  auto layer = [&](uint32_t nShader, uint32_t nVariant, const float* pColour, float fSize, const float* pAnimation,
                   uint32_t nBlock) {
    VirtualGPU::SetShaderVariant(nShader, nVariant);
    VirtualGPU::SetVertexShaderConstants(32, 4, pColour);
    const float afPosition[4] = {r->afPosition[0], r->afPosition[1], r->afPosition[2], fSize};
    VirtualGPU::SetVertexShaderConstants(33, 4, afPosition);
    const float afWords[4] = {r->afPosition[3], r->fSeed, r->fWord, 0.0f};
    VirtualGPU::SetVertexShaderConstants(34, 4, afWords);
    float afRects[2][4];
    GetAtlasRectA(d + nBlock, d, afRects[0]);
    GetAtlasRectB(d + nBlock, d, afRects[1]);
    VirtualGPU::SetVertexShaderConstants(35, 8, afRects[0]);
    VirtualGPU::SetVertexShaderConstants(37, 4, pAnimation);
    SetAtlasShaderParams(ReadTextureAnimation(d + nBlock), 38);
    VirtualGPU::SetDepthBias(1e-7f, 3.0f);
    SetDeclarationInstancing(4, 0, kPuffs * 4);
    DrawIndexedEffect(d, 1, 3, 6);
    VirtualGPU::ResetDepthBias();
  };
  // The first layer takes its low two bits from animation A and bit 4 from animation B. With A
  // giving 7 and B giving 1, the result is 3.
  const uint32_t nFirst = (DrawVariantBits(d, kAnimationA) & 3u) | (DrawVariantBits(d, kAnimationB) & 4u);
  // Layer A is drawn before layer B, so B blends over it. Swapping the calls can change the
  // picture.
  layer(16, nFirst, r->afColourA, r->fSizeA, r->afAnimationA, kAnimationA);
  layer(ShaderOfPair(d, 14, 15), DrawVariantBits(d, kAnimationB), r->afColourB, r->fSizeB, r->afAnimationB,
        kAnimationB);
  EndDeclaration(4);
  VirtualGPU::EndEvent();
}

// --- board ---

CGeneratorBord::CGeneratorBord(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace boarddef;
  m_nDrawDataMode = 0;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  // Tiles and angles are picked once here, so a board keeps the same look for its whole life.
  TilesAndTurns(d, kFramesA, kFramesB, m_afTiles, m_afAngles);
  const float fPeriod = F(d, kPeriod);
  if (!PositiveFinite(fPeriod)) return;
  // A one-shot board lingers for one period. Otherwise the mode is 2 and Build repeats the period.
  // Both need a positive period, for the curves and for fmod.
  if (I(d, kOneShot) != 0) {
    m_nEmissionMode = 0;
    m_fLingerTime = fPeriod;
  } else {
    m_nEmissionMode = 2;
  }
  m_bConstructed = 1;
}

float CGeneratorBord::GetRadius() const {
  return m_pEntry ? F(m_pEntry, boarddef::kHeight) + F(m_pEntry, boarddef::kWidth) : 0.0f;
}

void CGeneratorBord::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace boarddef;
  auto* g = static_cast<CGeneratorBord*>(pGenerator);
  auto* r = static_cast<SBoardRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float P = F(d, kPeriod);
  // A looping board wraps its time: 7.5 elapsed with a period of 3 gives 1.5. A one-shot board
  // uses the elapsed time as it is.
  const float a = I(d, kOneShot) != 0 ? g->m_fElapsed : std::fmod(g->m_fElapsed, P);
  LerpColour(d, kStartColour, kEndColour, Share(a, P), r->afColour);
  r->afColour[3] = FadedAlpha(*g, CurveAt(d, kAlpha, a, P));
  Put3(r->afOrigin, g->GetOrigin());
  r->afOrigin[3] = I(d, kOwnW) > 0 ? F(d, kW) : 0.0f;
  const float fSize = CurveAt(d, kSize, a, P);
  r->fWidth = fSize * F(d, kWidth);
  r->fHeight = fSize * F(d, kHeight);
  r->fValue = F(d, kValue);
  r->fWord12 = static_cast<float>(I(d, kWord12));
  // Uses the unwrapped time, so the texture animation runs on across loops while colour, alpha and
  // size start again.
  AnimationValues(d, kAnimation, g->m_fElapsed, r->afAnimation);
  r->afFrames[0] = StillTile(d, kFramesA, g->m_afTiles[0]);
  r->afFrames[1] = StillTile(d, kFramesB, g->m_afTiles[1]);
  r->afFrames[2] = g->m_afAngles[0];
  r->afFrames[3] = g->m_afAngles[1];
}

void CGeneratorBord::Draw(void* pRecord) {
  using namespace boarddef;
  const auto* r = static_cast<const SBoardRecord*>(pRecord);
  // A board with zero, negative or NaN alpha is skipped before any state is changed.
  if (!r || !r->pEntry || !(r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  const int32_t nStyle = I(d, kStyle);
  // Style 1 picks from shaders 52 and 53, style 2 uses 54 and also gets a depth bias, and any
  // other value falls back to 50 and 51.
  const uint32_t nShader = nStyle == 1 ? ShaderOfPair(d, 52, 53) : nStyle == 2 ? 54u : ShaderOfPair(d, 50, 51);
  VirtualGPU::BeginEvent("Board");
  ApplyBlendPreset(d);
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(nShader, DrawVariantBits(d, kAnimation) & 3u);
  // Sends 24 floats, registers 32 to 37, straight from the record. The field order from afFrames
  // on is therefore the shader's input layout.
  VirtualGPU::SetVertexShaderConstants(32, 24, r->afFrames);
  float afRect[4];
  GetAtlasRectA(d + kRect, d, afRect);
  VirtualGPU::SetVertexShaderConstants(39, 4, afRect);
  const float afByte[4] = {static_cast<float>(d[kByte64]), 1.0f - F(d, kFactor), 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(40, 4, afByte);
  SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 41);
  if (nStyle == 2) VirtualGPU::SetDepthBias(1e-7f, 3.0f);
  DrawOneQuad(d);
  if (nStyle == 2) VirtualGPU::ResetDepthBias();
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// --- heat blur ---

CGeneratorHeatBlur::CGeneratorHeatBlur(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace heatdef;
  m_nDrawDataMode = 2;
  m_bConstructed = 0;
  // Copied from the base class's seed state. Emit passes it to its random draws, so this generator
  // carries its own sequence state.
  m_seed = {m_bFixedSeed, m_fSeed};
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fLife = F(d, kLifetime);
  const int32_t n = I(d, kCount);
  if (!PositiveFinite(fLife) || n <= 0) return;
  m_nCapacity = RingCapacity(static_cast<float>(n));
  if (m_nCapacity <= 0 || !TakeHeapBlock(this, m_nCapacity * static_cast<int32_t>(sizeof(SHeatParticle)))) return;
  // The block is already taken at this point, so a failure must go through Release before
  // returning.
  if (!SetEmissionTiming(this, I(d, kTimed) > 0, F(d, kDuration))) {
    Release();
    return;
  }
  // Spreads the count over one life: life 2 and count 20 emit every 0.1, which keeps about 20
  // particles alive at a time.
  m_fEmitInterval = fLife / static_cast<float>(n);
  m_fLingerTime = fLife;
  m_bConstructed = 1;
}

float CGeneratorHeatBlur::GetRadius() const {
  return m_pEntry ? std::fabs(F(m_pEntry, heatdef::kDrift)) + F(m_pEntry, heatdef::kSizeScale) : 0.0f;
}

uint32_t CGeneratorHeatBlur::GetVertexBytes() const {
  if (!m_pEntry) return 0;
  const auto* p = static_cast<const SHeatParticle*>(GetHeapData());
  return VertexBytes(kVertexBytes, YoungerThan(p, StoredCount(), m_fElapsed, F(m_pEntry, heatdef::kLifetime)));
}

// Resets the strength to 1 on each update and replaces it only if the hook succeeds with a finite
// number. A value from an earlier update therefore doesn't linger once the hook stops answering.
void CGeneratorHeatBlur::Update(float dt) {
  CGenerator::Update(dt);
  m_fStrength = 1.0f;
  const void* pOwner = m_pNode ? m_pNode->GetOwner() : nullptr;
  float f = 1.0f;
  if (pOwner && g_impactHooks.pfnHeatStrength && g_impactHooks.pfnHeatStrength(pOwner, &f) && std::isfinite(f))
    m_fStrength = f;
}

// Stores a velocity, not a position. A spread of 4 and a random value of 0.75 give (0.75 - 0.5) *
// 4 = 1 unit per unit of time. StepRing then moves the write index on, reusing slots when the ring
// is full.
void CGeneratorHeatBlur::Emit(float) {
  auto* p = static_cast<SHeatParticle*>(GetHeapData());
  if (!p || !m_pEntry) return;
  EffectRandom& random = EffectRandom::Get();
  const float fSpread = F(m_pEntry, heatdef::kSpread);
  SHeatParticle& e = p[m_nWrite];
  e.x = (random.NextForGenerator(&m_seed) - 0.5f) * fSpread;
  e.y = (random.NextForGenerator(&m_seed) - 0.5f) * fSpread;
  e.z = (random.NextForGenerator(&m_seed) - 0.5f) * fSpread;
  e.fBirth = m_fElapsed;
  StepRing(m_nWrite, m_nCapacity, m_bFull);
}

// Fills the record directly, as this kind registers no build callback. The base strength from the
// definition is scaled here by the owner's value from Update.
void CGeneratorHeatBlur::PrepareDraw() {
  using namespace heatdef;
  auto* r = static_cast<SHeatBlurRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float fLife = F(d, kLifetime);
  r->fAnimation = CurveAt(d, kStrength, m_fElapsed, fLife);
  r->fByte40 = static_cast<float>(d[kByte40]);
  r->fStrength = F(d, kScale) * m_fStrength;
  r->fSeed = m_fSeed;
  const auto* p = static_cast<const SHeatParticle*>(GetHeapData());
  auto* pOut = static_cast<float*>(m_pVertexData);
  if (!p || !pOut) return;
  const uint32_t nMax = GetVertexBytes() / kVertexBytes;
  const float fRise = Share(F(d, kDrift), fLife);
  // The current origin is added to all particles, so the whole cloud follows the owner, unlike
  // smoke puffs, which keep their birth positions.
  const zylib::Vector4 o = GetOrigin();
  uint32_t n = 0;
  for (int32_t i = 0; i < StoredCount() && n < nMax; ++i) {
    const float fAge = m_fElapsed - p[i].fBirth;
    if (!(fAge < fLife)) continue;
    const float fSize = CurveAt(d, kSize, fAge, fLife) * F(d, kSizeScale);
    const float fStrength = FadedAlpha(*this, CurveAt(d, kStrength, fAge, fLife));
    if (!(fSize > 0.0f && fStrength > 0.0f)) continue;
    // Eight floats a particle: position and size, then strength and padding. They match the two
    // streams, 11 and 12, bound in Draw.
    float* v = pOut + 8 * n++;
    v[0] = o.x + p[i].x * fAge;
    v[1] = o.y + p[i].y * fAge;
    v[2] = o.z + (p[i].z + fRise) * fAge;
    v[3] = fSize;
    v[4] = fStrength;
    v[5] = v[6] = v[7] = 0.0f;
  }
  if (n == 0) return;
  r->pVertices = pOut;
  r->nCount = static_cast<int32_t>(n);
}

void CGeneratorHeatBlur::Draw(void* pRecord) {
  using namespace heatdef;
  const auto* r = static_cast<const SHeatBlurRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  // The byte is read as signed, so 1 to 127 set the bit while 200, read as -56, does not.
  uint32_t nVariant = static_cast<int8_t>(d[5]) > 0 ? 2u : 0u;
  if (d[kByte41]) nVariant |= 4u;
  VirtualGPU::BeginEvent("HeatBlur");
  ApplyBlendPreset(d);
  // Applied after the blend preset, so its settings win wherever both touch the same state.
  VirtualGPU::ApplyStatePreset(37);
  UseDeclaration(14);
  VirtualGPU::SetShaderVariant(55, nVariant);
  const float afAnimation[4] = {r->fAnimation, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(32, 4, afAnimation);
  VirtualGPU::SetVertexShaderConstants(33, 4, &r->fAnimation);
  const float afWord[4] = {static_cast<float>(I(d, kWord12)), 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(34, 4, afWord);
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 12; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  DrawInstancedQuads(d, 14, static_cast<uint32_t>(r->nCount));
  EndDeclaration(14);
  VirtualGPU::EndEvent();
}

// --- debris ---

CGeneratorDebris::CGeneratorDebris(const SGeneratorRequest& r) : CGenerator(r), m_vNormal{0.0f, 1.0f, 0.0f, 0.0f} {
  using namespace debrisdef;
  m_nDrawDataMode = 0;
  m_nEmissionMode = 0;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  // The normal stays straight up unless the definition asks for orientation.
  if (I(d, kOrient) > 0) m_vNormal = SurfaceNormalOf(r.pNode);
  const float fLength = F(d, kLength);
  const int32_t n = I(d, kPieces);
  // The upper limit on pieces also keeps the byte count below from growing without bound.
  if (!PositiveFinite(fLength) || n <= 0 || n > kMaxPieces) return;
  if (!TakeHeapBlock(this, n * static_cast<int32_t>(sizeof(SDebrisPiece)))) return;
  m_nPieces = n;
  m_fLingerTime = fLength;
  m_bConstructed = 1;
}

float CGeneratorDebris::GetRadius() const { return m_pEntry ? F(m_pEntry, debrisdef::kSpeed) + 500.0f : 0.0f; }

// Fills all the pieces in one call, then registers the generator with the sink. The pieces come
// first, so the sink is not handed unfilled data.
void CGeneratorDebris::Emit(float) {
  using namespace debrisdef;
  auto* p = static_cast<SDebrisPiece*>(GetHeapData());
  if (!p || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  EffectRandom& random = EffectRandom::Get();
  for (int32_t i = 0; i < m_nPieces; ++i) {
    SDebrisPiece& e = p[i];
    for (float& f : e.afOffset) f = random.Next() * F(d, kOffset);
    for (float& f : e.afSpin) f = (random.Next() - 0.5f) * kDegrees * kPi;
    // Centred on a right angle: a spread of 60 degrees and a random value of 0.75 give 15 degrees
    // more than that.
    e.fPitch = (random.Next() - 0.5f) * F(d, kPitchSpread) * kDegrees + kPi * 0.5f;
    e.fHeading = random.Next() * 2.0f * kPi;
    switch (I(d, kSpeedMode)) {
      case 0:
        e.fSpeed = random.Next() * F(d, kSpeed);
        break;
      case 1:
        e.fSpeed = F(d, kSpeed);
        break;
      // Maps k to 0.5 + 0.5k, so a piece gets at least half the full speed: k = 0.5 gives 0.75 of
      // it.
      case 2: {
        const float k = random.Next();
        e.fSpeed = F(d, kSpeed) * (k + (1.0f - k) * 0.5f);
        break;
      }
      // An unknown speed mode leaves the piece without speed rather than with an unset value.
      default:
        e.fSpeed = 0.0f;
        break;
    }
  }
  // A negative handle means not registered. A repeated Emit rolls the pieces again but doesn't add
  // the generator twice. The sink receives this pointer, so Release must run before the object
  // goes away.
  if (m_nHandle < 0 && g_debrisSink.pfnAdd) m_nHandle = g_debrisSink.pfnAdd(this);
}

// Leaves the sink before the base class releases its resources, so the sink is not left listing a
// generator whose pieces are gone. Resetting the handle makes a second call skip the removal.
void CGeneratorDebris::Release() {
  if (m_nHandle >= 0 && g_debrisSink.pfnRemove) g_debrisSink.pfnRemove(m_nHandle);
  m_nHandle = -1;
  CGenerator::Release();
}

void RegisterImpactGenerators() {
  // One descriptor is reused for all five kinds, so a callback that isn't reassigned carries over
  // from the kind before.
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorImpactSmoke>;
  k.pfnBuild = &CGeneratorImpactSmoke::Build;
  k.pfnDraw = &CGeneratorImpactSmoke::Draw;
  RegisterGeneratorKind(4, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorImpactSand>;
  k.pfnBuild = &CGeneratorImpactSand::Build;
  k.pfnDraw = &CGeneratorImpactSand::Draw;
  RegisterGeneratorKind(5, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorBord>;
  k.pfnBuild = &CGeneratorBord::Build;
  k.pfnDraw = &CGeneratorBord::Draw;
  RegisterGeneratorKind(19, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorHeatBlur>;
  // Must be cleared, or the board's Build would carry over to heat blur. It stays null for debris
  // as well.
  k.pfnBuild = nullptr;
  k.pfnDraw = &CGeneratorHeatBlur::Draw;
  RegisterGeneratorKind(20, &k);
  // The debris drawer draws the pieces: no callback.
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorDebris>;
  k.pfnDraw = nullptr;
  RegisterGeneratorKind(41, &k);
}

}  // namespace Effector
