/*
 * Checks a loaded collision block in place and then runs segment, sphere and contact queries
 * against it. Bind comes first: it tests the offsets and counts the queries follow and writes the
 * derived header fields, after which the accessors read the raw bytes at fixed places with hardly
 * any checks. A query takes the model, the caller's matrix array and a world segment, culls parts
 * by their boxes, and works either on oriented boxes in world space or on triangles in the part's
 * own frame. Hits come back in world space with the distance from the segment start in the point's
 * w. RemovePart, KeepOnlyPart and MarkSmallParts change the block itself, so they affect later
 * queries on it and later clones.
 */
#include "physics/collision/CollisionModel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <cstring>
#include <new>

#include "core/RelOffset.h"

using namespace orvcol;
using zylib::Matrix44;
using zylib::Vector4;

namespace {
constexpr uint32_t kPartSize = 32;
constexpr uint32_t kBoxSize = 32;
constexpr uint32_t kObbSize = sizeof(COrv7CollisionObb);
constexpr uint32_t kPacketSize = sizeof(COrv7CollisionTrianglePacket);

// The readers go through memcpy because fields sit at arbitrary byte addresses; a cast pointer
// would need alignment and would break the aliasing rules.
uint16_t U16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
Vector4 LoadV4(const uint8_t* p) {
  Vector4 v;
  std::memcpy(&v, p, 16);
  return v;
}
// w = 1 makes a transform apply the matrix's translation, w = 0 leaves it out. Positions must go
// through Pt and directions through Dr before Transform.
Vector4 Pt(const Vector4& v) { return V4(v.x, v.y, v.z, 1.0f); }
Vector4 Dr(const Vector4& v) { return V4(v.x, v.y, v.z, 0.0f); }
bool Is3Magic(const uint8_t* p) {
  return std::memcmp(p, "COLF", 4) == 0 || std::memcmp(p, "COLG", 4) == 0 || std::memcmp(p, "COLH", 4) == 0;
}

// True when [nAt, nAt + nNeed) lies inside the block behind the header (whose fields Bind writes,
// so that binding a bound block, or a copy of one, checks the same bytes).
bool Inside(int64_t nAt, uint64_t nNeed, uint32_t uSize) {
  // The order of the tests matters: nAt is known to be at most uSize before the subtraction, so
  // that cannot wrap, and nAt + nNeed is never formed. With uSize 1000, nAt 900 and nNeed 200, the
  // last test compares 200 with 100 and fails. A negative nAt, from a signed part offset, fails
  // the first test.
  return nAt >= COrv7CollisionModel::kHeaderSize && static_cast<uint64_t>(nAt) <= uSize &&
         nNeed <= uSize - static_cast<uint64_t>(nAt);
}

// Byte ranges that hold offsets, counts or indices: the flag bytes written after binding may not
// fall into them.
using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// Checks one triangle block at block offset uAt.
bool CheckTriangleBlock(const uint8_t* b, uint32_t uSize, uint32_t uAt, bool bPackets, Ranges* pRanges) {
  if (!Inside(uAt, 16, uSize)) return false;
  pRanges->emplace_back(uAt, uAt + 16ull);
  const uint8_t* h = b + uAt;
  if (bPackets) return Inside(uAt + 16ll, static_cast<uint64_t>(U16(h + 2)) * kPacketSize, uSize);
  const uint32_t nv = U16(h + 2), nn = U16(h + 4), nt = U16(h + 6);
  // Vertices and normals take 16 bytes each and follow the 16-byte header. With 8 vertices and 6
  // normals the triangles start at 16 + 128 + 96 = 240 bytes into the block. The sum is 64-bit so
  // that large counts cannot wrap it.
  const uint64_t nTris = uAt + 16ull + 16ull * nv + 16ull * nn;
  if (!Inside(static_cast<int64_t>(nTris), 8ull * nt, uSize)) return false;
  pRanges->emplace_back(nTris, nTris + 8ull * nt);
  for (uint32_t t = 0; t < nt; ++t) {
    const uint8_t* tri = b + nTris + 8ull * t;
    // A triangle is four 16-bit indices: three vertices, then one normal.
    if (U16(tri) >= nv || U16(tri + 2) >= nv || U16(tri + 4) >= nv || U16(tri + 6) >= nn) return false;
  }
  return true;
}

// Checks what the part accessors will later follow: the matrix index, both box offsets, the
// oriented box, the axis byte and the triangle blocks. Box offsets count from the part record and
// may be negative; the triangle array and its entries count from the start of the model block.
bool CheckPart(const uint8_t* b, uint32_t uSize, uint32_t uAt, uint32_t uMatrices, Ranges* pRanges) {
  if (!Inside(uAt, kPartSize, uSize)) return false;
  const uint8_t* p = b + uAt;
  if (U16(p + 20) >= uMatrices) return false;
  const uint8_t f = p[29];
  for (int n = 0; n < 2; ++n) {
    const int32_t off = ORV::RelReadS32(p + 4 * n);
    if (off == 0) continue;
    if (!Inside(static_cast<int64_t>(uAt) + off, kBoxSize, uSize)) return false;
  }
  const uint8_t uObb = COrv7CollisionPart::kOriented | COrv7CollisionPart::kHasObb;
  if ((f & uObb) == uObb) {
    // Picks the slot the way GetFirstObb does, slot 0 unless its offset is zero, so the bytes
    // checked are the bytes that call copies.
    const int32_t off = ORV::RelReadS32(p) != 0 ? ORV::RelReadS32(p) : ORV::RelReadS32(p + 4);
    if (!Inside(static_cast<int64_t>(uAt) + kPartSize + off, kObbSize, uSize)) return false;
  }
  // Byte 30 picks one of three extents when Bind computes the radius, so a value above 2 would
  // read past them.
  if ((f & COrv7CollisionPart::kOriented) && p[30] > 2) return false;
  const uint16_t nBlocks = U16(p + 22);
  if (nBlocks == 0) return true;
  const uint32_t uArray = ORV::RelReadU32(p + 8);
  if (!Inside(uArray, 4ull * nBlocks, uSize)) return false;
  pRanges->emplace_back(uArray, uArray + 4ull * nBlocks);
  for (uint32_t n = 0; n < nBlocks; ++n)
    if (!CheckTriangleBlock(b, uSize, ORV::RelReadU32(b + uArray + 4 * n), f & COrv7CollisionPart::kPackets, pRanges))
      return false;
  return true;
}
}  // namespace

