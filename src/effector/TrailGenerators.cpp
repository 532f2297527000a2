/*
 * Emits, ages and draws four trail effects: a long aircraft smoke trail, its short variant, an
 * engine flame and a line vapour. The constructors check the packed definition and set
 * m_bConstructed last, so a refused definition leaves it 0. Update then advances the state, a
 * static Build turns it into a draw record plus vertices, and a static Draw works from that record
 * alone, without the generator. The two smoke trails keep their particles in a ring on the library
 * heap and filter them by age in Build; the flame keeps no particles, and the vapour writes its
 * points straight into the shared record buffer. The line vapour needs FillDrawRecord between
 * Build and Draw, because it uses the point count Build stored and may clear it. Kind 27 covers
 * both smoke trails, so construct, build and draw must make the same choice between them.
 */
#include "effector/TrailGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectCurves.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/KindParts.h"
#include "effector/MissileSmokePalette.h"
#include "effector/TrailSegments.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using namespace traildef;

// A ring larger than the effect arena could ever hold is refused before it becomes an integer.
constexpr float kMaxRingEntries = 65536.0f;
constexpr int32_t kDeclaration = 23;
constexpr int32_t kRandomTable = EffectRandom::kTableSize;

float F(const uint8_t* d, uint32_t at) { return ReadF32(d + at); }
// Returns a view into the definition block, not a copy, so the curve is valid only as long as the
// definition is.
const SKeyCurve& Curve(const uint8_t* d, uint32_t at) { return *reinterpret_cast<const SKeyCurve*>(d + at); }

zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The trail time: the lifetime, or the emission duration of a timed trail when shorter.
float TrailTime(const uint8_t* d) {
  // Lifetime 4 with a timed duration of 2.5 gives 2.5; untimed, or with a duration of 6, it gives
  // 4. A zero or negative duration also counts as shorter and is returned as it is, which is why
  // the constructor tests the result again.
  const float fLife = F(d, kLifetime);
  if (ReadI32(d + kTimed) > 0 && F(d, kDuration) < fLife) return F(d, kDuration);
  return fLife;
}

}  // namespace

CGeneratorAircraftSmoke::CGeneratorAircraftSmoke(const SGeneratorRequest& r)
    : CGenerator(r), m_vLastTrail{0, 0, 0, 1}, m_vLastEmit{0, 0, 0, 1}, m_vMove{0, 0, 0, 0} {
  m_nDrawDataMode = 2;
  m_nPalette = r.nSkillLevel;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fLife = F(d, kLifetime);
  const float fSpacing = F(d, kSpacing);
  const float fTime = TrailTime(d);
  if (!PositiveFinite(fLife) || !PositiveFinite(fSpacing) || !PositiveFinite(fTime)) return;
  // The divisor is the same spacing * 5 that Update uses as the distance between two puffs. A time
  // of 2 and a spacing of 1 give 400 / 5 = 80 slots.
  float fCount = fTime * 200.0f / (fSpacing * 5.0f);
  // Written as a negated comparison so that NaN is refused along with infinity and large counts,
  // before the cast to int32_t, which is undefined for values that do not fit. A count below 1
  // truncates to 0 and is refused further down.
  if (!(fCount < kMaxRingEntries)) return;
  m_nCapacity = static_cast<int32_t>(fCount);
  CHeap* pHeap = CLibrary::GetHeap();
  if (m_nCapacity <= 0 || !pHeap) return;
  m_pHeapBlock = pHeap->Alloc(m_nCapacity * static_cast<int32_t>(sizeof(SSmokeParticle)));
  if (!m_pHeapBlock) return;
  // The ring block is already allocated here, so this refusal has to go through Release(), whereas
  // the earlier ones can simply return.
  if (!kindparts::SetEmissionTiming(this, ReadI32(d + kTimed) > 0, F(d, kDuration))) {
    Release();
    return;
  }
  // Both anchors start at the present position; left at the origin, the first Update would see the
  // whole distance from there as movement and fill it with puffs.
  m_vLastTrail = m_vLastEmit = GetPosition();
  // The same lifetime is the age at which Build drops a puff, so a puff emitted at the very end
  // has time to run its full course.
  m_fLingerTime = fLife;
  m_bConstructed = 1;
}

// Length of a completely filled ring laid out in a straight line, plus the size scale: 80 slots at
// spacing 1 give 400 plus the size. It depends on the capacity, not on how much smoke exists at
// the moment.
float CGeneratorAircraftSmoke::GetRadius() const {
  if (!m_pEntry) return 0.0f;
  return static_cast<float>(m_nCapacity) * 5.0f * F(m_pEntry, kSpacing) + F(m_pEntry, kSizeScale);
}

// m_nParticleBytes comes from the last Update that counted the live puffs. The cast to unsigned
// turns a negative size into a huge one, which the limit then refuses.
bool CGeneratorAircraftSmoke::IsDrawable() {
  const uint32_t n = GetAllocatedCount();
  return n >= 1 && n < kDrawBufferLimit && m_pDrawRecord && m_pVertexData &&
         static_cast<uint32_t>(m_nParticleBytes) < kDrawBufferLimit;
}

// Counts slots that have been written, not puffs still visible: expired entries stay in the ring
// until overwritten, so callers must test the age themselves.
int32_t CGeneratorAircraftSmoke::LiveCount() const { return m_bFull ? m_nCapacity : m_nWrite; }

void CGeneratorAircraftSmoke::AddParticle(const zylib::Vector4& p, float fBirth) {
  auto* pRing = static_cast<SSmokeParticle*>(GetHeapData());
  if (!pRing || m_nWrite >= m_nCapacity) return;
  EffectRandom& random = EffectRandom::Get();
  // With a fixed seed each puff draws from its own seed, base plus serial, so its random values
  // depend on its number and not on what else used the generator in between. The push must be
  // matched by the pop below.
  if (m_bFixedSeed) random.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed) + m_nSerial));
  SSmokeParticle& e = pRing[m_nWrite];
  for (float& f : e.afRandom) f = random.Next();
  e.x = p.x;
  e.y = p.y;
  e.z = p.z;
  e.fBirth = fBirth;
  if (m_bFixedSeed) {
    random.PopSeed();
    ++m_nSerial;
  }
  kindparts::StepRing(m_nWrite, m_nCapacity, m_bFull);
}

