/*
 * Runs five kinds of smoke and vapour effect, from a missile's long trail to a flat vapour sheet
 * on a game object. A constructor checks the definition's numbers, takes any ring records it needs
 * and sets m_bConstructed as its last step, so an early return leaves the generator marked
 * unbuilt. Update and Emit then move the live state on, and Build (PrepareDraw for the missile)
 * copies that state into a draw record. FillDrawRecord adds what has to be reserved or looked up,
 * so it relies on Build having filled the record first. Draw takes the effect's state from that
 * record and not from the generator, and skips a record whose segment, path or vertex slot was not
 * obtained. The two trail kinds keep their points in rings inside one shared record buffer, while
 * the rising column derives its particle count from time alone.
 */
#include "effector/SmokeGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectFiles.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/GeneratorKinds.h"
#include "effector/KindHelpers.h"
#include "effector/KindParts.h"
#include "effector/MissileSmokePalette.h"
#include "effector/PathTexture.h"
#include "effector/TrailSegments.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using kindparts::CurveAt;
using kindparts::F;
using kindparts::I;
using kindparts::Put3;
using kindparts::Share;

constexpr int32_t kOnlineVersus = 4;
constexpr int32_t kIntensityKey = 8;
// More records than the effect arena could hold are refused before they become an integer.
constexpr float kMaxRecords = 65536.0f;

zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The vector's own w is ignored; the caller's scalar takes its place, such as a birth time or a
// size.
void Put4(float* p, const zylib::Vector4& v, float w) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
  p[3] = w;
}

CRecordBuffer* Records() { return CLibrary::GetRecordBuffer(); }

// The index n counts from the start of the block, while GetElement wants a place in the shared
// buffer, hence the added nOffset. An index outside the block gives null, which the ring writers
// rely on to drop the write.
float* RecordAt(const SBlockRecord* pBlock, int32_t n) {
  CRecordBuffer* p = Records();
  if (!p || !pBlock || n < 0 || n >= pBlock->nSize) return nullptr;
  return static_cast<float*>(p->GetElement(pBlock->nOffset + n));
}

// The online versus rule reads a game object's component value; other plays and other owners
// answer the fallback.
bool VersusValue(const CNode* pNode, float* pOut) {
  // The result says whether the versus rule applies, not whether a value was read. A caller must
  // therefore load *pOut with its fallback before calling.
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  if (!h.pfnOnlineRuleKind || h.pfnOnlineRuleKind() != kOnlineVersus) return false;
  // Returning true here leaves *pOut untouched, so the caller's preset value stands.
  if (!FollowsGameObject(pNode) || !h.pfnComponentValue) return true;
  const float f = h.pfnComponentValue(pNode->GetOwner(), kIntensityKey);
  *pOut = std::isfinite(f) ? f : 0.0f;
  return true;
}

float Alpha(const CGenerator& g, float fCurve) { return kindparts::FadedAlpha(g, fCurve); }

}  // namespace

// --- missile smoke ---

CGeneratorMissileSmoke::CGeneratorMissileSmoke(const SGeneratorRequest& r)
    : CGenerator(r), m_vKey{0, 0, 0, 1}, m_vNewestKey{0, 0, 0, 1}, m_vNode{0, 0, 0, 1}, m_vStart{0, 0, 0, 1} {
  using namespace missiledef;
  m_nDrawDataMode = 4;
  m_nPalette = r.nSkillLevel;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  // Fills m_afNext, which the StoreKey call at the end of this constructor writes out with the
  // first key.
  DrawRandom();
  m_vKey = m_vNewestKey = m_vNode = m_vStart = GetPosition();
  // Default speed and lifetime for owners that report none: the trail is then sized for 15 * 1000
  // = 15000 units.
  float e = 1000.0f, f = 15.0f;
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  float fSpeed = 0.0f, fLife = 0.0f;
  if (OwnerKindOf(m_pNode) == kObjectKindWeapon && h.pfnTrailValues &&
      h.pfnTrailValues(m_pNode->GetOwner(), &fSpeed, &fLife)) {
    e = fSpeed;
    f = fLife;
  }
  const float s = F(d, kStep);
  // The step divides below and in Update, so zero, negative and non-finite values are refused
  // before anything is allocated.
  if (!PositiveFinite(s) || !PositiveFinite(F(d, kLife)) || !std::isfinite(e) || !std::isfinite(f)) return;
  m_fLength = f * e;
  // With a step under 1 the ring is sized for the smoke's own life when that is shorter than the
  // flight. At speed 1000, flight 15 and kLife 6, the length drops from 15000 to 6000 and the ring
  // shrinks with it.
  if (s < 1.0f && f > F(d, kLife)) m_fLength = F(d, kLife) * e;
  if (!std::isfinite(m_fLength) || m_fLength < 0.0f) return;
  // One key stands for 12 steps, so a length of 15000 with a step of 10 asks for 15000 / 120 = 125
  // keys.
  m_nCapacity = kindparts::RingCapacity(m_fLength / (s * 12.0f));
  // The negated comparison also refuses a size that is not below the limit for any other reason,
  // and a missing record buffer ends here too.
  if (m_nCapacity < 1 || !(static_cast<float>(RingSize()) < kMaxRecords) || !Records()) return;
  m_pRecordA = Records()->Alloc(RingSize());
  m_pRecordB = m_pRecordA ? Records()->Alloc(RingSize()) : nullptr;
  // The trail needs both rings, since PrepareDraw picks one by view direction. If either
  // allocation fails, Release runs and the generator stays unconstructed.
  if (!m_pRecordB) {
    Release();
    return;
  }
  if (!kindparts::SetEmissionTiming(this, F(d, kTimed) > 0.0f, F(d, kDuration))) {
    Release();
    return;
  }
  m_fLingerTime = F(d, kLife);
  // Storing the spawn point at once means a constructed trail holds at least one key, so the
  // newest index m_nKeys - 1 starts at 0 and not at -1.
  StoreKey(m_fElapsed);
  m_bConstructed = 1;
}

void CGeneratorMissileSmoke::DrawRandom() {
  EffectRandom& random = EffectRandom::Get();
  for (float& f : m_afNext) f = random.Next();
}

const float* CGeneratorMissileSmoke::GetRingRecord(bool bBackward, int32_t n) const {
  return RecordAt(bBackward ? m_pRecordB : m_pRecordA, n);
}