float CollisionBoxExtent(const uint8_t* pBox, int i) { return F32(pBox + 16 + 4 * i); }

// ---- part ----

int32_t COrv7CollisionPart::GetSubOffset(int n) const { return ORV::RelReadS32(Bytes() + 4 * n); }
uint32_t COrv7CollisionPart::GetTriangleArrayOffset() const { return ORV::RelReadU32(Bytes() + 8); }
uint16_t COrv7CollisionPart::GetMatrixIndex() const { return U16(Bytes() + 20); }
uint16_t COrv7CollisionPart::GetTriangleBlockCount() const { return U16(Bytes() + 22); }

// An offset of zero means the slot is empty, so callers must expect null.
const uint8_t* COrv7CollisionPart::GetBoxAt(int n) const {
  const int32_t off = GetSubOffset(n);
  return off == 0 ? nullptr : Bytes() + off;
}

// An oriented part prefers slot 1 and takes its box whatever the extents are. Any other part gives
// the first box whose three extents are all above zero, so a flat box counts as none and the
// result can be null.
const uint8_t* COrv7CollisionPart::GetBox() const {
  if (GetFlags() & kOriented) return GetSubOffset(1) != 0 ? GetBoxAt(1) : GetBoxAt(0);
  for (int n = 0; n < 2; ++n) {
    const uint8_t* b = GetBoxAt(n);
    if (b && CollisionBoxExtent(b, 0) > 0.0f && CollisionBoxExtent(b, 1) > 0.0f && CollisionBoxExtent(b, 2) > 0.0f)
      return b;
  }
  return nullptr;
}

// The same slot offset serves the box and the oriented box, but here it counts from the end of the
// part record. With offset 64 the box fills bytes 64 to 95 of the part and the oriented box starts
// at 96, right behind it. Without both flags nothing is written to pOut.
bool COrv7CollisionPart::GetObb(int n, COrv7CollisionObb* pOut) const {
  if ((GetFlags() & (kOriented | kHasObb)) != (kOriented | kHasObb)) return false;
  std::memcpy(static_cast<void*>(pOut), Bytes() + kPartSize + GetSubOffset(n), sizeof *pOut);
  return true;
}

bool COrv7CollisionPart::GetFirstObb(COrv7CollisionObb* pOut) const {
  return GetObb(GetSubOffset(0) != 0 ? 0 : 1, pOut);
}

const uint8_t* COrv7CollisionPart::GetSubBlock(int n) const { return Bytes() + kPartSize + GetSubOffset(n); }

// All three extents must exceed fSize, so the smallest one decides. The result is the slot's
// offset from the part, with 0 for no match.
int32_t COrv7CollisionPart::FindBoxLargerThan(float fSize) const {
  for (int n = 0; n < 2; ++n) {
    const uint8_t* b = GetBoxAt(n);
    if (b && CollisionBoxExtent(b, 0) > fSize && CollisionBoxExtent(b, 1) > fSize && CollisionBoxExtent(b, 2) > fSize)
      return GetSubOffset(n);
  }
  return 0;
}

// ---- model ----

uint32_t COrv7CollisionModel::GetPartCount() const { return U16(Bytes() + 16); }
uint32_t COrv7CollisionModel::GetMatrixCount() const { return U16(Bytes() + 18); }
uint32_t COrv7CollisionModel::GetSize() const { return ORV::RelReadU32(Bytes() + 24); }
float COrv7CollisionModel::GetScale() const { return F32(Bytes() + 40); }
uint32_t COrv7CollisionModel::GetKind() const { return ORV::RelReadU32(Bytes() + 52); }
float COrv7CollisionModel::GetBoundingRadius() const { return F32(Bytes() + 60); }
int32_t COrv7CollisionModel::GetBoundingRadiusSq() const { return ORV::RelReadS32(Bytes() + 48); }

