// The debris manager's break-up: detaching part shapes into debris bodies, the per-actor entries,
// the break calls, main-part sync with the landing rule, hanging parts and pruning.
#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "physics/manager/DebrisManager.h"
#include "physics/debris/BreakupParams.h"
#include "physics/debris/Breakup.h"
#include "physics/debris/DestructionForceGenerators.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/debris/ForceGenerator.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using breakup::BreakupActor;
using breakup::BreakupEntry;
using breakup::BreakupNode;
using breakup::BreakupOwner;
using breakup::BreakupPart;
using breakup::BreakupShape;
using physics::Matrix4;
using physics::Quaternion;
using physics::Vector3;

namespace {

constexpr float kGravity = 9.80665f;
// Cleared while a part hangs and for the main part of categories 4 and 5; UpdateHangingParts sets
// all four bits again on release.
constexpr uint32_t kBoxCollisionBits = 0xF0000u;
// Set on a node by DetachPart and taken back if the detach fails. While it is set, the break calls
// treat the part as gone.
constexpr uint8_t kPointDetached = 0x20;

// A draw of 32767 gives exactly 1.0, so code that turns the result into an index has to allow for
// the top end, as BreakRandomPart does with its clamp.
float RandUnit() { return static_cast<float>(ORV::CrtRand()) / 32767.0f; }
// Steps of 0.001 or less, zero and negative included, count as 1/30 s, so a per-step offset never
// turns into a huge or infinite velocity. A step of 0.02 gives 50.
float InverseStep(float dt) { return dt <= 0.001f ? 30.0f : 1.0f / dt; }
float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// v / |v|, zero for a zero vector.
Vector3 Unit(const Vector3& v) {
    const float l = Length(v);
    return l > 0.0f ? v * (1.0f / l) : Vector3();
}
Matrix4 PoseOf(const Quaternion& q, const Vector3& p) {
    Matrix4 m;
    physics::calculateTransformMatrix(&m, p, q);
    return m;
}

bool IsGroupOfParts(const breakup::BreakupGroup& g) { return g.kind == 3 && !g.shapes.empty(); }

// A shape still on the intact model.
bool IsListed(BreakupActor& actor, const BreakupShape& s) {
    const BreakupNode* n = actor.Node(s.attachIndex);
    return s.exists && n && n->exists && (n->pointFlags & kPointDetached) == 0;
}

}  // namespace

// Linear search by actor pointer. AddPartToEntry looks here before it creates an entry, which
// keeps one entry per actor. Null means nothing has come off that actor yet.
breakup::BreakupEntry* COrv7DebrisManager::FindEntry(const BreakupActor* pActor) const {
    for (BreakupEntry* e : m_entries)
        if (e->actor == pActor) return e;
    return nullptr;
}

// A part is identified by the address of its node array plus its node index. DetachPart asks this
// so that one node never gets two bodies.
bool COrv7DebrisManager::HasPart(const BreakupActor* pActor, const void* pSkeleton, int32_t nAttachIndex) const {
    const BreakupEntry* e = FindEntry(pActor);
    if (!e) return false;
    for (const BreakupPart* p : e->parts)
        if (p->skeleton == pSkeleton && p->attachIndex == nAttachIndex) return true;
    return false;
}

// Searches the entries of all actors, and passes over parts whose body has already been removed,
// so a non-null result is a box the part still holds.
physics::DebrisBox* COrv7DebrisManager::FindPartBox(const void* pSkeleton, int32_t nAttachIndex) const {
    for (const BreakupEntry* e : m_entries)
        for (const BreakupPart* p : e->parts)
            if (p->skeleton == pSkeleton && p->attachIndex == nAttachIndex && p->box) return p->box;
    return nullptr;
}

int32_t COrv7DebrisManager::ListBreakableParts(const BreakupActor* pActor, SBreakablePart* pOut, int32_t n) const {
    if (!pActor || !pOut || n <= 0 || pActor->nodes.empty()) return 0;
    int32_t count = 0;
    for (const breakup::BreakupGroup& g : pActor->groups) {
        if (!IsGroupOfParts(g)) continue;
        for (const BreakupShape& s : g.shapes) {
            // The range test must come before the node lookup, since the index is used directly on
            // the vector. The detached bit is not looked at, so a part that has come off is still
            // listed while its node exists.
            if (s.attachIndex < 0 || static_cast<size_t>(s.attachIndex) >= pActor->nodes.size() ||
                !pActor->nodes[s.attachIndex].exists)
                continue;
            pOut[count++] = {&pActor->nodes, s.attachIndex};
            if (count == n) return count;
        }
    }
    return count;
}

// The owner id and the auto-remove flag are used only when the actor's first part creates the
// entry; later parts join it and leave both as they were.
void COrv7DebrisManager::AddPartToEntry(BreakupActor* pActor, int32_t nOwnerId, uint8_t uAutoRemove,
                                        BreakupPart* pPart) {
    if (BreakupEntry* e = FindEntry(pActor)) {
        e->parts.push_back(pPart);
        if (pPart->attachIndex == 0) {
            // Moves the new main part from the back to the front and keeps the order of the rest:
            // [a, b, main] becomes [main, a, b]. Code that finds mainIndex other than -1 reads the
            // main part with parts.front().
            std::rotate(e->parts.begin(), e->parts.end() - 1, e->parts.end());
            e->mainIndex = 0;
        }
        return;
    }
    m_entries.push_back(new BreakupEntry(pActor, nOwnerId, uAutoRemove, pPart));
}

// The force generator is unregistered first, because that needs the body pointer, and only then
// does the box leave the world. Clearing box makes a second call do nothing and tells the other
// methods that the part has no body.
void COrv7DebrisManager::RemovePartBody(BreakupPart* pPart) {
    if (pPart->box) {
        if (m_pRegistry) m_pRegistry->remove(pPart->box->body, pPart->generator);
        if (m_pWorld) m_pWorld->RemoveBody(pPart->box);
        pPart->box = nullptr;
    }
}

