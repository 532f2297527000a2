/*
 * Loads flight path groups from a descriptor stream and a separate key block, then checks lookups
 * by name, hash and phase, the courses formed from groups, and the handling of damaged input. Test
 * missions collect keys and group descriptions, serialise them and hand both to the database.
 * Later tests tie paths and courses to units and objects through global managers, which must be
 * set up before the lookups and taken down before their local objects go away.
 */
#include "game/flight/path/FlightPathDataBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PathData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace {

using pathtest::AppendKeys;
using pathtest::Descriptor;
using pathtest::GroupSpec;
using pathtest::Hash;
using pathtest::PathSpec;
using pathtest::Straight;

// Collects the input of one load. The database uses the key block in place when it is aligned, so
// a mission must outlive the database it fills and must not gain keys while that database is in
// use.
struct Mission {
  std::vector<SFlightPathKey> keys;
  std::vector<GroupSpec> groups;
  PathSpec Path(const std::string& name, std::vector<SFlightPathKey> k, int32_t kind = 0, uint32_t mask = 0xFFFF) {
    PathSpec p;
    p.name = name;
    p.kind = kind;
    p.phaseMask = mask;
    p.keyCount = static_cast<int32_t>(k.size());
    // Keys of all paths share one block, and a path records where its own begin. An offset stays
    // right when the vector reallocates, as a pointer would not.
    p.keyOffset = AppendKeys(&keys, k);
    return p;
  }
  void Load(COrv7FlightPathDataBase& db, int32_t version = 4) {
    // The stream is kept in the mission, so it stays valid as long as the keys do.
    bytes = Descriptor(groups, version);
    db.Load(bytes.data(), static_cast<uint32_t>(bytes.size()), keys.data(),
            static_cast<uint32_t>(keys.size() * sizeof(SFlightPathKey)));
  }
  std::vector<uint8_t> bytes;
};

// The common input: two plain paths with different phase masks, and a group that forms a course
// because its first path is of kind 1.
Mission TwoGroups() {
  Mission m;
  GroupSpec a{"patrol", 0, {}};
  // Mask 0x1 allows phase 0, and 0x6 on the next path allows phases 1 and 2.
  a.paths.push_back(m.Path("p1", Straight(3, 10.0f), 0, 0x1));
  a.paths.push_back(m.Path("p2", Straight(2, 10.0f, 50.0f), 0, 0x6));
  GroupSpec b{"strike", 0, {}};
  b.paths.push_back(m.Path("leg1", Straight(2, 100.0f), 1));
  b.paths.push_back(m.Path("leg2", Straight(2, 100.0f, 300.0f), 0));
  m.groups = {a, b};
  return m;
}

TEST(FlightPathDataBase, LoadsGroupsPathsAndAnAsmCourse) {
  Mission m = TwoGroups();
  COrv7FlightPathDataBase db;
  m.Load(db);
  ASSERT_EQ(db.GetGroupCount(), 2);
  // The same address shows that aligned keys are not copied.
  EXPECT_EQ(db.GetKeyData(), m.keys.data());
  COrv7FlightPath* p = db.FindPathByName("patrol", 6, "p2", 2);
  ASSERT_NE(p, nullptr);
  // With an id of 0 in the description, the group is known by the hash of its name.
  EXPECT_EQ(p->GetGroupId(), Hash("patrol"));
  EXPECT_EQ(p->GetKeyCount(), 2);
  EXPECT_EQ(p->GetKey(0)->vPosition.z, 50.0f);
  EXPECT_EQ(p->m_fTubeWidth, 200.0f);
  EXPECT_EQ(p->m_fSize2, 30.0f);
  EXPECT_EQ(p->m_nDfmBlendLevel, 2);
  EXPECT_EQ(p->m_nFurther, 7);
  EXPECT_EQ(p->m_nGroundClearance, 30);
  zylib::Vector4 c;
  p->GetCentre(&c);
  // The keys run from z 50 to z 60, so the centre is at 55.
  EXPECT_EQ(c.z, 55.0f);
  EXPECT_EQ(db.FindPath(Hash("patrol"), Hash("p1")), db.GetGroup(0)->GetPath(0));
  // The later path of another kind still belongs to the course.
  ASSERT_EQ(db.GetAsmPathCount(), 1);
  COrv7AsmPath* a = db.FindAsmPath(Hash("strike"));
  ASSERT_EQ(a, db.GetAsmPath(0));
  EXPECT_EQ(a->GetLegCount(), 2);
  EXPECT_EQ(std::string(a->GetGroupName()), "strike");
  // Loading also builds the tube rings of a course's legs.
  EXPECT_GT(a->GetLeg(0)->GetTubeRingCount(), 0);
  COrv7AsmPath* found = nullptr;
  int32_t pos = 7;
  EXPECT_TRUE(db.FindAsmStart(&found, &pos, Hash("strike"), Hash("leg1")));
  EXPECT_EQ(found, a);
  EXPECT_EQ(pos, 0);
  // The second leg belongs to the course but does not start it. A failed search overwrites both
  // outputs with null and -1, so no earlier result is left behind.
  EXPECT_FALSE(db.FindAsmStart(&found, &pos, Hash("strike"), Hash("leg2")));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(pos, -1);
}

