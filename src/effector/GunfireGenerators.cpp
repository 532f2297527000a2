/*
 * Draws gun and flak effects in three forms: a stream of simulated tracer shots, a single tracer
 * placed at its object, and a two-layer burst of instanced puffs. The stream writes shots into a
 * heap block in Emit, ages them in Update and packs the visible ones into vertices in Build. The
 * other two keep their state in the generator itself and fill a draw record once a frame is
 * prepared. Each Draw works from that record and the entry bytes it points to, so whatever a draw
 * needs from the generator must be copied into the record first.
 */
#include "effector/GunfireGenerators.h"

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
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using namespace gundef;

constexpr float kDegrees = 0.017453293f;
constexpr float kMaxShots = 65536.0f;
constexpr int32_t kFullAutoDeclaration = 27;
bool g_bSpread = true;
float g_fFlakScale = 1.0f;

float F(const uint8_t* d, uint32_t at) { return ReadF32(d + at); }
// Scales a random draw by the frame count and rounds down: a draw of 0.6 with 4 frames gives frame
// 2. A count of 0 gives frame 0.
float RandomFrame(uint8_t nFrames) { return std::floor(EffectRandom::Get().Next() * static_cast<float>(nFrames)); }

// Owners of these kinds fire without end, so their shot block is reused as a ring. A weapon fills
// its block once and then stops.
bool LoopsForKind(int32_t nKind) {
  return nKind == 3 || nKind == 7 || nKind == 8 || nKind == 21 || nKind == kObjectKindDemoEntry;
}

// rows := turn x rows.
void TurnInFront(zylib::Matrix34* pRows, const zylib::Matrix34& turn) {
  zylib::Matrix34 out;
  out.Multiply(*pRows, turn);
  *pRows = out;
}

}  // namespace

void CGeneratorFullAutoBullet::SetSpreadSwitch(bool bOn) { g_bSpread = bOn; }

// The object counts as constructed only at the last line. Every early return leaves m_bConstructed
// at 0, be it for a missing definition, a bad interval, an unsupported owner kind or a failed
// allocation.
CGeneratorFullAutoBullet::CGeneratorFullAutoBullet(const SGeneratorRequest& r) : CGenerator(r) {
  m_nDrawDataMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_afFrames[0] = RandomFrame(d[kFramesA]);
  m_afFrames[1] = RandomFrame(d[kFramesA + 2]);
  m_afFrames[4] = RandomFrame(d[kFramesB]);
  m_afFrames[5] = RandomFrame(d[kFramesB + 2]);
  const int32_t nKind = OwnerKindOf(r.pNode);
  m_fFiringTime = nKind == kObjectKindWeapon ? F(d, kFiringTime) : kDefaultFiringTime;
  const float fInterval = F(d, kInterval);
  if (!PositiveFinite(fInterval) || !PositiveFinite(m_fFiringTime)) return;
  // The block holds one firing time's worth of shots, rounded down: 3 seconds at an interval of
  // 0.25 give 12. An interval longer than the firing time gives 0 and the construction stops
  // below.
  const float fShots = m_fFiringTime / fInterval;
  // Written as a negated comparison so that a quotient that overflowed to infinity is refused too,
  // before the conversion to an integer.
  if (!(fShots < kMaxShots)) return;
  m_nCapacity = static_cast<int32_t>(fShots);
  CHeap* pHeap = CLibrary::GetHeap();
  if (m_nCapacity <= 0 || !pHeap) return;
  // Looping owners use a fixed speed, and weapons supply their own through key 0. Any other owner
  // kind, including no owner (-1), builds nothing.
  if (LoopsForKind(nKind)) {
    m_fSpeed = kLoopSpeed;
    m_bLoop = 1;
  } else if (nKind == kObjectKindWeapon) {
    m_fSpeed = OwnerFloatValue(r.pNode, 0);
  } else {
    return;
  }
  m_pHeapBlock = pHeap->Alloc(m_nCapacity * static_cast<int32_t>(sizeof(STracerShot)));
  if (!m_pHeapBlock) return;
  m_fEmitDuration = m_fFiringTime;
  m_nEmissionMode = 2;
  m_fEmitInterval = fInterval;
  m_bConstructed = 1;
}

