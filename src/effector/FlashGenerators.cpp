/*
 * Builds, emits, packs and draws six kinds of effect generator: flare, flash, light sprite,
 * fireworks, cone radar and light shaft. A constructor checks its definition entry and takes what
 * storage it needs; flare, flash and fireworks then emit particles into a ring in their heap
 * block. PrepareDraw turns the generator's state into a draw record, with vertex data where the
 * kind has it, and must run before Draw. Draw works from that record and the entry it points to,
 * without touching the generator. The registration at the end ties the classes to their kind
 * numbers.
 */
#include "effector/FlashGenerators.h"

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

// One set shared by the cone radars. Each pointer is tested before it is called, so an empty set
// leaves a radar with its initial size and identity rows.
SConeObjectHooks g_coneHooks;

const void* OwnerOf(const CGenerator& g) { return g.m_pNode ? g.m_pNode->GetOwner() : nullptr; }

}  // namespace

void SetConeObjectHooks(const SConeObjectHooks& hooks) { g_coneHooks = hooks; }
const SConeObjectHooks& GetConeObjectHooks() { return g_coneHooks; }

// --- flare ---

CGeneratorFlare::CGeneratorFlare(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace flaredef;
  m_nDrawDataMode = 2;
  m_nEmissionMode = 1;
  // Stays 0 through each early return below; only a complete set-up that also got its heap block
  // ends at 1.
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_fFrame = RandomTile(d[kFrames]);
  m_fAngle = EffectRandom::Get().NextRightAngle();
  m_afFrames[0] = RandomTile(d[kFramesB]);
  m_afFrames[1] = RandomTile(d[kFramesC]);
  const float fInterval = F(d, kInterval), fLife = F(d, kLifetime);
  const int32_t nCount = I(d, kCount);
  if (!PositiveFinite(fInterval) || !PositiveFinite(fLife) || nCount <= 0) return;
  // Emissions past the lifetime overwrite the oldest: the ring holds what lives at once.
  float fCapacity = static_cast<float>(nCount);
  // With a count of 10, an interval of 0.5 and a lifetime of 2, the lifetime is shorter than the 5
  // units of emission, so 4 slots are asked for instead of 10. The checks above keep the divisor
  // from being 0.
  if (fLife <= static_cast<float>(nCount) * fInterval) fCapacity = fLife / fInterval;
  m_nCapacity = RingCapacity(fCapacity);
  if (!TakeHeapBlock(this, m_nCapacity * static_cast<int32_t>(sizeof(SFlareParticle)))) return;
  m_fEmitInterval = fInterval;
  // Ten emissions have nine gaps between them, so an interval of 0.5 gives a duration of 4.5.
  m_fEmitDuration = static_cast<float>(nCount - 1) * fInterval;
  m_fLingerTime = fLife;
  m_bConstructed = 1;
}

float CGeneratorFlare::GetRadius() const {
  using namespace flaredef;
  if (!m_pEntry) return 0.0f;
  const float l = F(m_pEntry, kLifetime);
  // The drift term grows with the square of the lifetime: lifetime 2, growth 3 and size 1 give 2 *
  // 2 * 3 + 1 = 13.
  return l * l * F(m_pEntry, kDriftGrowth) + F(m_pEntry, kSizeAdd);
}

int32_t CGeneratorFlare::LiveCount() const {
  const auto* p = static_cast<const SFlareParticle*>(GetHeapData());
  if (!p || !m_pEntry) return 0;
  // Expired particles stay in the ring until they are overwritten, so the stored count alone would
  // be too high; age against the entry's lifetime decides.
  return static_cast<int32_t>(YoungerThan(p, StoredCount(), m_fElapsed, F(m_pEntry, flaredef::kLifetime)));
}

uint32_t CGeneratorFlare::GetVertexBytes() const {
  const int32_t nPlanes = m_pEntry ? I(m_pEntry, flaredef::kPlanes) : 0;
  if (nPlanes <= 0) return 0;
  // A particle needs one vertex record per plane: 3 planes and 5 live particles ask for 15. A
  // plane count of 0 or less has already answered 0 bytes, which also keeps the cast to unsigned
  // from wrapping.
  return VertexBytes(kVertexBytes * static_cast<uint64_t>(nPlanes), static_cast<uint64_t>(LiveCount()));
}

void CGeneratorFlare::Emit(float) {
  auto* p = static_cast<SFlareParticle*>(GetHeapData());
  if (!p || !m_pEntry || m_nWrite >= m_nCapacity) return;
  EffectRandom& random = EffectRandom::Get();
  SFlareParticle& e = p[m_nWrite];
  e.fBirth = m_fElapsed;
  // Centred on zero: a roll of 90 in the entry gives values from -45 up to but below 45, then
  // scaled by kDegrees.
  e.fRoll = (random.Next() - 0.5f) * F(m_pEntry, flaredef::kRoll) * kDegrees;
  const zylib::Vector4 o = GetOrigin();
  e.x = o.x;
  e.y = o.y;
  e.z = o.z;
  e.fRandom = random.Next();
  // The index moves last, after the slot at the old index has been filled.
  StepRing(m_nWrite, m_nCapacity, m_bFull);
}

