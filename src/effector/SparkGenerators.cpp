/*
 * Turns byte-addressed effect definitions into spark bursts, a spinning sphere, a scrolling strip
 * and gun rounds. A constructor checks the definition, and for sparks and rounds also takes
 * storage that Emit fills as time passes. PrepareDraw, directly or through Build, then freezes the
 * generator's state into a draw record, and a static Draw uploads that record as shader constants
 * and issues the draws. Draw never sees the generator, so whatever it needs must be in the record,
 * the definition the record points to or, for rounds, the shared record buffer. Spark bursts sit
 * in a ring that overwrites its oldest entry, while rounds fill their buffer once and then stop.
 */
#include "effector/SparkGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/GeneratorWorldHooks.h"
#include "effector/KindHelpers.h"
#include "effector/KindParts.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using namespace kindhelp;

constexpr float kDegrees = 0.017453293f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kGlobalSize = 1.0f;
// Index buffer 1 holds 10922 quads of six indices.
constexpr int32_t kMaxQuads = 10922;

const void* OwnerOf(const CNode* pNode) { return pNode ? pNode->GetOwner() : nullptr; }

// Rows a, b, c stored as their x components, then y, then z.
void StoreRows(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c, float* p) {
  const zylib::Vector4* r[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    p[i] = r[i]->x;
    p[3 + i] = r[i]->y;
    p[6 + i] = r[i]->z;
  }
}

// The rotation turning (0, 1, 0) onto the unit direction as rows (row 1 becomes the direction);
// identity when the two are parallel.
void UpToDirectionRows(const zylib::Vector4& d, zylib::Vector4* r0, zylib::Vector4* r1, zylib::Vector4* r2) {
  // R = I + K + K^2 / (1 + c) with K the cross matrix of up x d = (dz, 0, -dx) and c = dy.
  const float vx = d.z, vz = -d.x, c = d.y;
  // A direction straight down gives c = -1, and 1 + c = 0 would divide by zero below, so it takes
  // the identity as well. The negated test also catches a NaN in c.
  if ((vx == 0.0f && vz == 0.0f) || !(1.0f + c > 0.0f)) {
    *r0 = {1, 0, 0, 0};
    *r1 = {0, 1, 0, 0};
    *r2 = {0, 0, 1, 0};
    return;
  }
  // For d = (1, 0, 0): vx = 0, vz = -1, c = 0 and k = 1, so K holds 1 at [0][1] and -1 at [1][0].
  // R becomes {0,1,0}, {-1,0,0}, {0,0,1}, and its second column, returned as r1, is (1, 0, 0), the
  // direction itself.
  const float K[3][3] = {{0.0f, -vz, 0.0f}, {vz, 0.0f, -vx}, {0.0f, vx, 0.0f}};
  const float k = 1.0f / (1.0f + c);
  float R[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float kk = 0.0f;
      for (int m = 0; m < 3; ++m) kk += K[i][m] * K[m][j];
      R[i][j] = (i == j ? 1.0f : 0.0f) + K[i][j] + kk * k;
    }
  // Rows of the row-vector form are the columns of R.
  *r0 = {R[0][0], R[1][0], R[2][0], 0.0f};
  *r1 = {R[0][1], R[1][1], R[2][1], 0.0f};
  *r2 = {R[0][2], R[1][2], R[2][2], 0.0f};
}

}  // namespace

// --- sparks ---

