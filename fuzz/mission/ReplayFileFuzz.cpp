// A replay file as the save system reads it: checked whole by the viewer, mapped by a replay
// mission with its counts compared, started, sought and played 120 frames at 60 Hz with the
// speed inputs, and every object's replayed pose asked for around the playback time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ProgramHeap.h"
#include "game/mission/ReplayManager.h"
#include "save/ReplayViewerInfo.h"
#include "../../tests/game/mission/ReplayTestWorld.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > (32u << 20)) return 0;
  static replaytest::ScriptWorld s_world;
  replaytest::ScriptWorld& w = s_world;
  w = replaytest::ScriptWorld();
  w.Populate(3, false);
  replaytest::WorldScope scope(&w);
  COrv7ReplayViewerInfo::SetImageCheck(CheckReplayImage);

  // The data image alone, counts not compared and compared.
  if (nSize >= 352) {
    void* p = GetProgramHeap().Alloc(nSize - 352 + 1);
    std::memcpy(p, pData + 352, nSize - 352);
    for (const bool bSkip : {true, false}) {
      COrv7ReplayData d;
      d.m_bOwnsBuffers = false;
      const int32_t n = d.MapImage(p, static_cast<int32_t>(nSize - 352), bSkip);
      Check(n == 0 || n == 1 || n == 3 || n == 4 || n == 5 || n == 6);
      if (n == 0) Check(d.GetImageSize() == static_cast<int64_t>(nSize - 352) + 352);
    }
    GetProgramHeap().Free(p);
  }

  void* pFile = GetProgramHeap().Alloc(nSize ? nSize : 1);
  if (nSize) std::memcpy(pFile, pData, nSize);
  COrv7ReplayViewerInfo& viewer = GetReplayViewerInfo();
  if (!viewer.Load(pFile, static_cast<int32_t>(nSize))) {
    GetProgramHeap().Free(pFile);
    Check(viewer.GetImage() == nullptr);
    COrv7ReplayViewerInfo::SetImageCheck(nullptr);
    return 0;
  }
  w.bReplay = true;
  {
    COrv7ReplayManager m;
    m.Initialize();
    if (m.StartPlay(3)) {
      COrv7ReplayPlay& play = m.GetPlay();
      const ORV::Replay::SReplayData* pMid = play.FindWindowStart(play.GetEnd(), 2.0f);
      play.Seek(pMid);
      for (int32_t k = 0; k < 120 && m.GetMode() == COrv7ReplayManager::kPlaying; ++k) {
        w.fFast = (k % 40) < 10 ? 1.0f : 0.0f;
        w.fSlow = (k % 40) >= 30 ? 1.0f : 0.0f;
        m.Update(1.0f / 60.0f);
        m.LateUpdate(1.0f / 60.0f);
        for (int32_t i = 0; i < replaytest::ScriptWorld::kSlots; ++i) {
          for (const float fAhead : {-1.0f, 0.0f, 1.5f, 4.0f}) {
            ORV::Replay::SReplayPose pose;
            play.GetObj().GetObjectPoseAt(&pose, i, fAhead);
          }
        }
      }
      Check(m.GetPlay().GetProgress(m.GetPlay().GetTime()) == m.GetPlay().GetProgress(m.GetPlay().GetTime()) ||
            !std::isfinite(m.GetPlay().GetTime()));
    } else {
      Check(m.GetMode() == COrv7ReplayManager::kStartFailed);
    }
    m.GetData().Release();
  }
  Check(viewer.GetImage() == nullptr);
  COrv7ReplayViewerInfo::SetImageCheck(nullptr);
  return 0;
}
