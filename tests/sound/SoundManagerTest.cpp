/*
 * Drives the sound manager against simulated audiokit and XAudio2 back ends and compares its
 * return values with what arrives at those simulators. Most cases start sounds through the
 * fixture's m_pSound, move time on with Frames, then read the voice record that the handle points
 * to. A handle pairs that record with two id words, so a record can be reused while older handles
 * to it turn invalid. The startup and path tests run without the fixture: they make engine
 * creation fail, bring up COM themselves and have to undo both before they return.
 */
#include <gtest/gtest.h>

#include "audiokit/audiokit.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "SoundTestFixture.h"
#include "sound/SoundCue.h"

using soundtest::SoundFixture;
using namespace soundtest;

namespace {
// Builds a point, not a direction: w is 1 and the other three components come from the arguments.
zylib::Vector4 At(float x, float y, float z) {
  zylib::Vector4 v{};
  v.x = x, v.y = y, v.z = z, v.w = 1.0f;
  return v;
}
}  // namespace

TEST_F(SoundFixture, AHandleToAnEndedVoiceIsInvalidAndStopDoesNothing) {
  COrv7SoundHandle h;
  // ASSERT rather than EXPECT, because the lines below dereference h.m_pVoice and must not run if
  // the start failed.
  ASSERT_EQ(m_pSound->Play(&h, 0, kShort, 100), 1);
  ASSERT_TRUE(h.IsValid());
  EXPECT_TRUE(h.IsPlaying());
  // The record pointer is copied while the voice plays, so the record can be examined after the
  // handle has turned invalid.
  COrv7SoundPlayer* pVoice = h.m_pVoice;
  // Six steps are 100 ms. Less the buffering step that leaves about 83 ms, comfortably more than
  // the cue needs.
  Frames(6);  // one buffering step, then 50 ms of play at 60 steps a second
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(pVoice->m_nState, kVoiceFree);
  // The count is compared before and after the call, not with zero, so the check holds whatever
  // the player has counted by then.
  const int nStops = audiokitsim::View(pVoice->m_pPlayer).nStops;
  h.Stop(0);
  EXPECT_EQ(audiokitsim::View(pVoice->m_pPlayer).nStops, nStops);
  EXPECT_EQ(m_pSound->GetListCount(), 0);
}

TEST_F(SoundFixture, HandlesToStolenAndReusedVoicesAreInvalid) {
  COrv7SoundHandle first;
  ASSERT_EQ(m_pSound->Play(&first, 0, kEndless, 200), 1);
  // Starts at 1 because the handle's sound already holds a voice: 1 + 127 fills all 128. These get
  // priority 100 against its 200, and a larger number means less important.
  for (int i = 1; i < COrv7Sound::kOneShotVoices; ++i) ASSERT_EQ(m_pSound->PlayOneShot(0, kEndless, 100), 1);
  EXPECT_EQ(m_pSound->GetListCount(), 128);
  COrv7SoundPlayer* pRecord = first.m_pVoice;
  // The id words are copied by value, to be compared with the id that the same record carries
  // after its reuse.
  const uint32_t auOld[2] = {first.m_auId[0], first.m_auId[1]};

  COrv7SoundHandle second;
  ASSERT_EQ(m_pSound->Play(&second, 0, kEndless, 100), 1);
  // The only priority-200 voice was the least important: its record now plays the new sound.
  EXPECT_FALSE(first.IsValid());
  ASSERT_TRUE(second.IsValid());
  EXPECT_EQ(second.m_pVoice, pRecord);
  // The two words form one id, so only a match of both would be a repeat. One word alone may stay
  // the same: {7, 1} and {8, 1} differ.
  EXPECT_FALSE(second.m_auId[0] == auOld[0] && second.m_auId[1] == auOld[1]);
  const int nStops = audiokitsim::View(pRecord->m_pPlayer).nStops;
  first.Stop(0);  // the stale handle does not reach the reused record
  EXPECT_EQ(audiokitsim::View(pRecord->m_pPlayer).nStops, nStops);
  EXPECT_TRUE(second.IsPlaying());

  // Copies of a valid handle stay valid; after Release the copy is still valid, the original not.
  COrv7SoundHandle copy(second);
  EXPECT_TRUE(copy.IsValid());
  second.Release();
  EXPECT_FALSE(second.IsValid());
  EXPECT_TRUE(copy.IsValid());
}

