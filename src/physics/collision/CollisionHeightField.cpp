/*
 * Cuts the terrain's 65 x 65 sample height blocks into small collision blocks and answers segment
 * and ground queries from them. A world position becomes a block coordinate, the tile table turns
 * that into an array index, and GetBlock checks it before any sample is read. Segment queries list
 * the blocks between both ends and keep the nearest triangle hit; ground queries ask the installed
 * area look-up first and use the terrain only when no area is found. The field keeps the caller's
 * table pointer, so that table must stay alive until Release or the next Build.
 */
#include "physics/collision/CollisionHeightField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "physics/collision/CollisionModel.h"

using namespace orvcol;
using zylib::Vector4;

namespace {
CollisionAreaLookup s_pfnAreaLookup = nullptr;

// Heights from 9990 up mean no data and read as 0 in HeightAt and PlaneAt. IntersectSegment and
// UpdateRange work on the raw samples.
float Sample(float h) { return h >= kCollisionNoData ? 0.0f : h; }

// Cell and fractions of (x, z) inside a block; the cell is kept inside the block's samples.
void CellOf(const COrv7CollisionHeightBlock& b, float x, float z, int* pi, int* pj, float* pfx, float* pfz) {
  const float B = b.fBlockSize, C = b.fCellSize, H = b.fHalfWorld;
  const auto Local = [&](float v) {
    // Gives the offset inside the block. Half the world is 128 blocks in both grid modes, so block
    // 128 starts at coordinate 0. With B 256 and H 32768, v = 300 gives q = 129.17, block 129, and
    // 300 - 256 = 44.
    const float q = (H + v) / B;
    const float n = std::isfinite(q) ? std::clamp(q, -1.0e6f, 1.0e6f) : 0.0f;
    return v - (static_cast<float>(static_cast<int32_t>(n)) - 128.0f) * B;
  };
  const float lx = Local(x), lz = Local(z);
  const auto Cell = [&](float l) {
    const float q = C > 0.0f ? l / C : 0.0f;
    // The inner clamp keeps a huge quotient from overflowing the int conversion. The outer one
    // stops at cell 3 because the callers also read sample i + 1, and a row has five.
    return std::isfinite(q) ? std::clamp(static_cast<int>(std::clamp(q, -8.0f, 8.0f)), 0, 3) : 0;
  };
  *pi = Cell(lx);
  *pj = Cell(lz);
  *pfx = C > 0.0f ? (lx - *pi * C) / C : 0.0f;
  *pfz = C > 0.0f ? (lz - *pj * C) / C : 0.0f;
}

int32_t FloorCoord(float v, float H, float B) {
  // Floor rather than truncation, so that a point just below -H falls in block -1 and not in block
  // 0. The clamp lets NaN through, so callers must keep it out.
  const double q = std::floor((static_cast<double>(v) + H) / B);
  return static_cast<int32_t>(std::clamp(q, -2.0e9, 2.0e9));
}
}  // namespace

// No-data heights count here, so a block with such a sample has an fMax of at least 9990 and is
// not skipped by the height test in IntersectSegment.
void COrv7CollisionHeightBlock::UpdateRange() {
  fMax = kCollisionNoGround;
  fMin = 65536.0f;
  for (auto& row : afHeight)
    for (float h : row) {
      fMax = std::max(fMax, h);
      fMin = std::min(fMin, h);
    }
}

