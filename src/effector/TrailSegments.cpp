/*
 * Turns the trail points held in the record buffer into vertex data that the draws read as
 * streams. Within a frame, Add reserves a run of elements in the current half, the caller
 * completes the returned record, Fill evaluates the owner definition's curves into that half's
 * buffer, and the Bind calls attach the run by half and index. Records and buffers exist per half,
 * but the segment and element counts are shared. Fill must therefore run before ResetFrame and
 * before the parity changes, and ResetFrame must run before the next half's first Add.
 */
#include "effector/TrailSegments.h"

#include <cstring>

#include "core/FrameParity.h"
#include "effector/EffectCurves.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectRandom.h"
#include "effector/Worker.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

uint32_t CurrentHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

float ReadF(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

const SKeyCurve& Curve(const uint8_t* d, uint32_t nAt) { return *reinterpret_cast<const SKeyCurve*>(d + nAt); }

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// Scales a clamped age so that curve lookups stay below 1: an age of 1 becomes 0.99609375.
constexpr float kStep = 255.0f / 256.0f;

// Null for an index outside the records or a buffer without storage. The index is 64-bit so that a
// start plus twice a point number cannot wrap before the range test.
const float* Element(const CRecordBuffer& records, int64_t n) {
  if (n < 0 || n >= records.GetCapacity() || !records.GetElement(0)) return nullptr;
  return static_cast<const float*>(records.GetElement(static_cast<int32_t>(n)));
}
// The float after x, y and z, which holds the point's time stamp. A record that cannot be read
// counts as stamped at 0.
float Fourth(const CRecordBuffer& records, int64_t n) {
  const float* p = Element(records, n);
  return p ? p[3] : 0.0f;
}

// Writes one vertex of nFloats at the cursor unless it would pass the buffer's end.
struct SCursor {
  float* p;
  const float* pEnd;
  uint32_t nWritten;  // floats
  bool Put(const float* v, uint32_t nFloats) {
    // Only the end of the whole buffer is tested, not the end of the segment, so the caller must
    // reserve at least FilledElements in Add or the run spills into the next segment.
    if (p + nFloats > pEnd) return false;
    std::memcpy(p, v, nFloats * 4);
    p += nFloats;
    nWritten += nFloats;
    return true;
  }
};

// Writes one 8-float vertex, two elements: four curve values at age x, the drawn position (zeros
// when its record is missing) and the vertex number.
void MissileSmokeVertex(SCursor* c, const uint8_t* d, const float* pDrawn, float x, float fNumber) {
  float v[8];
  v[0] = EvalKeyCurve(Curve(d, 136), x, 1.0f);
  if (d[2] == 2) v[0] *= 2.0f;
  v[1] = EvalKeyCurve(Curve(d, 168), x, 1.0f);
  v[2] = EvalKeyCurve(Curve(d, 200), x, 1.0f);
  v[3] = EvalKeyCurve(Curve(d, 232), x, 1.0f);
  v[4] = pDrawn ? pDrawn[0] : 0.0f;
  v[5] = pDrawn ? pDrawn[1] : 0.0f;
  v[6] = pDrawn ? pDrawn[2] : 0.0f;
  v[7] = fNumber;
  c->Put(v, 8);
}

}  // namespace

TrailSegments& TrailSegments::Get() {
  static TrailSegments s_table;
  return s_table;
}

void TrailSegments::CreateBuffers() {
  // Releases earlier buffers first, so a repeated set-up does not leak them.
  DestroyBuffers();
  for (VirtualGPU::CVertexBuffer*& p : m_apBuffer) p = VirtualGPU::CreateVertexBuffer(kBufferBytes, 1);
  m_nSegments = 0;
  m_nElements = 0;
  m_fStrideScale = 1.0f;
}

void TrailSegments::DestroyBuffers() {
  for (VirtualGPU::CVertexBuffer*& p : m_apBuffer) {
    if (p) VirtualGPU::DestroyVertexBuffer(p);
    p = nullptr;
  }
}

// The record is only partly reset: point start, point count, times and stride base keep what the
// slot held before, so the caller must set them before Fill. The definition pointer is stored, not
// its contents, so the definition must stay alive until Fill has run.
STrailSegment* TrailSegments::Add(const uint8_t* pDefinition, int32_t nElements, int32_t* pIndex) {
  if (pIndex) *pIndex = -1;
  if (m_nSegments >= kMaxSegments || nElements <= 0) return nullptr;
  // The sum is taken in 64 bits so a large request cannot wrap. Reaching kElements exactly is
  // refused too: with 262,100 elements used, 43 more fit and 44 do not.
  if (uint64_t{m_nElements} + static_cast<uint64_t>(nElements) >= kElements) return nullptr;
  const int32_t nSlot = static_cast<int32_t>(CurrentHalf()) * kSlots + m_nSegments;
  m_apOwner[nSlot] = pDefinition;
  STrailSegment& r = m_aRecord[nSlot];
  r.uCleared = 0;
  r.uClearedHalf = 0;
  r.bSingleVertex = 0;
  r.uVertexStart = m_nElements;
  r.uElementCount = static_cast<uint32_t>(nElements);
  if (pIndex) *pIndex = m_nSegments;
  ++m_nSegments;
  m_nElements += static_cast<uint32_t>(nElements);
  return &r;
}

