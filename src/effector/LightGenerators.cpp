/*
 * Runs four light effects: a searchlight beam with its glow, a point light, map light sprites
 * drawn as instances, and a radial blur. A constructor takes its random tiles and turns, checks
 * the definition's time value and sets m_bConstructed last, so a refused definition leaves it at
 * 0. PrepareDraw turns the elapsed time into a zeroed record, and the static Draw works from that
 * record and the definition it points to. Map light sprites also share CMapLightSprightSet,
 * through which one generator collects the positions of later requests for the same definition.
 */
#include "effector/LightGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/FlashGenerators.h"
#include "effector/KindParts.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

using namespace kindparts;

namespace {

float Tile(uint8_t n) { return static_cast<float>(EffectRandom::Get().NextInt(n)); }

// Constants 32 to 34 of an image block at the time: its two rectangles and its frames, with the
// random tile where the image is still.
void SetImageConstants(const uint8_t* d, uint32_t nBlock, float fTime, float fTile) {
  float afRects[2][4], afFrames[4];
  GetAtlasRectA(d + nBlock, d, afRects[0]);
  GetAtlasRectB(d + nBlock, d, afRects[1]);
  AnimationValues(d, nBlock, fTime, afFrames);
  // Bytes 17 and 19 of the block are the animated flags behind its two count bytes. If either is
  // set the computed frame stays. Only the first of the four values is ever replaced.
  afFrames[0] = d[nBlock + 17] || d[nBlock + 19] ? afFrames[0] : fTile;
  // Eight floats fill registers 32 and 33 in one call, which relies on the two rectangles lying
  // back to back in afRects.
  VirtualGPU::SetVertexShaderConstants(32, 8, afRects[0]);
  VirtualGPU::SetVertexShaderConstants(34, 4, afFrames);
}

}  // namespace

// --- searchlight ---

CGeneratorSearchLight::CGeneratorSearchLight(const SGeneratorRequest& r) : CGenerator(r), m_vDirection{0, 1, 0, 0} {
  using namespace searchdef;
  m_nEmissionMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  EffectRandom& random = EffectRandom::Get();
  const uint32_t kTiles[4] = {kBeamTileA, kBeamTileB, kGlowTileA, kGlowTileB};
  // Stores tile and turn pairs in the order beam A, beam B, glow A, glow B. The first beam tile is
  // therefore at index 0 and the first glow tile at index 4, where Draw picks them up.
  for (int i = 0; i < 4; ++i) {
    m_afRandom[2 * i] = Tile(d[kTiles[i]]);
    m_afRandom[2 * i + 1] = random.NextRightAngle();
  }
  const float fPeriod = F(d, kPeriod);
  // PrepareDraw uses the period as the divisor of its fmod, so a zero, negative or non-finite one
  // ends construction here.
  if (!PositiveFinite(fPeriod)) return;
  m_fLingerTime = fPeriod;
  const SConeObjectHooks& h = GetConeObjectHooks();
  const void* pOwner = r.pNode ? r.pNode->GetOwner() : nullptr;
  zylib::Matrix44 locator;
  float afBeam[3] = {};
  // The owner's beam is used only for a cone object whose hook yields a locator; the locator's
  // third row is then the direction. Otherwise the beam keeps (0, 1, 0) and takes its shape from
  // the definition.
  if (OwnerKindOf(r.pNode) == kObjectKindCone && h.pfnBeamPart && h.pfnBeamPart(pOwner, &locator)) {
    m_bBeamPart = 1;
    m_vDirection = locator.row[2];
    m_vDirection.w = 0.0f;
    if (h.pfnBeamValues && h.pfnBeamValues(pOwner, afBeam))
      for (int i = 0; i < 3; ++i) m_afBeam[i] = std::isfinite(afBeam[i]) ? afBeam[i] : 0.0f;
  }
  m_bConstructed = 1;
}

float CGeneratorSearchLight::GetRadius() const {
  using namespace searchdef;
  // Adds the extents instead of taking the largest: beam values 3, 1 and 10 give a radius of 14.
  if (m_bBeamPart) return m_afBeam[0] + m_afBeam[1] + m_afBeam[2];
  return m_pEntry ? F(m_pEntry, kSizeScale) + F(m_pEntry, kLength) + F(m_pEntry, kInner) : 0.0f;
}

