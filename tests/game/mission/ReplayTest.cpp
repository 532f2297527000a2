// The replay over a scripted world: records and their sizes, the recorder's rules, the data's
// image and chunks, the file check, the playback, and a recorded mission saved, loaded and played.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgramHeap.h"
#include "game/mission/ReplayManager.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "ReplayTestWorld.h"

namespace {

using namespace replaytest;
using Record = SReplayData;
constexpr float kReplayDt = 1.0f / 60.0f;

class ReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_play = COrv7Property::GetInstance().GetCurrentPlay();
    m_setup = GetCurrentSetupRecord();
    m_nSequence = COrv7Property::GetInstance().m_nSequenceMode;
    COrv7ReplayViewerInfo::SetImageCheck(CheckReplayImage);
    // Player (unit 0) flying north, an aircraft (unit 1) near it and a ground object far off.
    Place(0, 4, 0, true);
    Place(1, 4, 1, false);
    Place(2, 6, 1, false);
    w.views[0].afVelocity[2] = 166.66667f;
    w.views[1].afVelocity[0] = 20.0f;
    w.views[1].afVelocity[2] = 166.66667f;
    Pose(0.0f);
  }
  void TearDown() override {
    GetReplayViewerInfo().ReleaseImage();
    COrv7ReplayViewerInfo::SetImageCheck(nullptr);
    COrv7ReplayPlay::SetApplyObserver(nullptr);
    COrv7Property::GetInstance().GetCurrentPlay() = m_play;
    GetCurrentSetupRecord() = m_setup;
    COrv7Property::GetInstance().m_nSequenceMode = m_nSequence;
  }
  void Place(int32_t n, int32_t nCategory, int32_t nUnit, bool bPlayer) {
    w.live[n] = true;
    w.views[n].nCategory = nCategory;
    w.views[n].nUnitId = nUnit;
    w.views[n].bPlayer = bPlayer;
    w.views[n].bRecorded = w.views[n].bActive = true;
  }
  void Pose(float t) {
    const float afPlayer[3] = {0.0f, 3000.0f, 166.66667f * t};
    std::memcpy(w.views[0].afPosition, afPlayer, 12);
    const float afWing[3] = {400.0f + 20.0f * t, 3000.0f, 166.66667f * t};
    std::memcpy(w.views[1].afPosition, afWing, 12);
    w.views[1].fThrottle = 0.5f + 0.01f * t;
    const float afTank[3] = {9000.0f, 0.0f, 0.0f};
    std::memcpy(w.views[2].afPosition, afTank, 12);
  }
  // One recorded frame as the framework runs it.
  void RecordFrame(COrv7ReplayManager& m, const std::function<void(COrv7ReplayStore&)>& events = {}) {
    w.fTime += kReplayDt;
    m.GetStore().RecordFrameHeader();
    Pose(w.fTime);
    if (events) events(m.GetStore());
    m.Update(kReplayDt);
    m.LateUpdate(kReplayDt);
  }
  void RecordFrames(COrv7ReplayManager& m, int32_t nFrames, const std::function<void(int32_t, COrv7ReplayStore&)>& events = {}) {
    for (int32_t k = 0; k < nFrames; ++k) {
      RecordFrame(m, [&](COrv7ReplayStore& s) {
        if (events) events(k, s);
      });
    }
  }
  static void Begin(COrv7ReplayManager& m) {
    m.Initialize();
    m.SetMode(COrv7ReplayManager::kRecording);
  }
  // The saved image by the save chunks, in a program-heap block.
  static std::vector<uint8_t> Save(COrv7ReplayManager& m) {
    m.RefreshHeader();
    std::vector<uint8_t> out;
    const int32_t n = m.GetData().GetSaveChunkCount();
    for (int32_t i = 0; i < n; ++i) {
      SReplaySaveChunk c{};
      m.GetData().GetSaveChunk(&c, i);
      const uint8_t* p = static_cast<const uint8_t*>(c.pData);
      if (c.uSizeLow) out.insert(out.end(), p, p + c.uSizeLow);
    }
    return out;
  }
  static void* HeapCopy(const std::vector<uint8_t>& v) {
    void* p = GetProgramHeap().Alloc(v.size());
    std::memcpy(p, v.data(), v.size());
    return p;
  }
  static std::vector<uint8_t> Bytes(const Record& r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof(r));
  }

  ScriptWorld w;
  WorldScope scope{&w};
  SOrv7PlayRecord m_play;
  SOrv7CurrentSetup m_setup;
  int32_t m_nSequence = 0;
};

TEST_F(ReplayTest, RecordSizesAreThoseOfTheImage) {
  const size_t an[] = {sizeof(SReplayData),        sizeof(SUnitAppearData),      sizeof(SObjTargetData),
                       sizeof(SArmsDestroyData),   kArmsImpactSize,              sizeof(SReplayLaunchData),
                       sizeof(SOnlineLaunchData),  sizeof(SReplaySettingBlock),  sizeof(SReplayFileHeader),
                       sizeof(SReplayObjectEntry)};
  const size_t want[] = {112, 32, 8, 36, 56, 80, 136, 352, 336, 48};
  for (size_t i = 0; i < std::size(an); ++i) EXPECT_EQ(an[i], want[i]) << i;
}

