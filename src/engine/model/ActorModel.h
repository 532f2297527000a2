// The records of an actor's model slots: the model state (skeleton, motion sets and their clip
// frames, collision parts, break-up schedule), the mesh set (the slot's model with per-group draw
// states, flags, spheres and sizes) and the slot record that ties them together.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

namespace zylib {
struct Matrix44;
}

class COrv7CollisionModel;
struct BreakUpRow;

namespace ORV {

class COrv7ActorSkeleton;
class MotionSet;
class MotionClip;

struct BreakUpPartState {
  float fTime;
  uint16_t nDelay;
  uint16_t nKey;
  int32_t nStageA;
  int32_t nStageB;
  float fExtraDelay;
};
static_assert(sizeof(BreakUpPartState) == 20);

class COrv7ActorModelState {
public:
  static constexpr float kNever = 1.7014118e38f;  // 2^127
  static constexpr int32_t kMaxBreakParts = 32;

  COrv7ActorModelState();
  ~COrv7ActorModelState();
  COrv7ActorModelState(const COrv7ActorModelState&) = delete;
  COrv7ActorModelState& operator=(const COrv7ActorModelState&) = delete;

  // Motion set n (0 or 1) with a zeroed frame a clip; a set that already has frames keeps them.
  void SetMotionSet(int32_t n, MotionSet* pSet);
  MotionSet* GetActiveSet() const { return m_apMotionSets[m_uActiveSet & 1]; }
  float* GetActiveFrames() const { return m_apFrames[m_uActiveSet & 1]; }
  uint32_t GetActiveFrameCount() const { return m_anFrameCounts[m_uActiveSet & 1]; }

  // Collision parts: their count and each part's key (the node entry key of its node, 0 without
  // a skeleton or node). The list itself is the collision model.
  void SetCollisionParts(COrv7CollisionModel* pParts);
  uint32_t GetPartCount() const;
  uint16_t GetPartKey(uint32_t i) const;

  // The schedule over the row of the parameter kind (row 0 at 7 or beyond). pParamFlags null: no
  // parameter record.
  void BuildBreakUpSchedule(const uint32_t* pParamFlags, int32_t nParameterKind, int32_t nKind, float fSpeed);
  void ForceBreakUpPart(const uint32_t* pParamFlags, uint16_t uKey, int32_t nParameterKind);
  void UpdateBreakUpPart(BreakUpPartState* pPart, float t) const;
  // With collision parts: the schedule again (kind 0, speed 1). Part instances and collision
  // entries are not made yet.
  void ResetBreakUp(const uint32_t* pParamFlags, int32_t nParameterKind);
  // Whether a clip of either motion set is longer than one frame and advances on its own
  // (mask bit 14).
  bool HasAutoClips() const;
  BreakUpPartState* GetBreakUpParts() const { return m_pBreakParts; }
  uint32_t GetBreakUpPartCount() const { return m_nBreakParts; }

  // Copies the break-up table (nSize bytes) to the actor data heap and relocates it; false (no
  // table) when its count, entry pointers or name pointers leave the item.
  bool SetBreakUpTable(const void* pItem, size_t nSize);
  const uint8_t* FindBreakUpEntry(uint32_t uKey) const;