void CGeneratorSearchLight::Update(float dt) {
  CGenerator::Update(dt);
  const SConeObjectHooks& h = GetConeObjectHooks();
  // Only the direction follows the owner's part from update to update; the beam values were read
  // once in the constructor. When the hook fails, the last direction stays.
  if (m_eState != kRunning || !m_bBeamPart || !h.pfnBeamPart || !m_pNode) return;
  zylib::Matrix44 locator;
  if (h.pfnBeamPart(m_pNode->GetOwner(), &locator)) m_vDirection = {locator.row[2].x, locator.row[2].y, locator.row[2].z, 0.0f};
}

void CGeneratorSearchLight::PrepareDraw() {
  using namespace searchdef;
  auto* r = static_cast<SSearchLightRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float P = F(d, kPeriod);
  // Colour, size and alpha restart with each period: with period 4 and 10 seconds elapsed, c is 2
  // and t is 0.5. Draw animates the images from the full elapsed time instead.
  const float c = std::fmod(m_fElapsed, P), t = Share(c, P);
  const float s = CurveAt(d, kSize, c, P);
  Put3(r->afPosition, GetPosition());
  r->afPosition[3] = F(d, kSizeScale) * s;
  LerpColour(d, kStartColour, kEndColour, t, r->afColour);
  if (m_bBeamPart) {
    // Owner values 3, 1 and 10 become 2.2, 1 and 5 here.
    r->afBeam[0] = (m_afBeam[0] - m_afBeam[1]) * 1.1f;
    r->afBeam[1] = m_afBeam[1];
    r->afBeam[2] = m_afBeam[2] * 0.5f;
  } else {
    const float L = F(d, kLength) * s;
    // The angle is in degrees, and its tangent times the length gives the opening at the far end:
    // 45 degrees over a length of 10 gives 10. L already carries the size curve, so the opening
    // shrinks and grows with it.
    r->afBeam[0] = std::tan(F(d, kAngle) * kDegrees) * L;
    r->afBeam[1] = F(d, kInner) * s;
    r->afBeam[2] = L;
  }
  r->afDirection[0] = m_vDirection.x;
  r->afDirection[1] = m_vDirection.y;
  r->afDirection[2] = m_vDirection.z;
  const float a = FadedAlpha(*this, CurveAt(d, kAlpha, c, P));
  if (I(d, kFixedAlpha) < 1) {
    // Seen along the beam only the glow shows; side-on only the beam.
    const float k = m_vDirection.Dot3(GetCurrentNodeView().mtxCamera.row[2]);
    // The two shares add up to a: with k 0.25 and a 0.8 the beam gets 0.6 and the glow 0.2. A
    // fixed-alpha value of 1 or more skips this split and gives both the whole of a.
    r->fBeamAlpha = (1.0f - k) * a;
    r->fGlowAlpha = k * a;
  } else {
    r->fBeamAlpha = r->fGlowAlpha = a;
  }
  r->fElapsed = m_fElapsed;
  std::memcpy(r->afRandom, m_afRandom, sizeof m_afRandom);
}

void CGeneratorSearchLight::Draw(void* pRecord) {
  using namespace searchdef;
  const auto* r = static_cast<const SSearchLightRecord*>(pRecord);
  if (!r || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("SearchLight");
  ApplyBlendPreset(d);
  // The beam.
  UseDeclaration(17);
  // Byte 5 is read as signed, so 128 to 255 count as negative and leave the second variant bit
  // clear.
  VirtualGPU::SetShaderVariant(43, (d[2] == 0 ? 1u : 0u) | (static_cast<int8_t>(d[5]) > 0 ? 2u : 0u));
  SetImageConstants(d, kBeamAnimation, r->fElapsed, r->afRandom[0]);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afPosition);
  const float afBeamColour[4] = {r->afColour[0], r->afColour[1], r->afColour[2], r->fBeamAlpha};
  VirtualGPU::SetVertexShaderConstants(38, 4, afBeamColour);
  VirtualGPU::SetVertexShaderConstants(39, 8, r->afBeam);
  // The beam has its own static geometry, so it cannot go through DrawOneQuad, which binds buffer
  // 0.
  BindStaticGeometry(11, 0);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(17);
  // The glow.
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(35, DrawVariantBits(d, kGlowAnimation));
  SetImageConstants(d, kGlowAnimation, r->fElapsed, r->afRandom[4]);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afPosition);
  const float afGlowColour[4] = {r->afColour[0], r->afColour[1], r->afColour[2], r->fGlowAlpha};
  VirtualGPU::SetVertexShaderConstants(38, 4, afGlowColour);
  const float afZero[4] = {};
  // Register 39 still holds the beam's shape from the pass above, so it is cleared before the glow
  // is drawn.
  VirtualGPU::SetVertexShaderConstants(39, 4, afZero);
  DrawOneQuad(d);
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// --- point light ---