CGeneratorSpark::CGeneratorSpark(const SGeneratorRequest& r)
    : CGenerator(r), m_vContact{0, 1, 0, 0}, m_vLaunch{0, 1, 0, 0} {
  using namespace sparkdef;
  m_nDrawDataMode = 3;
  m_nEmissionMode = 1;
  // The flag stays 0 through every early return and is set only at the end, so a bad definition or
  // a failed allocation leaves the generator marked as not constructed.
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fInterval = F(d, kInterval), fDuration = F(d, kDuration), fLife = F(d, kLifetime);
  // The interval is a divisor below and must be positive. A duration of zero is accepted and still
  // gets one burst slot.
  if (!PositiveFinite(fInterval) || !PositiveFinite(fLife) || !std::isfinite(fDuration) || fDuration < 0.0f) return;
  m_fEmitInterval = fInterval;
  m_fEmitDuration = fDuration;
  m_fLingerTime = fLife;
  // No more bursts can be alive than fit in the shorter of the emission time and one lifetime.
  // With duration 2, life 0.5 and interval 0.25 that is 0.5 / 0.25 = 2, plus one, so 3 slots.
  // Clamping to kMaxBursts - 1 before adding one keeps the total within kMaxBursts.
  const float fShorter = fDuration < fLife ? fDuration : fLife;
  m_nCapacity = ClampedCount(fShorter / fInterval, kMaxBursts - 1) + 1;
  CHeap* pHeap = CLibrary::GetHeap();
  m_pHeapBlock = pHeap ? pHeap->Alloc(m_nCapacity * static_cast<int32_t>(sizeof(SSparkBurst))) : nullptr;
  if (!m_pHeapBlock) return;
  m_nMode = I(d, kMode);
  // The launch direction is asked for once, here, and kept for the generator's life. If the hook
  // is unset or has no answer, m_vLaunch keeps its initial (0, 1, 0).
  if (m_nMode == 3 && OwnerKindOf(r.pNode) == kObjectKindWeapon) {
    const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
    zylib::Vector4 v{};
    if (h.pfnLaunchDirection && h.pfnLaunchDirection(OwnerOf(r.pNode), &v)) m_vLaunch = v;
  }
  // Mode 3 has its direction at once. Mode 2 may not have one yet, which is no failure: Update
  // asks again on each call. The other modes need no contact and count as ready.
  m_bContactReady = (m_nMode == 2 || m_nMode == 3) ? (TakeContact() ? 1 : 0) : 1;
  m_bConstructed = 1;
}

float CGeneratorSpark::GetRadius() const {
  using namespace sparkdef;
  const uint8_t* d = m_pEntry;
  return d ? F(d, kSizeA) + F(d, kSpinScale) + F(d, kSizeB) + F(d, kLifetime) * F(d, kSpread) : 0.0f;
}

// Mode 3 hands back the stored launch direction; other modes use the node's point direction,
// reversed and scaled to unit length. On failure m_vContact is left untouched, so the last good
// direction stays in use.
bool CGeneratorSpark::TakeContact() {
  if (m_nMode == 3) {
    m_vContact = m_vLaunch;
    return true;
  }
  zylib::Vector4 v{};
  if (!m_pNode || !m_pNode->GetPointDirection(&v, 1.0f)) return false;
  const float n = v.Length3();
  // A zero, NaN or infinite length is refused before the division, since UpToDirectionRows relies
  // on a unit vector.
  if (!(n > 0.0f) || !std::isfinite(n)) return false;
  m_vContact = {-v.x / n, -v.y / n, -v.z / n, 0.0f};
  return true;
}

// Writes one burst into the slot at m_nBursts and then moves the index on. Position, time, random
// value and rotation are all fixed here, but modes 2 and 3 have their rotation replaced later by
// Update.
void CGeneratorSpark::Emit(float) {
  auto* pBursts = static_cast<SSparkBurst*>(GetHeapData());
  if (!pBursts || m_nCapacity <= 0) return;
  SSparkBurst& b = pBursts[m_nBursts];
  b.fBirthTime = m_fElapsed;
  const zylib::Vector4 p = GetPosition();
  b.afBirth[0] = p.x;
  b.afBirth[1] = p.y;
  b.afBirth[2] = p.z;
  b.fRandom = EffectRandom::Get().Next() * 1000.0f;
  if (m_nMode == 1) {
    // Camera-facing: the camera's rows turned a quarter about the view axis.
    const zylib::Matrix44& c = GetCurrentNodeView().mtxCamera;
    const zylib::Vector4 right = c.row[0], up = c.row[1];
    // With right = (1, 0, 0) and up = (0, 1, 0) the stored rows are (0, 1, 0), (-1, 0, 0) and the
    // unchanged view axis.
    StoreRows(up, {-right.x, -right.y, -right.z, 0.0f}, c.row[2], b.afRows);
  } else if (m_nMode == 2 || m_nMode == 3) {
    // The identity only holds the place until Update has a contact direction and rewrites the rows
    // of all live bursts.
    StoreRows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, b.afRows);
  } else {
    const EffectRandom& rnd = EffectRandom::Get();
    StoreRows(rnd.GetBasis(0), rnd.GetBasis(1), rnd.GetBasis(2), b.afRows);
  }
  // With capacity 3, the third burst sets the index back to 0 and marks the ring as wrapped, so
  // LiveCount stays at 3. The fourth burst then replaces slot 0, the oldest one.
  if (++m_nBursts >= m_nCapacity) {
    m_nBursts = 0;
    m_bWrapped = 1;
  }
}

