// The mission sound over the real sound manager, task list and music director: pauses, tones,
// destroy sounds and script sounds.
#include <gtest/gtest.h>

#include <vector>

#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "core/Clock.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "sound/PlatformSound.h"
#include "sound/SoundDirector.h"
#include "sound/TaskObject.h"
#include "xaudio2/sim.h"

namespace {
// The hooks are plain function pointers, so their lambdas can't capture; these namespace variables
// are how a test changes the answers.
bool g_bOnlinePlay = false;
zylib::Vector4 g_camera{};

// Does nothing when updated, so it stays in the list until something else ends it. Tests use it to
// see whether a call empties the task list.
class CIdleTask : public COrv7TaskObject {
public:
  CIdleTask() : COrv7TaskObject(10, 3) {}
  void Update() override {}
};

// Works on the shared mission sound, not on a member. SetUp and TearDown both assign a fresh
// object to it, so flags, tones and the player set don't pass from one test to the next.
class MissionSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    // One execution of buffering is the single frame that the guarded tone test allows for in its
    // timing.
    audiokitsim::SetBufferingExecutions(1);
    ASSERT_EQ(SoundStartup(), 1);
    m_pSound = GetSoundManager();
    std::vector<audiokit::CueDesc> cues;
    // Number and name run together, so a script can play "cue40" by name and the test can count
    // cue 40 by number.
    for (int32_t i = 0; i < 60; ++i) cues.push_back({i, "cue" + std::to_string(i), -1, 0, 0, 0});
    m_sheet = audiokit::WriteCueSheet(cues);
    // The same sheet goes into six slots, so a cue number alone proves nothing about the bank; the
    // checks ask for slot and cue together.
    for (uint32_t slot : {0u, 1u, 2u, 3u, 7u, 11u})
      ASSERT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), slot), 1);
    m_pSound->SetDefault3DDistance(1.0f, 1000.0f);
    ASSERT_TRUE(COrv7TaskList::Create(0, 1024, 512, 512, 32, 0, 0, 0));
    COrv7PlayMode::Set(true, true, false);
    g_bOnlinePlay = false;
    g_camera = zylib::Vector4{0, 0, 0, 1};
    SMissionSoundHooks h;
    h.pfnIsOnlinePlay = [] { return g_bOnlinePlay; };
    h.pfnGetCamera = [](zylib::Vector4* p, zylib::Matrix44* r) {
      *p = g_camera;
      *r = zylib::Matrix44{};
      // An identity rotation with the camera at the origin, so an object's x position is its
      // distance from the listener.
      r->row[0].x = r->row[1].y = r->row[2].z = r->row[3].w = 1.0f;
      return true;
    };
    h.pfnGetHearingRange = [] { return 5000.0f; };
    COrv7MissionSound::SetHooks(h);
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    // Fixes a frame at 1/60 s, which lets tests turn frame counts into time: 6 frames are 100 ms.
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
    ms() = COrv7MissionSound();
  }
  void TearDown() override {
    // The mission sound is reset first, while the task list and the sound manager that its tones
    // and tasks belong to still exist. The sound manager then goes after the task list, and the
    // simulated engine last.
    ms() = COrv7MissionSound();
    COrv7MissionSound::SetHooks(SMissionSoundHooks());
    COrv7TaskList::Destroy(0);
    COrv7PlayMode::Setup();
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    COrv7Sound::Shutdown();
    audiokitsim::ClearFiles();
    xaudio2sim::Reset();
    CoUninitialize();
  }
  static COrv7MissionSound& ms() { return COrv7MissionSound::Get(); }
  // One frame updates the sound manager, then sweeps the tasks. It does not call the mission
  // sound's own Update; tests that need that step call it themselves.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      m_pSound->Update();
      if (COrv7TaskList* l = COrv7TaskList::Get(0)) l->Sweep();
    }
  }
  COrv7Sound* m_pSound = nullptr;
  std::vector<uint8_t> m_sheet;
  float m_fSavedDelta = 0.0f;
};