// A key takes two records of four floats: position with time, then three random values with the
// key's index. Behind it goes an end pair that the next key overwrites. Key 3 fills forward
// records 6 and 7 with the end at 8 and 9, where key 4 will go. In a backward ring of 40 records
// key 3 sits at 32 and 33 with its end at 30 and 31, again key 4's place.
void CGeneratorMissileSmoke::PutKey(int32_t c, const zylib::Vector4& p, float fTime, const float* pRandom) {
  const float afKey[4] = {p.x, p.y, p.z, fTime};
  const float afValues[4] = {pRandom[0], pRandom[1], pRandom[2], static_cast<float>(c)};
  const float afEnd[4] = {0.0f, 0.0f, 0.0f, kEndTime};
  const float afZero[4] = {};
  // A record outside the block is silently left unwritten. The 16 bytes are one record of four
  // floats.
  auto put = [](const SBlockRecord* b, int32_t n, const float* v) {
    if (float* q = RecordAt(b, n)) std::memcpy(q, v, 16);
  };
  // The forward ring: the key, then the strip's end.
  put(m_pRecordA, 2 * c, afKey);
  put(m_pRecordA, 2 * c + 1, afValues);
  put(m_pRecordA, 2 * c + 2, afEnd);
  put(m_pRecordA, 2 * c + 3, afZero);
  // The backward ring runs down from its end, the strip's end before the key.
  const int32_t b = RingSize() - 2 - 2 * c;
  put(m_pRecordB, b, afKey);
  put(m_pRecordB, b + 1, afValues);
  put(m_pRecordB, b - 2, afEnd);
  put(m_pRecordB, b - 1, afZero);
}

// Appends m_vKey with the values in m_afNext, so both must be set before the call.
void CGeneratorMissileSmoke::StoreKey(float fTime) {
  // The margin of 2 leaves room for the end pair. With a capacity of 10, keys 0 to 7 fill up; the
  // next call writes the previous key at 0 and the new one at 1, leaving m_nKeys at 2.
  if (m_nKeys >= m_nCapacity - 2) {
    // The ring wraps: the previous key starts it again so that the strip stays whole.
    m_bWrapped = 1;
    m_nKeys = 0;
    PutKey(m_nKeys++, m_vNewestKey, m_fNewestTime, m_afNewest);
  }
  PutKey(m_nKeys++, m_vKey, fTime, m_afNext);
  // The newest-key copy changes after the writes, because the wrap above still needs the key
  // before this one.
  m_vNewestKey = m_vKey;
  m_fNewestTime = fTime;
  std::memcpy(m_afNewest, m_afNext, sizeof m_afNewest);
}

// Walks from the last node towards the current position in fixed steps, so node spacing follows
// distance travelled and not frame rate. Each kNodesPerKey-th node is stored as a key; the rest
// are just counted in m_nNodes.
void CGeneratorMissileSmoke::Update(float dt) {
  using namespace missiledef;
  CGenerator::Update(dt);
  if (m_eState != kRunning || !m_pEntry) return;
  const zylib::Vector4 pos = GetPosition();
  zylib::Vector4 u = Sub(pos, m_vNode);
  const float fDist = u.Length3();
  // For a demo entry a distance beyond 10000 lays nothing and leaves m_vNode where it was, so
  // laying resumes once the owner is within that distance of the old node.
  if (fDist > 10000.0f && m_pNode && !m_pNode->HasElementMode() && OwnerKindOf(m_pNode) == kObjectKindDemoEntry) {
    m_fLastNodeTime = m_fElapsed;
    return;
  }
  const float s = F(m_pEntry, kStep);
  if (!std::isfinite(fDist)) {
    // A move past what a float measures lays nothing; the trail goes on from where it is now.
    m_vNode = pos;
    m_fLastNodeTime = m_fElapsed;
    return;
  }
  // A short move leaves m_vNode alone, so slow movement adds up over several updates until it
  // exceeds one step. The negated tests also catch a step that is not a number.
  if (!(s > 0.0f) || !(fDist > s)) {
    m_fLastNodeTime = m_fElapsed;
    return;
  }
  u = {u.x / fDist, u.y / fDist, u.z / fDist, 0.0f};
  // With a distance of 35 and a step of 10 this gives 3 nodes, at 10, 20 and 30; the remaining 5
  // units stay between m_vNode and the owner and count towards the next update. The division is
  // done in double because the quotient can be far larger than an int holds.
  const double fSteps = std::floor(static_cast<double>(fDist) / s);
  const float fSpan = m_fElapsed - m_fLastNodeTime;
  // Nodes past what the ring can hold, or past the keys a frame may add, only move the node on.
  const int32_t nKeys = m_nCapacity + 2 < kMaxKeysPerUpdate ? m_nCapacity + 2 : kMaxKeysPerUpdate;
  const int64_t nKeep = int64_t{kNodesPerKey} * nKeys;
  // The comparison is made in double before the cast, so an enormous step count is replaced by
  // nKeep and never converted to an integer.
  const int64_t nRun = fSteps < static_cast<double>(nKeep) ? static_cast<int64_t>(fSteps) : nKeep;
  const double fSkipped = fSteps - static_cast<double>(nRun);
  if (fSkipped > 0.0) {
    // The skipped steps are jumped at the old end of the move, so the nodes that do get laid are
    // those nearest the owner's present position.
    const float k = static_cast<float>(fSkipped * s);
    m_vNode = {m_vNode.x + u.x * k, m_vNode.y + u.y * k, m_vNode.z + u.z * k, 1.0f};
  }
  for (int64_t i = 0; i < nRun; ++i) {
    m_vNode = {m_vNode.x + u.x * s, m_vNode.y + u.y * s, m_vNode.z + u.z * s, 1.0f};
    m_fNodeTime = m_fElapsed + static_cast<float>((fSkipped + static_cast<double>(i)) / fSteps) * fSpan;
    // m_nNodes carries over between updates. Whatever it holds after the loop is the loose tail
    // past the last key, which PrepareDraw submits as its own segment.
    if (++m_nNodes >= kNodesPerKey) {
      m_nNodes = 0;
      m_vKey = m_vNode;
      // The random values are redrawn before StoreKey, so each key gets its own set.
      DrawRandom();
      StoreKey(m_fNodeTime);
    }
  }
  m_fLastNodeTime = m_fElapsed;
}