void COrv7DebrisManager::RemoveObject(BreakupActor* pActor) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->actor != pActor) continue;
        BreakupEntry* e = *it;
        // The bodies have to leave the registry and the world while the parts can still be reached
        // through the entry. The loop returns right after the erase, so the invalidated iterator
        // is not used again.
        for (BreakupPart* p : e->parts) RemovePartBody(p);
        m_entries.erase(it);
        delete e;
        return;
    }
}

void COrv7DebrisManager::ClearEntries() {
    for (BreakupEntry* e : m_entries) delete e;
    m_entries.clear();
    m_bBreaking = 0;
}

// Turns one shape into a body and its part record: reads the box, picks mass and damping by owner
// category, places the box in the world, derives velocity and spin, files the part, then applies
// the hanging, category and ground extras. Returns 0 only for an unreadable box, and has then
// already given pBox back to the world.
int32_t COrv7DebrisManager::CreatePartBody(physics::DebrisBox* pBox, BreakupOwner* pAircraft, BreakupActor* pActor,
                                           const BreakupShape& shape, float fDt, const Vector3* pOverride,
                                           int32_t nMode) {
    const BreakupParams& params = GetBreakupParams();
    const uint32_t type = pActor->type;
    BreakupNode* node = pActor->Node(shape.attachIndex);
    const int32_t kind = node ? node->partKind : 0;
    const uint8_t pointFlags = node ? node->pointFlags : 0;
    const int32_t category = pAircraft ? pAircraft->category : 0;
    // Comes out 0 only for an owner with bit 20 set and bit 28 clear; PruneParts leaves such
    // entries alone. Without an owner it is 1.
    const uint8_t autoRemove =
        pAircraft && (pAircraft->flags & (1u << 20)) != 0 && (pAircraft->flags & (1u << 28)) == 0 ? 0 : 1;
    breakup::PartBox pb;
    if (!breakup::ReadPartBox(shape.box, &pb)) {
        m_pWorld->RemoveBody(pBox);
        return 0;
    }
    const bool main = shape.attachIndex == 0;
    // Mass comes from the actor, scaled by 0.001, only when its parameter bit is set; otherwise
    // 1000 is used. A partMass of 12000 gives 12.
    const float m1 = (pActor->paramFlags & (1u << 17)) ? pActor->partMass * 0.001f : 1000.0f;
    const bool second = (pActor->paramFlags & (1u << 23)) != 0;
    const float m2 = second ? pActor->secondPartMass * 0.001f : 1000.0f;
    // These defaults hold for whatever the category branches below leave unset. The inertia value
    // has a floor of 1 even when the mass is smaller.
    float mass = m1, linear = 0.98f, inertia = std::max(m1, 1.0f), velocityScale = 1.0f, gravity = -kGravity,
          angular = 0.95f;
    if (category == 4) {
        if (main) {
            mass = 100.0f;
            linear = params.Float(type, BreakupParams::kMainLinearDamping);
            inertia = 1.0f;
            velocityScale = params.Float(type, BreakupParams::kMainVelocityScale);
            gravity = -params.Float(type, BreakupParams::kLift);
            angular = 0.9f;
        } else {
            // During a break call that set m_bBreaking, every part shares row 3 and the multiplier
            // stays 1. Otherwise the row follows the part kind, and some kinds get a heavier
            // inertia: row[1] of 2 with kind 244 gives 8.
            const float* row = m_bBreaking ? params.GetRow(type, 3) : params.GetRowByPartKind(type, kind);
            float m = 1.0f;
            if (!m_bBreaking) {
                // Kind 259 on an actor with flag 4 changes the mass as well as the multiplier; the
                // two kinds before it change only the multiplier and keep the mass m1.
                if (kind == 276) m = 100.0f;
                else if (kind == 244) m = 4.0f;
                else if (kind == 259 && (pActor->flags & 4u)) m = 25.0f, mass = 25.0f;
            }
            linear = row[0];
            inertia = row[1] * m;
            velocityScale = row[2];
            angular = row[3];
        }
    } else if (!main && second) {
        mass = m2;
        inertia = std::max(m2, 1.0f);
    } else if (!main && category == 6) {
        mass = m1 * 0.5f;
        inertia = 2.0f;
    }
    // Runs after the branches above, so it overrides their mass for category 5. The product of
    // half extents is an eighth of the box volume: half extents 2, 1 and 3 give 6, and small boxes
    // are raised to 1.
    if (category == 5) mass = std::max(1.0f, pb.halfExtents.x * pb.halfExtents.y * pb.halfExtents.z);

    // The box in the world.
    const float inverseStep = InverseStep(fDt);
    Matrix4 local = PoseOf(pb.rotation, pb.centre);
    const Matrix4 nodeWorld = node ? node->world : Matrix4();
    Vector3 half = pb.halfExtents;
    Matrix4 pose = local;
    // Applies the box's pose within the node first and the node's world pose second, which gives
    // the box's pose in the world. A missing node leaves a default matrix as the second factor.
    Matrix4 placed = breakup::MultiplyRigid(local, nodeWorld);
    // In this case the box takes the node's axes instead of its own: the extents come from the
    // rotated corner, the position from the transformed box centre. The pose becomes a default
    // matrix, so no box rotation or offset is taken out in later syncs.
    if (category == 4 && main && (pActor->secondFlags & 1u)) {
        const Vector3 c0 = nodeWorld.transformDirection(physics::rotateByQuaternion(half * -1.0f, pb.rotation));
        const Vector3 c1 = nodeWorld.transformDirection(physics::rotateByQuaternion(half, pb.rotation));
        for (unsigned i = 0; i < 3; ++i) *half.element(i) = std::min(std::fabs(c0[i]), std::fabs(c1[i]));
        const Vector3 centre = nodeWorld.transform(pb.centre);
        placed = nodeWorld;
        placed.row[3] = Vector3(centre.x, centre.y, centre.z, 1.0f);
        pose = Matrix4();
    }
    const bool nodeMotion = (pActor->flagByte & 0x80u) != 0 && node;
    Vector3 velocity;
    // An override from the caller wins over the node's own motion; with neither, the part starts
    // with the default vector.
    if (pOverride) velocity = *pOverride;
    else if (nodeMotion) velocity = node->offset;
    // The chosen vector is a displacement per step, so it is divided by the step time. An offset
    // of 0.5 over 0.02 s with a scale of 1 gives a speed of 25.
    velocity = velocity * (inverseStep * velocityScale);
    // For a small turn, the vector part of a quaternion is half the angle times the axis, hence
    // the factor 2. A component of 0.01 over 0.02 s gives a spin of 1 radian per second.
    const Vector3 spin = nodeMotion ? Vector3(node->rotationDelta.x, node->rotationDelta.y, node->rotationDelta.z) *
                                          (2.0f * inverseStep)
                                    : Vector3();
    pBox->Setup(Vector3(placed.row[3].x, placed.row[3].y, placed.row[3].z), breakup::QuaternionFromRows(placed), half,
                velocity, mass, linear, inertia, angular);
    physics::RigidBody* body = pBox->body;
    body->setRotation(spin);
    body->setAcceleration(0.0f, gravity, 0.0f);

    auto* part = new BreakupPart();
    part->pose = pose;
    // Inverse of the box's pose in the node. Multiplying it by the body's transform cancels the
    // box offset and gives back the node's world pose, which is how SyncMainParts and SyncModels
    // get model poses from bodies.
    part->localOffset = breakup::InverseRigid(pose);
    part->actor = pActor;
    part->skeleton = &pActor->nodes;
    part->attachIndex = shape.attachIndex;
    part->box = pBox;
    part->node = node;
    part->ownerId = pAircraft ? pAircraft->id : -1;
    part->mode = nMode;
    part->aircraft = pAircraft;
    // Only hanging parts get a life: the base plus a random share of the extra. UpdateHangingParts
    // lets the part go once its timer reaches this value.
    if (nMode == 1)
        part->life = RandUnit() * params.Float(type, BreakupParams::kHangLifeExtra) +
                     params.Float(type, BreakupParams::kHangLifeBase);
    // Must come before the hanging branch, which looks the entry up again and uses it without a
    // null test.
    AddPartToEntry(pActor, part->ownerId, autoRemove, part);

    if (nMode == 1) {
        // Hanging: no collision, no gravity, awake until released.
        if (node) part->pose = breakup::MultiplyRigid(part->pose, node->bind);
        pBox->flags &= ~kBoxCollisionBits;
        body->setAcceleration(0.0f, 0.0f, 0.0f);
        body->setCanSleep(0.3f, false);
        Vector3 drift(0.0f, 0.0f, 1.0f);
        // Picks the z direction whose world y component is not negative as long as the pose row is
        // upright; a downward row flips the drift to negative z.
        if (part->pose.row[2].y < 0.0f) drift = Vector3(0.0f, 0.0f, -1.0f);
        part->driftDirection = drift;
        part->driftScale = RandUnit() + 0.5f;
        BreakupEntry* e = FindEntry(pActor);
        // A mainIndex of -1 means the entry has no main part; any other value means the front part
        // is the main one, though its body may already be gone.
        if (e->mainIndex != -1) {
            physics::RigidBody* mainBody = e->parts.front()->box ? e->parts.front()->box->body : nullptr;
            if (mainBody) {
                // Records on the main body which of two part groups is now hanging. The first test
                // wins, so a part that matches both marks only 0x10000.
                if (kind == 237 || (pointFlags & 0x40u)) mainBody->contactFlags |= 0x10000u;
                else if (kind == 238 || (pointFlags & 0x80u)) mainBody->contactFlags |= 0x20000u;
            }
        }
        const float* row = params.GetRowByPartKind(type, kind);
        // Release values are kept on the entry, not on the part, so the last part hung from an
        // actor sets them for all its hanging parts. They come from the part-kind row even while
        // m_bBreaking is set.
        e->releaseVelocityScale = row[2];
        e->releaseLinearDamping = row[0];
        e->releaseAngularDamping = row[3];
    }
    if (category == 4) {
        if (main) {
            // The main body gives up box collision and keeps contact with the ground;
            // SyncMainParts later reads its contact flags to detect the landing.
            pBox->flags = (pBox->flags & ~kBoxCollisionBits) | physics::ExplosionFramework::kHitsGround;
            auto* g = new COrv7AircraftDestructionForceGenerator();
            auto w = [&](int32_t n) { return params.Float(type, n); };
            g->Setup(w(23), w(24), w(20), w(21), w(16), w(17), w(18), w(9), w(8), w(3), w(10), w(11), w(12), w(13),
                     breakup::QuaternionFromRows(part->pose));
            // The part keeps the pointer so that RemovePartBody can name the same body and
            // generator pair when it unregisters them.
            part->generator = g;
            if (m_pRegistry) m_pRegistry->add(body, g);
        }
        // Replaces the angular damping given to Setup above, so for these kinds the value from the
        // parameter row has no effect.
        if (kind >= 280 && kind <= 287) body->setAngularDamping(0.5f);
    }
    if (category == 5 && main) {
        pBox->flags = (pBox->flags & ~kBoxCollisionBits) | physics::ExplosionFramework::kHitsGround |
                      physics::ExplosionFramework::kPushedByBlasts;
        auto* g = new COrv7HeliDestructionForceGenerator();
        g->Setup(body, std::max(params.Float(type, BreakupParams::kHeliDuration), 1.0f));
        part->generator = g;
        if (m_pRegistry) m_pRegistry->add(body, g);
    }
    // Has to stay last: it takes away the ground bit that the category branches above may just
    // have set.
    if (pActor->groundFlagByte & 1u) {
        body->contactFlags |= 4u;
        pBox->flags &= ~physics::ExplosionFramework::kHitsGround;
    }
    return 1;
}

