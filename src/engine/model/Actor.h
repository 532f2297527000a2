// The actor (drawable instance of one game model: 22 model slots, pose, spheres, level of
// detail, display modes) and the actor manager as the object layer reads it (its frame steps do
// nothing yet).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

class COrv7CameraSet;
struct COrv7CollisionBody;
class COrv7CollisionModel;

namespace ORV {

class COrv7ActorModel;
class COrv7ActorModelState;
class COrv7ActorMeshSet;
class COrv7ActorSkeleton;

struct COrv7ActorModelData {
  uint32_t m_uFlags = 0;  // 0x80: the model does not break up
};

class COrv7Actor {
public:
  enum : uint32_t {
    kSetUp = 0x1,
    kTranslateByJob = 0x2,  // the slots share the actor's own model state
    kCulled = 0x4,
    kShadowIdle = 0x8,  // cleared while DrawShadow draws
    kCompanions = 0x10,
    kMaterialFlag = 0x20,
    kAllSkinned = 0x40,
    kMeshSetReady = 0x400,
    kNoLevel = 0x200,
    kBreakUpStarted = 0x800,
    kAlternateMinimum = 0x1000,
    kStaticName = 0x2000,        // name record "s_"
    kStaticNameShield = 0x4000,  // with parameter flag bit 4
    kDebrisMade = 0x8000,
    kOwnMatrix = 1u << 16,
    kScaled = 1u << 18,
    kAltGroupRule = 1u << 20,
    kNoAutoClips = 1u << 21,
  };
  static constexpr int32_t kSlotCount = 22;  // 11 pairs of main and companion slots
  static constexpr int32_t kMainSlots = 11;

  COrv7Actor();
  virtual ~COrv7Actor();
  COrv7Actor(const COrv7Actor&) = delete;
  COrv7Actor& operator=(const COrv7Actor&) = delete;

  COrv7ActorModel* GetSlot(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kSlotCount ? m_apSlots[nSlot] : nullptr;
  }
  COrv7ActorSkeleton* GetSlotSkeleton(int32_t nSlot) const;
  int32_t FirstExistingSlot() const;
  bool IsSlotDrawn(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kSlotCount && (m_auSlotFlags[nSlot] & 0x100u) != 0;
  }
  void ClearDrawnFlags();
  // The updating bit (0x200) of a present slot: 0x200 or 0; an empty slot, or an index outside
  // 0..21, gives 0. Setting changes only that bit, and leaves empty or outside slots alone.
  int32_t IsSlotUpdating(int32_t nSlot) const {
    return GetSlot(nSlot) ? static_cast<int32_t>(m_auSlotFlags[nSlot] & 0x200u) : 0;
  }
  void SetSlotUpdating(int32_t nSlot, int32_t nOn) {
    if (!GetSlot(nSlot)) return;
    if (nOn)
      m_auSlotFlags[nSlot] |= 0x200u;
    else
      m_auSlotFlags[nSlot] &= ~0x200u;
  }
  uint32_t GetSlotFlags(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlotCount ? m_auSlotFlags[nSlot] : 0u; }
  // Marks the slot (a negative index: the first existing slot) and a main slot's companion.
  void MarkSlotDrawn(int32_t nSlot);

  // Kind from the model-list flags (left as it was for flags of no kind).
  void DeriveKind();
  void SetDisplayMode(int32_t nMode);
  void SetSlotVisible(int32_t nSlot, int32_t nOn, int32_t nWithCompanion);
  void SetSlotVisibleOnly(int32_t nSlot, int32_t nOn, int32_t nWithCompanion);
  // Clip frames by seconds (relative) or to a frame; nothing while flag bits 20 and 21 are set.
  void AdvanceMotion(float t, int32_t nSlot, int32_t nRelative);
  void SetScale(float s);
  int32_t FindFirstDrawnMainSlot() const;

