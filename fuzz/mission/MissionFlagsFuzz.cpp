// Mission flags over a mission data tree (item 3) from the input: built, reset, their rules run
// for a few frames with values set by name and index, and a checkpoint record from the input
// restored. The first 64 bytes steer the play (mode, difficulty, world, values, objective) and
// carry the checkpoint's head and first entries; the rest is the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "save/SuspensionRecord.h"

namespace {

void Check(bool b) {
  if (!b) std::abort();
}

// Two units of two members and two player slots, placed by the input.
class FuzzWorld : public COrv7MissionFlagWorld {
public:
  int32_t GetMemberCount(int32_t nUnit) const override { return nUnit == 0 || nUnit == 1 ? 2 : -1; }
  bool GetMember(int32_t nUnit, int32_t nMember, Object* pOut) const override {
    if (GetMemberCount(nUnit) < 0 || nMember < 0 || nMember > 1) return false;
    *pOut = a[nUnit * 2 + nMember];
    return true;
  }
  float GetDamagePercent(int32_t nUnit, int32_t nMember) const override {
    return GetMemberCount(nUnit) < 0 ? 100.0f : static_cast<float>((nUnit * 7 + nMember * 13) % 101);
  }
  bool GetPlayerSlot(int32_t nSlot, Object* pOut) const override {
    if (nSlot < 0 || nSlot > 1) return false;
    *pOut = a[nSlot];
    return true;
  }
  int32_t GetPlayerSlotUnit(int32_t nSlot) const override { return nSlot >= 0 && nSlot < 2 ? nSlot : -1; }
  Object a[4];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  constexpr size_t kHead = 64;
  if (nSize < kHead) return 0;
  const uint8_t* c = pData;
  ORV::COrv7MissionDataTree tree;
  // The tree is read in place: keep it in its own aligned block.
  std::vector<uint8_t> image(pData + kHead, pData + nSize);
  if (!tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size()))) return 0;
  COrv7PlayMode::SetWords((c[0] & 1 ? COrv7PlayMode::kPilot : 0u) | (c[0] & 2 ? COrv7PlayMode::kMissionRules : 0u),
                          c[0] >> 2 & 3);
  COrv7PlayRecord::SetDifficulty(c[1] & 7);
  FuzzWorld world;
  for (int32_t i = 0; i < 4; ++i) {
    COrv7MissionFlagWorld::Object& o = world.a[i];
    const uint8_t b = c[2 + i];
    o.position = {static_cast<float>(static_cast<int8_t>(b)) * 10.0f, static_cast<float>(b & 15), 0.0f, 1.0f};
    o.forward = {b & 1 ? 1.0f : 0.0f, 0.0f, b & 1 ? 0.0f : 1.0f, 0.0f};
    o.bAlive = (b & 2) != 0;
    o.bActive = (b & 4) != 0;
    o.bHasDfm = (b & 8) != 0;
    o.uDfmState = b >> 4 & 7;
    o.uSide = b & 0x80 ? 0x20000000u : 0x40000000u;
    o.fHitPoints = static_cast<float>(b & 3);
    o.nDfmValueA = b;
  }
  COrv7MissionFlagWorld::SetInstance(&world);
  COrv7MissionManager* pManager = COrv7MissionManager::Create();
  COrv7FlightMissionControl control;
  control.m_nObjective = c[6] % 4;
  pManager->m_state.m_pMissionControl = &control;
  COrv7FlightMissionControl::SetCurrent(&control);
  {
    COrv7MissionFlag flags;
    flags.Build(tree.GetFlagList(), static_cast<int32_t>(tree.GetGroupCount()));
    flags.Reset();
    flags.SetRemoteApply((c[7] & 1) != 0);
    flags.SetObjectiveGroup(static_cast<int8_t>(c[8]));
    for (int32_t nFrame = 0; nFrame < 8; ++nFrame) {
      const uint8_t b = c[9 + nFrame];
      pManager->m_fMissionTime = static_cast<float>(nFrame) * 0.5f;
      if (b & 1) flags.OnObjDestroyed(true, true, 29);
      if (b & 2) flags.SetFocusWatch(b >> 2 & 1, nullptr);
      if (b & 8) flags.AddDfmValue(b);
      flags.ApplyOperation(static_cast<int16_t>(c[17 + nFrame] | (b << 8)) % 300, static_cast<int8_t>(b), b % 5);
      flags.SetValue("f", b);
      flags.Evaluate();
      for (int32_t i = 0; i < flags.GetCount(); ++i) {
        const COrv7MissionFlag::Record* r = flags.GetRecord(i);
        Check(r != nullptr);
        Check(r->fChangeTime == COrv7MissionFlag::kNever || (r->fChangeTime >= 0.0f && r->fChangeTime <= 4.0f));
      }
      Check(flags.GetRecord(flags.GetCount()) == nullptr);
      Check(flags.GetRecord(-1) == nullptr);
    }
    // A checkpoint: the head and first entries from the input, the rest cleared.
    ORV::SuspensionEntryBlock block{};
    std::memcpy(&block, c + 25, kHead - 25);
    flags.SaveCheckpoint(&block);
    Check(block.auHead[3] <= static_cast<uint32_t>(flags.GetCount()));
    std::memcpy(&block, c + 25, kHead - 25);
    flags.RestoreCheckpoint(&block);
    flags.Evaluate();
  }
  COrv7FlightMissionControl::SetCurrent(nullptr);
  pManager->m_state.m_pMissionControl = nullptr;
  COrv7MissionManager::Destroy();
  COrv7MissionFlagWorld::SetInstance(nullptr);
  return 0;
}