// Works in place and returns the same memory, so the caller's buffer must outlive the model.
// Everything is checked before a derived field is written. Binding an already bound block, or a
// clone, gives the same result because the checks do not depend on the fields written here.
COrv7CollisionModel* COrv7CollisionModel::Bind(void* pBlock, uint32_t uLoadedSize) {
  if (!pBlock || uLoadedSize < kHeaderSize) return nullptr;
  uint8_t* b = static_cast<uint8_t*>(pBlock);
  if (!Is3Magic(b)) return nullptr;
  const uint32_t uSize = ORV::RelReadU32(b + 24);
  const uint32_t uParts = U16(b + 16), uMatrices = U16(b + 18);
  const uint32_t uTable = ORV::RelReadU32(b + 20);
  // From here on the size recorded in the header is the limit, not the loaded size. It may be
  // smaller than the buffer but never larger, and Clone copies exactly that many bytes.
  bool bOk = uSize >= kHeaderSize && uSize <= uLoadedSize && uMatrices <= kMaxMatrices &&
             (uParts == 0 || Inside(uTable, 8ull * uParts, uSize));
  std::vector<uint32_t> parts;
  Ranges ranges;
  if (uParts > 0) ranges.emplace_back(uTable, uTable + 8ull * uParts);
  for (uint32_t i = 0; bOk && i < uParts; ++i) {
    const uint32_t uAt = ORV::RelReadU32(b + uTable + 8 * i);
    // A zero offset marks an empty table entry, which is also what RemovePart leaves behind.
    if (uAt == 0) continue;
    bOk = CheckPart(b, uSize, uAt, uMatrices, &ranges);
    parts.push_back(uAt);
  }
  // Part records may not overlap one another, and no part's flag byte (written after binding) may
  // lie in a table, offset array, block header or triangle list.
  std::sort(parts.begin(), parts.end());
  // After sorting, comparing neighbours is enough. Parts at 400 and 420 are 20 bytes apart and
  // fail, and two entries naming the same part differ by 0 and fail too, so marking one part
  // cannot change another.
  for (size_t i = 1; bOk && i < parts.size(); ++i) bOk = parts[i] - parts[i - 1] >= kPartSize;
  if (bOk) {
    std::sort(ranges.begin(), ranges.end());
    // Ranges that touch or overlap are joined so that the lookup below needs to see only one. With
    // [100, 200) and [110, 120) left apart, a flag byte at 150 would be compared with the second
    // range alone and pass.
    Ranges merged;
    for (const auto& r : ranges) {
      if (!merged.empty() && r.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, r.second);
      else
        merged.push_back(r);
    }
    for (size_t i = 0; bOk && i < parts.size(); ++i) {
      const uint64_t uFlag = parts[i] + 29ull;
      // The UINT64_MAX partner makes upper_bound skip ranges that start exactly at uFlag, so the
      // entry before it is the last one starting at or before the flag byte. For a range [100,
      // 140), byte 139 is refused and byte 140 is accepted.
      auto it = std::upper_bound(merged.begin(), merged.end(), std::make_pair(uFlag, UINT64_MAX));
      if (it != merged.begin() && uFlag < std::prev(it)->second) bOk = false;
    }
  }
  // Bounding radius from part 0.
  float fRadius = 0.0f;
  uint32_t uFirstBox = 0;
  if (bOk && uParts > 0) {
    const uint32_t uAt = ORV::RelReadU32(b + uTable);
    if (uAt != 0) {
      const int32_t off0 = ORV::RelReadS32(b + uAt);
      if (off0 != 0) {
        const int64_t nBox = static_cast<int64_t>(uAt) + off0;
        uFirstBox = static_cast<uint32_t>(nBox);
        // An oriented part gives the extent on the axis named by byte 30; axis 1 reads 20 bytes
        // into the box. Other parts keep the radius 80 bytes in, beyond the 32 bytes CheckPart has
        // covered, hence the separate bounds test. With no part 0, or an empty slot 0, the radius
        // stays 0.
        if (b[uAt + 29] & COrv7CollisionPart::kOriented) {
          fRadius = F32(b + nBox + 16 + 4 * b[uAt + 30]);
        } else if (Inside(nBox + 80, 4, uSize)) {
          fRadius = F32(b + nBox + 80);
        } else {
          bOk = false;
        }
      }
    }
  }
  if (!bOk) {
    // Clears the kind, so a block that was bound earlier and now fails no longer reports itself as
    // bound.
    ORV::RelWriteU32(b + 52, 0);
    return nullptr;
  }
  ORV::RelWriteU32(b + 12, 0);  // self: the block itself
  ORV::RelWriteU32(b + 32, 0);  // geometry base: the block itself
  const float fSq = fRadius * fRadius;
  PutF32(b + 60, fRadius);
  PutF32(b + 64, fSq);
  // Converting a float that does not fit an int32_t is undefined, so such values and non-finite
  // ones become 0. A radius of 3.7 is stored as 3 and its square 13.69 as 13; a radius of 50000
  // squares to 2.5e9 and is stored as 0, while the float fields keep the full values.
  const auto ToInt = [](float f) {
    return std::isfinite(f) && std::fabs(f) < 2.0e9f ? static_cast<int32_t>(f) : 0;
  };
  ORV::RelWriteU32(b + 44, static_cast<uint32_t>(ToInt(fRadius)));
  ORV::RelWriteU32(b + 48, static_cast<uint32_t>(ToInt(fSq)));
  ORV::RelWriteU32(b + 56, uFirstBox);
  ORV::RelWriteU32(b + 52, kBoundKind);
  return reinterpret_cast<COrv7CollisionModel*>(b);
}