// A unit's flight path by its group and entry keys: the entry's index in the first group with the
// key, and the group's course when it forms one, else the path itself.
TEST(FlightPathDataBase, FindPathEntryGivesTheCourseOrThePathAndTheEntryIndex) {
  Mission m = TwoGroups();
  // A second group with the same key, whose path must stay out of reach of the entry lookup.
  GroupSpec again{"strike", 0, {}};
  again.paths.push_back(m.Path("leg9", Straight(2, 100.0f), 1));
  m.groups.push_back(again);
  COrv7FlightPathDataBase db;
  m.Load(db);
  // Both are held as base pointers before they are compared as void pointers. Converting a derived
  // pointer straight to void could give another address if the base did not lie at its start.
  const COrv7FlightPathBase* pCourse = db.FindAsmPath(Hash("strike"));
  const COrv7FlightPathBase* pP2 = db.FindPath(Hash("patrol"), Hash("p2"));
  const struct {
    const char* pszGroup;
    const char* pszEntry;
    bool bFound;
    const COrv7FlightPathBase* pPath;
    int32_t nEntry;
  } kCases[] = {
      {"strike", "leg1", true, pCourse, 0},
      {"strike", "leg2", true, pCourse, 1},
      {"patrol", "p2", true, pP2, 1},
      {"strike", "leg9", false, nullptr, -1},  // only the first group with the key is searched
      {"strike", "p1", false, nullptr, -1},
      {"nowhere", "leg1", false, nullptr, -1},
  };
  for (const auto& c : kCases) {
    // Start values that no case expects, so a lookup that leaves an output untouched is noticed.
    const void* pPath = &db;
    int32_t nEntry = 7;
    EXPECT_EQ(db.FindPathEntry(&pPath, &nEntry, Hash(c.pszGroup), Hash(c.pszEntry)), c.bFound) << c.pszEntry;
    EXPECT_EQ(pPath, static_cast<const void*>(c.pPath)) << c.pszEntry;
    EXPECT_EQ(nEntry, c.nEntry) << c.pszEntry;
  }
}

TEST(FlightPathDataBase, PhaseLookups) {
  Mission m = TwoGroups();
  COrv7FlightPathDataBase db;
  m.Load(db);
  const int32_t g = Hash("patrol");
  EXPECT_NE(db.FindPathForPhase(0, g, Hash("p1")), nullptr);
  // Phase n tests bit n of the mask: p1 has bit 0 alone, so phase 1 does not find it.
  EXPECT_EQ(db.FindPathForPhase(1, g, Hash("p1")), nullptr);
  EXPECT_EQ(db.FindPathForPhaseByName(2, "patrol", 6, "p2", 2), db.GetGroup(0)->GetPath(1));
  // The mask covers phases 0 to 15. A larger number must be refused before it is used as a shift
  // count.
  EXPECT_EQ(db.FindPathForPhase(16, g, Hash("p1")), nullptr);
  EXPECT_EQ(db.GetRandomPathForPhase(16, g), nullptr);
  EXPECT_EQ(db.GetRandomPathForPhase(0xFFFFFFFFu, g), nullptr);
  // The pick is random, so it is repeated; p1 is the one candidate and must come up each time.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(db.GetRandomPathForPhase(0, g), db.GetGroup(0)->GetPath(0));
  EXPECT_EQ(db.GetRandomPathForPhase(5, g), nullptr);
}