  uint32_t m_uShared = 0;
  uint32_t m_uActiveSet = 0;
  float* m_apFrames[2] = {nullptr, nullptr};
  uint32_t m_anFrameCounts[2] = {0, 0};
  COrv7ActorSkeleton* m_pSkeleton = nullptr;
  uint32_t m_uSkeletonSize = 0;
  COrv7CollisionModel* m_pCollisionParts = nullptr;
  MotionSet* m_apMotionSets[2] = {nullptr, nullptr};
  uint8_t* m_pBreakUpTable = nullptr;
  // Part count and keys when no collision model is bound (tools and tests).
  uint32_t m_nExplicitParts = 0;
  const uint16_t* m_pExplicitKeys = nullptr;

private:
  void SizeBreakParts(uint32_t n);
  BreakUpPartState* m_pBreakParts = nullptr;
  uint32_t m_nBreakParts = 0;
};

// Visibility-class table: 16-byte header (entry count at 0, flag byte at 4), 16-byte entries
// (group key at 2, class mask at 4).
struct VisibilityClassTable {
  const uint8_t* pBytes = nullptr;
  size_t nSize = 0;
  uint32_t EntryCount() const;  // limited to the entries inside the item
  uint8_t Flags() const { return nSize >= 16 ? pBytes[4] : 0; }
  uint16_t Key(uint32_t i) const;
  uint16_t Mask(uint32_t i) const;
};

class COrv7ActorMeshSet {
public:
  static constexpr int32_t kInitialState = 0x11;

  COrv7ActorMeshSet() = default;
  ~COrv7ActorMeshSet();
  COrv7ActorMeshSet(const COrv7ActorMeshSet&) = delete;
  COrv7ActorMeshSet& operator=(const COrv7ActorMeshSet&) = delete;

  // A Qxd20 image of nSize bytes; false (no model kept) when its header or groups leave it.
  bool SetModel(void* pData, size_t nSize);
  // Group count alone (a model kept elsewhere).
  void SetGroupCount(uint32_t n);
  uint32_t GetGroupCount() const { return m_nGroups; }

  void InitStates();
  void ResetStates() { InitStates(); }
  void SetState(uint32_t nGroup, int32_t nState);
  int32_t GetState(uint32_t nGroup) const { return nGroup < m_nGroups ? m_pStates[nGroup] : 0; }
  bool IsGroupDrawn(uint32_t nGroup) const;
  void SaveStates();
  void RestoreStates();
  void AllocateFlags();
  void ResetFlags();
  void ClearFlags(int32_t nFlags);

  // Points the model's texture entries with the id at the new id's texture when it exists. Only
  // a model the render core made (and so checked and relocated) has entries to point.
  void ReplaceTexture(uint32_t uId, uint32_t uNewId);
  // On the model's materials whose word at 14 is 0: words 14 = b and 16 = a; on its texture
  // entries whose byte 18 is 0: bytes 15 to 18 = u, v, w, x (models the render core made).
  void SetMaterialDefaults(uint16_t a, uint16_t b);
  void SetSamplerDefaults(uint8_t u, uint8_t v, uint8_t w, uint8_t x);
  // The hidden flag of each group of the image: set where the draw state has a zero nibble
  // (states null: every group unhidden).
  void ApplyStatesToModel(const int32_t* pStates);
  // Every group of the model gets flag bit 4 (the render core never culls it).
  void SetNeverCulled();
  bool HasSkinSource() const;
  // Centre and radius of the model header (radius x 1.15 with a skin-source section).
  zylib::Vector4 GetModelSphere() const;
  uint16_t GetReferenceBone() const;
  // Group sphere and bone of the image; node-bound when the group is bone-attached.
  bool GetGroupSphere(uint32_t nGroup, zylib::Vector4* pOut, uint16_t* pBone) const;

  int32_t* m_pStates = nullptr;  // current, then saved
  int32_t m_nModelId = -1;
  int32_t* m_pGroupFlags = nullptr;
  zylib::Vector4* m_pSpheres = nullptr;
  float* m_pSizes = nullptr;
  uint8_t* m_pModel = nullptr;
  size_t m_nModelSize = 0;
  void* m_pMaterialSet = nullptr;
  VisibilityClassTable m_visibility;
  void* m_pSkinTopology = nullptr;
  uint32_t m_auSortKey[2] = {0, 0};

private:
  void Allocate(uint32_t n);
  uint32_t m_nGroups = 0;
};

class COrv7ActorModel {
public:
  enum : uint16_t { kOwnState = 0x40, kClassesValid = 0x80 };
  enum : uint32_t { kDrawn = 0x100, kUpdated = 0x200 };