// Puffs are placed by distance travelled, not by time. m_vMove is kept for Build, which takes the
// drawing order from it.
void CGeneratorAircraftSmoke::Update(float dt) {
  CGenerator::Update(dt);
  if (m_eState != kRunning || !m_pEntry) return;
  const zylib::Vector4 pos = GetPosition();
  m_vMove = Sub(pos, m_vLastTrail);
  float fDist = m_vMove.Length3();
  // The negated test also catches a NaN distance, which is then replaced by the limit like any
  // other jump.
  if (!(fDist <= kMaxJump)) {
    fDist = kMaxJump;
    // A demo pool entry that jumps is not filled with smoke.
    if (m_pNode && !m_pNode->HasElementMode() && OwnerKindOf(m_pNode) == kObjectKindDemoEntry) return;
  }
  const float fStep = F(m_pEntry, kSpacing) * 5.0f;
  const float fLife = F(m_pEntry, kLifetime);
  // Up to one step of movement emits nothing and leaves the anchors alone, so slow motion adds up
  // over several updates until a step is exceeded. The second test keeps a zero step out of the
  // division below.
  if (fDist > fStep && fStep > 0.0f) {
    zylib::Vector4 u = Sub(pos, m_vLastEmit);
    const float fLen = u.Length3();
    if (fLen > 0.0f) u = {u.x / fLen, u.y / fLen, u.z / fLen, 0.0f};
    // A spacing next to nothing asks for more steps than any ring holds: counted up to a bound.
    const double dSteps = static_cast<double>(fDist) / fStep;
    // Moving 23 units with a step of 5 gives 4 steps; the remaining 3 units count towards the next
    // update because the anchor stops at 20. The bound is applied before the cast so that the
    // value fits an int64_t.
    const int64_t nSteps = dSteps < 1e12 ? static_cast<int64_t>(dSteps) : int64_t{1'000'000'000'000};
    const double fSpan = static_cast<double>(m_fElapsed) - m_fLastEmitTime;
    // Steps emitted: up to the first whose share of the span exceeds the lifetime.
    int64_t nEmit = nSteps;
    if (fSpan > 0.0) {
      // Finds the stopping step without looping. With a lifetime of 2, 10 steps and a span of 4
      // this is floor(5) + 1 = 6: steps 0 to 5 are emitted, and step 6, whose share is 2.4, is
      // not.
      const double fLimit = std::floor(static_cast<double>(fLife) * static_cast<double>(nSteps) / fSpan) + 1.0;
      if (fLimit < static_cast<double>(nEmit)) nEmit = static_cast<int64_t>(fLimit);
    }
    // When emission stops early the anchor moves one step further than the last puff: 6 emitted
    // out of 10 advance it by 7. Without a cut it advances by exactly the steps taken.
    const int64_t nAdvance = nEmit < nSteps ? nEmit + 1 : nSteps;
    // Only the newest ring-full of them survives; the older ones only move the write index.
    int64_t i0 = 0;
    if (nEmit > m_nCapacity) {
      // Leaves the same ring as writing every puff would. With capacity 80, write index 10 and 200
      // puffs, 120 are skipped and the index goes to 130 % 80 = 50; the 80 writes that follow
      // bring it round to 50 again, which is also (10 + 200) % 80. Those writes touch every slot,
      // so marking the ring full exposes no unwritten entry.
      i0 = nEmit - m_nCapacity;
      m_nWrite = static_cast<int32_t>((m_nWrite + i0) % m_nCapacity);
      m_bFull = 1;
      // The skipped puffs still use up their serials, so the remaining ones get the seeds they
      // would have had in a full run. The remainder keeps the added amount within an int32_t.
      if (m_bFixedSeed) m_nSerial += static_cast<int32_t>(i0 % 0x40000000);
    }
    const zylib::Vector4 base = m_vLastEmit;
    for (int64_t i = i0; i < nEmit; ++i) {
      const float k = static_cast<float>(i + 1) * fStep;
      const zylib::Vector4 p{base.x + u.x * k, base.y + u.y * k, base.z + u.z * k, 1.0f};
      // Spreads the births over the time since the last emission, so a long frame does not produce
      // a clump of equal age: 4 steps over 0.2 seconds are born at 0, 0.05, 0.1 and 0.15 after it.
      const float fShare = static_cast<float>(static_cast<double>(i) / static_cast<double>(nSteps) * fSpan);
      AddParticle(p, m_fLastEmitTime + fShare);
    }
    const float k = static_cast<float>(nAdvance) * fStep;
    // The anchor is the end of the last step, not the present position, which carries the unused
    // remainder over. Both anchors are set together, so the distance measured from one and the
    // direction taken from the other belong to the same movement.
    m_vLastEmit = {base.x + u.x * k, base.y + u.y * k, base.z + u.z * k, 1.0f};
    m_vLastTrail = m_vLastEmit;
    m_fLastEmitTime = m_fElapsed;
  }
  const auto* pRing = static_cast<const SSmokeParticle*>(GetHeapData());
  int32_t nLive = 0;
  for (int32_t i = 0; pRing && i < LiveCount(); ++i) {
    // Recounts the puffs by age because they expire without being removed. Build divides the byte
    // size by kPointBytes again and uses the result as the upper limit of the points it writes.
    const float fAge = m_fElapsed - pRing[i].fBirth;
    if (fAge < fLife) ++nLive;
  }
  m_nParticleBytes = static_cast<int32_t>(kPointBytes) * nLive;
}

