/*
 * Spawns debris for map part nodes, either for whole nodes flagged as marked or for single parts
 * whose boxes touch a given box. Both paths walk the node list, find the node's collision model
 * through the offset tables and build a yaw and translation transform for the spawn call. What has
 * been handled is written back into the node itself, as flags in the first path and as a bit mask
 * in the second, so repeated calls do not spawn it again.
 */
#include "game/map/MapDebris.h"

#include <algorithm>
#include <cstring>

#include "game/map/MapOffsetTables.h"
#include "game/map/MapPartTree.h"
#include "physics/collision/CollisionModel.h"
#include "physics/debris/BoxesOverlap.h"
#include "physics/debris/DebrisSpawn.h"
#include "physics/debris/GeometryOps.h"

namespace {

constexpr uint32_t kMaskedParts = 32;
constexpr float kMinExtent = 0.001f;

const COrv7CollisionModel* NodeModel(const uint8_t* pNode, const COrv7MapOffsetTables& tables) {
  uint8_t* pTarget = tables.GetTableEntry(COrv7MapPartTree::GetModelIndex(pNode));
  const size_t nAfter = tables.BytesAfter(pTarget);
  if (!pTarget) return nullptr;
  // The byte count is clamped because Bind takes a 32-bit size.
  return COrv7CollisionModel::Bind(pTarget, static_cast<uint32_t>(std::min<size_t>(nAfter, UINT32_MAX)));
}

void NodeTransform(const uint8_t* pNode, zylib::Matrix44* pOut) {
  float p[3];
  COrv7MapPartTree::GetPosition(pNode, p);
  physics::MatrixSetYawTranslation(pOut, COrv7MapPartTree::GetAngle(pNode), p[0], p[1], p[2]);
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

uint32_t SpawnDebrisForMarkedNodes(const COrv7MapPartTree& nodes, const COrv7MapOffsetTables& tables,
                                   physics::ExplosionFramework& framework) {
  uint32_t uSpawned = 0;
  for (uint32_t i = 0; i < nodes.GetNodeCount(); ++i) {
    uint8_t* pNode = nodes.GetNode(i);
    const uint8_t uFlags = COrv7MapPartTree::GetFlags(pNode);
    if ((uFlags & COrv7MapPartTree::kMarked) == 0 || (uFlags & COrv7MapPartTree::kSpawned) != 0) continue;
    // The flags change before the model lookup, so a node without a model is also finished and is
    // not tried again.
    COrv7MapPartTree::SetFlags(pNode, (uFlags & ~COrv7MapPartTree::kMarked) | COrv7MapPartTree::kSpawned);
    const COrv7CollisionModel* pModel = NodeModel(pNode, tables);
    if (!pModel) continue;
    zylib::Matrix44 transform;
    NodeTransform(pNode, &transform);
    const float fAngle = COrv7MapPartTree::GetAngle(pNode);
    for (uint32_t p = 0; p < pModel->GetPartCount(); ++p) {
      const COrv7CollisionPart* pPart = pModel->GetPart(p);
      if (pPart && physics::SpawnDebrisFromCollisionPart(framework, *pPart, transform, fAngle)) ++uSpawned;
    }
  }
  return uSpawned;
}

uint32_t SpawnDebrisFromHitParts(physics::ExplosionFramework& framework, const COrv7MapPartTree& nodes,
                                 const COrv7MapOffsetTables& tables, const physics::AxisBox& box) {
  uint32_t uSpawned = 0;
  for (uint32_t i = 0; i < nodes.GetNodeCount(); ++i) {
    uint8_t* pNode = nodes.GetNode(i);
    physics::AxisBox nodeBox;
    COrv7MapPartTree::GetBox(pNode, &nodeBox);
    // Rejects distant nodes by their stored box before any model is bound.
    if (!physics::BoxesOverlap(nodeBox, box)) continue;
    const COrv7CollisionModel* pModel = NodeModel(pNode, tables);
    if (!pModel) continue;
    zylib::Matrix44 transform;
    NodeTransform(pNode, &transform);
    const float fAngle = COrv7MapPartTree::GetAngle(pNode);
    uint32_t uMask = COrv7MapPartTree::GetSpawnedMask(pNode);
    // The mask has one bit per part in 32 bits, so parts from index 32 on get no debris here, and
    // the shift below stays in range.
    const uint32_t uParts = std::min(pModel->GetPartCount(), kMaskedParts);
    for (uint32_t p = 0; p < uParts; ++p) {
      const uint32_t uBit = 1u << p;
      const COrv7CollisionPart* pPart = pModel->GetPart(p);
      if ((uMask & uBit) != 0 || !pPart) continue;
      const int32_t nBox = pPart->FindBoxLargerThan(kMinExtent);
      // The result is a byte offset from the start of the part, with 0 meaning that no box is
      // large enough.
      if (nBox == 0) continue;
      const uint8_t* pShape = pPart->Bytes() + nBox;
      COrv7CollisionBounds world;
      world.SetTransformedBox(pShape, transform);
      const physics::AxisBox worldBox = {
          {world.centre.x - world.extent.x, world.centre.y - world.extent.y, world.centre.z - world.extent.z},
          {world.centre.x + world.extent.x, world.centre.y + world.extent.y, world.centre.z + world.extent.z}};
      if (!physics::BoxesOverlap(worldBox, box)) continue;
      // This box stays in the model's own space, since the transform is passed along with it; the
      // world box above serves only the overlap test. Centre 5 with extent 2 gives 3 to 7.
      physics::AxisBox partBox;
      for (int a = 0; a < 3; ++a) {
        const float c = ReadFloat(pShape + 4 * a), e = CollisionBoxExtent(pShape, a);
        partBox.min[a] = c - e;
        partBox.max[a] = c + e;
      }
      if (physics::SpawnDebrisFromPart(transform, framework, partBox, fAngle)) ++uSpawned;
      // Set even when the spawn call reports failure, so each overlapping part gets one attempt
      // while uSpawned counts successes only.
      uMask |= uBit;
    }
    COrv7MapPartTree::SetSpawnedMask(pNode, uMask);
  }
  return uSpawned;
}
