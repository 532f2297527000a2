/*
 * Reads a map's effect placement list in place, in one of two binary layouts, and starts the
 * effects it names. SetData picks the layout and keeps a pointer into the caller's data, which
 * therefore has to stay valid until Clear or the next SetData. ForEachEntry is the one walker over
 * the cells and checks bounds; the count pass and the start pass are callbacks run through it. The
 * effect system itself is reached through the function pointers of MapWorld.
 */
#include "game/map/EDL.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/math/Vector.h"
#include "game/map/MapWorld.h"

namespace ORV {

namespace {

constexpr uint32_t kCells = 256;
constexpr uint32_t kEdlcCellTable = 32;
constexpr uint32_t kEdlcEntrySize = 32;
constexpr uint32_t kOldEntrySize = 16;

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float ReadF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Row-vector 3 x 3 product a := a x b.
void MulRows(float a[9], const float b[9]) {
  // The product is built in a temporary because a is both an operand and the result.
  float r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  std::memcpy(a, r, sizeof(r));
}

struct StartContext {
  const CEDL* pList;
  int32_t nStart;
  bool bEdlc;
};

// Effects of class 1 run on and are spawned with an orientation; the others are requested by
// position alone. The entry's x and z are offsets from its cell's centre.
void StartEntry(void* pContext, int32_t nCell, const float* pfPos, const float* pfRot, uint32_t uNumber) {
  const StartContext& c = *static_cast<const StartContext*>(pContext);
  zylib::Vector4 position{};
  float fX = 0.0f, fZ = 0.0f;
  c.pList->GetCellCentre(nCell, &fX, &fZ);
  position.x = fX + pfPos[0];
  position.y = pfPos[1];
  position.z = fZ + pfPos[2];
  position.w = 1.0f;
  const int32_t nNumber = static_cast<int32_t>(uNumber);
  const bool bContinuous = MapWorld().pfnEffectClass(nNumber) == 1;
  if (!bContinuous) {
    MapWorld().pfnRequestEffectAt(nNumber, position, c.nStart);
    return;
  }
  if (!c.bEdlc || !pfRot) return;  // the older format starts only effects that end
  const float cx = std::cos(pfRot[0]), sx = std::sin(pfRot[0]);
  const float cy = std::cos(pfRot[1]), sy = std::sin(pfRot[1]);
  const float cz = std::cos(pfRot[2]), sz = std::sin(pfRot[2]);
  // Row vectors turn about x first, then y, then z, so the order of the two products below
  // matters. Angles are in radians.
  float m[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  const float ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  const float rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
  MulRows(m, ry);
  MulRows(m, rz);
  float afOrientation[12] = {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0};
  MapWorld().pfnSpawnPlacedEffect(nNumber, position, afOrientation, c.nStart);
}

// Effects of class 1 do not count towards the capacity. A number seen for the first time starts at
// 0 in the map.
void CountEntry(void* pContext, int32_t, const float*, const float*, uint32_t uNumber) {
  if (MapWorld().pfnEffectClass(static_cast<int32_t>(uNumber)) == 1) return;
  ++(*static_cast<std::map<uint32_t, int32_t>*>(pContext))[uNumber];
}

}  // namespace

int32_t CEDL::SetData(const void* pData, uint32_t uSize) {
  Clear();
  m_fCellWidthX = kDefaultCellWidth;
  m_fCellWidthZ = kDefaultCellWidth;
  if (!pData) return -1;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  // Data shorter than four bytes cannot hold the tag and is taken as the older format, with 1
  // returned.
  const int32_t nCompare = uSize >= 4 ? std::memcmp(p, "edlc", 4) : 1;
  m_uSize = uSize;
  if (nCompare != 0) {
    m_pOld = p;
    return nCompare;
  }
  m_pEdlc = p;
  // Twenty bytes are what the two widths at offsets 12 and 16 need.
  if (uSize >= 20 && p[5] == '1') {
    m_fCellWidthX = ReadF32(p + 12);
    m_fCellWidthZ = ReadF32(p + 16);
  }
  return 0;
}

void CEDL::Clear() {
  m_pEdlc = nullptr;
  m_pOld = nullptr;
  m_uSize = 0;
}

// Cells run along x first, 16 to a row, with the map's centre at 0. At width 8192, cell 0 gives
// -61440 on both axes and cell 136 gives 4096.
void CEDL::GetCellCentre(int32_t nCell, float* pfX, float* pfZ) const {
  *pfX = (static_cast<float>(nCell % 16) - 8.0f + 0.5f) * m_fCellWidthX;
  *pfZ = (static_cast<float>(nCell / 16) - 8.0f + 0.5f) * m_fCellWidthZ;
}

void CEDL::ForEachEntry(EntryFn fn, void* pContext) const {
  const uint8_t* p = m_pEdlc ? m_pEdlc : m_pOld;
  if (!p) return;
  const bool bEdlc = m_pEdlc != nullptr;
  const uint64_t uTable = bEdlc ? kEdlcCellTable : 0;
  const uint64_t uEntry = bEdlc ? kEdlcEntrySize : kOldEntrySize;
  for (uint32_t c = 0; c < kCells; ++c) {
    const uint64_t uCell = uTable + 16ull * c;
    // Later cell records lie further on still, so the walk can stop here.
    if (uCell + 8 > m_uSize) break;
    const uint32_t uCount = ReadU32(p + uCell);
    // The older format's count is signed: zero or less means an empty cell.
    if (!bEdlc && static_cast<int32_t>(uCount) <= 0) continue;
    if (uCount == 0) continue;
    // The low two bits of the offset are dropped: 0x1003 reads from 0x1000.
    const uint64_t uFirst = ReadU32(p + uCell + 4) & ~3u;
    // The sum is formed in 64 bits, so a huge count cannot wrap past the check. A cell that does
    // not fit is left out whole.
    if (uFirst + uCount * uEntry > m_uSize) continue;  // entries beyond the data
    for (uint32_t n = 0; n < uCount; ++n) {
      const uint8_t* e = p + uFirst + n * uEntry;
      const float afPos[3] = {ReadF32(e), ReadF32(e + 4), ReadF32(e + 8)};
      if (bEdlc) {
        const float afRot[3] = {ReadF32(e + 12), ReadF32(e + 16), ReadF32(e + 20)};
        fn(pContext, static_cast<int32_t>(c), afPos, afRot, ReadU32(e + 24));
      } else {
        fn(pContext, static_cast<int32_t>(c), afPos, nullptr, ReadU32(e + 12));
      }
    }
  }
}

int32_t CEDL::CountLargest() const {
  std::map<uint32_t, int32_t> counts;
  if (m_pEdlc) ForEachEntry(&CountEntry, &counts);
  int32_t nLargest = 0;
  for (const auto& kv : counts)
    if (kv.second > nLargest) nLargest = kv.second;
  return nLargest;
}

void CEDL::Start(int32_t nStart) {
  if (!m_pEdlc && !m_pOld) return;
  // The capacity is set before the walk that spawns anything; the older format skips this step.
  if (m_pEdlc) MapWorld().pfnSetPlacedEffectCapacity(CountLargest());
  StartContext c{this, nStart, m_pEdlc != nullptr};
  ForEachEntry(&StartEntry, &c);
}

}  // namespace ORV