// Every break call ends up here. It rejects parts that are missing, already off or held on by the
// crash kind, then takes a body, marks the node, splits the sub-model and builds the part. It
// returns 1 only when a body was made; on each failure the node marks are undone and the body goes
// back to the world.
int32_t COrv7DebrisManager::DetachPart(BreakupOwner* pAircraft, BreakupActor* pActor, int32_t nGroup, int32_t nShape,
                                       bool bEffects, float fDt, const Vector3* pOverride, int32_t nMode) {
    if (!m_pWorld || !pActor || nGroup < 0 || static_cast<size_t>(nGroup) >= pActor->groups.size()) return 0;
    std::vector<BreakupShape>& shapes = pActor->groups[nGroup].shapes;
    if (nShape < 0 || static_cast<size_t>(nShape) >= shapes.size() || !shapes[nShape].exists) return 0;
    const BreakupShape& shape = shapes[nShape];
    // A hanging part follows the main part, so it is refused until the main part has its own place
    // in the entry.
    if (nMode == 1) {
        const BreakupEntry* e = FindEntry(pActor);
        if (!e || e->mainIndex == -1) return 0;
    }
    BreakupNode* node = pActor->Node(shape.attachIndex);
    if (!node || !node->exists || (node->pointFlags & kPointDetached)) return 0;
    // Declared outside the block because pOverride may point at it until CreatePartBody has run.
    Vector3 kickOverride;
    if (pAircraft && pAircraft->crashKind >= 0) {
        // With crash kinds 1 and 12, parts of kind 276 stay on the model.
        if ((pAircraft->crashKind == 1 || pAircraft->crashKind == 12) && node->partKind == 276) return 0;
        if (pAircraft->crashKind == 15) {
            const Vector3 d = node->offset;
            const Vector3 u = Unit(Vector3(829.0f, 0.0f, 147.0f));
            // Adds a kick of 2.5% of the node's offset length along a fixed direction, so an
            // offset of length 4 gains 0.1. It replaces an override passed by the caller, and a
            // node that did not move gets no kick.
            kickOverride = d + u * (0.025f * Length(d));
            pOverride = &kickOverride;
        }
    }
    if (HasPart(pActor, &pActor->nodes, shape.attachIndex)) return 0;
    breakup::PartBox pb;
    if (!breakup::ReadPartBox(shape.box, &pb)) return 0;  // no debris for it: the part stays on
    physics::DebrisBox* box = m_pWorld->AddBody();
    if (!box) return 0;
    // The marks are set before the split callback runs, so the callback already sees the node as
    // detached. Both failure paths below have to undo both marks.
    node->detached = true;
    node->pointFlags |= kPointDetached;
    if (shape.subModel != 0 && pActor->splitSubModel && !pActor->splitSubModel(*pActor, shape)) {
        m_pWorld->RemoveBody(box);
        node->detached = false;
        node->pointFlags &= static_cast<uint8_t>(~kPointDetached);
        return 0;
    }
    // Only the node marks are undone here, because CreatePartBody has already returned the box to
    // the world; removing it again would be a second removal.
    if (!CreatePartBody(box, pAircraft, pActor, shape, fDt, pOverride, nMode)) {
        node->detached = false;
        node->pointFlags &= static_cast<uint8_t>(~kPointDetached);
        return 0;
    }
    if (bEffects) PlayPartBreakEffects(pAircraft, shape);
    return 1;
}