TEST_F(SoundFixture, The129thSoundStealsTheOldestOfTheLeastImportant) {
  // Priorities 100, 300, 300, 100, 300, ...: the first 300 (record 1) is the oldest least important.
  std::vector<COrv7SoundHandle> handles(COrv7Sound::kOneShotVoices);
  // Each start keeps its own handle, so that the one voice that is taken can be told from the 127
  // that are not.
  for (int i = 0; i < COrv7Sound::kOneShotVoices; ++i)
    ASSERT_EQ(m_pSound->Play(&handles[i], 0, kEndless, i % 3 == 0 ? 100 : 300), 1);
  COrv7SoundHandle extra;
  // Even a less important newcomer (priority 65000) takes a voice.
  ASSERT_EQ(m_pSound->Play(&extra, 0, kEndless, 65000), 1);
  EXPECT_TRUE(extra.IsValid());
  EXPECT_FALSE(handles[1].IsValid());
  for (int i = 0; i < COrv7Sound::kOneShotVoices; ++i)
    if (i != 1) EXPECT_TRUE(handles[i].IsValid()) << i;
  // The newcomer takes over the victim's record in place, which is why the list below still counts
  // 128 and not 129.
  EXPECT_EQ(extra.m_pVoice, handles[1].m_pVoice);
  EXPECT_EQ(m_pSound->GetListCount(), 128);
}

// Each reason is one bit of a mask. Pause(3) and Pause(5) give 8 + 32 = 40; Resume(3) leaves 32,
// which is not zero, so the voice stays paused until Resume(5).
TEST_F(SoundFixture, PauseReasonsResumeOnlyWhenAllAreCleared) {
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Play(&h, 0, kEndless, 100), 1);
  // Lets the voice get past buffering first, so that GetTime has a running play time to report.
  Frames(2);
  int64_t t0 = 0;
  ASSERT_EQ(h.GetTime(&t0), 1);
  m_pSound->Pause(3);
  m_pSound->Pause(5);
  m_pSound->Resume(3);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePaused);
  EXPECT_TRUE(audiokitsim::View(h.m_pVoice->m_pPlayer).bPaused);
  EXPECT_EQ(m_pSound->GetPauseReasons(), 1u << 5);
  Frames(3);
  int64_t t1 = 0;
  h.GetTime(&t1);
  EXPECT_EQ(t1, t0);  // the play time stands still while paused
  m_pSound->Resume(5);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePlaying);
  EXPECT_FALSE(audiokitsim::View(h.m_pVoice->m_pPlayer).bPaused);
  Frames(1);
  h.GetTime(&t1);
  EXPECT_GT(t1, t0);
}

// A pause acts on the voices that exist when it is called. A sound started while a reason is still
// set is not held back by it.
TEST_F(SoundFixture, StartingWhilePausedStartsUnpaused) {
  m_pSound->Pause(0);
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Play(&h, 0, kEndless, 100), 1);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePlaying);
  EXPECT_FALSE(audiokitsim::View(h.m_pVoice->m_pPlayer).bPaused);
  m_pSound->Resume(0);
}

