// Input: a movie pack. It is bound as the movie manager's pack; every content id of its directory
// (the first eight) and one it does not hold are loaded by COrv7MovieManager::Load. A load answers
// a stream exactly when the pack's checker finds the movie; each loaded stream is played ten game
// frames at 60 Hz, uploaded and drawn, then everything is finalised with no player or bind left.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FuzzDevice.h"
#include "engine/frontend/QxTexture.h"
#include "movie/MovieManager.h"
#include "moviekit/moviekit.h"
#include "moviekit/sim.h"

namespace {
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Engine : fuzzcommon::Device {
  Engine() : Device(0x1000000, [] { QxTextureInitialize(0, 256); }) {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static Engine s_engine;
  moviekitsim::Reset();
  moviekitsim::SetClock(0);
  COrv7MovieManager::SetWaitPolls(20);
  moviekitsim::AddFile("target\\DATA20.PAC", std::vector<uint8_t>(pData, pData + nSize));
  const bool bPack = moviekit::CheckPack(pData, nSize, nullptr);

  std::vector<int32_t> ids;
  if (nSize >= 12) {
    const uint32_t uCount = Word(pData + 8);
    for (uint32_t i = 0; i < uCount && i < 8 && 16 + (i + 1) * 16 <= nSize; ++i)
      ids.push_back(static_cast<int32_t>(Word(pData + 16 + i * 16)));
  }
  ids.push_back(0x7FFFFFF0);

  {
    COrv7MovieManagerImpl m;
    m.m_nPackFlag = 1;
    if (m.Initialize(0x87000001) != bPack) __builtin_trap();
    if (bPack) {
      for (int32_t id : ids) {
        moviekit::MovieInfo info;
        const bool bFound = moviekit::FindMovie(pData, nSize, id, &info);
        const int32_t n = m.Load(id, 2, 3.0f, nullptr, nullptr);
        if (bFound && id != 0x7FFFFFF0) {
          // The first of equal ids is found; all three streams may be taken already.
          if (n == INT_MAX) {
            bool bAllTaken = true;
            for (const MovieStream& s : m.m_aStreams) bAllTaken = bAllTaken && s.pPlayer;
            if (!bAllTaken) __builtin_trap();
            continue;
          }
          if (m.m_aStreams[n].movieInfo.uWidth != info.uWidth) __builtin_trap();
          m.SelectStream(n);
          m.Play();
          for (int f = 1; f <= 10; ++f) {
            moviekitsim::SetClock((int64_t(f) * 1000000 + 59) / 60);
            m.Update();
            m.Draw();
          }
          m.GetTime();
          m.Rewind();
          m.Stop();
        } else if (n != INT_MAX && !bFound) {
          __builtin_trap();
        }
      }
    }
    m.Finalize();
  }
  const moviekitsim::Counters c = moviekitsim::Get();
  if (c.nPlayers != 0 || c.nBinds != 0 || c.nBinders != 0) __builtin_trap();
  moviekitsim::RemoveFiles();
  return 0;
}
