/*
 * Builds units from hand-made byte records and checks how they are created, appear, take damage,
 * are held, are synchronised and read their orders. A test either sets up a unit directly or
 * passes records through Load to the factory, whose CreateAllUnits fills the unit manager's slots.
 * Units find their member objects through the current object manager by unit id and member index,
 * so the fixture installs a fresh one for each test. The unit manager, factory, play mode and
 * online settings are shared by the whole process, so TearDown puts them back for the next test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

// A unit record of the bytes the unit reads: no carrier, no owner.
struct Record {
  uint8_t b[kUnitRecordBytes] = {};
  Record(uint8_t uType, uint8_t uGroup = 0, uint8_t uClass = 0) {
    // Bytes 76 to 83 hold 0xFF because zero is a usable index: a carrier left at 0 would name unit
    // 0, while 0xFFFF means none.
    for (int i = 76; i < 84; ++i) b[i] = 0xFF;
    b[84] = uType;
    b[87] = uGroup;
    b[88] = uClass;
  }
  // Writes both words low byte first, so SetCarrier(1, 0xFFFF) stores 01 00 FF FF from byte 76 on.
  // Member 0xFFFF stands for the whole unit rather than one member.
  void SetCarrier(uint16_t uUnit, uint16_t uMember) {
    b[76] = uUnit & 0xFF;
    b[77] = uUnit >> 8;
    b[78] = uMember & 0xFF;
    b[79] = uMember >> 8;
  }
};

class UnitTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(objects.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7UnitManager::GetInstance().Clear();
  }
  void TearDown() override {
    COrv7UnitManager::GetInstance().Clear();
    // The factory outlives the fixture and was handed pointers into its entries, so it gets an
    // empty table before those vectors are destroyed.
    COrv7Unit_Factory::GetInstance().SetEntries(nullptr, 0, nullptr, 0);
    COrv7OnlineSessionSettings::GetInstance().m_nGameType = 0;
    COrv7OnlineGameInfo::GetInstance().Clear();
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(true, true, false);
  }
  // Members 0..n-1 of a unit in consecutive object slots from nBase.
  void AddMembers(int32_t nUnit, int32_t n, int32_t nBase) {
    for (int32_t i = 0; i < n; ++i) {
      auto* p = new COrv7ObjBase();
      p->m_nUnitId = nUnit;
      p->m_nMemberIndex = i;
      // The slot is independent of the member index: AddMembers(4, 3, 100) puts members 0 to 2 of
      // unit 4 in slots 100 to 102. After a single call, owned[i] is member i.
      objects->RegisterObj(p, nBase + i);
      owned.emplace_back(p);
    }
  }
  // Entries over the records (members: one byte giving the count).
  void Load(std::vector<Record>& records, const uint8_t* pKinds = nullptr, int32_t nKinds = 0) {
    entries.clear();
    // Each entry points into the caller's records, so that vector must stay alive and must not
    // grow while the units are in use. The entries start without orders; a test that needs some
    // fills them in and calls SetEntries again.
    for (Record& r : records) entries.push_back({r.b, sizeof r.b, nullptr, {}, &kOneMember, 1});
    COrv7Unit_Factory::GetInstance().SetEntries(entries.data(), static_cast<int32_t>(entries.size()), pKinds, nKinds);
  }

  static constexpr uint8_t kOneMember = 1;
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  // Declared after the object manager and therefore destroyed before it; this vector, not the
  // manager, is what frees the member objects.
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  std::vector<SOrv7UnitEntry> entries;
};

TEST_F(UnitTest, Slot309AndNoneAreNeverHandedOut) {
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  // One record more than there are usable slots: records 0 to 308 become units, and record 309
  // must be dropped without disturbing the rest.
  std::vector<Record> records(310, Record(1));
  Load(records);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  EXPECT_EQ(m.GetCount(), 309);
  EXPECT_NE(m.GetUnit(308), nullptr);
  EXPECT_EQ(m.GetUnit(309), nullptr);
  EXPECT_EQ(m.GetUnit(0xFFFF), nullptr);
  EXPECT_EQ(m.GetUnit(-1), nullptr);
  EXPECT_EQ(m.GetLocator(0xFFFE, 0xFFFF, 0, true), nullptr);
}

// The record's path pairs (32-bit words from byte 28): the pair table, the path keys up to the
// first empty pair and, from the first pair, the unit's flight-path keys.
TEST_F(UnitTest, TheRecordsPathPairsNameTheUnitsPaths) {
  Record r(2);
  const uint32_t kWords[] = {3, 1, 0x12345678u, 0x80000001u, 0, 0, 9, 2};
  // Stores each word low byte first at 28 + 4 * i, so 0x12345678 (i = 2) becomes 78 56 34 12 at
  // bytes 36 to 39.
  for (size_t i = 0; i < sizeof kWords / sizeof kWords[0]; ++i)
    for (size_t k = 0; k < 4; ++k) r.b[28 + 4 * i + k] = static_cast<uint8_t>(kWords[i] >> (8 * k));
  COrv7Unit unit;
  unit.SetRecord(r.b, sizeof r.b);
  EXPECT_EQ(unit.m_aPathPairs[0].nGroupId, 3);
  EXPECT_EQ(unit.m_aPathPairs[0].nPathId, 1);
  EXPECT_EQ(unit.m_aPathPairs[1].nGroupId, 0x12345678);
  EXPECT_EQ(unit.m_aPathPairs[1].nPathId, static_cast<int32_t>(0x80000001u));
  // The pair table is read in full: the empty pair 2 ends the path keys below but does not hide
  // pair 3.
  EXPECT_EQ(unit.m_aPathPairs[3].nGroupId, 9);
  EXPECT_EQ(unit.m_aPathPairs[3].nPathId, 2);
  const int32_t kKeys[] = {3, 0x12345678, 0, 0, 0, 0};  // ended by the empty third pair
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(unit.m_anPathKeys[i], kKeys[i]) << i;
  EXPECT_EQ(unit.m_nPathGroupKey, 3);
  EXPECT_EQ(unit.m_nPathEntryKey, 1);
  // A record too short for the unit: no pairs, no keys.
  unit.SetRecord(r.b, kUnitRecordBytes - 1);
  // The unit still held the pairs of the full record, so zeros here show that a rejected record
  // clears the old values instead of leaving them in place.
  EXPECT_EQ(unit.m_aPathPairs[0].nGroupId, 0);
  EXPECT_EQ(unit.m_anPathKeys[0], 0);
  EXPECT_EQ(unit.m_nPathGroupKey, 0);
  EXPECT_EQ(unit.m_nPathEntryKey, 0);
}

TEST_F(UnitTest, LosingEveryMemberGivesFullDamageOnce) {
  COrv7Unit unit;
  unit.m_nUnitId = 4;
  unit.m_nMembers = 3;
  // The unit gets no pointers to these objects; the matching unit id 4 is what ties them to it.
  AddMembers(4, 3, 100);
  unit.UpdateDamagePercent();
  EXPECT_EQ(unit.GetDamagePercent(0xFFFF), 0.0f);
  owned[0]->m_life.m_uFlags = COrv7Obj_Life::kDead;
  unit.UpdateDamagePercent();
  // The two living members count 100 each over three members, which leaves 66.7 percent and so
  // gives 33.3 percent damage. Index 0xFFFF asks for the unit as a whole.
  EXPECT_FLOAT_EQ(unit.GetDamagePercent(0xFFFF), 100.0f - 200.0f / 3.0f);
  EXPECT_EQ(unit.m_uDestruction, 0u);
  owned[1]->m_life.m_uFlags = COrv7Obj_Life::kDead;
  // This other life flag must count as a loss just as kDead does, or the unit would stay at two
  // lost members out of three.
  owned[2]->m_life.m_uFlags = 0x800000u;
  unit.UpdateDamagePercent();
  EXPECT_EQ(unit.GetDamagePercent(0xFFFF), 100.0f);
  EXPECT_EQ(unit.m_uDestruction, 0x2801u);
  EXPECT_FALSE(unit.IsMemberAlive(0xFFFF));
  // Total loss is final. With an extra bit 0x4 set and member 0 revived, another update must
  // neither lower the damage nor rewrite the flags: 0x2801 with 0x4 stays 0x2805.
  unit.m_uDestruction = 0x2801u | 0x4u;
  owned[0]->m_life.m_uFlags = 0;
  unit.UpdateDamagePercent();
  EXPECT_EQ(unit.GetDamagePercent(0xFFFF), 100.0f);
  EXPECT_EQ(unit.m_uDestruction, 0x2805u);
  // Outside the unit: full damage, not alive.
  EXPECT_EQ(unit.GetDamagePercent(3), 100.0f);
  EXPECT_FALSE(unit.IsMemberAlive(3));
}

TEST_F(UnitTest, CarrierLocatorReplacesAppearPositionAndCommitClamps) {
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  std::vector<Record> records = {Record(1), Record(1), Record(1)};
  records[2].SetCarrier(1, 0xFFFF);
  Load(records);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  COrv7Unit* pCarrier = m.GetUnit(1);
  COrv7Unit* pRider = m.GetUnit(2);
  ASSERT_TRUE(pCarrier && pRider);
  // Load gave each unit one member, but no objects are registered here; with no members, only the
  // units' own transforms are in play.
  pCarrier->m_nMembers = 0;
  pRider->m_nMembers = 0;
  pCarrier->Appear({70000.0f, 50.0f, -80000.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(pCarrier->m_current.m_vPosition.x, 65536.0f);
  EXPECT_EQ(pCarrier->m_current.m_vPosition.z, -65536.0f);
  // The requested position stays unclamped in m_next; only the committed m_current is limited to
  // 65536 either way.
  EXPECT_EQ(pCarrier->m_next.m_vPosition.x, 70000.0f);
  pRider->Appear({10.0f, 20.0f, 30.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  // The rider's own 10, 20, 30 is discarded. It takes the carrier's pending 70000, not the
  // committed 65536, and then clamps in its own commit.
  EXPECT_EQ(pRider->m_next.m_vPosition.x, 70000.0f);
  EXPECT_EQ(pRider->m_next.m_vPosition.y, 50.0f);
  EXPECT_EQ(pRider->m_current.m_vPosition.x, 65536.0f);
  EXPECT_NE(pRider->GetFlags() & COrv7Unit::kAppeared, 0u);
}

TEST_F(UnitTest, OfflineRecordTypesGiveKindsAndSides) {
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  std::vector<Record> records = {Record(0), Record(2), Record(3), Record(8), Record(1)};
  Load(records);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  ASSERT_NE(m.GetUnit(0), nullptr);
  EXPECT_TRUE(m.GetUnit(0)->IsPlayerUnit());
  EXPECT_EQ(m.GetPlayerUnit(), m.GetUnit(0));
  EXPECT_EQ(m.GetUnit(0)->m_nSide, 1);
  ASSERT_NE(m.GetUnit(1), nullptr);
  EXPECT_NE(dynamic_cast<COrv7UnitNpc*>(m.GetUnit(1)), nullptr);
  EXPECT_EQ(m.GetUnit(1)->m_nSide, 2);
  // This side is the sign bit of a signed field, hence the cast; comparing sides by size would put
  // it below all the others.
  EXPECT_EQ(m.GetUnit(2)->m_nSide, static_cast<int32_t>(0x80000000u));
  EXPECT_FALSE(m.GetUnit(2)->IsPlayerUnit());
  // Type 8 maps to no kind: no unit, and the next entry keeps its index as its slot.
  EXPECT_EQ(m.GetUnit(3), nullptr);
  ASSERT_NE(m.GetUnit(4), nullptr);
  EXPECT_EQ(m.GetUnit(4)->GetUnitId(), 4);
  // Slot 3 is left out because it holds no unit and would be dereferenced as null.
  for (int32_t i : {0, 1, 2, 4}) {
    EXPECT_NE(m.GetUnit(i)->GetFlags() & COrv7Unit::kLocal, 0u);
    EXPECT_EQ(m.GetUnit(i)->GetMemberCount(), 1);
  }
}

TEST_F(UnitTest, OnlineCoopFillsAtMostThreeSeats) {
  COrv7PlayMode::Set(true, true, true);
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = 3;
  std::vector<Record> records(5, Record(0, 1));
  const uint8_t kinds[2] = {0, 1};
  Load(records, kinds, 2);
  COrv7Unit_Factory& f = COrv7Unit_Factory::GetInstance();
  f.BuildSeatTable();
  // Five player records compete, but game type 3 stops at three seats, so seat 3 reads as empty
  // with unit id 0xFFFF.
  EXPECT_EQ(f.GetSeatCount(), 3);
  EXPECT_EQ(f.GetSeat(2).nSeat, 2);
  EXPECT_EQ(f.GetSeat(2).nTeam, 0);
  EXPECT_EQ(f.GetSeat(3).nUnitId, 0xFFFF);
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = 1;
  // Building again starts the table afresh: the same five records under game type 1 give five
  // seats, not three plus five.
  f.BuildSeatTable();
  EXPECT_EQ(f.GetSeatCount(), 5);
}

TEST_F(UnitTest, UnheldPlayerSeatBecomesOtherPlayerUnit) {
  COrv7PlayMode::Set(true, true, true);
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = 1;
  std::vector<Record> records = {Record(0, 1), Record(1, 1, 3)};
  const uint8_t kinds[2] = {0, 1};
  Load(records, kinds, 2);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  ASSERT_NE(m.GetUnit(0), nullptr);
  EXPECT_TRUE(m.GetUnit(0)->IsOtherPlayerUnit());
  // No session player holds the seat, so the unit is still created but carries -1 and has none of
  // the flag bits in 0x1F00.
  EXPECT_EQ(m.GetUnit(0)->m_nSessionPlayer, -1);
  EXPECT_EQ(m.GetUnit(0)->m_nSide, 0x20000000);
  EXPECT_EQ(m.GetUnit(0)->GetFlags() & 0x1F00u, 0u);
  ASSERT_NE(m.GetUnit(1), nullptr);
  EXPECT_EQ(m.GetUnit(1)->GetFlags() & COrv7Unit::kOnlineKind3, COrv7Unit::kOnlineKind3);
}

TEST_F(UnitTest, RespawnHoldReleasesItselfAfterFiveSeconds) {
  COrv7UnitPlayer unit;
  unit.m_nUnitId = 7;
  unit.m_nMembers = 1;
  AddMembers(7, 1, 200);
  unit.Reset();
  unit.HoldForRespawn(5.0f, true);
  EXPECT_EQ(unit.m_uActionFlags & 0x3u, 0x3u);
  // 299 steps of 1/60 s come to about 4.98 s, just short of the hold. The three further steps
  // reach about 5.03 s, leaving room for rounding in the summed float time.
  for (int i = 0; i < 299; ++i) unit.Update(1.0f / 60.0f);
  EXPECT_EQ(unit.GetHoldReasons(), COrv7UnitPlayer::kRespawn);
  for (int i = 0; i < 3; ++i) unit.Update(1.0f / 60.0f);
  EXPECT_EQ(unit.GetHoldReasons(), 0u);
  EXPECT_EQ(unit.m_uActionFlags & 0x3u, 0u);
}

TEST_F(UnitTest, MissionEndHoldSetsActionBitOne) {
  COrv7UnitPlayer unit;
  unit.m_nSide = 1;
  unit.OnMissionEnd();
  EXPECT_EQ(unit.GetHoldReasons(), COrv7UnitPlayer::kMissionEnd);
  // Unlike the respawn hold, which sets action bits 0 and 1, this one leaves bit 0 clear.
  EXPECT_EQ(unit.m_uActionFlags, 0x2u);
  EXPECT_NE(unit.GetFlags() & COrv7Unit::kMissionEnded, 0u);
}

TEST_F(UnitTest, SnapshotWaitsForFirstPhase) {
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  COrv7UnitIteratorHandle h;
  h.m_nIndex = 5;
  EXPECT_EQ(m.GetIterator().First(h), nullptr);
  // Even with nothing to return, First rewinds the handle, so a stale index of 5 cannot carry over
  // into a later walk.
  EXPECT_EQ(h.m_nIndex, 0);
  std::vector<Record> records = {Record(1, 0), Record(1, 1), Record(1, 2)};
  Load(records);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  // Creating units does not fill the iterator's list; it stays empty until CheckAppearAll takes
  // the first snapshot.
  EXPECT_EQ(m.GetIterator().GetCount(), 0);
  m.CheckAppearAll(0);
  // Mission rules: phase group 0 and phase + 1 only.
  EXPECT_EQ(m.GetIterator().GetCount(), 2);
  // The position lives in the handle, not in the iterator, so running a to its end must leave b at
  // the first unit.
  COrv7UnitIteratorHandle a, b;
  EXPECT_EQ(m.GetIterator().First(a), m.GetUnit(0));
  EXPECT_EQ(m.GetIterator().First(b), m.GetUnit(0));
  EXPECT_EQ(m.GetIterator().Next(a), m.GetUnit(1));
  EXPECT_EQ(m.GetIterator().Next(a), nullptr);
  EXPECT_EQ(m.GetIterator().Next(b), m.GetUnit(1));
}

TEST_F(UnitTest, SyncRecordBoundsAndFields) {
  COrv7Unit unit;
  unit.m_nSide = 2;
  // The length is 50 bytes plus 14 entries of 4, so index 13 is the last one that fits: its list
  // and step lie at bytes 102 and 103.
  std::vector<uint8_t> rec(106, 0);
  rec[8 + 13] = 0x2;
  rec[36 + 13] = 1;
  rec[50 + 4 * 13] = 3;
  rec[51 + 4 * 13] = 0xFF;
  // Index 13's own bytes would still fit in 105, yet the whole record is refused: the length is
  // checked against the full layout.
  unit.ApplySyncRecord(rec.data(), 105, 13);  // one byte short
  EXPECT_EQ(unit.GetFlags(), 0u);
  unit.ApplySyncRecord(rec.data(), rec.size(), 14);  // index out of range
  EXPECT_EQ(unit.GetFlags(), 0u);
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = 1;
  unit.ApplySyncRecord(rec.data(), rec.size(), 13);
  EXPECT_EQ(unit.GetFlags(), COrv7Unit::kAppearedOnce);
  EXPECT_EQ(unit.m_nSide, 0x40000000);
  EXPECT_EQ(unit.m_mainOrder.m_nList, 3);
  // The step byte is read as signed, so 0xFF gives -1 rather than 255.
  EXPECT_EQ(unit.m_mainOrder.m_nStep, -1);
}

TEST_F(UnitTest, ActionFlagsReachMembersAndReportChange) {
  COrv7Unit unit;
  unit.m_nUnitId = 9;
  unit.m_nMembers = 2;
  AddMembers(9, 2, 300);
  EXPECT_TRUE(unit.SetActionFlags(0x4u, -1.0f));
  // The return value reports a change: repeating both arguments gives false, while the same flags
  // with a new speed give true again.
  EXPECT_FALSE(unit.SetActionFlags(0x4u, -1.0f));
  EXPECT_TRUE(unit.SetActionFlags(0x4u, 12.0f));
  EXPECT_EQ(unit.m_fSpeed, 12.0f);
}

// One order list whose step 0 is an appear step of the given data size.
struct AppearOrders {
  // Links list, order, command, leaf and data by pointers into this same object. A copy would
  // still point at the original, so the tests build it in place and do not copy it.
  explicit AppearOrders(size_t nAppearBytes) : appear(nAppearBytes, 0) {
    leaf.pValue = appear.data();
    command.pValue = &kind;
    for (auto& p : command.apPayload) p = nullptr;
    command.apPayload[0] = &leaf;
    order.pValue = &steps;
    order.pCommands = &command;
    list.pValue = &lists;
    list.pOrders = &order;
  }
  void SetPosition(float x, float y, float z, float yaw) {
    // The data is a plain byte buffer, so floats are copied in rather than written through a cast
    // pointer. The yaw at byte 40 needs a buffer of at least 44 bytes.
    std::memcpy(&appear[4], &x, 4);
    std::memcpy(&appear[8], &y, 4);
    std::memcpy(&appear[12], &z, 4);
    std::memcpy(&appear[40], &yaw, 4);
  }
  // Each test buffer is its own image: the bytes from p to the end of the buffer it lies in.
  static size_t Bytes(const void* pContext, const void* p) {
    const auto* self = static_cast<const AppearOrders*>(pContext);
    const auto* b = static_cast<const uint8_t*>(p);
    if (b == &self->kind || b == &self->steps || b == &self->lists) return 1;
    // Inside the data the answer is what remains: from byte 40 of a 44-byte buffer, 4. The end
    // itself falls through to 0, meaning nothing may be read there.
    if (b >= self->appear.data() && b < self->appear.data() + self->appear.size())
      return static_cast<size_t>(self->appear.data() + self->appear.size() - b);
    return 0;
  }
  // The bounds carry this object's address as their context, so the object must outlive every unit
  // that was given them.
  SOrv7OrderBounds Bounds() const { return {this, &Bytes}; }

  std::vector<uint8_t> appear;
  uint8_t kind = 0, steps = 2, lists = 1;
  MissionLeafView leaf;
  MissionCommandView command;
  MissionOrderView order;
  MissionOrderListView list;
};

TEST_F(UnitTest, PlayerUnitAppearsAtItsPhaseAppearPosition) {
  AppearOrders orders(COrv7Unit_OrderBase::kAppearBytes);
  orders.steps = 1;  // step 1 does not exist: the command table holds one step
  orders.SetPosition(1000.0f, 500.0f, -2000.0f, 0.5f);
  std::vector<Record> records = {Record(0)};
  Load(records);
  entries[0].pOrders = &orders.list;
  entries[0].bounds = orders.Bounds();
  // The orders must be in the entry before CreateAllUnits runs, since Load had registered the
  // entry without any.
  COrv7Unit_Factory::GetInstance().SetEntries(entries.data(), 1, nullptr, 0);
  COrv7Unit_Factory::GetInstance().CreateAllUnits();
  AddMembers(0, 1, 10);
  COrv7UnitManager& m = COrv7UnitManager::GetInstance();
  m.ResetAll();
  m.CheckAppearAll(0);
  COrv7Unit* p = m.GetPlayerUnit();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->GetFlags() & COrv7Unit::kAppeared, 0u);
  EXPECT_EQ(p->m_current.m_vPosition.x, 1000.0f);
  EXPECT_EQ(p->m_current.m_vPosition.y, 500.0f);
  EXPECT_EQ(p->m_current.m_vPosition.z, -2000.0f);
  // The unit passes its appear position on to its member object, which also becomes active and
  // takes the unit's side.
  EXPECT_EQ(owned[0]->m_current.m_vPosition.z, -2000.0f);
  EXPECT_TRUE(owned[0]->HasState(COrv7ObjBase::kActive));
  EXPECT_EQ(owned[0]->m_nSide, 1);
  EXPECT_EQ(p->m_mainOrder.m_nStep, -2) << "a one-step appear list ends at once";
  EXPECT_EQ(p->m_propertyOrder.m_nList, -1);
}

TEST_F(UnitTest, ShortAppearStepIsSkipped) {
  AppearOrders orders(COrv7Unit_OrderBase::kAppearBytes - 1);
  orders.steps = 1;
  COrv7Unit unit;
  unit.SetOrderData(&orders.list, orders.Bounds());
  // A step one byte short still exists and reports its kind, but it cannot be used as an appear
  // step, so the search finds no list.
  EXPECT_EQ(unit.m_mainOrder.GetStepKind(0, 0), 0);
  EXPECT_EQ(unit.m_mainOrder.FindAppearList(0, 0), -1);
  EXPECT_EQ(unit.m_mainOrder.GetStepKind(0, 1), -1);
  EXPECT_EQ(unit.m_mainOrder.GetStepKind(1, 0), -1);
  AppearOrders full(COrv7Unit_OrderBase::kAppearBytes);
  full.steps = 1;
  // The same unit takes the second set of orders in place of the first; with the data at exactly
  // the required size, list 0 is now found.
  unit.SetOrderData(&full.list, full.Bounds());
  EXPECT_EQ(unit.m_mainOrder.FindAppearList(0, 0), 0);
  EXPECT_EQ(unit.m_mainOrder.FindAppearList(0, 1), -1);
  EXPECT_EQ(unit.m_mainOrder.FindAppearList(3, -1), -1);
}

}  // namespace
