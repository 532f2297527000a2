/*
 * Exercises the break-up of models into rigid debris, from the parameter table and part filters up
 * to whole wrecks that fall, land and sleep. The fixture builds small actors whose shapes point at
 * raw box records, then a debris manager detaches parts, which gives each one a body in its world
 * and a place in the actor's entry. Update or StepBodies moves the bodies and applies landing and
 * tear-off rules; SyncModels or PostUpdate refreshes the models. Parameters, random seed and
 * effect logs are process-wide, so the fixture resets them before each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/Random.h"
#include "physics/manager/DebrisManager.h"
#include "physics/debris/BlastSphere.h"
#include "physics/debris/Breakup.h"
#include "physics/debris/BreakupParams.h"
#include "physics/debris/DestructionForceGenerators.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using breakup::BreakupActor;
using breakup::BreakupOwner;
using breakup::CrashOp;
using physics::ExplosionFramework;
using physics::Vector3;

namespace {

struct LandingEffect {
    int32_t number;
    Vector3 point;
};
// A global because the sinks are plain function pointers with no context argument. Entries stay in
// call order, which the wreck case relies on to find a part's first landing.
std::vector<LandingEffect> g_effects;
void CountEffect(int32_t n, const Vector3& p) { g_effects.push_back({n, p}); }
// Reports a hit on the plane y = 0 with its normal up, wherever it is asked.
int32_t FlatGround(const zylib::Vector4&, zylib::Vector4* plane) {
    *plane = zylib::Vector4{0, 1, 0, 0};
    return 1;
}
// Returns 0 for no hit and leaves the plane unwritten, so bodies fall freely until a case installs
// ground.
int32_t NoGround(const zylib::Vector4&, zylib::Vector4*) { return 0; }
int32_t Land(float, float) { return 0; }
std::vector<int32_t> g_partEffects;
void RecordPartEffect(BreakupOwner*, int32_t nAttach) { g_partEffects.push_back(nAttach); }

// Copying the bytes works at any alignment, so a record can be filled at arbitrary offsets.
void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }

// A 48-byte sub-block: centre, half extents at 16, quaternion at 32.
struct SubBlock {
    // Zero filling matters: the constructor writes just w of the quaternion, so x, y and z stay 0
    // and a w of 1 is no rotation.
    uint8_t bytes[breakup::kSubBlockBytes] = {};
    SubBlock(Vector3 centre, Vector3 half, float qw = 1.0f) {
        for (int i = 0; i < 3; ++i) PutFloat(bytes + 4 * i, centre[i]);
        for (int i = 0; i < 3; ++i) PutFloat(bytes + 16 + 4 * i, half[i]);
        // 44 is the quaternion's start at 32 plus 12 for w. Passing 2 gives an unnormalised
        // rotation and 0 gives one that cannot be normalised.
        PutFloat(bytes + 44, qw);
    }
};

// Owns the manager and the box records. Actors live on the stack of each case, and the manager
// finds entries by the actor's address and parts by the address of its nodes, so an actor must not
// move while it has parts.
struct Breakup : ::testing::Test {
    COrv7DebrisManager m;
    std::vector<SubBlock*> blocks;
    void SetUp() override {
        // A fixed seed makes the random picks and chances the same on each run.
        ORV::CrtSeed(1);
        // The table is shared by the whole process and several cases overwrite words in it, so it
        // must return to its defaults first.
        GetBreakupParams().SetDefaults();
        g_effects.clear();
        g_partEffects.clear();
        m.CreateWorld();
        m.GetWorld()->setGroundPlaneSource(&NoGround);
        m.GetWorld()->setSurfaceSource(&Land);
        m.GetWorld()->setImpactEffectSink(&CountEffect);
        m.SetPartBreakEffectSink(&RecordPartEffect);
    }
    void TearDown() override {
        m.DestroyWorld();
        // Shapes hold raw pointers to these bytes, so the records are freed after the world is
        // gone.
        for (SubBlock* b : blocks) delete b;
    }
    // An actor with one part group of the given part kinds; node i at (0, y, 2i), shape i on node i.
    void Build(BreakupActor& a, const std::vector<uint16_t>& kinds, float y = 50.0f, Vector3 half = Vector3(1, 0.5f, 2)) {
        // The groups are replaced but the nodes are appended, so call this on a fresh actor. On a
        // second call shape i would still attach to node i of the first build.
        a.groups.assign(1, {});
        for (size_t i = 0; i < kinds.size(); ++i) {
            breakup::BreakupNode n;
            n.world.row[3] = Vector3(0.0f, y, 2.0f * i, 1.0f);
            n.bind.row[3] = Vector3(0.0f, 0.0f, 2.0f * i, 1.0f);  // node place in the main part's frame
            n.partKind = kinds[i];
            a.nodes.push_back(n);
            // Allocated one by one so that the byte addresses stay fixed while the vector grows;
            // records stored by value would move and leave the shapes dangling.
            auto* b = new SubBlock(Vector3(0, 0, 0), half);
            blocks.push_back(b);
            breakup::BreakupShape s;
            // Shape, node and attach index are the same number here, which is why the cases can
            // use one index for all three. Index 0 is the main part.
            s.attachIndex = static_cast<int32_t>(i);
            s.box.subBlock[0] = b->bytes;
            s.box.subBlockSize[0] = sizeof b->bytes;
            a.groups[0].shapes.push_back(s);
        }
    }
    size_t Bodies() const { return m.GetWorld()->getBodyCount(); }
};

// Stands for a model that refuses to split, to drive the undo path of a detach.
bool FailSplit(BreakupActor&, const breakup::BreakupShape&) { return false; }

}  // namespace

TEST(BreakupParamsTable, DefaultsOfTheWordsRead) {
    BreakupParams p;
    const struct {
        int32_t word;
        float value;
    } golden[] = {{2, 0},   {3, 2},    {8, 50},   {9, 10},   {10, 90},   {11, 5},  {12, 90},  {13, 5},
                  {14, 0.9f}, {15, 1}, {16, 0},   {17, 30},  {18, 5},    {20, 30}, {21, 5},   {23, 9.8f},
                  {24, 5},  {28, 1},   {29, 1},   {30, 1},   {31, 0.95f}, {35, 0.95f}, {39, 0.95f}, {43, 0.95f},
                  {44, 1},  {45, 0},   {5, 2},    {7, 2},    {19, 0.7f}, {22, 0.7f}, {25, 1},  {26, 10},
                  {27, 0},  {47, 0},   {62, 0}};
    for (uint32_t type = 0; type < 7; ++type)
        for (const auto& g : golden) EXPECT_FLOAT_EQ(p.Float(type, g.word), g.value) << type << " " << g.word;
    EXPECT_EQ(p.Int(3, BreakupParams::kChanceDivisor), 1);
    EXPECT_FLOAT_EQ(p.breakBlastStrength, 50.0f);
    EXPECT_FLOAT_EQ(p.breakBlastRadius, 1.0f);
    EXPECT_FLOAT_EQ(p.breakBlastDuration, 1.0f);
}

TEST(BreakupParamsTable, RecordsAndRows) {
    BreakupParams p;
    // Two full records plus 10 stray bytes: the loader must report 2 and ignore the tail.
    std::vector<uint8_t> bytes(BreakupParams::kRecordBytes * 2 + 10, 0);
    const float lin = 0.5f;
    // Word 32 is row 1's linear damping (28 + 4 x 1); multiplying by 4 turns words into bytes.
    std::memcpy(&bytes[BreakupParams::kRecordBytes + 32 * 4], &lin, 4);  // record 1, row 1 linear damping
    const int32_t n = 4;
    // This word is an integer, not a float, so it is stored from an int32_t and read back through
    // Int.
    std::memcpy(&bytes[BreakupParams::kRecordBytes + 46 * 4], &n, 4);
    EXPECT_EQ(p.LoadRecords(bytes.data(), bytes.size()), 2);
    // A loaded record replaces all of the old one, zeros included. Defaults survive just in
    // records past the loaded count.
    EXPECT_FLOAT_EQ(p.Float(0, 14), 0.0f);            // record 0 read as zeros
    EXPECT_FLOAT_EQ(p.Float(2, 14), 0.9f);            // record 2 keeps its default
    EXPECT_FLOAT_EQ(p.GetRowByPartKind(1, 238)[0], 0.5f);
    EXPECT_EQ(p.Int(1, BreakupParams::kChanceDivisor), 4);
    p.SetInt(0, BreakupParams::kChanceDivisor, 9);
    EXPECT_EQ(p.Int(7, BreakupParams::kChanceDivisor), 9);  // a type above 6 uses record 0
    EXPECT_EQ(p.Int(255, BreakupParams::kChanceDivisor), 9);
    // One byte short of a record loads nothing.
    EXPECT_EQ(p.LoadRecords(bytes.data(), BreakupParams::kRecordBytes - 1), 0);
    const struct {
        int32_t kind, row;
    } rows[] = {{237, 1}, {238, 1}, {244, 1}, {243, 2}, {245, 2}, {246, 2}, {276, 0}, {0, 0}, {239, 0}};
    for (const auto& r : rows) EXPECT_EQ(BreakupParams::RowOfPartKind(r.kind), r.row) << r.kind;
}

TEST(BreakupFilters, KindTable) {
    const struct {
        int32_t kind;
        bool small, fiveSix, allButMain, spared;
    } golden[] = {
        {3, 1, 0, 1, 1},   {4, 1, 0, 1, 1},   {5, 1, 1, 1, 1},   {6, 1, 1, 1, 1},   {7, 0, 0, 1, 0},
        {10, 1, 0, 1, 1},  {11, 1, 0, 1, 1},  {239, 1, 0, 1, 1}, {240, 1, 0, 1, 1}, {244, 0, 0, 0, 0},
        {245, 0, 0, 1, 1}, {246, 0, 0, 1, 1}, {276, 0, 0, 0, 1}, {306, 0, 0, 0, 0}, {0, 0, 0, 1, 0},
    };
    for (const auto& g : golden) {
        EXPECT_EQ(breakup::PartFilterSmallParts(g.kind), g.small) << g.kind;
        EXPECT_EQ(breakup::PartFilterKinds5And6(g.kind), g.fiveSix) << g.kind;
        EXPECT_EQ(breakup::PartFilterAllButMain(g.kind), g.allButMain) << g.kind;
        EXPECT_EQ(breakup::PartFilterGroundSpared(g.kind), g.spared) << g.kind;
    }
}

TEST(BreakupCrashKinds, DispatchTable) {
    using O = CrashOp;
    const struct {
        int32_t kind, stage;
        // Whether bit7 matters depends on the kind. At stage 1, kind 0 does nothing without it and
        // breaks a random small part with it, while kind 1 acts without it. Kinds 3 and 7 also
        // show that the stage alone does not decide.
        bool bit7;
        CrashOp op;
    } golden[] = {
        {-1, 0, false, O::kNothing},       {-1, 1, false, O::kRandomSmall},     {-1, 6, false, O::kSchedule},
        {0, 1, false, O::kNothing},        {0, 1, true, O::kRandomSmall},       {0, 6, true, O::kSchedule},
        {10, 2, true, O::kRandomSmall},    {12, 3, true, O::kRandomSmall},      {13, 6, false, O::kSchedule},
        {15, 1, true, O::kRandomSmall},    {40, 1, true, O::kRandomSmall},      {1, 0, true, O::kNothing},
        {1, 1, false, O::kAllKinds5And6},  {1, 4, false, O::kAllKinds5And6},    {1, 5, false, O::kRandomAllButMain},
        {1, 6, false, O::kSchedule},       {3, 0, true, O::kNothing},           {3, 1, false, O::kMainSidesAll},
        {3, 6, false, O::kMainSidesAll},   {7, 6, true, O::kNothing},           {11, 2, true, O::kNothing},
        {14, 0, true, O::kNothing},        {14, 1, false, O::kSchedule},        {14, 6, false, O::kSchedule},
        {2, 1, false, O::kNothing},        {2, 1, true, O::kAllSmall},          {4, 6, false, O::kSchedule},
        {5, 3, true, O::kAllSmall},        {6, 2, true, O::kAllSmall},          {8, 1, true, O::kAllSmall},
        {9, 1, true, O::kAllSmall},
    };
    for (const auto& g : golden)
        EXPECT_EQ(breakup::CrashKindOp(g.kind, g.stage, g.bit7), g.op) << g.kind << " " << g.stage << " " << g.bit7;
}

TEST(BreakupPartBox, RecordForms) {
    breakup::PartBox out;
    SubBlock good(Vector3(1, 2, 3), Vector3(0.5f, 0.5f, 0.5f), 2.0f);
    // One half extent of 0.0009 is just under the 0.001 limit, so the whole box is refused
    // although the other two are fine.
    SubBlock tiny(Vector3(0, 0, 0), Vector3(0.5f, 0.0009f, 0.5f));
    breakup::PartBoxData d;
    d.subBlock[1] = tiny.bytes;
    d.subBlockSize[1] = sizeof tiny.bytes;
    // Sub-block 0 is still null and sub-block 1 is too small, so neither candidate can supply a
    // box.
    EXPECT_FALSE(breakup::ReadPartBox(d, &out));
    d.subBlock[0] = good.bytes;
    d.subBlockSize[0] = sizeof good.bytes;
    ASSERT_TRUE(breakup::ReadPartBox(d, &out));  // sub-block 0 after a too small sub-block 1
    EXPECT_FLOAT_EQ(out.centre.z, 3.0f);
    EXPECT_FLOAT_EQ(out.rotation.w, 1.0f);  // normalised
    // The bytes are all present, but the stated size decides: one byte short and the record is not
    // read. The tiny sub-block 1 is still set, so there is no fallback.
    d.subBlockSize[0] = breakup::kSubBlockBytes - 1;
    EXPECT_FALSE(breakup::ReadPartBox(d, &out));
    // A NaN must be caught here, before it can reach a body and spread through its motion.
    SubBlock nan(Vector3(std::nanf(""), 0, 0), Vector3(1, 1, 1));
    d.subBlock[0] = nan.bytes;
    d.subBlockSize[0] = sizeof nan.bytes;
    EXPECT_FALSE(breakup::ReadPartBox(d, &out));
    // A quaternion of length zero has no direction to normalise, so the record is refused.
    SubBlock noTurn(Vector3(0, 0, 0), Vector3(1, 1, 1), 0.0f);
    d.subBlock[0] = noTurn.bytes;
    EXPECT_FALSE(breakup::ReadPartBox(d, &out));
    // The oriented form: half extents at 64, quaternion at 80.
    uint8_t obb[breakup::kObbBytes] = {};
    PutFloat(obb + 4, 7.0f);
    // Half extents come out as 0.25, 0.5 and 0.75; the check on z reads the last.
    for (int i = 0; i < 3; ++i) PutFloat(obb + 64 + 4 * i, 0.25f * (i + 1));
    // 92 is the quaternion's start at 80 plus 12 for w.
    PutFloat(obb + 92, 1.0f);
    breakup::PartBoxData o;
    o.oriented = true;
    o.obb = obb;
    o.obbSize = sizeof obb;
    ASSERT_TRUE(breakup::ReadPartBox(o, &out));
    EXPECT_FLOAT_EQ(out.centre.y, 7.0f);
    EXPECT_FLOAT_EQ(out.halfExtents.z, 0.75f);
}

TEST_F(Breakup, PhysicsValuesByCase) {
    BreakupParams& p = GetBreakupParams();
    // Each word gets a value of its own, so an expected number in the table tells which word it
    // came from: 0.61 can come from row 0 alone and 0.81 from row 1.
    p.SetFloat(0, BreakupParams::kMainLinearDamping, 0.7f);
    p.SetFloat(0, 28, 0.61f);  // row 0 linear damping
    p.SetFloat(0, 31, 0.62f);  // row 0 angular damping
    p.SetFloat(0, 32, 0.81f);  // row 1
    p.SetFloat(0, 35, 0.82f);
    const struct {
        int32_t category;
        int32_t attach;  // 0 main
        uint16_t kind;
        uint32_t paramFlags;
        float mass, linear, angular, gravity;
    } golden[] = {
        {4, 0, 0, 0, 100.0f, 0.7f, 0.9f, -9.8f},
        {4, 1, 0, 1u << 17, 2.0f, 0.61f, 0.62f, -9.80665f},
        {4, 1, 238, 1u << 17, 2.0f, 0.81f, 0.82f, -9.80665f},
        {6, 0, 0, 1u << 17, 2.0f, 0.98f, 0.95f, -9.80665f},
        {6, 1, 0, (1u << 17) | (1u << 23), 3.0f, 0.98f, 0.95f, -9.80665f},
        {6, 1, 0, 1u << 17, 1.0f, 0.98f, 0.95f, -9.80665f},
        {2, 1, 0, 0, 1000.0f, 0.98f, 0.95f, -9.80665f},
        {5, 1, 0, 1u << 17, 1.0f, 0.98f, 0.95f, -9.80665f},  // max(1, 1 x 0.5 x 2)
    };
    int32_t i = 0;
    for (const auto& g : golden) {
        BreakupActor a;
        Build(a, {0, g.kind});
        a.nodes[g.attach].partKind = g.kind;
        a.paramFlags = g.paramFlags;
        // Part masses come out divided by 1000, so 2000 gives 2 and 3000 gives 3. Bit 17 turns on
        // the first mass. For a part other than the main one in category 6, bit 23 selects the
        // second mass; with bit 17 alone the mass follows the box size, which is 1 here.
        a.partMass = 2000.0f;
        a.secondPartMass = 3000.0f;
        BreakupOwner o;
        o.category = g.category;
        ASSERT_EQ(m.DetachPart(&o, &a, 0, g.attach, false, 1.0f / 30.0f, nullptr, 0), 1) << i;
        const physics::DebrisBox* box = m.FindPartBox(&a.nodes, g.attach);
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->body->getMass(), g.mass) << i;
        EXPECT_FLOAT_EQ(box->body->getLinearDamping(), g.linear) << i;
        EXPECT_FLOAT_EQ(box->body->getAngularDamping(), g.angular) << i;
        EXPECT_FLOAT_EQ(box->body->getAcceleration().y, g.gravity) << i;
        // The entry must go before the actor does: the next pass may build its actor at the same
        // address, and would then be taken for this one.
        m.RemoveObject(&a);
        EXPECT_EQ(Bodies(), 0u);
        ++i;
    }
}

TEST_F(Breakup, AircraftMainPartTakesTheGenerator) {
    BreakupActor a;
    Build(a, {0, 282});
    BreakupOwner o;
    o.category = 4;
    // Part 1 is detached before the main part on purpose, to show that the main part still moves
    // to the front of the list.
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 0), 1);
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    const breakup::BreakupEntry* e = m.FindEntry(&a);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->parts.size(), 2u);
    EXPECT_EQ(e->mainIndex, 0);
    EXPECT_EQ(e->parts[0]->attachIndex, 0);  // the main part is put first
    EXPECT_NE(dynamic_cast<COrv7AircraftDestructionForceGenerator*>(e->parts[0]->generator), nullptr);
    // The mask covers the four collision bits of the box. With the generator attached, the main
    // part keeps the ground bit alone, while a part torn from its hinge gets all four.
    EXPECT_EQ(e->parts[0]->box->flags & 0xF0000u, ExplosionFramework::kHitsGround);
    EXPECT_FLOAT_EQ(e->parts[1]->box->body->getAngularDamping(), 0.5f);  // kinds 280..287
    // The registry holds the main part's generator and nothing for part 1. Removing the object
    // must also take this pair out, or the registry would keep pointers to a freed body.
    EXPECT_EQ(m.GetForceRegistry()->size(), 1u);
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 1));
    EXPECT_FALSE(m.HasPart(&a, &a.nodes, 2));
    EXPECT_FALSE(m.IsBreaking());
    m.RemoveObject(&a);
    EXPECT_EQ(m.GetForceRegistry()->size(), 0u);
    EXPECT_EQ(m.GetEntries().size(), 0u);
}

TEST_F(Breakup, NeverDetachedTwice) {
    BreakupActor a;
    Build(a, {0, 5});
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 1, false, 0.0f, nullptr, 0), 1);
    EXPECT_NE(a.nodes[1].pointFlags & 0x20, 0);
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 1, false, 0.0f, nullptr, 0), 0);
    // Two separate guards stop a second detach, the node's 0x20 flag and the entry's part list.
    // Clearing the flag leaves the list to refuse the call.
    a.nodes[1].pointFlags = 0;  // still in the entry
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 1, false, 0.0f, nullptr, 0), 0);
    EXPECT_EQ(Bodies(), 1u);
}

TEST_F(Breakup, FailedDetachLeavesTheModelWhole) {
    BreakupActor a;
    Build(a, {0, 5, 6});
    // A sub-model number on the shape makes the detach call splitSubModel, which fails here. The
    // node has been marked by then, so the mark has to be taken back.
    a.groups[0].shapes[1].subModel = 3;
    a.splitSubModel = &FailSplit;
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 1, true, 0.0f, nullptr, 0), 0);
    EXPECT_FALSE(a.nodes[1].detached);  // the mark is undone
    EXPECT_EQ(a.nodes[1].pointFlags & 0x20, 0);
    EXPECT_EQ(Bodies(), 0u);
    // A box under 0.001 makes no part and marks nothing.
    SubBlock tiny(Vector3(0, 0, 0), Vector3(0.0005f, 1, 1));
    a.groups[0].shapes[2].box.subBlock[0] = tiny.bytes;
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 2, true, 0.0f, nullptr, 0), 0);
    EXPECT_FALSE(a.nodes[2].detached);
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_TRUE(g_partEffects.empty());
    // A full world: no part, no mark.
    while (m.GetWorld()->AddBody()) {
    }
    // Shape 0 has a good box and no sub-model, so the refusal comes from the world having no free
    // body.
    EXPECT_EQ(m.DetachPart(nullptr, &a, 0, 0, true, 0.0f, nullptr, 0), 0);
    EXPECT_FALSE(a.nodes[0].detached);
}

TEST_F(Breakup, RandomPartChanceAndPick) {
    BreakupActor a;
    Build(a, {0, 7, 5});  // only shape 2 passes the small-parts filter
    // Kind 7 fails the small-parts filter and kind 5 passes, which leaves one candidate and makes
    // the random pick certain.
    m.BreakRandomPart(nullptr, &a, 0.0f, 1, true, breakup::PartFilterSmallParts);
    EXPECT_EQ(a.damageModel, 1);
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 2));  // n = 1 acts, the lone candidate is picked
    EXPECT_EQ(g_partEffects, std::vector<int32_t>{2});
    EXPECT_FALSE(m.IsBreaking());
    // No candidate left: nothing happens.
    m.BreakRandomPart(nullptr, &a, 0.0f, 1, true, breakup::PartFilterSmallParts);
    EXPECT_EQ(Bodies(), 1u);
    // n <= 0 acts as 1.
    BreakupActor b;
    Build(b, {0, 4});
    m.BreakRandomPart(nullptr, &b, 0.0f, 0, false, breakup::PartFilterSmallParts);
    EXPECT_TRUE(m.HasPart(&b, &b.nodes, 1));
}

TEST_F(Breakup, RandomPartWithNFourActsAboutAQuarter) {
    int32_t acted = 0;
    for (int32_t i = 0; i < 400; ++i) {
        BreakupActor a;
        Build(a, {0, 5});
        m.BreakRandomPart(nullptr, &a, 0.0f, 4, false, breakup::PartFilterSmallParts);
        acted += m.HasPart(&a, &a.nodes, 1) ? 1 : 0;
        m.RemoveObject(&a);
    }
    // With a chance of one in four, 400 tries give 100 on average with a spread of about 9, so the
    // limits of 60 and 140 lie more than four spreads away.
    EXPECT_GT(acted, 60);
    EXPECT_LT(acted, 140);
}

TEST_F(Breakup, BreakingFlagUsesRowThree) {
    BreakupParams& p = GetBreakupParams();
    // Word 40 is row 3's linear damping, 28 + 4 x 3. The breaking flag must choose this row over
    // the one given by the part kind.
    p.SetFloat(0, 40, 0.33f);
    BreakupActor a;
    Build(a, {0, 5});
    BreakupOwner o;
    o.category = 4;
    m.BreakRandomPart(&o, &a, 0.0f, 1, true, breakup::PartFilterSmallParts);
    const physics::DebrisBox* box = m.FindPartBox(&a.nodes, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->body->getLinearDamping(), 0.33f);
    // The blast that follows a break-up: half the duration, the strength, the bounding radius.
    ASSERT_EQ(m.GetWorld()->getBlastCount(), 1u);
    EXPECT_FLOAT_EQ(m.GetWorld()->getBlast(0)->radius, 0.01f);
}

TEST_F(Breakup, CrashKindOneKeepsItsTrailPart) {
    for (int32_t kind : {1, 12}) {
        BreakupActor a;
        Build(a, {0, 276, 5});
        BreakupOwner o;
        o.category = 4;
        o.crashKind = kind;
        // Node 1 has to survive each route tried here: a direct detach, a random pick, a break of
        // all parts and three crash steps at stage 5.
        EXPECT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 0), 0);
        m.BreakRandomPart(&o, &a, 0.0f, 1, false, breakup::PartFilterAllButMain);
        m.BreakAllParts(&o, &a, 0.0f, false, false, 1, nullptr);
        for (int32_t i = 0; i < 3; ++i) m.RunCrashStep(&o, &a, 0.0f, 5, true);
        EXPECT_FALSE(m.HasPart(&a, &a.nodes, 1)) << kind;
        EXPECT_FALSE(a.nodes[1].detached);
        m.RemoveObject(&a);
    }
}

TEST_F(Breakup, GroundObjectBreaksOnce) {
    BreakupActor a;
    Build(a, {0, 5, 6});
    BreakupOwner o;
    o.category = 6;
    m.BreakGroundObject(&o, &a, 0.0f, 0, 2, nullptr);
    EXPECT_EQ(m.FindEntry(&a)->parts.size(), 2u);  // shapes 0 and 1 of the range
    // A range of 0, 0 takes all shapes, so this call would add the third part if the actor's
    // 0x8000 flag did not mark it as already broken.
    m.BreakGroundObject(&o, &a, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(m.FindEntry(&a)->parts.size(), 2u);
    EXPECT_NE(a.flags & 0x8000u, 0u);
}

TEST_F(Breakup, PartsOfKindAndMainPart) {
    BreakupActor a;
    Build(a, {0, 237, 237, 238});
    BreakupOwner o;
    o.category = 4;
    o.crashKind = 3;
    // With crash kind 3 at stage 1 the step takes the main part and the parts of damaged sides.
    // Side 1 is left undamaged, and the kind 238 part at node 3 stays on.
    o.sideDamaged[0] = true;
    EXPECT_TRUE(m.RunCrashStep(&o, &a, 0.0f, 1, false));
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 0));
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 1));  // at most one of kind 237
    EXPECT_FALSE(m.HasPart(&a, &a.nodes, 3));
    // BreakAllParts without the filter took the first listed shape too.
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 2));
}

TEST_F(Breakup, ListBreakableParts) {
    BreakupActor a;
    Build(a, {0, 5, 6});
    // A node that no longer exists is skipped rather than listed, so the second result is node 2,
    // not node 1.
    a.nodes[1].exists = false;
    COrv7DebrisManager::SBreakablePart out[4];
    ASSERT_EQ(m.ListBreakableParts(&a, out, 4), 2);
    EXPECT_EQ(out[1].nAttachIndex, 2);
    EXPECT_EQ(out[0].pSkeleton, &a.nodes);
    // The last argument is the room in the output array and caps the count.
    EXPECT_EQ(m.ListBreakableParts(&a, out, 1), 1);
}

TEST_F(Breakup, PartBelowTheFloorGoesThatFrame) {
    BreakupActor a;
    Build(a, {0, 5}, -3999.0f);
    ASSERT_EQ(m.DetachPart(nullptr, &a, 0, 1, false, 0.0f, nullptr, 0), 1);
    // The world's duration is set apart from the argument of Update, and bodies move by the
    // duration. At 1/30 a part falls about 0.01, so from -3999 it stays above the floor at -4000
    // and survives this frame.
    m.GetWorld()->duration = 1.0f / 30.0f;
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(m.GetEntries().size(), 1u);
    m.FindPartBox(&a.nodes, 1)->body->setPosition(0.0f, -4000.5f, 0.0f);
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(m.GetEntries().size(), 0u);  // its last part: the entry goes too
    EXPECT_EQ(Bodies(), 0u);
}

TEST_F(Breakup, EntryWithoutAutoRemoveKeepsItsParts) {
    BreakupActor a;
    Build(a, {0, 5}, -5000.0f);
    BreakupOwner o;
    o.category = 6;
    // This owner flag turns automatic removal off: the part starts at -5000, well below the floor,
    // and must still be there after an update.
    o.flags = 1u << 20;
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 0), 1);
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(m.GetEntries().size(), 1u);
    m.RemoveObject(&a);
    EXPECT_EQ(m.GetEntries().size(), 0u);
    EXPECT_EQ(Bodies(), 0u);
}

TEST_F(Breakup, LandingRuleAppliesOnce) {
    BreakupActor a;
    Build(a, {0});
    BreakupOwner o;
    o.category = 4;
    o.stateWord = 0x400;
    o.crashTimeLeft = 3.0f;
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    physics::RigidBody* body = m.FindPartBox(&a.nodes, 0)->body;
    // A duration of 0 keeps the body still, so the contact flags written by hand are what decides
    // the landing.
    m.GetWorld()->duration = 0.0f;
    m.Update(0.0f);
    EXPECT_FLOAT_EQ(o.crashTimeLeft, 3.0f);
    body->contactFlags = ExplosionFramework::kOnGround;
    m.Update(0.0f);
    EXPECT_FLOAT_EQ(o.crashTimeLeft, 0.0f);
    // The countdown is raised again so that a second rule would show. Water would cut it to 0.1,
    // but the landed field already holds the ground result and blocks it.
    o.crashTimeLeft = 2.0f;
    body->contactFlags = ExplosionFramework::kOnWater;
    m.Update(0.0f);
    EXPECT_FLOAT_EQ(o.crashTimeLeft, 2.0f);  // the ground result stays
    EXPECT_EQ(m.FindEntry(&a)->landed, 1);
    // The main part's pose goes to the aircraft's next transform.
    EXPECT_FLOAT_EQ(o.next.row[3].y, 50.0f);
}

TEST_F(Breakup, WaterLandingShortensTheCountdown) {
    BreakupActor a;
    Build(a, {0});
    BreakupOwner o;
    o.category = 4;
    o.stateWord = 0x400;
    o.crashTimeLeft = 3.0f;
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    m.FindPartBox(&a.nodes, 0)->body->contactFlags = ExplosionFramework::kOnWater;
    m.GetWorld()->duration = 0.0f;
    m.Update(0.0f);
    // Water leaves 0.1 on the countdown, where ground sets it to 0.
    EXPECT_FLOAT_EQ(o.crashTimeLeft, 0.1f);
}

TEST_F(Breakup, HangingPartTearsOffWhenTheMainBodyLands) {
    BreakupActor a;
    Build(a, {0, 5});
    // The keep list names the node and its hinge point; a part listed there can hang when the last
    // detach argument is 1.
    a.keep.push_back({1, Vector3(0, 0, 1)});
    BreakupOwner o;
    o.category = 6;
    // A hanging part needs the main part's body to hang from, so the order of these calls matters:
    // main part first.
    EXPECT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 1), 0);  // no main part yet
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 1), 1);
    breakup::BreakupPart* hang = m.FindEntry(&a)->parts[1];
    EXPECT_EQ(hang->mode, 1);
    EXPECT_FLOAT_EQ(hang->life, 1.0f);
    // No collision bits while it hangs, since it overlaps the body it is attached to.
    EXPECT_EQ(hang->box->flags & 0xF0000u, 0u);
    m.GetWorld()->duration = 1.0f / 30.0f;
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(hang->mode, 1);
    EXPECT_GT(hang->hingeLength, 0.0f);
    // The bit is added rather than assigned so that other contact flags on the main body survive.
    m.FindPartBox(&a.nodes, 0)->body->contactFlags |= ExplosionFramework::kOnGround;
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(hang->mode, 0);
    EXPECT_EQ(hang->box->flags & 0xF0000u, 0xF0000u);
    EXPECT_FLOAT_EQ(hang->box->body->getAcceleration().y, -9.80665f);
}

TEST_F(Breakup, HangingPartTearsOffAtItsLife) {
    BreakupActor a;
    Build(a, {0, 237, 238});
    a.keep.push_back({1, Vector3(0, 0, 1)});
    a.keep.push_back({2, Vector3(0, 0, 3)});
    GetBreakupParams().SetFloat(0, 35, 0.4f);  // row 1 angular damping
    BreakupOwner o;
    o.category = 6;
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.0f, nullptr, 1), 1);
    // Kinds 237 and 238 both read row 1, so changing the word between the two detaches gives them
    // different values. The entry has one release value, and the later 0.45 is applied to both
    // parts when they tear off.
    GetBreakupParams().SetFloat(0, 35, 0.45f);
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 2, false, 0.0f, nullptr, 1), 1);
    const breakup::BreakupEntry* e = m.FindEntry(&a);
    EXPECT_FLOAT_EQ(e->releaseAngularDamping, 0.45f);  // the later one decides
    EXPECT_NE(e->parts[0]->box->body->contactFlags & 0x10000u, 0u);  // kind 237: first side
    EXPECT_NE(e->parts[0]->box->body->contactFlags & 0x20000u, 0u);  // kind 238: second side
    m.GetWorld()->duration = 1.0f / 30.0f;
    m.GetWorld()->setGroundPlaneSource(&NoGround);
    int32_t frames = 0;
    // A life of 1 at 1/30 per frame ends after about 30 frames; the bound of 32 leaves room for
    // rounding. The cap of 100 ends the loop if a part never tears off.
    while ((e->parts[1]->mode == 1 || e->parts[2]->mode == 1) && frames < 100) {
        m.Update(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_LE(frames, 32);
    EXPECT_FLOAT_EQ(e->parts[1]->box->body->getAngularDamping(), 0.45f);
    EXPECT_FLOAT_EQ(e->parts[2]->box->body->getAngularDamping(), 0.45f);
}

TEST_F(Breakup, WreckBreaksIntoPartsThatLandAndSleep) {
    m.GetWorld()->setGroundPlaneSource(&FlatGround);
    BreakupActor a;
    Build(a, {0, 5, 6, 10}, 3.0f, Vector3(0.5f, 0.5f, 0.5f));
    // Spacing of 3 in x keeps boxes of width 1 apart and lets a landing point within 1 of 3i be
    // matched to part i.
    for (size_t i = 0; i < a.nodes.size(); ++i) a.nodes[i].world.row[3].x = 3.0f * i;
    BreakupOwner o;
    o.category = 6;
    o.flags = 1u << 20;  // parts stay
    m.BreakGroundObject(&o, &a, 1.0f / 30.0f, 0, 0, nullptr);
    const breakup::BreakupEntry* e = m.FindEntry(&a);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->parts.size(), 4u);
    m.GetWorld()->duration = 1.0f / 30.0f;
    // 600 frames are 20 seconds. Each centre falls from 3 to 0.5, so the first impact is at about
    // sqrt(2 x 9.8 x 2.5) = 7, and the rest of the time lets the boxes settle.
    for (int32_t i = 0; i < 600; ++i) m.Update(1.0f / 30.0f);
    // Each part lands with the effect of its speed (about 7 m/s); bounces may touch again.
    for (int32_t i = 0; i < 4; ++i) {
        int32_t first = -1;
        for (const LandingEffect& f : g_effects)
            if (first < 0 && std::fabs(f.point.x - 3.0f * i) < 1.0f) first = f.number;
        EXPECT_EQ(first, 66) << i;
    }
    for (const breakup::BreakupPart* p : e->parts) {
        // A settled box rests with its centre one half extent, 0.5, above the plane.
        EXPECT_NEAR(p->box->body->getPosition().y, 0.5f, 0.05f);
        EXPECT_FALSE(p->box->body->getAwake());
    }
    m.SyncModels();
    // One refresh after 600 updates shows that Update leaves the render model alone and SyncModels
    // refreshes it.
    EXPECT_EQ(a.renderRefreshes, 1);
    EXPECT_NEAR(e->parts[2]->pose.row[3].x, 6.0f, 0.1f);
}

namespace {
int32_t g_mapCalls = 0;
// Stands for the map: it gets one record of eight floats per body and the reference point, and
// adds its static boxes straight to the world.
void OneMapObstacle(ExplosionFramework& world, const float (*records)[8], int32_t count, const zylib::Vector4& centre) {
    ++g_mapCalls;
    EXPECT_EQ(count, 1);
    // The part's centre is at 50 and its half height is 0.5, so the lowest y is 49.5.
    EXPECT_FLOAT_EQ(records[0][1], 49.5f);  // box minimum y
    EXPECT_FLOAT_EQ(centre.x, 7.0f);
    physics::DebrisBox* b = world.AddStaticBox();
    b->Setup(Vector3(0, -1, 0), physics::Quaternion(), Vector3(5, 1, 5), Vector3(), 1.0f, 0.99f, 1.0f, 0.95f);
}
}  // namespace

TEST_F(Breakup, MapObstaclesFollowTheBodyRecords) {
    g_mapCalls = 0;
    BreakupActor a;
    Build(a, {0});
    ASSERT_EQ(m.DetachPart(nullptr, &a, 0, 0, false, 0.0f, nullptr, 0), 1);
    m.m_vReference = zylib::Vector4{7, 0, 0, 1};
    m.SetObstacle(0, 1, 0, 0, 0, 0, 2, 2, 2);
    m.SetMapObstacleSource(&OneMapObstacle);
    m.Update(0.0f);
    EXPECT_EQ(g_mapCalls, 1);
    EXPECT_EQ(m.GetWorld()->getStaticBoxCount(), 2u);  // the slot's box, then the map object's
    m.Update(0.0f);
    // Static boxes are rebuilt on each update. If the old ones stayed, the count would grow past
    // 2.
    EXPECT_EQ(m.GetWorld()->getStaticBoxCount(), 2u);
}

TEST_F(Breakup, ScheduleDetachesWhenItsTimeHasPassed) {
    BreakupActor a;
    Build(a, {0, 5, 6});
    a.keep.push_back({2, Vector3(0, 0, 3)});
    a.groups[0].shapes[0].detachTime = 0.0f;
    a.groups[0].shapes[1].detachTime = 1.0f;
    a.groups[0].shapes[1].effectTime = 0.5f;
    a.groups[0].shapes[2].detachTime = 1.0f;
    a.groups[0].shapes[2].effectState = 0;
    BreakupOwner o;
    o.category = 6;
    // The last two arguments are the time left and the total, so elapsed is their difference: 2.0
    // - 2.0 = 0 here, then 0.6, 1.5 and 1.6. Shape 0 has a detachTime of 0 and goes at once.
    m.UpdatePartSchedule(&o, &a, 0.0f, 2.0f, 2.0f);  // elapsed 0
    EXPECT_EQ(a.damageModel, 1);
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 0));
    EXPECT_FALSE(m.HasPart(&a, &a.nodes, 1));
    m.UpdatePartSchedule(&o, &a, 0.0f, 1.4f, 2.0f);  // elapsed 0.6: the effects of shape 1 only
    EXPECT_FALSE(m.HasPart(&a, &a.nodes, 1));
    EXPECT_EQ(std::count(g_partEffects.begin(), g_partEffects.end(), 1), 1);
    m.UpdatePartSchedule(&o, &a, 0.0f, 0.5f, 2.0f);
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 1));
    EXPECT_TRUE(m.HasPart(&a, &a.nodes, 2));
    EXPECT_EQ(m.FindEntry(&a)->parts.back()->mode, 1);  // in the keep list: it hangs
    // The state is 2 on the call that detaches and moves to 3 on the next one.
    EXPECT_EQ(a.groups[0].shapes[1].detachState, 2);
    m.UpdatePartSchedule(&o, &a, 0.0f, 0.4f, 2.0f);
    EXPECT_EQ(a.groups[0].shapes[1].detachState, 3);
    // The effect played at elapsed 0.6, ahead of the detach at 1.5, and must not play a second
    // time.
    EXPECT_EQ(std::count(g_partEffects.begin(), g_partEffects.end(), 1), 1);
}

TEST_F(Breakup, BreakBlastDuration) {
    BreakupActor a;
    a.boundingRadius = 6.0f;
    GetBreakupParams().breakBlastRadius = 2.0f;
    const struct {
        float total;
        bool playerOrBot;
        int32_t blasts;
        // A total between 0 and 0.5 is used as it is, and a longer one is capped at 0.5, half of
        // the default duration of 1. A total of 0 also gives 0.5, while a negative one or a player
        // or bot owner gets no blast.
        float duration;
    } cases[] = {{0.3f, false, 1, 0.3f}, {0.0f, false, 1, 0.5f}, {4.0f, false, 1, 0.5f},
                 {-1.0f, false, 0, 0.0f}, {0.3f, true, 0, 0.0f}};
    for (const auto& c : cases) {
        m.GetWorld()->ClearBlasts();
        BreakupOwner o;
        o.crashTimeTotal = c.total;
        o.playerOrBot = c.playerOrBot;
        m.SpawnBreakBlast(&o, &a);
        ASSERT_EQ(m.GetWorld()->getBlastCount(), static_cast<uint32_t>(c.blasts)) << c.total;
        if (!c.blasts) continue;
        const physics::BlastSphere* b = m.GetWorld()->getBlast(0);
        EXPECT_FLOAT_EQ(b->duration, c.duration) << c.total;
        // The actor's bounding radius times the parameter: 6 x 2 = 12.
        EXPECT_FLOAT_EQ(b->radius, 12.0f);
        EXPECT_FLOAT_EQ(b->peakStrength, 50.0f);
    }
}

TEST_F(Breakup, CrashKindFifteenKicksThePart) {
    BreakupActor a;
    Build(a, {0, 5});
    a.nodes[1].offset = Vector3(0, 0, 1);
    BreakupOwner o;
    o.category = 6;
    o.crashKind = 15;
    ASSERT_EQ(m.DetachPart(&o, &a, 0, 1, false, 0.1f, nullptr, 0), 1);
    const Vector3 v = m.FindPartBox(&a.nodes, 1)->body->getVelocity();
    // The kick is 10 times the sum of the node's offset and a horizontal push of length 0.025
    // along (829, 147). That push is about 0.0246 in x and 0.0044 in z, so v is near 0.246 in x
    // and 10.044 in z.
    const float u = 0.025f / std::sqrt(829.0f * 829.0f + 147.0f * 147.0f);
    EXPECT_NEAR(v.x, 10.0f * 829.0f * u, 1e-4f);
    EXPECT_NEAR(v.z, 10.0f * (1.0f + 147.0f * u), 1e-4f);
}

#include "../collision/CollisionFixtures.h"

TEST(BreakupPartBox, FromACollisionModel) {
    coltest::ModelBuilder mb("COLF", 0, 2, 2);
    const uint32_t p0 = mb.AddBoxPart(0, {1, 2, 3}, {0.5f, 1.0f, 1.5f},
                                      COrv7CollisionPart::kOriented | COrv7CollisionPart::kHasObb);
    // The oriented box starts 64 bytes into the part, its quaternion 80 bytes further, and w is
    // the fourth float.
    mb.PutF(p0 + 64 + 80 + 12, 1.0f);  // the oriented box's quaternion w
    const uint32_t p1 = mb.AddBoxPart(1, {4, 5, 6}, {2, 2, 2}, 0);
    // Sub-block offsets count from the end of the 32-byte part record, so 0 places the block
    // directly behind it.
    mb.Put32(p1 + 4, 0);               // sub-block 1 right after the part record
    mb.PutF(p1 + 32 + 32 + 12, 1.0f);  // its quaternion w
    std::vector<uint8_t>& bytes = mb.Finish();
    COrv7CollisionModel* model = COrv7CollisionModel::Bind(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(model, nullptr);
    COrv7CollisionObb obb;
    breakup::PartBoxData d;
    breakup::PartBox box;
    ASSERT_TRUE(breakup::PartBoxDataFromModel(*model, 0, &d, &obb));
    EXPECT_TRUE(d.oriented);
    ASSERT_TRUE(breakup::ReadPartBox(d, &box));
    EXPECT_FLOAT_EQ(box.centre.z, 3.0f);
    EXPECT_FLOAT_EQ(box.halfExtents.y, 1.0f);
    ASSERT_TRUE(breakup::PartBoxDataFromModel(*model, 1, &d, &obb));
    EXPECT_FALSE(d.oriented);
    ASSERT_TRUE(breakup::ReadPartBox(d, &box));
    EXPECT_FLOAT_EQ(box.centre.x, 4.0f);
    EXPECT_FLOAT_EQ(box.halfExtents.z, 2.0f);
    // The model has two parts, so index 2 is out of range.
    EXPECT_FALSE(breakup::PartBoxDataFromModel(*model, 2, &d, &obb));
    // A box at the model's end: its sub-block would run past it.
    mb.Put32(p1 + 0, static_cast<uint32_t>(bytes.size() - 32 - p1));
    model = COrv7CollisionModel::Bind(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(model, nullptr);
    // The call still succeeds because sub-block 1 is usable; the one that runs past the end is
    // handed back as null.
    ASSERT_TRUE(breakup::PartBoxDataFromModel(*model, 1, &d, &obb));
    EXPECT_EQ(d.subBlock[0], nullptr);
    EXPECT_NE(d.subBlock[1], nullptr);
}

// The crash pass's step runs the world for the frame time it wrote; the actor manager's post
// step writes the poses back; a restart empties the world but keeps its blasts.
TEST_F(Breakup, CrashPassStepPostStepAndRestart) {
    BreakupActor a;
    Build(a, {0, 5});
    ASSERT_EQ(m.DetachPart(nullptr, &a, 0, 1, false, 0.0f, nullptr, 0), 1);
    const breakup::BreakupEntry* e = m.FindEntry(&a);
    ASSERT_NE(e, nullptr);
    const breakup::BreakupPart* p = e->parts.front();
    m.m_fWorldStep = 0.0f;
    // The argument drives the timers and m_fWorldStep drives the motion. With a world step of 0
    // the part's timer gains 1/30 while its body stays at 50.
    m.StepBodies(1.0f / 30.0f);  // a zero world step: records and timers, no motion
    EXPECT_FLOAT_EQ(m.GetWorld()->duration, 0.0f);
    EXPECT_FLOAT_EQ(p->box->body->getPosition().y, 50.0f);
    EXPECT_EQ(m.GetBodyRecordCount(), 1);
    EXPECT_FLOAT_EQ(p->timer, 1.0f / 30.0f);
    m.m_fWorldStep = 1.0f / 30.0f;
    m.StepBodies(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(m.GetWorld()->duration, 1.0f / 30.0f);
    const float y = p->box->body->getPosition().y;
    EXPECT_LT(y, 50.0f);
    // StepBodies moves the body but does not refresh the model; that waits for PostUpdate.
    EXPECT_EQ(a.renderRefreshes, 0);
    m.PostUpdate();
    EXPECT_EQ(a.renderRefreshes, 1);
    // The pose is the local offset first and then the body's transform. Swapping the two would
    // place the node wrongly once the body has turned.
    EXPECT_FLOAT_EQ(p->pose.row[3].y, breakup::MultiplyRigid(p->localOffset, p->box->body->getTransform()).row[3].y);
    EXPECT_LT(p->pose.row[3].y, 50.0f);
    ASSERT_NE(m.SpawnBlast(nullptr, nullptr, nullptr, 50.0f, 2.0f, 0.5f, 0, 1.0f), nullptr);
    m.SetObstacle(0, 1, 0, 0, 0, 0, 2, 2, 2);
    m.Update(1.0f / 30.0f);
    m.Reset();
    EXPECT_TRUE(m.GetEntries().empty());
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_EQ(m.GetWorld()->getStaticBoxCount(), 0u);
    EXPECT_EQ(m.GetWorld()->getBlastCount(), 1u);
    // Slot 0 is still in use after the reset, so the first free one is 1. The reset removed just
    // the box made from it, and the next update makes that box again.
    EXPECT_EQ(m.FindFreeObstacle(), 1);  // slots persist until destroyed
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(m.GetWorld()->getStaticBoxCount(), 1u);
    m.Release();
    EXPECT_EQ(m.GetWorld(), nullptr);
    // Release also empties the slots, so slot 0 is free again. The manager has no world until
    // Setup creates one.
    EXPECT_EQ(m.FindFreeObstacle(), 0);
    m.Setup();
    ASSERT_NE(m.GetWorld(), nullptr);
    EXPECT_EQ(m.GetWorld()->modeValue, 1);
}