CGeneratorPointLight::CGeneratorPointLight(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace pointdef;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  EffectRandom& random = EffectRandom::Get();
  m_afTiles[0] = Tile(d[kTileA]);
  m_afTiles[1] = random.NextRightAngle();
  m_afTiles[2] = Tile(d[kTileB]);
  m_afTiles[3] = random.NextRightAngle();
  // The linger time is also the range over which PrepareDraw runs the colour, alpha and size, so
  // it has to be positive and finite.
  if (!PositiveFinite(F(d, kLinger))) return;
  m_fLingerTime = F(d, kLinger);
  m_bConstructed = 1;
}

float CGeneratorPointLight::GetRadius() const { return m_pEntry ? F(m_pEntry, pointdef::kSizeScale) : 0.0f; }

// The base fade is computed first so that the zero set here wins. PrepareDraw multiplies that zero
// into the alpha, and Draw then skips the light.
void CGeneratorPointLight::UpdateFade(float fDistance) {
  CGenerator::UpdateFade(fDistance);
  // A light kept for exactly ten seconds goes dark two seconds into its stop.
  if (m_fLingerTime == kDarkLinger && m_fStopTime > kDarkAfter) m_fFade = 0.0f;
}

void CGeneratorPointLight::PrepareDraw() {
  using namespace pointdef;
  auto* r = static_cast<SPointLightRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float L = m_fLingerTime, i = F(d, kIntensity);
  LerpColour(d, kStartColour, kEndColour, Share(m_fElapsed, L), r->afColour);
  // Intensity scales the three colour channels here and the alpha just below.
  for (int c = 0; c < 3; ++c) r->afColour[c] *= i;
  r->afColour[3] = FadedAlpha(*this, CurveAt(d, kAlpha, m_fElapsed, L)) * i;
  zylib::Vector4 p = GetPosition();
  const float fRiseTime = F(d, kRiseTime);
  // The light climbs evenly and then stays up: a rise of 3 over 2 seconds adds 1.5 after one
  // second and 3 from the second on. A rise time of 0 means no rise and avoids the division.
  if (fRiseTime != 0.0f) {
    float t = m_fElapsed;
    ClampInPlace(&t, 0.0f, fRiseTime);
    p.y += F(d, kRise) / fRiseTime * t;
  }
  Put3(r->afPosition, p);
  r->afPosition[3] = CurveAt(d, kSize, m_fElapsed, L) * F(d, kSizeScale);
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->afTiles[0] = StillTile(d, kTileA, m_afTiles[0]);
  r->afTiles[1] = m_afTiles[1];
  r->afTiles[2] = StillTile(d, kTileB, m_afTiles[2]);
  r->afTiles[3] = m_afTiles[3];
}