void CGeneratorFlare::PrepareDraw() {
  using namespace flaredef;
  auto* r = static_cast<SFlareRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  // Clearing first makes the early returns below harmless to Draw, which finds no vertices and a
  // count of 0 and draws nothing.
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const int32_t nPlanes = I(d, kPlanes);
  const auto* p = static_cast<const SFlareParticle*>(GetHeapData());
  auto* pOut = static_cast<float*>(m_pVertexData);
  if (!p || !pOut || nPlanes <= 0) return;
  // Uses the same sum that reports the vertex size, so the loops stop at the number of records
  // asked for at this elapsed time.
  const uint32_t nMax = GetVertexBytes() / kVertexBytes;
  const float fLife = F(d, kLifetime);
  uint32_t n = 0;
  for (int32_t i = 0; i < StoredCount(); ++i) {
    const float fAge = m_fElapsed - p[i].fBirth;
    // Written as a negated test so that an age that is not a number is skipped as well.
    if (!(fAge < fLife)) continue;
    const float fSize = CurveAt(d, kSize, fAge, fLife);
    const float fAlpha = FadedAlpha(*this, CurveAt(d, kAlpha, fAge, fLife));
    for (int32_t j = 0; j < nPlanes && n < nMax; ++j) {
      // Eight floats make one record, and the planes of one particle follow each other. They
      // differ only in v[4], the plane's angle.
      float* v = pOut + 8 * n++;
      v[0] = p[i].x;
      v[1] = p[i].y;
      v[2] = p[i].z;
      v[3] = p[i].fBirth;
      // Three planes add 0, pi / 2 and pi to the particle's roll. A single plane takes pi / 2
      // directly, because the general formula would divide by 0.
      v[4] = p[i].fRoll + (nPlanes == 1 ? kPi * 0.5f : static_cast<float>(j) * kPi / static_cast<float>(nPlanes - 1));
      v[5] = fSize;
      v[6] = fAlpha;
      v[7] = p[i].fRandom;
    }
  }
  if (n == 0) return;
  r->fFrame = m_fFrame;
  r->fAngle = m_fAngle;
  r->fDrift = Share(F(d, kDrift), fLife);
  r->fElapsed = m_fElapsed;
  AnimationValues(d, kAnimationA, m_fElapsed, r->afAnimationA);
  AnimationValues(d, kAnimationB, m_fElapsed, r->afAnimationB);
  r->afFrames[0] = m_fFrame;
  // A nonzero byte after the tile count forces frame 0 in place of the random tile the constructor
  // picked. The first frame in the array has no such switch.
  r->afFrames[1] = d[kFramesB + 1] ? 0.0f : m_afFrames[0];
  r->afFrames[2] = d[kFramesC + 1] ? 0.0f : m_afFrames[1];
  // Reached only with at least one record written, so a set vertex pointer goes together with a
  // positive count.
  r->pVertices = pOut;
  r->nCount = static_cast<int32_t>(n);
}