TEST_F(ReplayTest, SmallHelpers) {
  EXPECT_EQ(TeamFromFlags(0x60000000u), 0);
  EXPECT_EQ(TeamFromFlags(0x40000000u), 1);
  EXPECT_EQ(TeamFromFlags(0u), 2);
  // -3.1 to 3.1 passes through pi, not through 0.
  EXPECT_GT(std::fabs(LerpAngle(-3.1f, 3.1f, 0.5f)), 3.1f);
  EXPECT_FLOAT_EQ(LerpAngle(0.5f, 1.0f, 0.5f), 0.75f);
  SOnlineLaunchData l{};
  const int32_t n13 = 13;
  std::memcpy(l.abBytes + 12, &n13, 4);
  EXPECT_EQ(l.GetExtraCount(), -1);  // launch counts above 12 are refused
  EXPECT_EQ(l.GetHandle(0).m_nId, -1);
  COrv7ReplayData d;
  EXPECT_EQ(d.GetSkillSlot(6), -1);
  EXPECT_EQ(d.GetObjectEntry(0), nullptr);
}

TEST_F(ReplayTest, KindsOutsideTheTableAndAFullEventQueueRecordNothing) {
  COrv7ReplayManager m;
  Begin(m);
  COrv7ReplayStore& s = m.GetStore();
  const uint8_t ab[4] = {1, 2, 3, 4};
  EXPECT_EQ(s.PushEvent(ab, 4, 0), 0);
  EXPECT_EQ(s.PushEvent(ab, 4, 34), 0);
  // Only the frame the record mode opened.
  ASSERT_EQ(m.GetData().m_ring.GetCount(), 1);
  EXPECT_EQ(m.GetData().m_ring.Front()->uKind, kKindFrame);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(s.PushEvent2(ab, 4, kKindObjEffect), 1);
  EXPECT_EQ(s.PushEvent2(ab, 4, kKindObjEffect), 0);
  EXPECT_EQ(m.GetData().m_events.GetCount(), 16);
  EXPECT_EQ(s.PushEvent(ab, 4, kKindRadio), 1);  // the ring keeps recording
  // Off: nothing at all.
  m.SetMode(COrv7ReplayManager::kIdle);
  EXPECT_EQ(s.PushEvent(ab, 4, kKindRadio), 0);
}

TEST_F(ReplayTest, MusicWithTheSameFirstWordIsOneRecord) {
  COrv7ReplayManager m;
  Begin(m);
  m.GetStore().RecordMusic(7, 1);
  m.GetStore().RecordMusic(7, 2);
  EXPECT_EQ(m.GetData().m_events.GetCount(), 1);
  m.GetStore().RecordMusic(8, 2);
  EXPECT_EQ(m.GetData().m_events.GetCount(), 2);
}

TEST_F(ReplayTest, RecordingNeedsAJetInAPilotMission) {
  COrv7ReplayManager m;
  m.Initialize();
  w.bPilot = false;
  m.SetMode(1);
  EXPECT_EQ(m.GetMode(), 1);
  EXPECT_EQ(m.GetStore().GetFlags() & 1u, 0u);
  w.bPilot = true;
  w.nCategory = 3;
  m.SetMode(1);
  EXPECT_EQ(m.GetStore().GetFlags() & 1u, 0u);
  w.nCategory = 2;
  m.SetMode(1);
  EXPECT_EQ(m.GetStore().GetFlags() & 1u, 1u);
  // A helicopter gets no buffers at all.
  COrv7ReplayManager h;
  w.nCategory = 3;
  h.Initialize();
  EXPECT_FALSE(h.GetData().HasBuffers());
}

TEST_F(ReplayTest, SampleIntervalsFallWithDistance) {
  COrv7ReplayStore s;
  w.afCamera[0] = 1.0e6f;  // far from everything: the reference (origin) decides
  SReplayObjView v;
  v.bPlayer = true;
  EXPECT_EQ(s.GetSampleInterval(v), 1.0f / 30.0f);
  v.bPlayer = false;
  v.nCategory = 4;
  const struct {
    int32_t nCategory;
    float fDistance;
    bool bDfm;
    float fWant;
  } cases[] = {{4, 1500.0f, true, 1.0f / 30.0f}, {4, 1500.0f, false, 10.0f / 30.0f}, {4, 7500.0f, false, 1.0f},
               {4, 7600.0f, false, 5.0000005f},  {2, 9000.0f, false, 2.9f},         {11, 10.0f, false, 2.9f},
               {6, 2000.0f, false, 1.0f},        {6, 4000.0f, false, 3.0000002f},   {6, 4001.0f, false, 71582792.0f}};
  for (const auto& c : cases) {
    v.nCategory = c.nCategory;
    v.bDfmTarget = c.bDfm;
    v.afPosition[0] = c.fDistance;
    EXPECT_EQ(s.GetSampleInterval(v), c.fWant) << c.nCategory << " " << c.fDistance;
  }
}

