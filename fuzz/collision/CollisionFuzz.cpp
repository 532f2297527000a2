// The collision layer over outside bytes. Every byte a reader hands out is read back here, so a
// read outside the block shows under the sanitizer.
//   0: a collision model block: Bind, then every part's boxes and triangle blocks and all the
//      model queries, with a segment from the input's last 40 bytes;
//   1: the height field: a 256-byte block index table, a grid-mode byte, then height blocks,
//      through Build, the blocks, the ground and segment queries.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/Matrix.h"
#include "physics/collision/CollisionHeightField.h"
#include "physics/collision/CollisionModel.h"

namespace {
volatile uint32_t g_uSink = 0;

// Sums into a local and writes the volatile sink once. Each byte is still read, but large blocks
// don't pay for a volatile access per byte.
void TouchBytes(const void* p, size_t n) {
  uint32_t u = 0;
  for (size_t i = 0; i < n; ++i) u += static_cast<const uint8_t*>(p)[i];
  g_uSink = g_uSink + u;
}
void TouchV(const zylib::Vector4& v) { TouchBytes(&v, sizeof v); }


// Needs 37 readable bytes at p: nine floats, then the flags byte at offset 36. Both callers make
// sure of 40. The floats are copied out because p may be unaligned.
COrv7CollisionSegment SegmentFrom(const uint8_t* p) {
  float f[9];
  std::memcpy(f, p, sizeof f);
  // NaN and infinity become 0. Finite values stay as they are, so a radius or clearance may still
  // be negative or huge.
  for (float& v : f)
    if (!std::isfinite(v)) v = 0.0f;
  COrv7CollisionSegment s{};
  s.start = zylib::Vector4{f[0], f[1], f[2], 1.0f};
  s.end = zylib::Vector4{f[3], f[4], f[5], 1.0f};
  s.radius = f[6];
  s.clearance = f[7];
  s.flags = p[36];
  return s;
}

#if ORV_FUZZ_COLLISION == 0
uint16_t U16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void FuzzModel(const uint8_t* data, size_t size) {
  if (size < 40 + COrv7CollisionModel::kHeaderSize) return;
  const COrv7CollisionSegment seg = SegmentFrom(data + size - 40);
  // A heap copy that ends where the model ends, so a read past the block is caught instead of
  // landing in the segment's 40 bytes. The model is used in place inside this buffer, which must
  // therefore outlive m.
  std::vector<uint8_t> block(data, data + size - 40);
  COrv7CollisionModel* m = COrv7CollisionModel::Bind(block.data(), static_cast<uint32_t>(block.size()));
  if (!m) return;
  TouchBytes(m->Bytes(), COrv7CollisionModel::kHeaderSize);
  if (const uint8_t* b = m->GetFirstBox()) TouchBytes(b, 32);
  for (uint32_t i = 0; i < m->GetPartCount(); ++i) {
    const COrv7CollisionPart* p = m->GetPart(i);
    if (!p) continue;
    TouchBytes(p->Bytes(), 32);
    for (int n = 0; n < 2; ++n)
      if (const uint8_t* b = p->GetBoxAt(n)) TouchBytes(b, 32);
    COrv7CollisionObb obb;
    if (p->GetFirstObb(&obb)) TouchBytes(&obb, sizeof obb);
    for (uint32_t n = 0; n < p->GetTriangleBlockCount(); ++n) {
      const uint8_t* t = m->GetTriangleBlock(p, n);
      if (p->GetFlags() & COrv7CollisionPart::kPackets) {
        // A packet block is a 16-byte header and 192 bytes for each packet counted at offset 2: a
        // count of 2 gives 400 bytes.
        TouchBytes(t, 16 + 192ull * U16(t + 2));
      } else {
        // The other kind has three arrays behind its 16-byte header, with counts at offsets 2, 4
        // and 6 and elements of 16, 16 and 8 bytes. Counts 3, 1 and 2 give 16 + 48 + 16 + 16 = 96
        // bytes.
        const size_t nBytes = 16 + 16ull * U16(t + 2) + 16ull * U16(t + 4) + 8ull * U16(t + 6);
        TouchBytes(t, nBytes);
      }
    }
  }
  // Holds at least one matrix, so the queries get a usable pointer even when the model counts
  // none.
  std::vector<zylib::Matrix44> mats(m->GetMatrixCount() ? m->GetMatrixCount() : 1);
  for (auto& x : mats) x.SetIdentity();
  zylib::Vector4 p{}, n{};
  int32_t nPart;
  for (bool bForce : {false, true}) {
    if (IntersectSegmentModel(seg, m, mats.data(), &p, &n, &nPart, bForce)) TouchV(p), TouchV(n);
  }
  if (IntersectSphereModel(seg, m, mats.data(), &p, &n, &nPart)) TouchV(p);
  if (IntersectSweptSphereModel(seg, m, mats.data(), &p, &n, &nPart)) TouchV(p);
  if (ContactSegmentModel(seg, m, mats.data(), &p, &n)) TouchV(p);
  // The clone is a separate allocation that the caller owns and frees as a byte array. Bind
  // returns the address it was given when it accepts a block, hence the comparison with c.
  COrv7CollisionModel* c = m->Clone();
  if (c) {
    if (COrv7CollisionModel::Bind(c, m->GetSize()) != c) __builtin_trap();  // a clone binds as its source did
    delete[] reinterpret_cast<uint8_t*>(c);
  }
  // Done after the clone and the other queries, so those see the model as bound. The segment query
  // is then repeated on the marked model.
  m->MarkSmallParts(seg.radius);
  if (IntersectSegmentModel(seg, m, mats.data(), &p, &n, &nPart, false)) TouchV(p);
}

#else
// The segment and the heights both start at offset 257, so the first 40 height bytes serve twice.
// The smallest input, 297 bytes, gives 10 heights; up to 3 trailing bytes are dropped. Heights are
// copied raw and may be NaN or infinite, unlike the segment's floats.
void FuzzHeightField(const uint8_t* data, size_t size) {
  if (size < 256 + 1 + 40) return;
  const COrv7CollisionSegment seg = SegmentFrom(data + 257);
  const std::vector<uint8_t> table(data, data + 256);
  const int32_t nMode = data[256] % 4;
  std::vector<float> heights((size - 257) / 4);
  if (!heights.empty()) std::memcpy(heights.data(), data + 257, heights.size() * 4);
  // The free query functions below take no field argument, so the global field is the one built.
  // It lives on between inputs, which is why the function ends with Release.
  COrv7CollisionHeightField& f = COrv7CollisionHeightField::GetGlobal();
  f.Build(table.data(), heights.empty() ? nullptr : heights.data(), static_cast<uint32_t>(heights.size() * 4), nMode);
  for (uint32_t i = 0; i < f.GetBlockCount(); ++i)
    if (const COrv7CollisionHeightBlock* b = f.GetBlock(i)) TouchBytes(b, sizeof *b);
  TouchBytes(&seg, sizeof seg);
  zylib::Vector4 p{}, n{};
  if (IntersectSegmentHeightField(seg, &p, &n)) TouchV(p), TouchV(n);
  const float fHeight = GetGroundHeightAt(seg.start);
  TouchBytes(&fHeight, sizeof fHeight);
  if (QueryGroundPlaneAt(seg.end, &p)) TouchV(p);
  SCollisionBlockCoord a[31];
  int32_t nBlocks;
  // The limit passed here must match the length of a.
  f.CollectBlocks(seg, 31, a, &nBlocks);
  for (int32_t i = 0; i < nBlocks; ++i) {
    // The block lookup may yield null for a collected coordinate, so the result is tested before
    // the intersection.
    const COrv7CollisionHeightBlock* b = f.GetBlock(f.BlockIndex(a[i].bx, a[i].bz));
    if (b && COrv7CollisionHeightBlock::IntersectSegment(b, a[i].bx, a[i].bz, seg, &p, &n, seg.radius)) TouchV(p);
  }
  f.Release();
}
#endif
}  // namespace

// ORV_FUZZ_COLLISION is fixed at build time, so each binary runs one of the two targets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if ORV_FUZZ_COLLISION == 0
  FuzzModel(data, size);
#else
  FuzzHeightField(data, size);
#endif
  return 0;
}