void CGeneratorFlare::Draw(void* pRecord) {
  using namespace flaredef;
  const auto* r = static_cast<const SFlareRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  const uint32_t nBlend = DrawVariantBits(d, kAnimationA) & 1u;
  VirtualGPU::BeginEvent("Flare");
  ApplyBlendPreset(d);
  CGeometryStream* s = CLibrary::GetGeometryStream();
  // The sprites.
  UseDeclaration(16);
  VirtualGPU::SetShaderVariant(63, nBlend);
  // Sends four floats starting at fFrame, so the order of the record's fields from there on is
  // part of the shader's input and must not change alone.
  VirtualGPU::SetVertexShaderConstants(32, 4, &r->fFrame);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afAnimationA);
  VirtualGPU::SetVertexShaderConstants(34, 4, r->afAnimationB);
  VirtualGPU::SetVertexShaderConstants(36, 4, r->afFrames);
  float afRects[3][4];
  GetAtlasRectA(d + kAnimationA, d, afRects[0]);
  GetAtlasRectA(d + kAnimationB, d, afRects[1]);
  GetAtlasRectB(d + kAnimationB, d, afRects[2]);
  // Twelve floats fill registers 37 to 39 with the three rectangles, which works because the rows
  // of afRects lie back to back.
  VirtualGPU::SetVertexShaderConstants(37, 12, afRects[0]);
  if (s)
    for (uint32_t k = 11; k <= 12; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  DrawInstancedQuads(d, 16, static_cast<uint32_t>(r->nCount));
  EndDeclaration(16);
  // The second pass with its own colours.
  UseDeclaration(18);
  // This pass takes two variant bits from animation B, where the first took one bit from animation
  // A.
  VirtualGPU::SetShaderVariant(64, DrawVariantBits(d, kAnimationB) & 3u);
  // The fourth component carries the lifetime, not an alpha. Registers 33 and 34 held animation
  // values in the first pass and hold colours here, so the two shaders need different constant
  // layouts.
  const float afA[4] = {ColourByte(d[kColourA]), ColourByte(d[kColourA + 1]), ColourByte(d[kColourA + 2]),
                        F(d, kLifetime)};
  const float afB[4] = {ColourByte(d[kColourB]), ColourByte(d[kColourB + 1]), ColourByte(d[kColourB + 2]), 0.0f};
  VirtualGPU::SetVertexShaderConstants(33, 4, afA);
  VirtualGPU::SetVertexShaderConstants(34, 4, afB);
  VirtualGPU::SetVertexShaderConstants(36, 4, r->afFrames);
  // Starts at the second rectangle and sends eight floats, which are the two rectangles of
  // animation B; the one of animation A is left out.
  VirtualGPU::SetVertexShaderConstants(37, 8, afRects[1]);
  if (s)
    for (uint32_t k = 11; k <= 12; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  DrawInstancedQuads(d, 18, static_cast<uint32_t>(r->nCount));
  EndDeclaration(18);
  VirtualGPU::EndEvent();
}

// --- flash ---

CGeneratorFlash::CGeneratorFlash(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace flashdef;
  m_nDrawDataMode = 2;
  m_nEmissionMode = 1;
  m_bConstructed = 0;
  // The generator's own sequence starts as a copy of its fixed-seed flag and seed. Emit advances
  // this copy for positions and leaves m_fSeed unchanged, because the per-particle seeds are still
  // counted from it.
  m_seed = {m_bFixedSeed, m_fSeed};
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fInterval = F(d, kInterval), fDuration = F(d, kDuration), fLife = F(d, kLifetime);
  if (!PositiveFinite(fInterval) || !PositiveFinite(fDuration) || !PositiveFinite(fLife)) return;
  // The shorter of emission time and lifetime bounds what can be alive together. With interval 0.1
  // and duration 1, a lifetime of 3 asks for about 10 slots and a lifetime of 0.5 for about 5.
  m_nCapacity = RingCapacity((fDuration < fLife ? fDuration : fLife) / fInterval);
  if (!TakeHeapBlock(this, m_nCapacity * static_cast<int32_t>(sizeof(SFlashParticle)))) return;
  m_fEmitInterval = fInterval;
  m_fEmitDuration = fDuration;
  m_fLingerTime = fLife;
  m_bConstructed = 1;
}

float CGeneratorFlash::GetRadius() const {
  using namespace flashdef;
  if (!m_pEntry) return 0.0f;
  const uint8_t* d = m_pEntry;
  // Adds the full spreads although Emit uses half of each to either side, so it is a generous
  // bound for the start positions. Spreads of 2, -4 and 6 with size scale 1 give 13; fabs keeps a
  // negative spread from shrinking it.
  return std::fabs(F(d, kSpread)) + std::fabs(F(d, kSpread + 4)) + std::fabs(F(d, kSpread + 8)) + F(d, kSizeScale);
}

uint32_t CGeneratorFlash::GetVertexBytes() const {
  const auto* p = static_cast<const SFlashParticle*>(GetHeapData());
  if (!p || !m_pEntry) return 0;
  return VertexBytes(kVertexBytes, YoungerThan(p, StoredCount(), m_fElapsed, F(m_pEntry, flashdef::kLifetime)));
}

void CGeneratorFlash::Emit(float) {
  using namespace flashdef;
  auto* p = static_cast<SFlashParticle*>(GetHeapData());
  if (!p || !m_pEntry) return;
  EffectRandom& random = EffectRandom::Get();
  SFlashParticle& e = p[m_nWrite];
  // A fixed seed makes the particle's values repeatable: seed 100 and serial 2 give 102. The
  // serial keeps counting when the ring wraps, so a reused slot gets new values.
  if (m_bFixedSeed) random.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed) + m_nSerial));
  for (float& f : e.afRandom) f = random.Next();
  if (m_bFixedSeed) {
    // The shared seed must be restored before the position draws below, since NextForGenerator
    // writes the same saved slot.
    random.PopSeed();
    ++m_nSerial;
  }
  const zylib::Vector4 o = GetOrigin();
  // A spread of 4 moves the particle from -2 up to but below 2. With a fixed seed the order x, y,
  // z matters, because each draw advances the generator's sequence.
  e.x = o.x + (random.NextForGenerator(&m_seed) - 0.5f) * F(m_pEntry, kSpread);
  e.y = o.y + (random.NextForGenerator(&m_seed) - 0.5f) * F(m_pEntry, kSpread + 4);
  e.z = o.z + (random.NextForGenerator(&m_seed) - 0.5f) * F(m_pEntry, kSpread + 8);
  e.fBirth = m_fElapsed;
  StepRing(m_nWrite, m_nCapacity, m_bFull);
}

