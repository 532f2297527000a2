// Part break-up: the part-kind filters, the crash-kind table of the aircraft pass, the part box
// read from a collision shape's records, and the break-up's view of a breaking actor and its
// owner object, the detached parts and the per-actor entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/rigid/PhysicsMath.h"

class COrv7CollisionModel;
struct COrv7CollisionObb;

namespace physics {
class DebrisBox;
class ForceGenerator;
}  // namespace physics

namespace breakup {

// Part-kind filters: true selects the part.
using KindFilter = bool (*)(int32_t nKind);
bool PartFilterSmallParts(int32_t nKind);
bool PartFilterKinds5And6(int32_t nKind);
bool PartFilterAllButMain(int32_t nKind);
bool PartFilterGroundSpared(int32_t nKind);

// What the aircraft pass does with one destroyed aircraft or helicopter in one frame.
enum class CrashOp : uint8_t {
    kNothing,
    kSchedule,            // UpdatePartSchedule
    kRandomSmall,         // BreakRandomPart (n, set breaking, small parts)
    kRandomAllButMain,    // BreakRandomPart (n = 1, no breaking, all but main)
    kAllKinds5And6,       // BreakAllParts (filter on, set breaking, n, kinds 5 and 6)
    kAllSmall,            // BreakAllParts (filter on, set breaking, n, small parts)
    kMainSidesAll,        // BreakMainPart, the damaged sides' kinds 237/238, BreakAllParts (filter off)
};
// crashKind -1: no crash component. bCrashBit7: bit 7 of the aircraft's crash byte.
CrashOp CrashKindOp(int32_t nCrashKind, int32_t nStage, bool bCrashBit7);

// An oriented box of a part shape: centre, half extents and rotation (x, y, z, w).
struct PartBox {
    physics::Vector3 centre;
    physics::Vector3 halfExtents;
    physics::Quaternion rotation;
};
// The records a part shape offers for its box: the oriented box (96 bytes: centre at 0, half
// extents at 64, quaternion at 80) and sub-blocks 1 and 0 (centre at 0, half extents at 16,
// quaternion at 32, 48 bytes). A null pointer or a short size means the record is absent.
struct PartBoxData {
    bool oriented = false;  // shape flag 0x10: the oriented box, else the sub-blocks
    const uint8_t* obb = nullptr;
    size_t obbSize = 0;
    const uint8_t* subBlock[2] = {nullptr, nullptr};
    size_t subBlockSize[2] = {0, 0};
};
static constexpr size_t kObbBytes = 96;
static constexpr size_t kSubBlockBytes = 48;
// The first record whose values are finite, whose three half extents are at least 0.001 and
// whose quaternion has a length; its rotation normalised. False when none qualifies.
bool ReadPartBox(const PartBoxData& data, PartBox* out);

// The box records of part i of a bound collision model: for an oriented part (flag 0x10) its
// first oriented box, copied to *pObb; else sub-blocks 1 and 0 where all their 48 bytes lie
// inside the model's size. False without such a part.
bool PartBoxDataFromModel(const COrv7CollisionModel& model, uint32_t i, PartBoxData* out, COrv7CollisionObb* pObb);

// One skeleton node as the break-up reads it.
struct BreakupNode {
    physics::Matrix4 world;          // node world matrix (rows, translation in row 3)
    physics::Matrix4 bind;           // bind matrix
    physics::Vector3 offset;         // displacement since the reference pose
    physics::Quaternion rotationDelta = physics::Quaternion(0, 0, 0, 1);
    uint16_t partKind = 0;           // attachment point's part kind
    uint8_t pointFlags = 0;          // 0x20 detached, 0x40 / 0x80 roll sides
    bool exists = true;              // an attachment point for this index
    bool detached = false;           // marked detached in the skeleton
};
// One breakable part shape of a part group.
struct BreakupShape {
    int32_t attachIndex = 0;  // matrix index; 0 is the main part
    uint16_t subModel = 0;
    PartBoxData box;
    bool exists = true;
    int32_t detachState = 1;  // schedule entry: 0 never breaks, 1 waiting, 2 due, 3 done
    int32_t effectState = 1;
    float detachTime = 0.0f;
    float effectTime = 0.0f;
};
// A part group of the model: kind 3 holds breakable parts.
struct BreakupGroup {
    int32_t kind = 3;
    std::vector<BreakupShape> shapes;
};
// A hinge anchor of the keep list, in the main part's frame.
struct KeepAnchor {
    int32_t attachIndex;
    physics::Vector3 point;
};

// The break-up's view of a breaking actor (its model, skeleton and flags).
struct BreakupActor {
    uint8_t type = 0;                // selects the tuning record
    uint32_t flags = 0;              // 0x8000 ground object broken, bit 22 sub-models, bit 2 heavy, bit 0
    uint32_t secondFlags = 0;        // bit 0: axis-aligned main box
    uint32_t paramFlags = 0;         // bit 17: part mass, bit 23: second part mass
    float partMass = 0.0f;           // thousandths
    float secondPartMass = 0.0f;     // thousandths
    uint8_t flagByte = 0;            // bit 7: parts take the node's motion
    uint8_t groundFlagByte = 0;      // bit 0: parts ignore the ground
    uint32_t stateWord = 0;          // bit 2: parts may go once asleep; 0x8000 ground object broken
    uint32_t ownerFlags = 0;         // bits 0 and 2: landing of objects other than aircraft
    float boundingRadius = 0.0f;
    int32_t damageModel = 0;         // 1 once the destroyed model shows
    int32_t renderRefreshes = 0;     // matrices refreshed by SyncModels
    std::vector<BreakupNode> nodes;  // by attachment index
    std::vector<BreakupGroup> groups;
    std::vector<KeepAnchor> keep;    // empty: no keep list
    // The sub-model step of a detach: false when the sub-model's collision model cannot be had
    // or is the intact one. Null: always true.
    bool (*splitSubModel)(BreakupActor& actor, const BreakupShape& shape) = nullptr;