  // Draws under the matrix of rotation and position (no parent), with the render pass kind; the
  // group flag-mask table is reset afterwards. Slot -1: the drawn main slots (display mode 3:
  // from 10 down to 0, whatever the slot).
  void Draw(int32_t nSlot);
  // A drawn companion in place of its main slot (material set), else the drawn main slot
  // (without); with flag 0x4000 only slot 2, while slot 0 or 1 is drawn.
  void DrawWithCompanions();
  // The opaque draw of the slot or of each drawn main slot; slots that refuse it (skin-source
  // models) go to the translucent model set. The number refused; nothing without the set or while
  // it is disabled.
  int32_t DrawTranslucent(int32_t nSlot);
  // Each drawn main slot and then its drawn companion as a shadow caster (bind-pose skeletons).
  void DrawShadow();
  zylib::Matrix44 PoseMatrix() const;

  // Level of detail.
  static float ScreenRatio(float fAspect);
  // |P.y/P.w - C.y/C.w| of the sphere centre and its top along up, in the row-vector convention.
  static float ScreenSize(const zylib::Vector4& sphere, const zylib::Matrix44& viewProjection,
                          const zylib::Vector4& up);
  // The first level whose threshold the stored screen size strictly exceeds, -1 for none.
  int32_t FirstLevelExceeded() const;
  // The level table from the slots and the model-list kind; a version-3 parameter record with a
  // non-zero first threshold replaces the thresholds.
  void BuildLevelTable();
  // The update of the frame: the sphere rule (flag bit 16: the own world matrix; else a given
  // matrix), the parts rule of aircraft, else the skinned or per-group rule of the reference slot.
  // Cameras and aspect: the camera set and the display's. Whether the actor is not culled (the
  // parts rule: whether its sphere is inside the frustum).
  int32_t UpdateLodAndVisibility(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix, int32_t nFrustum);
  int32_t UpdateLodAndVisibility(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix, int32_t nFrustum,
                                 const COrv7CameraSet& cameras, float fAspect);
  // The box around every node-bound group sphere under the node matrices (and the sphere with
  // merge) as a sphere; a centre at the origin and an infinite radius for an empty box.
  static zylib::Vector4 BoundingSphereFromMeshes(const COrv7ActorMeshSet& m, const zylib::Matrix44* pNodes,
                                                 uint32_t nNodes, const zylib::Vector4& sphere, bool bMerge);
  // The sphere rule with the matrix (null: the actor's own world matrix).
  void UpdateLodBySphere(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix, int32_t nFrustum,
                         const COrv7CameraSet& cameras, float fAspect);
  // Per-mesh rules of a mesh set (Part of the per-group rule): spheres under the node matrices,
  // frustum states from index first on, sizes above the minimum (meshes below keep stay).
  static void ComputeMeshSpheres(COrv7ActorMeshSet& m, const zylib::Matrix44* pNodes, uint32_t nNodes,
                                 const zylib::Vector4* pOffset, float fScale);
  static void CullMeshes(COrv7ActorMeshSet& m, const COrv7CameraSet& cameras, uint32_t nFirst, int32_t nFrustum);
  static float MeshScreenSizes(COrv7ActorMeshSet& m, const zylib::Vector4& up, const zylib::Matrix44& vp,
                               float fMinimum, uint32_t nKeep);
  // Mesh minimum and keep count of the per-group rule.
  void MeshMinimum(float* pMinimum, uint32_t* pKeep) const;

private:
  void ChooseLevel(float size, float fMinimum);
  void UpdateLodSkinned(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras, float fAspect,
                        const COrv7ActorModel& ref);
  void UpdateLodByGroups(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras, float fAspect,
                         int32_t nRef, bool bAlternative);
  int32_t UpdateLodByParts(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras);

public:
  void UpdateRootMatrix(const zylib::Matrix44* pParent);
  // Sphere A (0) or B (1) from the slot's model header; false when the slot has no model.
  bool SetLocalSphereFromSlot(int32_t nSlot, int32_t nWhich);
  void SetLocalSpheresFromBaseSlots();

  // Parameter record (builder-made or the package's), at least 48 bytes.
  const uint8_t* m_pParams = nullptr;
  uint32_t ParamFlags() const;
  uint8_t ParamVersion() const { return m_pParams ? m_pParams[0] : 0; }