void CGeneratorFlash::PrepareDraw() {
  using namespace flashdef;
  auto* r = static_cast<SFlashRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->fWord12 = F(d, kWord12);
  const auto* p = static_cast<const SFlashParticle*>(GetHeapData());
  auto* pOut = static_cast<float*>(m_pVertexData);
  if (!p || !pOut) return;
  const uint32_t nMax = GetVertexBytes() / kVertexBytes;
  const float fLife = F(d, kLifetime);
  uint32_t n = 0;
  for (int32_t i = 0; i < StoredCount() && n < nMax; ++i) {
    const float fAge = m_fElapsed - p[i].fBirth;
    if (!(fAge < fLife)) continue;
    // The curve is a factor on the entry's size scale: a curve value of 0.5 with scale 6 gives 3.
    const float fSize = CurveAt(d, kSize, fAge, fLife) * F(d, kSizeScale);
    const float fAlpha = FadedAlpha(*this, CurveAt(d, kAlpha, fAge, fLife));
    // Invisible particles take no record, so the final count can be lower than the number of live
    // particles the vertex size was based on.
    if (!(fSize > 0.0f && fAlpha > 0.0f)) continue;
    float* v = pOut + 12 * n++;
    LerpColour(d, kStartColour, kEndColour, Share(fAge, fLife), v);
    // Set after the colour, so this float holds the faded alpha whatever the colour call leaves
    // there.
    v[3] = fAlpha;
    v[4] = p[i].x;
    // The particle sinks at a steady rate without its stored position changing: sink 2 at age 1.5
    // puts it 3 lower.
    v[5] = p[i].y - F(d, kSink) * fAge;
    v[6] = p[i].z;
    v[7] = fSize;
    // The random values start at the ninth float and must fit in the four that are left of the
    // 12-float record.
    std::memcpy(v + 8, p[i].afRandom, sizeof p[i].afRandom);
  }
  if (n == 0) return;
  r->pVertices = pOut;
  r->nCount = static_cast<int32_t>(n);
}

void CGeneratorFlash::Draw(void* pRecord) {
  using namespace flashdef;
  const auto* r = static_cast<const SFlashRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("Flash");
  ApplyBlendPreset(d);
  UseDeclaration(8);
  VirtualGPU::SetShaderVariant(ShaderOfPair(d, 41, 42), DrawVariantBits(d, kAnimation));
  SetAtlasRectPair(d, kAnimation, 35);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afAnimation);
  // The single value is padded to four floats because the call reads a full register.
  const float afWord[4] = {r->fWord12, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(38, 4, afWord);
  SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 41);
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 13; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  DrawInstancedQuads(d, 8, static_cast<uint32_t>(r->nCount));
  EndDeclaration(8);
  VirtualGPU::EndEvent();
}

// --- light sprite ---

CGeneratorLightSprite::CGeneratorLightSprite(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace spritedef;
  m_nDrawDataMode = 0;
  m_nEmissionMode = 2;
  // The sprite emits no particles and has no ring; its whole state is the elapsed time plus the
  // tiles and angles picked once here.
  m_fLingerTime = 0.0f;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  TilesAndTurns(d, kFramesA, kFramesB, m_afTiles, m_afAngles);
  // The sprite loops over its lifetime.
  if (!PositiveFinite(F(d, kLifetime))) return;
  m_bConstructed = 1;
}

float CGeneratorLightSprite::GetRadius() const { return m_pEntry ? F(m_pEntry, spritedef::kSizeScale) : 0.0f; }

void CGeneratorLightSprite::PrepareDraw() {
  using namespace spritedef;
  auto* r = static_cast<SLightSpriteRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float fLife = F(d, kLifetime);
  // Loops the curves: lifetime 2 and elapsed 5 give t = 1. The constructor refuses a lifetime of
  // 0, for which fmod would give no number.
  const float t = std::fmod(m_fElapsed, fLife);
  LerpColour(d, kStartColour, kEndColour, Share(t, fLife), r->afColour);
  r->afColour[3] = FadedAlpha(*this, CurveAt(d, kAlpha, t, fLife));
  Put3(r->afPosition, GetOrigin());
  r->afPosition[3] = CurveAt(d, kSize, t, fLife) * F(d, kSizeScale);
  // The texture animation runs on the unlooped elapsed time, so it does not restart when the size
  // and colour curves do.
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->afFrames[0] = StillTile(d, kFramesA, m_afTiles[0]);
  r->afFrames[1] = StillTile(d, kFramesB, m_afTiles[1]);
  r->afFrames[2] = m_afAngles[0];
  r->afFrames[3] = m_afAngles[1];
}