// Both sizes must stay below the draw buffer limit, and the record and vertex memory must already
// exist.
bool CGeneratorFullAutoBullet::IsDrawable() {
  const uint32_t n = GetAllocatedCount();
  return n >= 1 && n < kDrawBufferLimit && m_pDrawRecord && m_pVertexData && GetVertexBytes() < kDrawBufferLimit;
}

// The position is worked out afresh from the shot's age, not stepped: a shot stamped 2.0 at speed
// 800 is 400 units along its direction at elapsed 2.5. A change of m_fSpeed would therefore move
// all shots in flight at once. Only the drop is accumulated, and it acts on y alone.
zylib::Vector4 CGeneratorFullAutoBullet::ShotPosition(const STracerShot& s) const {
  const float k = (m_fElapsed - s.fStamp) * m_fSpeed;
  return {s.afStart[0] + s.afDirection[0] * k, s.afStart[1] + s.afDirection[1] * k + s.fDrop,
          s.afStart[2] + s.afDirection[2] * k, 1.0f};
}

void CGeneratorFullAutoBullet::Emit(float fAge) {
  auto* pShots = static_cast<STracerShot*>(GetHeapData());
  const void* pOwner = m_pNode ? m_pNode->GetOwner() : nullptr;
  const int32_t nKind = OwnerKindOf(m_pNode);
  const SGeneratorOwnerHooks& hooks = GetGeneratorOwnerHooks();
  // Losing the owner ends the firing through the interval, while shots already written stay in the
  // block.
  if (!pOwner) {
    m_fEmitInterval = kStoppedInterval;
    return;
  }
  // An inactive demo entry skips this shot but keeps its interval, so firing can resume once the
  // entry is active.
  if (nKind == kObjectKindDemoEntry && !(hooks.pfnDemoActive && hooks.pfnDemoActive(pOwner))) return;
  if (!pShots || m_nWritten >= m_nCapacity) return;
  zylib::Matrix44 pose;
  // A weapon fires from its muzzle matrix, or from the owner pose if it gives none. Other owners
  // lend only their rotation, and the shot starts at the generator's own position.
  if (nKind == kObjectKindWeapon) {
    pose.SetIdentity();
    if (!hooks.pfnMatrixValue || !hooks.pfnMatrixValue(pOwner, 3, &pose)) m_pNode->GetOwnerPose(&pose);
  } else {
    m_pNode->GetOwnerPose(&pose);
    pose.row[3] = GetPosition();
  }
  zylib::Matrix34 rows;
  for (int i = 0; i < 3; ++i) rows.row[i] = pose.row[i];
  EffectRandom& random = EffectRandom::Get();
  // The spread is a full angle in degrees, centred on the barrel. With a spread of 4, a random
  // draw of 0.75 turns the shot by 1 degree. Each axis takes its own draw, and the turns are
  // applied in the order Z, Y, X.
  const float fSpread = F(m_pEntry, kSpread) * kDegrees;
  zylib::Matrix34 turn;
  turn.SetRotationZ((random.Next() - 0.5f) * fSpread);
  TurnInFront(&rows, turn);
  turn.SetRotationY((random.Next() - 0.5f) * fSpread);
  TurnInFront(&rows, turn);
  turn.SetRotationX((random.Next() - 0.5f) * fSpread);
  TurnInFront(&rows, turn);
  // The switch governs only this random shift of the start along the barrel. The angular turns
  // above are applied whether it is on or off.
  float fOffset = F(m_pEntry, kMuzzleOffset);
  if (g_bSpread) fOffset += random.Next() * F(m_pEntry, kShapeRandom);
  STracerShot& s = pShots[m_nWritten];
  for (int i = 0; i < 3; ++i) {
    s.afRows[3 * i] = rows.row[i].x;
    s.afRows[3 * i + 1] = rows.row[i].y;
    s.afRows[3 * i + 2] = rows.row[i].z;
  }
  // Row 2 is the forward axis after the turns, so both the offset and the flight follow the spread
  // direction.
  const zylib::Vector4& f = rows.row[2];
  s.afStart[0] = pose.row[3].x + f.x * fOffset;
  s.afStart[1] = pose.row[3].y + f.y * fOffset;
  s.afStart[2] = pose.row[3].z + f.z * fOffset;
  s.afDirection[0] = f.x;
  s.afDirection[1] = f.y;
  s.afDirection[2] = f.z;
  s.fStamp = m_fElapsed + fAge;
  s.fDrop = 0.0f;
  s.fDropSpeed = 0.0f;
  // When the last slot is filled, a looping owner starts again at slot 0 and overwrites its oldest
  // shots. A weapon stops instead, and the capacity test near the top of Emit keeps any later call
  // from writing past the block.
  if (++m_nWritten >= m_nCapacity) {
    if (m_bLoop) {
      m_nWritten = 0;
      m_bFull = 1;
    } else {
      m_fEmitInterval = kStoppedInterval;
    }
  }
}