void CGeneratorAircraftSmoke::Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices) {
  auto* g = static_cast<CGeneratorAircraftSmoke*>(pGenerator);
  auto* r = static_cast<SAircraftSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  // Clearing the record first means that every early return below leaves bFilled at 0, and Draw
  // then does nothing.
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const auto* pRing = static_cast<const SSmokeParticle*>(pParticles);
  auto* pOut = static_cast<float*>(pVertices);
  if (!pRing || !pOut) return;
  const int32_t nMax = g->m_nParticleBytes / static_cast<int32_t>(kPointBytes);
  // Seen from behind the newest entries come first.
  zylib::Vector4 dir = g->m_vMove;
  dir.Normalize3();
  const bool bBackwards = dir.Dot3(GetCurrentNodeView().mtxCamera.row[2]) < 0.0f;
  const float fLife = F(d, kLifetime);
  float fFade = g->m_fFade * BlendAlphaFactor(d);
  // With a duration of 10 and a tail of 2 the fade starts after 8 seconds, is 0.5 at 9 and stays
  // at 0 past 10 through the clamp. The test against 0 protects the division.
  if (ReadI32(d + kTimed) > 0 && ReadI32(d + kTailFade) > 0 && F(d, kTailFadeTime) != 0.0f &&
      g->m_fElapsed > F(d, kDuration) - F(d, kTailFadeTime)) {
    float k = (F(d, kDuration) - g->m_fElapsed) / F(d, kTailFadeTime);
    ClampInPlace(&k, 0.0f, 1.0f);
    fFade *= k;
  }
  const int32_t n = g->LiveCount();
  // In a full ring the next slot to be overwritten holds the oldest puff; before the first wrap
  // the oldest is slot 0.
  const int32_t nStart = g->m_bFull ? g->m_nWrite : 0;
  auto ringIndex = [&](int32_t k) {
    // For a full ring of 5 with write index 2, the forward order is 2, 3, 4, 0, 1 and the backward
    // order 1, 0, 4, 3, 2. Adding n is needed because the remainder of a negative number is not
    // positive in C++. An empty ring never gets here, since both loops end at once when n is 0.
    return bBackwards ? ((g->m_nWrite - 1 - k) % n + n) % n : (nStart + k) % n;
  };
  const float fSize = F(d, kSizeScale);
  int32_t nPoints = 0;
  for (int32_t k = 0; k < n && nPoints < nMax; ++k) {
    const SSmokeParticle& e = pRing[ringIndex(k)];
    const float fAge = g->m_fElapsed - e.fBirth;
    // Ages below zero, NaN ages and expired puffs are all left out by the negated form. The second
    // pass below has to apply the same test.
    if (!(fAge >= 0.0f && fAge < fLife)) continue;
    float* p = pOut + 8 * nPoints++;
    p[0] = e.x;
    p[1] = e.y;
    p[2] = e.z;
    p[3] = fAge;
    p[4] = fFade * EvalKeyCurve(Curve(d, kAlphaCurve), fAge, fLife);
    p[5] = EvalKeyCurve(Curve(d, kSizeCurve), fAge, fLife) * fSize;
    p[6] = 0.0f;
    p[7] = 0.0f;
  }
  // The sub-points follow directly behind the points actually written, not behind the maximum, so
  // their address is known only after the first pass.
  float* pSub = pOut + 8 * nPoints;
  const EffectRandom& random = EffectRandom::Get();
  int32_t nSub = 0;
  // Walks the ring in the same order and with the same age test as the first pass, so the block
  // numbered nSub belongs to the point of that number. Changing one loop without the other would
  // pair points with foreign sub-points.
  for (int32_t k = 0; k < n && nSub < nPoints; ++k) {
    const int32_t idx = ringIndex(k);
    const float fAge = g->m_fElapsed - pRing[idx].fBirth;
    if (!(fAge >= 0.0f && fAge < fLife)) continue;
    for (int32_t s = 1; s <= kSubdivisions; ++s) {
      float* q = pSub + 4 * (kSubdivisions * nSub + s - 1);
      // Keyed by the ring slot and not by the position in the draw order, so a puff keeps its
      // offsets from frame to frame while others expire or the order is reversed. Slot 7 with s =
      // 2 reads table entries 14, 15 and 16.
      for (int32_t c = 0; c < 3; ++c) q[c] = random.GetTableValue((s * idx + c) % kRandomTable);
      // Runs from 0 in equal parts and stays below 1, as the last value is (kSubdivisions - 1) /
      // kSubdivisions.
      q[3] = static_cast<float>(s - 1) / static_cast<float>(kSubdivisions);
    }
    ++nSub;
  }
  AtlasFrameIndices(ReadTextureAnimation(d + kAnimation), g->m_fElapsed, r->afAnimation);
  r->nWord12 = ReadI32(d + kWord12);
  r->nWord144 = ReadI32(d + kWord144);
  r->nSubdivisions = kSubdivisions;
  r->nPalette = g->m_nPalette;
  // A segment needs more than its two end points here: 3 points give 1 segment and 10 give 8. With
  // fewer than 3 the record stays unfilled.
  if (nPoints > 2) {
    r->pPoints = pOut;
    r->pSubPoints = pSub;
    r->nSegments = nPoints - 2;
    r->nPoints = nPoints;
    r->bFilled = 1;
  }
}

// Checks the record before the event is opened, so BeginEvent and EndEvent stay paired on every
// path.
void CGeneratorAircraftSmoke::Draw(void* pRecord) {
  const auto* r = static_cast<const SAircraftSmokeRecord*>(pRecord);
  if (!r || !r->bFilled || !r->pPoints || !r->pSubPoints || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("AircraftSmoke");
  ApplyBlendPreset(d);
  UseDeclaration(kDeclaration);
  VirtualGPU::SetShaderVariant(ShaderOfPair(d, 67, 68), DrawVariantBits(d, kAnimation));
  kindparts::SetAtlasRectPair(d, kAnimation, 35);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afAnimation);
  const float afWords[4] = {static_cast<float>(r->nWord12), static_cast<float>(r->nWord144), 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(38, 4, afWords);
  // The fourth components are not alpha: the start colour carries the lifetime and the end colour
  // the number of subdivisions.
  float afStart[4] = {ColourByte(d[kStartColour]), ColourByte(d[kStartColour + 1]), ColourByte(d[kStartColour + 2]),
                      F(d, kLifetime)};
  float afEnd[4] = {ColourByte(d[kEndColour]), ColourByte(d[kEndColour + 1]), ColourByte(d[kEndColour + 2]),
                    static_cast<float>(r->nSubdivisions)};
  // A palette number picks the pair of the missile smoke palette instead.
  if (const CMissileSmokePalette::SEntry* p = r->nPalette > 0 ? CMissileSmokePalette::Get().Find(r->nPalette) : nullptr) {
    std::memcpy(afStart, p->afA, sizeof p->afA);
    std::memcpy(afEnd, p->afB, sizeof p->afB);
  }
  VirtualGPU::SetVertexShaderConstants(39, 4, afStart);
  VirtualGPU::SetVertexShaderConstants(40, 4, afEnd);
  SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 41);
  BindStaticGeometry(0, 0);
  if (CGeometryStream* s = CLibrary::GetGeometryStream()) {
    for (uint32_t k = 11; k <= 14; ++k) s->Bind(k, r->pPoints, 32);
    s->BindAt(15, r->pSubPoints, 0, 16);
  }
  // One group of 4 for each subdivision of a segment. Element 0 gets the total over all segments,
  // while elements 1 to 4 get the share of a single one.
  const uint32_t nPer = kSubdivisions * 4;
  SetDeclarationInstancing(kDeclaration, 0, static_cast<uint32_t>(r->nSegments) * nPer);
  for (uint32_t e = 1; e <= 4; ++e) SetDeclarationInstancing(kDeclaration, e, nPer);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(kDeclaration);
  VirtualGPU::EndEvent();
}

// --- the engine flame ---