void CGeneratorLightSprite::Draw(void* pRecord) {
  using namespace spritedef;
  const auto* r = static_cast<const SLightSpriteRecord*>(pRecord);
  // A sprite with no alpha or no size is dropped here. The negated test also drops values that are
  // not numbers.
  if (!r || !r->pEntry || !(r->afColour[3] > 0.0f && r->afPosition[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("LightSprite");
  ApplyBlendPreset(d);
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(35, DrawVariantBits(d, kAnimation) & 3u);
  // Sixteen floats fill registers 32 to 35, so the twelve that follow afFrames in the record go
  // along. Reordering the record's fields would change what the shader reads.
  VirtualGPU::SetVertexShaderConstants(32, 16, r->afFrames);
  float afRect[4];
  GetAtlasRectA(d + kAnimation, d, afRect);
  VirtualGPU::SetVertexShaderConstants(39, 4, afRect);
  // Presets 23 and 24 bracket the quad, so no return may come between them.
  VirtualGPU::ApplyStatePreset(23);
  DrawOneQuad(d);
  VirtualGPU::ApplyStatePreset(24);
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// --- fireworks ---

CGeneratorFireworks::CGeneratorFireworks(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace fireworkdef;
  m_nDrawDataMode = 2;
  m_nEmissionMode = 1;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const int32_t nStyle = I(d, kStyle);
  const float fInterval = F(d, kInterval), fDuration = F(d, kDuration), fLife = F(d, kLifetime);
  // Styles other than 0 and 1 have no drawing path. A repeat of 0 or less would make the instance
  // count 0 or negative, which Draw refuses, so it is turned away here before storage is taken.
  if ((nStyle != 0 && nStyle != 1) || !PositiveFinite(fInterval) || !PositiveFinite(fDuration) ||
      !PositiveFinite(fLife) || I(d, kRepeat) <= 0)
    return;
  // Sized by the emission time alone, not by the lifetime: duration 2 and interval 0.1 ask for
  // about 20 slots however short the sparks live.
  m_nCapacity = RingCapacity(fDuration / fInterval);
  if (!TakeHeapBlock(this, m_nCapacity * static_cast<int32_t>(sizeof(SFireworksParticle)))) return;
  m_fEmitInterval = fInterval;
  m_fEmitDuration = fDuration;
  m_fLingerTime = fLife;
  m_bConstructed = 1;
}

float CGeneratorFireworks::GetRadius() const {
  using namespace fireworkdef;
  return m_pEntry ? F(m_pEntry, kRise) + F(m_pEntry, kScaleA) + F(m_pEntry, kScaleB) : 0.0f;
}

uint32_t CGeneratorFireworks::GetVertexBytes() const {
  const auto* p = static_cast<const SFireworksParticle*>(GetHeapData());
  if (!p || !m_pEntry) return 0;
  return VertexBytes(kVertexBytes, YoungerThan(p, StoredCount(), m_fElapsed, F(m_pEntry, fireworkdef::kLifetime)));
}

void CGeneratorFireworks::Emit(float) {
  using namespace fireworkdef;
  auto* p = static_cast<SFireworksParticle*>(GetHeapData());
  if (!p || !m_pEntry) return;
  SFireworksParticle& e = p[m_nWrite];
  const zylib::Vector4 o = GetOrigin();
  e.x = o.x;
  // The start height climbs as emission goes on, so later sparks begin higher up along the entry's
  // rise.
  e.y = o.y + Share(F(m_pEntry, kRise), F(m_pEntry, kDuration)) * m_fElapsed;
  e.z = o.z;
  // Each spark's values come from its own seed, whatever the entry says.
  EffectRandom& random = EffectRandom::Get();
  // The seed is counted by ring slot, not by a running serial: seed 100 and slot 3 give 103, and a
  // slot that is used again gets the same random values again. The push and pop must stay paired
  // around the loop.
  random.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed) + m_nWrite));
  for (float& f : e.afRandom) f = random.Next();
  random.PopSeed();
  e.fBirth = m_fElapsed;
  StepRing(m_nWrite, m_nCapacity, m_bFull);
}

void CGeneratorFireworks::PrepareDraw() {
  using namespace fireworkdef;
  auto* r = static_cast<SFireworksRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float fLife = F(d, kLifetime);
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->fTurn = F(d, kTurn) * kDegrees;
  // Taken at the generator's elapsed time, one value for the whole draw, while v[8] below follows
  // the same curve at the age of the single spark.
  r->fCurve = CurveAt(d, kValueB, m_fElapsed, fLife);
  const auto* p = static_cast<const SFireworksParticle*>(GetHeapData());
  auto* pOut = static_cast<float*>(m_pVertexData);
  if (!p || !pOut) return;
  const uint32_t nMax = GetVertexBytes() / kVertexBytes;
  const zylib::Vector4 drift = DriftOf(*this);
  const float fDrift = F(d, kDrift);
  uint32_t n = 0;
  for (int32_t i = 0; i < StoredCount() && n < nMax; ++i) {
    const float fAge = m_fElapsed - p[i].fBirth;
    if (!(fAge < fLife)) continue;
    float* v = pOut + 12 * n++;
    LerpColour(d, kStartColour, kEndColour, Share(fAge, fLife), v);
    v[3] = FadedAlpha(*this, CurveAt(d, kAlpha, fAge, fLife));
    // Drift is worked out from the age each frame and not stored: a drift of 1 along x, strength 3
    // and age 2 move the spark by 6.
    v[4] = p[i].x + drift.x * fDrift * fAge;
    v[5] = p[i].y + drift.y * fDrift * fAge;
    v[6] = p[i].z + drift.z * fDrift * fAge;
    v[7] = CurveAt(d, kValueA, fAge, fLife) * F(d, kScaleA);
    v[8] = CurveAt(d, kValueB, fAge, fLife) * F(d, kScaleB);
    // Three floats are left of the 12-float record after v[8], and the random values must fit in
    // them.
    std::memcpy(v + 9, p[i].afRandom, sizeof p[i].afRandom);
  }
  if (n == 0) return;
  // The repeat is capped at kMaxRepeat before it multiplies the count, so a large value in the
  // entry cannot inflate the draw.
  const int32_t nRepeat = I(d, kRepeat) < kMaxRepeat ? I(d, kRepeat) : kMaxRepeat;
  r->pVertices = pOut;
  r->nParticles = static_cast<int32_t>(n);
  // Counts instances, not records: 5 sparks with a repeat of 4 give 20, while the vertex block
  // still holds 5 records.
  r->nCount = static_cast<int32_t>(n) * nRepeat;
}

void CGeneratorFireworks::Draw(void* pRecord) {
  using namespace fireworkdef;
  const auto* r = static_cast<const SFireworksRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  // The constructor let through only styles 0 and 1, so whatever is not lines is quads.
  // Declaration, shader, constants and draw call below must all follow this one choice.
  const bool bLines = I(d, kStyle) == 0;
  const int32_t nDeclaration = bLines ? 20 : 19;
  VirtualGPU::BeginEvent("Fireworks");
  ApplyBlendPreset(d);
  UseDeclaration(nDeclaration);
  VirtualGPU::SetVertexShaderConstants(32, 4, &r->fTurn);
  if (bLines) {
    VirtualGPU::SetShaderVariant(61, d[2] == 0 ? 1 : 0);
  } else {
    VirtualGPU::SetShaderVariant(62, DrawVariantBits(d, kAnimation));
    float afRects[2][4];
    GetAtlasRectA(d + kAnimation, d, afRects[0]);
    GetAtlasRectB(d + kAnimation, d, afRects[1]);
    VirtualGPU::SetVertexShaderConstants(33, 8, afRects[0]);
    VirtualGPU::SetVertexShaderConstants(35, 4, r->afAnimation);
  }
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 13; ++k) s->Bind(k, r->pVertices, kVertexBytes);
  if (bLines) {
    BindStaticGeometry(2, 0);
    // A line has two vertices, so 20 instances are passed as 40.
    DrawEffectVertices(d, 2, 0, r->nCount * 2);
  } else {
    DrawInstancedQuads(d, nDeclaration, static_cast<uint32_t>(r->nCount));
  }
  EndDeclaration(nDeclaration);
  VirtualGPU::EndEvent();
}

