// The map parts' readers over outside bytes: the "SBT2" grid index and its cells, marking of a
// part tree, the offset-table readers and their clearing, and the debris spawners over both.
// The input starts with three 16-bit lengths that cut the rest into the grid block, the node
// array and the tables' owner block (which holds the collision models). Every value handed out
// is read back here.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "file/resource/MapDataHolder.h"
#include "game/map/MapDebris.h"
#include "game/map/MapOffsetTables.h"
#include "game/map/MapPartTree.h"
#include "physics/debris/BoxesOverlap.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

namespace {

using fuzzinput::g_fSink;
using fuzzinput::g_uSink;
using fuzzinput::TouchBytes;

void Grid(const std::vector<uint8_t>& item) {
  ORV::CMapDataHolder holder;
  if (!holder.AttachGrid(item.data(), static_cast<uint32_t>(item.size()))) return;
  TouchBytes(holder.GetData(), holder.GetSize());
  for (float x = -70000.0f; x <= 70000.0f; x += 6007.0f) {
    const float p[3] = {x, 0.0f, -x * 0.5f};
    int32_t cx = 0, cz = 0;
    if (holder.GetGridCell(p, &cx, &cz)) g_uSink = g_uSink + static_cast<uint32_t>(cx + cz);
  }
}

void Tables(const COrv7MapOffsetTables& tables) {
  for (uint8_t* p : {tables.GetTable2DAddress(), tables.GetTableAddress(), tables.GetTableUncheckedAddress()})
    TouchBytes(p, tables.BytesAfter(p));
  for (uint32_t i = 0; i < 16; ++i) {
    for (uint8_t* p : {tables.GetTableEntry2D(i % 4, i / 4), tables.GetTableEntry(i), tables.GetTableEntryUnchecked(i)})
      TouchBytes(p, tables.BytesAfter(p));
  }
}

void TouchBodies(const physics::ExplosionFramework& fw) {
  for (uint32_t i = 0; i < fw.getStaticBoxCount(); ++i) {
    const physics::DebrisBox* box = fw.getStaticBox(i);
    const physics::Vector3 p = box->body->getPosition();
    g_fSink = g_fSink + p.x + p.y + p.z + box->halfSize.x + box->boundingRadius;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> items = fuzzinput::Split(data, size, 3);
  Grid(items[0]);

  std::vector<uint8_t>& nodeBytes = items[1];
  std::vector<uint8_t>& owner = items[2];
  COrv7MapOffsetTables tables;
  if (tables.Attach(owner.data(), owner.size())) Tables(tables);

  COrv7MapPartTree tree;
  const uint32_t uCount = static_cast<uint32_t>(nodeBytes.size() / COrv7MapPartTree::kNodeSize);
  // One more node than fits is refused.
  if (tree.Attach(nodeBytes.data(), uCount + 1, nodeBytes.data() + nodeBytes.size())) __builtin_trap();
  tree.Attach(nodeBytes.data(), uCount, nodeBytes.data() + nodeBytes.size());
  for (uint32_t i = 0; i < tree.GetNodeCount(); ++i) TouchBytes(tree.GetNode(i), COrv7MapPartTree::kNodeSize);

  physics::AxisBox box = {{-100, -100, -100}, {100, 100, 100}};
  if (tree.GetNodeCount() > 0) {
    COrv7MapPartTree::GetBox(tree.GetNode(0), &box);
    MarkNodesByOverlap(tree, nodeBytes[0] % tree.GetNodeCount(), box);
  }
  MarkTreeByBox(tree, box);

  physics::ExplosionFramework fw;
  g_uSink = g_uSink + SpawnDebrisForMarkedNodes(tree, tables, fw);
  TouchBodies(fw);
  fw.clearStaticBoxes();
  g_uSink = g_uSink + SpawnDebrisFromHitParts(fw, tree, tables, box);
  TouchBodies(fw);
  if (tables.GetOwner()) g_uSink = g_uSink + tables.ClearTableTargets();
  return 0;
}