// Shots fall before the base update runs, and the node is moved after it, so the published
// position uses the new elapsed time.
void CGeneratorFullAutoBullet::Update(float dt) {
  auto* pShots = static_cast<STracerShot*>(GetHeapData());
  if ((m_eState == kRunning || m_eState == kStopping) && pShots) {
    const float g = OwnerKindOf(m_pNode) == kObjectKindWeapon ? OwnerFloatValue(m_pNode, 1) : 0.0f;
    // The drop moves by the old speed before the speed grows. With a value of -10 and steps of
    // 0.1, the first step leaves the drop at 0 and the speed at -1, and the second gives -0.1 and
    // -2. Owners other than weapons have a value of 0 and fly straight.
    for (int32_t i = 0; i < LiveCount(); ++i) {
      pShots[i].fDrop += pShots[i].fDropSpeed * dt;
      pShots[i].fDropSpeed += g * dt;
    }
    m_fLingerTime = m_fFiringTime;
  }
  CGenerator::Update(dt);
  // The state is tested again because the base update ran in between. The newest slot is the one
  // before the write index, and adding the capacity first keeps the remainder from going negative:
  // with 12 slots, index 5 gives 4 and a wrapped index 0 gives 11.
  if ((m_eState == kRunning || m_eState == kStopping) && pShots && LiveCount() > 0 && m_pNode) {
    // Effects on the same node follow the newest shot.
    const int32_t nNewest = (m_nWritten + m_nCapacity - 1) % m_nCapacity;
    const zylib::Vector4 p = ShotPosition(pShots[nNewest]);
    m_pNode->m_vPosition = p;
    m_pNode->m_mtxPose.row[3] = p;
  }
}

// Packs each visible shot as 12 floats, three of position and nine of rotation rows.
// kShotVertexBytes must describe the same layout, as it sets both the limit here and the stream
// stride in Draw.
void CGeneratorFullAutoBullet::Build(CGenerator* pGenerator, void* pShotData, void* pRecord, void* pVertices) {
  auto* g = static_cast<CGeneratorFullAutoBullet*>(pGenerator);
  auto* r = static_cast<SFullAutoRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  const auto* pShots = static_cast<const STracerShot*>(pShotData);
  auto* pOut = static_cast<float*>(pVertices);
  int32_t n = 0;
  const int32_t nMax = static_cast<int32_t>(g->GetVertexBytes() / kShotVertexBytes);
  for (int32_t i = 0; pShots && pOut && i < g->LiveCount() && n < nMax; ++i) {
    const STracerShot& s = pShots[i];
    // A shot whose stamp has not yet passed has no positive age and would lie behind its start, so
    // it is left out. The output index therefore advances apart from the slot index.
    if (!(g->m_fElapsed - s.fStamp > 0.0f)) continue;
    const zylib::Vector4 p = g->ShotPosition(s);
    float* v = pOut + 12 * n++;
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    std::memcpy(v + 3, s.afRows, sizeof s.afRows);
  }
  // The record was zeroed above, so leaving here keeps its shot pointer null and Draw skips it.
  if (n == 0) return;
  for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[kRecordColour + c]);
  r->afColour[3] = g->m_fFade * BlendAlphaFactor(d);
  r->fElapsed = g->m_fElapsed;
  std::memcpy(r->afFrames, g->m_afFrames, sizeof r->afFrames);
  r->nShots = n;
  r->pShots = pOut;
  // Degrees per second become an angle in radians: 90 over 2 seconds gives about 3.14.
  r->fSpin = F(d, kSpin) * g->m_fElapsed * kDegrees;
}