CGeneratorAfterBurner::CGeneratorAfterBurner(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace burnerdef;
  m_nDrawDataMode = 1;
  m_nEmissionMode = 2;
  m_fLingerTime = 0.0f;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  EffectRandom& random = EffectRandom::Get();
  const uint32_t kFrameBytes[4] = {50, 48, kAnimationB + 2, kAnimationB};
  // Picks a random start frame for each of four images, whose frame counts are bytes in the
  // definition: a random value of 0.6 and a count of 8 give floor(4.8) = 4. A count of 0 gives
  // frame 0.
  for (int i = 0; i < 4; ++i) m_afFrames[i] = std::floor(random.Next() * static_cast<float>(d[kFrameBytes[i]]));
  // Quarter turns only: a random value of 0.6 gives floor(2.4) = 2, which is half a turn.
  for (float& a : m_afAngles) a = std::floor(random.Next() * 4.0f) * EffectRandom::kHalfPi;
  m_nSegments = ReadI32(d + kSegments);
  // A count whose vertices could never be drawn builds nothing (its byte size would also wrap).
  if (m_nSegments <= 0 || static_cast<uint32_t>(m_nSegments) >= kDrawBufferLimit / kSegmentBytes) {
    m_nSegments = 0;
    return;
  }
  m_bConstructed = 1;
}

// Uses the full length whatever the present throttle, so the radius does not change as the flame
// grows and shrinks.
float CGeneratorAfterBurner::GetRadius() const {
  using namespace burnerdef;
  return m_pEntry ? F(m_pEntry, kSegmentSize) + F(m_pEntry, kWidthA) + F(m_pEntry, kWidthB) + F(m_pEntry, kLengthFull)
                  : 0.0f;
}

void CGeneratorAfterBurner::Update(float dt) {
  CGenerator::Update(dt);
  // Set back to full on each update, so a definition without the throttle flag burns at 1 and one
  // with it takes the level afresh from the owner.
  m_fThrottle = 1.0f;
  if (m_pEntry && ReadI32(m_pEntry + burnerdef::kThrottled) > 0)
    m_fThrottle = OwnerLevel(m_pNode, GetGeneratorOwnerHooks().pfnAfterburnerLevel);
}

void CGeneratorAfterBurner::Build(CGenerator* pGenerator, void*, void* pRecord, void* pVertices) {
  using namespace burnerdef;
  auto* g = static_cast<CGeneratorAfterBurner*>(pGenerator);
  auto* r = static_cast<SAfterBurnerRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  auto* pOut = static_cast<float*>(pVertices);
  if (!pOut) return;
  // Frames of images that are not animated stay 0.
  const uint8_t abAnimated[4] = {d[kAnimatedA], d[kAnimatedB], d[kAnimationB + 17], d[kAnimationB + 19]};
  for (int i = 0; i < 4; ++i) r->afFrames[i] = abAnimated[i] ? g->m_afFrames[i] : 0.0f;
  r->afAngles[0] = g->m_afAngles[0];
  r->afAngles[1] = g->m_afAngles[1];
  r->fWidthA = F(d, kWidthA);
  r->fWidthB = F(d, kWidthB);
  const float t = g->m_fThrottle;
  // Linear between idle and full: lengths 2 and 6 at a throttle of 0.25 give 3.
  const float fLength = F(d, kLengthIdle) + (F(d, kLengthFull) - F(d, kLengthIdle)) * t;
  const zylib::Vector4 o = g->GetOrigin();
  r->afOrigin[0] = o.x;
  r->afOrigin[1] = o.y;
  r->afOrigin[2] = o.z;
  r->afOrigin[3] = fLength;
  r->fThrottle = t;
  // The alpha and size curves serve twice: here they are read at the elapsed time for the flame as
  // a whole, and in the loop below at the position along it.
  r->fAlpha = EvalKeyCurve(Curve(d, kAlphaCurve), g->m_fElapsed, 1.0f);
  r->fSize = EvalKeyCurve(Curve(d, kSizeCurve), g->m_fElapsed, 1.0f);
  const int32_t n = g->m_nSegments;
  // The throttle scales the opacity as well as the length, so at 0 the segments are still built
  // but have an alpha of 0.
  const float fFade = g->m_fFade * t * BlendAlphaFactor(d);
  for (int32_t i = 0; i < n; ++i) {
    // The fraction starts at 0 and never reaches 1: 4 segments lie at 0, 0.25, 0.5 and 0.75 of the
    // length, so the last one has not quite arrived at the end colour.
    const float f = static_cast<float>(i) / static_cast<float>(n);
    float* v = pOut + 8 * i;
    for (int c = 0; c < 3; ++c) {
      const float a = ColourByte(d[kStartColour + c]), b = ColourByte(d[kEndColour + c]);
      v[c] = a + (b - a) * f;
    }
    v[3] = EvalKeyCurve(Curve(d, kAlphaCurve), f, 1.0f) * fFade;
    v[4] = r->afFrames[0];
    v[5] = r->afFrames[1];
    v[6] = EvalKeyCurve(Curve(d, kSizeCurve), f, 1.0f) * F(d, kSegmentSize);
    v[7] = f * fLength;
  }
  r->nSegments = n;
  r->pSegments = pOut;
  r->bFilled = 1;
}

void CGeneratorAfterBurner::Draw(void* pRecord) {
  using namespace burnerdef;
  const auto* r = static_cast<const SAfterBurnerRecord*>(pRecord);
  if (!r || !r->bFilled || !r->pEntry || !r->pSegments) return;
  const uint8_t* d = r->pEntry;
  const uint32_t nVariant = DrawVariantBits(d, kAnimation) & 3u;
  VirtualGPU::BeginEvent("AfterBurner");
  ApplyBlendPreset(d);
  // The flame mesh.
  UseDeclaration(17);
  VirtualGPU::SetShaderVariant(48, nVariant);
  // The count is in floats: 12 fill registers 32 to 34, and the 8 from afOrigin below fill 37 and
  // 38. Both reach past the four values Build stores in the named array, so the field order of
  // SAfterBurnerRecord is part of what the shader sees.
  VirtualGPU::SetVertexShaderConstants(32, 12, r->afFrames);
  const float afA[4] = {ColourByte(d[kColourA]), ColourByte(d[kColourA + 1]), ColourByte(d[kColourA + 2]),
                        ReadI32(d + kColourAFull) > 0 ? 1.0f : 0.5f};
  const float afB[4] = {ColourByte(d[kColourB]), ColourByte(d[kColourB + 1]), ColourByte(d[kColourB + 2]),
                        r->fThrottle * BlendAlphaFactor(d)};
  VirtualGPU::SetVertexShaderConstants(35, 4, afA);
  VirtualGPU::SetVertexShaderConstants(36, 4, afB);
  VirtualGPU::SetVertexShaderConstants(37, 8, r->afOrigin);
  BindStaticGeometry(6, 0);
  DrawIndexedEffect(d, 0, 3, 96);
  EndDeclaration(17);
  // The segments along it.
  UseDeclaration(18);
  VirtualGPU::SetShaderVariant(49, nVariant);
  VirtualGPU::SetVertexShaderConstants(32, 12, r->afFrames);
  SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 41);
  BindStaticGeometry(0, 0);
  if (CGeometryStream* s = CLibrary::GetGeometryStream()) {
    s->Bind(11, r->pSegments, kSegmentBytes);
    s->Bind(12, r->pSegments, kSegmentBytes);
  }
  // 4 for each segment built; the segment buffer is bound to both streams above with the same
  // stride.
  SetDeclarationInstancing(18, 0, static_cast<uint32_t>(r->nSegments) * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(18);
  VirtualGPU::EndEvent();
}

