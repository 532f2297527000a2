// Debris of map parts: bodies for the sub-parts of marked nodes and for the sub-parts a hit box
// reaches. Each node's collision model is the second-table entry of its model index, bound in
// place before use (a block that does not bind spawns nothing).
#pragma once
#include <cstdint>

class COrv7MapPartTree;
class COrv7MapOffsetTables;

namespace physics {
class ExplosionFramework;
struct AxisBox;
}  // namespace physics

// For each node marked and not yet spawned: clears its mark, sets its spawned flag, and spawns a
// body for every sub-part of its model that has a shape, placed by the node's angle and position.
// Returns the number of bodies spawned.
uint32_t SpawnDebrisForMarkedNodes(const COrv7MapPartTree& nodes, const COrv7MapOffsetTables& tables,
                                   physics::ExplosionFramework& framework);

// For each node whose box overlaps the box: each of the first 32 sub-parts of its model whose bit
// is clear in the node's spawned mask, taking the sub-part's first box with all three half extents
// above 0.001, spawns a body when that box through the node's transform overlaps the box, and sets
// the sub-part's bit. Returns the number of bodies spawned.
uint32_t SpawnDebrisFromHitParts(physics::ExplosionFramework& framework, const COrv7MapPartTree& nodes,
                                 const COrv7MapOffsetTables& tables, const physics::AxisBox& box);