// Null stands for both an index out of range and an empty entry, so loops over GetPartCount must
// test each result. Table entries are 8 bytes apart and the first 4 hold the offset.
const COrv7CollisionPart* COrv7CollisionModel::GetPart(uint32_t i) const {
  if (i == 0xFFFFu || i >= GetPartCount()) return nullptr;
  const uint32_t uAt = ORV::RelReadU32(Bytes() + ORV::RelReadU32(Bytes() + 20) + 8ull * i);
  return uAt == 0 ? nullptr : reinterpret_cast<const COrv7CollisionPart*>(Bytes() + uAt);
}

int32_t COrv7CollisionModel::FindFirstPart() const {
  for (uint32_t i = 0; i < GetPartCount(); ++i)
    if (GetPart(i)) return static_cast<int32_t>(i);
  return -1;
}

// Writes indices in ascending order and stops at nMax, so a result equal to nMax may mean that
// more parts follow.
int32_t COrv7CollisionModel::ListParts(int32_t* pOut, int32_t nMax) const {
  int32_t n = 0;
  for (uint32_t i = 0; i < GetPartCount() && n < nMax; ++i)
    if (GetPart(i)) pOut[n++] = static_cast<int32_t>(i);
  return n;
}

// Only the table entry is zeroed. The part record stays in the block and the part count is
// unchanged, so the indices of the other parts remain valid.
void COrv7CollisionModel::RemovePart(uint32_t i) {
  if (i >= GetPartCount()) return;
  ORV::RelWriteU32(Bytes() + ORV::RelReadU32(Bytes() + 20) + 8ull * i, 0);
}

// An index outside the table removes every part. Keeping any part but 0 also makes both sphere
// queries miss, because they require part 0.
void COrv7CollisionModel::KeepOnlyPart(uint32_t i) {
  for (uint32_t k = 0; k < GetPartCount(); ++k)
    if (k != i) RemovePart(k);
}

// Part 0 is left alone. Each other part is judged by its largest extent: with fSize 2, extents 1,
// 1, 3 give kLarge and 1, 1, 1 give kSkipped, as does a part without a usable box. Bits are only
// added. Of the queries here, IntersectSegmentModelPackets is the one that leaves out kSkipped
// parts.
void COrv7CollisionModel::MarkSmallParts(float fSize) {
  for (uint32_t i = 1; i < GetPartCount(); ++i) {
    const COrv7CollisionPart* p = GetPart(i);
    if (!p) continue;
    // The part pointer is const, so the writable address is rebuilt from the model's own bytes.
    // Bind has made sure that this byte lies in no table, offset array, block header or triangle
    // list.
    uint8_t* f = Bytes() + (p->Bytes() - Bytes()) + 29;
    const uint8_t* box = p->GetBox();
    float m = 0.0f;
    if (box) m = std::fmax(CollisionBoxExtent(box, 0), std::fmax(CollisionBoxExtent(box, 1), CollisionBoxExtent(box, 2)));
    *f |= (box && m >= fSize) ? COrv7CollisionPart::kLarge : COrv7CollisionPart::kSkipped;
  }
  Bytes()[36] |= kSmallMarked;
}

const uint8_t* COrv7CollisionModel::GetTriangleBlock(const COrv7CollisionPart* pPart, uint32_t n) const {
  if (!pPart || n >= pPart->GetTriangleBlockCount()) return nullptr;
  const uint32_t uBase = ORV::RelReadU32(Bytes() + 32);
  return Bytes() + uBase + ORV::RelReadU32(Bytes() + pPart->GetTriangleArrayOffset() + 4ull * n);
}

const uint8_t* COrv7CollisionModel::GetFirstBox() const {
  const uint32_t u = ORV::RelReadU32(Bytes() + 56);
  return u == 0 ? nullptr : Bytes() + u;
}

// A byte copy is enough because the block holds offsets and no pointers. The copy keeps the bound
// state, removed parts and size marks. The caller owns it, and it was allocated as an array of
// uint8_t; null means the allocation failed.
COrv7CollisionModel* COrv7CollisionModel::Clone() const {
  const uint32_t n = GetSize();
  uint8_t* p = new (std::nothrow) uint8_t[n];
  if (!p) return nullptr;
  std::memcpy(p, Bytes(), n);
  return reinterpret_cast<COrv7CollisionModel*>(p);
}

// ---- queries ----