TEST_F(ReplayTest, TheRingSizeFollowsFreeMemory) {
  EXPECT_EQ(COrv7ReplayData::RingBytesFor(0, 2) / 112, 9362);
  EXPECT_EQ(COrv7ReplayData::RingBytesFor(4ll << 30, 1) / 112, 9362);  // only in sequence mode 2
  EXPECT_EQ(COrv7ReplayData::RingBytesFor(4ll << 30, 2) / 112, 187245);
  EXPECT_EQ(COrv7ReplayData::RingBytesFor(INT64_MAX, 2) / 112, 187245);  // saturates
  COrv7ReplayManager m;
  m.Initialize();
  EXPECT_EQ(m.GetData().m_ring.GetCapacity(), 9362);
  EXPECT_EQ(m.GetData().m_events.GetCapacity(), 16);
  EXPECT_EQ(m.GetData().m_nObjectCount, ScriptWorld::kSlots);
  EXPECT_EQ(m.GetData().GetObjectEntry(0)->fAppear, FLT_MAX);
}

TEST_F(ReplayTest, AFrameOfNaNCameraKeepsWorldPositionsAndTheFirstSampleTakesTheSecondsVelocity) {
  COrv7ReplayManager m;
  Begin(m);
  w.afCamera[0] = NAN;
  RecordFrames(m, 1);
  w.views[0].afVelocity[2] = 1.0f;  // the second sample's velocity differs
  RecordFrames(m, 2);
  const auto& ring = m.GetData().m_ring;
  const Record* h = ring.Front();
  ASSERT_EQ(h->uKind, kKindFrame);
  SReplayFrameData f;
  std::memcpy(&f, h->abPayload, sizeof(f));
  EXPECT_EQ(f.afOrigin[0], 0.0f);
  // The player's samples: first one, then its next (every second frame at 60 Hz).
  const Record* s0 = m.GetPlay().GetObj().GetCurrent(0);
  EXPECT_EQ(s0, nullptr);
  const Record* first = nullptr;
  for (const Record* p = ring.Front(); p; p = ring.Next(p, 1))
    if (p->uKind == kKindSample && !first) first = p;
  ASSERT_NE(first, nullptr);
  SReplayObjSample a;
  std::memcpy(&a, first->abPayload, sizeof(a));
  EXPECT_EQ(a.afPosition[1], 3000.0f);  // world position: the origin was zero
  std::memcpy(&a, first->abPayload, sizeof(a));
  EXPECT_EQ(a.afVelocity[2], 1.0f);
  EXPECT_LT(a.nForward, ring.GetCapacity());
}

TEST_F(ReplayTest, SaveChunksAddUpToTheImageAndAWrappedRingGivesSix) {
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 10);
  EXPECT_EQ(m.GetData().GetSaveChunkCount(), 5);
  std::vector<uint8_t> img = Save(m);
  const COrv7ReplayData& d = m.GetData();
  EXPECT_EQ(static_cast<int64_t>(img.size()),
            688 + 112 * (d.m_ring.GetCount() + d.m_events.GetCount()) + 48 * d.m_nObjectCount);
  EXPECT_EQ(static_cast<int64_t>(img.size()), d.GetImageSize());
  // Wrap the ring (9362 records).
  while (!m.GetData().m_ring.IsFull() || m.GetData().m_ring.m_nHead == 0) RecordFrame(m);
  EXPECT_EQ(m.GetData().GetSaveChunkCount(), 6);
  SReplaySaveChunk c4{}, c5{};
  m.GetData().GetSaveChunk(&c4, 4);
  m.GetData().GetSaveChunk(&c5, 5);
  EXPECT_EQ(c4.uSizeLow + c5.uSizeLow, 112u * 9362u);
  EXPECT_EQ(c5.pData, m.GetData().m_ring.m_pBuffer);
  SReplaySaveChunk c6{};
  m.GetData().GetSaveChunk(&c6, 6);
  EXPECT_EQ(c6.uSizeLow, 0u);
  EXPECT_EQ(c6.pData, nullptr);
  m.GetData().GetSaveChunk(nullptr, 0);
}

TEST_F(ReplayTest, MapImageCodes) {
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 30);
  std::vector<uint8_t> img = Save(m);
  std::vector<uint8_t> data(img.begin() + 352, img.end());
  const auto map = [](std::vector<uint8_t> v, bool bSkip, size_t uCut = 0) {
    COrv7ReplayData d;
    d.m_bOwnsBuffers = false;
    return d.MapImage(v.data(), static_cast<int32_t>(v.size() - uCut), bSkip);
  };
  EXPECT_EQ(map(data, false), 0);
  std::vector<uint8_t> v = data;
  v[0] = 'X';
  EXPECT_EQ(map(v, true), 1);
  v = data;
  v[28] = 111;  // record size
  EXPECT_EQ(map(v, true), 3);
  v = data;
  v[24] = 0x51;  // header size 337
  EXPECT_EQ(map(v, true), 1);
  w.nUnitCount = 3;
  EXPECT_EQ(map(data, false), 4);
  EXPECT_EQ(map(data, true), 0);
  w.nUnitCount = 2;
  w.nSlotCount = 7;
  EXPECT_EQ(map(data, false), 5);
  w.nSlotCount = ScriptWorld::kSlots;
  EXPECT_EQ(map(data, false, 1), 6);  // one byte short
  v = data;
  v[36] = 0xFF, v[37] = 0xFF, v[38] = 0xFF, v[39] = 0xFF;  // ring count -1
  EXPECT_EQ(map(v, true), 6);
  // The oldest ring record altered: rejected at version 4, accepted at version 3.
  v = data;
  const size_t uRing = 336 + 48 * ScriptWorld::kSlots + 112 * static_cast<size_t>(m.GetData().m_events.GetCount());
  v[uRing + 4] ^= 1;
  EXPECT_EQ(map(v, true), 6);
  v[4] = 3;
  EXPECT_EQ(map(v, true), 0);
  EXPECT_EQ(map(std::vector<uint8_t>(100, 0), true), 1);
}

