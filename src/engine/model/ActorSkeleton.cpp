/*
 * Builds a skeleton from node data in one heap block and turns local transforms into matrices for
 * each node. Creation validates the tables once; the accessors later read them unchecked, and the
 * skeleton keeps pointing into that data. A pose runs through LocalPass, then ModelSpacePass or
 * WorldPass, then SkinningPass, which reads the world matrices. The hierarchy passes go through
 * the nodes once in ascending order, which works because validation makes every parent precede its
 * child. The parent table is the block's own copy, so nodes can be detached and restored without
 * changing the data.
 */
#include "engine/model/ActorSkeleton.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "core/math/Matrix.h"
#include "core/math/Rotation.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace ORV {

namespace {

constexpr size_t kHeaderBytes = 40;  // magic to the node entry table offset
constexpr size_t kEntryBytes = 20;

// Copying the bytes needs no alignment, and the value comes out in the host's byte order.
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
size_t Align16(size_t n) { return (n + 15) & ~size_t{15}; }

// Array offsets of the skeleton block, from its start.
struct Layout {
  size_t local_transforms, local, world, model_space, inverse_bind, skinning, saved, parents, total;
};

// Sizing and creation share this layout, so the reported size is the allocated one. Without a bind
// pose the inverse_bind and skinning offsets stay 0 and take no room. The parent indices come last
// because their size, 6 bytes for three nodes, would misalign a matrix array behind them.
Layout LayoutFor(uint32_t n, bool bBindPose) {
  Layout l{};
  size_t at = Align16(sizeof(COrv7ActorSkeleton));
  l.local_transforms = at;
  at += size_t{n} * sizeof(ActorLocalTransform);
  l.local = at;
  at += size_t{n} * sizeof(Matrix44);
  l.world = at;
  at += size_t{n} * sizeof(Matrix44);
  l.model_space = at;
  at += size_t{n} * sizeof(Matrix44);
  if (bBindPose) {
    l.inverse_bind = at;
    at += size_t{n} * sizeof(Matrix44);
    l.skinning = at;
    at += size_t{n} * sizeof(Matrix44);
  }
  l.saved = at;
  at += size_t{n} * sizeof(Matrix44);
  l.parents = at;
  at += size_t{n} * 2;
  l.total = Align16(at);
  return l;
}

// A table of nCount elements of nElem bytes at nOffset fits the block and is aligned to nAlign.
bool TableFits(uint32_t nOffset, size_t nCount, size_t nElem, size_t nAlign, size_t nBlockSize) {
  // The offset is tested first so that the subtraction below cannot wrap. An empty table may start
  // exactly at the end of the block.
  if (nOffset % nAlign != 0 || nOffset > nBlockSize) return false;
  return nCount * nElem <= nBlockSize - nOffset;
}

// A x B in the row-vector convention (A applied first); out may alias neither input.
void Mul(Matrix44* out, const Matrix44& a, const Matrix44& b) {
  for (int k = 0; k < 4; ++k) {
    const Vector4& r = a.row[k];
    Vector4 s;
    s.x = r.x * b.row[0].x + r.y * b.row[1].x + r.z * b.row[2].x + r.w * b.row[3].x;
    s.y = r.x * b.row[0].y + r.y * b.row[1].y + r.z * b.row[2].y + r.w * b.row[3].y;
    s.z = r.x * b.row[0].z + r.y * b.row[1].z + r.z * b.row[2].z + r.w * b.row[3].z;
    s.w = r.x * b.row[0].w + r.y * b.row[1].w + r.z * b.row[2].w + r.w * b.row[3].w;
    out->row[k] = s;
  }
}

// Only the three rotation rows are taken; the translation row is left out.
Vector4 QuaternionOfRows(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return zylib::RotationMatrixToQuaternion(r);
}

}  // namespace