TEST_F(MissionSoundTest, TheMenuPauseBlocksTheEventResumes) {
  COrv7SoundHandle one;
  m_pSound->Play(&one, 0, 1, 100);
  Frames(2);
  ms().SetMenuPause(true);
  EXPECT_EQ(one.GetVoice()->m_nState, kVoicePaused);
  EXPECT_TRUE(COrv7TaskList::Get(0)->IsPaused());
  // Each event pause is set and released while the menu pause holds. A release that ignored the
  // menu would restart the voice and the task list here.
  ms().SetEventPause4(1);
  ms().SetEventPause4(0);
  ms().SetEventPause8(1);
  ms().SetEventPause8(0);
  EXPECT_EQ(one.GetVoice()->m_nState, kVoicePaused) << "the event resumes leave the menu pause alone";
  EXPECT_TRUE(COrv7TaskList::Get(0)->IsPaused());
  // Bit 0 stands for pause reason 0, so the voice is held by a reason that is still registered,
  // not only by its own state.
  EXPECT_NE(m_pSound->GetPauseReasons() & 1u, 0u);
  ms().m_bStopped = 0;
  ms().SetMenuPause(false);
  EXPECT_EQ(one.GetVoice()->m_nState, kVoicePlaying);
  EXPECT_FALSE(COrv7TaskList::Get(0)->IsPaused());
  EXPECT_EQ(m_pSound->GetPauseReasons(), 0u);
}

TEST_F(MissionSoundTest, LeavingTheMenuPauseWithBit4ResumesOnlyTheStreams) {
  COrv7SoundHandle one;
  m_pSound->Play(&one, 0, 1, 100);
  // The stream bank needs an archive with both a cue sheet and a wave bank. The file is registered
  // with a backslash and opened with the "sim:" prefix and a forward slash; the two names have to
  // reach the same entry.
  audiokitsim::AddFile("target\\MUSIC.PAC",
                       audiokit::WriteArchive({{1, audiokit::kArchiveSheet, m_sheet},
                                               {0, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank({0})}}));
  ASSERT_EQ(m_pSound->LoadStreamBank(0, "sim:target/MUSIC.PAC", 0, 1), 1);
  COrv7SoundHandle stream = m_pSound->PlayStream(0, 0, 2, 0);
  COrv7SoundPlayer* pStream = stream.GetVoice();
  ASSERT_NE(pStream, nullptr);
  Frames(2);
  // The event pause comes first and is never released, so its bit is still set when the menu
  // closes. That leftover bit is what splits the result: the stream plays on, while the ordinary
  // voice and reason 0 stay paused.
  ms().SetEventPause4(1);
  ms().SetMenuPause(true);
  ASSERT_EQ(pStream->m_nState, kVoicePaused);
  ms().SetMenuPause(false);
  EXPECT_EQ(pStream->m_nState, kVoicePlaying);
  EXPECT_EQ(one.GetVoice()->m_nState, kVoicePaused);
  EXPECT_NE(m_pSound->GetPauseReasons() & 1u, 0u) << "reason 0 stays";
  EXPECT_TRUE(ms().m_aTones[COrv7MissionSound::kTonePause].IsPlaying());
}

TEST_F(MissionSoundTest, EventPause2InOnlinePlayResumesTheReasonItPaused) {
  struct Case {
    bool bOnline, bOnlinePlay, bReason0;
  };
  // Reason 0 is taken offline, and online when the online play hook says yes. In the third row,
  // online without online play, neither reason 0 nor the pause bit is set.
  for (const Case& c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
    COrv7PlayMode::Set(true, true, c.bOnline);
    g_bOnlinePlay = c.bOnlinePlay;
    ms().SetEventPause2(1);
    EXPECT_EQ((m_pSound->GetPauseReasons() & 1u) != 0, c.bReason0) << c.bOnline << c.bOnlinePlay;
    EXPECT_EQ((ms().m_uPauseBits & COrv7MissionSound::kPause2) != 0, c.bReason0);
    ms().SetEventPause2(0);
    // Zero for the whole set, not just bit 0: the release has to undo whichever reason the pause
    // took, including in the row where that was not reason 0.
    EXPECT_EQ(m_pSound->GetPauseReasons(), 0u) << c.bOnline << c.bOnlinePlay;
    EXPECT_FALSE(COrv7TaskList::Get(0)->IsPaused());
  }
  // Values other than 0 and 1 pause as 1 does, with the bit left clear.
  COrv7PlayMode::Set(true, true, false);
  ms().SetEventPause2(7);
  EXPECT_NE(m_pSound->GetPauseReasons() & 1u, 0u);
  EXPECT_EQ(ms().m_uPauseBits, 0u);
  // The bit was never set for the value 7, so this release is given with no bit to go by. The next
  // pause then starts from a clear set of bits.
  ms().SetEventPause2(0);
  ms().SetEventPause4(3);
  EXPECT_EQ(ms().m_uPauseBits, 0u);
  EXPECT_TRUE(COrv7TaskList::Get(0)->IsPaused());
  EXPECT_TRUE(ms().m_aTones[COrv7MissionSound::kTonePause].IsPlaying());
}

