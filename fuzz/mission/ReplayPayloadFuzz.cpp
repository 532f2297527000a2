// Replay records of any kind and payload, between two frame headers 4 s apart, played back so
// that each reaches its apply; the online launch payload's handles read at every index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/mission/ReplayManager.h"
#include "../../tests/game/mission/ReplayTestWorld.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static replaytest::ScriptWorld s_world;
  replaytest::ScriptWorld& w = s_world;
  w = replaytest::ScriptWorld();
  w.Populate(3, true);
  replaytest::WorldScope scope(&w);

  if (nSize >= sizeof(ORV::Replay::SOnlineLaunchData)) {
    ORV::Replay::SOnlineLaunchData l;
    std::memcpy(&l, pData, sizeof(l));
    const int32_t n = l.GetExtraCount();
    Check(n >= -1 && n <= 12);
    for (int32_t i = -1; i <= 14; ++i) l.GetHandle(i);
  }

  COrv7ReplayManager m;
  m.Initialize();
  m.SetMode(COrv7ReplayManager::kRecording);
  COrv7ReplayStore& s = m.GetStore();
  w.fTime = 1.0f;
  s.RecordFrameHeader();
  // Each record: a kind byte, a time step byte and 104 payload bytes.
  constexpr size_t kStep = 2 + ORV::Replay::kPayloadSize;
  for (size_t o = 0; o + kStep <= nSize && o < 400 * kStep; o += kStep) {
    w.fTime += static_cast<float>(pData[o + 1]) / 64.0f;
    if (w.fTime > 4.5f) w.fTime = 4.5f;
    s.PushEvent(pData + o + 2, ORV::Replay::kPayloadSize, pData[o]);
    if (pData[o] & 0x80) s.PushEvent2(pData + o + 2, ORV::Replay::kPayloadSize, pData[o] & 0x3Fu);
  }
  w.fTime = 5.0f;
  s.RecordFrameHeader();
  w.fTime = 5.1f;
  s.RecordFrameHeader();
  if (m.StartPlay(2)) {
    for (int32_t k = 0; k < 300 && m.GetMode() == COrv7ReplayManager::kPlaying; ++k) m.Update(1.0f / 60.0f);
  }
  return 0;
}