void COrv7DebrisManager::PlayPartBreakEffects(BreakupOwner* pAircraft, const BreakupShape& shape) {
    if (m_pPartBreakEffects) m_pPartBreakEffects(pAircraft, shape.attachIndex);
}

// Adds one blast at the owner's position, except for a player or bot, or when the total crash time
// is negative.
void COrv7DebrisManager::SpawnBreakBlast(BreakupOwner* pAircraft, const BreakupActor* pActor) {
    if (!m_pWorld || !pAircraft || !pActor || pAircraft->playerOrBot || pAircraft->crashTimeTotal < 0.0f) return;
    const BreakupParams& params = GetBreakupParams();
    const float half = params.breakBlastDuration * 0.5f;
    const float t = pAircraft->crashTimeTotal;
    // Lasts half the set duration, or the whole crash time if that is positive and shorter. With a
    // set duration of 2, crash times of 0.4, 0 and 5 give 0.4, 1 and 1.
    const float duration = t > 0.0f && t <= half ? t : half;
    const float radius = std::max(pActor->boundingRadius * params.breakBlastRadius, 0.01f);
    m_pWorld->AddBlast(&pAircraft->position.x, Vector3(), params.breakBlastStrength, Vector3(), radius, duration, 0u,
                       0.5f);
}