TEST(FlightPathDataBase, OfTwoGroupsWithOneIdTheRandomPathComesFromTheFirst) {
  Mission m;
  GroupSpec a{"first", 77, {}};
  a.paths.push_back(m.Path("x", Straight(2, 10.0f), 0, 0x1));
  GroupSpec b{"second", 77, {}};
  b.paths.push_back(m.Path("y", Straight(2, 10.0f), 0, 0x1));
  b.paths.push_back(m.Path("z", Straight(2, 10.0f), 0, 0x1));
  m.groups = {a, b};
  COrv7FlightPathDataBase db;
  m.Load(db);
  bool bFromSecond = false;
  // The first group has a single path, so a draw that stops there has one possible result.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(db.GetRandomPathOfGroup(77), db.GetGroup(0)->GetPath(0));
  // Two of the three candidates lie in the second group, so 64 draws that all miss them are
  // practically impossible.
  for (int i = 0; i < 64; ++i) bFromSecond = bFromSecond || db.GetRandomPathForPhase(0, 77) != db.GetGroup(0)->GetPath(0);
  EXPECT_TRUE(bFromSecond);  // the phase lookup collects from both
  EXPECT_EQ(db.GetRandomPathOfGroup(78), nullptr);
}

TEST(FlightPathDataBase, ThePhaseRandomLookupCollectsAtMost256Candidates) {
  Mission m;
  GroupSpec g{"many", 0, {}};
  // The 300 paths reuse one pair of keys; they differ in name alone.
  const PathSpec one = m.Path("p", Straight(2, 10.0f), 0, 0x1);
  for (int i = 0; i < 300; ++i) {
    PathSpec p = one;
    p.name = "p" + std::to_string(i);
    g.paths.push_back(p);
  }
  m.groups = {g};
  COrv7FlightPathDataBase db;
  m.Load(db);
  // The load itself has no such limit: the 256 applies to the candidates of a lookup.
  ASSERT_EQ(db.GetGroup(0)->m_nPathCount, 300);
  const COrv7FlightPath* pFirst = db.GetGroup(0)->GetPath(0);
  // Without the limit, 44 of the 300 candidates would break the check below, and 2000 draws would
  // almost surely hit one of them.
  for (int i = 0; i < 2000; ++i) {
    const COrv7FlightPath* p = db.GetRandomPathForPhase(0, Hash("many"));
    ASSERT_NE(p, nullptr);
    // The paths of a group lie in one array, so the pointer difference is the path's index.
    EXPECT_LT(p - pFirst, 256);
  }
}

// A load is all or nothing: one bad value, even in the last path or key, leaves no group, path or
// course behind.
TEST(FlightPathDataBase, BadInputLeavesItEmpty) {
  struct Case {
    const char* what;
    void (*damage)(Mission&);
    int32_t version;
  };
  // The mission has 9 keys, so a count of 1000 runs far past the block. The offset 0x7FFFFFF0 also
  // overflows a signed 32-bit sum once the key bytes are added, so the bounds check must not wrap.
  const Case cases[] = {
      {"version 3", [](Mission&) {}, 3},
      {"keys past item 9", [](Mission& m) { m.groups[0].paths[0].keyCount = 1000; }, 4},
      {"negative key count", [](Mission& m) { m.groups[0].paths[0].keyCount = -1; }, 4},
      {"key offset past item 9", [](Mission& m) { m.groups[1].paths[1].keyOffset = 0x7FFFFFF0; }, 4},
      {"name past the stream", [](Mission& m) { m.groups[1].paths[1].name = std::string(5000, 'x'); }, 4},
      {"a NaN key time", [](Mission& m) { m.keys[1].fTime = NAN; }, 4},
      {"a NaN key position", [](Mission& m) { m.keys.back().vPosition.y = NAN; }, 4},
      {"an infinite key velocity", [](Mission& m) { m.keys[0].vVelocity.z = INFINITY; }, 4},
  };
  for (const Case& c : cases) {
    Mission m = TwoGroups();
    c.damage(m);
    COrv7FlightPathDataBase db;
    if (std::string(c.what) == "name past the stream") {
      m.bytes = Descriptor(m.groups, c.version);
      // Cutting 4800 bytes off the end leaves the 5000-character name of the last path incomplete.
      m.bytes.resize(m.bytes.size() - 4800);
      db.Load(m.bytes.data(), static_cast<uint32_t>(m.bytes.size()), m.keys.data(),
              static_cast<uint32_t>(m.keys.size() * 64));
    } else {
      m.Load(db, c.version);
    }
    EXPECT_EQ(db.GetGroupCount(), 0) << c.what;
    EXPECT_EQ(db.GetAsmPathCount(), 0) << c.what;
    EXPECT_EQ(db.FindPath(Hash("patrol"), Hash("p1")), nullptr) << c.what;
    EXPECT_EQ(db.FindAsmPath(Hash("strike")), nullptr) << c.what;
    EXPECT_EQ(db.GetRandomPathOfGroup(Hash("patrol")), nullptr) << c.what;
  }
  // Every cut of the stream is refused without a read past it.
  const Mission m = TwoGroups();
  const std::vector<uint8_t> full = Descriptor(m.groups);
  for (size_t n = 1; n < full.size(); ++n) {
    // Each cut gets a vector of its own size, so a read past the cut would leave that vector's
    // elements.
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
    COrv7FlightPathDataBase db;
    db.Load(cut.data(), static_cast<uint32_t>(cut.size()), m.keys.data(), static_cast<uint32_t>(m.keys.size() * 64));
    EXPECT_EQ(db.GetGroupCount(), 0) << n;
  }
  // A huge group count in a short stream allocates nothing.
  pathtest::Writer w;
  w.S32(4);
  // The count must be checked against the bytes that remain before room is made for the groups.
  w.S32(0x7FFFFFFF);
  COrv7FlightPathDataBase db;
  db.Load(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()), m.keys.data(), 64);
  EXPECT_EQ(db.GetGroupCount(), 0);
}