// Records and owners stay in place; only the counts restart, so draws of the other half can still
// bind their segments.
void TrailSegments::ResetFrame() {
  m_nSegments = 0;
  m_nElements = 0;
}

STrailSegment* TrailSegments::GetSegment(uint32_t nHalf, int32_t nIndex) {
  // Tests the slot range, not the number of segments in use, so a slot unused this frame still
  // returns its old record.
  if (nIndex < 0 || nIndex >= kSlots) return nullptr;
  return &m_aRecord[(nHalf & 1) * kSlots + static_cast<uint32_t>(nIndex)];
}

uint32_t TrailSegments::FilledElements(const uint8_t* d, const STrailSegment& r) {
  if (!d || r.nPointCount <= 0) return 0;
  const uint32_t n = static_cast<uint32_t>(r.nPointCount);
  switch (d[0]) {
    // A vertex is two elements here. Outside single-vertex mode each point has 12 vertices along
    // its span plus one of its own, so 10 points take 2 * 13 * 10 = 260 elements.
    case 1: return 2 * (r.bSingleVertex == 1 ? n : 13 * n);
    case 2: return 3 * n;
    case 15:
    case 16: return n;
    default: return 0;
  }
}

void TrailSegments::Fill() {
  if (const CRecordBuffer* p = CLibrary::GetRecordBuffer()) Fill(CurrentHalf(), *p);
}

// The loop uses the shared segment count, so nHalf must be the half those segments were added to.
void TrailSegments::Fill(uint32_t nHalf, const CRecordBuffer& records) {
  VirtualGPU::CVertexBuffer* pBuffer = m_apBuffer[nHalf & 1];
  if (!pBuffer || m_nSegments <= 0) return;
  auto* pBase = static_cast<uint8_t*>(pBuffer->Lock(0, 0, 0));
  if (!pBase) return;
  for (int32_t i = 0; i < m_nSegments; ++i) {
    const int32_t nSlot = static_cast<int32_t>(nHalf & 1) * kSlots + i;
    if (const uint8_t* d = m_apOwner[nSlot]) FillSegment(pBase, d, m_aRecord[nSlot], records);
  }
  pBuffer->Unlock();
}

void TrailSegments::FillSegment(uint8_t* pBase, const uint8_t* d, const STrailSegment& r, const CRecordBuffer& records) {
  if (r.uVertexStart >= kElements || r.nPointCount <= 0) return;
  SCursor c{reinterpret_cast<float*>(pBase + size_t{r.uVertexStart} * 16),
            reinterpret_cast<const float*>(pBase + kBufferBytes), 0};
  const int32_t n = r.nPointCount;
  const int64_t nStart = r.nPointStart;
  switch (d[0]) {
    case 1: {
      // Inverse of the lifetime, so ages run from 0 at birth to 1 at the end.
      const float l = 1.0f / ReadF(d + 264);
      const bool bSingle = r.bSingleVertex == 1;
      const int32_t V = bSingle ? 1 : 12;
      for (int32_t j = 0; j < n; ++j) {
        // Each point is a pair of records: the first carries the time stamp, the second the
        // position that is drawn.
        const float* pDrawn = Element(records, nStart + 2 * j + 1);
        const float o = bSingle ? r.fStartTime : Fourth(records, nStart + 2 * j);
        const float t = bSingle ? r.fEndTime : Fourth(records, nStart + 2 * (j + 1));
        for (int32_t k = 0; k < V; ++k) {
          const float w = bSingle ? static_cast<float>(n) : 12.0f;
          const float q = (bSingle ? static_cast<float>(j) : static_cast<float>(k)) / w;
          // Blends the ages at both ends of the span. With a lifetime of 4, now 10, stamps 8 and 9
          // and k = 3 of 12, q is 0.25 and the age is 0.5 * 0.75 + 0.25 * 0.25 = 0.4375.
          const float age = Clamp01((r.fNow - o) * l * (1.0f - q) + q * (r.fNow - t) * l);
          MissileSmokeVertex(&c, d, pDrawn, age * kStep, bSingle ? static_cast<float>(j) : static_cast<float>(k));
        }
      }
      // The per-point vertices follow all the span vertices, so they start 24 * n elements into
      // the segment.
      if (!bSingle) {
        for (int32_t j = 0; j < n; ++j) {
          const float age = Clamp01((r.fNow - Fourth(records, nStart + 2 * j)) * l);
          MissileSmokeVertex(&c, d, Element(records, nStart + 2 * j + 1), age * kStep, static_cast<float>(j));
        }
      }
      break;
    }
    case 2: {
      const float f = ReadF(d + 212), g = ReadF(d + 252), lambda = ReadF(d + 236);
      EffectRandom& random = EffectRandom::Get();
      for (int32_t j = 0; j < n; ++j) {
        const float fj = static_cast<float>(j);
        // lambda sets the order of the puffs. With n = 4 and newest number 10, lambda 0 gives 10,
        // 9, 8, 7 and lambda 1 gives 6, 7, 8, 9.
        const int32_t m = r.nNewestIndex - static_cast<int32_t>(fj * (1.0f - lambda) + static_cast<float>(n - j) * lambda);
        // Emission m happened at time m * g, so the age follows from the number alone and no
        // record is read.
        const float x = Clamp01((r.fNow - static_cast<float>(m) * g) / f) * kStep;
        // Seeding from the emission number gives a puff the same three random values each frame,
        // although its place in the segment shifts as new puffs appear.
        random.PushSeed(static_cast<uint32_t>(3 * m));
        const int32_t nSeed = random.NextSeedValue();
        random.PopSeed();
        random.PushSeed(static_cast<uint32_t>(nSeed));
        float v[12];
        v[0] = random.Next();
        v[1] = random.Next();
        v[2] = random.Next();
        random.PopSeed();
        v[3] = 0.0f;
        v[4] = EvalKeyCurve(Curve(d, 108), x, 1.0f);
        v[5] = EvalKeyCurve(Curve(d, 140), x, 1.0f);
        v[6] = EvalKeyCurve(Curve(d, 172), x, 1.0f);
        v[7] = 0.0f;
        for (int32_t b = 0; b < 3; ++b) {
          // Colour bytes are scaled to 0..1 and run linearly from the start colour to the end
          // colour with age.
          const float s = static_cast<float>(d[68 + b]) / 255.0f, e = static_cast<float>(d[72 + b]) / 255.0f;
          v[8 + b] = s + (e - s) * x;
        }
        v[11] = EvalKeyCurve(Curve(d, 76), x, 1.0f);
        if (!c.Put(v, 12)) break;
      }
      break;
    }
    case 15:
    case 16: {
      const float fLife = ReadF(d + 128);
      for (int32_t j = 0; j < n; ++j) {
        // Line vapour stores two records a point and takes the stamp of the second; tank smoke
        // stores one.
        const int64_t e = d[0] == 15 ? nStart + 1 + 2 * j : nStart + j;
        float age = (r.fNow - Fourth(records, e)) / fLife;
        if (age > 1.0f) age = 1.0f;
        const float x = age * kStep;
        const float v[4] = {EvalKeyCurve(Curve(d, 64), x, 1.0f), EvalKeyCurve(Curve(d, 96), x, 1.0f), 0.0f, 0.0f};
        if (!c.Put(v, 4)) break;
      }
      break;
    }
    default: break;
  }
}