// The HUD's DFM, warning and ASM tones play on the HUD tone channels: each stops its channel,
// then starts its loop or its one-shot (bank 1).
TEST_F(MissionSoundTest, TheHudsTonesPlayOnTheHudToneChannels) {
  COrv7SoundHandle& dfm = ms().m_aTones[COrv7MissionSound::kToneHud1];
  COrv7SoundHandle& warning = ms().m_aTones[COrv7MissionSound::kToneHud2];
  COrv7MissionSound::PlayDfmTone(0);
  EXPECT_TRUE(dfm.IsPlaying());
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 23), 1);
  COrv7MissionSound::PlayDfmTone(3);
  // Stopping is not immediate, so two frames pass before the channel and the cue count are read.
  Frames(2);
  EXPECT_FALSE(dfm.IsPlaying());
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 23), 0);
  COrv7MissionSound::PlayWarningTone(4);
  EXPECT_TRUE(warning.IsPlaying());
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 30), 1);
  COrv7MissionSound::PlayWarningTone(5);
  Frames(2);
  EXPECT_FALSE(warning.IsPlaying());
  COrv7MissionSound::PlayAsmTone(1);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 24), 1);
  COrv7MissionSound::ClearToneCounts();
}

TEST_F(MissionSoundTest, TwoGuardedTonesWithin200MsPlayOnce) {
  ms().OnGuardedTone();
  COrv7SoundHandle& h = ms().m_aTones[COrv7MissionSound::kToneGuarded];
  ASSERT_TRUE(h.IsPlaying());
  // A new id means a new voice. Comparing ids tells a restart from a tone that simply went on,
  // which IsPlaying can't show.
  const uint32_t uFirst = h.m_auId[0];
  Frames(6);  // 100 ms
  ms().OnGuardedTone();
  EXPECT_EQ(h.m_auId[0], uFirst);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 9), 1);
  // 6 + 9 frames are 250 ms; less the buffering frame, the tone has played for about 233 ms, which
  // is past the 200 ms limit.
  Frames(9);  // 250 ms in all, the first frame buffering
  ms().OnGuardedTone();
  EXPECT_NE(h.m_auId[0], uFirst) << "played long enough: it starts again";
  ms().m_bStopped = 1;
  const uint32_t uSecond = h.m_auId[0];
  // 20 frames are about 333 ms, long enough for a restart, so only the stop flag can be what holds
  // the tone back.
  Frames(20);
  ms().OnGuardedTone();
  EXPECT_EQ(h.m_auId[0], uSecond) << "nothing while stopped";
}

TEST_F(MissionSoundTest, DestroyedObjectsNearerThan150PlayCue18FurtherCue14) {
  struct Case {
    float fDistance;
    int32_t nCue;
  };
  // 149 and 150 sit on either side of the limit, and 150 itself already counts as far. The order
  // near, far, near, far also shows that no choice sticks from the object before.
  for (const Case& c : {Case{149.0f, 18}, Case{150.0f, 14}, Case{10.0f, 18}, Case{400.0f, 14}}) {
    // Clears the voices of the previous round; without this the counts below would include them.
    m_pSound->StopAll();
    Frames(2);
    SMissionSoundObject o;
    o.nKind = 3;
    o.nClass = 2;
    o.position = zylib::Vector4{c.fDistance, 0, 0, 1};
    ms().OnObjectDestroyed(o);
    EXPECT_EQ(m_pSound->GetCuePlayingCount(2, c.nCue), 1) << c.fDistance;
    EXPECT_EQ(m_pSound->GetCuePlayingCount(2, c.nCue == 18 ? 14 : 18), 0) << c.fDistance;
  }
  // Kind 10 plays nothing; class 13 adds two cues 34.
  m_pSound->StopAll();
  Frames(2);
  SMissionSoundObject o;
  o.nKind = 10;
  ms().OnObjectDestroyed(o);
  EXPECT_EQ(m_pSound->GetActiveVoiceCount(), 0);
  // Kind 3 is the one that sounded above, so the silence before this came from kind 10 and not
  // from the rest of the object.
  o.nKind = 3;
  o.nClass = 13;
  ms().OnObjectDestroyed(o);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 34), 2);
}

