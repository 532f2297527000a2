// The flight mission rules over an arbitrary mission data tree: the control is made over its phase
// and flag lists, enters the phase list and runs frames in which the flags, a phase jump and the
// player's place come from the input; every record the walk reads comes from the tree's views.
// Then a checkpoint record taken from the input is restored and the phase list entered again:
// every walk ends and the phase index stays within the list.
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "save/SuspensionRecord.h"

namespace {

class FuzzWorld : public COrv7MissionWorld {
public:
  bool GetPlayer(Player* pOut) const override {
    if (pOut) *pOut = player;
    return true;
  }
  bool IsInConeRadar(const zylib::Vector4&) const override { return bInCone; }
  Player player;
  bool bInCone = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 8 || nSize > 1 << 16) return 0;
  // The first 8 bytes steer the play; the rest is the tree.
  const uint8_t* pCtl = pData;
  std::vector<uint8_t> img(pData + 8, pData + nSize);
  ORV::COrv7MissionDataTree md;
  if (!md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size()))) return 0;
  COrv7PlayMode::Set((pCtl[0] & 1) != 0, true, (pCtl[0] & 2) != 0);
  COrv7PlayMode::SetPlayKind(pCtl[0] >> 4 & 3);
  COrv7PlayRecord::SetDifficulty(pCtl[1] & 7);
  FuzzWorld world;
  COrv7MissionWorld::SetInstance(&world);
  {
    COrv7FlightMissionControl c;
    c.SetPhaseList(md.GetRoot().pPhases);
    c.SetFlagList(md.GetRoot().pFlags, static_cast<int32_t>(md.GetGroupCount()));
    c.Start();
    if (pCtl[1] & 0x80) c.RequestSkip();
    c.BeginPhase();
    for (int32_t nFrame = 0; nFrame < 16; ++nFrame) {
      const uint8_t b = pCtl[2 + nFrame % 6];
      if (const int32_t n = c.m_missionFlag.GetCount())
        c.SetMissionFlag(static_cast<NameHash>(c.m_missionFlag.GetRecord((b + nFrame) % n)->nNameHash), b & 7);
      world.player.position = zylib::Vector4{static_cast<float>(static_cast<int8_t>(b)) * 500.0f, 100.0f * (b & 3),
                                             static_cast<float>(static_cast<int8_t>(pCtl[7])) * 500.0f, 1.0f};
      world.player.uLifeFlags = (b & 0x40) ? (1u << (b & 7)) : 0u;
      world.bInCone = (b & 0x20) != 0;
      c.Update(0.25f);
      if (c.m_uPhaseFlags & (COrv7MissionControl::kPhaseCleared | COrv7MissionControl::kDdFollows)) c.NextPhase();
      if (b == 0xEE) c.JumpToPhase(pCtl[7]);
      (void)c.GetPhaseCutId();
      (void)c.IsFinalPhase();
    }
    // A saved record: its head and entries from the tree's bytes, the phase word from the input.
    ORV::SuspensionEntryBlock block{};
    std::memcpy(&block, img.data(), img.size() < sizeof block ? img.size() : sizeof block);
    std::memcpy(&block.auHead[2], pCtl + 2, 4);
    c.RestoreCheckpoint(&block);
    if (c.GetPhase() < 0 || c.GetPhase() > c.GetPhaseCount()) std::abort();
    c.BeginPhase();
    for (int32_t nFrame = 0; nFrame < 4; ++nFrame) {
      c.Update(0.25f);
      if (c.m_uPhaseFlags & (COrv7MissionControl::kPhaseCleared | COrv7MissionControl::kDdFollows)) c.NextPhase();
    }
    c.SaveCheckpoint(&block);
    c.End();
  }
  COrv7MissionWorld::SetInstance(nullptr);
  COrv7PlayMode::Setup();
  COrv7PlayMode::SetPlayKind(0);
  COrv7PlayRecord::SetDifficulty(1);
  return 0;
}