// In modes 2 and 3 all live bursts share one rotation, recomputed on each call, so older bursts
// turn along with the contact direction. The base update runs first, so the state test and the
// live count below see its results.
void CGeneratorSpark::Update(float dt) {
  CGenerator::Update(dt);
  if (m_nMode != 2 && m_nMode != 3) return;
  if (m_eState != kRunning && m_eState != kStopping) return;
  // The ready flag is only ever raised here. When a later TakeContact fails, the bursts go on
  // using the previous direction.
  if (TakeContact()) m_bContactReady = 1;
  auto* pBursts = static_cast<SSparkBurst*>(GetHeapData());
  if (!m_bContactReady || !pBursts) return;
  zylib::Vector4 r0, r1, r2;
  UpToDirectionRows(m_vContact, &r0, &r1, &r2);
  for (int32_t i = 0; i < LiveCount(); ++i) StoreRows(r0, r1, r2, pBursts[i].afRows);
}

// Writes the head and then one 48-float block per live burst straight after it. GetDrawRecordSize
// sizes the record from LiveCount as well, so no burst may be added between sizing the record and
// filling it.
void CGeneratorSpark::Build(CGenerator* pGenerator, void* pBurstData, void* pRecord, void*) {
  using namespace sparkdef;
  auto* g = static_cast<CGeneratorSpark*>(pGenerator);
  auto* pHead = static_cast<SSparkHead*>(pRecord);
  const auto* pBursts = static_cast<const SSparkBurst*>(pBurstData);
  if (!g || !pHead || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  const int32_t n = pBursts ? g->LiveCount() : 0;
  auto* pBlocks = reinterpret_cast<float*>(static_cast<uint8_t*>(pRecord) + kSparkHeadBytes);
  pHead->pEntry = d;
  pHead->nBursts = n;
  // This points into the record itself, so the record must stay at the same address until Draw has
  // read it.
  pHead->pBlocks = pBlocks;
  const float L = g->m_fLingerTime;
  const zylib::Vector4 now = g->GetPosition();
  const zylib::Vector4 up = g->m_pNode ? g->m_pNode->GetUp() : zylib::Vector4{0, 1, 0, 0};
  const STextureAnimation a = ReadTextureAnimation(d + kAnimationA), b = ReadTextureAnimation(d + kAnimationB);
  const bool bSecond = I(d, kSecondBlock) > 0;
  for (int32_t i = 0; i < n; ++i) {
    const SSparkBurst& s = pBursts[i];
    float* v = pBlocks + kSparkBlockFloats * i;
    // Floats 0 to 3 of a block are left unset, and Draw uploads from float 4 onwards. Clearing the
    // rest gives zeros to the slots not written below, such as v[20] to v[23] when there is no
    // second animation.
    std::memset(v + 4, 0, (kSparkBlockFloats - 4) * sizeof(float));
    const float age = g->m_fElapsed - s.fBirthTime;
    ColourLerp(d, kColourFrom, kColourTo, Share(age, L), v + 4);
    v[7] = CurveAt(d, kAlpha, age, L) * g->m_fFade * BlendAlphaFactor(d);
    // Mode 0 leaves each burst where it was born; in the other modes all bursts follow the
    // generator's current position.
    const bool bBirth = g->m_nMode == 0;
    v[8] = bBirth ? s.afBirth[0] : now.x;
    v[9] = bBirth ? s.afBirth[1] : now.y;
    v[10] = bBirth ? s.afBirth[2] : now.z;
    v[11] = static_cast<float>(I(d, kQuads));
    v[12] = F(d, kAngle) * kDegrees;
    v[13] = s.fRandom;
    v[14] = CurveAt(d, kSpinCurve, age, L) * F(d, kSpinScale);
    v[15] = F(d, kWordD);
    AtlasFrameIndices(a, age, v + 16);
    if (bSecond) AtlasFrameIndices(b, age, v + 20);
    v[24] = F(d, kWordF);
    v[25] = age;
    v[26] = F(d, kScale) * kGlobalSize;
    v[27] = F(d, kAngleB) * kDegrees;
    const float c = CurveAt(d, kSizeCurve, age, L);
    v[28] = BlendWeight(d + kSpinCurve);
    v[29] = F(d, kSizeA) * c;
    v[30] = F(d, kSizeB) * c;
    v[31] = F(d, kSpread) * 0.001f;
    v[32] = -up.x;
    v[33] = -up.y;
    v[34] = -up.z;
    v[35] = CurveAt(d, kUpCurve, age, L);
    // The nine rotation values are split: the first sits alone in v[36], with v[37] to v[39] zero,
    // and the other eight fill v[40] to v[47]. The shader constants depend on this layout.
    v[36] = s.afRows[0];
    std::memcpy(v + 40, s.afRows + 1, 8 * sizeof(float));
  }
}

void CGeneratorSpark::Draw(void* pRecord) {
  using namespace sparkdef;
  const auto* h = static_cast<const SSparkHead*>(pRecord);
  if (!h || !h->pEntry || !h->pBlocks || h->nBursts <= 0) return;
  const uint8_t* d = h->pEntry;
  const bool bParticles = I(d, kStyle) != 0;
  const bool bOriented = I(d, kMode) != 0;
  const bool bSecond = I(d, kSecondBlock) > 0;
  // The definition's counts are clamped before use, so a large quad count cannot read past the end
  // of the shared index buffer.
  const int32_t nQuads = ClampedInt(I(d, kQuads), kMaxQuads);
  const int32_t nInstances = ClampedInt(I(d, kParticles), 1 << 20);
  VirtualGPU::BeginEvent("Spark");
  const int32_t nDeclaration = bParticles ? 31 : 30;
  UseDeclaration(nDeclaration);
  float afRects[4][4];
  kindparts::AtlasRectsOfTwo(d, kAnimationA, kAnimationB, afRects);
  for (int32_t i = 0; i < h->nBursts; ++i) {
    const float* v = h->pBlocks + kSparkBlockFloats * i;
    // Bursts that have faded out are skipped, and written this way the test drops a NaN alpha too.
    if (!(v[7] > 0.0f)) continue;
    // The count is in floats, four to a register: v[4] to v[31] fill registers 31 to 37, and v[32]
    // to v[47] fill 38 to 41. Changing the block layout in Build shifts what the shaders read.
    VirtualGPU::SetVertexShaderConstants(31, 7 * 4, v + 4);
    VirtualGPU::SetVertexShaderConstants(38, 4 * 4, v + 32);
    VirtualGPU::SetVertexShaderConstants(42, 8, afRects[0]);
    if (bParticles) {
      // The shader pair follows from three choices. Style 1 with one animation and mode 0 gives 21
      // - 2 = 19, the pair 19 and 18; style 2 with two animations and a non-zero mode gives 25 + 9
      // = 34, the pair 34 and 33.
      uint32_t f = (bSecond ? 25u : 21u) - (I(d, kStyle) == 2 ? 0u : 2u);
      if (bOriented) f += 9;
      VirtualGPU::SetShaderVariant(ShaderOfPair(d, f, f - 1), DrawVariantBits(d, kAnimationA));
      if (bSecond) {
        VirtualGPU::SetVertexShaderConstants(44, 8, afRects[2]);
        SetAtlasShaderParams(ReadTextureAnimation(d + kAnimationB), 46);
      }
      BindStaticGeometry(0, 0);
      SetDeclarationInstancing(nDeclaration, 0, static_cast<uint32_t>(nInstances) * 4);
      DrawIndexedEffect(d, 1, 3, nQuads * 6);
    } else {
      // Style 0 uses different geometry with two indices per counted quad instead of six, and does
      // not upload the second animation's constants.
      VirtualGPU::SetShaderVariant(bOriented ? 26 : 17, DrawVariantBits(d, kAnimationA));
      BindStaticGeometry(4, 0);
      DrawIndexedEffect(d, 2, 2, nQuads * 2);
    }
  }
  EndDeclaration(nDeclaration);
  VirtualGPU::EndEvent();
}

// --- sphere ---

CGeneratorSphere::CGeneratorSphere(const SGeneratorRequest& r) : CGenerator(r) {
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_fLingerTime = F(d, 128);
  if (!PositiveFinite(m_fLingerTime)) return;
  TilesWithTurns(d, m_afTiles);
  // A random start angle keeps spheres that begin together from turning in step.
  m_fStartAngle = kTwoPi * EffectRandom::Get().Next();
  m_bConstructed = 1;
}

float CGeneratorSphere::GetRadius() const { return m_pEntry ? F(m_pEntry, 132) : 0.0f; }

// Fills the record from the current elapsed time alone, with no emission involved. The entry
// pointer is written last and is what Draw tests before using the rest.
void CGeneratorSphere::PrepareDraw() {
  auto* r = static_cast<SSphereRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  std::memset(r, 0, sizeof *r);
  const float t = m_fElapsed, L = m_fLingerTime;
  FadedColour(d, t, L, m_fFade, r->afColour);
  const zylib::Vector4 p = GetPosition();
  r->afPosition[0] = p.x;
  r->afPosition[1] = p.y;
  r->afPosition[2] = p.z;
  // The curve scales the definition's size over the lifetime, while GetRadius reports that size
  // unscaled.
  r->afPosition[3] = CurveAt(d, 96, t, L) * F(d, 132);
  // The spin speed is in degrees per second: 90 after 2 seconds gives 180 degrees, or about 3.14
  // radians, on top of the start angle.
  r->afSpin[0] = F(d, 136) * kDegrees * t + m_fStartAngle;
  r->afSpin[1] = F(d, 12);
  std::memcpy(r->afTiles, m_afTiles, sizeof r->afTiles);
  AnimationVector(d, 32, t, r->afAnimation);
  r->pEntry = d;
}

void CGeneratorSphere::Draw(void* pRecord) {
  const auto* r = static_cast<const SSphereRecord*>(pRecord);
  // Nothing is drawn once the size or the alpha has reached zero; a NaN in either is rejected as
  // well.
  if (!r || !r->pEntry || !(r->afPosition[3] > 0.0f) || !(r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("Sphere");
  ApplyBlendPreset(d);
  UseDeclaration(22);
  VirtualGPU::SetShaderVariant(66, DrawVariantBits(d, 32));
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afPosition);
  VirtualGPU::SetVertexShaderConstants(35, 4, r->afSpin);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afTiles);
  VirtualGPU::SetVertexShaderConstants(38, 4, r->afAnimation);
  SetAtlasRectConstant(d, 39);
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
  VirtualGPU::SetCullMode(0);
  // The band: 13 rings of 16 quads.
  BindStaticGeometry(8, 0);
  // 13 x 16 = 208 quads, at six indices each, make 1248 indices.
  DrawIndexedEffect(d, 1, 3, 208 * 6);
  EndDeclaration(22);
  VirtualGPU::EndEvent();
}

// --- track ---

CGeneratorTrack::CGeneratorTrack(const SGeneratorRequest& r) : CGenerator(r) {
  m_nEmissionMode = 2;
  const uint8_t* d = r.pDefinition;
  if (!d) {
    // A missing definition is the only thing refused here; this kind takes no storage that could
    // fail.
    m_bConstructed = 0;
    return;
  }
  m_afTiles[0] = Tile(d, 48);
  m_afTiles[1] = Tile(d, 50);
  m_afTiles[2] = Tile(d, 72);
  m_afTiles[3] = Tile(d, 74);
}

float CGeneratorTrack::GetRadius() const {
  return m_pEntry ? F(m_pEntry, 80) + F(m_pEntry, 84) + F(m_pEntry, 88) + F(m_pEntry, 92) : 0.0f;
}

void CGeneratorTrack::PrepareDraw() {
  auto* r = static_cast<STrackRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  std::memset(r, 0, sizeof *r);
  const float t = m_fElapsed;
  const float fPage = GetAtlasPageSize(d);
  // Handles one texture block; it runs for the blocks at 32 and 56, which share the scroll speed
  // at 96. Only the first of the two frame rectangles is kept.
  auto block = [&](uint32_t at, float* pRect, float* pFrames) {
    const STextureAnimation a = ReadTextureAnimation(d + at);
    float afSecond[4];
    AtlasFrameRects(a, d[1], t, pRect, afSecond);
    AtlasFrameIndices(a, t, pFrames);
    // The strip scrolls along v by its speed, wrapped by the image height.
    const float h = static_cast<float>(a.height) / fPage;
    // With speed 64, page size 1024, image height 256 and t = 5, the offset is 320 / 1024 =
    // 0.3125. Wrapped by 256 / 1024 = 0.25 it becomes 0.0625. A negative speed gives a negative
    // remainder, because fmod keeps the sign.
    float s = F(d, 96) * t / fPage;
    // A zero height would make fmod return NaN, so wrapping is skipped then. The next line drops
    // an offset that is not finite.
    if (h > 0.0f && std::isfinite(s)) s = std::fmod(s, h);
    pRect[1] += std::isfinite(s) ? s : 0.0f;
  };
  block(32, r->afRectA, r->afFramesA);
  block(56, r->afRectB, r->afFramesB);
  std::memcpy(r->afTiles, m_afTiles, sizeof r->afTiles);
  r->afColour[0] = r->afColour[1] = r->afColour[2] = 1.0f;
  r->afColour[3] = m_fFade;
  const zylib::Vector4 p = GetPosition();
  r->afPosition[0] = p.x;
  r->afPosition[1] = p.y;
  r->afPosition[2] = p.z;
  r->afPosition[3] = 1.0f;
  r->pEntry = d;
}

void CGeneratorTrack::Draw(void* pRecord) {
  const auto* r = static_cast<const STrackRecord*>(pRecord);
  if (!r || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("Track");
  ApplyBlendPreset(d);
  UseDeclaration(15);
  VirtualGPU::SetShaderVariant(47, DrawVariantBits(d, 32));
  VirtualGPU::ApplyStatePreset(23);
  // This one call uploads 20 floats starting at afRectA, which covers afRectA, afFramesA, afRectB,
  // afFramesB and afTiles in registers 32 to 36. Those five arrays must stay adjacent and in this
  // order in STrackRecord.
  VirtualGPU::SetVertexShaderConstants(32, 20, r->afRectA);
  const float afSizes[4] = {F(d, 80), F(d, 84), F(d, 88), F(d, 92)};
  VirtualGPU::SetVertexShaderConstants(37, 4, afSizes);
  VirtualGPU::SetVertexShaderConstants(38, 4, r->afColour);
  VirtualGPU::SetVertexShaderConstants(39, 4, r->afPosition);
  const float afBytes[4] = {static_cast<float>(d[52]), static_cast<float>(d[53]), static_cast<float>(d[76]),
                            static_cast<float>(d[77])};
  VirtualGPU::SetVertexShaderConstants(41, 4, afBytes);
  BindStaticGeometry(0, 0);
  BindStaticGeometry(5, 0);
  DrawIndexedEffect(d, 1, 3, 84);
  VirtualGPU::ApplyStatePreset(24);
  EndDeclaration(15);
  VirtualGPU::EndEvent();
}

// --- lively bullets ---

CGeneratorLivelyBullet::CGeneratorLivelyBullet(const SGeneratorRequest& r) : CGenerator(r) {
  m_nDrawDataMode = 4;
  m_nEmissionMode = 2;
  m_bConstructed = 0;
  if (!r.pDefinition) return;
  SGunTable table;
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  // The gun's own table is used only for a weapon owner whose hook answers. In any other case the
  // table is reset to its defaults, which also discards whatever a failed hook may have written,
  // and m_bGun stays 0.
  if (OwnerKindOf(r.pNode) == kObjectKindWeapon && h.pfnGunTable && h.pfnGunTable(OwnerOf(r.pNode), &table))
    m_bGun = h.pfnGunShot ? 1 : 0;
  else
    table = SGunTable{};
  if (!PositiveFinite(table.fInterval) || table.nCount < 1) return;
  m_fEmitInterval = table.fInterval;
  m_nKindValue = table.nKindValue;
  m_nCount = ClampedInt(table.nCount, kMaxBullets);
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // Each round takes two consecutive records of four floats: position and birth time, then
  // direction. Hence twice the count here and the 2 * m_nNext index in Emit.
  m_pRecordA = pBuffer ? pBuffer->Alloc(2 * m_nCount) : nullptr;
  if (!m_pRecordA) return;
  m_bConstructed = 1;
}

// Appends one round and never reuses a slot: once the limit is reached, further calls return
// without writing.
void CGeneratorLivelyBullet::Emit(float x) {
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  if (!pBuffer || !m_pRecordA || m_nNext >= m_nCount - 1) return;
  auto* a = static_cast<float*>(pBuffer->GetElement(m_pRecordA->nOffset + 2 * m_nNext));
  // The round is dated back by its age within the step: at elapsed time 1.0 with an age of 0.02 it
  // is stored as born at 0.98.
  const float t = m_fElapsed - x;
  if (m_bGun) {
    SGunShot s;
    GetGeneratorWorldHooks().pfnGunShot(OwnerOf(m_pNode), m_nNext, &s);
    const float av[8] = {s.position.x, s.position.y, s.position.z, t, s.direction.x, s.direction.y, s.direction.z, 0.0f};
    std::memcpy(a, av, sizeof av);
    // One life value serves all rounds, so the latest shot's life replaces the earlier one. The
    // linger time takes the same value, or zero when it is not finite.
    m_fBulletLife = s.fLife;
    m_fLingerTime = std::isfinite(s.fLife) ? s.fLife : 0.0f;
  } else {
    // Without a gun, all rounds get the same fixed vectors and differ only in their birth time.
    const float av[8] = {10316.0f, 2000.0f, 4196.0f, t, 1000.0f, 1000.0f, -1000.0f, 0.0f};
    std::memcpy(a, av, sizeof av);
  }
  ++m_nNext;
}

void CGeneratorLivelyBullet::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  auto* g = static_cast<CGeneratorLivelyBullet*>(pGenerator);
  auto* r = static_cast<SLivelyBulletRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->afTime[0] = g->m_fElapsed;
  r->afTime[1] = g->m_fBulletLife;
  r->afTime[2] = static_cast<float>(g->m_nKindValue);
  r->afWords[0] = F(d, 64);
  r->afWords[1] = static_cast<float>(I(d, 68));
  AtlasFrameRects(ReadTextureAnimation(d + 32), d[1], g->m_fElapsed, r->afRectsA, r->afRectsA + 4);
  AtlasFrameRects(ReadTextureAnimation(d + 72), d[1], g->m_fElapsed, r->afRectsB, r->afRectsB + 4);
  r->pEntry = d;
  // The rounds are not copied into the draw record. Draw binds the shared buffer through this
  // pointer, so the allocation must outlive the draw; nBullets limits it to the rounds written so
  // far.
  r->pBullets = g->m_pRecordA;
  r->nBullets = g->m_nNext;
}

void CGeneratorLivelyBullet::Draw(void* pRecord) {
  const auto* r = static_cast<const SLivelyBulletRecord*>(pRecord);
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  if (!r || !r->pEntry || !r->pBullets || r->nBullets <= 0 || !pBuffer) return;
  const uint8_t* d = r->pEntry;
  const uint32_t n = static_cast<uint32_t>(r->nBullets);
  VirtualGPU::BeginEvent("LivelyBullet");
  const float afColour[4] = {ByteToUnit(d[56]), ByteToUnit(d[57]), ByteToUnit(d[58]),
                             ByteToUnit(d[60]) * BlendAlphaFactor(d)};
  VirtualGPU::SetVertexShaderConstants(32, 4, afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afTime);
  VirtualGPU::SetVertexShaderConstants(34, 4, r->afWords);
  VirtualGPU::SetVertexShaderConstants(35, 8, r->afRectsA);
  const float afColours[20] = {ByteToUnit(d[96]),  ByteToUnit(d[97]),  ByteToUnit(d[98]),  0.0f,
                               ByteToUnit(d[100]), ByteToUnit(d[101]), ByteToUnit(d[102]), 0.0f,
                               ByteToUnit(d[120]), ByteToUnit(d[121]), ByteToUnit(d[122]), ByteToUnit(d[128]),
                               ByteToUnit(d[124]), ByteToUnit(d[125]), ByteToUnit(d[126]), 0.0f,
                               F(d, 104),          F(d, 116),          F(d, 112),          0.0f};
  VirtualGPU::SetVertexShaderConstants(37, 20, afColours);
  // This optional pass runs before the rounds and is skipped when the float at 108 is not
  // positive. It has its own declaration, which is ended before the next one begins.
  if (F(d, 108) > 0.0f) {
    UseDeclaration(7);
    VirtualGPU::SetShaderVariant(40, d[2] == 0 ? 1 : 0);
    VirtualGPU::ApplyStatePreset(18);
    BindStaticGeometry(2, 0);
    BindStaticGeometry(4, 0);
    // Both streams step 32 bytes, one whole round. Stream 4 starts at the first record (position
    // and time) and stream 5 at the second (direction).
    pBuffer->BindStream(4, r->pBullets, 0, 32);
    pBuffer->BindStream(5, r->pBullets, 1, 32);
    const int64_t nVertices = int64_t{ClampedInt(I(d, 116), 4096)} * n * 2;
    // The vertex count is capped at 1 << 20: 4096 x 300 rounds x 2 = 2457600 would be drawn as
    // 1048576.
    DrawEffectVertices(d, 2, 0, static_cast<int32_t>(nVertices < (1 << 20) ? nVertices : (1 << 20)));
    EndDeclaration(7);
  }
  UseDeclaration(6);
  ApplyBlendPreset(d);
  VirtualGPU::SetShaderVariant(38, DrawVariantBits(d, 32));
  BindStaticGeometry(0, 0);
  pBuffer->BindStream(4, r->pBullets, 0, 32);
  pBuffer->BindStream(5, r->pBullets, 1, 32);
  SetDeclarationInstancing(6, 0, n * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  // A second pass over the same rounds uses the other texture block. Only registers 35 and 36 are
  // replaced; the remaining constants and the bound streams carry over from the first pass.
  VirtualGPU::SetShaderVariant(39, DrawVariantBits(d, 72));
  VirtualGPU::SetVertexShaderConstants(35, 8, r->afRectsB);
  SetDeclarationInstancing(6, 0, n * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(6);
  VirtualGPU::EndEvent();
}

void RegisterSparkGenerators() {
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorSpark>;
  k.pfnBuild = &CGeneratorSpark::Build;
  k.pfnDraw = &CGeneratorSpark::Draw;
  RegisterGeneratorKind(7, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLivelyBullet>;
  k.pfnBuild = &CGeneratorLivelyBullet::Build;
  k.pfnDraw = &CGeneratorLivelyBullet::Draw;
  RegisterGeneratorKind(12, &k);
  // The same SGeneratorKind is reused for each registration. Sphere and track have no Build, so
  // the pointer must be cleared here, or they would be registered with the bullet's Build, which
  // casts the generator to the wrong class.
  k.pfnBuild = nullptr;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorSphere>;
  k.pfnDraw = &CGeneratorSphere::Draw;
  RegisterGeneratorKind(26, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorTrack>;
  k.pfnDraw = &CGeneratorTrack::Draw;
  RegisterGeneratorKind(17, &k);
}

}  // namespace Effector