// --- cone radar ---

CGeneratorConeRadar::CGeneratorConeRadar(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace conedef;
  m_nDrawDataMode = 1;
  m_nEmissionMode = 2;
  m_fLingerTime = 0.0f;
  // Identity rows hold until the owner's hook answers in Update; for an owner that is not a cone
  // they stay as they are.
  m_aRows[0] = {1, 0, 0, 0};
  m_aRows[1] = {0, 1, 0, 0};
  m_aRows[2] = {0, 0, 1, 0};
  const uint8_t* d = r.pDefinition;
  if (!d) {
    // A missing definition is the one case that clears the flag here. A missing or failing shape
    // hook only leaves the size members at their initial values.
    m_bConstructed = 0;
    return;
  }
  m_afFrames[0] = RandomTile(d[kFramesA]);
  m_afFrames[1] = RandomTile(d[kFramesB]);
  const void* pOwner = OwnerOf(*this);
  float w = 0.0f, h = 0.0f, l = 0.0f;
  // The order of the tests matters: the owner must be a cone and the hook set before the call is
  // made. The three sizes are taken together, so one that is not finite rejects the others too.
  if (OwnerKindOf(r.pNode) == kObjectKindCone && g_coneHooks.pfnConeShape && g_coneHooks.pfnConeShape(pOwner, &w, &h, &l) &&
      std::isfinite(w) && std::isfinite(h) && std::isfinite(l)) {
    m_fWidth = w;
    m_fHeight = h;
    m_fRange = l;
  }
}