TEST_F(MissionSoundTest, ScriptSoundsUseTheFourScriptBanksOnly) {
  struct Case {
    int32_t nBank;
    uint32_t uSlot;
  };
  // The script's bank number is not the slot: 0 to 2 match, but 3 goes to slot 11.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 11}}) {
    ms().ScriptPlaySound(c.nBank, "cue40");
    EXPECT_EQ(m_pSound->GetCuePlayingCount(c.uSlot, 40), 1) << c.nBank;
  }
  // 4 is the first number past the table, and 11 is a loaded slot that is not a script bank
  // number, so using the number directly as a slot would play there. The negative and the very
  // large value would index outside a table if they weren't checked.
  for (int32_t nBank : {-1, 4, 11, 1 << 30}) ms().ScriptPlaySound(nBank, "cue41");
  for (uint32_t slot : {0u, 1u, 2u, 3u, 7u, 11u}) EXPECT_EQ(m_pSound->GetCuePlayingCount(slot, 41), 0);
  ms().ScriptPlaySound3D(2, "cue42", 5.0f, 0.0f, 0.0f, 30.0f);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 42), 1);
  // Slot 7 is loaded and has a cue42, yet the count in slot 2 stays at 1 because 7 is not a script
  // bank.
  ms().ScriptPlaySound3D(7, "cue42", 5.0f, 0.0f, 0.0f, 30.0f);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 42), 1);
  // Through the script's entry point, by name.
  COrv7MissionSound::ScriptCue cue{};
  cue.nBank = 1;
  cue.pszName = "cue43";
  COrv7MissionSound::PlayScriptCue(cue);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 43), 1);
}

TEST_F(MissionSoundTest, AlertsAndHudTones) {
  ms().SetAlert(1, true);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 20), 1);
  ms().SetAlert(2, false);
  EXPECT_EQ(ms().m_aTones[COrv7MissionSound::kToneAlert].GetVoice()->m_nCue, 15);
  ms().SetAlert(3, false);
  // The first two alerts are read straight after the call; this one is read only after a frame and
  // the mission sound's own update.
  Frames(1);
  ms().Update();
  EXPECT_EQ(ms().m_aTones[COrv7MissionSound::kToneAlert].GetVoice()->m_nCue, 48);
  ms().LockTone(1);
  EXPECT_EQ(ms().m_aTones[COrv7MissionSound::kToneLock].GetVoice()->m_nCue, 14);
  ms().m_bHudTonesOff = 1;
  // With the HUD tones off the call starts nothing, but it still ends the lock tone that cue 14
  // was playing. The voice is fading out rather than gone, which is why it can still be asked for
  // here.
  ms().LockTone(0);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 13), 0) << "nothing new";
  EXPECT_TRUE(ms().m_aTones[COrv7MissionSound::kToneLock].GetVoice()->IsStopping());
}

TEST_F(MissionSoundTest, ResetAndStopAllEndTheTasks) {
  // The placement arguments put the task into list 0, which ends it; the test keeps no pointer and
  // must not delete it.
  new (0, COrv7TaskObject::kAnyClass) CIdleTask();
  new (0, COrv7TaskObject::kAnyClass) CIdleTask();
  Frames(1);
  ASSERT_EQ(COrv7TaskList::Get(0)->GetCount(), 2);
  // Reset empties the list at once, with no frame between. After StopAll further down, the count
  // is read one frame later.
  ms().Reset();
  EXPECT_EQ(COrv7TaskList::Get(0)->GetCount(), 0);
  EXPECT_EQ(COrv7SoundDirector::GetInstance().m_bResumeAtOffset, 1);
  // The director is a singleton that the fixture does not restore, so the flag is put back by
  // hand.
  COrv7SoundDirector::GetInstance().m_bResumeAtOffset = 0;
  new (0, COrv7TaskObject::kAnyClass) CIdleTask();
  ms().StopAll();
  Frames(1);
  EXPECT_EQ(COrv7TaskList::Get(0)->GetCount(), 0);
  EXPECT_FALSE(ms().IsRunning());
  // StopAll has left the mission sound stopped; the flag is cleared so that Freeze is tried on a
  // running one.
  ms().m_bStopped = 0;
  ms().Freeze();
  EXPECT_TRUE(COrv7TaskList::Get(0)->IsPaused());
  EXPECT_EQ(ms().m_bStayPaused, 1);
}

