/*
 * Carries the collision passes from body bounds to contacts. The update job refreshes each active
 * body's box, the pair job matches segment records against box records and writes the pairs with
 * their totals, and the intersect tasks run the exact test chosen by the two body kinds. The
 * map-mesh tasks test segments against listed terrain blocks through one shared context. A task's
 * lists run in step, one entry per element, and Ready must size and empty them before they are
 * filled and run.
 */
#include "physics/collision/CollisionJobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "physics/collision/CollisionModel.h"

using namespace orvcol;
using zylib::Matrix44;
using zylib::Vector4;

namespace {
CProgramHeap& ListHeap() {
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

const Matrix44& Identity() {
  static const Matrix44 s_m = [] {
    Matrix44 m;
    m.SetIdentity();
    return m;
  }();
  return s_m;
}

Vector4 LoadV4(const void* p) {
  Vector4 v;
  // Copying 16 bytes means the descriptor's address need not be aligned for a Vector4.
  std::memcpy(&v, p, 16);
  return v;
}

int32_t TestSegmentSphere(COrv7CollisionPair* pair, COrv7CollisionBody* pSeg, COrv7CollisionBody* pSphere,
                          const SCollisionDesc& seg, const SCollisionDesc& sphere, const SCollisionDesc& offset) {
  const auto* s = static_cast<const COrv7CollisionSegment*>(seg.pAddr);
  (void)pSeg;
  (void)pSphere;
  if (s->flags & COrv7CollisionSegment::kIgnoreSpheres) return 0;
  // The sphere is centre plus radius in w; only the centre is moved by the body's offset.
  Vector4 c = LoadV4(sphere.pAddr);
  const Vector4 o = LoadV4(offset.pAddr);
  c = V4(c.x + o.x, c.y + o.y, c.z + o.z, c.w);
  // A thick segment against a sphere is tested as a bare segment against a larger sphere: radii 2
  // and 5 become 0 and 7.
  if (s->flags & COrv7CollisionSegment::kCapsule) c.w += s->radius;
  return AddSegmentSphereContact(pair, *s, c);
}

int32_t SegSphere(COrv7CollisionPair* p, COrv7CollisionBody* a, COrv7CollisionBody* b, const SCollisionDesc& sa,
                  const SCollisionDesc& sb, const SCollisionDesc&, const SCollisionDesc& mb) {
  return TestSegmentSphere(p, a, b, sa, sb, mb);
}
// The same test with the operands swapped: the sphere is now the first body, so its offset comes
// from the first matrix descriptor.
int32_t SphereSeg(COrv7CollisionPair* p, COrv7CollisionBody* a, COrv7CollisionBody* b, const SCollisionDesc& sa,
                  const SCollisionDesc& sb, const SCollisionDesc& ma, const SCollisionDesc&) {
  return TestSegmentSphere(p, b, a, sb, sa, ma);
}
// Answers only yes or no; the pair's contact is left as it was.
int32_t SphereSphere(COrv7CollisionPair*, COrv7CollisionBody*, COrv7CollisionBody*, const SCollisionDesc& sa,
                     const SCollisionDesc& sb, const SCollisionDesc&, const SCollisionDesc&) {
  return SpheresOverlap(LoadV4(sa.pAddr), LoadV4(sb.pAddr)) ? 1 : 0;
}
int32_t TestSegmentModel(COrv7CollisionPair* p, const SCollisionDesc& seg, const SCollisionDesc& model,
                         const SCollisionDesc& mats) {
  Vector4 point{}, normal{};
  int32_t nPart;
  if (!IntersectSegmentModel(*static_cast<const COrv7CollisionSegment*>(seg.pAddr),
                             static_cast<const COrv7CollisionModel*>(model.pAddr),
                             static_cast<const Matrix44*>(mats.pAddr), &point, &normal, &nPart, false))
    return 0;
  // Point, normal and part number are stored only on a hit, as nPart is not set beforehand.
  p->StoreContact(point, normal, nPart);
  return 1;
}
int32_t SegModel(COrv7CollisionPair* p, COrv7CollisionBody*, COrv7CollisionBody*, const SCollisionDesc& sa,
                 const SCollisionDesc& sb, const SCollisionDesc&, const SCollisionDesc& mb) {
  return TestSegmentModel(p, sa, sb, mb);
}
int32_t ModelSeg(COrv7CollisionPair* p, COrv7CollisionBody*, COrv7CollisionBody*, const SCollisionDesc& sa,
                 const SCollisionDesc& sb, const SCollisionDesc& ma, const SCollisionDesc&) {
  return TestSegmentModel(p, sb, sa, ma);
}

// Shape and matrix descriptors of a body by kind.
SCollisionDesc ShapeDesc(const COrv7CollisionBody* b) {
  switch (b->GetKind()) {
    case COrv7CollisionBody::kSegment: return {sizeof(COrv7CollisionSegment), b->pShape};
    case COrv7CollisionBody::kSphere: return {16, b->pShape};
    // The model's size is rounded up to a multiple of 16: 100 becomes 112.
    case COrv7CollisionBody::kModel: return {(b->uModelSize + 15u) & ~15u, b->pShape};
    default: return {0, b->pShape};
  }
}
SCollisionDesc MatrixDesc(const COrv7CollisionBody* b) {
  // What counts as the matrix depends on the kind: a model gives its array of 64-byte matrices, a
  // sphere its 16-byte offset, and anything else, a model without matrices included, the shared
  // identity.
  if (b->GetKind() == COrv7CollisionBody::kModel && b->m.pMatrices)
    return {64u * b->m.uMatrixCount, b->m.pMatrices};
  if (b->GetKind() == COrv7CollisionBody::kSphere) return {16, b->afOffset};
  return {64, &Identity()};
}
}  // namespace

// Indexed by the kind of the first body, then of the second; each test takes its descriptors in
// that same order. A null entry means that the two kinds are never tested, as with a sphere and a
// model.
const CollisionPairTest CollisionPairTestTable[5][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, SegSphere, SegModel, nullptr},
    {nullptr, SphereSeg, SphereSphere, nullptr, nullptr},
    {nullptr, ModelSeg, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---- lists ----

// The heap is made first so that it outlives every static list.
CollisionTaskList::CollisionTaskList(bool bDescriptors) : m_bDesc(bDescriptors) { ListHeap(); }

CollisionTaskList::~CollisionTaskList() { ListHeap().Free(m_pBuf); }

// Empties the list and keeps the buffer if it is large enough; otherwise old entries are lost with
// the old buffer. After a failed allocation the capacity is 0, so pushes are ignored.
bool CollisionTaskList::Ready(uint32_t n) {
  m_nCount = 0;
  m_uLargest = 0;
  if (n <= m_nCap && m_pBuf) return true;
  ListHeap().Free(m_pBuf);
  m_pBuf = nullptr;
  m_nCap = 0;
  // Capacity is counted in entries, not bytes. The entry type must therefore be chosen before the
  // first Ready, or a buffer sized for pointers would be reused for the larger descriptors.
  const size_t nEntry = m_bDesc ? sizeof(SCollisionDesc) : sizeof(void*);
  m_pBuf = ListHeap().AllocAligned(static_cast<size_t>(n) * nEntry, 16);
  if (!m_pBuf) return false;
  m_nCap = n;
  return true;
}

void CollisionTaskList::PushPtr(void* p) {
  // A full list drops the entry without a sign. The cast below is unchecked, so PushPtr belongs to
  // pointer lists and PushDesc to descriptor lists.
  if (m_nCount >= m_nCap) return;
  static_cast<void**>(m_pBuf)[m_nCount++] = p;
}

void CollisionTaskList::PushDesc(uint32_t uSize, const void* p) {
  if (m_nCount >= m_nCap) return;
  static_cast<SCollisionDesc*>(m_pBuf)[m_nCount++] = SCollisionDesc{uSize, p};
  if (uSize > m_uLargest) m_uLargest = uSize;
}

// ---- jobs ----

void UpdateModelBodyBounds(COrv7CollisionBody* b) {
  const COrv7CollisionModel* pModel = b->GetModel();
  if (!pModel || !b->m.pMatrices) return;
  COrv7CollisionBounds box;
  bool bAny = false;
  for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
    const COrv7CollisionPart* p = pModel->GetPart(i);
    const uint8_t* pBox = p ? p->GetBox() : nullptr;
    // Parts without a box, or whose matrix lies past the body's array, add nothing to the bounds.
    if (!pBox || p->GetMatrixIndex() >= b->m.uMatrixCount) continue;
    const Matrix44& m = b->m.pMatrices[p->GetMatrixIndex()];
    // The first usable part sets the box, because there is no empty box to merge into.
    if (!bAny)
      box.SetMinMaxFromBox(pBox, m);
    else
      box.MergeTransformedBox(pBox, m);
    bAny = true;
  }
  // With no usable part the body keeps its previous box.
  if (!bAny) return;
  // Parts are merged as minimum and maximum; the pair test reads centre and extent, so the box is
  // converted before it is stored.
  box.ToCentreForm();
  if (pModel->GetFlags() & COrv7CollisionModel::kScaled) box.Scale(pModel->GetScale());
  b->box = box;
}

void COrv7CollisionUpdateJob::Run() {
  for (int32_t i = 0; i < nCount; ++i) {
    COrv7CollisionBody* b = pFirst + i;
    // Inactive bodies and those without a shape keep the box they had.
    if (!b->IsActive() || !b->pShape) continue;
    switch (b->GetKind()) {
      case COrv7CollisionBody::kModel: UpdateModelBodyBounds(b); break;
      case COrv7CollisionBody::kSegment: b->box.SetFromSegment(*b->GetSegment()); break;
      case COrv7CollisionBody::kSphere: b->box.SetFromSphere(LoadV4(b->pShape), b->GetOffset()); break;
      default: break;
    }
  }
}

bool COrv7TestPairJob::SegmentOverlapsBox(const Vector4& start, const Vector4& end, const Vector4& centre,
                                          const Vector4& extent) {
  return SegmentOverlapsBoxBroad(start, end, centre, extent);
}

namespace {

// Whether a segment record and a box record are a pair: the masks, the owners and the test its
// length chooses.
inline bool TestPair(const SCollisionBroadRecord& seg, const SCollisionBroadRecord& box) {
  // Both sides must agree: each one's category has to be in the other's mask. Category 2 with mask
  // 4 meets category 4 with mask 2. Equal owner ids never pair, so a segment skips the bodies of
  // its own owner.
  if ((box.nCategory & seg.nMask) == 0 || (box.nMask & seg.nCategory) == 0 || box.uOwnerId == seg.uOwnerId)
    return false;
  // The box around a long slanting segment is mostly empty space, so past 1000 units the segment
  // itself is tested against the box.
  return seg.nLength <= 1000 ? COrv7CollisionBounds::Overlaps(seg.box, box.box)
                             : COrv7TestPairJob::SegmentOverlapsBox(seg.start, seg.end, box.box.centre, box.box.extent);
}

// Segments filed in a hashed grid of 256-unit cells over x and z, for many boxes: a pair needs
// the segment's and the box's extents to meet on both axes (the segment's box for short
// segments; the span between its ends for long ones), so a box looks only at the segments filed
// in the cells its own extents cover. Segments that would cover too many cells, or whose
// values are not finite, are looked at by every box. Candidates are tested in record order with
// the same test as every pair, so the pairs and their order are those of the plain loop.
class SegmentIndex {
public:
  // Files the segments by a counting sort: find the spans, count entries per bucket, turn the
  // counts into start offsets, then fill. The record array is not kept, so the index must be built
  // again when the records change.
  void Build(const SCollisionBroadRecord* pSegments, int32_t nSegments) {
    m_always.clear();
    m_marks.assign((static_cast<size_t>(nSegments) + 63) / 64, 0);
    m_spans.resize(static_cast<size_t>(nSegments));
    size_t nFiled = 0;
    for (int32_t s = 0; s < nSegments; ++s) {
      const SCollisionBroadRecord& seg = pSegments[s];
      float px, pz, rx, rz;
      if (seg.nLength <= 1000) {
        px = seg.box.centre.x;
        pz = seg.box.centre.z;
        rx = seg.box.extent.x;
        rz = seg.box.extent.z;
      } else {
        // A long segment is filed by the midpoint and half span of its ends, matching the test
        // TestPair picks for it.
        px = (seg.start.x + seg.end.x) * 0.5f;
        pz = (seg.start.z + seg.end.z) * 0.5f;
        rx = std::fabs(seg.end.x - px);
        rz = std::fabs(seg.end.z - pz);
      }
      Span& sp = m_spans[static_cast<size_t>(s)];
      if (!SpanOf(px, rx, &sp.x0, &sp.x1) || !SpanOf(pz, rz, &sp.z0, &sp.z1) ||
          (int64_t{sp.x1} - sp.x0 + 1) * (int64_t{sp.z1} - sp.z0 + 1) > kMostCells) {
        sp.bFiled = false;
        m_always.push_back(s);
        continue;
      }
      sp.bFiled = true;
      nFiled += static_cast<size_t>(sp.x1 - sp.x0 + 1) * static_cast<size_t>(sp.z1 - sp.z0 + 1);
    }
    // A power of two lets a mask stand in for a remainder, and at least twice as many buckets as
    // entries keeps them short: 300 entries give 1024 buckets.
    size_t nBuckets = 256;
    while (nBuckets < nFiled * 2) nBuckets *= 2;
    m_nMask = nBuckets - 1;
    m_starts.assign(nBuckets + 1, 0);
    // Counting one place ahead makes the running sum give each bucket's start and, in the next
    // slot, its end. Counts of 2, 0 and 3 become 0, 2, 2, 5.
    ForEachFiled([&](size_t bucket, int32_t) { ++m_starts[bucket + 1]; });
    for (size_t i = 1; i <= nBuckets; ++i) m_starts[i] += m_starts[i - 1];
    // Filling advances a copy, since the look-up still needs the starts unchanged.
    m_cursor.assign(m_starts.begin(), m_starts.end() - 1);
    m_filed.resize(nFiled);
    ForEachFiled([&](size_t bucket, int32_t s) { m_filed[m_cursor[bucket]++] = s; });
  }