// Copies the trail's state into the draw record, chooses the ring that suits the view and reserves
// up to two trail segments: one for the stored keys and one for the loose nodes.
void CGeneratorMissileSmoke::PrepareDraw() {
  using namespace missiledef;
  auto* r = static_cast<SMissileSmokeRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const uint8_t* d = m_pEntry;
  // Clearing first matters for the early return below: pRing stays null and both counts stay at or
  // under zero, which Draw takes as nothing to do.
  std::memset(r, 0, sizeof *r);
  r->nActive = 1;
  r->pEntry = d;
  r->nNewest = m_nKeys - 1;
  r->nWrapped = m_bWrapped;
  // Before the ring wraps this counts the spans between keys, so 5 keys give 4 and a single key
  // gives 0. After a wrap the whole capacity is used.
  r->nKeys = m_bWrapped ? m_nCapacity : (m_nKeys - 1 > 0 ? m_nKeys - 1 : 0);
  r->nNodes = m_nNodes;
  r->nKeySegment = r->nNodeSegment = -1;
  if (r->nKeys <= 0 && r->nNodes <= 0) return;
  // The four animation blocks start at bytes 32, 56, 80 and 104; Draw turns the same offsets back
  // into these indices.
  for (uint32_t i = 0; i < 4; ++i) kindhelp::AnimationVector(d, 32 + 24 * i, m_fElapsed, r->afAnimation[i]);
  // A palette number of 1 or more that is found replaces the definition's colour bytes; zero,
  // negative and unknown numbers fall back to them.
  if (const CMissileSmokePalette::SEntry* p = m_nPalette >= 1 ? CMissileSmokePalette::Get().Find(m_nPalette) : nullptr) {
    std::memcpy(r->afColour, p->afA, sizeof p->afA);
  } else {
    for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[kColour + c]);
  }
  // The fourth component carries the current time. It is written after the palette copy so that
  // the copy cannot replace it.
  r->afColour[3] = m_fElapsed;
  zylib::Vector4 u = Sub(m_vKey, m_vStart);
  const float fLen = u.Length3();
  float c = 0.0f;
  // A trail whose last key is still at its start has no direction; fEndOn and c then stay 0, which
  // selects the forward ring and no end-on pass.
  if (fLen > 0.0f && std::isfinite(fLen)) {
    u = {u.x / fLen, u.y / fLen, u.z / fLen, 0.0f};
    c = u.Dot3(GetCurrentNodeView().mtxCamera.row[2]);
    // Maps the cosine between trail and camera axis from 0.9..1 to 0..1. A value of 0.95 gives
    // 0.5, and anything up to 0.9 gives 0, which makes Draw leave out its second pass.
    float a = std::fabs(c);
    ClampInPlace(&a, 0.9f, 1.0f);
    r->fEndOn = (a - 0.9f) * 10.0f;
  }
  r->bBehind = c < 0.0f ? 1 : 0;
  r->nStrip = 1;
  r->pRing = r->bBehind ? m_pRecordB : m_pRecordA;
  // Before a wrap the backward ring starts at its newest key. With 40 records and 5 keys this is
  // 40 - 10 = 30, exactly where PutKey placed key 4.
  r->nRingStart = !r->bBehind ? 0 : (m_bWrapped ? 8 : RingSize() - 2 * m_nKeys);
  TrailSegments& segments = TrailSegments::Get();
  // The half is kept in the record so that Draw binds the one these segments were reserved in.
  r->nTrailHalf = TrailSegments::PrepareHalf();
  if (r->nKeys > 0) {
    // Each key span takes 24 entries for the end-on pass and 2 for the strip. With 5 spans that is
    // 130 entries, and Draw finds the strip's part from entry 120 on.
    STrailSegment* s = segments.Add(d, r->nKeys * 26, &r->nKeySegment);
    if (!s) {
      // If a segment cannot be had, the whole effect is skipped for this frame, including any part
      // already reserved.
      r->nActive = 0;
      return;
    }
    s->nPointCount = r->nKeys;
    // Segment starts index the shared record buffer, so the block's own offset is added to the
    // position inside the ring.
    s->nPointStart = r->pRing->nOffset + r->nRingStart;
    s->fNow = m_fElapsed;
    s->nStrideBase = 12 * 32;
    s->auKind[0] = static_cast<uint32_t>(r->bBehind);
  }
  if (r->nNodes > 0) {
    STrailSegment* s = segments.Add(d, 2 * r->nNodes, &r->nNodeSegment);
    if (!s) {
      r->nActive = 0;
      return;
    }
    s->bSingleVertex = 1;
    s->nPointCount = r->nNodes;
    // The loose nodes follow the newest key. Its records are always taken from the forward ring
    // here, whichever ring the strip uses.
    s->nPointStart = m_pRecordA->nOffset + 2 * (m_nKeys > 0 ? m_nKeys - 1 : 0);
    s->fNow = m_fElapsed;
    s->fStartTime = m_fNodeTime;
    s->fEndTime = m_fLastNodeTime;
    s->nStrideBase = 32;
  }
  float afNode[4], afKey[4];
  Put4(afNode, m_vNode, m_fNodeTime);
  Put4(afKey, m_vNewestKey, m_fNewestTime);
  // The two ends of the loose tail swap with the view direction, in step with the ring that was
  // chosen.
  std::memcpy(r->afFirst, r->bBehind ? afNode : afKey, 16);
  std::memcpy(r->afSecond, r->bBehind ? afKey : afNode, 16);
  std::memcpy(r->afRandom, m_afNewest, sizeof r->afRandom);
}