// One roll with a chance of 1 in n decides for the whole call; if it passes, each group of parts
// loses at most one random part. The damage model is switched on even when the roll fails.
void COrv7DebrisManager::BreakRandomPart(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt, int32_t n,
                                         bool bSetBreaking, breakup::KindFilter pFilter) {
    if (!m_pWorld || !pActor) return;
    pActor->damageModel = 1;
    if (pActor->nodes.empty() || pActor->groups.empty()) return;
    if (bSetBreaking) m_bBreaking = 1;
    const float chance = 1.0f / static_cast<float>(n > 0 ? n : 1);
    bool any = false;
    if (chance >= RandUnit()) {
        for (size_t g = 0; g < pActor->groups.size(); ++g) {
            breakup::BreakupGroup& group = pActor->groups[g];
            if (!IsGroupOfParts(group)) continue;
            // Only the first 64 eligible shapes of a group can be picked; the loop bound keeps the
            // array from overflowing.
            int32_t candidates[64];
            int32_t count = 0;
            for (size_t s = 0; s < group.shapes.size() && count < 64; ++s) {
                const BreakupShape& shape = group.shapes[s];
                if (!IsListed(*pActor, shape)) continue;
                if (pFilter && !pFilter(pActor->Node(shape.attachIndex)->partKind)) continue;
                candidates[count++] = static_cast<int32_t>(s);
            }
            if (count == 0) continue;
            // Rounds to the nearest index, so the first and last candidates get half the chance of
            // the others. With 3 candidates, draws below 0.25 pick 0, below 0.75 pick 1, and the
            // rest pick 2.
            const int32_t pick = std::clamp(static_cast<int32_t>(RandUnit() * static_cast<float>(count - 1) + 0.5f), 0,
                                            count - 1);
            // A pick whose detachState is 0 stays on, and no other shape of the group is tried in
            // its place.
            if (group.shapes[candidates[pick]].detachState != 0)
                any |= DetachPart(pAircraft, pActor, static_cast<int32_t>(g), candidates[pick], true, fDt, nullptr, 0) !=
                       0;
        }
    }
    // However many groups lost a part, the call adds a single blast.
    if (any) SpawnBreakBlast(pAircraft, pActor);
    // The flag must not outlive the call, or later parts would take row 3 in CreatePartBody
    // instead of the row for their kind.
    m_bBreaking = 0;
}

// Takes the first part still on the model from each group, so emptying a group of several parts
// takes several calls. With a filter, parts fall free and cause a blast; without one, parts in the
// keep list hang instead and no blast is added.
void COrv7DebrisManager::BreakAllParts(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt, bool bUseFilter,
                                       bool bSetBreaking, int32_t n, breakup::KindFilter pFilter) {
    if (!m_pWorld || !pActor) return;
    pActor->damageModel = 1;
    // With n at 4, about three calls in four stop here. The return comes before m_bBreaking is
    // set, so nothing needs clearing.
    if (RandUnit() > 1.0f / static_cast<float>(n > 0 ? n : 1)) return;
    if (bSetBreaking) m_bBreaking = 1;
    bool filtered = false;
    for (size_t g = 0; g < pActor->groups.size(); ++g) {
        breakup::BreakupGroup& group = pActor->groups[g];
        if (!IsGroupOfParts(group)) continue;
        int32_t first = -1;
        for (size_t s = 0; s < group.shapes.size() && first < 0; ++s)
            if (IsListed(*pActor, group.shapes[s])) first = static_cast<int32_t>(s);
        if (first < 0) continue;
        const BreakupShape& shape = group.shapes[first];
        const int32_t kind = pActor->Node(shape.attachIndex)->partKind;
        if (bUseFilter) {
            // A null filter accepts every kind. If the first listed part is refused, the group is
            // left alone for this call.
            if (!pFilter || pFilter(kind))
                filtered |= DetachPart(pAircraft, pActor, static_cast<int32_t>(g), first, true, fDt, nullptr, 0) != 0;
        } else if (pActor->keep.empty() || !pActor->FindKeep(shape.attachIndex)) {
            DetachPart(pAircraft, pActor, static_cast<int32_t>(g), first, true, fDt, nullptr, 0);
        } else {
            // Mode 1 is refused by DetachPart while the entry has no main part, so the main part
            // has to come off before this can succeed.
            DetachPart(pAircraft, pActor, static_cast<int32_t>(g), first, true, fDt, nullptr, 1);
        }
    }
    if (filtered) SpawnBreakBlast(pAircraft, pActor);
    m_bBreaking = 0;
}

namespace {
int32_t FirstPartGroup(const BreakupActor& actor, int32_t kind) {
    for (size_t g = 0; g < actor.groups.size(); ++g)
        if (actor.groups[g].kind == kind) return static_cast<int32_t>(g);
    return -1;
}
}  // namespace

// Looks only in the first group of kind 3 and detaches parts of one kind until nMax have come off.
// Refused parts do not count towards nMax, so the loop goes on to the next match.
int32_t COrv7DebrisManager::BreakPartsOfKind(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt, int32_t nKind,
                                             bool bSetBreaking, int32_t nMax) {
    if (!m_pWorld || !pActor) return 0;
    if (bSetBreaking) m_bBreaking = 1;
    int32_t count = 0;
    const int32_t g = FirstPartGroup(*pActor, 3);
    if (g >= 0) {
        std::vector<BreakupShape>& shapes = pActor->groups[g].shapes;
        for (size_t s = 0; s < shapes.size() && count < nMax; ++s) {
            const BreakupNode* node = pActor->Node(shapes[s].attachIndex);
            if (!node || node->partKind != nKind) continue;
            // The keep list decides both things: a kept part hangs and plays its break effects,
            // while one outside the list falls free without them.
            const bool hang = pActor->FindKeep(shapes[s].attachIndex) != nullptr;
            count += DetachPart(pAircraft, pActor, g, static_cast<int32_t>(s), hang, fDt, nullptr, hang ? 1 : 0);
        }
    }
    if (count != 0) SpawnBreakBlast(pAircraft, pActor);
    m_bBreaking = 0;
    return count;
}