TEST_F(ReplayTest, CanSaveAndStartNeedThreeAndAHalfSeconds) {
  for (const float fLen : {3.4f, 3.5f}) {
    COrv7ReplayManager m;
    w.fTime = 0.0f;
    // Headers at 0 (the one the record mode opens, and one more) and fLen, the newest, still open.
    Begin(m);
    m.GetStore().RecordFrameHeader();
    w.fTime = fLen;
    m.GetStore().RecordFrameHeader();
    EXPECT_EQ(m.CanSave(), fLen >= 3.5f) << fLen;
    w.bSaveEnabled = false;
    EXPECT_FALSE(m.CanSave());
    w.bSaveEnabled = true;
    EXPECT_EQ(m.StartPlay(2), fLen >= 3.5f) << fLen;
    EXPECT_EQ(m.GetMode(), fLen >= 3.5f ? COrv7ReplayManager::kPlaying : COrv7ReplayManager::kStartFailed);
  }
}

TEST_F(ReplayTest, SpeedSkipAndTheEndFade) {
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 300);
  ASSERT_TRUE(m.StartPlay(2));
  const COrv7ReplayPlay& p = m.GetPlay();
  EXPECT_EQ(p.GetWarning(), 0u);
  w.fFast = w.fSlow = 1.0f;
  m.Update(kReplayDt);
  EXPECT_EQ(w.fTimeScale, 3.25f);
  w.fFast = w.fSlow = 0.0f;
  // Up to 2 s before the end: the end fade starts once.
  while (p.GetEnd()->fTime - p.GetTime() > 2.0f) m.Update(kReplayDt);
  EXPECT_EQ(p.GetWarning(), 1u);
  EXPECT_FLOAT_EQ(w.fades.back()[3], 2.1f);
  const size_t nFades = w.fades.size();
  m.Update(kReplayDt);
  EXPECT_EQ(w.fades.size(), nFades);
  w.bSkip = true;
  m.Update(kReplayDt);
  EXPECT_EQ(m.GetMode(), COrv7ReplayManager::kFinished);
}

TEST_F(ReplayTest, TheMenuReadsThePlaybackClockAndTheProgressBar) {
  w.nSequence = 2;
  w.nMemory = 4ll << 30;  // the 20 MiB ring holds all 75 s
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 60 * 75);
  EXPECT_EQ(m.QueryMenuValue(6013), 1);
  w.bSaveEnabled = false;
  EXPECT_EQ(m.QueryMenuValue(6013), 0);
  ASSERT_TRUE(m.StartPlay(2));
  for (int32_t k = 0; k < 60 * 75 && m.GetPlay().GetTime() - m.GetPlay().GetLoopStart()->fTime < 61.5f; ++k) m.Update(kReplayDt);
  EXPECT_EQ(m.QueryMenuValue(8101), 1);
  EXPECT_EQ(m.QueryMenuValue(8102), 1);
  EXPECT_EQ(m.QueryMenuValue(1), 0);
  EXPECT_NEAR(m.GetProgressBarLength(), 1025.0f * 61.5f / 74.98f, 2.0f);
}

TEST_F(ReplayTest, ALoopWithoutACompleteFrameEndsThePlayback) {
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 300);
  ASSERT_TRUE(m.StartPlay(2));
  // Break the chain at the start: the first header's forward link names itself.
  Record* h = const_cast<Record*>(m.GetPlay().GetLoopStart());
  const int32_t nZero = 0;
  std::memcpy(h->abPayload + 4, &nZero, 4);
  m.GetPlay().Seek(nullptr);
  m.Update(kReplayDt);
  EXPECT_EQ(m.GetMode(), COrv7ReplayManager::kFinished);
}