    BreakupNode* Node(int32_t i) { return i >= 0 && static_cast<size_t>(i) < nodes.size() ? &nodes[i] : nullptr; }
    const KeepAnchor* FindKeep(int32_t attachIndex) const;
};

// The owner object of a breaking actor (an aircraft, helicopter or ground object).
struct BreakupOwner {
    int32_t id = -1;
    int32_t category = 0;         // 4 aircraft, 5 helicopter, 6 ground object
    uint32_t flags = 0;           // bit 20 set and bit 28 clear: parts stay until removed
    int32_t crashKind = -1;       // -1: no crash component
    uint32_t stateWord = 0;       // 0x400: crashing
    float crashTimeLeft = 0.0f;
    float crashTimeTotal = 0.0f;
    bool playerOrBot = false;
    bool sideDamaged[2] = {false, false};
    physics::Vector3 position;    // blasts of a break-up follow it
    physics::Matrix4 current;     // transforms written by the debris
    physics::Matrix4 next;
    int32_t partBreakSounds = 0;
};

// One detached part.
struct BreakupPart {
    physics::Matrix4 pose;
    physics::Matrix4 localOffset;
    physics::Vector3 anchorPart;
    physics::Vector3 anchorMain;
    physics::Vector3 lastPosition;
    physics::Vector3 driftDirection = physics::Vector3(0, 1, 0);
    float driftScale = 1.0f;
    BreakupActor* actor = nullptr;
    const void* skeleton = nullptr;
    int32_t attachIndex = 0;
    physics::DebrisBox* box = nullptr;
    BreakupNode* node = nullptr;
    int32_t ownerId = -1;
    int32_t mode = 0;  // 0 free, 1 hanging
    float timer = 0.0f;
    float life = 3.4028235e38f;
    float hingeLength = 0.0f;
    BreakupOwner* aircraft = nullptr;
    void* trail = nullptr;
    physics::ForceGenerator* generator = nullptr;

    BreakupPart() = default;
    BreakupPart(const BreakupPart&) = delete;
    BreakupPart& operator=(const BreakupPart&) = delete;
    ~BreakupPart();
};

// The detached parts of one actor; the main part, when present, is first.
struct BreakupEntry {
    BreakupActor* actor = nullptr;
    int32_t ownerId = -1;
    float releaseVelocityScale = 1.0f;
    float releaseLinearDamping = 0.95f;
    float releaseAngularDamping = 0.8f;
    int16_t mainIndex = -1;
    uint8_t autoRemove = 1;
    uint8_t landed = 0;
    std::vector<BreakupPart*> parts;

    BreakupEntry(BreakupActor* a, int32_t id, uint8_t autoRemoveFlag, BreakupPart* part);
    BreakupEntry(const BreakupEntry&) = delete;
    BreakupEntry& operator=(const BreakupEntry&) = delete;
    ~BreakupEntry();
};

// Rotation rows of a matrix as a unit quaternion.
physics::Quaternion QuaternionFromRows(const physics::Matrix4& m);
// a x b for rigid row transforms (a applied first).
physics::Matrix4 MultiplyRigid(const physics::Matrix4& a, const physics::Matrix4& b);
physics::Matrix4 InverseRigid(const physics::Matrix4& m);

}  // namespace breakup