void CGeneratorConeRadar::Update(float dt) {
  CGenerator::Update(dt);
  // Tested after the base update, so it sees the state that update leaves behind.
  if (m_eState != kRunning || OwnerKindOf(m_pNode) != kObjectKindCone || !g_coneHooks.pfnConeRows) return;
  zylib::Vector4 rows[3];
  // The hook writes into a local array, so when it answers false the rows of the last good update
  // stay in use.
  if (g_coneHooks.pfnConeRows(OwnerOf(*this), rows))
    for (int i = 0; i < 3; ++i) m_aRows[i] = rows[i];
}

void CGeneratorConeRadar::PrepareDraw() {
  using namespace conedef;
  auto* r = static_cast<SConeRadarRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  auto* pOut = static_cast<float*>(m_pVertexData);
  if (!pOut) return;
  const zylib::Vector4 p = GetPosition();
  const zylib::Vector4& eye = GetCurrentNodeView().mtxCamera.row[3];
  // Only the horizontal distance counts: offsets of 3 and 4 give 5 however high the camera stands.
  const float dx = p.x - eye.x, dz = p.z - eye.z;
  const float f = DistanceFade(d, std::sqrt(dx * dx + dz * dz));
  // One more value than there are sectors, since these belong to the edges. Neighbouring sectors
  // read the same edge value, which keeps the alpha continuous between them.
  float afAlpha[kSectorCount + 1];
  for (int32_t i = 0; i <= kSectorCount; ++i)
    afAlpha[i] = CurveAt(d, kSectors, static_cast<float>(i) / kSectorCount, 1.0f) * f * BlendAlphaFactor(d);
  for (int32_t i = 0; i < kSectorCount; ++i) {
    // A sector holds the alpha and position of its start edge, then of its end edge. If there were
    // 4 sectors, sector 1 would run from 0.25 to 0.5.
    float* v = pOut + 4 * i;
    v[0] = afAlpha[i];
    v[1] = static_cast<float>(i) / kSectorCount;
    v[2] = afAlpha[i + 1];
    v[3] = static_cast<float>(i + 1) / kSectorCount;
  }
  Put3(r->afPosition, p);
  r->afPosition[3] = m_fRange;
  // Half the width, enlarged by 1.4: a width of 10 gives 7.
  r->afWidths[0] = m_fWidth * 1.4f * 0.5f;
  r->afWidths[1] = m_fHeight * 1.4f * 0.5f;
  // The sweep angle grows with time and is not wrapped: a sweep of 90 at elapsed 2 gives 180,
  // scaled by kDegrees.
  r->afWidths[2] = F(d, kSweep) * kDegrees * m_fElapsed;
  r->afWidths[3] = static_cast<float>(kSectorCount);
  // Copies 16 bytes from x onward, which relies on the vector being four floats without gaps.
  for (int i = 0; i < 3; ++i) std::memcpy(r->afRows + 4 * i, &m_aRows[i].x, 16);
  r->afFrames[0] = StillTile(d, kFramesA, m_afFrames[0]);
  r->afFrames[1] = StillTile(d, kFramesB, m_afFrames[1]);
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->fDistanceFade = f;
  r->pSectors = pOut;
  // Set last; the early return for missing vertex data leaves it 0 from the memset, and Draw then
  // skips the radar.
  r->bPresent = 1;
}