TEST_F(ReplayTest, AShortFileOrABadSettingsBlockAppliesNothing) {
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 1;
  GetCurrentSetupRecord().anWord[5] = 0x30001;
  COrv7ReplayManager m;
  Begin(m);
  RecordFrames(m, 300);
  std::vector<uint8_t> img = Save(m);
  SOrv7PlayRecord& play = COrv7Property::GetInstance().GetCurrentPlay();
  play.nMissionId = 42;
  COrv7ReplayViewerInfo& viewer = GetReplayViewerInfo();
  const auto load = [&](const std::vector<uint8_t>& v, size_t uSize) {
    void* p = HeapCopy(v);
    const bool b = viewer.Load(p, static_cast<int32_t>(uSize));
    if (!b) GetProgramHeap().Free(p);
    return b;
  };
  std::vector<uint8_t> v = img;
  EXPECT_FALSE(load(v, 687));
  std::vector<uint8_t> bad = img;
  bad[4] = 1;  // settings version 1
  EXPECT_FALSE(load(bad, bad.size()));
  bad = img;
  bad[352 + 72] ^= 1;  // the data image's CRC: rejected whole before any setting
  EXPECT_FALSE(load(bad, bad.size()));
  bad = img;
  bad[12] = 9;  // an unknown mission
  EXPECT_FALSE(load(bad, bad.size()));
  EXPECT_EQ(play.nMissionId, 42);
  EXPECT_EQ(viewer.GetImage(), nullptr);
  EXPECT_TRUE(load(img, img.size()));
  EXPECT_EQ(play.nMissionId, 1);  // the recorded play's own mission id
  viewer.ReleaseImage();
  EXPECT_EQ(viewer.GetImage(), nullptr);
  EXPECT_EQ(viewer.GetDataImageSize(), 0);
  viewer.ReleaseImage();
}

// A scripted mission recorded at 60 Hz, saved by its chunks, loaded into a fresh replay mission
// and played at the same frame times: the same clock, the same records in the same order, the
// recorded poses and player blocks; a second pass repeats the first.
// A file of another mission's object count passes the viewer's check but not the mapping: the
// playback does not start and the image is let go.
TEST_F(ReplayTest, AnImageTheMissionCannotMapIsLetGo) {
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 1;
  GetCurrentSetupRecord().anWord[5] = 0x30001;
  std::vector<uint8_t> img;
  {
    COrv7ReplayManager m;
    Begin(m);
    RecordFrames(m, 300);
    img = Save(m);
  }
  for (const bool bUnits : {false, true}) {
    ASSERT_TRUE(GetReplayViewerInfo().Load(HeapCopy(img), static_cast<int32_t>(img.size())));
    w.bReplay = true;
    (bUnits ? w.nUnitCount : w.nSlotCount) += 1;
    {
      COrv7ReplayManager m;
      m.Initialize();
      EXPECT_FALSE(m.GetData().IsMapped());
      EXPECT_EQ(GetReplayViewerInfo().GetImage(), nullptr);
      EXPECT_FALSE(m.StartPlay(3));
      m.GetData().Release();
    }
    (bUnits ? w.nUnitCount : w.nSlotCount) -= 1;
    w.bReplay = false;
  }
}