void CGeneratorFullAutoBullet::Draw(void* pRecord) {
  const auto* r = static_cast<const SFullAutoRecord*>(pRecord);
  if (!r || !r->pShots || r->nShots <= 0 || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("FullAutoBullet");
  ApplyBlendPreset(d);
  UseDeclaration(kFullAutoDeclaration);
  VirtualGPU::SetShaderVariant(81, d[2] == 0 ? 1 : 0);
  // Two tints go to the shader, one from the entry and one from the record, and both carry the
  // record's faded alpha.
  const float afColour[4] = {ColourByte(d[kColour]), ColourByte(d[kColour + 1]), ColourByte(d[kColour + 2]),
                             r->afColour[3]};
  VirtualGPU::SetVertexShaderConstants(32, 4, afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afColour);
  const float afShape[4] = {F(d, kShape0), F(d, kShapeRandom), F(d, kShape2), r->fSpin};
  VirtualGPU::SetVertexShaderConstants(34, 4, afShape);
  // The four rectangles fill registers 35 to 38 and the two frame sets 39 and 40, so a larger
  // array here would run into the counts at 41.
  float afRects[4][4], afFrames[2][4];
  kindparts::AtlasRectsOfTwo(d, kAnimationA, kAnimationB, afRects);
  AtlasFrameIndices(ReadTextureAnimation(d + kAnimationA), r->fElapsed, afFrames[0]);
  AtlasFrameIndices(ReadTextureAnimation(d + kAnimationB), r->fElapsed, afFrames[1]);
  VirtualGPU::SetVertexShaderConstants(35, 16, afRects[0]);
  VirtualGPU::SetVertexShaderConstants(39, 8, afFrames[0]);
  const float afCounts[4] = {static_cast<float>(d[kShaderFramesA]), static_cast<float>(d[kShaderFramesA + 1]),
                             static_cast<float>(d[kShaderFramesB]), static_cast<float>(d[kShaderFramesB + 1])};
  VirtualGPU::SetVertexShaderConstants(41, 4, afCounts);
  BindStaticGeometry(7, 0);
  // The three streams share one buffer and one stride, since each shot's 12 floats are read as
  // parts of one element.
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 13; ++k) s->Bind(k, r->pShots, kShotVertexBytes);
  SetDeclarationInstancing(kFullAutoDeclaration, 0, static_cast<uint32_t>(r->nShots) * 12);
  DrawIndexedEffect(d, 1, 3, 18);
  EndDeclaration(kFullAutoDeclaration);
  VirtualGPU::EndEvent();
}

bool ConstructFullAutoBullet(void* pBlock, const SGeneratorRequest& r) {
  return ConstructGeneratorIn<CGeneratorFullAutoBullet>(pBlock, r);
}

// --- the tracer riding with its object ---

CGeneratorBullet::CGeneratorBullet(const SGeneratorRequest& r) : CGenerator(r) {
  m_nDrawDataMode = 0;
  m_nEmissionMode = 2;
  m_fLingerTime = 0.0f;
  const uint8_t* d = r.pDefinition;
  if (!d) {
    m_bConstructed = 0;
    return;
  }
  m_afFrames[0] = RandomFrame(d[kFramesA]);
  m_afFrames[1] = RandomFrame(d[kFramesA + 2]);
  m_afFrames[2] = RandomFrame(d[kFramesB]);
  m_afFrames[3] = RandomFrame(d[kFramesB + 2]);
  CaptureOwnerState();
}