float COrv7CollisionHeightBlock::HeightAt(const Vector4& p) const {
  int i, j;
  float fx, fz;
  CellOf(*this, p.x, p.z, &i, &j, &fx, &fz);
  const float h00 = Sample(afHeight[j][i]), h10 = Sample(afHeight[j][i + 1]), h01 = Sample(afHeight[j + 1][i]),
              h11 = Sample(afHeight[j + 1][i + 1]);
  // The cell is split along the diagonal fx + fz = 1, and each half is interpolated from its
  // right-angled corner. With h00 = 0, h10 = 8, h01 = 4 and both fractions 0.25, the height is 0 +
  // 2 + 1 = 3. PlaneAt and IntersectSegment use the same split, so their answers agree.
  if (fx + fz < 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
  return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
}

void COrv7CollisionHeightBlock::PlaneAt(const Vector4& p, Vector4* pPlane) const {
  int i, j;
  float fx, fz;
  CellOf(*this, p.x, p.z, &i, &j, &fx, &fz);
  const float C = fCellSize;
  // Stepping back by the fractions finds the cell's corner in world units, so the plane comes out
  // in world space without the block's coordinates.
  const float x0 = p.x - fx * C, z0 = p.z - fz * C;
  const Vector4 v00 = V4(x0, Sample(afHeight[j][i]), z0, 1.0f), v10 = V4(x0 + C, Sample(afHeight[j][i + 1]), z0, 1.0f),
                v01 = V4(x0, Sample(afHeight[j + 1][i]), z0 + C, 1.0f),
                v11 = V4(x0 + C, Sample(afHeight[j + 1][i + 1]), z0 + C, 1.0f);
  // Both triangles wound so that the normal points up.
  if (fx + fz < 1.0f)
    TrianglePlane(v00, v01, v10, pPlane);
  else
    TrianglePlane(v10, v01, v11, pPlane);
}

int32_t COrv7CollisionHeightBlock::IntersectSegment(const COrv7CollisionHeightBlock* b, int32_t bx, int32_t bz,
                                                    const COrv7CollisionSegment& s, Vector4* pPoint,
                                                    Vector4* pNormal, float fRadius) {
  // On a miss, pPoint and pNormal stay unwritten. On a hit, pPoint's w is the distance from the
  // segment's start, which callers compare between blocks.
  if (!b || (b->fMax < s.start.y && b->fMax < s.end.y)) return 0;
  const int32_t B = static_cast<int32_t>(b->fBlockSize), H = static_cast<int32_t>(b->fHalfWorld);
  // The product is taken in 64 bits so that a large coordinate cannot overflow. Block 129 of 256
  // units starts at 129 * 256 - 32768 = 256.
  const float cx = static_cast<float>(static_cast<int64_t>(bx) * B - H);
  const float cz = static_cast<float>(static_cast<int64_t>(bz) * B - H);
  Vector4 pts[25];
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) pts[5 * j + i] = V4(cx + i * b->fCellSize, b->afHeight[j][i], cz + j * b->fCellSize, 1.0f);
  // Cells a bare segment can cross: those under its x-z box (with a sliver of margin for hits on
  // cell edges). A sphere at the end can touch any cell.
  int32_t i0 = 0, i1 = 3, j0 = 0, j1 = 3;
  if (fRadius == 0.0f) {
    const float m = b->fCellSize * 1e-3f;
    const auto Cell = [&](float v, float o) {
      // NaN and the far sides end as -1 or 4: no cell or the last one, never a bad conversion.
      const float c = std::floor((v - o) / b->fCellSize);
      if (!(c > -1.0f)) return -1;
      return c < 4.0f ? static_cast<int32_t>(c) : 4;
    };
    // For cx = 256 and 64-unit cells, x from 300 to 400 gives columns 0 to 2. A segment wholly
    // beside the block leaves the low index above the high one, and the loops do not run.
    i0 = std::max(0, Cell(std::min(s.start.x, s.end.x) - m, cx));
    i1 = std::min(3, Cell(std::max(s.start.x, s.end.x) + m, cx));
    j0 = std::max(0, Cell(std::min(s.start.z, s.end.z) - m, cz));
    j1 = std::min(3, Cell(std::max(s.start.z, s.end.z) + m, cz));
  }
  // The nearest hit along the segment wins, whatever the cells' order in the block.
  int32_t nHit = 0;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const int k = 5 * j + i;
      // The winding matches PlaneAt, so the cross product below points up.
      const int tri[2][3] = {{k, k + 5, k + 1}, {k + 1, k + 5, k + 6}};
      for (const auto& t : tri) {
        const Vector4 &a = pts[t[0]], &bb = pts[t[1]], &c = pts[t[2]];
        Vector4 q;
        bool bHit;
        if (fRadius == 0.0f) {
          bHit = IntersectSegmentTriangle(s.start, s.end, a, bb, c, &q);
        } else {
          // With a radius only the sphere at the segment's end is tested; the way there is not
          // swept.
          float d;
          bHit = SphereTouchesTriangle(V4(s.end.x, s.end.y, s.end.z, fRadius), a, bb, c, &q, &d);
        }
        if (!bHit) continue;
        const float fDist = Length4(V4(q.x - s.start.x, q.y - s.start.y, q.z - s.start.z, 0.0f));
        // At equal distance the earlier triangle stays.
        if (nHit && fDist >= pPoint->w) continue;
        *pPoint = V4(q.x, q.y, q.z, fDist);
        Vector4 n = Cross3(Sub(bb, a), Sub(c, a));
        const float l = std::sqrt(Dot3(n, n));
        *pNormal = l > 0.0f ? V4(n.x / l, n.y / l, n.z / l, 0.0f) : V4(0, 1, 0, 0);
        nHit = 1;
      }
    }
  return nHit;
}