TEST_F(ReplayTest, ARecordedMissionPlaysBackBitForBit) {
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 1;
  GetCurrentSetupRecord().anWord[5] = 0x30001;
  std::vector<float> headerTimes;
  std::vector<uint8_t> img;
  SReplayLaunchData launch{};
  launch.nKind = 5;
  launch.shooter.m_nId = 1;
  launch.shooter.m_uGeneration = 4;
  launch.afPosition[0] = 410.0f, launch.afPosition[1] = 3000.0f, launch.afPosition[2] = 250.0f;
  {
    COrv7ReplayManager m;
    w.fTime = 1.0f;
    Begin(m);  // opens the first frame
    m.GetStore().RecordMusic(3, 0);
    // A line of the frame the record mode started in plays back too.
    m.GetStore().RecordRadio(1, 3);
    RecordFrames(m, 300, [&](int32_t k, COrv7ReplayStore& s) {
      if (k == 30) s.RecordRadio(2, 5);
      if (k == 60) s.RecordFade(0.5f, 1);
      if (k == 90) s.RecordLaunch(launch);
      if (k == 120) s.RecordSoundCue(3, 7);
    });
    for (const Record* p = m.GetData().m_ring.Front(); p; p = m.GetData().m_ring.Next(p, 1))
      if (p->uKind == kKindFrame) headerTimes.push_back(p->fTime);
    img = Save(m);
    // The fuzzers' seeds (fuzz/mission/make_replay_seeds.sh): this file, and its ring records as
    // the payload target reads them (kind, time step, payload).
    if (const char* pszDir = std::getenv("ORV_REPLAY_SEED_DIR")) {
      std::vector<uint8_t> records;
      float fLast = 1.0f;
      for (const Record* p = m.GetData().m_ring.Front(); p && records.size() < 120 * 106; p = m.GetData().m_ring.Next(p, 1)) {
        if (p->uKind == kKindFrame) continue;
        records.push_back(static_cast<uint8_t>(p->uKind));
        records.push_back(static_cast<uint8_t>((p->fTime - fLast) * 64.0f));
        fLast = p->fTime;
        records.insert(records.end(), p->abPayload, p->abPayload + kPayloadSize);
      }
      for (const auto& [name, bytes] : {std::pair{"replay_file/roundtrip", img}, std::pair{"replay_payloads/roundtrip", records}}) {
        if (FILE* f = std::fopen((std::string(pszDir) + "/" + name).c_str(), "wb")) {
          std::fwrite(bytes.data(), 1, bytes.size(), f);
          std::fclose(f);
        }
      }
    }
  }
  ASSERT_EQ(headerTimes.size(), 301u);
  void* pFile = HeapCopy(img);
  ASSERT_TRUE(GetReplayViewerInfo().Load(pFile, static_cast<int32_t>(img.size())));

  // The replay mission.
  w.bReplay = true;
  Pose(0.0f);
  COrv7ReplayManager m;
  m.Initialize();
  ASSERT_TRUE(m.GetData().IsMapped());
  struct Applied {
    std::vector<uint8_t> bytes;
    float fTime;
    bool bEvent;
  };
  static std::vector<Applied>* s_pLog = nullptr;
  static const COrv7ReplayData* s_pData = nullptr;
  std::vector<Applied> log;
  s_pLog = &log;
  s_pData = &m.GetData();
  COrv7ReplayPlay::SetApplyObserver([](const Record& r, float t) {
    const bool bEvent = &r >= s_pData->m_events.m_pBuffer && &r < s_pData->m_events.m_pBuffer + s_pData->m_events.GetCapacity();
    s_pLog->push_back({Bytes(r), t, bEvent});
  });
  ASSERT_TRUE(m.StartPlay(3));
  const COrv7ReplayPlay& play = m.GetPlay();
  EXPECT_EQ(play.GetTime(), headerTimes[0]);
  const auto& ring = m.GetData().m_ring;

  std::vector<std::vector<Applied>> passes;
  std::vector<std::vector<float>> clocks;
  // A pass begins with its seek, which plays the first frame: what the seek applied (at the
  // start, and in the update that loops) belongs to the pass that follows it.
  const auto split = [](auto& v, size_t n) {
    std::remove_reference_t<decltype(v)> tail(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
    v.resize(n);
    return tail;
  };
  auto carryLog = log;
  auto carryRadio = w.radio;
  auto carryCues = w.cues;
  auto carryLaunches = w.launches;
  for (int32_t nPass = 0; nPass < 2; ++nPass) {
    log = carryLog;
    w.radio = carryRadio;
    w.cues = carryCues;
    w.launches = carryLaunches;
    w.moves.clear();
    w.blocks.clear();
    std::vector<float> clock;
    for (int32_t k = 1;; ++k) {
      const float fBefore = play.GetTime();
      const size_t anBefore[4] = {log.size(), w.radio.size(), w.cues.size(), w.launches.size()};
      w.fPlayTime = fBefore + kReplayDt;
      m.Update(kReplayDt);
      m.LateUpdate(kReplayDt);
      if (play.GetTime() < fBefore) {  // looped
        carryLog = split(log, anBefore[0]);
        carryRadio = split(w.radio, anBefore[1]);
        carryCues = split(w.cues, anBefore[2]);
        carryLaunches = split(w.launches, anBefore[3]);
        break;
      }
      ASSERT_LT(static_cast<size_t>(k), headerTimes.size());
      EXPECT_EQ(play.GetTime(), headerTimes[static_cast<size_t>(k)]) << k;
      clock.push_back(play.GetTime());
    }
    // The frame records in ring order from the first header, byte for byte.
    const Record* r = ring.Front();
    size_t nFrame = 0;
    for (const Applied& a : log) {
      if (a.bEvent) continue;
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(a.bytes, Bytes(*r)) << nFrame;
      r = ring.Next(r, 1);
      ++nFrame;
    }
    EXPECT_GT(nFrame, 300u * 3u);
    // Every move at a sample's own time is the sample's recorded world position.
    size_t nExact = 0;
    for (const Move& mv : w.moves) {
      for (const Record* p = ring.Front(); p; p = ring.Next(p, 1)) {
        if (p->uKind != kKindSample || p->fTime != mv.fTime || p->abPayload[12] != mv.nSlot) continue;
        float want[3];
        m.GetPlay().GetObj().WorldPosition(p, want);
        EXPECT_EQ(std::memcmp(want, mv.m.afPosition, 12), 0) << mv.nSlot << " at " << mv.fTime;
        ++nExact;
      }
    }
    EXPECT_GT(nExact, 100u);
    // Player blocks at their own record's time are the recorded bytes.
    size_t nBlocks = 0;
    for (const Block& b : w.blocks) {
      for (const Record* p = ring.Front(); p; p = ring.Next(p, 1)) {
        if (p->uKind != b.uKind || p->fTime != b.fTime) continue;
        EXPECT_EQ(std::memcmp(p->abPayload, b.bytes.data(), b.bytes.size()), 0) << b.uKind << " at " << b.fTime;
        ++nBlocks;
      }
    }
    EXPECT_GT(nBlocks, 200u);
    EXPECT_EQ(w.radio, (std::vector<int32_t>{103, 205}));
    EXPECT_EQ(w.cues, std::vector<int32_t>{3007});
    ASSERT_EQ(w.launches.size(), 1u);
    passes.push_back(log);
    clocks.push_back(clock);
  }
  ASSERT_EQ(passes[0].size(), passes[1].size());
  for (size_t i = 0; i < passes[0].size(); ++i) {
    EXPECT_EQ(passes[0][i].bytes, passes[1][i].bytes);
    EXPECT_EQ(passes[0][i].fTime, passes[1][i].fTime);
  }
  EXPECT_EQ(clocks[0], clocks[1]);
  // The music record came from the event queue.
  ASSERT_NE(play.GetMusic(), nullptr);
  COrv7ReplayPlay::SetApplyObserver(nullptr);
  m.GetData().Release();
  EXPECT_EQ(GetReplayViewerInfo().GetImage(), nullptr);
}

// Hostile files. A recording with every kind the scripted world gives, saved; then copies of
// it with one record made bad: NaN or an infinity in a float field of its kind, or a handle that
// names no object. The CRCs are made good again, as a forger would. Each bad record is refused
// alone (nothing not finite reaches the world, the record is never applied) and the rest plays; a
// time that is not finite or runs back refuses the file whole.
class ReplayProbeTest : public ReplayTest {
protected:
  void SetUp() override {
    ReplayTest::SetUp();
    COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 1;
    GetCurrentSetupRecord().anWord[5] = 0x30001;
    COrv7ReplayManager m;
    w.fTime = 1.0f;
    Begin(m);
    SReplayLaunchData launch{};
    launch.shooter = w.views[1].handle;
    launch.afPosition[2] = 5.0f;
    SArmsDestroyData destroy{};
    destroy.hit = w.views[1].handle;
    uint8_t abImpact[kArmsImpactSize] = {};
    RecordFrames(m, 300, [&](int32_t k, COrv7ReplayStore& s) {
      if (k == 10) s.OnUnitAppear(1);
      if (k == 20) s.RecordCreate(1);
      if (k == 30) s.RecordRadio(2, 5);
      if (k == 60) s.RecordFade(0.5f, 1);
      if (k == 90) s.RecordLaunch(launch);
      if (k == 100) s.RecordArmsDestroy(destroy);
      if (k == 100) s.RecordArmsImpact(abImpact);
    });
    m_img = Save(m);
    m_uRing = 352 + 336 + 48 * ScriptWorld::kSlots + 112 * static_cast<size_t>(m.GetData().m_events.GetCount());
    m_nRing = m.GetData().m_ring.GetCount();
  }
  Record* RecordAt(std::vector<uint8_t>& v, int32_t i) { return reinterpret_cast<Record*>(v.data() + m_uRing + 112 * static_cast<size_t>(i)); }
  // The ring index of the nth record of a kind (the last one when there are fewer).
  int32_t Find(uint32_t uKind, int32_t nth) {
    int32_t nAt = -1;
    for (int32_t i = 0; i < m_nRing; ++i)
      if (RecordAt(m_img, i)->uKind == uKind && (nAt = i, nth-- == 0)) break;
    return nAt;
  }
  static void Recrc(std::vector<uint8_t>& v, size_t uRing, int32_t nRing) {
    const uint32_t a = ReplayRecordCrc(reinterpret_cast<const Record*>(v.data() + uRing));
    const uint32_t b = ReplayRecordCrc(reinterpret_cast<const Record*>(v.data() + uRing + 112 * static_cast<size_t>(nRing - 1)));
    std::memcpy(v.data() + 352 + 72, &a, 4);
    std::memcpy(v.data() + 352 + 76, &b, 4);
  }
  struct Played {
    bool bLoaded = false, bStarted = false, bFinite = true, bBadApplied = false;
    size_t nApplied = 0, nMoves = 0;
  };
  // Loads and plays the image for n frames; pBad (in the image) is watched for.
  Played Play(const std::vector<uint8_t>& v, int32_t nFrames, const Record* pBad = nullptr) {
    Played out;
    void* p = HeapCopy(v);
    out.bLoaded = GetReplayViewerInfo().Load(p, static_cast<int32_t>(v.size()));
    if (!out.bLoaded) {
      GetProgramHeap().Free(p);
      return out;
    }
    static Played* s_pOut = nullptr;
    static std::vector<uint8_t> s_bad;
    s_pOut = &out;
    s_bad = pBad ? Bytes(*pBad) : std::vector<uint8_t>{};
    COrv7ReplayPlay::SetApplyObserver([](const Record& r, float) {
      ++s_pOut->nApplied;
      if (!s_bad.empty() && Bytes(r) == s_bad) s_pOut->bBadApplied = true;
    });
    w.bReplay = true;
    w.moves.clear();
    w.blocks.clear();
    w.launches.clear();
    {
      COrv7ReplayManager m;
      m.Initialize();
      out.bStarted = m.StartPlay(3);
      for (int32_t k = 0; out.bStarted && k < nFrames; ++k) {
        m.Update(kReplayDt);
        m.LateUpdate(kReplayDt);
      }
      m.GetData().Release();
    }
    w.bReplay = false;
    COrv7ReplayPlay::SetApplyObserver(nullptr);
    const auto finite = [](const float* pf, size_t n) {
      for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(pf[i])) return false;
      return true;
    };
    for (const Move& mv : w.moves) out.bFinite &= finite(mv.m.afPosition, 3) && finite(mv.m.afAngles, 3) &&
                                                  std::isfinite(mv.m.fParamB) && std::isfinite(mv.m.fThrottle);
    for (const Block& b : w.blocks)
      if (b.uKind != kKindPlayerD)
        for (size_t o = 8; o + 4 <= b.bytes.size(); o += 4) out.bFinite &= finite(reinterpret_cast<const float*>(b.bytes.data() + o), 1);
    for (const SReplayLaunchData& l : w.launches) out.bFinite &= finite(l.afPosition, 3) && finite(l.afRows, 9);
    out.nMoves = w.moves.size();
    return out;
  }
  std::vector<uint8_t> m_img;
  size_t m_uRing = 0;
  int32_t m_nRing = 0;
};