void CGeneratorMissileSmoke::Draw(void* pRecord) {
  using namespace missiledef;
  const auto* r = static_cast<const SMissileSmokeRecord*>(pRecord);
  if (!r || !r->nActive || !r->pEntry || !r->pRing || (r->nKeys <= 0 && r->nNodes <= 0)) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("MissileSmoke");
  ApplyBlendPreset(d);
  uint32_t nVariant = 0;
  // These are bytes 17 and 19 of each of the four 24-byte animation blocks, for example 32 + 17 =
  // 49 and 56 + 17 = 73. One nonzero byte switches the variant for both passes.
  for (uint32_t at : {49u, 51u, 73u, 75u, 97u, 99u, 121u, 123u})
    if (d[at]) nVariant = 4;
  const float af31[4] = {static_cast<float>(d[100]), static_cast<float>(d[101]), static_cast<float>(d[124]),
                         static_cast<float>(d[125])};
  const float af34[4] = {F(d, kWord12), F(d, kWord272), F(d, kWord288), F(d, kWord268)};
  const float af41[4] = {static_cast<float>(r->bBehind), r->fEndOn, static_cast<float>(r->nStrip),
                         static_cast<float>(r->nKeys - 1)};
  const float af45[4] = {static_cast<float>(r->nNodes), 0.0f, 0.0f, 0.0f};
  const float af46[4] = {0.1f, static_cast<float>(I(d, kPuffs) > 1 ? I(d, kPuffs) : 1), 0.0f, 0.0f};
  const float af47[4] = {25.0f, 45.0f, 0.0f, 0.0f};
  const float fPage = GetAtlasPageSize(d);
  // Loads one block into two neighbouring registers: its atlas rectangle as a fraction of the
  // page, then its animation vector. Block 80 maps to vector (80 - 32) / 24 = 2. A page size of
  // zero leaves the rectangle undivided.
  auto rects = [&](uint32_t nBlock, uint32_t nRegister) {
    float afRect[4];
    GetAtlasRectA(d + nBlock, d, afRect);
    for (float& f : afRect) f = fPage > 0.0f ? f / fPage : f;
    VirtualGPU::SetVertexShaderConstants(nRegister, 4, afRect);
    VirtualGPU::SetVertexShaderConstants(nRegister + 1, 4, r->afAnimation[(nBlock - 32) / 24]);
  };
  auto common = [&] {
    VirtualGPU::SetVertexShaderConstants(31, 4, af31);
    VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
    VirtualGPU::SetVertexShaderConstants(33, 4, r->afFirst);
    VirtualGPU::SetVertexShaderConstants(34, 4, af34);
    VirtualGPU::SetVertexShaderConstants(37, 4, r->afSecond);
    VirtualGPU::SetVertexShaderConstants(40, 4, r->afRandom);
    VirtualGPU::SetVertexShaderConstants(41, 4, af41);
    VirtualGPU::SetVertexShaderConstants(45, 4, af45);
    VirtualGPU::SetVertexShaderConstants(46, 4, af46);
    VirtualGPU::SetVertexShaderConstants(47, 4, af47);
  };
  CRecordBuffer* pRing = Records();
  TrailSegments& segments = TrailSegments::Get();
  const int32_t k = r->nKeys;
  // The strip draws k - 1 pieces, so it needs at least two spans.
  if (r->nStrip > 0 && k > 1) {
    UseDeclaration(11);
    VirtualGPU::SetShaderVariant(ShaderOfPair(d, 4, 5), nVariant);
    common();
    rects(32, 35);
    rects(56, 38);
    BindStaticGeometry(0, 0);
    // The four streams read the same segment at consecutive entries past the 24 * k that belong to
    // the end-on pass. The 1/12 scale answers the key segment's stride base of 12 * 32, bringing
    // it to the 32 used for loose nodes.
    const int32_t aStream[4] = {9, 15, 11, 13}, aOffset[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
      segments.SetStrideScale(1.0f / 12.0f);
      segments.BindStream(r->nTrailHalf, r->nKeySegment, aStream[i], 24 * k + aOffset[i]);
    }
    // The scale is state of the shared TrailSegments object, so it goes back to 1 before anything
    // else binds through it.
    segments.SetStrideScale(1.0f);
    if (pRing) {
      // A stride of 32 bytes is one key of two records. Starting each stream two records after the
      // last lets one piece see its key and the two that follow it.
      pRing->BindStream(8, r->pRing, r->nRingStart, 32);
      pRing->BindStream(12, r->pRing, r->nRingStart + 2, 32);
      pRing->BindStream(14, r->pRing, r->nRingStart + 4, 32);
    }
    SetDeclarationInstancing(11, 0, static_cast<uint32_t>(k - 1) * 4);
    DrawIndexedEffect(d, 1, 3, 6);
    EndDeclaration(11);
  }
  // This pass runs just when the trail points nearly along the camera axis. It is drawn on top of
  // the strip and does not replace it.
  if (r->fEndOn > 0.0f) {
    UseDeclaration(12);
    common();
    rects(80, 35);
    rects(104, 38);
    BindStaticGeometry(0, 0);
    auto nodes = [&] {
      if (r->nNodes <= 0 || r->nNodeSegment < 0) return;
      VirtualGPU::SetShaderVariant(ShaderOfPair(d, 2, 3), nVariant);
      segments.BindStream(r->nTrailHalf, r->nNodeSegment, 9, 0);
      segments.BindStream(r->nTrailHalf, r->nNodeSegment, 11, 1);
      SetDeclarationInstancing(12, 0, static_cast<uint32_t>(r->nNodes) * 4);
      DrawIndexedEffect(d, 1, 3, 6);
    };
    auto keys = [&] {
      if (k <= 0 || r->nKeySegment < 0) return;
      VirtualGPU::SetShaderVariant(ShaderOfPair(d, 0, 1), nVariant);
      segments.SetStrideScale(1.0f / 12.0f);
      segments.BindStream(r->nTrailHalf, r->nKeySegment, 9, 0);
      segments.BindStream(r->nTrailHalf, r->nKeySegment, 11, 1);
      segments.SetStrideScale(1.0f);
      if (pRing) {
        pRing->BindStream(8, r->pRing, r->nRingStart, 32);
        pRing->BindStream(12, r->pRing, r->nRingStart + 2, 32);
      }
      // Each key span stands for 12 puffs of 4 corners, which is 48. With 5 spans the pass covers
      // 240 corners, and entries 1 and 4 are given one span's worth.
      SetDeclarationInstancing(12, 0, static_cast<uint32_t>(k) * 48);
      SetDeclarationInstancing(12, 1, 48);
      SetDeclarationInstancing(12, 4, 48);
      DrawIndexedEffect(d, 1, 3, 6);
    };
    // Blended quads depend on their order, so the loose nodes at the newest end go first or last
    // to match the direction of the chosen ring.
    if (r->bBehind) {
      nodes();
      keys();
    } else {
      keys();
      nodes();
    }
    EndDeclaration(12);
  }
  VirtualGPU::EndEvent();
}

// --- rising smoke ---

CGeneratorRisingSmoke::CGeneratorRisingSmoke(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace risingdef;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  // EmissionCount divides by the interval, so it must be positive and finite before the generator
  // counts as built.
  if (!d || !PositiveFinite(F(d, kLife)) || !PositiveFinite(F(d, kInterval))) return;
  if (!kindparts::SetEmissionTiming(this, F(d, kTimed) > 0.0f, F(d, kDuration))) return;
  m_fLingerTime = F(d, kLife);
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  if (OwnerKindOf(m_pNode) == kObjectKindPlayerPlane && h.pfnDamageStage) {
    const int32_t n = h.pfnDamageStage(m_pNode->GetOwner());
    // Stages outside 7 to 12 are not stored; Update asks for a stage's smoke strength only when
    // m_nStage is above zero.
    if (n >= 7 && n <= 12) m_nStage = n;
  }
  m_bConstructed = 1;
}

float CGeneratorRisingSmoke::GetRadius() const {
  using namespace risingdef;
  return m_pEntry ? F(m_pEntry, kRadiusA) + F(m_pEntry, kRadiusB) + F(m_pEntry, kRadiusC) : 0.0f;
}