  COrv7ActorModel* m_apSlots[kSlotCount] = {};
  COrv7ActorModel* m_pSlotArray = nullptr;  // the builder's array (slots point into it)
  COrv7ActorMeshSet* m_pMeshSetArray = nullptr;
  int32_t m_nMeshSetCount = 0;
  COrv7ActorModelState* m_pOwnState = nullptr;
  zylib::Matrix44 m_mtxRotation{};
  zylib::Matrix44 m_mtxWorld{};
  zylib::Vector4 m_vSphereA = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSphereB = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vWorldSphere = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t m_uModelListFlags = 0;
  int32_t m_nKind = 0;
  int32_t m_anThresholds[5] = {324, 162, 81, 40, 20};
  int32_t m_nLodEnabled = 0;
  int32_t m_nLevelCount = 1;
  int32_t m_nBaseSlot = 0;
  int32_t m_nCurrentLevel = 0;
  int32_t m_nChosenSlot = 0;
  int32_t m_nForcedSlot = -1;
  float m_fScreenSize = 0.0f;
  float m_fRigidMinimum = 3.0f;
  float m_fSphereMinimum = 10.0f;
  float m_fAlternateMinimum = 16.0f;
  float m_fLargestRadius = 1.0f;
  float m_fWorldRadius = 1.0f;
  float m_fScale = 1.0f;
  float m_fMeshSphereScale = 1.0f;
  float m_fParamScale = 1.0f;
  int32_t m_nSpecialMode = 0;
  int32_t m_nCollisionSource = 1;
  int32_t m_nNormalDisplay = 1;
  int32_t m_nRenderPassKind = 0;
  int32_t m_nCollisionMode = 2;
  int32_t m_nParameterKind = 0;
  uint32_t m_uReferenceNode = 0;
  uint32_t m_uTextureIdBase = 0;
  uint32_t m_auTextureKeys[3] = {0, 0, 0};
  const char* m_pName = nullptr;
  uint32_t m_nNameSize = 0;
  // The reflection record, from the model's part of kind 20: its 96 bytes (24 floats) in two 4x4
  // matrices whose last two rows stay 0; the object renderer sets them as shader constants. Its
  // rows 0 to 5 are the model's six custom colour slots (red, green, blue 0..1, then 0): a slot
  // whose channels are all 0 is not coloured.
  float m_afReflection[32] = {};
  static constexpr int32_t kColourSlots = 6;
  // Colour slot k's three channels, null outside 0..5.
  float* GetColourSlot(int32_t k) { return k >= 0 && k < kColourSlots ? m_afReflection + 4 * k : nullptr; }
  const void* m_pReflectionItem = nullptr;
  // The model's effect attachment block, bound to this actor's skeletons (ActorBuilder's
  // SetLinkTable); released with the actor.
  void* m_pLinkTable = nullptr;
  uint32_t m_nLinkTableSize = 0;
  const void* m_pCollisionAttributes = nullptr;
  const void* m_pSpecialAttachment = nullptr;

  // While the damaged model is shown the first drawn main slot's nodes move and the skinning pass
  // runs; else the position moves and the world and skinning passes run under the new matrix.
  void Translate(const zylib::Vector4& v);

  // Part animation and group states; slot -1: every updating slot (frames), every slot (states).
  // With flag 0x40 every clip takes the frame and the key is not used.
  void SetPartAnimFrame(int32_t nKey, float fFrame, int32_t nSlot);
  void SetPartAnimFrameNormalized(int32_t nKey, float v, float fLength);
  void SetAllTrackFrames(float fFrame, uint32_t uMask, int32_t nSlot);
  void SetMeshGroupState(int32_t nKey, int32_t nState, int32_t nSlot);
  // These two act only for slot -1, on every slot.
  void SetMeshStateByMask(uint32_t uBits, int32_t nInvert, int32_t nState, int32_t nSlot);
  void SetMeshStateByGroupClass(int32_t nKey, int32_t nOn, int32_t nSlot);