COrv7CollisionHeightField& COrv7CollisionHeightField::GetGlobal() {
  static COrv7CollisionHeightField s_field;
  return s_field;
}

// The table and heights belong to the caller and are only forgotten; the blocks are owned and
// deleted. The grid sizes stay, which is what another grid mode in Build relies on.
void COrv7CollisionHeightField::Release() {
  m_pTable = nullptr;
  m_pHeights = nullptr;
  delete[] m_pBlocks;
  m_pBlocks = nullptr;
  m_uBlockCount = 0;
  std::memset(m_abValid, 0, sizeof m_abValid);
  m_fMaxHeight = kCollisionNoGround;
}

void COrv7CollisionHeightField::Build(const uint8_t* pTable, const float* pHeights, uint32_t uHeightBytes,
                                      int32_t nGridMode) {
  Release();
  if (!pTable || !pHeights) return;
  m_pTable = pTable;
  m_pHeights = pHeights;
  // In both modes a block is 4 cells wide, a terrain block is 16 blocks wide, and 256 blocks span
  // the world: 256 * 256 = 2 * 32768.
  if (nGridMode == 1) {
    m_fTerrainBlockSize = 4096.0f, m_fBlockSize = 256.0f, m_fCellSize = 64.0f, m_fHalfWorld = 32768.0f;
  } else if (nGridMode == 2) {
    m_fTerrainBlockSize = 8192.0f, m_fBlockSize = 512.0f, m_fCellSize = 128.0f, m_fHalfWorld = 65536.0f;
  }
  const uint32_t uItemBlocks = uHeightBytes / kHeightBlockBytes;
  int32_t nHighest = -1;
  for (uint32_t t = 0; t < kTableBytes; ++t) {
    const uint8_t k = pTable[t];
    if (k < uItemBlocks) {
      m_abValid[k] = 1;
      nHighest = std::max<int32_t>(nHighest, k);
    }
  }
  if (nHighest < 0) return;
  // A table using only numbers 0 and 5 gets 6 * 256 = 1536 blocks; those of 1 to 4 exist but stay
  // invalid, so an index needs no remapping.
  const uint32_t uCount = static_cast<uint32_t>(nHighest + 1) * 256u;
  m_pBlocks = new (std::nothrow) COrv7CollisionHeightBlock[uCount];
  // When memory runs out the field stays empty: the count is still 0, so GetBlock returns null.
  if (!m_pBlocks) {
    std::memset(m_abValid, 0, sizeof m_abValid);
    return;
  }
  m_uBlockCount = uCount;
  for (uint32_t k = 0; k <= static_cast<uint32_t>(nHighest); ++k) {
    const uint8_t* src = reinterpret_cast<const uint8_t*>(pHeights) + static_cast<size_t>(k) * kHeightBlockBytes;
    for (uint32_t bz = 0; bz < 16; ++bz)
      for (uint32_t bx = 0; bx < 16; ++bx) {
        COrv7CollisionHeightBlock& b = m_pBlocks[k * 256 + bz * 16 + bx];
        for (int j = 0; j < 5; ++j)
          for (int i = 0; i < 5; ++i) {
            float h = 0.0f;
            // Neighbouring blocks share their edge samples, since each takes 5 samples but steps
            // by 4. For bz = 2, bx = 3, j = 1, i = 4 the sample is row 9, column 16, number 9 * 65
            // + 16 = 601.
            if (m_abValid[k]) std::memcpy(&h, src + ((4 * bz + j) * 65 + (4 * bx + i)) * 4, 4);
            b.afHeight[j][i] = h;
          }
        b.fBlockSize = m_fBlockSize;
        b.fCellSize = m_fCellSize;
        b.fHalfWorld = m_fHalfWorld;
        b.UpdateRange();
        if (m_abValid[k]) m_fMaxHeight = std::max(m_fMaxHeight, b.fMax);
      }
  }
}

