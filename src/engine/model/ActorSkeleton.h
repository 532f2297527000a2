// The node hierarchy of one animated model, built over "MNT" node data: local transforms and the
// local, model-space, world, inverse-bind, skinning and saved matrices, and their passes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "engine/motion/LocalTransform.h"

namespace zylib {
struct Matrix44;
}

class CProgramHeap;

namespace ORV {

// One 20-byte node entry of the node data (byte aligned: read through its accessors).
struct MntNodeEntry {
  uint8_t m_abBytes[20];

  uint16_t GetNodeIndex() const { return Read16(0); }
  uint16_t GetChildCount() const { return Read16(2); }
  uint16_t GetFirstChild() const { return Read16(4); }
  uint16_t GetKey() const { return Read16(14); }

 private:
  uint16_t Read16(int nAt) const { return static_cast<uint16_t>(m_abBytes[nAt] | (m_abBytes[nAt + 1] << 8)); }
};
static_assert(sizeof(MntNodeEntry) == 20);

using ActorLocalTransform = LocalTransform;

// The actor data heap: shared by skeletons, break-up tables and pose buffers.
CProgramHeap& ActorDataHeap();

class COrv7ActorSkeleton {
 public:
  static constexpr uint32_t kMagic = 0x00544E4Du;
  static constexpr uint32_t kBindPose = 1u << 21;
  static constexpr uint16_t kRoot = 0xFFFF;
  static constexpr uint16_t kSkipped = 0xFFFE;

  // The data when it is node data whose tables all lie inside the block of nBlockSize bytes (and
  // every parent precedes its node or is a marker); else null.
  static const void* ValidateNodeData(const void* pData, size_t nBlockSize);
  // The skeleton block size for valid data, 0 otherwise.
  static uint32_t NodeDataSize(const void* pData, size_t nBlockSize);
  // Null when the data is refused or the allocation fails. The data must outlive the skeleton.
  static COrv7ActorSkeleton* Create(const void* pData, size_t nBlockSize, uint32_t* pSizeOut);
  static void Destroy(COrv7ActorSkeleton* pSkeleton);

  uint16_t GetNodeCount() const { return m_nNodeCount; }
  // Process-wide unique, never 0: motion clips remember the skeleton they were bound to by it.
  uint32_t GetSerial() const { return m_uSerial; }
  uint32_t GetFlags() const { return m_uFlags; }
  uint32_t GetSizeWord() const { return m_uSizeWord; }
  const void* GetNodeData() const { return m_pNodeData; }
  bool IsBindPose() const { return (m_uFlags & kBindPose) != 0; }
  const uint32_t* GetNodeKeys() const;
  const uint16_t* GetNodeIndexTable() const;
  const uint16_t* GetParentTable() const { return m_pParents; }
  ActorLocalTransform* GetLocalTransform(int32_t i) const;
  zylib::Matrix44* GetLocalMatrix(int32_t i) const;
  zylib::Matrix44* GetNodeWorldMatrix(int32_t i) const;
  zylib::Matrix44* GetModelSpaceMatrix(int32_t i) const;
  zylib::Matrix44* GetInverseBindMatrix(int32_t i) const;
  zylib::Matrix44* GetSkinningMatrix(int32_t i) const;
  zylib::Matrix44* GetSavedMatrix(int32_t i) const;
  const MntNodeEntry* GetAttachPoint(int32_t i) const;
  int32_t GetAttachPointCount() const { return m_nNodeCount; }
  int32_t FindAttachPoint(uint32_t uKey, int32_t nStart) const;
  // -1 also when the index table names no node of this skeleton.
  int32_t FindNodeByKey(uint32_t uKey) const;

  void LocalPass();
  void ModelSpacePass();
  void WorldPass(const zylib::Matrix44& root);
  void SkinningPass();
  void BindPose();
  void Reset();
  void SaveWorldMatrices();

  void DetachNode(int32_t i, bool bSkip);
  void RestoreParents();
  zylib::Vector4 GetNodeOffset(int32_t i) const;
  zylib::Vector4 GetNodeRotationDelta(int32_t i) const;

  // n zeroed 32-byte records on the actor data heap (free with ActorDataHeap().Free).
  static ActorLocalTransform* AllocatePoseBuffer(const COrv7ActorSkeleton* pSkeleton);
  // Child i of an entry of validated data; no range test (compare i with the child count first).
  static const MntNodeEntry* NodeEntryAt(const void* pData, const MntNodeEntry* pEntry, int32_t i);

 private:
  COrv7ActorSkeleton() = default;
  bool InRange(int32_t i) const { return i >= 0 && i < m_nNodeCount; }

  const uint8_t* m_pNodeData;
  uint32_t m_uFlags;
  ActorLocalTransform* m_pLocalTransforms;
  zylib::Matrix44* m_pLocal;
  zylib::Matrix44* m_pModelSpace;
  zylib::Matrix44* m_pWorld;
  zylib::Matrix44* m_pInverseBind;
  zylib::Matrix44* m_pSkinning;
  zylib::Matrix44* m_pSaved;
  uint16_t* m_pParents;
  uint32_t m_uSizeWord;
  uint32_t m_uSerial;
  uint16_t m_nNodeCount;
};

}  // namespace ORV