namespace {
// The index was checked against the model's matrix count only, so the caller's array must hold at
// least GetMatrixCount() matrices.
const Matrix44& PartMatrix(const Matrix44* m, const COrv7CollisionPart* p) { return m[p->GetMatrixIndex()]; }

// Carries a world segment into a part's frame.
COrv7CollisionSegment ToLocal(const COrv7CollisionSegment& s, const Matrix44& m) {
  Matrix44 inv = m;
  inv.Invert();
  COrv7CollisionSegment l = s;
  l.start = Transform(inv, Pt(s.start));
  l.end = Transform(inv, Pt(s.end));
  return l;
}

// The length is restored here because packet normals need not be unit length and the matrix may
// scale. A vector too small to normalise is returned as it is, which avoids a division by zero.
Vector4 NormalToWorld(const Matrix44& m, const Vector4& n) {
  Vector4 w = Transform(m, Dr(n));
  w.w = 0.0f;
  if (!AllTiny3(w)) {
    const float l = std::sqrt(Dot3(w, w));
    w = V4(w.x / l, w.y / l, w.z / l, 0.0f);
  }
  return w;
}

// Part culling for the triangle queries; fills the part's world box when it passes.
bool PartPassesCull(const COrv7CollisionPart* p, const Matrix44& m, const COrv7CollisionBounds& query) {
  const uint8_t* box = p->GetBox();
  if (!box) return false;
  COrv7CollisionBounds pb;
  pb.SetTransformedBox(box, m);
  return COrv7CollisionBounds::Overlaps(pb, query);
}

COrv7CollisionTrianglePacket LoadPacket(const uint8_t* p) {
  COrv7CollisionTrianglePacket k;
  std::memcpy(&k, p, sizeof k);
  return k;
}

// A packet stores four triangles side by side: a row holds one coordinate for all four, so three
// consecutive rows read at the same lane form one vector.
Vector4 LaneV(const COrv7CollisionTrianglePacket& k, int r0, int l) {
  return V4(k.row[r0][l], k.row[r0 + 1][l], k.row[r0 + 2][l], 0.0f);
}

// The world box is a cheap first test; a hit needs the oriented box as well, so a part without one
// never hits. dir must be unit length, which makes t a distance comparable with L. From (0,0,0) to
// (10,0,0) with t = 4, the point is (4,0,0) with w = 4 and the normal is (-1,0,0): the reversed
// segment direction, not that of the face struck.
int32_t IntersectSegmentPartObb(const COrv7CollisionPart* p, const COrv7CollisionSegment& s, const Matrix44* pM,
                                const Vector4& dir, float L, float fScale, Vector4* pPoint, Vector4* pNormal) {
  if (!p || !(p->GetFlags() & COrv7CollisionPart::kBoxQuery)) return 0;
  const uint8_t* box = p->GetBox();
  if (!box) return 0;
  const Matrix44& m = PartMatrix(pM, p);
  COrv7CollisionBounds wb;
  wb.SetTransformedBox(box, m, fScale);
  if (!s.OverlapsBox(wb)) return 0;
  if (!(p->GetFlags() & COrv7CollisionPart::kHasObb)) return 0;
  COrv7CollisionObb local, obb;
  if (!p->GetFirstObb(&local)) return 0;
  obb.SetTransformed(local, m, fScale);
  if ((s.flags & COrv7CollisionSegment::kCapsule) && s.radius > 1.0f)
    obb.extent = V4(obb.extent.x + s.radius, obb.extent.y + s.radius, obb.extent.z + s.radius, obb.extent.w);
  float t;
  if (!IntersectRayObb(Pt(s.start), dir, obb, &t) || t > L) return 0;
  const Vector4 q = Add(Pt(s.start), Mul(dir, t));
  *pPoint = V4(q.x, q.y, q.z, t);
  *pNormal = Mul(dir, -1.0f);
  return 1;
}

// A query with a non-finite end or radius hits nothing.
bool FiniteQuery(const COrv7CollisionSegment& s) {
  return std::isfinite(s.start.x) && std::isfinite(s.start.y) && std::isfinite(s.start.z) &&
         std::isfinite(s.end.x) && std::isfinite(s.end.y) && std::isfinite(s.end.z) && std::isfinite(s.radius);
}

// A segment of zero length gets a zero direction and length 0 instead of a division by zero.
void DirLength(const COrv7CollisionSegment& s, Vector4* pDir, float* pL) {
  const Vector4 d = Dr(Sub(s.end, s.start));
  *pL = std::sqrt(Dot3(d, d));
  *pDir = *pL > 0.0f ? Mul(d, 1.0f / *pL) : d;
}
}  // namespace

int32_t IntersectSegmentModelFirstBox(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel,
                                      const Matrix44* pM, Vector4* pPoint, Vector4* pNormal) {
  Vector4 dir;
  float L;
  DirLength(s, &dir, &L);
  if (IntersectSegmentPartObb(pModel->GetPart(0), s, pM, dir, L, pModel->GetModelScale(), pPoint, pNormal)) return 1;
  pPoint->w = 0.0f;
  return 0;
}

// Keeps the nearest hit over all parts; at equal distance the lower part index stays. On a miss
// the outputs are left untouched.
int32_t IntersectSegmentModelBoxes(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel,
                                   const Matrix44* pM, Vector4* pPoint, Vector4* pNormal, int32_t* pPart) {
  Vector4 dir;
  float L;
  DirLength(s, &dir, &L);
  float best = kFar;
  int32_t nHit = 0;
  for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
    Vector4 p, n;
    if (!IntersectSegmentPartObb(pModel->GetPart(i), s, pM, dir, L, pModel->GetModelScale(), &p, &n)) continue;
    if (p.w < best) {
      best = p.w;
      *pPoint = p;
      *pNormal = n;
      *pPart = static_cast<int32_t>(i);
      nHit = 1;
    }
  }
  return nHit;
}