void CGeneratorRisingSmoke::Update(float dt) {
  CGenerator::Update(dt);
  // The intensity is worked out afresh on each update. The versus rule comes first and ends the
  // choice; the damage stage matters only when that rule does not apply.
  m_fIntensity = 1.0f;
  if (!m_pNode || m_pNode->HasElementMode() || !m_pNode->GetOwner()) return;
  float f = 1.0f;
  if (VersusValue(m_pNode, &f)) {
    m_fIntensity = OwnerKindOf(m_pNode) == kObjectKindDemoEntry ? 1.0f : f;
    return;
  }
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  if (m_nStage > 0 && h.pfnStageSmoke) {
    const float v = h.pfnStageSmoke(m_pNode->GetOwner(), m_nStage);
    m_fIntensity = std::isfinite(v) ? v : 0.0f;
  }
}

// A stopped column keeps the particles it had: its emission ends where it stood.
void CGeneratorRisingSmoke::FixCount() {
  // Mode 1 with the duration set to the present time makes EmissionCount stop growing from here
  // on. A generator in another state keeps the duration it already has.
  if (m_eState == kDelayed || m_eState == kRunning) {
    m_nEmissionMode = 1;
    m_fEmitDuration = m_fElapsed;
  }
}

void CGeneratorRisingSmoke::Stop(float t) {
  // This must come before the base call, because FixCount looks at the state that stopping is
  // about to change.
  FixCount();
  CGenerator::Stop(t);
}

void CGeneratorRisingSmoke::StopAndDetach(float t) {
  FixCount();
  CGenerator::StopAndDetach(t);
}

// No particles are stored; the count follows from time. With an interval of 0.5 and 10 seconds
// elapsed it is 20, and if emission ended at 10 it is still 20 at 12 seconds. Mode 2 ignores the
// duration and keeps counting.
int32_t CGeneratorRisingSmoke::EmissionCount() const {
  if (!m_pEntry) return 0;
  float a = m_fElapsed;
  if (m_nEmissionMode != 2 && m_fElapsed >= m_fEmitDuration) a = m_fEmitDuration;
  return kindhelp::ClampedCount(a / F(m_pEntry, risingdef::kInterval), 1 << 24);
}

void CGeneratorRisingSmoke::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace risingdef;
  auto* g = static_cast<CGeneratorRisingSmoke*>(pGenerator);
  auto* r = static_cast<SRisingSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  Put4(r->afPosition, g->GetPosition(), 0.0f);
  r->fElapsed = g->m_fElapsed;
  r->nCount = g->EmissionCount();
  const int32_t nMax = kindhelp::ClampedInt(I(d, kMaxDrawn), 1 << 16);
  // The total emitted and the number drawn are kept apart: with 300 emitted and a limit of 64,
  // nDrawn is 64 while nCount stays 300 and later names the newest particle.
  r->nDrawn = r->nCount < nMax ? r->nCount : nMax;
  r->fSeed = g->m_fSeed;
  r->fWord12 = F(d, kWord12);
  r->fAlpha = g->m_fFade * g->m_fIntensity;
  // Marks the record as having no segment, so Draw skips it unless FillDrawRecord succeeds.
  r->nSegment = -1;
  kindhelp::AnimationVector(d, 32, g->m_fElapsed, r->afAnimation);
}

void CGeneratorRisingSmoke::FillDrawRecord() {
  auto* r = static_cast<SRisingSmokeRecord*>(m_pDrawRecord);
  if (!r || !r->pEntry) return;
  r->nTrailHalf = TrailSegments::PrepareHalf();
  // Each drawn particle takes three entries, matching the three streams that Draw binds. When
  // there is nothing to draw or no room, the record is reset so that Draw returns early.
  STrailSegment* s = r->nDrawn > 0 ? TrailSegments::Get().Add(m_pEntry, r->nDrawn * 3, &r->nSegment) : nullptr;
  if (!s) {
    r->nDrawn = 0;
    r->nSegment = -1;
    return;
  }
  s->nNewestIndex = r->nCount;
  s->nPointCount = r->nDrawn;
  s->fNow = r->fElapsed;
  s->nStrideBase = 48;
}

void CGeneratorRisingSmoke::Draw(void* pRecord) {
  const auto* r = static_cast<const SRisingSmokeRecord*>(pRecord);
  if (!r || !r->pEntry || r->nDrawn <= 0 || r->nSegment < 0) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("RisingSmoke");
  ApplyBlendPreset(d);
  UseDeclaration(5);
  VirtualGPU::SetShaderVariant(ShaderOfPair(d, 8, 9), DrawVariantBits(d, 32));
  const float afTime[4] = {r->fElapsed, static_cast<float>(r->nDrawn), r->fSeed, r->fWord12};
  const float afAlpha[4] = {r->fAlpha, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afPosition);
  VirtualGPU::SetVertexShaderConstants(33, 4, afTime);
  VirtualGPU::SetVertexShaderConstants(34, 4, afAlpha);
  VirtualGPU::SetVertexShaderConstants(35, 4, r->afAnimation);
  kindhelp::SetAtlasRectConstant(d, 36);
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
  BindStaticGeometry(0, 0);
  TrailSegments::Get().BindStreams(r->nTrailHalf, r->nSegment, 3, 8, 9);
  SetDeclarationInstancing(5, 0, static_cast<uint32_t>(r->nDrawn) * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(5);
  VirtualGPU::EndEvent();
}

// --- tank smoke ---

CGeneratorTankSmoke::CGeneratorTankSmoke(const SGeneratorRequest& r) : CGenerator(r), m_vLast{0, 0, 0, 1} {
  using namespace tankdef;
  m_nDrawDataMode = 4;
  m_nEmissionMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d || !PositiveFinite(F(d, kLife)) || !PositiveFinite(F(d, kInterval))) return;
  m_fEmitInterval = F(d, kInterval);
  m_fLingerTime = F(d, kLife);
  // The ring has to hold each point for its whole life. A life of 4 with an interval of 0.5 asks
  // for 4 / 0.5 + 1 = 9 records, so a point has expired before its record is used again.
  m_nCapacity = kindparts::RingCapacity(F(d, kLife) / F(d, kInterval) + 1.0f);
  if (m_nCapacity < 1 || !Records()) return;
  m_pRecordA = Records()->Alloc(m_nCapacity);
  if (!m_pRecordA) return;
  // Without this the first Emit would measure its step from the origin.
  m_vLast = GetPosition();
  m_bConstructed = 1;
}

