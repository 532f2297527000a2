// The effect node: where an effect instance is and how it is oriented. It follows a game object,
// a point or bone of the object's model, the animated element of a composite effect or the
// camera, or stays where it was started. The owner, its model and the camera belong to higher
// layers; the node reaches them through the hooks the game installs.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

namespace Effector {

// Model attachment entry fields the node reads.
struct SNodeAttachment {
  int32_t nNumber = 0;  // the model point's number
  int16_t nBone = 0;
  int16_t nDrawBone = -1;
  int32_t nPartSlot = 0;
  int32_t nKind = 0;  // 2: point list
  int16_t nPriority = 0;
  float afOffset[3] = {};
  uint32_t uPackedRotation = 0;
  int32_t nPointCount = 0;
  int32_t nVertexSlot = -1;
};

// What the node reads of its owner, the owner's model and the view. Owners and models are opaque
// here. Without hooks an owner stands at the origin with the identity rotation.
struct SNodeHooks {
  // The owner's object kind code.
  int32_t (*pfnOwnerKind)(const void* pOwner) = nullptr;
  // The owner's position (for a gunner's gun the gun pose's position).
  zylib::Vector4 (*pfnOwnerPosition)(const void* pOwner) = nullptr;
  // The owner's rotation rows and position as a pose (row 3 the position, w 1). bElement: the
  // node is placed by a composite element.
  void (*pfnOwnerPose)(const void* pOwner, bool bElement, zylib::Matrix44* pOut) = nullptr;
  // The reuse number of an owner of object kind 32.
  uint32_t (*pfnReuseNumber)(const void* pOwner) = nullptr;
  bool (*pfnIsGameObject)(const void* pOwner) = nullptr;
  bool (*pfnIsPlayer)(const void* pOwner) = nullptr;
  int32_t (*pfnFarUpdateCounter)(const void* pOwner) = nullptr;
  // The model's matrix of a bone in a part (false when it gives none), whether the part has a
  // skeleton, and the model's current part.
  bool (*pfnBoneMatrix)(const void* pModel, int32_t nPart, int32_t nBone, zylib::Matrix44* pOut) = nullptr;
  bool (*pfnPartHasSkeleton)(const void* pModel, int32_t nPart) = nullptr;
  int32_t (*pfnCurrentPart)(const void* pModel) = nullptr;
  // The displacement of skeleton node 0 from its reference pose (w 0) and the model's default
  // vector.
  bool (*pfnNodeOffset)(const void* pModel, int32_t nPart, zylib::Vector4* pOut) = nullptr;
  zylib::Vector4 (*pfnDefaultVector)(const void* pModel) = nullptr;
  // The fields of a model point's attachment entry (false: the point gives none).
  bool (*pfnReadAttachment)(const void* pModelPoint, SNodeAttachment* pOut) = nullptr;
};
void SetNodeHooks(const SNodeHooks& hooks);
const SNodeHooks& GetNodeHooks();

// The view a node update reads: the camera rows (right, up, forward), the eye, the view matrix and
// the view block's world origin offset. Each thread has its current view; the node task points
// its thread at the worker's snapshot and back.
struct SNodeView {
  zylib::Matrix44 mtxCamera;  // rotation rows and the eye in row 3
  zylib::Matrix44 mtxView;
  zylib::Vector4 vOrigin;
  uint32_t nHalf = 0;
};
SNodeView& GetMainNodeView();
const SNodeView& GetCurrentNodeView();
void SetCurrentNodeView(const SNodeView* pView);  // null: the main view

class CNode {
public:
  struct SCameraBlock {
    zylib::Matrix44 mtxWorld;
    zylib::Matrix44 mtxView;
    zylib::Vector4 vEye;
  };
  enum : int32_t { kModeWorld = 0, kModeCamera = 1, kModeCameraAlt = 2 };
  static constexpr int32_t kOwnerKindWeapon = 32;
  static constexpr int32_t kOwnerKindGunnerGun = 23;

  CNode();
  virtual ~CNode() = default;

  // pModelPoint: the model point whose attachment entry places the node (read through the
  // hooks); pElement: the composite element that places it.
  void Setup(const void* pModel, const void* pOwner, bool bCameraFlag, const void* pModelPoint,
             const uint8_t* pElement, const uint8_t* pCompositeEntry, uint8_t bShiftByOrigin,
             uint8_t bElementFollowsOwner);
  void RefreshOwner();
  void UpdateTransform(float fTime);
  void UpdateCameraBlock(uint32_t nHalf);
  void Detach();
  bool OwnerReplaced() const;
  bool IsCameraFixed() const { return m_nMode == kModeCamera || m_nMode == kModeCameraAlt; }
  bool HasElementMode() const { return m_nElementMode == 1; }
  zylib::Vector4 GetPosition() const;
  zylib::Vector4 GetSortPosition() const;
  zylib::Vector4 GetOwnerPosition() const;
  void GetOwnerPose(zylib::Matrix44* pOut) const;
  int32_t GetPointCount() const;
  int32_t GetVertexSlot() const;
  bool GetPointDirection(zylib::Vector4* pOut, float fScale) const;

  const void* GetOwner() const { return m_pOwner; }
  const void* GetModel() const { return m_pModel; }
  const SNodeAttachment* GetAttachment() const { return m_bAttachment ? &m_attachment : nullptr; }
  int32_t GetMode() const { return m_nMode; }
  const zylib::Matrix44& GetPose() const { return m_mtxPose; }
  const zylib::Vector4& GetUp() const { return m_vUp; }
  const SCameraBlock& GetCameraBlock(uint32_t nHalf) const { return m_aCameraBlock[nHalf & 1]; }

  SCameraBlock m_aCameraBlock[2];
  zylib::Matrix44 m_mtxPose;
  zylib::Matrix44 m_mtxPointOffset;
  zylib::Matrix44 m_mtxOwnerPose;
  zylib::Vector4 m_vPosition;
  zylib::Vector4 m_vTrailPosition;
  zylib::Vector4 m_vUp;
  const void* m_pModel = nullptr;
  const void* m_pOwner = nullptr;
  SNodeAttachment m_attachment;
  const uint8_t* m_pElement = nullptr;
  const uint8_t* m_pCompositeEntry = nullptr;
  int32_t m_nComposite = -1;  // the element's composite index and element number
  int32_t m_nElementIndex = -1;
  uint8_t m_bAttachment = 0;
  int32_t m_nMode = 0;
  int32_t m_nElementMode = 0;
  uint32_t m_uOwnerSerial = 0;
  uint8_t m_bShiftByOrigin = 0;
  uint8_t m_bElementFollowsOwner = 0;
  // The pose as the last owner refresh left it; the transform update starts from it.
  zylib::Matrix44 m_mtxRefreshed;
};

}  // namespace Effector