  // Up to count attachment points with the key in the slot's skeleton (step k: the next match at
  // or after the first match + k): world (1) or model-space (0) node matrices into out; a group
  // other than -1 takes the state in every slot. The number found.
  int32_t GetAttachPointMatrices(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nCount, int32_t nGroup,
                                 int32_t nState, int32_t nWorld) const;
  int32_t GetAttachPointMatrix(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nGroup,
                               int32_t nState) const {
    return GetAttachPointMatrices(nSlot, ppOut, nKey, 1, nGroup, nState, 0);
  }
  int32_t GetAttachPointMatrixList(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nCount,
                                   int32_t nGroup, int32_t nState) const {
    return GetAttachPointMatrices(nSlot, ppOut, nKey, nCount, nGroup, nState, 0);
  }
  int32_t GetAttachPointRenderMatrix(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nGroup,
                                     int32_t nState) const {
    return GetAttachPointMatrices(nSlot, ppOut, nKey, 1, nGroup, nState, 1);
  }
  int32_t GetAttachPointRenderMatrices(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nCount,
                                       int32_t nGroup, int32_t nState) const {
    return GetAttachPointMatrices(nSlot, ppOut, nKey, nCount, nGroup, nState, 1);
  }

  // Whether the segment p..q meets the collision parts: 0 when the queried slot's skeleton is
  // missing or empty, or no slot of 3 down to 0 holds a bound parts list; else the parts list of
  // the highest such slot under its skeleton's world matrices, the hit point into pOut.
  int32_t QueryCollisionParts(zylib::Vector4* pOut, const zylib::Vector4& a, const zylib::Vector4& p,
                              const zylib::Vector4& q) const;
  // Grows box (min x, max x, min y, max y, min z, max z; initialised by the caller) by the rigid
  // vertices of one slot's model under its skeleton's world matrices (one matrix of rotation and
  // position for an empty skeleton), in the actor's own frame. The slot: kind 1 slot 0; kind 4
  // slot 0, or slot 5 when the actor has damaged slots and slot 0 is missing or not drawn (none
  // when slot 5 is missing or not drawn); other kinds the forced slot, else 4, else 0. The
  // installed model-bounds reader's result; 0 when no slot qualifies or no reader is installed.
  int32_t GetPoseBounds(float* pBox) const;
  // Grows box (min x, y, z, max x, y, z) by the rigid groups' vertices of a model image under
  // the node matrices; false for an image it cannot read. The object library installs it.
  using PoseBoundsReader = bool (*)(const uint8_t* pImage, size_t nSize, const zylib::Matrix44* pNodes,
                                    int32_t nNodes, float* pBox);
  static void SetPoseBoundsReader(PoseBoundsReader pfnReader);
  // Local sphere A (0) or B (1).
  const zylib::Vector4& GetBoundingSphere(int32_t nWhich) const;
  void SetBoundingRadius(float fRadius, int32_t nWhich);
  float GetBoundingRadius(int32_t nWhich) const;

  // The own model state's break-up schedule (enabled by its shared word); nothing once flag 0x800
  // is set, which the keyed form sets.
  void StartBreakUp(int32_t nKind, float fSpeed);
  void StartBreakUpAt(int32_t nKey);
  // Kind-4 actors with a parameter record: flag 0x1000 on or off; refreshed: on exactly when the
  // parameter flags lack bit 18.
  void SetAlternateMinimumSize(int32_t nOn);
  void RefreshAlternateMinimumSize();