uint32_t COrv7CollisionHeightField::BlockIndexIn(const uint8_t* pTable, int32_t bx, int32_t bz) {
  if (!pTable) return 0;
  // Coordinates wrap at 256, so -1 reads as 255. For bx = 18, bz = 33 the table entry is 2 * 16 +
  // 1 = 33; if it holds 5, the index is 5 * 256 + 1 * 16 + 2 = 1298.
  const uint32_t x = static_cast<uint32_t>(bx) & 0xFFu, z = static_cast<uint32_t>(bz) & 0xFFu;
  return pTable[(z / 16) * 16 + x / 16] * 256u + (z % 16) * 16 + (x % 16);
}

uint32_t COrv7CollisionHeightField::BlockIndex(int32_t bx, int32_t bz) const { return BlockIndexIn(m_pTable, bx, bz); }

const COrv7CollisionHeightBlock* COrv7CollisionHeightField::GetBlock(uint32_t uIndex) const {
  const uint32_t u = uIndex & 0xFFFFFFu;
  // The count test must come before m_abValid is read: it bounds u >> 8, the height-block number,
  // to that array.
  if (!m_pBlocks || u >= m_uBlockCount || !m_abValid[u >> 8]) return nullptr;
  return &m_pBlocks[u];
}

const COrv7CollisionHeightBlock* COrv7CollisionHeightField::GetBlockAt(const Vector4& p) const {
  if (!m_pTable) return nullptr;
  return GetBlock(BlockIndex(FloorCoord(p.x, m_fHalfWorld, m_fBlockSize), FloorCoord(p.z, m_fHalfWorld, m_fBlockSize)));
}

bool COrv7CollisionHeightField::CanHit(const COrv7CollisionSegment& s) const {
  return m_fMaxHeight >= s.start.y || m_fMaxHeight >= s.end.y;
}

void COrv7CollisionHeightField::CollectBlocks(const COrv7CollisionSegment& s, int32_t nMax, SCollisionBlockCoord* pOut,
                                              int32_t* pCount) const {
  *pCount = 0;
  const float c[6] = {s.start.x, s.start.y, s.start.z, s.end.x, s.end.y, s.end.z};
  // FloorCoord cannot take NaN, so a segment with a value that is not finite lists no blocks.
  for (float v : c)
    if (!std::isfinite(v)) return;
  if (nMax <= 0) return;
  const int32_t sx = FloorCoord(s.start.x, m_fHalfWorld, m_fBlockSize), sz = FloorCoord(s.start.z, m_fHalfWorld, m_fBlockSize);
  const int32_t ex = FloorCoord(s.end.x, m_fHalfWorld, m_fBlockSize), ez = FloorCoord(s.end.z, m_fHalfWorld, m_fBlockSize);
  const int32_t ux = (ex > sx) - (ex < sx), uz = (ez > sz) - (ez < sz);
  int32_t n = 0;
  // The remainder keeps its sign: block -1 stays -1 for its world position, while BlockIndexIn
  // masks it to 255.
  const auto Put = [&](int32_t x, int32_t z) { pOut[n++] = SCollisionBlockCoord{x % 256, z % 256}; };
  if (ux == 0 && uz == 0) {
    Put(sx, sz);
  } else {
    // Lists the whole rectangle between the end blocks, not just those the segment crosses. From
    // (2,5) to (4,4) that is (2,5), (2,4), (3,5), (3,4), (4,5), (4,4). Past nMax the remaining
    // columns are left out.
    for (int32_t x = sx;; x += ux) {
      for (int32_t z = sz;; z += uz) {
        if (n >= nMax) break;
        Put(x, z);
        if (uz == 0 || z == ez) break;
      }
      if (n >= nMax || ux == 0 || x == ex) break;
    }
  }
  *pCount = n;
}

void COrv7CollisionHeightField::CopyTileTable(uint8_t* pOut) const {
  if (m_pTable) std::memcpy(pOut, m_pTable, kTableBytes);
}

int32_t COrv7CollisionHeightField::GetPlaneAt(const Vector4& p, Vector4* pPlane) const {
  COrv7CollisionSegment s{};
  s.start = V4(p.x, 10000.0f, p.z, 1.0f);
  s.end = V4(p.x, -10000.0f, p.z, 1.0f);
  SCollisionBlockCoord c;
  int32_t n;
  // A vertical segment starts and ends in the same block, so room for one coordinate is enough.
  CollectBlocks(s, 1, &c, &n);
  if (n == 0) return 0;
  const COrv7CollisionHeightBlock* b = GetBlock(BlockIndex(c.bx, c.bz));
  if (!b) return 0;
  b->PlaneAt(p, pPlane);
  return 1;
}