// The gate is inclusive at the default range of 100: a distance of 100 plays and 101 is refused.
// At the edge the priority reaches 65535, the largest 16-bit value, whatever priority was passed
// in.
TEST_F(SoundFixture, PlayAtTheMaximumDistancePlaysLeastImportantOneUnitFurtherDoesNot) {
  const zylib::Vector4 edge = At(100.0f, 0.0f, 0.0f);
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->PlayAt(&h, 0, kEndless, &edge, 5), 1);
  ASSERT_TRUE(h.IsValid());
  EXPECT_EQ(h.m_pVoice->m_nPriority, 65535);
  EXPECT_EQ(h.m_pVoice->m_b3D, 1u);
  const audiokitsim::SourceView src = audiokitsim::View(h.m_pVoice->m_pSource);
  EXPECT_FLOAT_EQ(src.position.x, 100.0f);
  EXPECT_FLOAT_EQ(src.fMin, 1.0f);  // the cue has no range: the defaults
  EXPECT_FLOAT_EQ(src.fMax, 100.0f);

  COrv7SoundPlayer* pHeld = h.m_pVoice;
  const uint32_t auHeld[2] = {h.m_auId[0], h.m_auId[1]};
  const zylib::Vector4 beyond = At(0.0f, 101.0f, 0.0f);
  // A refused start must not touch the handle passed in. It still names the first voice, with
  // pointer and both id words unchanged, and no further voice is in use.
  EXPECT_EQ(m_pSound->PlayAt(&h, 0, kEndless, &beyond, 5), 0);
  EXPECT_EQ(h.m_pVoice, pHeld);
  EXPECT_EQ(h.m_auId[0], auHeld[0]);
  EXPECT_EQ(h.m_auId[1], auHeld[1]);
  EXPECT_TRUE(h.IsValid());
  EXPECT_EQ(m_pSound->GetListCount(), 1);

  // Nearer sounds are more important; no position: the given priority.
  const zylib::Vector4 half = At(0.0f, 0.0f, 50.0f);
  COrv7SoundHandle a, b;
  // The position is 50 units away, beyond this cue's own range of 40, and the start still
  // succeeds: the default range decides whether to play, the cue's range only goes to the source.
  ASSERT_EQ(m_pSound->PlayAt(&a, 0, kRanged, &half, 5), 1);
  // In integer arithmetic 65535 / 4 is 16383, plus 100 makes 16483. A quarter is the square of 50
  // / 100, where a linear share would give a half. The 5 passed in does not show up in the result.
  EXPECT_EQ(a.m_pVoice->m_nPriority, 65535 / 4 + 100);
  EXPECT_FLOAT_EQ(audiokitsim::View(a.m_pVoice->m_pSource).fMax, 40.0f);  // the cue's own range
  ASSERT_EQ(m_pSound->PlayAt(&b, 0, kEndless, nullptr, 7), 1);
  EXPECT_EQ(b.m_pVoice->m_nPriority, 7);
}

TEST_F(SoundFixture, StopBankVoicesThenUnloadBankEmptiesTheSlot) {
  COrv7SoundHandle a, b, other;
  ASSERT_EQ(m_pSound->Play(&a, 5, kEndless, 100), 1);
  ASSERT_EQ(m_pSound->Play(&b, 5, kShort, 100), 1);
  // A voice from another bank serves as the control: it has to survive both the stop and the
  // unload of slot 5.
  ASSERT_EQ(m_pSound->Play(&other, 0, kEndless, 100), 1);
  Frames(2);
  // Kept apart from the handle, which is invalid after the unload, so the player's counters can
  // still be read.
  audiokit::Player* pa = a.m_pVoice->m_pPlayer;
  m_pSound->StopBankVoices(5);
  EXPECT_EQ(a.m_pVoice->m_nState, kVoiceStopping);
  EXPECT_EQ(audiokitsim::View(pa).nStops, 1);  // a normal stop
  EXPECT_TRUE(other.IsPlaying());
  m_pSound->UnloadBank(5);
  // The voice is still in kVoiceStopping when its bank goes, so the unload has to cut it off at
  // once instead of waiting for the normal stop to finish.
  EXPECT_GE(audiokitsim::View(pa).nImmediateStops, 1);
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_FALSE(m_pSound->HasBank(5));
  EXPECT_EQ(m_pSound->GetBank(5), nullptr);
  EXPECT_TRUE(other.IsValid());
  // The list is counted after a frame, which gives the manager an update in which to drop the
  // ended voices.
  Frames(1);
  EXPECT_EQ(m_pSound->GetListCount(), 1);
  EXPECT_EQ(m_pSound->PlayOneShot(5, kEndless, 100), 0);
}