// Each of the four lanes keeps its own nearest hit over all parts, and the lanes are compared only
// at the end. Hits are ranked by the fraction along the segment, which an affine matrix does not
// change, so values from different part frames can be compared directly.
int32_t IntersectSegmentModelPackets(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel,
                                     const Matrix44* pM, Vector4* pPoint, Vector4* pNormal, int32_t* pPart) {
  COrv7CollisionBounds query;
  query.SetFromSegment(s);
  float laneT[4] = {kFar, kFar, kFar, kFar};
  Vector4 laneN[4] = {};
  int32_t lanePart[4] = {-1, -1, -1, -1};
  const COrv7CollisionPart* lanePartPtr[4] = {};
  for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
    const COrv7CollisionPart* p = pModel->GetPart(i);
    if (!p || (p->GetFlags() & COrv7CollisionPart::kSkipped) || p->GetTriangleBlockCount() == 0) continue;
    const Matrix44& m = PartMatrix(pM, p);
    const uint8_t* box = p->GetBox();
    if (!box) continue;
    COrv7CollisionBounds pb;
    pb.SetTransformedBox(box, m);
    if (!COrv7CollisionBounds::Overlaps(pb, query)) continue;
    pb.Inflate(s.radius);
    if (!s.OverlapsBox(pb)) continue;
    if (!(p->GetFlags() & COrv7CollisionPart::kPackets)) continue;
    const COrv7CollisionSegment l = ToLocal(s, m);
    // D points from end to start, so a triangle facing the start has a positive dot product with
    // its normal.
    const Vector4 S = l.start, D = Dr(Sub(l.start, l.end));
    for (uint32_t nb = 0; nb < p->GetTriangleBlockCount(); ++nb) {
      const uint8_t* blk = pModel->GetTriangleBlock(p, nb);
      const uint32_t nPackets = U16(blk + 2);
      for (uint32_t k = 0; k < nPackets; ++k) {
        const COrv7CollisionTrianglePacket pk = LoadPacket(blk + 16 + kPacketSize * k);
        for (int lane = 0; lane < 4; ++lane) {
          const Vector4 P = LaneV(pk, 0, lane), A = LaneV(pk, 3, lane), B = LaneV(pk, 6, lane),
                        N = LaneV(pk, 9, lane);
          const Vector4 SP = Dr(Sub(S, P));
          const float W = Dot3(SP, N), Q = Dot3(D, N);
          // Tests 0 <= W/Q <= 1 without dividing, and Q > 0 drops triangles that face away or run
          // parallel to the segment.
          if (!(W >= 0.0f && Q > 0.0f && W <= Q)) continue;
          const Vector4 e = Cross3(D, SP);
          const float u = Dot3(B, e), v = -Dot3(A, e);
          // u and v are the weights of edges A and B scaled by Q, which holds when N is A x B at
          // full length. Take P at the origin, A (0,0,1), B (1,0,0), N (0,1,0), S (0.25,4,0.25)
          // and D (0,10,0): W is 4, Q is 10, u and v are both 2.5, their sum 5 is within 10, and t
          // is 0.4.
          if (!(u >= 0.0f && v >= 0.0f && u + v <= Q)) continue;
          const float t = W / Q;
          if (t < laneT[lane]) {
            laneT[lane] = t;
            laneN[lane] = N;
            lanePart[lane] = static_cast<int32_t>(i);
            lanePartPtr[lane] = p;
          }
        }
      }
    }
  }
  int best = -1;
  for (int lane = 0; lane < 4; ++lane)
    if (lanePart[lane] >= 0 && (best < 0 || laneT[lane] < laneT[best])) best = lane;
  if (best < 0) return 0;
  // The fraction found in the part's frame is applied to the world segment, so the point needs no
  // transform back.
  const Vector4 q = Pt(Add(s.start, Mul(Dr(Sub(s.end, s.start)), laneT[best])));
  *pPoint = V4(q.x, q.y, q.z, Length4(Dr(Sub(q, s.start))));
  *pNormal = NormalToWorld(PartMatrix(pM, lanePartPtr[best]), laneN[best]);
  *pPart = lanePart[best];
  return 1;
}

int32_t IntersectSegmentModel(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel, const Matrix44* pM,
                              Vector4* pPoint, Vector4* pNormal, int32_t* pPart, bool bForceBox) {
  *pPart = -1;
  // Rejects missing input, non-finite queries and segments too short to have a direction. pPart is
  // already -1 by then, but the point and normal stay unset, so callers must look at the return
  // value first.
  if (!pModel || !pM || !FiniteQuery(s) || Length4(Sub(s.start, s.end)) < kMinLength) return 0;
  // The single-box path comes before the box set and the packets, and bForceBox selects it for any
  // model. pPart becomes 0 here even when the box is missed.
  if ((pModel->GetFlags() & COrv7CollisionModel::kSingleBox) || bForceBox) {
    *pPart = 0;
    return IntersectSegmentModelFirstBox(s, pModel, pM, pPoint, pNormal);
  }
  if (pModel->GetFlags() & COrv7CollisionModel::kBoxSet)
    return IntersectSegmentModelBoxes(s, pModel, pM, pPoint, pNormal, pPart);
  return IntersectSegmentModelPackets(s, pModel, pM, pPoint, pNormal, pPart);
}