void CGeneratorPointLight::Draw(void* pRecord) {
  using namespace pointdef;
  const auto* r = static_cast<const SPointLightRecord*>(pRecord);
  // Written as a negated test so that a NaN size or alpha is skipped along with zero and negative
  // ones.
  if (!r || !r->pEntry || !(r->afPosition[3] > 0.0f && r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("PointLight");
  VirtualGPU::ApplyStatePreset(d[2] == 0 ? 33 : d[2] == 3 ? 35 : 34);
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(71, DrawVariantBits(d, kAnimation) & 4u);
  // Sixteen floats starting at afColour fill registers 32 to 35, so the order of the record's
  // fields is part of what the shader sees. The rectangle follows in register 36.
  VirtualGPU::SetVertexShaderConstants(32, 16, r->afColour);
  float afRect[4];
  GetAtlasRectA(d + kAnimation, d, afRect);
  VirtualGPU::SetVertexShaderConstants(36, 4, afRect);
  DrawOneQuad(d);
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// --- map light sprites ---

CMapLightSprightSet& CMapLightSprightSet::Get() {
  static CMapLightSprightSet s_set;
  return s_set;
}

// Drops the pointers without releasing the generators. With the light count back at 0, new map
// light sprites are refused until a count is set again.
void CMapLightSprightSet::Clear() {
  for (auto& p : m_apSlots) p = nullptr;
  m_nLightCount = 0;
}

// Definitions are matched by address, not by content. A hit is more than a lookup: it also hands
// the position to the generator found.
bool CMapLightSprightSet::Find(const uint8_t* pDefinition, const zylib::Vector4& position) {
  for (CGeneratorMapLightSprite* p : m_apSlots) {
    if (p && p->m_pEntry == pDefinition) {
      p->AddPoint(position);
      return true;
    }
  }
  return false;
}

void CMapLightSprightSet::Add(CGeneratorMapLightSprite* pGenerator, const zylib::Vector4& position) {
  for (auto& p : m_apSlots) {
    if (!p) {
      p = pGenerator;
      pGenerator->AddPoint(position);
      return;
    }
  }
}

void CMapLightSprightSet::Remove(const CGeneratorMapLightSprite* pGenerator) {
  for (auto& p : m_apSlots)
    if (p == pGenerator) p = nullptr;
}

CGeneratorMapLightSprite::CGeneratorMapLightSprite(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace maplightdef;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_afTiles[0] = Tile(d[kTile]);
  m_afTiles[1] = EffectRandom::Get().NextRightAngle();
  const int32_t nLights = CMapLightSprightSet::Get().GetLightCount();
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // The light count sizes the point storage, so it must be set before the first sprite is
  // constructed.
  if (nLights <= 0 || !pBuffer || !PositiveFinite(F(d, kPeriod))) return;
  // No more points than the record buffer could hold.
  m_nCapacity = nLights < pBuffer->GetCapacity() ? nLights : pBuffer->GetCapacity();
  // The storage is reserved once and does not grow: 300 lights against a buffer of 200 records
  // reserve 200.
  m_pRecordA = m_nCapacity > 0 ? pBuffer->Alloc(m_nCapacity) : nullptr;
  if (!m_pRecordA) return;
  m_nEmissionMode = 2;
  m_bConstructed = 1;
}

void CGeneratorMapLightSprite::AddPoint(const zylib::Vector4& position) {
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // Positions beyond the reserved capacity are dropped, which keeps writes inside this generator's
  // own records.
  if (!pBuffer || !m_pRecordA || m_nPoints >= m_nCapacity) return;
  // Points are packed from the start of the reserved range, four floats each, so the first
  // m_nPoints records are the ones to draw.
  auto* p = static_cast<float*>(pBuffer->GetElement(m_pRecordA->nOffset + m_nPoints));
  p[0] = position.x;
  p[1] = position.y;
  p[2] = position.z;
  p[3] = 0.0f;
  ++m_nPoints;
}

void CGeneratorMapLightSprite::Release() {
  // Leaving the set comes before the base release, so Find can no longer add points to this
  // generator.
  CMapLightSprightSet::Get().Remove(this);
  CGenerator::Release();
}

void CGeneratorMapLightSprite::PrepareDraw() {
  using namespace maplightdef;
  auto* r = static_cast<SMapLightRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float P = F(d, kPeriod);
  const float c = std::fmod(m_fElapsed, P);
  LerpColour(d, kStartColour, kEndColour, Share(c, P), r->afColour);
  r->afColour[3] = FadedAlpha(*this, CurveAt(d, kAlpha, c, P));
  r->afTiles[0] = StillTile(d, kTile, m_afTiles[0]);
  r->afTiles[1] = m_afTiles[1];
  r->fValue = F(d, kValue);
  r->fSize = CurveAt(d, kSize, c, P) * F(d, kSizeScale);
  // Frames run on the total elapsed time, while the colour, alpha and size above repeat with the
  // period.
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  // The record refers to the reserved range instead of copying the points, so the range has to
  // stay valid until Draw has run.
  r->pPoints = m_pRecordA;
  r->nCount = m_nPoints;
}

void CGeneratorMapLightSprite::Draw(void* pRecord) {
  using namespace maplightdef;
  const auto* r = static_cast<const SMapLightRecord*>(pRecord);
  // These exits come before BeginEvent and UseDeclaration, so neither is left open when there is
  // nothing to show.
  if (!r || !r->pEntry || !r->pPoints || r->nCount <= 0 || !(r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("MapLightSprite");
  ApplyBlendPreset(d);
  UseDeclaration(21);
  VirtualGPU::SetShaderVariant(36, DrawVariantBits(d, kAnimation) & 3u);
  VirtualGPU::SetVertexShaderConstants(32, 16, r->afColour);
  float afRect[4];
  GetAtlasRectA(d + kAnimation, d, afRect);
  VirtualGPU::SetVertexShaderConstants(36, 4, afRect);
  VirtualGPU::ApplyStatePreset(23);
  if (CRecordBuffer* b = CLibrary::GetRecordBuffer()) b->BindStream(4, r->pPoints, 0, 16);
  DrawInstancedQuads(d, 21, static_cast<uint32_t>(r->nCount));
  VirtualGPU::ApplyStatePreset(24);
  EndDeclaration(21);
  VirtualGPU::EndEvent();
}

bool ConstructMapLightSprite(void* pBlock, const SGeneratorRequest& r) {
  if (!pBlock || !r.pDefinition) return false;
  CMapLightSprightSet& set = CMapLightSprightSet::Get();
  const zylib::Vector4 p = r.pNode ? r.pNode->GetPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  // Has to precede construction: when a generator for this definition exists, it takes the
  // position, and false tells the caller that pBlock holds no new generator.
  if (set.Find(r.pDefinition, p)) return false;
  if (!ConstructGeneratorIn<CGeneratorMapLightSprite>(pBlock, r)) return false;
  // Runs only after construction succeeded, because it stores the first position in the reserved
  // records.
  set.Add(static_cast<CGeneratorMapLightSprite*>(pBlock), p);
  return true;
}

// --- local radial blur ---

CGeneratorRadialBlur::CGeneratorRadialBlur(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace blurdef;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_fTile = Tile(d[kTile]);
  m_fRotation = EffectRandom::Get().NextRightAngle();
  // Strength and size are curves over the linger time, hence the same check as for the point
  // light.
  if (!PositiveFinite(F(d, kLinger))) return;
  m_fLingerTime = F(d, kLinger);
  m_bConstructed = 1;
}

float CGeneratorRadialBlur::GetRadius() const { return m_pEntry ? F(m_pEntry, blurdef::kSizeScale) : 0.0f; }

void CGeneratorRadialBlur::PrepareDraw() {
  using namespace blurdef;
  auto* r = static_cast<SRadialBlurRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const float L = m_fLingerTime;
  Put3(r->afPosition, GetPosition());
  r->afPosition[3] = CurveAt(d, kSize, m_fElapsed, L) * F(d, kSizeScale);
  AnimationValues(d, kAnimation, m_fElapsed, r->afAnimation);
  r->fTile = StillTile(d, kTile, m_fTile);
  r->fRotation = m_fRotation;
  // The strength curve and its scale alone set how strong the blur is; m_fFade plays no part in
  // this record.
  r->fStrength = CurveAt(d, kStrength, m_fElapsed, L) * F(d, kStrengthScale);
}

void CGeneratorRadialBlur::Draw(void* pRecord) {
  const auto* r = static_cast<const SRadialBlurRecord*>(pRecord);
  if (!r || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("RadialBlur");
  VirtualGPU::ApplyStatePreset(43);
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(56, static_cast<int8_t>(d[5]) > 0 ? 2u : 0u);
  // Twelve floats from afPosition fill registers 32 to 34, so the fields behind it must keep their
  // order.
  VirtualGPU::SetVertexShaderConstants(32, 12, r->afPosition);
  DrawOneQuad(d);
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

void RegisterLightGenerators() {
  // One k serves all four registrations, so both functions are set anew before each call; a
  // skipped one would carry over from the kind before. Kind 10 has its own construct function
  // because a request may merge into an existing generator.
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorSearchLight>;
  k.pfnDraw = &CGeneratorSearchLight::Draw;
  RegisterGeneratorKind(14, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorPointLight>;
  k.pfnDraw = &CGeneratorPointLight::Draw;
  RegisterGeneratorKind(28, &k);
  k.pfnConstruct = &ConstructMapLightSprite;
  k.pfnDraw = &CGeneratorMapLightSprite::Draw;
  RegisterGeneratorKind(10, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorRadialBlur>;
  k.pfnDraw = &CGeneratorRadialBlur::Draw;
  RegisterGeneratorKind(21, &k);
}

}  // namespace Effector