TEST_F(SoundFixture, CueLimitsAndQueries) {
  struct Case {
    uint32_t uSlot;
    int32_t nCue;
    bool bAtLimit;
  };
  // These rows run before any limited cue is started. The last slot would be -1 as a signed number
  // and so pass a plain "less than" check; it has to be treated as out of range.
  const Case kCases[] = {
      {12, kEndless, false},     // out of range
      {3, kEndless, false},      // empty slot
      {0, 99, false},            // not in the sheet
      {0, kEndless, false},      // no limit
      {0, kLimitZero, true},     // limit 0: always reached
      {0, kLimitTwo, false},     // nothing playing yet
      {0xFFFFFFFFu, kEndless, false},
  };
  for (const Case& c : kCases) EXPECT_EQ(m_pSound->IsCueAtLimit(c.uSlot, c.nCue), c.bAtLimit) << c.uSlot << "/" << c.nCue;
  EXPECT_EQ(m_pSound->GetCueLimit(0, kLimitTwo), 2);
  EXPECT_EQ(m_pSound->GetCueLimit(3, kLimitTwo), -1);
  EXPECT_EQ(m_pSound->PlayOneShot(0, kLimitTwo, 100), 1);
  // The limit is reached once the playing count is no longer below it: 1 of 2 is not, 2 of 2 is,
  // and a limit of 0 is met with nothing playing.
  EXPECT_FALSE(m_pSound->IsCueAtLimitByName(0, "twice"));
  EXPECT_EQ(m_pSound->PlayOneShot(0, kLimitTwo, 100), 1);
  EXPECT_TRUE(m_pSound->IsCueAtLimit(0, kLimitTwo));
  EXPECT_EQ(m_pSound->GetCuePlayingCount(0, kLimitTwo), 2);
  EXPECT_EQ(m_pSound->GetCueId(0, "ranged"), kRanged);
  EXPECT_EQ(m_pSound->GetCueId(0, "missing"), -1);
  EXPECT_EQ(m_pSound->GetCueCount(0), 5);
  EXPECT_FLOAT_EQ(m_pSound->GetCueMaxDistance(0, kRanged), 40.0f);
  EXPECT_FLOAT_EQ(m_pSound->GetCueMaxDistance(0, kEndless), 100.0f);
  // The range includes its end: 40.0 is inside and 40.5 is not, measured here from a listener at
  // the origin.
  const zylib::Vector4 p = At(0, 0, 40.0f);
  EXPECT_TRUE(m_pSound->IsInCueRange(0, kRanged, &p));
  const zylib::Vector4 q = At(0, 0, 40.5f);
  EXPECT_FALSE(m_pSound->IsInCueRange(0, kRanged, &q));
}

// The result of Start tells whether the sound began at once, not whether it was accepted. With
// buffering unfinished it returns 0, yet the record goes to kVoicePlaying and the sound follows by
// itself.
TEST_F(SoundFixture, AStartWhileBufferingReturnsZeroButPlaysOnceBuffered) {
  audiokitsim::SetBufferingExecutions(3);
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Bind(&h, 0, kEndless, 100), 1);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoiceBound);
  ASSERT_EQ(h.Prepare(), 1);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePrepared);
  // The record's state and the library's playback status are separate: the record is already
  // prepared while the playback is still preparing.
  EXPECT_EQ(audiokit::GetPlaybackStatus(h.m_pVoice->m_nPlayback), audiokit::kPlaybackPreparing);
  EXPECT_EQ(h.Start(0), 0);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePlaying);
  // Four frames outlast the three buffering executions set above.
  Frames(4);
  EXPECT_TRUE(h.IsPlaying());
  EXPECT_TRUE(h.m_pVoice->IsPlaybackPlaying());
  int64_t t = 0;
  EXPECT_EQ(h.GetTime(&t), 1);
  EXPECT_GT(t, 0);
}

// The counterpart of the start during buffering: the same Bind, Prepare, Start order, but with
// frames in between, so Start finds the voice ready and returns 1.
TEST_F(SoundFixture, APreparedVoiceBecomesReadyAndStartsAtOnce) {
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Bind(&h, 0, kEndless, 100), 1);
  h.Prepare();
  Frames(2);
  EXPECT_TRUE(h.m_pVoice->IsReady());
  EXPECT_EQ(h.Start(0), 1);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePlaying);
}

TEST_F(SoundFixture, AFadedStopEndsTheVoiceAfterTheFade) {
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Play(&h, 0, kEndless, 100), 1);
  Frames(2);
  h.Stop(100);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoiceStopping);
  EXPECT_EQ(audiokitsim::View(h.m_pVoice->m_pPlayer).nFadeOut, 100);
  EXPECT_EQ(audiokitsim::View(h.m_pVoice->m_pPlayer).nEndDelay, 500);
  // The end is due after 100 ms of fade plus 500 ms of delay. Two frames are 33 ms and 42 frames
  // are 700 ms, so the two checks lie on either side of it. Until then the stopping voice keeps
  // its handle valid.
  Frames(2);
  EXPECT_TRUE(h.IsValid());  // still fading
  Frames(40);                // 600 ms
  EXPECT_FALSE(h.IsValid());
}