// --- the short smoke trail ---

CGeneratorAircraftSmokeShort::CGeneratorAircraftSmokeShort(const SGeneratorRequest& r)
    : CGenerator(r), m_vPrevious{0, 0, 0, 1}, m_vDirection{0, 0, 0, 0} {
  m_nDrawDataMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fLength = F(d, kLength), fSpacing = F(d, kSpacing), fLife = F(d, kLifetime);
  if (!PositiveFinite(fLength) || !PositiveFinite(fSpacing) || !PositiveFinite(fLife)) return;
  // A length of 30 and a spacing of 0.5 give 60 slots. With a lifetime of 2 the speed is 15 and
  // the emission interval 1/30 second, so 60 puffs take exactly one lifetime to emit and the ring
  // holds about as many as can be alive.
  const float fCount = fLength / fSpacing;
  if (!(fCount < kMaxRingEntries)) return;
  m_nCapacity = static_cast<int32_t>(fCount);
  const float fSpeed = fLength / fLife;
  CHeap* pHeap = CLibrary::GetHeap();
  // The speed is tested although both operands were, because a quotient of two positive finite
  // numbers can still overflow or round to 0, and the interval divides by it.
  if (m_nCapacity <= 0 || !PositiveFinite(fSpeed) || !pHeap) return;
  const bool bTimed = ReadI32(d + kTimed) > 0;
  // Tested before the allocation, so that a refusal has no block to give back.
  if (bTimed && !PositiveFinite(F(d, kDuration))) return;
  m_pHeapBlock = pHeap->Alloc(m_nCapacity * static_cast<int32_t>(sizeof(SShortSmokeParticle)));
  if (!m_pHeapBlock) return;
  m_nEmissionMode = bTimed ? 1 : 2;
  m_fEmitDuration = bTimed ? F(d, kDuration) : 0.0f;
  m_fEmitInterval = fSpacing / fSpeed;
  m_fLingerTime = fLife;
  m_vPrevious = GetPosition();
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  // In a replay the first two updates do not set a direction; they just let m_vPrevious follow the
  // position.
  m_nDelayFrames = h.pfnIsReplay && h.pfnIsReplay() ? 2 : 0;
  m_bConstructed = 1;
}

float CGeneratorAircraftSmokeShort::GetRadius() const {
  return m_pEntry ? F(m_pEntry, kLength) + F(m_pEntry, kSizeScale) : 0.0f;
}

bool CGeneratorAircraftSmokeShort::IsDrawable() {
  const uint32_t n = GetAllocatedCount();
  return n >= 1 && n < kDrawBufferLimit && m_pDrawRecord && m_pVertexData && GetVertexBytes() < kDrawBufferLimit;
}

// Stores no position, as Build places a puff by its age along the present direction. The argument
// is added to the clock, so a positive value stamps the puff ahead of time and Build skips it
// until the clock has caught up.
void CGeneratorAircraftSmokeShort::Emit(float fAge) {
  auto* pRing = static_cast<SShortSmokeParticle*>(GetHeapData());
  if (!pRing || m_nWrite >= m_nCapacity) return;
  EffectRandom& random = EffectRandom::Get();
  if (m_bFixedSeed) random.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed) + m_nParticleSerial));
  SShortSmokeParticle& e = pRing[m_nWrite];
  for (float& f : e.afRandom) f = random.Next();
  e.fStamp = m_fElapsed + fAge;
  if (m_bFixedSeed) {
    random.PopSeed();
    ++m_nParticleSerial;
  }
  kindparts::StepRing(m_nWrite, m_nCapacity, m_bFull);
}

void CGeneratorAircraftSmokeShort::Update(float dt) {
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  float fRate = 1.0f;
  // At a rate of 0.3 or less the whole update is skipped, the base class included, so neither the
  // timing nor the direction moves.
  if (h.pfnSlowMotion && h.pfnSlowMotion(&fRate) && fRate <= 0.3f) return;
  CGenerator::Update(dt);
  // Counts in thirtieths of a second: 0.50 and 0.52 both give 15, and 0.54 gives 16. The serial
  // goes down by one when the number changes, however many thirtieths have passed, and starts
  // again from kSerialStart at 0.
  const int32_t nFrame = static_cast<int32_t>(m_fElapsed * 30.0f);
  if (nFrame != m_nLastFrame) {
    m_nLastFrame = nFrame;
    if (--m_nFrameSerial <= 0) m_nFrameSerial = kSerialStart;
  }
  const zylib::Vector4 pos = GetPosition();
  if (m_nDelayFrames > 0) {
    --m_nDelayFrames;
  } else {
    // Points from the present position back to the previous one, that is, along the trail and
    // against the travel.
    const zylib::Vector4 diff = Sub(m_vPrevious, pos);
    if (!m_bDirection) {
      m_vDirection = diff;
      m_bDirection = 1;
    } else {
      // The old direction has unit length but diff is the raw displacement, so a fast move turns
      // the trail sooner than a slow one. Standing still merely shortens the vector, and the
      // normalisation below restores it.
      const float k = kDirectionRate * dt;
      m_vDirection = {m_vDirection.x + (diff.x - m_vDirection.x) * k, m_vDirection.y + (diff.y - m_vDirection.y) * k,
                      m_vDirection.z + (diff.z - m_vDirection.z) * k, 0.0f};
    }
    // A zero vector is kept as it is to avoid dividing by 0. A non-finite one is reset, since
    // blending would otherwise carry it into all later frames.
    const float fLen = m_vDirection.Length3();
    if (fLen > 0.0f && std::isfinite(fLen))
      m_vDirection = {m_vDirection.x / fLen, m_vDirection.y / fLen, m_vDirection.z / fLen, 0.0f};
    else if (!std::isfinite(fLen))
      m_vDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  // Also runs during the delay, so the first direction spans a single update and not the whole way
  // from the spawn position.
  m_vPrevious = pos;
}

void CGeneratorAircraftSmokeShort::Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices) {
  auto* g = static_cast<CGeneratorAircraftSmokeShort*>(pGenerator);
  auto* r = static_cast<SShortSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const auto* pRing = static_cast<const SShortSmokeParticle*>(pParticles);
  auto* pOut = static_cast<float*>(pVertices);
  AtlasFrameIndices(ReadTextureAnimation(d + kAnimation), g->m_fElapsed, r->afAnimation);
  const zylib::Vector4 p = g->GetPosition();
  r->afPosition[0] = p.x;
  r->afPosition[1] = p.y;
  r->afPosition[2] = p.z;
  const float fLength = F(d, kLength), fLife = F(d, kLifetime);
  r->afDirection[0] = g->m_vDirection.x;
  r->afDirection[1] = g->m_vDirection.y;
  r->afDirection[2] = g->m_vDirection.z;
  r->afDirection[3] = fLength;
  // Position, direction and animation are filled in by now, but pVertices stays null, and Draw
  // stops on that.
  if (!pRing || !pOut) return;
  // The trail runs opposite to the travel: seen along the travel the newest come first.
  const zylib::Vector4 travel{-g->m_vDirection.x, -g->m_vDirection.y, -g->m_vDirection.z, 0.0f};
  const bool bBackwards = travel.Dot3(GetCurrentNodeView().mtxCamera.row[2]) < 0.0f;
  const float fFade = g->m_fFade * BlendAlphaFactor(d);
  const int32_t n = g->LiveCount();
  // Same ring order as in the long trail: oldest first from the write index when full, or newest
  // first backwards from the slot before it.
  const int32_t nStart = g->m_bFull ? g->m_nWrite : 0;
  int32_t nCount = 0;
  for (int32_t k = 0; k < n && nCount < g->m_nCapacity; ++k) {
    const int32_t idx = bBackwards ? ((g->m_nWrite - 1 - k) % n + n) % n : (nStart + k) % n;
    const SShortSmokeParticle& e = pRing[idx];
    const float fAge = g->m_fElapsed - e.fStamp;
    if (!(fAge >= 0.0f && fAge < fLife)) continue;
    const float fAlpha = EvalKeyCurve(Curve(d, kAlphaCurve), fAge, fLife) * fFade;
    const float fSize = EvalKeyCurve(Curve(d, kSizeCurve), fAge, fLife) * F(d, kSizeScale);
    // Puffs that would be invisible are dropped before they take a number, so v[6] runs without
    // gaps from 0 to nCount - 1.
    if (!(fAlpha > 0.0f && fSize > 0.0f)) continue;
    float* v = pOut + 8 * nCount;
    std::memcpy(v, e.afRandom, sizeof e.afRandom);
    v[4] = fAlpha;
    v[5] = fSize;
    v[6] = static_cast<float>(nCount);
    // The distance from the head grows with age: length 30, age 0.5 and lifetime 2 give 7.5. The
    // whole trail is therefore straight and swings with the direction, unlike the long trail,
    // whose puffs stay where they were emitted.
    v[7] = fLength * fAge / fLife;
    ++nCount;
  }
  r->afPosition[3] = static_cast<float>(nCount);
  if (nCount > 0) {
    r->pVertices = pOut;
    r->nCount = nCount;
  }
}

