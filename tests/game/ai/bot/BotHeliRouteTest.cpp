// The bot helicopter's routes: its squad's target from the real bot AI, a route planned by the
// real path search around a ridge of the path grid, and the helicopter flying it through its own
// flight model until it arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/ai/BotAI.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/ai/bot/Pathfinding.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjManager.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

// One simulated frame at 60 Hz; the flight test's cap of 60 * 150 frames therefore stands for 150
// s of game time.
constexpr float kDt = 1.0f / 60.0f;
constexpr int32_t kSideA = 0x20000000;
constexpr int32_t kSideB = 0x40000000;

// Builds a mission table with a single record and makes that record's mission current. The 9
// written into the record and the 9 passed to SetCurrentMissionId have to stay equal. The blob is
// static so that its bytes outlive the call, since the table is handed over as a pointer.
void SetMissionGroup(int32_t nGroup) {
  static std::vector<uint8_t> s_blob;
  const size_t h = COrv7MissionInformation::kHeaderSize;
  s_blob.assign(h + COrv7MissionInformation::kRecordSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&s_blob[at], &v, 4); };
  put(8, 1);
  put(h + 0x20, 9);
  put(h + 0x40, nGroup);
  COrv7MissionInformation::GetInstance().SetTable(s_blob.data(), s_blob.size());
  COrv7PlayMode::SetCurrentMissionId(9);
}

// Extents (max x, min x, max z, min z), base height 0, then width x depth cell bytes.
std::vector<uint8_t> Grid(int32_t nWidth, int32_t nDepth) {
  // Cells are 20 m wide, so 70 x 40 cells give extents of 1400 x 800 m. The five floats take 20
  // bytes, which makes that buffer 20 + 2800 bytes long, with every cell at height 0.
  const float af[5] = {20.0f * static_cast<float>(nWidth), 0.0f, 20.0f * static_cast<float>(nDepth), 0.0f, 0.0f};
  std::vector<uint8_t> b(sizeof(af) + static_cast<size_t>(nWidth * nDepth), 0);
  std::memcpy(b.data(), af, sizeof(af));
  return b;
}

HeliFlightParams FlightParams() {
  HeliFlightParams p = {};
  p.forwardAccel = p.backwardAccel = 15.0f;
  p.sideAccel = 10.0f;
  p.yawAccel = 4.0f;
  p.climbAccel = p.descentAccel = 8.0f;
  p.sideDrag = p.forwardDrag = 0.01f;
  p.verticalDrag = 0.02f;
  p.yawDrag = 0.5f;
  p.sideBraking = p.verticalBraking = 10.0f;
  p.forwardBraking = 5.0f;
  p.yawBraking = 8.0f;
  p.slowSpeedScale = 1.0f;
  return p;
}

class BotHeliRouteTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(manager.get());
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7BotAI::GetInstance().Reset();
    SetMissionGroup(1);
  }
  void TearDown() override {
    // Unregistering comes before owned.clear() because the list holds raw pointers into those
    // objects. The helicopter is in the list too, although the fixture owns it by value.
    for (auto& [p, n] : registered) manager->UnregisterObj(p, n);
    owned.clear();
    manager->Clear(false);
    COrv7BotAI::GetInstance().Reset();
    COrv7OnlineGameInfo::GetInstance().Clear();
    // The grid bytes were local to the test body and are already gone here, so the singleton is
    // detached from them before the next test.
    COrv7Pathfinding::GetInstance().SetGrid(nullptr, 0);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
  void Register(COrv7ObjBase* p, int32_t nSlot) {
    manager->RegisterObj(p, nSlot);
    registered.emplace_back(p, nSlot);
  }
  COrv7ObjBase* AddBase(int32_t nSide, float fX, float fZ, int32_t nSlot) {
    // The object lives on the heap, so the returned pointer stays valid when the vector grows.
    COrv7ObjBase* p = owned.emplace_back(std::make_unique<COrv7ObjBase>()).get();
    p->m_nSide = nSide;
    p->m_attribute.m_uControl = 0x10;
    p->m_uState |= COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {fX, 0.0f, fZ, 1.0f};
    p->m_nUnitId = 100 + nSlot;
    Register(p, nSlot);
    return p;
  }
  // The bot helicopter as session member 3 of side A's first squad.
  void AddHeli(const zylib::Vector4& at) {
    heli.m_nSide = kSideA;
    heli.m_online.m_nMemberIndex = 3;
    heli.m_engine.SetParameters(FlightParams());
    // State flags and pose are set after Reset so that it cannot overwrite them.
    heli.Reset();
    heli.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = at;
    // Step copies m_next over m_current every frame, so both start from the same pose.
    heli.m_next.Assign(heli.m_current);
    Register(&heli, 10);
    manager->SetMemberSlot(&heli);
    // The record index must equal m_nMemberIndex above; it ties the helicopter to its team and
    // squad.
    SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(3);
    r->nPresent = 1;
    r->nTeam = 0;
    r->nSubTeam = 0;
  }
  // Runs one frame in dependency order: the bot AI updates the squads first, the pilot then
  // decides on that result, movement computes the next pose, and the last line commits it as
  // current.
  void Step() {
    COrv7BotAI::GetInstance().Update(kDt);
    heli.UpdateLogic(kDt, 0);
    heli.UpdateMovement(kDt);
    heli.m_current.Assign(heli.m_next);
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  COrv7ObjBotHeli heli;
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  std::vector<std::pair<COrv7ObjBase*, int32_t>> registered;
};

TEST_F(BotHeliRouteTest, TheBotPlansAroundARidgeAndFliesTheRouteToItsSquadsTarget) {
  // 1400 x 800 m; a ridge 2000 m high over x = 600..640 from z = 0 to 600, open beyond.
  constexpr int32_t kWidth = 70, kDepth = 40;
  std::vector<uint8_t> grid = Grid(kWidth, kDepth);
  // Columns 30 and 31 cover x = 600 to 640 and rows 0 to 29 cover z = 0 to 600. The 20 skips the
  // header bytes, so row 1, column 30 is byte 20 + 70 + 30 = 120.
  for (int32_t j = 0; j < 30; ++j)
    for (int32_t i = 30; i < 32; ++i) grid[20 + static_cast<size_t>(j * kWidth + i)] = 200;
  ASSERT_TRUE(COrv7Pathfinding::GetInstance().SetGrid(grid.data(), grid.size()));
  AddBase(kSideA, 50.0f, 50.0f, 1);
  COrv7ObjBase* pEnemy = AddBase(kSideB, 1100.0f, 100.0f, 2);
  AddHeli({100.0f, 60.0f, 100.0f, 1.0f});
  COrv7ObjBotHeliAI& ai = heli.m_ai;

  bool bPlanned = false, bThroughGap = false, bEnteredRidge = false;
  float fHighest = 0.0f;
  int32_t nFrames = 0;
  // Step 8 is arrival. The frame cap turns a flight that never arrives into a failed expectation
  // instead of an endless loop.
  for (; nFrames < 60 * 150 && ai.m_nStep != 8; ++nFrames) {
    Step();
    if (ai.m_nStep == 7 && !bPlanned) {
      // The first route: it starts here and its corners keep clear of the ridge.
      bPlanned = true;
      ASSERT_GE(ai.m_path.GetCount(), 1);
      EXPECT_EQ(ai.GetTarget(), pEnemy);
      bool bCorner = false;
      // Start and target both lie at z = 100, so only a detour corner can be beyond 600.
      for (int32_t i = 0; i < ai.m_path.GetCount(); ++i) bCorner |= ai.m_path.At(i)->z > 600.0f;
      EXPECT_TRUE(bCorner);
    }
    const zylib::Vector4& p = heli.m_current.m_vPosition;
    bThroughGap |= p.x > 600.0f && p.x < 640.0f && p.z > 600.0f;
    // Height counts as well: passing more than 5 m above the 2000 m crest would not set this flag,
    // which is why the highest point is checked separately.
    bEnteredRidge |= p.x > 600.0f && p.x < 640.0f && p.z < 600.0f && p.y < 2005.0f;
    fHighest = std::fmax(fHighest, p.y);
  }
  EXPECT_TRUE(bPlanned);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kGoToStructure);
  EXPECT_EQ(ai.m_nStep, 8) << "still flying after " << nFrames << " frames";
  EXPECT_TRUE(bThroughGap);
  EXPECT_FALSE(bEnteredRidge);
  EXPECT_LT(fHighest, 200.0f);  // around the ridge, not over it
  // Height is left out, as the base stands at 0 while the helicopter is in the air.
  const zylib::Vector4 d = {pEnemy->GetPosition().x - heli.GetPosition().x, 0.0f,
                            pEnemy->GetPosition().z - heli.GetPosition().z, 0.0f};
  EXPECT_LE(std::sqrt(d.x * d.x + d.z * d.z), 100.0f);
}

}  // namespace