TEST_F(SoundFixture, ABadCueSheetLoadsNothing) {
  // Damages a copy, because the intact m_sheet is still needed by the calls below.
  std::vector<uint8_t> bad = m_sheet;
  bad[4] = 0xFF;  // a cue count beyond the sheet
  EXPECT_EQ(m_pSound->LoadBank(bad.data(), static_cast<uint32_t>(bad.size()), 2), 0);
  EXPECT_FALSE(m_pSound->HasBank(2));
  // Each call has one thing wrong: no data, no size, then a slot past the last one, 11.
  EXPECT_EQ(m_pSound->LoadBank(nullptr, 10, 2), 0);
  EXPECT_EQ(m_pSound->LoadBank(m_sheet.data(), 0, 2), 0);
  EXPECT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), 12), 0);
  // Starts at a value that is no slot, so an output left unwritten would be noticed. Slot 1 is the
  // lowest free one, as slot 0 holds the fixture's bank.
  uint32_t uSlot = 99;
  EXPECT_EQ(m_pSound->LoadBankToFreeSlot(&uSlot, m_sheet.data(), static_cast<uint32_t>(m_sheet.size())), 1);
  EXPECT_EQ(uSlot, 1u);
}

TEST_F(SoundFixture, MainLoopPauseAndMasterVolumeReachTheWrapper) {
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->Play(&h, 0, kEndless, 100), 1);
  XAudio2Brix* pBrix = GetXAudio2Brix();
  ASSERT_NE(pBrix, nullptr);
  ASSERT_NE(pBrix->GetRealMasteringVoice(), nullptr);
  m_pSound->Pause(1);
  pBrix->SetMasterVolume(0.0f);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePaused);
  // Find leads from the real mastering voice to the simulator's record of it, so the volume is
  // read where it arrives and not from the wrapper.
  EXPECT_FLOAT_EQ(xaudio2sim::Find(pBrix->GetRealMasteringVoice())->fVolume, 0.0f);
  pBrix->SetMasterVolume(1.0f);
  m_pSound->Resume(1);
  EXPECT_EQ(h.m_pVoice->m_nState, kVoicePlaying);
  EXPECT_FLOAT_EQ(xaudio2sim::Find(pBrix->GetRealMasteringVoice())->fVolume, 1.0f);
  // One silent buffer reaches the engine per frame.
  const uint64_t n = xaudio2sim::BuffersSubmitted();
  Frames(3);
  EXPECT_EQ(xaudio2sim::BuffersSubmitted(), n + 3);
  EXPECT_EQ(xaudio2sim::VoicesStarted(), 1);
}

TEST_F(SoundFixture, InitializeMadeThePoolsPlayersAndListener) {
  const audiokitsim::Globals g = audiokitsim::Get();
  EXPECT_EQ(g.nLivePools, 5);
  // The players outnumber the sources by five: 139 against 134.
  EXPECT_EQ(g.nLivePlayers, 128 + 5 + 6);
  EXPECT_EQ(g.nLiveSources, 128 + 6);
  EXPECT_EQ(g.nLiveListeners, 1);
  EXPECT_EQ(g.nStreamingReservations, 1);
  EXPECT_FLOAT_EQ(g.afDefaultRange[1], 100.0f);
  EXPECT_FLOAT_EQ(g.afSecondaryRange[0], 1.0f);
  EXPECT_FLOAT_EQ(g.fFactor3D, 0.001f);
  EXPECT_FLOAT_EQ(g.fTimeValue, 0.2f);
  int32_t nUsed = -1, nLimit = -1;
  // The five limits add up to 92 + 4 + 32 + 5 + 6 = 139, one pool voice for each player counted
  // above.
  const int kSizes[5] = {92, 4, 32, 5, 6};
  for (int i = 0; i < 5; ++i) {
    audiokit::GetVoicePoolUsage(m_pSound->GetVoicePool(i), &nUsed, &nLimit);
    EXPECT_EQ(nLimit, kSizes[i]);
    EXPECT_EQ(nUsed, 0);
  }
  EXPECT_EQ(m_pSound->Initialize(12, 5, 6), 0);  // once only
}