CProgramHeap& ActorDataHeap() {
  // The static initialiser sets the heap up once, on the first call, even when several threads
  // arrive together.
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

const void* COrv7ActorSkeleton::ValidateNodeData(const void* pData, size_t nBlockSize) {
  if (pData == nullptr || nBlockSize < kHeaderBytes) return nullptr;
  if (reinterpret_cast<uintptr_t>(pData) % 4 != 0) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  if (Read32(p) != kMagic) return nullptr;
  const uint32_t n = Read16(p + 12);
  const uint32_t uKeys = Read32(p + 24), uIndex = Read32(p + 28), uParents = Read32(p + 32),
                 uEntries = Read32(p + 36);
  // The key and index tables are handed out as typed pointers and need their natural alignment;
  // the entries are read bytewise and need none.
  if (!TableFits(uKeys, n, 4, 4, nBlockSize) || !TableFits(uIndex, n, 2, 2, nBlockSize) ||
      !TableFits(uParents, n, 2, 2, nBlockSize) || !TableFits(uEntries, n, kEntryBytes, 1, nBlockSize)) {
    return nullptr;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t uParent = Read16(p + uParents + 2 * i);
    // Node 0 can have no earlier node, so its parent has to be one of the two markers.
    if (uParent != kRoot && uParent != kSkipped && uParent >= i) return nullptr;
    const uint8_t* e = p + uEntries + kEntryBytes * i;
    const uint16_t uNode = Read16(e);
    // 0xFFFF marks an entry without a node; other values must name a node of this skeleton.
    if (uNode != 0xFFFF && uNode >= n) return nullptr;
    // First child plus child count is summed in 32 bits, so 0xFFFF + 2 is refused instead of
    // wrapping to 1.
    if (uint32_t{Read16(e + 4)} + Read16(e + 2) > n) return nullptr;
  }
  return pData;
}

uint32_t COrv7ActorSkeleton::NodeDataSize(const void* pData, size_t nBlockSize) {
  if (ValidateNodeData(pData, nBlockSize) == nullptr) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  return static_cast<uint32_t>(LayoutFor(Read16(p + 12), (Read32(p + 16) & 1) != 0).total);
}

// On refusal or a failed allocation pSizeOut is left unwritten. The flag bit read here must be the
// one NodeDataSize reads, or the two sizes would differ.
COrv7ActorSkeleton* COrv7ActorSkeleton::Create(const void* pData, size_t nBlockSize, uint32_t* pSizeOut) {
  if (ValidateNodeData(pData, nBlockSize) == nullptr) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  const uint16_t n = Read16(p + 12);
  const bool bBindPose = (Read32(p + 16) & 1) != 0;
  const Layout l = LayoutFor(n, bBindPose);
  uint8_t* pBlock = static_cast<uint8_t*>(ActorDataHeap().AllocAligned(l.total, 16));
  if (pBlock == nullptr) return nullptr;
  // Reset does not touch the model-space matrices, so they hold these zeros until the first
  // ModelSpacePass.
  std::memset(pBlock, 0, l.total);
  auto* s = new (pBlock) COrv7ActorSkeleton();
  s->m_pNodeData = p;
  s->m_uFlags = 0;
  s->m_pLocalTransforms = reinterpret_cast<ActorLocalTransform*>(pBlock + l.local_transforms);
  s->m_pLocal = reinterpret_cast<Matrix44*>(pBlock + l.local);
  s->m_pWorld = reinterpret_cast<Matrix44*>(pBlock + l.world);
  s->m_pModelSpace = reinterpret_cast<Matrix44*>(pBlock + l.model_space);
  s->m_pInverseBind = bBindPose ? reinterpret_cast<Matrix44*>(pBlock + l.inverse_bind) : nullptr;
  // Without a bind pose the skinning pointer is the world array itself, so GetSkinningMatrix
  // returns world matrices and SkinningPass has nothing to do.
  s->m_pSkinning = bBindPose ? reinterpret_cast<Matrix44*>(pBlock + l.skinning) : s->m_pWorld;
  s->m_pSaved = reinterpret_cast<Matrix44*>(pBlock + l.saved);
  s->m_pParents = reinterpret_cast<uint16_t*>(pBlock + l.parents);
  // Rounds the stored size up to 16: 100 becomes 112.
  s->m_uSizeWord = static_cast<uint32_t>((uint64_t{Read32(p + 8)} + 15) & ~uint64_t{15});
  s->m_nNodeCount = n;
  static std::atomic<uint32_t> s_uSerials{0};
  // The loop steps over 0 when the counter wraps, which keeps 0 free to mean no skeleton.
  do s->m_uSerial = ++s_uSerials; while (s->m_uSerial == 0);
  // Reset runs while the flags are still 0, so the inverse-bind and skinning matrices keep the
  // zeros of the memset until BindPose and SkinningPass fill them.
  s->RestoreParents();
  s->Reset();
  if (bBindPose) s->m_uFlags |= kBindPose;
  if (pSizeOut != nullptr) *pSizeOut = static_cast<uint32_t>(l.total);
  return s;
}

void COrv7ActorSkeleton::Destroy(COrv7ActorSkeleton* pSkeleton) {
  // One free releases every array, as they all lie in the skeleton's block. The node data is not
  // owned and stays.
  if (pSkeleton != nullptr) ActorDataHeap().Free(pSkeleton);
}

const uint32_t* COrv7ActorSkeleton::GetNodeKeys() const {
  return reinterpret_cast<const uint32_t*>(m_pNodeData + Read32(m_pNodeData + 24));
}

const uint16_t* COrv7ActorSkeleton::GetNodeIndexTable() const {
  return reinterpret_cast<const uint16_t*>(m_pNodeData + Read32(m_pNodeData + 28));
}

ActorLocalTransform* COrv7ActorSkeleton::GetLocalTransform(int32_t i) const {
  return InRange(i) ? &m_pLocalTransforms[i] : nullptr;
}
Matrix44* COrv7ActorSkeleton::GetLocalMatrix(int32_t i) const { return InRange(i) ? &m_pLocal[i] : nullptr; }
Matrix44* COrv7ActorSkeleton::GetNodeWorldMatrix(int32_t i) const { return InRange(i) ? &m_pWorld[i] : nullptr; }
Matrix44* COrv7ActorSkeleton::GetModelSpaceMatrix(int32_t i) const {
  return InRange(i) ? &m_pModelSpace[i] : nullptr;
}
Matrix44* COrv7ActorSkeleton::GetInverseBindMatrix(int32_t i) const {
  return InRange(i) && m_pInverseBind != nullptr ? &m_pInverseBind[i] : nullptr;
}
Matrix44* COrv7ActorSkeleton::GetSkinningMatrix(int32_t i) const {
  return InRange(i) ? &m_pSkinning[i] : nullptr;
}
Matrix44* COrv7ActorSkeleton::GetSavedMatrix(int32_t i) const { return InRange(i) ? &m_pSaved[i] : nullptr; }

const MntNodeEntry* COrv7ActorSkeleton::GetAttachPoint(int32_t i) const {
  if (!InRange(i)) return nullptr;
  return reinterpret_cast<const MntNodeEntry*>(m_pNodeData + Read32(m_pNodeData + 36) + kEntryBytes * i);
}

// A negative start searches from entry 0. To visit all entries with a key, pass the last hit plus
// one until -1 comes back.
int32_t COrv7ActorSkeleton::FindAttachPoint(uint32_t uKey, int32_t nStart) const {
  for (int32_t i = nStart < 0 ? 0 : nStart; i < m_nNodeCount; ++i) {
    if (GetAttachPoint(i)->GetKey() == uKey) return i;
  }
  return -1;
}

int32_t COrv7ActorSkeleton::FindNodeByKey(uint32_t uKey) const {
  const uint8_t* pKeys = m_pNodeData + Read32(m_pNodeData + 24);
  const uint8_t* pIndex = m_pNodeData + Read32(m_pNodeData + 28);
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    if (Read32(pKeys + 4 * i) == uKey) {
      // The index table counts from one: a stored 1 is node 0, and a stored 0 gives -1. The first
      // matching key decides, even when it names no node.
      const int32_t nNode = int32_t{Read16(pIndex + 2 * i)} - 1;
      return nNode < m_nNodeCount ? nNode : -1;
    }
  }
  return -1;
}