TEST(FlightPathDataBase, MisalignedKeysAreCopied) {
  Mission m;
  std::vector<SFlightPathKey> k = Straight(3, 10.0f, 5.0f);
  GroupSpec g{"g", 0, {}};
  PathSpec p;
  p.name = "p";
  p.keyCount = 3;
  // 8 is not a multiple of 16, so keys at this offset cannot be used in place.
  p.keyOffset = 8;
  g.paths.push_back(p);
  m.groups = {g};
  std::vector<uint8_t> block(8 + 3 * 64 + 16);
  // Backing the bytes with key objects gives an aligned base, which makes base + 8 reliably
  // misaligned. The 216 bytes give 216 / 64 + 1 = 4 keys, or 256 bytes, enough for the 200 used.
  std::vector<SFlightPathKey> aligned(block.size() / 64 + 1);
  uint8_t* base = reinterpret_cast<uint8_t*>(aligned.data());
  std::memcpy(base + 8, k.data(), 3 * 64);
  const std::vector<uint8_t> bytes = Descriptor(m.groups);
  COrv7FlightPathDataBase db;
  db.Load(bytes.data(), static_cast<uint32_t>(bytes.size()), base, 8 + 3 * 64);
  COrv7FlightPath* path = db.FindPathByName("g", 1, "p", 1);
  ASSERT_NE(path, nullptr);
  // The path must point to an aligned copy, not into the block it was loaded from.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(path->GetKey(0)) % 16, 0u);
  EXPECT_EQ(path->GetKey(2)->vPosition.z, 25.0f);
}

TEST(FlightPathDataBase, GroupsTooLargeForACourseFormNone) {
  for (const bool bLoop : {false, true}) {
    Mission m;
    GroupSpec g{"big", 0, {}};
    // A plain group fits up to 32 paths and a looping one up to 31, as its closing gap takes a
    // place as well. Both counts here are one too many.
    const int nPaths = bLoop ? 32 : 33;
    for (int i = 0; i < nPaths; ++i) {
      PathSpec p = m.Path("l" + std::to_string(i), Straight(2, 10.0f, 30.0f * static_cast<float>(i)), 1);
      if (bLoop) p.flags = 0x2u;
      g.paths.push_back(p);
    }
    m.groups = {g};
    COrv7FlightPathDataBase db;
    m.Load(db);
    // The group and its paths still load; just the course is left out.
    EXPECT_EQ(db.GetGroupCount(), 1);
    EXPECT_EQ(db.GetAsmPathCount(), 0) << bLoop;
    // One path fewer fits.
    m.groups[0].paths.pop_back();
    // A fresh database is filled from the shortened group; the keys of the removed path stay in
    // the block unused.
    COrv7FlightPathDataBase db2;
    m.Load(db2);
    ASSERT_EQ(db2.GetAsmPathCount(), 1) << bLoop;
    EXPECT_EQ(db2.GetAsmPath(0)->IsLooping(), bLoop);
  }
}