TEST_F(SoundFixture, AcfRegistersTheBusSettingAndAppliesTheMute) {
  const uint8_t acf[4] = {1, 2, 3, 4};
  m_pSound->SetMuteFlag(1);
  // The flag is applied to the categories by this call. Lowering the flag later does not unmute
  // anything by itself: category 9, not named again, is still muted at the end.
  m_pSound->SetMuteCategories(7, 9);
  EXPECT_TRUE(audiokitsim::Category(7).bMuted);
  EXPECT_EQ(m_pSound->RegisterAcf(nullptr, 4), 0);
  EXPECT_EQ(m_pSound->LoadDspSettings(acf, sizeof(acf)), 1);
  EXPECT_EQ(audiokitsim::Get().dspBus, "DspBusSetting_0");
  m_pSound->SetMuteFlag(0);
  m_pSound->SetMuteCategories(7, -1);
  EXPECT_FALSE(audiokitsim::Category(7).bMuted);
  EXPECT_TRUE(audiokitsim::Category(9).bMuted);  // -1 leaves the second untouched
}

TEST_F(SoundFixture, ListenerTransformSetsVelocityAndOrientation) {
  zylib::Matrix44 m{};
  m.row[1].y = 2.0f;   // up, normalised
  m.row[2].z = 1.0f;   // forward, negated
  // Velocity is the difference between successive positions, so two calls are needed: x goes from
  // 1 to 2 and gives 1 per call, not scaled to a second.
  m_pSound->SetListenerTransform(At(1, 2, 3), m);
  m_pSound->SetListenerTransform(At(2, 2, 3), m);
  Frames(1);
  const audiokitsim::ListenerView v = audiokitsim::View(m_pSound->GetListener());
  EXPECT_FLOAT_EQ(v.position.x, 2.0f);
  EXPECT_FLOAT_EQ(v.velocity.x, 1.0f);
  EXPECT_FLOAT_EQ(v.top.y, 1.0f);
  EXPECT_FLOAT_EQ(v.front.z, -1.0f);
  // One unusable component rejects the whole position, so x keeps the 2 from the last transform.
  m_pSound->SetListenerPosition(NAN, 0, 0);
  EXPECT_FLOAT_EQ(m_pSound->GetListenerPositionRef()[0], 2.0f);
}

// Startup reports 0 but still leaves a manager behind, so callers can go on using it without an
// engine. Calls that return something then give 0, false or -1.
TEST(SoundStartupTest, WithoutAnEngineEveryCallFailsSafely) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::SetCreateFails(true);
  EXPECT_EQ(SoundStartup(), 0);
  COrv7Sound* p = GetSoundManager();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetXAudio2Brix(), nullptr);
  const std::vector<uint8_t> sheet = TestSheet();
  EXPECT_EQ(p->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), 0), 0);
  EXPECT_EQ(p->LoadDspSettings(sheet.data(), 4), 0);
  EXPECT_EQ(p->PlayOneShot(0, kEndless, 100), 0);
  COrv7SoundHandle h;
  p->Play(&h, 0, kEndless, 100);
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(p->Bind(&h, 0, kEndless, 100), 0);
  const zylib::Vector4 v = At(1, 1, 1);
  EXPECT_EQ(p->PlayAt(&h, 0, kEndless, &v, 100), 0);
  // The same cue counts as at its limit when its bank is loaded. Here there is no bank, so the
  // answer is false.
  EXPECT_FALSE(p->IsCueAtLimit(0, kLimitZero));
  EXPECT_EQ(p->GetCueId(0, "endless"), -1);
  EXPECT_FALSE(p->HasBank(0));
  p->Pause(1);
  p->Resume(1);
  p->StopAll();
  p->UnloadBank(0);
  p->Update();
  CSound::CheckAudioDevice();
  COrv7Sound::Shutdown();
  EXPECT_EQ(GetSoundManager(), nullptr);
  COrv7Sound::Shutdown();  // nothing without a manager
  // The simulator's state outlives this test, so it is put back here, after the shutdown that
  // still works against it. COM goes last, to balance the CoInitializeEx at the top.
  xaudio2sim::Reset();
  CoUninitialize();
}