  ~COrv7ActorModel();

  // Clip frames of the active motion set; pLastSet skips a set handled by an earlier slot.
  void SetClipFrames(float fFrame, uint32_t uMask, const MotionSet** pLastSet = nullptr);
  void SetClipLengths(uint32_t uLength, uint32_t uMask, const MotionSet** pLastSet = nullptr);
  void SetClipFrameByKey(uint16_t uKey, float t, bool bRelative, bool bLoop, const MotionSet** pLastSet = nullptr);
  void AdvanceClips(uint32_t uMask, float t, bool bRelative, const MotionSet** pLastSet = nullptr);
  uint32_t GetLongestClip() const;
  // Whether the active motion set holds a clip with the key word.
  bool HasClipKey(uint16_t uKey) const;

  // Bind-pose skeletons: clip 0 of the override (else of the active set) bound by key and
  // evaluated at frame 0, then the local pass and the bind pose.
  void InitBindPose();
  // The base pose under the root: bind-pose skeletons as InitBindPose with the world pass between
  // (the override only while the active set has frames); node-space skeletons: clip 0 of the
  // active set at frame 0 into the local transforms.
  void UpdateBasePose(const zylib::Matrix44& root);
  // Clips 1 and up of the active set at their frames, when rigid matches the skeleton (1 node
  // space, 0 bind pose).
  void ApplyClips(int32_t nRigid);
  // Skeleton passes by bit: 1 local, 2 model space, 4 world (root), 8 skinning.
  void RunPasses(const zylib::Matrix44& root, uint32_t uPasses);
  // Adds v to the translation row (w 1) of every node's world matrix whose entry names a node.
  void TranslateNodes(const zylib::Vector4& v);
  // Adds the slot to the motion batch under the task queue; the list (or null) is kept.
  void RegisterMotionTask(int32_t nQueue);

  void PrepareVisibilityClasses();
  void SetGroupState(uint16_t uKey, int32_t nState);
  void SetStateByClass(uint16_t uKey, int32_t nOn);
  void SetStateByMask(uint32_t uBits, bool bInvert, int32_t nState);
  // The visibility-class rules of a draw of the pass kind; whether the states are to be restored
  // once the draw is done.
  bool ApplyVisibilityRules(int32_t nRenderPassKind);
  // The rules, the draw of the slot's model in the render core, the restore. A slot without a
  // skeleton draws under world x the current matrix (world null: the current matrix); skinning
  // matrices go with the draw only when the skeleton has a node for each bone up to the model's
  // last one. With material set the mesh set's material set is current during the draw.
  void Draw(int32_t nRenderPassKind, const zylib::Matrix44* pWorld = nullptr, int32_t nUseMaterialSet = 1);
  // 0 (nothing drawn) for a model with a skin-source section; else kind-0 rules, the draw with
  // the material set, and 1.
  int32_t DrawOpaque(const zylib::Matrix44* pWorld = nullptr);
  // Bind-pose skeletons only: every group drawn, the material set current, the draw's sort key
  // kept in the mesh set.
  void DrawShadow();

private:
  void DrawModel(const zylib::Matrix44* pWorld, bool bMaterialSet);

public:
  COrv7ActorModelState* m_pState = nullptr;
  COrv7ActorMeshSet* m_pMeshSet = nullptr;
  MotionSet* m_pMotionOverride = nullptr;
  void* m_pMotionTaskEntry = nullptr;
  uint16_t m_nClassCount = 0;
  uint16_t m_uFlags = 0;
  uint8_t m_nSlot = 0;
};

// The frame step of one clip: absolute sets t; relative adds t, then wraps by nWrap when bWrap,
// else holds at nWrap once reached.
float StepClipFrame(float fFrame, float t, bool bRelative, bool bWrap, float fWrap);

}  // namespace ORV