namespace {
// Walks the packet triangles of the parts that pass culling, in the part's frame.
template <typename F>
void ForEachCulledTriangle(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel, const Matrix44* pM,
                           F&& f) {
  COrv7CollisionBounds query;
  query.SetFromSegment(s);
  for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
    const COrv7CollisionPart* p = pModel->GetPart(i);
    if (!p || !(p->GetFlags() & COrv7CollisionPart::kPackets)) continue;
    const Matrix44& m = PartMatrix(pM, p);
    if (!PartPassesCull(p, m, query)) continue;
    const COrv7CollisionSegment l = ToLocal(s, m);
    COrv7CollisionBounds lb;
    SegmentLocalMinMax(l, &lb);
    for (uint32_t nb = 0; nb < p->GetTriangleBlockCount(); ++nb) {
      const uint8_t* blk = pModel->GetTriangleBlock(p, nb);
      const uint32_t nPackets = U16(blk + 2);
      for (uint32_t k = 0; k < nPackets; ++k) {
        const COrv7CollisionTrianglePacket pk = LoadPacket(blk + 16 + kPacketSize * k);
        if (!PacketBoundsOverlap(lb, pk)) continue;
        for (int lane = 0; lane < 4; ++lane) {
          const Vector4 a = Pt(LaneV(pk, 0, lane));
          const Vector4 b = Pt(Add(a, LaneV(pk, 3, lane))), c = Pt(Add(a, LaneV(pk, 6, lane)));
          f(static_cast<int32_t>(i), m, l, a, b, c, LaneV(pk, 9, lane));
        }
      }
    }
  }
}

// Gate for both sphere queries: if part 0 is removed or lacks kBoxQuery, they report a miss
// whatever the other parts hold.
bool Part0Boxed(const COrv7CollisionModel* pModel) {
  const COrv7CollisionPart* p0 = pModel->GetPart(0);
  return p0 && (p0->GetFlags() & COrv7CollisionPart::kBoxQuery);
}
}  // namespace

// Tests a resting sphere at the segment's end; the start serves for the query bounds and for the
// distance in w. The triangle with the smallest d wins, and a miss sets w to 0.
int32_t IntersectSphereModel(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel, const Matrix44* pM,
                             Vector4* pPoint, Vector4* pNormal, int32_t* pPart) {
  *pPart = -1;
  if (!pModel || !pM || !FiniteQuery(s) || !Part0Boxed(pModel)) {
    pPoint->w = 0.0f;
    return 0;
  }
  float best = kFar;
  int32_t nHit = 0;
  ForEachCulledTriangle(s, pModel, pM,
                        [&](int32_t nPart, const Matrix44& m, const COrv7CollisionSegment& l, const Vector4& a,
                            const Vector4& b, const Vector4& c, const Vector4& n) {
                          Vector4 q;
                          float d;
                          if (!SphereTouchesTriangle(V4(l.end.x, l.end.y, l.end.z, s.radius), a, b, c, &q, &d)) return;
                          if (!(d < best)) return;
                          const Vector4 w = Transform(m, Pt(q));
                          // With end.y 10 and clearance 0.5, a contact at height 10.5 is ignored
                          // and one at 10.6 counts. The test must come before best is updated, or
                          // an ignored contact would hide a farther one that is valid.
                          if ((s.flags & COrv7CollisionSegment::kClearance) && !(w.y > s.end.y + s.clearance)) return;
                          best = d;
                          *pPoint = V4(w.x, w.y, w.z, Length4(Dr(Sub(w, s.start))));
                          *pNormal = NormalToWorld(m, n);
                          *pPart = nPart;
                          nHit = 1;
                        });
  if (!nHit) pPoint->w = 0.0f;
  return nHit;
}

int32_t IntersectSweptSphereModel(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel,
                                  const Matrix44* pM, Vector4* pPoint, Vector4* pNormal, int32_t* pPart) {
  *pPart = -1;
  // A segment too short to sweep is refused unless kEndSphere is set.
  if (!pModel || !pM || !FiniteQuery(s) || !Part0Boxed(pModel) ||
      (Length4(Sub(s.start, s.end)) < kMinLength && !(s.flags & COrv7CollisionSegment::kEndSphere))) {
    pPoint->w = 0.0f;
    return 0;
  }
  float best = kFar;
  int32_t nHit = 0;
  ForEachCulledTriangle(s, pModel, pM,
                        [&](int32_t nPart, const Matrix44& m, const COrv7CollisionSegment& l, const Vector4& a,
                            const Vector4& b, const Vector4& c, const Vector4& n) {
                          Vector4 q;
                          if (!IntersectSweptSphereTriangle(l.start, l.end, s.radius, a, b, c, &q)) return;
                          const float len = Length4(Dr(Sub(l.end, l.start)));
                          // Dividing by the local sweep length turns the distance into a fraction,
                          // so parts whose matrices scale differently can be ranked together. A
                          // sweep of zero length scores 0, and then the first triangle touched is
                          // kept.
                          const float score = len > 0.0f ? Length4(Dr(Sub(q, l.start))) / len : 0.0f;
                          if (!(score < best)) return;
                          best = score;
                          const Vector4 w = Transform(m, Pt(q));
                          *pPoint = V4(w.x, w.y, w.z, Length4(Dr(Sub(w, s.start))));
                          *pNormal = NormalToWorld(m, n);
                          *pPart = nPart;
                          nHit = 1;
                        });
  if (!nHit) pPoint->w = 0.0f;
  return nHit;
}

void BoxContactPoint(const Vector4& start, const Vector4& centre, Vector4* pPoint, Vector4* pNormal) {
  const Vector4 v = Sub(centre, start);
  const Vector4 p = Sub(start, Mul(v, 0.5f));
  *pPoint = V4(p.x, p.y, p.z, Length4(Dr(Sub(p, start))));
  *pNormal = Normalized4(v);
}