TEST(SoundPathTest, ResolvePathMapsDevicePrefixesAndStaysInTheDataFolder) {
  struct Case {
    const char* pszIn;
    const char* pszOut;
  };
  // An empty result means refused. The rows show that a second "disk:" is mapped as well but a
  // second "sim:" is not, and that ".." is refused as a whole path component while "a..b" is an
  // ordinary name.
  const Case kCases[] = {
      {"sim:target/DATA10.PAC", "game:\\target\\DATA10.PAC"},
      {"disk:a/b.bin", "game:\\a\\b.bin"},
      {"sim:x/disk:y", "game:\\x\\game:\\y"},
      {"sim:a/sim:b", "game:\\a\\sim:b"},
      {"plain/file", "plain\\file"},
      {"sim:../secret", ""},
      {"sim:a/../../b", ""},
      {"/etc/passwd", ""},
      {"\\\\server\\share", ""},
      {"C:/Windows", ""},
      {"sim:/etc", ""},
      {"sim:a..b/c", "game:\\a..b\\c"},
  };
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::SetCreateFails(true);
  // The result is ignored: resolving a path needs the manager but no engine.
  SoundStartup();
  COrv7Sound* p = GetSoundManager();
  ASSERT_NE(p, nullptr);
  for (const Case& c : kCases) {
    // Filled beforehand, so a refused path has to clear the string and cannot pass by leaving it
    // alone.
    std::string out = "old";
    p->ResolvePath(&out, c.pszIn);
    EXPECT_EQ(out, c.pszOut) << c.pszIn;
  }
  COrv7Sound::Shutdown();
  xaudio2sim::Reset();
  CoUninitialize();
}

// The world's positioned cues (a weapon's dispenser, a self-destruct) play from the manager's bank
// slot, follow their object and play on once their owner lets the handle go.
TEST_F(SoundFixture, AWorldCueAtAPositionPlaysFromItsBankSlotAndFollows) {
  const float afAt[3] = {10.0f, 0.0f, 0.0f};
  COrv7SoundCue::Handle h;
  // PlayAt is static and gets no manager, so it has to find the current one itself. Assigning the
  // returned temporary must move its count: a copy that leaked would show 2 below.
  h = COrv7SoundCue::PlayAt(5, kEndless, afAt, 100);
  ASSERT_TRUE(h.IsValid());
  COrv7SoundPlayer* pVoice = h.voice.m_pVoice;
  EXPECT_EQ(pVoice->m_nState, kVoicePlaying);
  EXPECT_EQ(pVoice->m_b3D, 1u);
  EXPECT_EQ(pVoice->m_nHandles, 1) << "the handle moved in holds the only count";
  EXPECT_FLOAT_EQ(audiokitsim::View(pVoice->m_pSource).position.x, 10.0f);
  const float afTo[3] = {0.0f, 20.0f, 0.0f};
  // Moving the source must leave the handle count at 1, or the Release below would not bring it
  // down to 0.
  COrv7SoundCue::SetPosition(h, afTo);
  EXPECT_FLOAT_EQ(audiokitsim::View(pVoice->m_pSource).position.y, 20.0f);
  EXPECT_EQ(pVoice->m_nHandles, 1);
  COrv7SoundCue::Release(h);
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(pVoice->m_nHandles, 0);
  Frames(2);
  EXPECT_EQ(pVoice->m_nState, kVoicePlaying) << "a released handle leaves the voice playing";

  // No bank in the slot, no such cue, no slot: no voice, and the request is still kept.
  const int32_t nCount = COrv7SoundCue::LastRequest().nCount;
  // One row each for an empty slot, an unknown cue, a negative slot and a slot past the end. All
  // four are recorded as requests, hence nCount + 4.
  for (const auto& c : {std::pair<int32_t, int32_t>{2, kEndless}, {0, 99}, {-1, kEndless}, {40, kEndless}})
    EXPECT_FALSE(COrv7SoundCue::PlayAt(c.first, c.second, afAt, 100).IsValid()) << c.first << " " << c.second;
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCount, nCount + 4);
}