uint32_t TrailSegments::Stride(const STrailSegment& r) const {
  // Cuts the scaled stride down to whole elements: base 32 at scale 1.3 is 41.6 bytes and becomes
  // 32, at 1.5 it becomes 48. A NaN, non-positive or huge result gives 0, which also keeps the
  // integer cast defined.
  const float f = static_cast<float>(r.nStrideBase) * m_fStrideScale / 16.0f;
  const int64_t n = f > 0.0f && f < 1.0e8f ? static_cast<int64_t>(f) : 0;
  return static_cast<uint32_t>(n * 16);
}

uint32_t TrailSegments::PrepareHalf() { return CurrentHalf(); }

void TrailSegments::BindStreams(uint32_t nFrameHalf, int32_t nIndex, int32_t nStreamA, int32_t nStreamB, int32_t nStreamC) {
  if (nIndex < 0 || nIndex >= kSlots) return;
  const uint32_t nHalf = nFrameHalf & 1;
  const STrailSegment& r = m_aRecord[nHalf * kSlots + static_cast<uint32_t>(nIndex)];
  const uint32_t nStride = Stride(r);
  VirtualGPU::CVertexBuffer* p = m_apBuffer[nHalf];
  const uint32_t nAt = r.uVertexStart * 16;
  if (p && nStreamA >= 0) VirtualGPU::SetStreamSource(p, static_cast<uint32_t>(nStreamA), nAt, nStride);
  if (p && nStreamB >= 0 && nStreamC >= 0) {
    VirtualGPU::SetStreamSource(p, static_cast<uint32_t>(nStreamB), nAt + 16, nStride);
    VirtualGPU::SetStreamSource(p, static_cast<uint32_t>(nStreamC), nAt + 32, nStride);
  }
  // A scale serves one BindStreams call. An index outside the slots returns earlier and leaves the
  // scale set.
  m_fStrideScale = 1.0f;
}

void TrailSegments::BindStream(uint32_t nFrameHalf, int32_t nIndex, int32_t nStream, int32_t nOffset) {
  if (nIndex < 0 || nIndex >= kSlots || nStream < 0) return;
  const uint32_t nHalf = nFrameHalf & 1;
  const STrailSegment& r = m_aRecord[nHalf * kSlots + static_cast<uint32_t>(nIndex)];
  if (VirtualGPU::CVertexBuffer* p = m_apBuffer[nHalf])
    VirtualGPU::SetStreamSource(p, static_cast<uint32_t>(nStream), (r.uVertexStart + static_cast<uint32_t>(nOffset)) * 16, Stride(r));
}

}  // namespace Effector