// Adds up the same three shape values that the record hands to the shader, so the bound follows
// the entry.
float CGeneratorBullet::GetRadius() const {
  return m_pEntry ? F(m_pEntry, kShape2) + F(m_pEntry, kShape0) + F(m_pEntry, kShapeRandom) : 0.0f;
}

// Only the rotation is kept, as the origin is read anew in Build. The tracer thus moves with its
// generator but turns only when this is called. Without a node the rows are those of the identity.
void CGeneratorBullet::CaptureOwnerState() {
  zylib::Matrix44 pose;
  pose.SetIdentity();
  if (m_pNode) m_pNode->GetOwnerPose(&pose);
  for (int i = 0; i < 3; ++i) m_aRows[i] = pose.row[i];
}

void CGeneratorBullet::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  auto* g = static_cast<CGeneratorBullet*>(pGenerator);
  auto* r = static_cast<SBulletRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[kRecordColour + c]);
  r->afColour[3] = g->m_fFade * BlendAlphaFactor(d);
  const zylib::Vector4 o = g->GetOrigin();
  r->afOrigin[0] = o.x;
  r->afOrigin[1] = o.y;
  r->afOrigin[2] = o.z;
  r->afOrigin[3] = F(d, kShape2);
  // Without an owner the record keeps bPresent at 0 from the clearing above, and Draw leaves it
  // out.
  if (!g->m_pNode || !g->m_pNode->GetOwner()) return;
  for (int i = 0; i < 3; ++i) std::memcpy(r->afRows + 4 * i, &g->m_aRows[i].x, 16);
  r->afWords[0] = F(d, kShape0);
  r->afWords[1] = F(d, kShapeRandom);
  r->afWords[2] = g->m_fElapsed;
  std::memcpy(r->afFrames, g->m_afFrames, sizeof r->afFrames);
  r->bPresent = 1;
}

void CGeneratorBullet::Draw(void* pRecord) {
  const auto* r = static_cast<const SBulletRecord*>(pRecord);
  if (!r || !r->bPresent || !r->pEntry) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("Bullet");
  ApplyBlendPreset(d);
  UseDeclaration(17);
  VirtualGPU::SetShaderVariant(37, d[2] == 0 ? 1 : 0);
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afOrigin);
  // Twelve floats take registers 34 to 36, which is why the words follow at 37.
  VirtualGPU::SetVertexShaderConstants(34, 12, r->afRows);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afWords);
  const float afFramesA[4] = {r->afFrames[0], r->afFrames[1], 0.0f, 0.0f};
  const float afFramesB[4] = {r->afFrames[2], r->afFrames[3], 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(38, 4, afFramesA);
  VirtualGPU::SetVertexShaderConstants(41, 4, afFramesB);
  float afRects[4][4];
  kindparts::AtlasRectsOfTwo(d, kAnimationA, kAnimationB, afRects);
  VirtualGPU::SetVertexShaderConstants(39, 8, afRects[0]);
  VirtualGPU::SetVertexShaderConstants(42, 8, afRects[2]);
  const float afCounts[4] = {static_cast<float>(d[kShaderFramesA]), static_cast<float>(d[kShaderFramesA + 1]),
                             static_cast<float>(d[kShaderFramesB]), static_cast<float>(d[kShaderFramesB + 1])};
  VirtualGPU::SetVertexShaderConstants(44, 4, afCounts);
  BindStaticGeometry(7, 0);
  DrawIndexedEffect(d, 1, 3, 18);
  EndDeclaration(17);
  VirtualGPU::EndEvent();
}

// --- the flak burst ---

void CGeneratorFlakGun::SetFlakScale(float f) { g_fFlakScale = f; }