int32_t COrv7DebrisManager::BreakMainPart(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt) {
    if (!m_pWorld || !pActor) return 0;
    const int32_t g = FirstPartGroup(*pActor, 3);
    if (g < 0) return 0;
    // Takes shape 0 of the first kind 3 group without checking its attach index; CreatePartBody
    // treats it as the main part only if that index is 0.
    return DetachPart(pAircraft, pActor, g, 0, true, fDt, nullptr, 0);
}

void COrv7DebrisManager::BreakGroundObject(BreakupOwner* pObject, BreakupActor* pActor, float fDt, int32_t nFirst,
                                           int32_t nEnd, const Vector3* pOverride) {
    if (!m_pWorld || !pActor || (pActor->flags & 0x8000u)) return;
    // Makes the break happen once per actor. It is set before the group checks, so an actor with
    // nothing to break is marked too, and ApplyLandingRule reads the same bit.
    pActor->flags |= 0x8000u;
    if (pActor->groups.empty()) return;
    const int32_t kind = pActor->groups[0].kind;
    if (kind != 3 && kind != 2) return;
    std::vector<BreakupShape>& shapes = pActor->groups[0].shapes;
    const int32_t size = static_cast<int32_t>(shapes.size());
    // An end of zero or less, or past the last shape, means up to the last shape. With 6 shapes,
    // nFirst 2 and nEnd 0 break shapes 2 to 5.
    const int32_t end = nEnd <= 0 || nEnd > size ? size : nEnd;
    const bool spare = kind == 3 && pObject && pObject->category == 6 && (pActor->flags & 1u);
    for (int32_t s = std::max(nFirst, 0); s < end; ++s) {
        if (spare) {
            const BreakupNode* node = pActor->Node(shapes[s].attachIndex);
            // A part stays on if the filter spares its kind, or on a roll below 0.25, about one in
            // four. The roll never spares attach index 0, though the filter still can.
            if (node && node->exists &&
                (breakup::PartFilterGroundSpared(node->partKind) || !(shapes[s].attachIndex == 0 || RandUnit() >= 0.25f)))
                continue;
        }
        DetachPart(pObject, pActor, 0, s, false, fDt, pOverride, 0);
    }
}

// Walks each shape's two timers by the time elapsed since the crash began. State 1 waits, 2 is due
// in this call and 3 is done; 0 is never advanced.
void COrv7DebrisManager::UpdatePartSchedule(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt,
                                            float fTimeLeft, float fTimeTotal) {
    if (!m_pWorld || !pActor) return;
    pActor->damageModel = 1;
    const float elapsed = fTimeTotal - fTimeLeft;
    for (size_t g = 0; g < pActor->groups.size(); ++g) {
        if (pActor->groups[g].kind != 3) continue;
        std::vector<BreakupShape>& shapes = pActor->groups[g].shapes;
        for (size_t s = 0; s < shapes.size(); ++s) {
            BreakupShape& shape = shapes[s];
            // Testing for 2 before 1 makes state 2 last exactly one call. With a total of 4, 2.5
            // left and an effectTime of 1.5, this call moves 1 to 2 and the next moves it to 3, so
            // the effect plays once.
            if (shape.effectState == 2) shape.effectState = 3;
            else if (shape.effectState == 1 && elapsed >= shape.effectTime) shape.effectState = 2;
            if (shape.detachState == 2) shape.detachState = 3;
            else if (shape.detachState == 1 && elapsed >= shape.detachTime) shape.detachState = 2;
            if (shape.effectState == 2) PlayPartBreakEffects(pAircraft, shape);
            if (shape.detachState == 2) {
                const bool hang = pActor->FindKeep(shape.attachIndex) != nullptr;
                // Effects have their own timer above, so they are turned off here. The attempt is
                // made once: if DetachPart refuses, the state still moves on to 3 in the next
                // call.
                DetachPart(pAircraft, pActor, static_cast<int32_t>(g), static_cast<int32_t>(s), false, fDt, nullptr,
                           hang ? 1 : 0);
            }
        }
    }
}

// Maps the crash kind and stage to one break operation. The result is true only when the main part
// came off in this very call; the other operations return false even if they detached parts.
bool COrv7DebrisManager::RunCrashStep(BreakupOwner* pAircraft, BreakupActor* pActor, float fDt, int32_t nStage,
                                      bool bCrashBit7) {
    if (!pAircraft || !pActor) return false;
    const int32_t n = GetBreakupParams().Int(pActor->type, BreakupParams::kChanceDivisor);
    switch (breakup::CrashKindOp(pAircraft->crashKind, nStage, bCrashBit7)) {
        case breakup::CrashOp::kNothing:
            return false;
        case breakup::CrashOp::kSchedule:
            UpdatePartSchedule(pAircraft, pActor, fDt, pAircraft->crashTimeLeft, pAircraft->crashTimeTotal);
            return false;
        case breakup::CrashOp::kRandomSmall:
            BreakRandomPart(pAircraft, pActor, fDt, n, true, breakup::PartFilterSmallParts);
            return false;
        case breakup::CrashOp::kRandomAllButMain:
            // A divisor of 1 puts the chance at 1, so the tuned divisor n plays no part in this
            // operation.
            BreakRandomPart(pAircraft, pActor, fDt, 1, false, breakup::PartFilterAllButMain);
            return false;
        case breakup::CrashOp::kAllKinds5And6:
            BreakAllParts(pAircraft, pActor, fDt, true, true, n, breakup::PartFilterKinds5And6);
            return false;
        case breakup::CrashOp::kAllSmall:
            BreakAllParts(pAircraft, pActor, fDt, true, true, n, breakup::PartFilterSmallParts);
            return false;
        case breakup::CrashOp::kMainSidesAll: {
            // The main part goes first because kept parts can only hang from an entry that has
            // one. Damaged sides follow with one part each, and then every group gives up its next
            // listed part.
            const bool main = BreakMainPart(pAircraft, pActor, fDt) != 0;
            if (pAircraft->sideDamaged[0]) BreakPartsOfKind(pAircraft, pActor, fDt, 237, false, 1);
            if (pAircraft->sideDamaged[1]) BreakPartsOfKind(pAircraft, pActor, fDt, 238, false, 1);
            BreakAllParts(pAircraft, pActor, fDt, false, false, n, nullptr);
            return main;
        }
    }
    return false;
}

