// Two processes on the loopback hub play an online mission: each flies its own aircraft along a
// known path and holds the other's as a mirror (the same object slots on both sides, so handles
// name the same aircraft). The state pass sends each aircraft's serialised state; the receiving
// mirror's forecast must hold positions on the sender's path, within the quantisation step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ObjTestSupport.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/NetGameHubSession.h"

namespace {

using namespace hubsession;
using namespace ORV;

constexpr int32_t kHostSlot = 40, kClientSlot = 41;
constexpr int32_t kSamplesWanted = 20;
// One code step of the serialised position fields (the quantiser truncates), with two units in
// the last place of the offset values for the single-precision sums of encoding and decoding.
constexpr float kStepXZ = 101000.0f / 4194303.0f + 0.008f;
constexpr float kStepY = 30000.0f / 262143.0f + 0.001f;

// Where each side's aircraft is at mission time t: side by side, 2000 units apart.
void PathAt(bool bHost, float t, float* p, float* v) {
  v[0] = 180.0f, v[1] = 12.0f, v[2] = 240.0f;
  p[0] = (bHost ? 1000.0f : -1000.0f) + v[0] * t;
  p[1] = (bHost ? 1500.0f : 1600.0f) + v[1] * t;
  p[2] = -4000.0f + v[2] * t;
}

bool g_bPeerDone = false;
bool PeerDone(const uint8_t* p, uint32_t n, float, int32_t) {
  if (n == 4 && p[0] == 0x5A) g_bPeerDone = true;
  return true;
}

int FlyMission(bool bHost) {
  CreateMissionManager();
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(bHost);
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  const int32_t nOther = bHost ? 1 : COrv7NetGame::GetHostPlayerNo();
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = COrv7NetGame::GetHostPlayerNo();
  COrv7ObjManager objects;
  SetCurrentObjManager(&objects);
  objtest::Player own;
  COrv7ObjOtherPlayerPlane mirror;
  objects.RegisterObj(&own, bHost ? kHostSlot : kClientSlot);
  objects.RegisterObj(&mirror, bHost ? kClientSlot : kHostSlot);
  objects.SetPlayer(&own);
  objects.m_apMembers[nOwn] = &own;
  objects.m_apMembers[nOther] = &mirror;
  own.online.m_nMemberIndex = nOwn;
  mirror.m_online.m_nMemberIndex = nOther;
  own.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  mirror.Reset();
  mirror.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  // Spawned where the other side starts, as the session's start positions place it.
  {
    float p[3], v[3];
    PathAt(!bHost, 0.0f, p, v);
    mirror.m_current.m_vPosition = mirror.m_next.m_vPosition = {p[0], p[1], p[2], 1.0f};
    mirror.m_vVelocity = {v[0], v[1], v[2], 0.0f};
    mirror.m_forecast.SetOwner(&mirror);
  }
  InstallOnlineObjectSync();
  COrv7MissionOnline::SetPacketApply(37, PeerDone);
  COrv7MissionOnline::Initialize();
  COrv7MissionOnline::Reset();
  if (!COrv7MissionNetwork::GetActive()) return 60;

  int32_t nSamples = 0, nOff = 0, nFrames = 0;
  float fLast = -1.0f, fWorst = 0.0f;
  const uint8_t abDone[4] = {0x5A, 0, 0, 0};
  // Both mission clocks run on the wall clock from the end of the start synchronisation, as the
  // game's do, so each side's time stamps read alike on the other.
  const uint64_t nStart = KelvTickMs64();
  float fPrev = 0.0f;
  const auto Tick = [&] {
    const float t = static_cast<float>(KelvTickMs64() - nStart) * 0.001f;
    const float dt = t > fPrev ? t - fPrev : 0.0f;
    fPrev = t;
    g_pMissionManager->m_fMissionTime = t;
    return dt;
  };
  const bool bDone = Within(40000, [&] {
    const float fDt = Tick();
    const float t = g_pMissionManager->m_fMissionTime;
    float p[3], v[3];
    PathAt(bHost, t, p, v);
    own.m_current.m_vPosition = own.m_next.m_vPosition = {p[0], p[1], p[2], 1.0f};
    own.m_vVelocity = {v[0], v[1], v[2], 0.0f};
    COrv7MissionOnline::Update(fDt);
    const SForecastSample& s = mirror.m_forecast.Incoming().nType ? mirror.m_forecast.Incoming() : mirror.m_forecast.Previous();
    if (s.nType == 10 && s.fTime != fLast) {
      fLast = s.fTime;
      PathAt(!bHost, s.fTime, p, v);
      const float ex = std::fabs(s.vPosition.x - p[0]), ey = std::fabs(s.vPosition.y - p[1]),
                  ez = std::fabs(s.vPosition.z - p[2]);
      fWorst = std::max(fWorst, std::max(ex / kStepXZ, std::max(ey / kStepY, ez / kStepXZ)));
      if (ex > kStepXZ || ey > kStepY || ez > kStepXZ) ++nOff;
      ++nSamples;
    }
    // The mirror's own frame: the forecast places it.
    mirror.UpdateLogic(fDt, 0);
    if (nSamples >= kSamplesWanted && nFrames++ % 10 == 0) COrv7MissionNetwork::Send(37, abDone, 4, 0xE0);
    return nSamples >= kSamplesWanted && g_bPeerDone;
  });
  for (int i = 0; i < 20; ++i) {
    const float fDt = Tick();
    COrv7MissionNetwork::Send(37, abDone, 4, 0xE0);
    COrv7MissionOnline::Update(fDt);
    Frame();
  }
  g_trace += "mirror on the path: " + std::string(nSamples >= kSamplesWanted && nOff == 0 ? "yes" : "no") + "\n";
  if (nOff) g_trace += "off the path " + std::to_string(nOff) + " of " + std::to_string(nSamples) + "\n";
  std::fprintf(stderr, "%s: %d states, worst error %.3f of a step\n", bHost ? "host" : "client", nSamples, fWorst);
  COrv7MissionOnline::Release();
  RemoveOnlineObjectSync();
  COrv7MissionOnline::SetPacketApply(37, nullptr);
  objects.m_apMembers[nOwn] = objects.m_apMembers[nOther] = nullptr;
  objects.SetPlayer(nullptr);
  SetCurrentObjManager(nullptr);
  COrv7PlayMode::Clear();
  DeleteMissionManager();
  return bDone ? 0 : 61;
}

TEST(OnlineMirrorHubTest, EachSideSeesTheOtherAircraftOnItsPath) {
  g_pfnMission = FlyMission;
  const SHubTraces t = RunBoth();
  g_pfnMission = nullptr;
  EXPECT_EQ(t.nHost, 0);
  EXPECT_EQ(t.nClient, 0);
  const std::string want = "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n"
                           "mirror on the path: yes\ndone host=6 client=6\nend\n";
  EXPECT_EQ(t.host, want);
  EXPECT_EQ(t.client, want);
}

}  // namespace