void CGeneratorConeRadar::Draw(void* pRecord) {
  using namespace conedef;
  const auto* r = static_cast<const SConeRadarRecord*>(pRecord);
  if (!r || !r->bPresent || !r->pSectors || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("ConeRadar");
  ApplyBlendPreset(d);
  UseDeclaration(33);
  VirtualGPU::SetShaderVariant(88, DrawVariantBits(d, kAnimation) & 3u);
  // The three rows go to registers 32 to 34, directly below the position in 35.
  VirtualGPU::SetVertexShaderConstants(32, 12, r->afRows);
  VirtualGPU::SetVertexShaderConstants(35, 4, r->afPosition);
  VirtualGPU::SetVertexShaderConstants(36, 4, r->afWidths);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afFrames);
  const float afFrameCounts[4] = {static_cast<float>(d[kFramesA]), static_cast<float>(d[kFramesB]), 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(38, 4, afFrameCounts);
  float afRects[2][4];
  GetAtlasRectA(d + kAnimation, d, afRects[0]);
  GetAtlasRectB(d + kAnimation, d, afRects[1]);
  VirtualGPU::SetVertexShaderConstants(39, 8, afRects[0]);
  VirtualGPU::SetVertexShaderConstants(41, 4, r->afAnimation);
  const float afFade[4] = {r->fDistanceFade, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(42, 4, afFade);
  // The stride of 16 bytes matches the four floats PrepareDraw writes for a sector; the two must
  // change together.
  if (CGeometryStream* s = CLibrary::GetGeometryStream()) s->Bind(11, r->pSectors, 16);
  BindStaticGeometry(0, 0);
  SetDeclarationInstancing(33, 0, kSectorCount * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(33);
  VirtualGPU::EndEvent();
}

// --- light shaft ---

CGeneratorLightShaft::CGeneratorLightShaft(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace shaftdef;
  m_nDrawDataMode = 4;
  m_nEmissionMode = 2;
  m_fLingerTime = 0.0f;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_fFrame = RandomTile(d[kFrames]);
  m_fAngle = EffectRandom::Get().NextRightAngle();
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // Without a record buffer, or when it has no room, the pointer stays null and the generator is
  // left unconstructed.
  m_pRecordA = pBuffer ? pBuffer->Alloc(kPoints) : nullptr;
  if (!m_pRecordA) return;
  // A fixed line of points downwards.
  for (int32_t i = 0; i < kPoints; ++i) {
    // Elements are addressed from the block's offset. With 5 points, point 1 would have t = 0.25
    // and get the values 0, -0.25, 0, 0.25.
    auto* p = static_cast<float*>(pBuffer->GetElement(m_pRecordA->nOffset + i));
    const float t = static_cast<float>(i) / static_cast<float>(kPoints - 1);
    p[0] = 0.0f;
    p[1] = -t;
    p[2] = 0.0f;
    p[3] = t;
  }
  m_bConstructed = 1;
}

void CGeneratorLightShaft::PrepareDraw() {
  using namespace shaftdef;
  auto* r = static_cast<SLightShaftRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  std::memset(r, 0, sizeof *r);
  r->pEntry = m_pEntry;
  // Colour, length and direction are constants here, not read from the entry: white, 1000 long and
  // pointing straight down.
  for (float& c : r->afColour) c = 1.0f;
  r->nWordA = I(m_pEntry, kWordA);
  r->nWordB = I(m_pEntry, kWordB);
  r->fLength = 1000.0f;
  r->afDirection[1] = -1.0f;
  r->fFrame = m_fFrame;
  r->fAngle = m_fAngle;
  // Hands over the block itself, not a copy. The points are written once in the constructor, so no
  // vertex data is built per frame.
  r->pPoints = m_pRecordA;
  r->nCount = m_pRecordA ? kPoints : 0;
}

void CGeneratorLightShaft::Draw(void* pRecord) {
  const auto* r = static_cast<const SLightShaftRecord*>(pRecord);
  if (!r || !r->pEntry || !r->pPoints || r->nCount <= 0) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("LightShaft");
  ApplyBlendPreset(d);
  UseDeclaration(21);
  // The offset 32 is the entry's texture animation, used again for the atlas rectangle below; both
  // must name the same place.
  VirtualGPU::SetShaderVariant(60, DrawVariantBits(d, 32) & 3u);
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
  // The two whole-number words are converted to floats so that they fit in one register with the
  // length and frame.
  const float afWords[4] = {static_cast<float>(r->nWordA), static_cast<float>(r->nWordB), r->fLength, r->fFrame};
  VirtualGPU::SetVertexShaderConstants(33, 4, afWords);
  VirtualGPU::SetVertexShaderConstants(34, 4, r->afDirection);
  float afRect[4];
  GetAtlasRectA(d + 32, d, afRect);
  VirtualGPU::SetVertexShaderConstants(35, 4, afRect);
  // Sixteen bytes is one point of four floats, as the constructor wrote them.
  if (CRecordBuffer* b = CLibrary::GetRecordBuffer()) b->BindStream(4, r->pPoints, 0, 16);
  DrawInstancedQuads(d, 21, static_cast<uint32_t>(r->nCount));
  EndDeclaration(21);
  VirtualGPU::EndEvent();
}

void RegisterFlashGenerators() {
  // One descriptor is reused, so both pointers must be set again before each registration. They
  // must name the same class, because Draw casts the untyped record to that class's own layout.
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorFlare>;
  k.pfnDraw = &CGeneratorFlare::Draw;
  RegisterGeneratorKind(3, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorFlash>;
  k.pfnDraw = &CGeneratorFlash::Draw;
  RegisterGeneratorKind(13, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLightSprite>;
  k.pfnDraw = &CGeneratorLightSprite::Draw;
  RegisterGeneratorKind(9, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorFireworks>;
  k.pfnDraw = &CGeneratorFireworks::Draw;
  RegisterGeneratorKind(24, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorConeRadar>;
  k.pfnDraw = &CGeneratorConeRadar::Draw;
  RegisterGeneratorKind(33, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLightShaft>;
  k.pfnDraw = &CGeneratorLightShaft::Draw;
  RegisterGeneratorKind(23, &k);
}

}  // namespace Effector