TEST_F(ReplayProbeTest, EachBadRecordIsRefusedAloneAndTheRestPlays) {
  const Played good = Play(m_img, 400);
  ASSERT_TRUE(good.bLoaded && good.bStarted && good.bFinite);
  const float fNaN = std::nanf(""), fInf = INFINITY;
  const struct {
    uint32_t uKind;
    int32_t nth;
    size_t uOffset;  // in the record
  } probes[] = {
      {kKindFrame, 40, 8 + 24},          {kKindFrame, 40, 8 + 36},         {kKindFrame, 0, 8 + 24},
      {kKindFrame, 41, 8 + 8},           {kKindSample, 30, 8 + 24},        {kKindSample, 31, 8 + 52},
      {kKindSample, 0, 8 + 64},          {kKindUnitAppear, 0, 8 + 4},      {kKindCreate, 0, 8 + 8},
      {kKindPlayerA, 20, 8 + 8},         {kKindPlayerB, 20, 8 + 60},       {kKindPlayerEffect, 20, 8 + 12},
      {kKindPlayerLocator, 20, 8 + 8},   {kKindPlayerLocator, 21, 8 + 44}, {kKindLaunch, 0, 8 + 20},
      {kKindLaunch, 0, 8 + 68},          {kKindArmsDestroy, 0, 8 + 24},    {kKindArmsImpact, 0, 8 + 36},
      {kKindFade, 0, 8 + 0},
  };
  for (const auto& probe : probes) {
    const int32_t i = Find(probe.uKind, probe.nth);
    ASSERT_GE(i, 0) << probe.uKind;
    for (const float f : {fNaN, fInf, -fInf}) {
      std::vector<uint8_t> v = m_img;
      std::memcpy(reinterpret_cast<uint8_t*>(RecordAt(v, i)) + probe.uOffset, &f, 4);
      Recrc(v, m_uRing, m_nRing);
      const Played p = Play(v, 400, RecordAt(v, i));
      SCOPED_TRACE(testing::Message() << "kind " << probe.uKind << " +" << probe.uOffset << " = " << f);
      EXPECT_TRUE(p.bLoaded && p.bStarted);
      EXPECT_TRUE(p.bFinite);
      EXPECT_FALSE(p.bBadApplied);
      EXPECT_GT(p.nApplied, good.nApplied / 2);
      EXPECT_GT(p.nMoves, good.nMoves / 2);
    }
  }
  // Handles that name no object, or another generation: the record applies to nothing.
  for (const int16_t nSlot : {int16_t{7}, int16_t{-2}, int16_t{30000}}) {
    std::vector<uint8_t> v = m_img;
    for (const uint32_t uKind : {kKindSample, kKindCreate, kKindLaunch}) {
      const int32_t i = Find(uKind, 5);
      const size_t uHandle = uKind == kKindSample ? 12 : uKind == kKindLaunch ? 12 : 0;
      std::memcpy(RecordAt(v, i)->abPayload + uHandle, &nSlot, 2);
    }
    Recrc(v, m_uRing, m_nRing);
    const Played p = Play(v, 400);
    EXPECT_TRUE(p.bStarted && p.bFinite) << nSlot;
    EXPECT_GT(p.nMoves, good.nMoves / 2) << nSlot;
  }
  // A time that is not finite, or earlier than the record before it: the file is refused.
  for (const float t : {fNaN, fInf, 0.5f}) {
    std::vector<uint8_t> v = m_img;
    std::memcpy(&RecordAt(v, m_nRing / 2)->fTime, &t, 4);
    Recrc(v, m_uRing, m_nRing);
    EXPECT_FALSE(Play(v, 1).bLoaded) << t;
  }
  std::vector<uint8_t> v = m_img;
  RecordAt(v, m_nRing / 2)->uKind = 40;
  Recrc(v, m_uRing, m_nRing);
  EXPECT_FALSE(Play(v, 1).bLoaded);
}

// The ring cut at every record boundary. Cut bytes do not add up: refused. A cut whose header
// counts and CRCs were made to match is a shorter recording whose last links name records that
// are gone: it plays, or (too short) does not start, and nothing it applies is not finite.
TEST_F(ReplayProbeTest, ARingCutAtEveryRecordBoundary) {
  size_t nPlayed = 0;
  for (int32_t n = 1; n < m_nRing; ++n) {
    std::vector<uint8_t> v(m_img.begin(), m_img.begin() + static_cast<std::ptrdiff_t>(m_uRing + 112 * static_cast<size_t>(n)));
    ASSERT_FALSE(Play(v, 1).bLoaded) << n;
    std::memcpy(v.data() + 352 + 36, &n, 4);
    Recrc(v, m_uRing, n);
    const Played p = Play(v, 30);
    ASSERT_TRUE(p.bLoaded) << n;
    EXPECT_TRUE(p.bFinite) << n;
    nPlayed += p.bStarted ? 1 : 0;
  }
  EXPECT_GT(nPlayed, static_cast<size_t>(m_nRing) / 5);  // those of 3.5 s and more
}

}  // namespace