// The block may be larger than the ring, so the ring's own capacity is checked as well; RecordAt
// turns away negative indices.
const float* CGeneratorTankSmoke::GetRingRecord(int32_t n) const { return n < m_nCapacity ? RecordAt(m_pRecordA, n) : nullptr; }

void CGeneratorTankSmoke::Emit(float) {
  const zylib::Vector4 p = GetPosition();
  const float d = Sub(p, m_vLast).Length3();
  // The last position moves on even when no smoke is laid. After a jump the next step is measured
  // from the landing point, and steps that are too small do not add up.
  m_vLast = p;
  // Standing still or jumping leaves no smoke.
  if (!(d > kMinStep && d < kMaxStep)) return;
  // The fourth float is the time of emission; Build sends the current time beside the colour, so
  // the two can be compared.
  if (float* q = RecordAt(m_pRecordA, m_nWrite)) Put4(q, p, m_fElapsed);
  kindparts::StepRing(m_nWrite, m_nCapacity, m_bWrapped);
}

void CGeneratorTankSmoke::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  auto* g = static_cast<CGeneratorTankSmoke*>(pGenerator);
  auto* r = static_cast<STankSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[60 + c]);
  r->afColour[3] = g->m_fElapsed;
  r->pEntry = d;
  r->pRing = g->m_pRecordA;
  r->nCount = g->Count();
  r->nSegment = -1;
  kindhelp::AnimationVector(d, 32, g->m_fElapsed, r->afAnimation);
}

void CGeneratorTankSmoke::FillDrawRecord() {
  auto* r = static_cast<STankSmokeRecord*>(m_pDrawRecord);
  if (!r || !r->pEntry || !m_pRecordA) return;
  r->nTrailHalf = TrailSegments::PrepareHalf();
  STrailSegment* s = r->nCount > 0 ? TrailSegments::Get().Add(m_pEntry, r->nCount, &r->nSegment) : nullptr;
  if (!s) {
    r->nCount = 0;
    r->nSegment = -1;
    return;
  }
  s->nPointCount = r->nCount;
  // One entry per point, starting at the block's place in the shared buffer.
  s->nPointStart = m_pRecordA->nOffset;
  s->fNow = m_fElapsed;
  s->nStrideBase = 16;
}

void CGeneratorTankSmoke::Draw(void* pRecord) {
  const auto* r = static_cast<const STankSmokeRecord*>(pRecord);
  if (!r || !r->pEntry || !r->pRing || r->nCount <= 0 || r->nSegment < 0) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("TankSmoke");
  ApplyBlendPreset(d);
  UseDeclaration(13);
  VirtualGPU::SetShaderVariant(46, d[49] || d[51] ? 4u : 0u);
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afAnimation);
  kindhelp::SetAtlasRectConstant(d, 34);
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
  if (CRecordBuffer* pRing = Records()) pRing->BindStream(4, r->pRing, 0, 16);
  TrailSegments::Get().BindStream(r->nTrailHalf, r->nSegment, 8, 0);
  kindparts::DrawInstancedQuads(d, 13, static_cast<uint32_t>(r->nCount));
  EndDeclaration(13);
  VirtualGPU::EndEvent();
}

// --- flip-book smoke ---

CGeneratorMayaSmoke::CGeneratorMayaSmoke(const SGeneratorRequest& r) : CGenerator(r) {
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d || !PositiveFinite(F(d, mayadef::kLinger))) return;
  m_fLingerTime = F(d, mayadef::kLinger);
  if (m_pNode && m_pNode->GetOwner()) {
    zylib::Matrix44 pose;
    m_pNode->GetOwnerPose(&pose);
    // Heading about the vertical axis, from the owner's third pose row: (0, 0, 1) gives 0 and (1,
    // 0, 0) gives a quarter turn. It is read once here, so the smoke does not turn with its owner
    // afterwards.
    m_fHeading = std::atan2(pose.row[2].x, pose.row[2].z);
    if (!std::isfinite(m_fHeading)) m_fHeading = 0.0f;
  }
  m_bConstructed = 1;
}

float CGeneratorMayaSmoke::GetRadius() const {
  using namespace mayadef;
  const uint8_t* p = m_pEntry ? CBFX::Get().GetPathEntry(m_pEntry) : nullptr;
  return p ? ReadF32(p + 20) * F(m_pEntry, kSpread) + F(m_pEntry, kRise) : 0.0f;
}

void CGeneratorMayaSmoke::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace mayadef;
  auto* g = static_cast<CGeneratorMayaSmoke*>(pGenerator);
  auto* r = static_cast<SMayaSmokeRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  // Draw skips a negative path, so an effect whose path lookup fails in FillDrawRecord stays
  // invisible.
  r->nPath = -1;
  const float t = g->m_fElapsed, L = g->m_fLingerTime;
  kindhelp::ColourLerp(d, kStartColour, kEndColour, Share(t, L), r->afColour);
  r->afColour[3] = Alpha(*g, CurveAt(d, kAlphaCurve, t, L));
  // The size travels in w; Draw drops the effect when it is not above zero.
  Put4(r->afPosition, g->GetPosition(), CurveAt(d, kSizeCurve, t, L) * F(d, kSizeScale));
  r->afValues[0] = F(d, kRise);
  r->afValues[1] = g->m_fSeed;
  r->afValues[2] = F(d, kSpread);
  r->afValues[3] = F(d, kWord12) * 1.0f;
  r->afTurn[0] = g->m_fHeading;
  r->afTurn[1] = CurveAt(d, kTurnCurve, t, L);
  kindhelp::AnimationVector(d, 32, t, r->afAnimation[0]);
  if (I(d, kSecondBlock) > 0) kindhelp::AnimationVector(d, kAnimationB, t, r->afAnimation[1]);
}