TEST(FlightPathDataBase, AGroupWithoutPathsFormsNoCourseAndTheRestartResetsLegs) {
  Mission m = TwoGroups();
  m.groups.push_back(GroupSpec{"empty", 0, {}});
  COrv7FlightPathDataBase db;
  m.Load(db);
  // The empty group is counted as a group, though it forms no course.
  EXPECT_EQ(db.GetGroupCount(), 3);
  ASSERT_EQ(db.GetAsmPathCount(), 1);
  COrv7AsmPath* a = db.GetAsmPath(0);
  a->SetAllCleared();
  a->RebuildActiveLegs();
  EXPECT_TRUE(a->IsAllFlagged());
  // The restart clears the marks and rebuilds the active list, so both legs are back without a
  // further call.
  db.ResetAsmPaths();
  EXPECT_FALSE(a->IsAllFlagged());
  EXPECT_EQ(a->GetActiveCount(), 2);
}

TEST(FlightPathDataBase, TheGlobalInstanceAndAnchors) {
  // Starts from a known state, whatever instance was there before.
  COrv7FlightPathDataBase::Release();
  EXPECT_EQ(COrv7FlightPathDataBase::GetInstance(), nullptr);
  CreateFlightPathDataBase();
  ASSERT_NE(COrv7FlightPathDataBase::GetInstance(), nullptr);
  Mission m = TwoGroups();
  m.groups[0].paths[0].anchorUnit = 3;
  // Anchors are plain unit numbers after the load. ResolveAnchors turns them into pointers, so the
  // units must be registered first.
  m.Load(*COrv7FlightPathDataBase::GetInstance());
  ORV::COrv7UnitManager::CreateInstance();
  ORV::COrv7Unit unit;
  ORV::COrv7UnitManager::GetInstance().SetUnit(3, &unit);
  COrv7FlightPathDataBase::GetInstance()->ResolveAnchors();
  EXPECT_EQ(COrv7FlightPathDataBase::GetInstance()->GetGroup(0)->GetPath(0)->m_pAnchorUnit, &unit);
  // The second path names no anchor unit, so its pointer stays null.
  EXPECT_EQ(COrv7FlightPathDataBase::GetInstance()->GetGroup(0)->GetPath(1)->m_pAnchorUnit, nullptr);
  // The unit is a local object and must be withdrawn before it goes out of scope.
  ORV::COrv7UnitManager::GetInstance().SetUnit(3, nullptr);
  ORV::COrv7UnitManager::DestroyInstance();
  DestroyFlightPathDataBase();
  EXPECT_EQ(COrv7FlightPathDataBase::GetInstance(), nullptr);
}