// Shortens the owner's crash time on touchdown, once per entry, and only while the owner's state
// bit 0x400 is set.
void COrv7DebrisManager::ApplyLandingRule(BreakupEntry* e, BreakupOwner* a, uint32_t uWord) {
    if (e->landed || !a || (a->stateWord & 0x400u) == 0) return;
    if (uWord & 2u) {
        e->landed = 1;
        // Bit 2 is tested first and wins when both are set. It caps the time left at 0.1, so 3
        // becomes 0.1 while 0.05 stays.
        a->crashTimeLeft = std::min(a->crashTimeLeft, 0.1f);
    } else if (uWord & 1u) {
        e->landed = 1;
        // Bit 1 ends the crash time at once, except for an actor carrying the 0x8000 mark from
        // BreakGroundObject. The entry counts as landed either way.
        if (!(e->actor && (e->actor->flags & 0x8000u))) a->crashTimeLeft = 0.0f;
    }
}

void COrv7DebrisManager::SyncMainParts() {
    for (BreakupEntry* e : m_entries) {
        for (BreakupPart* p : e->parts) {
            if (p->attachIndex != 0 || !p->aircraft || !p->box) continue;
            if (p->aircraft->category == 4) {
                // The stored offset cancels the box's place in the node, so the owner receives the
                // model's pose and not the box's.
                const Matrix4 pose = breakup::MultiplyRigid(p->localOffset, p->box->body->getTransform());
                p->aircraft->next = pose;
                p->aircraft->next.row[3].pad = 0.0f;
                ApplyLandingRule(e, p->aircraft, p->box->body->contactFlags);
            } else if (p->actor && (p->actor->ownerFlags & 5u)) {
                // For other categories the actor's flags stand in for contact flags. Bit 0 is
                // masked out, so only the capping branch can run: flags of 3 pass as 2 and cap the
                // time, while 4 has no effect.
                ApplyLandingRule(e, p->aircraft, p->actor->ownerFlags & ~1u);
            }
        }
    }
}

void COrv7DebrisManager::SyncModels() {
    for (BreakupEntry* e : m_entries) {
        for (BreakupPart* p : e->parts) {
            if (!p->box) continue;
            const Matrix4 t = p->box->body->getTransform();
            if (p->trail) {
                // Parts with a trail use the body's transform as it is, without taking out the box
                // offset.
                p->pose = t;
                continue;
            }
            p->pose = breakup::MultiplyRigid(p->localOffset, t);
            if (p->attachIndex == 0 && p->aircraft) {
                // Written for owners of every category, whereas SyncMainParts writes the next pose
                // and only for category 4.
                p->aircraft->current = p->pose;
                p->aircraft->current.row[3].pad = 0.0f;
            }
        }
        // Counted once per entry on each call, even when none of its parts has a body left.
        if (e->actor) ++e->actor->renderRefreshes;
        if (m_pActorViews && m_pActorViews->pfnSync && e->actor)
            for (const SActorBreakup* v : m_actorViews)
                if (v->pView == e->actor) m_pActorViews->pfnSync(*e->actor, *e);
    }
}