// Turns elapsed time into a frame of the recorded path plus a fraction towards the next one, and
// finds where that frame sits in the static geometry.
void CGeneratorMayaSmoke::FillDrawRecord() {
  auto* r = static_cast<SMayaSmokeRecord*>(m_pDrawRecord);
  if (!r || !m_pEntry) return;
  const int32_t nPath = CBFX::Get().GetPathEntryIndex(m_pEntry);
  const uint8_t* p = nPath >= 0 ? CBSO::Get().GetEntry(nPath) : nullptr;
  if (!p) return;
  const int32_t nFrames = ReadI32(p + 8), nParticles = ReadI32(p + 4);
  const float fFrameTime = ReadF32(p + 12);
  if (nFrames < 1 || nParticles < 1) return;
  float fFrame = 0.0f, fFraction = 0.0f;
  if (PositiveFinite(fFrameTime)) {
    // With a frame time of 0.5 and 1.1 seconds elapsed, q is 2.2: frame 2, blended by 0.2.
    const float q = m_fElapsed / fFrameTime;
    fFrame = std::isfinite(q) && q > 0.0f ? std::floor(q) : 0.0f;
    fFraction = q - fFrame;
  }
  // The comparison is made before the cast, so a frame number too large for an integer becomes
  // nFrames and is dealt with below.
  int32_t nFrame = fFrame < static_cast<float>(nFrames) ? static_cast<int32_t>(fFrame) : nFrames;
  // The last frame holds, without blending into what follows it.
  if (nFrame >= nFrames - 1) {
    nFrame = nFrames >= 2 ? nFrames - 2 : 0;
    fFraction = 0.0f;
  }
  r->nPath = nPath;
  r->nFrames = nFrames;
  r->nVertex = CStaticGeometry::Get().GetPathStart(nPath) + nFrame;
  r->fFraction = fFraction;
  r->nParticles = nParticles;
  const int32_t nDrawn = kindhelp::ClampedInt(I(m_pEntry, mayadef::kDrawn), nParticles);
  // When fewer particles are drawn than the path holds, the last ones are used: 30 of 100 start at
  // particle 70.
  r->nFirst = nParticles - nDrawn;
}

void CGeneratorMayaSmoke::Draw(void* pRecord) {
  using namespace mayadef;
  const auto* r = static_cast<const SMayaSmokeRecord*>(pRecord);
  if (!r || !r->pEntry || r->nPath < 0 || !(r->afPosition[3] > 0.0f) || !(r->afColour[3] > 0.0f)) return;
  const uint8_t* d = r->pEntry;
  // Never more particles than the path holds.
  const int32_t nDrawn = kindhelp::ClampedInt(I(d, kDrawn), r->nParticles);
  if (nDrawn <= 0) return;
  const bool bSecond = I(d, kSecondBlock) > 0;
  VirtualGPU::BeginEvent("MayaSmoke");
  ApplyBlendPreset(d);
  UseDeclaration(25);
  VirtualGPU::SetShaderVariant(bSecond ? ShaderOfPair(d, 74, 75) : ShaderOfPair(d, 72, 73), DrawVariantBits(d, 32));
  const float afFrame[4] = {static_cast<float>(r->nFrames), static_cast<float>(r->nVertex), r->fFraction,
                            static_cast<float>(r->nParticles)};
  VirtualGPU::SetVertexShaderConstants(32, 4, r->afColour);
  VirtualGPU::SetVertexShaderConstants(33, 4, r->afPosition);
  VirtualGPU::SetVertexShaderConstants(34, 4, r->afValues);
  VirtualGPU::SetVertexShaderConstants(35, 4, r->afTurn);
  VirtualGPU::SetVertexShaderConstants(36, 4, afFrame);
  VirtualGPU::SetVertexShaderConstants(37, 4, r->afAnimation[0]);
  kindhelp::SetAtlasRectConstant(d, 38);
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
  // The second image layer has its own rectangle, animation and atlas registers, which go with the
  // shader pair 74 and 75 chosen above.
  if (bSecond) {
    float afRect[4];
    GetAtlasRectA(d + kAnimationB, d, afRect);
    VirtualGPU::SetVertexShaderConstants(44, 4, r->afAnimation[1]);
    VirtualGPU::SetVertexShaderConstants(45, 4, afRect);
    SetAtlasShaderParams(ReadTextureAnimation(d + kAnimationB), 46);
  }
  // Uses the generator's seed, which Build put in afValues[1], so the effect keeps the same random
  // table from frame to frame.
  BindRandomTable(r->afValues[1]);
  if (const PathTexture* p = PathTexture::GetInstance()) p->Bind();
  BindPathVertices(r->nFirst, r->nPath);
  // Preset 27 applies to this draw; preset 28 is set straight after it, before the next effect
  // runs.
  VirtualGPU::ApplyStatePreset(27);
  SetDeclarationInstancing(25, 0, static_cast<uint32_t>(nDrawn) * 4);
  BindStaticGeometry(0, 0);
  DrawIndexedEffect(d, 1, 3, 6);
  VirtualGPU::ApplyStatePreset(28);
  EndDeclaration(25);
  VirtualGPU::EndEvent();
}

// --- shoulder vapour ---

CGeneratorShoulderVapor::CGeneratorShoulderVapor(const SGeneratorRequest& r) : CGenerator(r) {
  using namespace shoulderdef;
  m_nEmissionMode = 2;
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d || !PositiveFinite(F(d, kLinger))) return;
  m_fLingerTime = F(d, kLinger);
  EffectRandom& random = EffectRandom::Get();
  const uint32_t aTile[3] = {kTileA, kTileB, kTileC};
  // Tiles and turns are drawn once and kept, so the image does not change its pattern between
  // frames.
  for (int i = 0; i < 3; ++i) {
    m_afTiles[i] = kindparts::RandomTile(d[aTile[i]]);
    m_afTurns[i] = random.NextRightAngle();
  }
  m_bConstructed = 1;
}

float CGeneratorShoulderVapor::GetRadius() const { return m_pNode && m_pNode->HasElementMode() ? 10000.0f : 50.0f; }

void CGeneratorShoulderVapor::Update(float dt) {
  CGenerator::Update(dt);
  const SGeneratorOwnerHooks& h = GetGeneratorOwnerHooks();
  if (!h.pfnOnlineRuleKind || h.pfnOnlineRuleKind() != kOnlineVersus) {
    m_fIntensity = 1.0f;
    return;
  }
  // Without a game object the intensity keeps its last value.
  float f = m_fIntensity;
  // f starts as the present intensity, so a missing component hook also leaves the value as it
  // was.
  if (FollowsGameObject(m_pNode) && VersusValue(m_pNode, &f)) m_fIntensity = f;
}

