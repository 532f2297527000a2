// Break-up over outside bytes: tuning records from the mission's resource and a part shape's box
// records from a collision model, into the part body set-up and the debris steps.
//   byte 0: actor type, byte 1: owner category, byte 2: mode and flag bits, byte 3: part kind,
//   bytes 4..5: length L of the tuning records that follow, then L bytes of records, then the
//   box records: 96 bytes for the oriented box, the rest split over sub-blocks 1 and 0.
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics/manager/DebrisManager.h"
#include "physics/debris/Breakup.h"
#include "physics/debris/BreakupParams.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

namespace {
volatile uint32_t g_uSink = 0;

void TouchBytes(const void* p, size_t n) {
    uint32_t u = 0;
    for (size_t i = 0; i < n; ++i) u += static_cast<const uint8_t*>(p)[i];
    g_uSink = g_uSink + u;
}
// Ground for the debris world: the plane y = 0 with its normal up, reported as found at every
// position.
int32_t FlatGround(const zylib::Vector4&, zylib::Vector4* plane) {
    *plane = zylib::Vector4{0, 1, 0, 0};
    return 1;
}
int32_t Land(float, float) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint8_t type = data[0], category = data[1], bits = data[2], kind = data[3];
    // Little-endian length: bytes 0x10, 0x01 ask for 272 bytes of records. The next lines cut it
    // to what the input still holds, so a length that is too large is not an error.
    const size_t want = static_cast<size_t>(data[4]) | static_cast<size_t>(data[5]) << 8;
    const uint8_t* rest = data + 6;
    size_t left = size - 6;
    const size_t paramBytes = want < left ? want : left;
    // Exact-size copies, so a read past a record shows.
    std::vector<uint8_t> records(rest, rest + paramBytes);
    rest += paramBytes;
    left -= paramBytes;

    // The parameters are shared and outlive this call. Restoring the defaults first keeps one
    // input's records from affecting the next, so a crash can be reproduced from its input alone.
    BreakupParams& params = GetBreakupParams();
    params.SetDefaults();
    params.LoadRecords(records.empty() ? nullptr : records.data(), records.size());
    for (uint32_t r = 0; r < BreakupParams::kRecords; ++r)
        for (int32_t w = 0; w < BreakupParams::kWords; ++w) {
            const uint32_t u = params.Raw(r, w);
            TouchBytes(&u, sizeof u);
        }

    // Takes the oriented box first, then halves the rest. With 301 bytes left and a 96-byte box,
    // 205 remain: sub-block 1 gets 102 and sub-block 0 gets 103. Short inputs leave some or all of
    // these empty.
    const size_t obbBytes = left < breakup::kObbBytes ? left : breakup::kObbBytes;
    std::vector<uint8_t> obb(rest, rest + obbBytes);
    rest += obbBytes;
    left -= obbBytes;
    const size_t sub1Bytes = left / 2;
    std::vector<uint8_t> sub1(rest, rest + sub1Bytes);
    std::vector<uint8_t> sub0(rest + sub1Bytes, rest + left);