// Both layer times must be finite and the longer one positive, or the burst stays unconstructed.
// That longer time becomes the linger time, so neither layer sets it alone.
CGeneratorFlakGun::CGeneratorFlakGun(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace flakdef;
  m_nDrawDataMode = 0;
  m_nEmissionMode = 0;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  const float fOuter = F(d, kOuterTime), fInner = F(d, kInnerTime);
  if (!std::isfinite(fOuter) || !std::isfinite(fInner)) return;
  m_fLingerTime = fOuter > fInner ? fOuter : fInner;
  if (!(m_fLingerTime > 0.0f)) return;
  // A weapon's value under key 0 is the inner radius, and the outer is twice that: 30 gives 60. A
  // value that is not finite counts as 0, which leaves no puffs to draw.
  if (OwnerKindOf(r.pNode) == kObjectKindWeapon) {
    const float a = OwnerFloatValue(r.pNode, 0);
    m_fInnerRadius = std::isfinite(a) ? a : 0.0f;
    m_fOuterRadius = 2.0f * m_fInnerRadius;
  }
  m_bConstructed = 1;
}

// Twice the larger radius plus the size and expansion values: radii of 30 and 60 contribute 120
// before those are added.
float CGeneratorFlakGun::GetRadius() const {
  using namespace flakdef;
  if (!m_pEntry) return 0.0f;
  const float m = m_fInnerRadius > m_fOuterRadius ? m_fInnerRadius : m_fOuterRadius;
  return 2.0f * m + F(m_pEntry, kInnerScale) + F(m_pEntry, kOuterScale) + F(m_pEntry, kExpansion);
}

void CGeneratorFlakGun::PrepareDraw() {
  using namespace flakdef;
  auto* r = static_cast<SFlakRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  std::memset(r, 0, sizeof *r);
  const float t = m_fElapsed;
  const float fOuterTime = F(d, kOuterTime), fInnerTime = F(d, kInnerTime);
  // Gives the part of a layer's time that has passed, held between 0 and 1. At 1 second of 4 the
  // share is 0.25, so a channel going from 0.2 to 0.6 stands at 0.3. A time of 0 keeps the start
  // colour, and the shorter layer holds its end colour while the other runs on.
  auto share = [t](float fTime) {
    float k = fTime != 0.0f ? t / fTime : 0.0f;
    ClampInPlace(&k, 0.0f, 1.0f);
    return k;
  };
  auto lerp = [d](uint32_t a, uint32_t b, int c, float k) {
    return ColourByte(d[a + c]) + (ColourByte(d[b + c]) - ColourByte(d[a + c])) * k;
  };
  auto curve = [d](uint32_t at, float x, float range) {
    return EvalKeyCurve(*reinterpret_cast<const SKeyCurve*>(d + at), x, range);
  };
  const float kInner = share(fInnerTime), kOuter = share(fOuterTime);
  for (int c = 0; c < 3; ++c) {
    r->afInner[c] = lerp(kInnerFrom, kInnerTo, c, kInner);
    r->afOuter[c] = lerp(kOuterFrom, kOuterTo, c, kOuter);
  }
  // Fade and blend factor scale the inner alpha only; the outer value is passed on as its curve
  // gives it.
  r->afInner[3] = curve(kInnerAlpha, t, fInnerTime) * m_fFade * BlendAlphaFactor(d);
  r->afOuter[3] = curve(kOuterValue, t, fOuterTime);
  r->fInnerSize = curve(kInnerSize, t, fInnerTime) * F(d, kInnerScale);
  r->fOuterSize = curve(kOuterSize, t, fOuterTime) * F(d, kOuterScale);
  r->fExpansion = fOuterTime != 0.0f ? F(d, kExpansion) * t / fOuterTime : 0.0f;
  const zylib::Vector4 o = GetOrigin();
  r->afOrigin[0] = o.x;
  r->afOrigin[1] = o.y;
  r->afOrigin[2] = o.z;
  r->afOrigin[3] = r->fOuterSize;
  r->fInnerRadius = m_fInnerRadius;
  r->fOuterRadius = m_fOuterRadius;
  r->fSeed = r->fSeed2 = m_fSeed;
  r->fScale = F(d, kScale) * g_fFlakScale;
  r->pEntry = d;
  r->fElapsed = t;
  // The puff count grows with the product of the radii: 30 and 60 with a density of 0.05 give 90,
  // if kMaxPuffs allows it. Converting a float beyond the integer range is undefined, hence the
  // clamp first. A NaN density fails both comparisons and gives 0.
  const float ab = m_fInnerRadius * m_fOuterRadius;
  if (ab > 0.0f) {
    // Clamped before it becomes an integer.
    const float n = F(d, kDensity) * ab;
    r->nPuffs = n >= static_cast<float>(kMaxPuffs) ? kMaxPuffs : n > 0.0f ? static_cast<int32_t>(n) : 0;
  }
}