  // Calls f(s) for each segment a box with this centre and half extents can pair with, in
  // record order. False when the box covers too many cells or its values are not finite (the
  // caller then tests every segment).
  template <class F>
  bool ForCandidates(const zylib::Vector4& centre, const zylib::Vector4& extent, F&& f) {
    int32_t x0, x1, z0, z1;
    if (!SpanOf(centre.x, extent.x, &x0, &x1) || !SpanOf(centre.z, extent.z, &z0, &z1) ||
        (int64_t{x1} - x0 + 1) * (int64_t{z1} - z0 + 1) > kMostCells)
      return false;
    // One bit per segment removes the duplicates of a segment met in several cells and puts the
    // candidates back in ascending order. The bits must be cleared for each box.
    std::fill(m_marks.begin(), m_marks.end(), 0);
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t z = z0; z <= z1; ++z) {
        const size_t bucket = Bucket(x, z);
        for (uint32_t i = m_starts[bucket]; i < m_starts[bucket + 1]; ++i) Mark(m_filed[i]);
      }
    for (const int32_t s : m_always) Mark(s);
    // Takes the lowest set bit each time, then clears it; bit 3 of word 1 is segment 64 + 3 = 67.
    for (size_t w = 0; w < m_marks.size(); ++w)
      for (uint64_t bits = m_marks[w]; bits; bits &= bits - 1)
        f(static_cast<int32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    return true;
  }

private:
  static constexpr float kCell = 256.0f;
  static constexpr int64_t kMostCells = 64;
  struct Span {
    int32_t x0, x1, z0, z1;
    bool bFiled;
  };
  // The cells from c - r to c + r, widened by a margin far above the rounding of the pair
  // test's own sums. False for values that are not finite or lie too far out.
  static bool SpanOf(float c, float r, int32_t* p0, int32_t* p1) {
    r = std::fabs(r);
    // For c = 500 and r = 20 the margin is 0.053, so the range 479.9 to 520.1 covers cells 1 and
    // 2.
    const float m = 1e-4f * (std::fabs(c) + r) + 1e-3f;
    const float lo = std::floor((c - r - m) / kCell), hi = std::floor((c + r + m) / kCell);
    // The negated compares also refuse NaN, and the limits keep both conversions inside int32.
    if (!(lo >= -1e8f) || !(hi <= 1e8f)) return false;
    *p0 = static_cast<int32_t>(lo);
    *p1 = static_cast<int32_t>(hi);
    return true;
  }
  size_t Bucket(int32_t x, int32_t z) const {
    // Unsigned arithmetic lets negative cells wrap in a defined way, and the shift folds high bits
    // into the low ones that the mask keeps. Different cells may share a bucket; that only adds
    // candidates, which TestPair then refuses.
    const uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & m_nMask;
  }
  template <class F>
  void ForEachFiled(F&& f) const {
    // Counting and filling both walk through here, so they see the same entries in the same order
    // and each bucket is filled exactly.
    for (size_t s = 0; s < m_spans.size(); ++s) {
      const Span& sp = m_spans[s];
      if (!sp.bFiled) continue;
      for (int32_t x = sp.x0; x <= sp.x1; ++x)
        for (int32_t z = sp.z0; z <= sp.z1; ++z) f(Bucket(x, z), static_cast<int32_t>(s));
    }
  }
  void Mark(int32_t s) { m_marks[static_cast<size_t>(s) / 64] |= uint64_t{1} << (s % 64); }
  std::vector<Span> m_spans;
  std::vector<uint32_t> m_starts, m_cursor;
  std::vector<int32_t> m_filed, m_always;
  std::vector<uint64_t> m_marks;
  size_t m_nMask = 0;
};

// Below this many tests the plain loop is cheaper than building the index.
constexpr int64_t kIndexedTests = 8192;

}  // namespace

void COrv7TestPairJob::Run() {
  // The whole output starts zeroed; past the first run into the same output only the entries the
  // last run wrote are not zero any more.
  if (pOut != pClearedOut || nCapacity != nClearedCapacity) {
    std::memset(pOut, 0, sizeof(SCollisionTestEntry) * static_cast<size_t>(nCapacity));
    pClearedOut = pOut;
    nClearedCapacity = nCapacity;
  } else {
    // This relies on nothing else having written to the output past the last run's entries.
    std::memset(pOut, 0, sizeof(SCollisionTestEntry) * static_cast<size_t>(std::min(nWritten, nCapacity)));
  }
  uint32_t n = 0;
  auto emit = [&](const SCollisionBroadRecord& seg, const SCollisionBroadRecord& box) {
    // Pairs past the capacity are dropped and not counted, so the total stored below is the number
    // actually written.
    if (n < static_cast<uint32_t>(nCapacity)) {
      pOut[n].pA = seg.pBody;
      pOut[n].pB = box.pBody;
      ++n;
    }
  };
  // Widened to 64 bits so that the product cannot overflow. 100 segments against 100 boxes are
  // 10000 tests and use the index.
  if (static_cast<int64_t>(nSegments) * nBoxes < kIndexedTests) {
    for (int32_t b = 0; b < nBoxes; ++b)
      for (int32_t s = 0; s < nSegments; ++s)
        if (TestPair(pSegments[s], pBoxes[b])) emit(pSegments[s], pBoxes[b]);
  } else {
    // One index per thread keeps its vectors' memory from run to run without sharing them between
    // threads.
    thread_local SegmentIndex t_index;
    t_index.Build(pSegments, nSegments);
    for (int32_t b = 0; b < nBoxes; ++b) {
      const SCollisionBroadRecord& box = pBoxes[b];
      const bool bIndexed = t_index.ForCandidates(box.box.centre, box.box.extent, [&](int32_t s) {
        if (TestPair(pSegments[s], box)) emit(pSegments[s], box);
      });
      // A refusal comes before any candidate is reported, so this full loop cannot emit a pair
      // twice.
      if (!bIndexed) {
        for (int32_t s = 0; s < nSegments; ++s)
          if (TestPair(pSegments[s], box)) emit(pSegments[s], box);
      }
    }
  }
  // The totals travel in the third word of the first three entries, so the output needs room for
  // three even when no pair is found.
  pOut[0].uWord2 = n;
  pOut[1].uWord2 = static_cast<uint32_t>(nBoxes);
  pOut[2].uWord2 = static_cast<uint32_t>(nSegments);
  // At least three, because the totals above touch three entries that the next run has to clear.
  nWritten = std::max<int32_t>(static_cast<int32_t>(n), 3);
}

// ---- intersect tasks ----

COrv7CollisionIntersectTask::COrv7CollisionIntersectTask() {
  // The lists from kShapesA on hold descriptors and those before it pointers, so the order of
  // these indices matters.
  for (int i = kShapesA; i < kInputs; ++i) m_aIn[i].SetDescriptors(true);
}

bool COrv7CollisionIntersectTask::Ready(uint32_t n) {
  bool b = true;
  // Ready is called before b is looked at, so that one failure does not leave the later lists with
  // old entries.
  for (auto& l : m_aIn) b = l.Ready(n) && b;
  for (auto& l : m_aOut) b = l.Ready(n) && b;
  m_nElements = 0;
  return b;
}

void COrv7CollisionIntersectTask::AddPair(COrv7CollisionPair* pPair) {
  // The pair list stands for all the lists: they are filled together, and entry i in each belongs
  // to the same pair.
  if (m_aIn[kPairs].GetCount() >= m_aIn[kPairs].GetCapacity()) return;
  COrv7CollisionBody* a = pPair->pA;
  COrv7CollisionBody* b = pPair->pB;
  // A model is put first, in the pair itself as well, so a segment and a model always arrive as
  // model and segment. Code reading pA and pB afterwards sees the swapped order.
  if (b && b->GetKind() == COrv7CollisionBody::kModel && (!a || a->GetKind() != COrv7CollisionBody::kModel)) {
    pPair->pA = b;
    pPair->pB = a;
    a = pPair->pA;
    b = pPair->pB;
  }
  m_aIn[kPairs].PushPtr(pPair);
  m_aIn[kBodiesA].PushPtr(a);
  m_aIn[kBodiesB].PushPtr(b);
  m_aOut[0].PushPtr(pPair);
  m_aOut[1].PushPtr(a);
  m_aOut[2].PushPtr(b);
  // A missing body still gets empty descriptors, which keeps the lists in step; RunElement skips
  // that pair.
  const SCollisionDesc none{0, nullptr};
  const SCollisionDesc sa = a ? ShapeDesc(a) : none, sb = b ? ShapeDesc(b) : none;
  const SCollisionDesc ma = a ? MatrixDesc(a) : none, mb = b ? MatrixDesc(b) : none;
  m_aIn[kShapesA].PushDesc(sa.uSize, sa.pAddr);
  m_aIn[kShapesB].PushDesc(sb.uSize, sb.pAddr);
  m_aIn[kMatricesA].PushDesc(ma.uSize, ma.pAddr);
  m_aIn[kMatricesB].PushDesc(mb.uSize, mb.pAddr);
  ++m_nElements;
}

void COrv7CollisionIntersectTask::Run() {
  for (int32_t i = 0; i < m_nElements; ++i) RunItem(i);
}

void COrv7CollisionIntersectTask::RunElement(int32_t i) {
  auto* pair = static_cast<COrv7CollisionPair*>(m_aIn[kPairs].Ptr(i));
  auto* a = static_cast<COrv7CollisionBody*>(m_aIn[kBodiesA].Ptr(i));
  auto* b = static_cast<COrv7CollisionBody*>(m_aIn[kBodiesB].Ptr(i));
  if (!pair || !a || !b || !a->pShape || !b->pShape) return;
  const uint8_t ka = a->GetKind(), kb = b->GetKind();
  // Guards the 5 x 5 table against a kind outside it.
  if (ka >= 5 || kb >= 5) return;
  const CollisionPairTest f = CollisionPairTestTable[ka][kb];
  if (!f) return;
  // A miss leaves uHit alone, so it has to be cleared before the run.
  if (f(pair, a, b, m_aIn[kShapesA].Desc(i), m_aIn[kShapesB].Desc(i), m_aIn[kMatricesA].Desc(i),
        m_aIn[kMatricesB].Desc(i)))
    pair->uHit = 1;
}

COrv7CollisionIntersectTask* COrv7CollisionIntersectTask::Get(int32_t j) {
  static COrv7CollisionIntersectTask s_aTasks[4];
  // Four tasks are shared out by the low two bits: 5 gets the same task as 1.
  return &s_aTasks[j & 3];
}

// ---- map-mesh tasks ----

COrv7CollisionMapMeshIntersectTask::COrv7CollisionMapMeshIntersectTask() {
  m_aIn[0].SetDescriptors(true);
  m_aIn[1].SetDescriptors(true);
}

bool COrv7CollisionMapMeshIntersectTask::Ready(uint32_t n) {
  bool b = true;
  for (auto& l : m_aIn) b = l.Ready(n) && b;
  b = m_aOut[0].Ready(n) && b;
  m_nElements = 0;
  return b;
}

SCollisionMapMeshContext& COrv7CollisionMapMeshIntersectTask::Context() {
  // All map-mesh tasks read this one context, so its field and table must be set before any of
  // them runs.
  static SCollisionMapMeshContext s_ctx{};
  return s_ctx;
}

COrv7CollisionMapMeshIntersectTask* COrv7CollisionMapMeshIntersectTask::Get(int32_t j) {
  static COrv7CollisionMapMeshIntersectTask s_aTasks[4];
  return &s_aTasks[j & 3];
}

void COrv7CollisionMapMeshIntersectTask::Run() {
  for (int32_t i = 0; i < m_nElements; ++i) RunItem(i);
}

void COrv7CollisionMapMeshIntersectTask::RunElement(int32_t i) {
  const SCollisionMapMeshContext& ctx = Context();
  // Without terrain blocks the pair keeps whatever result it had.
  if (!ctx.pField || !ctx.pField->HasBlocks()) return;
  const auto* s = static_cast<const COrv7CollisionSegment*>(m_aIn[0].Desc(i).pAddr);
  const auto* r = static_cast<const SCollisionHeightRecord*>(m_aIn[1].Desc(i).pAddr);
  auto* pair = static_cast<COrv7CollisionPair*>(m_aIn[2].Ptr(i));
  if (!s || !r || !pair) return;
  const float fRadius = (s->flags & COrv7CollisionSegment::kEndSphere) ? s->radius : 0.0f;
  // The blocks are listed by column, not along the segment: the nearest hit of them all wins.
  for (int32_t k = 0; k < r->nBlocks && k < 31; ++k) {
    const SCollisionBlockCoord& c = r->aBlocks[k];
    // The index comes from the context's table, not from the field's own.
    const COrv7CollisionHeightBlock* blk =
        ctx.pField->GetBlock(COrv7CollisionHeightField::BlockIndexIn(ctx.abTable, c.bx, c.bz));
    zylib::Vector4 p, n;
    if (!COrv7CollisionHeightBlock::IntersectSegment(blk, c.bx, c.bz, *s, &p, &n, fRadius)) continue;
    // A hit already in the pair counts too, and only a nearer one replaces it. Its contact point
    // must therefore hold the distance from the segment's start in w.
    if (pair->uHit && p.w >= pair->aContacts[0].point.w) continue;
    pair->aContacts[0].point = p;
    pair->aContacts[0].normal = n;
    pair->uHit = 1;
  }
}