// The model flags choose between one box, a set of boxes and indexed triangles. Packet parts are
// passed over in the triangle case, as their blocks have another layout. On a miss only the
// box-set path writes to the outputs, setting w to 0.
int32_t ContactSegmentModel(const COrv7CollisionSegment& s, const COrv7CollisionModel* pModel, const Matrix44* pM,
                            Vector4* pPoint, Vector4* pNormal) {
  if (!pModel || !pM || !FiniteQuery(s) || Length4(Sub(s.start, s.end)) < kMinLength) return 0;
  const float fScale = pModel->GetModelScale();
  // The world box must pass first, then the oriented box if the part has one. The centre handed
  // back is that of the last box tested, and BoxContactPoint builds the contact from it.
  const auto PartPasses = [&](const COrv7CollisionPart* p, float fS, Vector4* pCentre) {
    const uint8_t* box = p->GetBox();
    if (!box) return false;
    const Matrix44& m = PartMatrix(pM, p);
    COrv7CollisionBounds wb;
    wb.SetTransformedBox(box, m, fS);
    if (!s.OverlapsBox(wb)) return false;
    *pCentre = wb.centre;
    if (p->GetFlags() & COrv7CollisionPart::kHasObb) {
      COrv7CollisionObb local, obb;
      if (!p->GetFirstObb(&local)) return false;
      obb.SetTransformed(local, m, fS);
      if (!s.OverlapsObb(obb)) return false;
      *pCentre = obb.centre;
    }
    return true;
  };
  if (pModel->GetFlags() & COrv7CollisionModel::kSingleBox) {
    const COrv7CollisionPart* p0 = pModel->GetPart(0);
    Vector4 c;
    if (!p0 || !(p0->GetFlags() & COrv7CollisionPart::kBoxQuery) || !PartPasses(p0, 1.0f, &c)) return 0;
    BoxContactPoint(Pt(s.start), c, pPoint, pNormal);
    return 1;
  }
  if (pModel->GetFlags() & COrv7CollisionModel::kBoxSet) {
    int32_t nPriority = -1, nHit = 0;
    for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
      const COrv7CollisionPart* p = pModel->GetPart(i);
      Vector4 c;
      if (!p || !(p->GetFlags() & COrv7CollisionPart::kBoxQuery) || !PartPasses(p, fScale, &c)) continue;
      // Priority decides here, not distance, and >= lets a later part replace an earlier one of
      // equal rank: with priorities 1, 3, 3 the third part supplies the contact.
      if (p->GetPriority() >= nPriority) {
        nPriority = p->GetPriority();
        BoxContactPoint(Pt(s.start), c, pPoint, pNormal);
        nHit = 1;
      }
    }
    if (!nHit) pPoint->w = 0.0f;
    return nHit;
  }
  COrv7CollisionBounds query;
  query.SetFromSegment(s);
  float best = kFar;
  int32_t nHit = 0;
  for (uint32_t i = 0; i < pModel->GetPartCount(); ++i) {
    const COrv7CollisionPart* p = pModel->GetPart(i);
    if (!p || (p->GetFlags() & COrv7CollisionPart::kPackets)) continue;
    const uint8_t* box = p->GetBox();
    if (!box) continue;
    const Matrix44& m = PartMatrix(pM, p);
    COrv7CollisionBounds pb;
    pb.SetTransformedBox(box, m);
    // The plain box is compared with the query's bounds first; it is inflated by the radius only
    // for the closer segment test that follows.
    if (!COrv7CollisionBounds::Overlaps(pb, query)) continue;
    pb.Inflate(s.radius);
    if (!s.OverlapsBox(pb)) continue;
    const COrv7CollisionSegment l = ToLocal(s, m);
    // Reversed segment direction: a triangle counts only if its normal has a positive component
    // along it, so faces seen from behind are skipped before the costlier intersection.
    const Vector4 dn = Normalized4(Dr(Sub(l.start, l.end)));
    for (uint32_t nb = 0; nb < p->GetTriangleBlockCount(); ++nb) {
      const uint8_t* blk = pModel->GetTriangleBlock(p, nb);
      const uint32_t nv = U16(blk + 2), nn = U16(blk + 4), nt = U16(blk + 6);
      const uint8_t* verts = blk + 16;
      const uint8_t* norms = verts + 16ull * nv;
      const uint8_t* tris = norms + 16ull * nn;
      for (uint32_t t = 0; t < nt; ++t) {
        const uint8_t* tri = tris + 8ull * t;
        const Vector4 n = LoadV4(norms + 16ull * U16(tri + 6));
        if (!(Dot3(n, dn) > 0.0f)) continue;
        const Vector4 a = Pt(LoadV4(verts + 16ull * U16(tri))), b = Pt(LoadV4(verts + 16ull * U16(tri + 2))),
                      c = Pt(LoadV4(verts + 16ull * U16(tri + 4)));
        Vector4 q;
        float f;
        if (!IntersectSegmentTriangleFraction(l.start, l.end, a, b, c, &q, &f) || !(f < best)) continue;
        best = f;
        // The hit is rebuilt in the part's frame from the fraction f and then moved to world
        // space, where its distance from the start is measured.
        const Vector4 w = Transform(m, Pt(Add(l.start, Mul(Dr(Sub(l.end, l.start)), f))));
        *pPoint = V4(w.x, w.y, w.z, Length4(Dr(Sub(w, s.start))));
        *pNormal = NormalToWorld(m, n);
        nHit = 1;
      }
    }
  }
  return nHit;
}