// Runs in two passes. The first carries each hanging part along with the main part and fixes its
// hinge on the first frame; the second lets it drift, pulls it back to the hinge length, turns it
// towards the hinge and decides whether to release it.
void COrv7DebrisManager::UpdateHangingParts(float fDt) {
    const float inverseStep = m_fInverseStep;
    auto hangs = [](BreakupEntry* e, BreakupPart* p) {
        // The main part must still have its body, since mainPose reads it without a test. A
        // released part has mode 0 and so drops out of both passes.
        return p->mode == 1 && e->mainIndex != -1 && p->box && e->parts.front()->box && p->actor &&
               p->actor->FindKeep(p->attachIndex) != nullptr;
    };
    auto mainPose = [](BreakupEntry* e) {
        const BreakupPart* m = e->parts.front();
        return breakup::MultiplyRigid(m->localOffset, m->box->body->getTransform());
    };
    // Attach: the part follows the main part; its hinge is fixed in its first frame.
    for (BreakupEntry* e : m_entries) {
        for (BreakupPart* p : e->parts) {
            if (!hangs(e, p)) continue;
            const Matrix4 M = mainPose(e);
            // For a hanging part, pose is relative to the main part, so multiplying by the main
            // part's current pose carries it along.
            const Matrix4 placed = breakup::MultiplyRigid(p->pose, M);
            physics::RigidBody* body = p->box->body;
            body->setPosition(placed.row[3].x, placed.row[3].y, placed.row[3].z);
            body->setOrientation(breakup::QuaternionFromRows(placed));
            // Refreshes the body's transform from the new position and orientation; the hinge
            // setup just below reads that transform.
            body->calculateDerivedData();
            if (p->timer == 0.0f) {
                // The hinge point is taken to world space and stored in both the part's and the
                // main part's frame. Its distance from the body's origin becomes the fixed hinge
                // length.
                const Vector3 A = M.transform(p->actor->FindKeep(p->attachIndex)->point);
                p->anchorPart = body->getTransform().transformInverse(A);
                p->hingeLength = Length(p->anchorPart);
                p->anchorMain = M.transformInverse(A);
                p->lastPosition = body->getPosition();
            }
        }
    }
    // Swing and release.
    for (BreakupEntry* e : m_entries) {
        for (BreakupPart* p : e->parts) {
            if (!hangs(e, p)) continue;
            const Matrix4 M = mainPose(e);
            physics::RigidBody* body = p->box->body;
            const Matrix4 T0 = body->getTransform();
            Vector3 P = body->getPosition();
            // Moves the part along its drift direction by an amount that shrinks with mass, since
            // it is scaled by the inverse mass and the step.
            P += Unit(T0.transformDirection(p->driftDirection)) * (p->driftScale * body->getInverseMass() * fDt);
            const Vector3 A = M.transform(p->anchorMain);
            const Vector3 toPart = A - P;
            const float dist = Length(toPart);
            // Puts the part back on the sphere around the hinge. With a hinge length of 2 and a
            // distance of 2.5, the offset is scaled by 0.8.
            if (dist > 0.0f) P = A - toPart * (p->hingeLength / dist);  // a zero distance keeps the position
            body->setPosition(P);
            const Vector3 E = Unit(A - P);
            // Uses the transform from before the drift, so F points to where the old pose held the
            // hinge, while E points to where the hinge is now.
            const Vector3 F = Unit(T0.transform(p->anchorPart) - P);
            const Vector3 axis = Cross(E, F);
            const float s = Length(axis);
            Quaternion turn(0.0f, 0.0f, 0.0f, 1.0f);
            bool turned = false;
            if (s > 0.00001f) {
                // The axis runs from E to F, so the negative angle turns F back onto E. The cap at
                // 1 protects asin from rounding slightly above its range.
                const float angle = -std::asin(std::min(s, 1.0f));
                const Vector3 u = axis * (1.0f / s);
                const float h = std::sin(angle * 0.5f);
                turn = Quaternion(u.x * h, u.y * h, u.z * h, std::cos(angle * 0.5f));
                Quaternion q = turn;
                // The turn is the left factor, so it acts in world axes on top of the present
                // orientation; normalising stops error building up over many frames.
                q *= body->getOrientation();
                q.normalise();
                body->setOrientation(q);
                turned = true;
            }
            const Vector3 hinge = A - M.transform(p->anchorPart);
            const Vector3 rest = A - P;
            const float lh = Length(hinge), lr = Length(rest);
            const float c = lh > 0.0f && lr > 0.0f ? Dot(hinge, rest) / (lh * lr) : 1.0f;
            const physics::RigidBody* mainBody = e->parts.front()->box->body;
            // Lets go when the angle passes about 45.6 degrees (cosine 0.7), when the timer has
            // reached the part's life, or when the main body has contact bit 1. A zero length
            // counts as cosine 1, so it never causes a release by angle.
            if (std::fabs(c) < 0.7f || !(p->life > p->timer) || (mainBody->contactFlags & 1u)) {
                p->mode = 0;
                // Gives back what CreatePartBody withheld from a hanging part: box collision,
                // gravity and the ability to sleep.
                p->box->flags |= kBoxCollisionBits;
                body->setAcceleration(0.0f, -kGravity, 0.0f);
                body->setCanSleep(0.3f, true);
                // Carries the swing into free flight from the distance moved since the last frame.
                // A move of 0.1 with an inverse step of 60 and a scale of 0.5 gives a speed of 3.
                body->setVelocity((P - p->lastPosition) * (e->releaseVelocityScale * inverseStep));
                body->setLinearDamping(e->releaseLinearDamping);
                body->setAngularDamping(e->releaseAngularDamping);
                body->setRotation(turned ? Vector3(turn.x, turn.y, turn.z) * (2.0f * inverseStep) : Vector3());
                if (p->aircraft) ++p->aircraft->partBreakSounds;
            }
            body->calculateDerivedData();
            // Stored relative to the main part again, so the first pass of the next call can
            // rebuild the world pose from wherever the main part is by then.
            p->pose = breakup::MultiplyRigid(body->getTransform(), breakup::InverseRigid(M));
            p->lastPosition = body->getPosition();
        }
    }
}

// Not a plain test: when it returns true the part's body is gone and the part itself deleted, so
// the caller must drop the pointer.
bool COrv7DebrisManager::IsPartFinished(BreakupPart* p) {
    bool finished = !p->box;
    if (!finished) {
        const physics::RigidBody* b = p->box->body;
        // Finished means fallen below -4000, or asleep with either the actor's state bit 4 set or
        // an awakeTime above 10. Hanging parts cannot sleep, so only the height can finish them.
        finished = b->getPosition().y < -4000.0f ||
                   (b->canSleep && !b->getAwake() &&
                    ((p->actor && (p->actor->stateWord & 4u)) || b->awakeTime > 10.0f));
    }
    if (!finished) return false;
    RemovePartBody(p);
    delete p;
    return true;
}

void COrv7DebrisManager::PruneParts() {
    for (size_t i = 0; i < m_entries.size();) {
        BreakupEntry* e = m_entries[i];
        if (!e->autoRemove) {
            ++i;
            continue;
        }
        // The main part is kept while the entry has other parts, because hanging parts need it.
        // [main, a, b] can shrink to [main], and only a later call then tests the main part
        // itself.
        const size_t first = e->parts.size() >= 2 && e->mainIndex == 0 ? 1 : 0;
        auto keep = std::remove_if(e->parts.begin() + static_cast<std::ptrdiff_t>(first), e->parts.end(),
                                   [this](BreakupPart* p) { return IsPartFinished(p); });
        e->parts.erase(keep, e->parts.end());
        if (e->parts.empty()) {
            // The index is not advanced after an erase, because the next entry has moved into this
            // slot.
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            delete e;
            continue;
        }
        // Once the front part is no longer attach index 0, the entry has no main part, and
        // DetachPart refuses to hang anything from it.
        if (e->mainIndex == 0 && e->parts.front()->attachIndex != 0) e->mainIndex = -1;
        ++i;
    }
}