  // Kind 1 (slot 5, else 6) and 2 (slot 6) show the damaged model, any other the intact one
  // (slot 0, else 1); with animate the base slot takes the damaged frame and clip length. The
  // broken-pair kinds 237 and 238 only mark the damaged model shown. The base slot; the model
  // number is kept in m_nDamageModel.
  static constexpr int32_t kBrokenPairA = 237;
  static constexpr int32_t kBrokenPairB = 238;
  int32_t SelectDamageModel(int32_t nKind, int32_t nForce = 0, int32_t nAnimate = 1);
  // 1 the special model alone (4 without slot 10), 2 and 4 the intact model, 3 the damaged one.
  void SetSpecialMode(int32_t nMode);
  // The slot drawn as the actor's model now (null above 21), and its index: the actor's current
  // model part.
  COrv7ActorModel* GetActiveModel() const;
  int32_t GetActiveSlot() const;
  bool CanCastShadow() const;
  // Level table after loading (4 and 5 levels rescaled) and the auto-clip flag of shared states.
  void AdjustAfterLoad();
  // Back to the built state: flags, frames 0, break-up schedules rebuilt.
  void ResetState(int32_t nAdjust);

private:
  void ShowDamagedModel(int32_t nAnimate);
  void UseDamagedSlot(int32_t nBase, int32_t nAnimate);
  void SetDamagedFrames(int32_t nAnimate);

public:
  void SetMeshStateByMask(uint32_t uMask) { m_uMeshState |= uMask; }
  // Back to the built pose (nothing is built yet: counted).
  void Reset() { ++m_nResets; }
  void Rebuild() { ++m_nRebuilds; }
  void LeaveDrawList() { m_bInDrawList = 0; }
  // Collision entries: the bodies the actor registers with the collision world. Nothing with
  // parameter flag bit 9. Collision mode 0 registers a probe of the local sphere (B while the
  // damaged model is shown, else A) at the actor's position; another mode registers, per source
  // slot, a model body of the slot's collision parts under its skeleton's world matrices, or,
  // when the slot has none, a probe at its node 0 (else the actor's position). Category: 2, 0x42
  // for aircraft (kind 1), with 0x80 for parameter flag bit 10 and 0x08 for flag 0x2000 or kind 4.
  static constexpr int32_t kCollisionEntries = 4;
  virtual void ReleaseCollisionShapes();
  virtual void RegisterCollisionShapes(int32_t nSlot);
  // The entries take the owner's collision key and id (through the installed owner operations).
  virtual void SetCollisionOwner(void* pOwner);
  int32_t GetCollisionEntryCount() const { return m_nCollisionEntries; }
  COrv7CollisionBody* GetCollisionEntry(int32_t i) const {
    return i >= 0 && i < m_nCollisionEntries ? m_apCollisionEntries[i] : nullptr;
  }
  // How an owner names itself to the collision world; the object library installs them.
  struct SCollisionOwnerOps {
    uint32_t (*pfnKey)(const void* pOwner) = nullptr;  // the bodies' owner key (0: none)
    uint32_t (*pfnId)(const void* pOwner) = nullptr;   // the bodies' owner id
    uint32_t (*pfnFlags)(const void* pOwner) = nullptr;  // the owner's flag word (bit 8: 0x42)
  };
  static void SetCollisionOwnerOps(const SCollisionOwnerOps& ops);
  // The skeleton's world matrices for a parts list, null when its nodes do not cover the list's
  // matrices.
  static const zylib::Matrix44* CollisionMatrices(const COrv7ActorSkeleton* pNodes, const COrv7CollisionModel* pParts);
  int32_t GetDisplayMode() const { return m_nDisplayMode; }
  // Matrices and motion of a slot, or of every updating slot for -1 (drawn or updated flag):
  // base pose and local matrices under the world matrix; clips 1 and up (rigid 1 node-space, 0
  // bind-pose skeletons; aircraft give every slot its own skeleton's value for -1); skeleton
  // passes by bit (1 local, 2 model space, 4 world, 8 skinning), once for consecutive slots that
  // share a skeleton.
  void UpdateLocalMatrices(int32_t nSlot);
  void ApplyAnimationTracks(int32_t nSlot, int32_t nRigid);
  void UpdateRenderMatrices(int32_t nSlot, uint32_t uPasses);
  // Root matrix, then local matrices, one 30-per-second frame of motion (with nAdvance, for all
  // slots), clips and every pass; slot -2 runs the steps for each of the 22 slots in turn.
  void UpdateMatricesNow(int32_t nSlot, int32_t nAdvance = 0, const zylib::Matrix44* pParent = nullptr);
  // World matrix i of the slot's skeleton; null without slot, skeleton or node i.
  zylib::Matrix44* GetSlotNodeWorldMatrix(int32_t i, int32_t nSlot) const;
  // Points the slot's texture entries with the id at the replacement and records the pair in the
  // texture swap memo (when the actor has one).
  void SetTexture(int32_t nSlot, uint32_t uTextureId, uint32_t uReplacementId);
  // Texture swap memo: up to four (first id, replacement id) bindings, each kept until the actor
  // is destroyed, when slot 1's entries get their first ids back. A pair whose first id is a
  // recorded replacement moves that binding on; a pair already recorded, or of one id with no
  // binding, adds nothing; a fifth binding is not recorded.
  struct TextureSwap {
    uint32_t uFirst;
    uint32_t uReplacement;
  };
  static constexpr int32_t kTextureSwaps = 4;
  void MakeTextureSwapMemo();
  void RecordTextureSwap(uint32_t uTextureId, uint32_t uReplacementId);
  TextureSwap* m_pTextureSwaps = nullptr;  // kTextureSwaps entries, first id 0 unused
  // The largest clip effective length of the 22 slots, kept in m_nLongestClip.
  uint32_t UpdateLongestClip();
  uint16_t m_nLongestClip = 0;
  // Bounding data, valid while kMeshSetReady is set in the mesh-set flags. No model gives them
  // yet: the record's own values (centre of the first sphere, model-relative, and radius).
  bool HasBoundingData() const { return (m_uMeshSetFlags & kMeshSetReady) != 0; }
  const zylib::Vector4& GetBoundingSphere() const { return m_vBoundingCentre; }
  float GetBoundingRadius() const { return m_fBoundingRadius; }

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t m_auSlotFlags[kSlotCount] = {};
  void* m_pOwner = nullptr;
  int32_t m_nDamageModel = 0;
  uint32_t m_uMeshState = 0;
  int32_t m_nDamageVariant = 0;
  int32_t m_nHasDamagedSlots = 0;
  int32_t m_nDamagedShown = 0;
  float m_fDamagedClipLength = 0.0f;
  int32_t m_nModelParameter = 0;
  uint8_t m_bInDrawList = 1;
  int32_t m_nDisplayMode = 0;
  int32_t m_nCollisionKind = 0;
  int32_t m_nResets = 0;
  int32_t m_nRebuilds = 0;

