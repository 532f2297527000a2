/*
 * Turns packed manoeuvre recordings into blocks that can be sampled by time. A table or a single
 * override is attached first: each block is checked against the item's size, and only then kept as
 * a view of its frames. Lookups hand out these views by index, key or kind, and sampling blends
 * two neighbouring frames into a position and rotation. The frames are never copied, so an
 * attached item must stay in memory as long as its blocks are used.
 */
#include "game/object/ManeuverDataBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"

namespace ORV {

namespace {

COrv7MayaManeuverDataBase* g_pManeuverDataBase = nullptr;

int32_t ReadI32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
float ReadF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// A block at p with nRoom bytes up to the end of the item.
bool ReadBlock(const uint8_t* p, uint64_t nRoom, SManeuverBlock* pOut) {
  // Must come before the subtraction below, which is unsigned and would wrap to a huge room for a
  // short item.
  if (nRoom < SManeuverBlock::kHeaderSize) return false;
  const int32_t nFrames = ReadI32(p + 4);
  if (nFrames < 1) return false;
  if (static_cast<uint64_t>(nFrames) * SManeuverBlock::kFrameSize > nRoom - SManeuverBlock::kHeaderSize) return false;
  const uint8_t* pFrames = p + SManeuverBlock::kHeaderSize;
  for (int32_t i = 0; i < nFrames; ++i) {
    // A negative index turns into a large unsigned value, so the one comparison refuses both ends
    // of the range.
    const uint32_t uIndex = static_cast<uint32_t>(ReadI32(pFrames + i * SManeuverBlock::kFrameSize + 24));
    if (uIndex > 3) return false;
  }
  pOut->nKey = ReadI32(p);
  pOut->nFrames = nFrames;
  pOut->fFrameTime = ReadF32(p + 8);
  pOut->nWorldSpace = ReadI32(p + 16);
  pOut->pFrames = pFrames;
  return true;
}

}  // namespace

// The index is not checked here; callers keep it within 0 to nFrames - 1.
void SManeuverBlock::GetFrame(int32_t i, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const {
  const uint8_t* f = pFrames + static_cast<size_t>(i) * kFrameSize;
  *pPosition = {ReadF32(f), ReadF32(f + 4), ReadF32(f + 8), 1.0f};
  const float a = ReadF32(f + 12), b = ReadF32(f + 16), c = ReadF32(f + 20);
  const uint32_t uLeft = static_cast<uint32_t>(ReadI32(f + 24)) & 3u;
  // Three components of a unit quaternion are stored and the fourth follows from its length, taken
  // as non-negative. Kept values 0, 0, 0.6 with index 3 give 0, 0, 0.6, 0.8. The max keeps
  // rounding from putting a negative number under the root.
  const float fRest = std::sqrt(std::max(0.0f, 1.0f - a * a - b * b - c * c));
  float q[4];
  const float kept[3] = {a, b, c};
  for (uint32_t k = 0, j = 0; k < 4; ++k) q[k] = k == uLeft ? fRest : kept[j++];
  *pRotation = {q[0], q[1], q[2], q[3]};
}

bool ReadManeuverBlock(const void* pItem, size_t nSize, SManeuverBlock* pOut) {
  if (!pItem || !pOut) return false;
  return ReadBlock(static_cast<const uint8_t*>(pItem), nSize, pOut);
}

COrv7MayaManeuverDataBase::~COrv7MayaManeuverDataBase() = default;

COrv7MayaManeuverDataBase* COrv7MayaManeuverDataBase::GetInstance() { return g_pManeuverDataBase; }

void CreateManeuverDataBase() {
  if (!g_pManeuverDataBase) g_pManeuverDataBase = new COrv7MayaManeuverDataBase();
}

void DestroyManeuverDataBase() {
  delete g_pManeuverDataBase;
  g_pManeuverDataBase = nullptr;
}

// The old blocks go first, so a refused table leaves the database empty. Offsets count from the
// end of the offset list: with two entries that area starts at byte 28, and a stored offset of 42
// is cut to 40, placing the block at byte 68.
bool COrv7MayaManeuverDataBase::AttachTable(const void* pItem, size_t nSize) {
  m_blocks.clear();
  const auto* p = static_cast<const uint8_t*>(pItem);
  if (!p || nSize < 20) return false;
  const int32_t nCount = ReadI32(p + 8);
  if (nCount < 0 || static_cast<uint64_t>(nCount) * 4 > nSize - 20) return false;
  const uint64_t uArea = 20 + static_cast<uint64_t>(nCount) * 4;
  std::vector<SManeuverBlock> blocks(static_cast<size_t>(nCount));
  for (int32_t i = 0; i < nCount; ++i) {
    const int64_t nOffset = static_cast<int64_t>(ReadI32(p + 20 + 4 * i) / 4) * 4;
    if (nOffset < 0 || static_cast<uint64_t>(nOffset) >= nSize - uArea) return false;
    const uint64_t uAt = uArea + static_cast<uint64_t>(nOffset);
    if (!ReadBlock(p + uAt, nSize - uAt, &blocks[static_cast<size_t>(i)])) return false;
  }
  // Reached only when every block passed, so a partly read table is never visible.
  m_blocks = std::move(blocks);
  return true;
}

bool COrv7MayaManeuverDataBase::AttachOverride(const void* pItem, size_t nSize) {
  m_bOverride = false;
  const auto* p = static_cast<const uint8_t*>(pItem);
  if (!p) return false;
  SManeuverBlock block;
  if (!ReadBlock(p, nSize, &block)) return false;
  m_override = block;
  m_bOverride = true;
  return true;
}

bool COrv7MayaManeuverDataBase::LoadTable(const CDplPackage* pPackage) {
  if (!pPackage) return AttachTable(nullptr, 0);
  return AttachTable(pPackage->GetItemData(3), pPackage->GetItemSize(3));
}

bool COrv7MayaManeuverDataBase::LoadOverride(const CDplPackage* pPackage) {
  if (!pPackage) return AttachOverride(nullptr, 0);
  return AttachOverride(pPackage->GetItemData(0), pPackage->GetItemSize(0));
}

const SManeuverBlock* COrv7MayaManeuverDataBase::GetBlock(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return &m_blocks[static_cast<size_t>(nIndex)];
}

int32_t COrv7MayaManeuverDataBase::FindIndex(int32_t nKey) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (m_blocks[static_cast<size_t>(i)].nKey == nKey) return i;
  return -1;
}

// Kind 5 bypasses the assign table and plays the override; other kinds are resolved to a block
// index, and one out of range gives null.
const SManeuverBlock* COrv7MayaManeuverDataBase::GetManeuver(int32_t nKind) const {
  if (nKind == 5) return GetOverride();
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  if (!pAssign) return nullptr;
  return GetBlock(pAssign->GetFile(3).GetResolvedInSection6(nKind));
}

// Returns true while the manoeuvre is running and false once it rests on its last frame. With a
// frame time of 0.5 and four frames, t = 1.25 is frame 2.5, halfway between frames 2 and 3; t =
// 1.5 reaches frame 3 and returns false.
bool SampleManeuver(const SManeuverBlock& block, float t, zylib::Vector4* pPosition, zylib::Matrix34* pRows) {
  zylib::Vector4 q;
  const int32_t nLast = block.nFrames - 1;
  const float fFrame = t / block.fFrameTime;
  // Written as a negated test so that a NaN frame time also ends on the last frame.
  if (!(block.fFrameTime > 0.0f) || !std::isfinite(fFrame)) {
    block.GetFrame(nLast, pPosition, &q);
    zylib::QuaternionToMatrix34(pRows, q);
    return false;
  }
  if (fFrame < 1.0f) {
    block.GetFrame(0, pPosition, &q);
    zylib::QuaternionToMatrix34(pRows, q);
    return true;
  }
  // Compared as a double before the cast, because a very large time would not fit an int32_t.
  const double dIndex = std::floor(static_cast<double>(fFrame));
  if (dIndex < static_cast<double>(nLast)) {
    const int32_t i = static_cast<int32_t>(dIndex);
    const float u = std::clamp(fFrame - static_cast<float>(i), 0.0f, 1.0f);
    zylib::Vector4 p0, p1, q0, q1;
    block.GetFrame(i, &p0, &q0);
    block.GetFrame(i + 1, &p1, &q1);
    *pPosition = {p0.x + (p1.x - p0.x) * u, p0.y + (p1.y - p0.y) * u, p0.z + (p1.z - p0.z) * u, 1.0f};
    zylib::QuaternionToMatrix34(pRows, zylib::QuaternionSlerpNormalized(q0, q1, u));
    return true;
  }
  block.GetFrame(nLast, pPosition, &q);
  zylib::QuaternionToMatrix34(pRows, q);
  return false;
}

}  // namespace ORV
