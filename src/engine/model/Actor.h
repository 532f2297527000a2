// The actor (model instance) and the actor manager as the object layer reads them. No actor is
// built yet: an actor is a record of the words the object passes test, and the manager's frame
// steps do nothing.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace zylib {
struct Matrix44;
}

namespace ORV {

struct COrv7ActorModelData {
  uint32_t m_uFlags = 0;  // 0x80: the model does not break up
};

class COrv7Actor {
public:
  enum : uint32_t { kMeshSetReady = 0x400, kTranslateByJob = 0x2 };
  static constexpr int32_t kSlotCount = 22;  // 11 pairs of main and companion slots

  // Moves the actor's position by the vector (no skeleton to rebuild yet).
  void Translate(const zylib::Vector4& v) {
    m_vPosition.x += v.x;
    m_vPosition.y += v.y;
    m_vPosition.z += v.z;
  }

  // The damage model shown (0 intact, 1 damaged, 237 and 238 the broken-pair models); any but 0
  // marks the damaged model as shown.
  void SelectDamageModel(int32_t nModel) {
    m_nDamageModel = nModel;
    m_nDamagedShown = nModel != 0 ? 1 : 0;
  }
  void SetMeshStateByMask(uint32_t uMask) { m_uMeshState |= uMask; }
  // Back to the built pose (nothing is built yet: counted).
  void Reset() { ++m_nResets; }
  void Rebuild() { ++m_nRebuilds; }
  void LeaveDrawList() { m_bInDrawList = 0; }
  // The hierarchy (or render) matrix of the first attachment point with the key in a model slot;
  // the number found. No skeleton is built yet: 0, out untouched.
  int32_t GetAttachPointMatrix(int32_t /*nSlot*/, zylib::Matrix44** /*ppOut*/, int32_t /*nKey*/, int32_t /*nGroup*/,
                               int32_t /*nDrawState*/) const {
    return 0;
  }
  int32_t GetAttachPointRenderMatrix(int32_t /*nSlot*/, zylib::Matrix44** /*ppOut*/, int32_t /*nKey*/,
                                     int32_t /*nGroup*/, int32_t /*nDrawState*/) const {
    return 0;
  }
  int32_t GetDisplayMode() const { return m_nDisplayMode; }
  // Matrices of one model slot (-1 all); nothing is built yet.
  void UpdateMatricesNow(int32_t /*nSlot*/) {}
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

  zylib::Vector4 m_vBoundingCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fBoundingRadius = 0.0f;
  uint32_t m_uMeshSetFlags = 0;
  uint32_t m_uFlags = 0;
  const COrv7ActorModelData* m_pModelData = nullptr;
  int32_t m_nBreakupClass = 0;
  int32_t m_nDrawType = 0;
  uint8_t m_abDisplaySwitch[2] = {0, 0};
  float m_fDamagedFrame = 0.0f;
};

class COrv7ActorManager {
public:
  static COrv7ActorManager& GetInstance();
  void BeginFrame() {}
  void Dispatch(float /*fDelta*/) {}
  void EndFrame() {}
  void Wait() {}
};

}  // namespace ORV
