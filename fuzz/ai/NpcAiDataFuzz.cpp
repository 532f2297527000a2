// An AI aircraft type's action data image: bytes 0..3 give the table's offset in the rest, which
// is the block. Binding must keep every native table inside what it resolved; then every set,
// sequence and flag command is walked, and an aircraft bound to the table flies a few frames
// with its mission flags set, so the flag commands and the command kinds are used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/MissionFlag.h"
#include "../../tests/fakes/MissionFlagTable.h"
#include "game/mission/PlayMode.h"

using namespace ORV;

namespace {

void CheckSequence(const NpcCommandSequence& s, int32_t nCommands) {
  if (s.nCount < 0 || s.nCount > 255 || (s.nCount > 0 && !s.ppCommands)) std::abort();
  for (int32_t i = 0; i < s.nCount; ++i) {
    const SNpcCommand* p = s.Get(i);
    if (!p) std::abort();
    volatile float f = p->fDuration + p->fSpeed;
    (void)f;
  }
  if (nCommands < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 4) return 0;
  uint32_t uTable;
  std::memcpy(&uTable, pData, 4);
  // The image lives in its own block so that a read past it is caught.
  std::vector<uint8_t> block(pData + 4, pData + nSize);
  NpcActionPatternTable t;
  const bool bBound = t.Bind(block.empty() ? nullptr : block.data(), block.size(), uTable);
  if (!bBound) {
    for (int32_t k = 0; k <= 19; ++k)
      if (t.GetSet(k)) std::abort();
    if (t.HasFlagCommands() || t.HasTuning()) std::abort();
    return 0;
  }
  // The image may go: nothing reads it after binding.
  block.assign(block.size(), 0xEE);
  for (int32_t i = -1; i <= NpcActionPatternTable::kTuningValues; ++i) {
    volatile float f = t.GetTuning(i);
    (void)f;
  }
  for (int32_t k = 0; k <= 19; ++k) {
    const NpcPatternSet* s = t.GetSet(k);
    if (!s) continue;
    if (k < 1 || k > 18 || k == 17 || s->nCount <= 0 || !s->pPatterns) std::abort();
    for (int32_t i = 0; i < s->nCount; ++i) CheckSequence(s->pPatterns[i].sequence, t.GetCommandCount());
  }
  if (t.GetCommandCount() > NpcActionPatternTable::kMaxCommands) std::abort();
  for (int32_t i = 0; i < t.GetFlagCommandCount(); ++i) {
    const NpcFlagCommand* p = t.GetFlagCommand(i);
    if (!p) std::abort();
    CheckSequence(p->commands, t.GetCommandCount());
  }

  static const bool s_installed = [] {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    return true;
  }();
  (void)s_installed;
  SNpcAircraftData data;
  data.pPatterns = &t;
  COrv7ObjAircraftNpc2 npc;
  npc.EnsureFlight()->m_pNpcData = &data;
  npc.EnsureFlight()->m_uFlags |= 0x3u;
  npc.BindComponents();
  npc.Reset();
  testflags::ClearAll();
  for (int32_t i = 0; i < t.GetFlagCommandCount() && i < 64; ++i) testflags::Define(t.GetFlagCommand(i)->nFlag, 1);
  for (int32_t n = 0; n < 8; ++n) {
    npc.UpdateLogic(1.0f / 60.0f, 0);
    if (npc.m_pCommand) {
      const IOrv7AircraftNpcCommandState* p = npc.GetCommandStateForKind(npc.m_pCommand->uKind);
      if (npc.m_pCommand->uKind >= kNpcCommandKinds && p) std::abort();
    }
  }
  npc.m_pFlight->m_pNpcData = nullptr;
  testflags::ClearAll();
  return 0;
}