  COrv7CollisionBody* m_apCollisionEntries[kCollisionEntries] = {};
  int32_t m_nCollisionEntries = 0;
  uint32_t m_uCollisionKey = 0;
  zylib::Vector4 m_vCollisionSphere = {0.0f, 0.0f, 0.0f, 0.0f};

  zylib::Vector4 m_vBoundingCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fBoundingRadius = 0.0f;
  uint32_t m_uMeshSetFlags = 0;
  uint32_t m_uFlags = 0;
  const COrv7ActorModelData* m_pModelData = nullptr;
  int32_t m_nBreakupClass = 0;
  int32_t m_nDrawType = 0;
  uint8_t m_abDisplaySwitch[2] = {0, 0};
  float m_fDamagedFrame = 0.0f;

  // What the object renderer keeps per actor: flag 0x80000 of m_uFlags casts a shadow even while
  // hidden or culled. The second flag word (0x8 re-tested for shadows when culled and always cast
  // in the plain shadow pass, 0x100 forces render flag 0x10000), the draw mode, its own sort key,
  // the fade class (-1 none) with alpha and switch, the distance scale and its base, the shadow
  // counter and slot, and the model data of the last material bound.
  static constexpr uint32_t kCastAnyway = 0x80000;
  uint32_t m_uFlags2 = 0;
  int32_t m_nDrawMode = 0;
  int32_t m_nSortKey = 0;
  int32_t m_nFadeClass = -1;
  float m_fFadeAlpha = 1.0f;
  uint8_t m_bFading = 0;
  float m_fDistanceScale = 1.0f;
  float m_fBaseDistance = 1.0f;
  int32_t m_nShadowCounter = 0;
  int32_t m_nShadowSlot = 0;
  uint8_t m_bTone = 0;  // with draw type 6: sorts with the default key in manager 1
  // Three switches the object renderer's prepare sets to 1 in play type 5.
  uint8_t m_abPlayType5Switch[3] = {};
};

// The debris manager as the actors reach it (it sits above this library): forgetting the
// break-up of an actor that goes or resets, and the step after the actor manager's wait. Empty
// until the debris manager is made or set.
struct SActorDebrisHooks {
  void (*pfnRemoveActor)(COrv7Actor* pActor) = nullptr;
  void (*pfnPostUpdate)() = nullptr;
};
void SetActorDebrisHooks(const SActorDebrisHooks& hooks);
const SActorDebrisHooks& GetActorDebrisHooks();

}  // namespace ORV