void COrv7ActorSkeleton::LocalPass() {
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    Matrix34 r;
    zylib::QuaternionToMatrix34(&r, m_pLocalTransforms[i].qRotation);
    Matrix44& m = m_pLocal[i];
    m.row[0] = r.row[0];
    m.row[1] = r.row[1];
    m.row[2] = r.row[2];
    // Clearing w here and setting it to 1 in the translation row keeps the matrix affine, whatever
    // the transform's own w holds.
    m.row[0].w = m.row[1].w = m.row[2].w = 0.0f;
    const Vector4& t = m_pLocalTransforms[i].vTranslation;
    m.row[3] = {t.x, t.y, t.z, 1.0f};
  }
}

void COrv7ActorSkeleton::ModelSpacePass() {
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    const uint16_t uParent = m_pParents[i];
    // A skipped node keeps its last matrix, and children that still name it as parent go on
    // hanging from that matrix.
    if (uParent == kSkipped) continue;
    if (uParent == kRoot) {
      m_pModelSpace[i] = m_pLocal[i];
    } else {
      // With row vectors the child's local matrix comes first, then the parent's finished matrix.
      Mul(&m_pModelSpace[i], m_pLocal[i], m_pModelSpace[uParent]);
    }
  }
}

void COrv7ActorSkeleton::WorldPass(const Matrix44& root) {
  const Matrix44 rootCopy = root;  // the caller may pass one of this skeleton's matrices
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    const uint16_t uParent = m_pParents[i];
    if (uParent == kSkipped) continue;
    // The same walk as in model space, except that top nodes hang from the given root matrix.
    Mul(&m_pWorld[i], m_pLocal[i], uParent == kRoot ? rootCopy : m_pWorld[uParent]);
  }
}