int32_t IntersectSegmentHeightField(const COrv7CollisionSegment& s, Vector4* pPoint, Vector4* pNormal) {
  const COrv7CollisionHeightField& f = COrv7CollisionHeightField::GetGlobal();
  if (!f.CanHit(s)) return 0;
  SCollisionBlockCoord aBlocks[31];
  int32_t n;
  f.CollectBlocks(s, 31, aBlocks, &n);
  if (n == 0 || !f.HasBlocks()) return 0;
  const float r = (s.flags & COrv7CollisionSegment::kEndSphere) ? s.radius : 0.0f;
  int32_t nHit = 0;
  for (int32_t i = 0; i < n; ++i) {
    Vector4 p, nrm;
    const COrv7CollisionHeightBlock* b = f.GetBlock(f.BlockIndex(aBlocks[i].bx, aBlocks[i].bz));
    if (!COrv7CollisionHeightBlock::IntersectSegment(b, aBlocks[i].bx, aBlocks[i].bz, s, &p, &nrm, r)) continue;
    if (!nHit || p.w < pPoint->w) {
      *pPoint = p;
      *pNormal = nrm;
    }
    nHit = 1;
  }
  return nHit;
}

void SetCollisionAreaLookup(CollisionAreaLookup pfn) { s_pfnAreaLookup = pfn; }

namespace {
Vector4 ClampPoint(const Vector4& p) {
  // Written as a greater-than test so that NaN also becomes -65536, which FloorCoord can convert.
  const auto C = [](float v) { return v > kCollisionNoGround ? v : kCollisionNoGround; };
  return V4(C(p.x), C(p.y), C(p.z), p.w > 0.0f ? p.w : 0.0f);
}

// 1 with the area's answer in *pHit; 0 for no model; -1 when no area is under the point.
int32_t AreaHit(const Vector4& p, const Vector4& clamped, Vector4* pPoint, Vector4* pNormal, int32_t* pResult) {
  if (!s_pfnAreaLookup) return -1;
  SCollisionGroundArea area{};
  if (s_pfnAreaLookup(clamped.x, clamped.y, clamped.z, &area) < 0) return -1;
  if (!area.pModel) return 0;
  COrv7CollisionSegment s{};
  // The probe starts 1000 above the point, so a surface somewhat over it is still found.
  s.start = V4(p.x, p.y + 1000.0f, p.z, 1.0f);
  s.end = V4(p.x, -5000.0f, p.z, 1.0f);
  s.radius = 1.0f;
  *pPoint = V4(0, 0, 0, 0);
  *pNormal = V4(0, 0, 0, 0);
  int32_t nPart;
  *pResult = IntersectSegmentModel(s, area.pModel, &area.matrix, pPoint, pNormal, &nPart, false);
  if (!*pResult) *pPoint = V4(0, 0, 0, 0), *pNormal = V4(0, 0, 0, 0);
  return 1;
}
}  // namespace

float GetGroundHeightAt(const Vector4& p) {
  const Vector4 c = ClampPoint(p);
  Vector4 q, n;
  int32_t nHit = 0;
  const int32_t a = AreaHit(p, c, &q, &n, &nHit);
  if (a == 1) return q.y;
  // An area without a model gives height 0, and so does a model the probe misses, because AreaHit
  // zeroes the point. The terrain is read only for -1.
  if (a == 0) return 0.0f;
  const COrv7CollisionHeightBlock* b = COrv7CollisionHeightField::GetGlobal().GetBlockAt(c);
  return b ? b->HeightAt(c) : kCollisionNoGround;
}

int32_t QueryGroundPlaneAt(const Vector4& p, Vector4* pPlane) {
  const Vector4 c = ClampPoint(p);
  Vector4 q, n;
  int32_t nHit = 0;
  const int32_t a = AreaHit(p, c, &q, &n, &nHit);
  if (a == 0) return 0;
  // The plane is the normal with w = normal dot hit point: a level surface at height 50 gives (0,
  // 1, 0, 50). A miss writes zeros and returns 0.
  if (a == 1) {
    *pPlane = V4(n.x, n.y, n.z, Dot3(n, q));
    return nHit;
  }
  return COrv7CollisionHeightField::GetGlobal().GetPlaneAt(c, pPlane);
}