// The course's units: a leg clears once its tied units hold no live target, and the ASM containers
// show at the legs that start a section.
TEST(FlightPathDataBase, LegsClearWithTheirTargetsAndContainersShowAtSectionStarts) {
  Mission m = TwoGroups();
  COrv7FlightPathDataBase db;
  m.Load(db);
  COrv7AsmPath* a = db.FindAsmPath(Hash("strike"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetLegCount(), 2);
  auto objects = std::make_unique<ORV::COrv7ObjManager>();
  // The course finds its objects through the current manager, so this must be set before the first
  // count or rebuild.
  ORV::SetCurrentObjManager(objects.get());
  ORV::COrv7UnitManager::CreateInstance();
  // Unit 1 (tied to leg1): a target and a bystander; unit 2 (tied to leg2 and to another course):
  // a target and an ASM container.
  ORV::COrv7Unit u1, u2;
  u1.m_nUnitId = 1;
  u1.m_nMembers = 2;
  u1.m_aPathPairs[0] = {Hash("strike"), Hash("leg1")};
  u2.m_nUnitId = 2;
  u2.m_nMembers = 2;
  // The pair that ties this unit to the course is the second one, so a search that stops at the
  // first pair would miss it.
  u2.m_aPathPairs[0] = {Hash("other"), Hash("leg2")};
  u2.m_aPathPairs[1] = {Hash("strike"), Hash("leg2")};
  ORV::COrv7UnitManager::GetInstance().SetUnit(1, &u1);
  ORV::COrv7UnitManager::GetInstance().SetUnit(2, &u2);
  ORV::COrv7ObjBase objs[4];
  // Objects 0 and 1 belong to unit 1, objects 2 and 3 to unit 2. The member index k % 2 numbers
  // them within their unit.
  const int32_t aUnit[4] = {1, 1, 2, 2};
  for (int32_t k = 0; k < 4; ++k) {
    objs[k].m_nUnitId = aUnit[k];
    objs[k].m_nMemberIndex = k % 2;
    // The container starts out active, so finding it inactive later shows that the rebuild hid it.
    objs[k].m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
    ASSERT_EQ(objects->RegisterObj(&objs[k], 10 + k), 10 + k);
  }
  objs[0].m_attribute.m_uStatus |= 0x100u;  // targets
  objs[2].m_attribute.m_uStatus |= 0x100u;
  objs[3].m_nKind = ORV::kObjKindAsmContainer;
  objects->SetPlayer(nullptr);

  // The container of a pair: unit 2's, by either of its pairs; unit 1 holds none.
  EXPECT_EQ(COrv7FlightPathDataBase::FindAsmContainer(Hash("strike"), Hash("leg2")), &objs[3]);
  EXPECT_EQ(COrv7FlightPathDataBase::FindAsmContainer(Hash("other"), Hash("leg2")), &objs[3]);
  EXPECT_EQ(COrv7FlightPathDataBase::FindAsmContainer(Hash("strike"), Hash("leg1")), nullptr);
  EXPECT_EQ(COrv7FlightPathDataBase::FindAsmContainer(0, 0), nullptr);
  int32_t nAlive = 0, nTargets = 0, nTotal = 0;
  // The counts cover the units of both legs: four objects, all alive, two of them targets.
  a->CountUnitObjects(&nAlive, &nTargets, &nTotal);
  EXPECT_EQ(nTotal, 4);
  EXPECT_EQ(nAlive, 4);
  EXPECT_EQ(nTargets, 2);
  a->UpdateClearedFlags();
  EXPECT_FALSE(a->IsLegCleared(0));
  EXPECT_FALSE(a->IsLegCleared(1));
  // Asking for one leg follows the same rule as the general update: a live target keeps it
  // uncleared.
  a->MarkLegClearedIfEmpty(Hash("leg1"));
  EXPECT_FALSE(a->IsLegCleared(0));
  // Leg 2 is no section start while leg 1 flies into it: its container is hidden.
  a->RebuildActiveLegs();
  EXPECT_FALSE(objs[3].HasState(ORV::COrv7ObjBase::kActive));

  // Unit 1's target is destroyed: leg 1 clears, leg 2 starts the course and shows its container.
  objs[0].m_life.Kill(0x1u);
  // A destroyed object still counts in the total. The bystander is alive but no target, so it does
  // not hold the leg open.
  a->CountLegObjects(Hash("leg1"), &nAlive, &nTargets, &nTotal);
  EXPECT_EQ(nTotal, 2);
  EXPECT_EQ(nAlive, 1);
  EXPECT_EQ(nTargets, 0);
  // This sets the cleared mark alone; the active list and the container's visibility change at the
  // rebuild below.
  a->UpdateClearedFlags();
  EXPECT_TRUE(a->IsLegCleared(0));
  EXPECT_FALSE(a->IsLegCleared(1));
  a->RebuildActiveLegs();
  EXPECT_EQ(a->GetActiveCount(), 1);
  EXPECT_TRUE(objs[3].HasState(ORV::COrv7ObjBase::kActive));
  // The last target: leg 2 clears when asked for by its path id.
  objs[2].m_life.Kill(0x1u);
  // The container is still alive, but it is not a target, so the leg clears.
  a->MarkLegClearedIfEmpty(Hash("leg2"));
  EXPECT_TRUE(a->IsAllFlagged());

  // The objects are destroyed before the manager, which was declared earlier, so they must be
  // unregistered while they still exist.
  for (int32_t k = 0; k < 4; ++k) objects->UnregisterObj(&objs[k], 10 + k);
  ORV::COrv7UnitManager::GetInstance().SetUnit(1, nullptr);
  ORV::COrv7UnitManager::GetInstance().SetUnit(2, nullptr);
  ORV::COrv7UnitManager::DestroyInstance();
  // The global pointer is cleared before the manager it points to is freed at the end of the test.
  ORV::SetCurrentObjManager(nullptr);
}

}  // namespace