void COrv7ActorSkeleton::SkinningPass() {
  if (!IsBindPose()) return;
  // The inverse bind matrix brings a vertex into the node's own space, the world matrix then
  // places it. Skipped nodes are included, so a world matrix changed by hand still takes effect.
  for (int32_t i = 0; i < m_nNodeCount; ++i) Mul(&m_pSkinning[i], m_pInverseBind[i], m_pWorld[i]);
}

// Takes the current local matrices as the bind pose, so LocalPass must have run on it first. The
// world matrices are overwritten relative to an identity root, and a WorldPass with the real root
// has to follow before they are used.
void COrv7ActorSkeleton::BindPose() {
  if (!IsBindPose()) return;
  Matrix44 identity;
  identity.SetIdentity();
  WorldPass(identity);
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    m_pInverseBind[i] = m_pWorld[i];
    m_pInverseBind[i].Invert();
  }
}

// Sets the matrices directly instead of running the passes. The model-space matrices and the
// parent table stay as they are. The closing save makes saved and world equal, so node offsets
// start at zero.
void COrv7ActorSkeleton::Reset() {
  for (int32_t i = 0; i < m_nNodeCount; ++i) {
    m_pLocalTransforms[i].qRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pLocalTransforms[i].vTranslation = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pLocal[i].SetIdentity();
    m_pWorld[i].SetIdentity();
    if (IsBindPose()) {
      m_pInverseBind[i].SetIdentity();
      m_pSkinning[i].SetIdentity();
    }
  }
  SaveWorldMatrices();
}

// Fixes the reference that GetNodeOffset and GetNodeRotationDelta measure from; save before the
// next WorldPass to get the movement between the two.
void COrv7ActorSkeleton::SaveWorldMatrices() {
  for (int32_t i = 0; i < m_nNodeCount; ++i) m_pSaved[i] = m_pWorld[i];
}

void COrv7ActorSkeleton::DetachNode(int32_t i, bool bSkip) {
  // Skipping freezes the node's matrices; otherwise the node becomes a top node, and its local
  // transform counts from the root. Either takes effect at the next pass.
  if (InRange(i)) m_pParents[i] = bSkip ? kSkipped : kRoot;
}

void COrv7ActorSkeleton::RestoreParents() {
  // Copies the whole table from the node data, so all detachments are undone together.
  std::memcpy(m_pParents, m_pNodeData + Read32(m_pNodeData + 32), size_t{m_nNodeCount} * 2);
}

Vector4 COrv7ActorSkeleton::GetNodeOffset(int32_t i) const {
  if (!InRange(i)) return {0.0f, 0.0f, 0.0f, 0.0f};
  const Vector4& a = m_pWorld[i].row[3];
  const Vector4& b = m_pSaved[i].row[3];
  // A difference of positions has w 0: world x 5 against saved x 3 gives 2.
  return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

Vector4 COrv7ActorSkeleton::GetNodeRotationDelta(int32_t i) const {
  if (!InRange(i)) return {0.0f, 0.0f, 0.0f, 1.0f};
  const Vector4 a = QuaternionOfRows(m_pWorld[i]);
  const Vector4 s = QuaternionOfRows(m_pSaved[i]);
  // For a unit quaternion the conjugate is the inverse, so the product below is the turn that
  // leads from the saved rotation to the current one. Equal rotations give {0, 0, 0, 1}, the same
  // as an index out of range.
  const Vector4 b = {-s.x, -s.y, -s.z, s.w};
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

ActorLocalTransform* COrv7ActorSkeleton::AllocatePoseBuffer(const COrv7ActorSkeleton* pSkeleton) {
  // Null also stands for a skeleton without nodes, not only for a failed allocation.
  if (pSkeleton == nullptr || pSkeleton->m_nNodeCount == 0) return nullptr;
  const size_t nBytes = size_t{pSkeleton->m_nNodeCount} * sizeof(ActorLocalTransform);
  void* p = ActorDataHeap().AllocAligned(nBytes, 16);
  if (p != nullptr) std::memset(p, 0, nBytes);
  return static_cast<ActorLocalTransform*>(p);
}

const MntNodeEntry* COrv7ActorSkeleton::NodeEntryAt(const void* pData, const MntNodeEntry* pEntry, int32_t i) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  // Children lie in one run of entries: with first child 4, child 2 is entry 6, 120 bytes into the
  // table.
  return reinterpret_cast<const MntNodeEntry*>(p + Read32(p + 36) +
                                               kEntryBytes * (size_t{pEntry->GetFirstChild()} + i));
}

}  // namespace ORV