void CGeneratorShoulderVapor::Build(CGenerator* pGenerator, void*, void* pRecord, void*) {
  using namespace shoulderdef;
  auto* g = static_cast<CGeneratorShoulderVapor*>(pGenerator);
  auto* r = static_cast<SShoulderVaporRecord*>(pRecord);
  if (!g || !r || !g->m_pEntry) return;
  const uint8_t* d = g->m_pEntry;
  std::memset(r, 0, sizeof *r);
  r->pEntry = d;
  r->nSlot = -1;
  const float fRise = F(d, kRise);
  float p = 0.0f;
  // p runs along the alpha curve: the first half is the rise, the second the fade after stopping.
  // With kRise 2, one second gives 0.25, and p then waits at 0.5 while the generator runs. When
  // stopping, a stop time of 1 with a linger of 4 gives 0.625. Without a positive rise, p stays 0.
  if (fRise > 0.0f && g->m_fLingerTime != 0.0f) {
    if (g->m_eState == kStopping)
      p = (g->m_fStopTime / g->m_fLingerTime + 1.0f) * 0.5f;
    else
      p = g->m_fElapsed * 0.5f / fRise;
    if (g->m_eState != kStopping && p > 0.5f) p = 0.5f;
    if (!std::isfinite(p)) p = 0.0f;
  }
  r->afColour[3] = Alpha(*g, CurveAt(d, kAlphaCurve, p, 1.0f)) * g->m_fIntensity;
  for (int c = 0; c < 3; ++c) r->afColour[c] = ColourByte(d[kColour + c]);
  Put4(r->afPosition, g->GetPosition(), F(d, kWord12));
  kindhelp::AnimationVector(d, 32, g->m_fElapsed, r->afAnimation);
  // The image scrolls along u, wrapped by its width.
  const float fPage = GetAtlasPageSize(d);
  float fScroll = fPage > 0.0f ? F(d, kScroll) * g->m_fElapsed / fPage : 0.0f;
  // Only the fraction is kept, so the offset stays within one page width: a scroll of 64 over 5
  // seconds on a page of 256 is 1.25, which becomes 0.25.
  fScroll = std::isfinite(fScroll) ? fScroll - std::floor(fScroll) : 0.0f;
  const uint32_t aTile[3] = {kTileA, kTileB, kTileC};
  for (int i = 0; i < 3; ++i) {
    r->afTiles[i] = kindparts::StillTile(d, aTile[i], g->m_afTiles[i]);
    r->afTurns[i] = g->m_afTurns[i];
  }
  r->afTiles[3] = fScroll;
  // In element mode the rows hold the node's rotation multiplied by the view's, without
  // translation. Otherwise they are the identity. Row 3 differs as well: its w is 1 here and stays
  // 0 in the other case.
  if (g->m_pNode && g->m_pNode->HasElementMode()) {
    const zylib::Matrix44& v = GetCurrentNodeView().mtxView;
    const zylib::Matrix44& n = g->m_pNode->GetPose();
    for (int i = 0; i < 3; ++i) {
      const zylib::Vector4& a = n.row[i];
      r->aafRows[i][0] = a.x * v.row[0].x + a.y * v.row[1].x + a.z * v.row[2].x;
      r->aafRows[i][1] = a.x * v.row[0].y + a.y * v.row[1].y + a.z * v.row[2].y;
      r->aafRows[i][2] = a.x * v.row[0].z + a.y * v.row[1].z + a.z * v.row[2].z;
    }
    r->aafRows[3][3] = 1.0f;
  } else {
    for (int i = 0; i < 3; ++i) r->aafRows[i][i] = 1.0f;
  }
  r->afWords[0] = static_cast<float>(I(d, kWord144));
  r->afWords[1] = static_cast<float>(I(d, kWord148));
}

void CGeneratorShoulderVapor::FillDrawRecord() {
  auto* r = static_cast<SShoulderVaporRecord*>(m_pDrawRecord);
  if (!r || !r->pEntry) return;
  // The vertices belong to the node, so a generator without one gets no points and slot -1, and
  // Draw leaves it out.
  r->nPoints = m_pNode ? m_pNode->GetPointCount() : 0;
  r->nSlot = m_pNode ? m_pNode->GetVertexSlot() : -1;
}

void CGeneratorShoulderVapor::Draw(void* pRecord) {
  using namespace shoulderdef;
  const auto* r = static_cast<const SShoulderVaporRecord*>(pRecord);
  if (!r || !r->pEntry || !(r->afColour[3] > 0.0f) || r->nPoints <= 0 || r->nSlot < 0) return;
  const uint8_t* d = r->pEntry;
  CVertexList* pList = CLibrary::GetVertexList();
  if (!pList) return;
  VirtualGPU::BeginEvent("ShoulderVapor");
  ApplyBlendPreset(d);
  UseDeclaration(17);
  VirtualGPU::SetShaderVariant(85, DrawVariantBits(d, 32));
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 31);
  // These fill registers 32 to 38 in order. The last row goes out twice, here at 38 and again at
  // 43 with the full set of rows.
  const float* aVectors[7] = {r->afPosition, r->afTiles, r->afColour, r->afAnimation, r->afTurns, r->afWords,
                              r->aafRows[3]};
  for (uint32_t i = 0; i < 7; ++i) VirtualGPU::SetVertexShaderConstants(32 + i, 4, aVectors[i]);
  for (uint32_t i = 0; i < 4; ++i) VirtualGPU::SetVertexShaderConstants(40 + i, 4, r->aafRows[i]);
  const int32_t nCull = I(d, kCull);
  // Cull values other than 1 and 2 are treated as 0. The mode is put back to 0 after the draw so
  // that it does not carry over to later effects.
  VirtualGPU::SetCullMode(nCull == 1 || nCull == 2 ? static_cast<uint32_t>(nCull) : 0u);
  pList->Bind(r->nSlot);
  DrawEffectVertices(d, 3, 0, r->nPoints);
  VirtualGPU::SetCullMode(0);
  EndDeclaration(17);
  VirtualGPU::EndEvent();
}

// One description is reused for all five kinds, so a field that is not assigned again keeps the
// previous kind's value. The missile must stay first: it sets no pfnBuild and would otherwise be
// registered with another kind's.
void RegisterSmokeGenerators() {
  SGeneratorKind k;
  // The missile smoke builds its record in PrepareDraw.
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorMissileSmoke>;
  k.pfnDraw = &CGeneratorMissileSmoke::Draw;
  RegisterGeneratorKind(1, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorRisingSmoke>;
  k.pfnBuild = &CGeneratorRisingSmoke::Build;
  k.pfnDraw = &CGeneratorRisingSmoke::Draw;
  RegisterGeneratorKind(2, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorTankSmoke>;
  k.pfnBuild = &CGeneratorTankSmoke::Build;
  k.pfnDraw = &CGeneratorTankSmoke::Draw;
  RegisterGeneratorKind(16, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorMayaSmoke>;
  k.pfnBuild = &CGeneratorMayaSmoke::Build;
  k.pfnDraw = &CGeneratorMayaSmoke::Draw;
  RegisterGeneratorKind(29, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorShoulderVapor>;
  k.pfnBuild = &CGeneratorShoulderVapor::Build;
  k.pfnDraw = &CGeneratorShoulderVapor::Draw;
  RegisterGeneratorKind(39, &k);
}

}  // namespace Effector