void CGeneratorAircraftSmokeShort::Draw(void* pRecord) {
  const auto* r = static_cast<const SShortSmokeRecord*>(pRecord);
  if (!r || !r->pVertices || r->nCount <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("AircraftSmokeShort");
  ApplyBlendPreset(d);
  UseDeclaration(24);
  VirtualGPU::SetShaderVariant(ShaderOfPair(d, 69, 70), DrawVariantBits(d, kAnimation));
  kindparts::SetAtlasRectPair(d, kAnimation, 35);
  // The fourth component of the record, the count, is replaced by 0 here; the count goes into a
  // register of its own.
  const float afPosition[4] = {r->afPosition[0], r->afPosition[1], r->afPosition[2], 0.0f};
  const float afCount[4] = {static_cast<float>(r->nCount), 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(37, 4, afPosition);
  VirtualGPU::SetVertexShaderConstants(38, 4, afCount);
  VirtualGPU::SetVertexShaderConstants(39, 4, r->afDirection);
  const float afStart[4] = {ColourByte(d[kStartColour]), ColourByte(d[kStartColour + 1]),
                            ColourByte(d[kStartColour + 2]), static_cast<float>(ReadI32(d + kWord12))};
  const float afEnd[4] = {ColourByte(d[kEndColour]), ColourByte(d[kEndColour + 1]), ColourByte(d[kEndColour + 2]),
                          static_cast<float>(ReadI32(d + kWord144))};
  VirtualGPU::SetVertexShaderConstants(40, 4, afStart);
  VirtualGPU::SetVertexShaderConstants(41, 4, afEnd);
  SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 42);
  BindStaticGeometry(0, 0);
  if (CGeometryStream* s = CLibrary::GetGeometryStream()) {
    s->Bind(11, r->pVertices, kPuffBytes);
    s->Bind(12, r->pVertices, kPuffBytes);
  }
  SetDeclarationInstancing(24, 0, static_cast<uint32_t>(r->nCount) * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(24);
  VirtualGPU::EndEvent();
}

// --- the line vapour ---

CGeneratorLineVapor::CGeneratorLineVapor(const SGeneratorRequest& r)
    : CGenerator(r), m_vLast{0, 0, 0, 1}, m_vPrevious{0, 0, 0, 1}, m_vOffset{0, 0, 0, 0}, m_vDrift{0, 0, 0, 0} {
  m_nDrawDataMode = 4;
  m_nEmissionMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fLife = F(d, kLifetime);
  if (!PositiveFinite(fLife)) return;
  // Room for 30 points per second of lifetime and 10 more: a lifetime of 2 gives 70. Update emits
  // one point per call while running.
  const float fPoints = fLife * 30.0f + 10.0f;
  if (!(fPoints < static_cast<float>(kMaxPoints))) return;
  m_nPoints = static_cast<int32_t>(fPoints);
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // 2P + 2 records of 32 bytes: two elements each.
  m_pRecordA = pBuffer ? pBuffer->Alloc(4 * m_nPoints + 4) : nullptr;
  // For 70 points the request is 284 elements, or 142 records: an upper and a lower one for points
  // 0 to 70. The extra point is needed when EmitPoint closes the ring.
  if (!m_pRecordA) return;
  m_fLingerTime = fLife;
  m_vLast = m_vPrevious = GetPosition();
  m_bConstructed = 1;
}

// Record n lies 2 * n elements behind the start of the allocation. An index outside the 2P + 2
// records gives null, which WritePoint relies on.
const float* CGeneratorLineVapor::GetRingRecord(int32_t n) const {
  const CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  if (!pBuffer || !m_pRecordA || n < 0 || n >= 2 * m_nPoints + 2) return nullptr;
  return static_cast<const float*>(pBuffer->GetElement(m_pRecordA->nOffset + 2 * n));
}

// A point is a pair at the same place and time: the even record is the upper one with the
// intensity, the odd one is marked by 1 in its fifth float and has intensity 0. Both addresses are
// checked first, so a pair is never half written.
void CGeneratorLineVapor::WritePoint(int32_t nIndex, const zylib::Vector4& p, float fIntensity) {
  auto* pUpper = const_cast<float*>(GetRingRecord(2 * nIndex));
  auto* pLower = const_cast<float*>(GetRingRecord(2 * nIndex + 1));
  if (!pUpper || !pLower) return;
  const float afUpper[8] = {p.x, p.y, p.z, fIntensity, 0.0f, 0.0f, 0.0f, m_fElapsed};
  const float afLower[8] = {p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, 0.0f, m_fElapsed};
  std::memcpy(pUpper, afUpper, sizeof afUpper);
  std::memcpy(pLower, afLower, sizeof afLower);
}

void CGeneratorLineVapor::EmitPoint() {
  const zylib::Vector4 pos = GetPosition();
  const zylib::Vector4 p{pos.x + m_vOffset.x, pos.y + m_vOffset.y, pos.z + m_vOffset.z, 1.0f};
  float fIntensity = 1.0f;
  // A point far from the previous one starts a new, unconnected segment.
  if (!(Sub(p, m_vPrevious).Length3() <= kBreak))
    fIntensity = 0.0f;
  else if (ReadI32(m_pEntry + vapordef::kVapourLevel) > 0)
    fIntensity = OwnerLevel(m_pNode, GetGeneratorOwnerHooks().pfnVapourLevel);
  WritePoint(m_nWrite, p, fIntensity);
  // With 70 points this happens at index 68. The point is repeated at 69 and 70, the last pair the
  // allocation has room for, and the strip restarts with the previous point at 0 and the present
  // one at 1, so no gap opens at the seam. m_vPrevious must therefore not be updated before these
  // writes.
  if (m_nWrite >= m_nPoints - 2) {
    // The ring closes: the strip goes on from its start with the last two points.
    WritePoint(m_nWrite + 1, p, fIntensity);
    WritePoint(m_nWrite + 2, p, fIntensity);
    WritePoint(0, m_vPrevious, fIntensity);
    WritePoint(1, p, fIntensity);
    m_nWrite = 2;
    m_bWrapped = 1;
  } else {
    ++m_nWrite;
  }
  m_vPrevious = p;
  m_vLast = p;
}

void CGeneratorLineVapor::Update(float dt) {
  using namespace vapordef;
  CGenerator::Update(dt);
  if (m_eState != kRunning || !m_pEntry) return;
  const float fPeriod = F(m_pEntry, kWobblePeriod);
  if (PositiveFinite(fPeriod)) {
    // The wobble alternates between an outward and a return phase of one period each.
    m_fWobbleTimer -= dt;
    if (m_fWobbleTimer <= 0.0f) {
      m_fWobbleTimer = fPeriod;
      if (!m_bDriftOut) {
        EffectRandom& random = EffectRandom::Get();
        // The drift is a speed: a span of 2 and a period of 0.5 give a factor of 4, and a random
        // value of 0.75 then drifts at 1 per second, reaching 0.5 at the end of the phase. The
        // next phase reverses it.
        const float k = F(m_pEntry, kWobbleSpan) / fPeriod;
        m_vDrift = {(random.Next() - 0.5f) * k, (random.Next() - 0.5f) * k, (random.Next() - 0.5f) * k, 0.0f};
        // Testing x is enough, as the three axes share the factor k, the one value here that can
        // become infinite.
        if (!std::isfinite(m_vDrift.x)) m_vDrift = {0.0f, 0.0f, 0.0f, 0.0f};
        // Frames do not divide the period evenly, so the return phase ends slightly off zero; the
        // reset keeps these remainders from adding up.
        m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
      } else {
        m_vDrift = {-m_vDrift.x, -m_vDrift.y, -m_vDrift.z, 0.0f};
      }
      m_bDriftOut ^= 1;
    }
    m_vOffset = {m_vOffset.x + m_vDrift.x * dt, m_vOffset.y + m_vDrift.y * dt, m_vOffset.z + m_vDrift.z * dt, 0.0f};
  }
  EmitPoint();
}

// Line mode 3 keeps the fade at 1 and just notes the distance, because Build turns that distance
// into separate opacities for line and quads. The other modes take the base class fade.
void CGeneratorLineVapor::UpdateFade(float fDistance) {
  if (m_pEntry && ReadI32(m_pEntry + vapordef::kLineMode) == 3) {
    m_fFade = 1.0f;
    m_fDistance = fDistance;
    return;
  }
  CGenerator::UpdateFade(fDistance);
}

void CGeneratorLineVapor::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace vapordef;
  auto* g = static_cast<CGeneratorLineVapor*>(pGenerator);
  auto* r = static_cast<SLineVaporRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->afHead[0] = g->m_fElapsed;
  r->afHead[1] = 1.0f;
  r->afHead[2] = static_cast<float>(ReadI32(d + kWord132));
  r->pEntry = d;
  // The points already lie in the record buffer, so the draw record just refers to them, and the
  // particle and vertex arguments are not used.
  r->pRing = g->m_pRecordA;
  // Before the first wrap the points written so far; afterwards a constant count, 67 for 70
  // points, whatever the write index is.
  r->nCount = g->m_bWrapped ? g->m_nPoints - 3 : g->m_nWrite;
  r->nSegment = -1;
  AtlasFrameIndices(ReadTextureAnimation(d + kAnimation), g->m_fElapsed, r->afAnimation);
  if (ReadI32(d + kLineMode) == 3) {
    // The line gives way to the quads over the fade band.
    const float fRange = F(d, kFadeRange);
    // With a near distance of 100 and a range of 20 the band runs from 80 to 120: f is 0 at 80,
    // 0.5 at 100 and 1 at 120. afFade[0] is the share of the quads and afFade[1] that of the line.
    // A range of 0 leaves everything to the line.
    float f = fRange != 0.0f ? (g->m_fDistance - (F(d, kFadeNear) - fRange)) / (2.0f * fRange) : 0.0f;
    if (!std::isfinite(f)) f = 0.0f;
    ClampInPlace(&f, 0.0f, 1.0f);
    r->afFade[0] = f * BlendAlphaFactor(d);
    r->afFade[1] = (1.0f - f) * BlendAlphaFactor(d);
  } else {
    r->afFade[0] = r->afFade[1] = g->m_fFade * BlendAlphaFactor(d);
  }
}

// Must follow Build, whose point count it reads. It reserves a trail segment for two records per
// point; when none is to be had the count is cleared, and that makes Draw return early.
void CGeneratorLineVapor::FillDrawRecord() {
  auto* r = static_cast<SLineVaporRecord*>(m_pDrawRecord);
  if (!r || !m_pRecordA) return;
  r->nSegment = -1;
  r->nTrailHalf = TrailSegments::PrepareHalf();
  STrailSegment* s = r->nCount > 0 ? TrailSegments::Get().Add(m_pEntry, 2 * r->nCount, &r->nSegment) : nullptr;
  if (!s) {
    r->nCount = 0;
    return;
  }
  s->fNow = m_fElapsed;
  s->fEndTime = 0.5f;
  s->nStrideBase = 16;
  s->nPointCount = 2 * r->nCount;
  s->nPointStart = m_pRecordA->nOffset;
}

void CGeneratorLineVapor::Draw(void* pRecord) {
  const auto* r = static_cast<const SLineVaporRecord*>(pRecord);
  if (!r || r->nCount <= 0 || !r->pEntry || !r->pRing) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("LineVapor");
  ApplyBlendPreset(d);
  const float afStart[4] = {ColourByte(d[kStartColour]), ColourByte(d[kStartColour + 1]),
                            ColourByte(d[kStartColour + 2]), F(d, kLifetime)};
  const float afEnd[4] = {ColourByte(d[kEndColour]), ColourByte(d[kEndColour + 1]), ColourByte(d[kEndColour + 2]),
                          0.0f};
  CRecordBuffer* pRing = CLibrary::GetRecordBuffer();
  const uint32_t nBlend = d[2] == 0 ? 1u : 0u;
  // Both shapes share the two colours and the ring, and differ in the fade they use: the line
  // takes afFade[1], the quads afFade[0].
  auto line = [&] {
    UseDeclaration(9);
    VirtualGPU::SetShaderVariant(44, nBlend);
    VirtualGPU::SetVertexShaderConstants(32, 4, afStart);
    VirtualGPU::SetVertexShaderConstants(33, 4, afEnd);
    const float afHead[4] = {r->afHead[0], r->afHead[1], r->afHead[2], r->afFade[1]};
    VirtualGPU::SetVertexShaderConstants(34, 4, afHead);
    BindStaticGeometry(2, 0);
    // The line runs through the upper records and their ages.
    if (pRing) pRing->BindStream(4, r->pRing, 0, 64);
    // The doubled stride matches the 64 bytes above, two records per point. The scale belongs to
    // the shared TrailSegments object, so it is put back to 1 straight after the bind.
    TrailSegments::Get().SetStrideScale(2.0f);
    TrailSegments::Get().BindStream(r->nTrailHalf, r->nSegment, 5, 0);
    TrailSegments::Get().SetStrideScale(1.0f);
    DrawEffectVertices(d, 1, 0, r->nCount);
    EndDeclaration(9);
  };
  auto quads = [&] {
    UseDeclaration(10);
    VirtualGPU::SetShaderVariant(45, nBlend | (DrawVariantBits(d, kAnimation) & 4));
    VirtualGPU::SetVertexShaderConstants(32, 4, afStart);
    VirtualGPU::SetVertexShaderConstants(33, 4, afEnd);
    const float afHead[4] = {r->afHead[0], r->afHead[1], r->afHead[2], r->afFade[0]};
    VirtualGPU::SetVertexShaderConstants(34, 4, afHead);
    kindparts::SetAtlasRectPair(d, kAnimation, 35);
    VirtualGPU::SetVertexShaderConstants(37, 4, r->afAnimation);
    SetAtlasShaderParams(ReadTextureAnimation(d + kAnimation), 41);
    BindStaticGeometry(0, 0);
    // The streams start one 32-byte record apart, so the first step sees records 0 to 3: the upper
    // and lower ones of points 0 and 1.
    for (int32_t k = 0; k < 4 && pRing; ++k) pRing->BindStream(4 + k, r->pRing, 2 * k, 32);
    SetDeclarationInstancing(10, 0, static_cast<uint32_t>(r->nCount) * 4);
    DrawIndexedEffect(d, 1, 3, 6);
    EndDeclaration(10);
  };
  switch (ReadI32(d + vapordef::kLineMode)) {
    case 0: line(); break;
    case 1: quads(); break;
    case 2:
      line();
      quads();
      break;
    case 3: {
      // A single call draws one of the two shapes, chosen by the layer state; without common
      // parameters it is the line.
      const CCommonParameter* p = CLibrary::GetCommonParameter();
      if (p && p->GetLayerState().bLineVaporQuads)
        quads();
      else
        line();
      break;
    }
    default: break;
  }
  VirtualGPU::EndEvent();
}

// Kind 27 is the long trail with the long-trail flag, else the short one; its builder and draw
// pick the same way (both records start with the entry).
bool ConstructAircraftSmoke(void* pBlock, const SGeneratorRequest& r) {
  // The choice of class is read from the definition, so without one there is nothing to construct.
  if (!r.pDefinition) return false;
  if (ReadI32(r.pDefinition + kLongTrail) != 0) return ConstructGeneratorIn<CGeneratorAircraftSmoke>(pBlock, r);
  return ConstructGeneratorIn<CGeneratorAircraftSmokeShort>(pBlock, r);
}

namespace {

// Must stay the same test as in ConstructAircraftSmoke: the builders cast the generator to the
// class that was picked there, without any check.
bool IsLongTrail(const uint8_t* d) { return d && ReadI32(d + kLongTrail) != 0; }

void BuildAircraftSmoke(CGenerator* g, void* pParticles, void* pRecord, void* pVertices) {
  if (!g) return;
  // A generator without an entry goes to the short builder, which returns at its own check before
  // it reads anything specific to its class.
  if (IsLongTrail(g->m_pEntry))
    CGeneratorAircraftSmoke::Build(g, pParticles, pRecord, pVertices);
  else
    CGeneratorAircraftSmokeShort::Build(g, pParticles, pRecord, pVertices);
}

void DrawAircraftSmoke(void* pRecord) {
  // Reads the entry through the first pointer of the record, before it is known which of the two
  // record types it is. An entry that is still null means there is nothing to draw.
  const uint8_t* d = pRecord ? *static_cast<const uint8_t* const*>(pRecord) : nullptr;
  if (!d) return;
  if (IsLongTrail(d))
    CGeneratorAircraftSmoke::Draw(pRecord);
  else
    CGeneratorAircraftSmokeShort::Draw(pRecord);
}

}  // namespace

// The same local struct serves all three registrations, so each of them has to set all three
// function pointers; one left out would keep the value of the kind before.
void RegisterTrailGenerators() {
  SGeneratorKind k;
  k.pfnConstruct = &ConstructAircraftSmoke;
  k.pfnBuild = &BuildAircraftSmoke;
  k.pfnDraw = &DrawAircraftSmoke;
  RegisterGeneratorKind(27, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorAfterBurner>;
  k.pfnBuild = &CGeneratorAfterBurner::Build;
  k.pfnDraw = &CGeneratorAfterBurner::Draw;
  RegisterGeneratorKind(18, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorLineVapor>;
  k.pfnBuild = &CGeneratorLineVapor::Build;
  k.pfnDraw = &CGeneratorLineVapor::Draw;
  RegisterGeneratorKind(15, &k);
}

}  // namespace Effector