// An object's event: a flak burst's own task plays its centre cue (2, 63) where the object is; a
// kind-15 object's burner task ("ICBN_BURNER" of bank 2) only once the burner flag is set.
TEST_F(MissionSoundTest, AFlakBurstAndABurnerAreSoundTasksOfTheirOwn) {
  // The fixture's sheet ends at cue 59, but the flak cue is 63 and the burner is looked up by
  // name. This sheet replaces the one in slot 2, with the burner name at number 120.
  std::vector<audiokit::CueDesc> cues;
  for (int32_t i = 0; i < 120; ++i) cues.push_back({i, "n" + std::to_string(i), -1, 0, 0, 0});
  cues.push_back({120, "ICBN_BURNER", -1, 0, 0, 0});
  const std::vector<uint8_t> wide = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(m_pSound->LoadBank(wide.data(), static_cast<uint32_t>(wide.size()), 2), 1);
  COrv7TaskList* pTasks = COrv7TaskList::Get(0);
  SMissionSoundObject flak;
  flak.nClass = 17;
  flak.position = zylib::Vector4{40, 0, 0, 1};
  ms().OnObjectEvent(flak);
  Frames(1);
  EXPECT_EQ(pTasks->GetCount(), 1);
  // The event only creates the task. The cue is counted after one update of the mission sound and
  // another frame.
  ms().Update();
  Frames(1);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 63), 1);
  m_pSound->StopAll();
  ms().StopAll();
  Frames(1);
  // StopAll also marks the mission sound as stopped, so the flag is cleared before the burner
  // events.
  ms().m_bStopped = 0;
  SMissionSoundObject burner;
  burner.nKind = 15;
  // The false round has to come first: the flag is set in the second round and is never cleared
  // here.
  for (const bool bFlag : {false, true}) {
    if (bFlag) ms().SetBurnerFlag();
    ms().OnObjectEvent(burner, 7);
    Frames(1);
    EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 120), bFlag ? 1 : 0) << bFlag;
  }
  ms().StopAll();
  Frames(1);
}