void CGeneratorFlakGun::Draw(void* pRecord) {
  const auto* r = static_cast<const SFlakRecord*>(pRecord);
  if (!r || !r->pEntry || r->nPuffs <= 0) return;
  const uint8_t* d = r->pEntry;
  const bool bSoft = static_cast<int8_t>(d[5]) > 0;
  VirtualGPU::BeginEvent("FlakGun");
  UseDeclaration(3);
  // Draws one layer of the burst. Both layers share the puff count, radii and texture, while
  // preset, variant, colour, size and expansion come from the caller. The origin is put together
  // anew because the record's fourth value holds the outer size.
  auto layer = [&](uint32_t nPreset, uint32_t nVariant, const float* pColour, float fSize, float fExpansion) {
    VirtualGPU::ApplyStatePreset(nPreset);
    VirtualGPU::SetShaderVariant(ShaderOfPair(d, 79, 80), nVariant);
    VirtualGPU::SetVertexShaderConstants(32, 4, pColour);
    const float afOrigin[4] = {r->afOrigin[0], r->afOrigin[1], r->afOrigin[2], fSize};
    VirtualGPU::SetVertexShaderConstants(33, 4, afOrigin);
    // Four floats are read starting at fInnerRadius, so the members that follow it in the record
    // must keep their order.
    VirtualGPU::SetVertexShaderConstants(34, 4, &r->fInnerRadius);
    float afRects[2][4];
    GetAtlasRectA(d + kAnimationA, d, afRects[0]);
    GetAtlasRectB(d + kAnimationA, d, afRects[1]);
    VirtualGPU::SetVertexShaderConstants(35, 8, afRects[0]);
    VirtualGPU::SetVertexShaderConstants(37, 4, r->afZero);
    const float afExpansion[4] = {fExpansion, 0.0f, 0.0f, 0.0f};
    VirtualGPU::SetVertexShaderConstants(38, 4, afExpansion);
    SetAtlasShaderParams(ReadTextureAnimation(d + kAnimationA), 41);
    BindStaticGeometry(0, 0);
    SetDeclarationInstancing(3, 0, static_cast<uint32_t>(r->nPuffs) * 4);
    DrawIndexedEffect(d, 1, 3, 6);
  };
  // The outer layer is drawn before the inner, and a layer whose fourth value is not positive is
  // skipped. In the variant, bit 1 marks the outer layer and bit 2 soft particles, so a soft outer
  // layer gives 3 and a soft inner one 2.
  if (r->afOuter[3] > 0.0f) layer(18, bSoft ? 3 : 1, r->afOuter, r->fOuterSize, r->fExpansion);
  if (r->afInner[3] > 0.0f) layer(19, bSoft ? 2 : 0, r->afInner, r->fInnerSize, 0.0f);
  EndDeclaration(3);
  VirtualGPU::EndEvent();
}

// One descriptor is refilled for each kind, so every field must be right before its call. The flak
// burst has to clear pfnBuild, which would otherwise still be the tracer's Build and cast the
// generator to the wrong class; its record is filled by PrepareDraw instead.
void RegisterGunfireGenerators() {
  SGeneratorKind k;
  k.pfnConstruct = &ConstructFullAutoBullet;
  k.pfnBuild = &CGeneratorFullAutoBullet::Build;
  k.pfnDraw = &CGeneratorFullAutoBullet::Draw;
  RegisterGeneratorKind(34, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorBullet>;
  k.pfnBuild = &CGeneratorBullet::Build;
  k.pfnDraw = &CGeneratorBullet::Draw;
  RegisterGeneratorKind(11, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorFlakGun>;
  k.pfnBuild = nullptr;
  k.pfnDraw = &CGeneratorFlakGun::Draw;
  RegisterGeneratorKind(8, &k);
}

}  // namespace Effector