    breakup::BreakupActor actor;
    actor.type = type;
    // The bits of byte 2 are independent switches: 0 groundFlagByte, 1 oriented box, 2 last
    // argument of the second DetachPart, 3 flag of BreakRandomPart, 4 flags, 5 secondFlags, 6
    // paramFlags, 7 flagByte. Keep the positions stable, or saved inputs change their meaning.
    actor.flags = (bits & 0x10) ? 4u : 0u;
    actor.secondFlags = (bits >> 5) & 1u;
    actor.paramFlags = (bits & 0x40) ? (1u << 17) | (1u << 23) : 0u;
    actor.partMass = 1500.0f;
    actor.secondPartMass = 500.0f;
    actor.flagByte = (bits & 0x80) ? 0x80 : 0;
    actor.groundFlagByte = bits & 1u;
    actor.nodes.resize(2);
    actor.nodes[0].world.row[3] = physics::Vector3(0.0f, 20.0f, 0.0f, 1.0f);
    actor.nodes[1].world.row[3] = physics::Vector3(1.0f, 20.0f, 0.0f, 1.0f);
    // Stretches one byte over a wider range: 199 stays 199, 200 becomes 236 and 255 becomes 291.
    // Kinds 200 to 235 are never produced.
    actor.nodes[1].partKind = static_cast<uint16_t>(kind < 200 ? kind : 36u + kind);  // reaches 236..291
    actor.nodes[0].offset = physics::Vector3(0.1f, 0.0f, 0.0f);
    actor.keep.push_back({1, physics::Vector3(0.5f, 0.0f, 0.0f)});
    breakup::BreakupShape shape;
    shape.box.oriented = (bits & 2) != 0;
    // The box holds raw pointers into obb, sub1 and sub0, so those vectors must not be resized or
    // destroyed while a shape is in use. An empty vector is passed as null with size 0.
    shape.box.obb = obb.empty() ? nullptr : obb.data();
    shape.box.obbSize = obb.size();
    shape.box.subBlock[1] = sub1.empty() ? nullptr : sub1.data();
    shape.box.subBlockSize[1] = sub1.size();
    shape.box.subBlock[0] = sub0.empty() ? nullptr : sub0.data();
    shape.box.subBlockSize[0] = sub0.size();
    actor.groups.assign(1, {});
    // The group gets two copies of the shape over the same box bytes. The first keeps the default
    // attachIndex; the change to 1 affects only the second.
    actor.groups[0].shapes.push_back(shape);
    shape.attachIndex = 1;
    actor.groups[0].shapes.push_back(shape);

    breakup::PartBox box;
    // Reads the box directly as well, so the parser is exercised whatever the break-up steps do
    // with the shapes. The result is touched only on success.
    if (breakup::ReadPartBox(shape.box, &box)) TouchBytes(&box, sizeof box);

    breakup::BreakupOwner owner;
    owner.category = category % 8;
    owner.stateWord = 0x400;
    owner.crashTimeTotal = 2.0f;
    owner.crashTimeLeft = 2.0f;
    COrv7DebrisManager manager;
    // The world has to exist before GetWorld is used, and both callbacks are set before a part is
    // detached into it.
    manager.CreateWorld();
    manager.GetWorld()->setGroundPlaneSource(&FlatGround);
    manager.GetWorld()->setSurfaceSource(&Land);
    manager.DetachPart(&owner, &actor, 0, 0, true, 1.0f / 30.0f, nullptr, 0);
    manager.DetachPart(&owner, &actor, 0, 1, true, 1.0f / 30.0f, nullptr, (bits & 4) ? 1 : 0);
    // The divisor is looked up by the raw actor type, which can be any byte value, after the
    // input's records were loaded.
    manager.BreakRandomPart(&owner, &actor, 1.0f / 30.0f, params.Int(type, BreakupParams::kChanceDivisor),
                            (bits & 8) != 0, nullptr);
    manager.SpawnBreakBlast(&owner, &actor);
    manager.GetWorld()->duration = 1.0f / 30.0f;
    // Eight steps of 1/30 s simulate about 0.27 s, less than the owner's 2 s crash time.
    for (int i = 0; i < 8; ++i) manager.Update(1.0f / 30.0f);
    manager.SyncModels();
    // Poses are read after the steps and before the clean-up below, while the entries and their
    // parts still exist.
    for (const breakup::BreakupEntry* e : manager.GetEntries())
        for (const breakup::BreakupPart* p : e->parts) TouchBytes(&p->pose, sizeof p->pose);
    // The actor is removed and the world destroyed while the actor, the owner and the box buffers
    // are still alive.
    manager.RemoveObject(&actor);
    manager.DestroyWorld();
    return 0;
}