// The player set's slots as the mission sound reaches them: the physics cue while the set's
// time-scale step sees the timer scaling, the surface cue on a halt, the bay on the phase tone,
// the gun streams when the special tone ends an alert, and the set dropped with every task.
TEST_F(MissionSoundTest, ThePlayerSetsSlotsAreReachedThroughTheMissionSound) {
  // The surface cue checked later is number 67 of bank 2, beyond the fixture's 60 cues.
  std::vector<audiokit::CueDesc> cues;
  for (int32_t i = 0; i < 150; ++i) cues.push_back({i, "n" + std::to_string(i), -1, 0, 0, 0});
  const std::vector<uint8_t> wide = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(m_pSound->LoadBank(wide.data(), static_cast<uint32_t>(wide.size()), 2), 1);
  ORV::CGlobalTimer& timer = ORV::CGlobalTimer::GetInstance();
  const bool bSavedScaled = timer.m_abScaled[0];
  const struct {
    bool bMissionFlag, bScaled;
    int32_t nPlays;
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bMissionFlag << c.bScaled);
    ms().m_pPlayerSound = std::make_unique<COrv7PlayerSoundPlane>();
    SMissionSoundHooks h = COrv7MissionSound::GetHooks();
    h.pfnGetPlayerSoundInput = [](SPlayerSoundInput* p) {
      p->bHasPlayer = true;
      return true;
    };
    COrv7MissionSound::SetHooks(h);
    // The input is fed before Start so that the set starts with a player present.
    ms().FeedPlayerSound();
    ms().GetPlayerSound()->Start();
    ms().m_bTimeScale = c.bMissionFlag ? 1 : 0;
    timer.m_abScaled[0] = c.bScaled;
    // The set's time-scale step runs in this update, so both flags must be set before it and the
    // physics event must come after it.
    ms().Update();
    ms().OnPhysicsEvent(zylib::Vector4{5, 0, 5, 1});
    EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 8), c.nPlays);
    Frames(2);
    m_pSound->StopAllOneShots();
    ms().OnPhysicsEvent(zylib::Vector4{5, 0, 5, 1});
    ms().DropPlayerSounds();
    Frames(1);
    m_pSound->StopAll();
    Frames(1);
  }
  timer.m_abScaled[0] = bSavedScaled;
  ms().m_bTimeScale = 0;

  // The bomber's bay stops on the phase tone; its guns when the special tone ends an alert.
  auto* pBomber = new COrv7PlayerSoundBomber();
  // The mission sound owns the bomber from here. The raw pointer is kept for the bomber's own
  // methods and is valid until the set is dropped.
  ms().m_pPlayerSound.reset(pBomber);
  SPlayerSoundInput in;
  in.bHasPlayer = in.bHasBay = true;
  in.nBayState = 1;
  pBomber->SetInput(in);
  pBomber->Start();
  ASSERT_TRUE(pBomber->GetBayVoice().IsPlaying());
  ms().OnPhaseToneStart(0, 0);
  Frames(1);
  EXPECT_FALSE(pBomber->GetBayVoice().IsPlaying());
  pBomber->PlaySecondGun();
  ASSERT_TRUE(pBomber->GetSecondGunVoice().IsValid());
  ms().OnSpecialToneEnd();
  // The same call is made twice, with and without an alert. Only the second may stop the gun, and
  // it also clears the alert flag.
  EXPECT_TRUE(pBomber->GetSecondGunVoice().IsValid()) << "no alert: the guns go on";
  ms().m_bAlertActive = 1;
  ms().OnSpecialToneEnd();
  EXPECT_FALSE(pBomber->GetSecondGunVoice().IsValid());
  EXPECT_EQ(ms().m_bAlertActive, 0);

  // A halt plays the surface cue.
  ms().Halt();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 67), 1);

  // Dropping the set: stopped, deleted, and every task gone.
  new (0, COrv7TaskObject::kAnyClass) CIdleTask();
  Frames(1);
  ASSERT_EQ(COrv7TaskList::Get(0)->GetCount(), 1);
  ms().DropPlayerSounds();
  EXPECT_EQ(ms().GetPlayerSound(), nullptr);
  Frames(1);
  EXPECT_EQ(COrv7TaskList::Get(0)->GetCount(), 0);
  ms().DropPlayerSounds();  // without a set
}

// The player's gun plays the pitch-down cue (bank 7 cue 2) while the alert holds: the alert flag
// or the slot-7 tone past its first phase.
TEST_F(MissionSoundTest, WhileTheAlertHoldsThePlayersGunPlaysThePitchDownCue) {
  SMissionSoundHooks h = COrv7MissionSound::GetHooks();
  h.pfnGetPlayerSoundInput = [](SPlayerSoundInput* p) {
    p->bHasPlayer = true;
    return true;
  };
  COrv7MissionSound::SetHooks(h);
  const struct {
    uint8_t bAlert;
    // Either condition is enough: the alert flag with phase 0, or phase 2 without the flag. Phase
    // 1 alone is still too early.
    int32_t nSlot7Phase, nPlays;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {0, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.bAlert) << " " << c.nSlot7Phase);
    ms().m_pPlayerSound = std::make_unique<COrv7PlayerSoundPlane>();
    ms().m_bAlertActive = c.bAlert;
    ms().m_nSlot7Phase = c.nSlot7Phase;
    ms().FeedPlayerSound();
    ms().GetPlayerSound()->Start();
    ms().OnWeaponFired(3);
    EXPECT_EQ(m_pSound->GetCuePlayingCount(7, 2), c.nPlays);
    // Each row gets a new set and silent voices, since the pitch-down count would otherwise carry
    // over from the row before.
    ms().DropPlayerSounds();
    m_pSound->StopAll();
    Frames(1);
  }
}

}  // namespace
