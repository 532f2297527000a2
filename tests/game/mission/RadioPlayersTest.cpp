// The radio line players over the real radio manager and, where sound matters, the real sound
// manager on the kit stand-in.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "MissionStandInTest.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "fakes/MissionFlagListFake.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/mission/radio/RadioWorld.h"
#include "save/SaveProperty.h"
#include "save/SettingParamList.h"
#include "sound/PlatformSound.h"
#include "xaudio2/sim.h"

namespace {
constexpr float kRadioPlayersFrame = 1.0f / 60.0f;
constexpr uint32_t kRadioPlayersWing = 0x1234, kTower = 0x5678, kSelf = 0x9999;

// Roll 0 passes even a chance of 0, so playback here does not depend on luck.
uint32_t ZeroRoll(uint32_t) { return 0; }

SRadioLine Line(uint16_t index) {
  SRadioLine l;
  l.index = index;
  l.priority = 10;
  l.chance = 100;
  l.volume = 100;
  l.subtitleMode = 1;
  l.maxWait = FLT_MAX;
  l.missionMask = 0xFFFFFFFFu;
  l.noiseMode = 0;
  l.name = 0x100u + index;
  l.speakerTextId = 0x200u + index;
  SRadioCondition c;
  c.op = 255;
  l.conditions = {c};
  return l;
}

// Filled by position from ShowSubtitle's arguments, so the field order must follow the argument
// order.
struct SSubtitle {
  uint32_t uSpeaker, uArgb, uText;
};

// Records the subtitles shown and lets a test switch the few world facts the players ask about.
// The defaults describe a world with no player object and a normal replay speed.
class CSubtitleWorld : public COrv7RadioWorld {
public:
  int32_t MissionGroupId() const override { return nGroup; }
  bool SlotTalker(int32_t nSlot, uint32_t* pRow, uint32_t* pColumn) const override {
    *pRow = 0;
    *pColumn = static_cast<uint32_t>(nSlot == 3 ? 1 : 0);
    return true;
  }
  int32_t PlayerId() const override { return 1; }
  bool GetObj(int32_t nId, SRadioObj* pOut) const override {
    // The only object is number 1, and it exists only while bPlayer is set, which lets a test take
    // the player away without changing PlayerId.
    if (nId != 1 || !bPlayer) return false;
    pOut->id = 1;
    pOut->lifeFlags = uPlayerLife;
    return true;
  }
  int32_t nGroup = 0;
  bool bPlayer = false;
  uint32_t uPlayerLife = 0;
  void ShowSubtitle(uint32_t a, uint32_t b, uint32_t c) override { shown.push_back({a, b, c}); }
  bool ReplaySpeedChanged() const override { return bSpeedChanged; }
  std::vector<SSubtitle> shown;
  bool bSpeedChanged = false;
};

class RadioPlayersTest : public MissionStandInTest {
protected:
  void SetUp() override {
    MissionStandInTest::SetUp();
    m_radio.m_pfnRandom = ZeroRoll;
    COrv7RadioWorld::SetInstance(&m_world);
  }
  void TearDown() override {
    // Stopped first, while the world and the sound manager still exist for the voices and effects
    // of a running line.
    m_radio.StopAll();
    // The world is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    COrv7RadioWorld::SetInstance(nullptr);
    MissionStandInTest::TearDown();
    // The option list is process-wide and SubtitleModes writes to it.
    GetCurrentSettingParamList().Clear();
    // Only tests that called StartSound have anything to undo. The sound manager goes before the
    // simulated device it plays on, and COM comes last, in the reverse of the start.
    if (m_bSound) {
      COrv7Sound::Shutdown();
      xaudio2sim::Reset();
      CoUninitialize();
    }
  }
  void StartSound() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    ASSERT_EQ(SoundStartup(), 1);
    m_bSound = true;
    m_pSound = GetSoundManager();
    std::vector<audiokit::CueDesc> cues;
    // Cue number and position are the same for 0 to 39, so a test can name a cue by its number
    // alone. These cues end by themselves; the twelve-second test loads one with 0 as its last
    // number for a voice that does not.
    for (int32_t i = 0; i < 40; ++i) cues.push_back({i, "cue" + std::to_string(i), -1, 0, 0, 100});
    cues.push_back({1005, "machine", -1, 0, 0, 100});
    m_sheet = audiokit::WriteCueSheet(cues);
    // The same sheet goes into several banks, so each cue number is available wherever the players
    // look. The bank number of a voice then shows which path chose it: noises use bank 1 and
    // spoken lines bank 8.
    for (uint32_t slot : {1u, 3u, 4u, 8u, 9u})
      ASSERT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), slot), 1);
  }
  void Load(int32_t nSet, const std::vector<SRadioLine>& lines) {
    SRadioScriptSource src;
    src.lines = lines;
    m_blobs[nSet] = WriteRadioScriptSet(src);
    ASSERT_TRUE(m_radio.LoadScriptSet(m_blobs[nSet].data(), m_blobs[nSet].size(), nSet));
  }
  const SRadioLine& L(uint32_t i, int32_t nSet = 1) { return *m_radio.Set(nSet).Line(i); }
  SRadioLineState& S(uint32_t i, int32_t nSet = 1) {
    SRadioLineState& s = *m_radio.Set(nSet).State(i);
    // The tests often hand a state straight to a player without going through the queue, so the
    // set number is written on each access.
    s.setNumber = static_cast<uint8_t>(nSet);
    return s;
  }
  // Steps the players (and the sound) for n frames, recording main's phase after each.
  std::vector<int> Run(COrv7RadioPlayBase& p, int n) {
    std::vector<int> phases;
    for (int i = 0; i < n; ++i) {
      // The sound moves on before the player, so the player sees in this frame that a voice has
      // ended. Without StartSound there is nothing to step, and noises and voices count as
      // finished at once.
      if (m_pSound) m_pSound->Update();
      p.Update(kRadioPlayersFrame);
      m_mission.m_fMissionTime += kRadioPlayersFrame;
      // Equal phases in a row are recorded once, so the result is the path taken and not its
      // timing. The phase held before the first update is not in it.
      if (phases.empty() || phases.back() != p.phase) phases.push_back(p.phase);
    }
    return phases;
  }

  COrv7RadioManager m_radio;
  CSubtitleWorld m_world;
  std::vector<uint8_t> m_blobs[COrv7RadioManager::kSets];
  bool m_bSound = false;
  COrv7Sound* m_pSound = nullptr;
  std::vector<uint8_t> m_sheet;
};
}  // namespace

TEST_F(RadioPlayersTest, AScannedLinePlaysItsNoisesAndVoiceAndReportsItsEnd) {
  StartSound();
  SRadioLine line = Line(0);
  line.voiceCue = 12;
  line.kind = 0;
  line.noiseCue = 3;  // start noise 4, end noise 5
  Load(1, {line});
  m_radio.Update(kRadioPlayersFrame);  // scanned, queued, started on main
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_EQ(main.line, &L(0));
  EXPECT_EQ(S(0).playing, 1);
  EXPECT_EQ(S(0).playCount, 1);
  EXPECT_EQ(main.phase, 4);
  ASSERT_NE(main.noise.GetVoice(), nullptr);
  EXPECT_EQ(main.noise.GetVoice()->m_nBank, 1);
  EXPECT_EQ(main.noise.GetVoice()->m_nCue, 4);
  std::vector<int> phases;
  // The limit of 60 frames keeps a line that does not end from hanging the test. Each turn looks
  // at the phase before stepping, so the final idle phase is added after the loop.
  for (int i = 0; i < 60 && main.IsBusy(); ++i) {
    // The voice exists only for part of phase 6, so its bank, cue and volume are checked on those
    // frames where it is there.
    if (main.phase == 6 && main.voice.GetVoice() != nullptr) {
      const COrv7SoundPlayer& v = *main.voice.GetVoice();
      EXPECT_EQ(v.m_nBank, 8);
      EXPECT_EQ(v.m_nCue, 12);
      const audiokitsim::PlayerView view = audiokitsim::View(v.m_pPlayer);
      EXPECT_EQ(view.categories, (std::vector<int32_t>{2, 15}));
      EXPECT_FLOAT_EQ(view.fVolume, 1.0f);
    }
    if (main.phase == 7 && main.noise.GetVoice() != nullptr) {
      EXPECT_EQ(main.noise.GetVoice()->m_nCue, 5);
    }
    if (phases.empty() || phases.back() != main.phase) phases.push_back(main.phase);
    m_pSound->Update();
    m_mission.m_fMissionTime += kRadioPlayersFrame;
    m_radio.Update(kRadioPlayersFrame);
  }
  phases.push_back(main.phase);
  EXPECT_EQ(phases, (std::vector<int>{4, 6, 7, 0}));
  EXPECT_FALSE(main.IsBusy());
  EXPECT_EQ(S(0).playing, 0);
  EXPECT_EQ(S(0).finished, 1);
  EXPECT_GT(S(0).endTime, 0.0f);
  // Fatal, because the checks below read the first entry.
  ASSERT_FALSE(m_world.shown.empty());
  EXPECT_EQ(m_world.shown[0].uSpeaker, 0x200u);
  EXPECT_EQ(m_world.shown[0].uText, 0x100u);
  // The colour is 0x00FE61A0 as RGBA. Moving its last byte, the alpha A0, to the front gives
  // 0xA000FE61.
  EXPECT_EQ(m_world.shown[0].uArgb, 0xA000FE61u);  // the local colour, RGBA turned to ARGB
}

TEST_F(RadioPlayersTest, NoiseModesAndTheOnlineMessageOfTheLocalPlayer) {
  struct Case {
    uint8_t noiseMode, kind;
    std::vector<int> phases;
  };
  // Phase 4 is the start noise, 6 the voice, 7 the end noise and 0 idle. No sound is running, so
  // each phase takes one frame and five updates are enough for the longest path.
  const Case cases[] = {
      {0, 0, {4, 6, 7, 0}},  // both noises
      {1, 0, {4, 6, 0}},     // start noise only
      {2, 0, {6, 7, 0}},     // end noise only
      {3, 0, {6, 0}},        // neither
      {0, 5, {6, 0}},        // an online message the local player sent
  };
  for (const Case& c : cases) {
    SRadioLine line = Line(0);
    line.noiseMode = c.noiseMode;
    line.kind = c.kind;
    Load(1, {line});
    COrv7RadioPlayBase& main = m_radio.Player(0);
    // Slot 0 is the local player here. It matters only for the kind 5 case, where a message of
    // one's own plays without noises.
    S(0).senderSlot = 0;
    ASSERT_TRUE(main.Play(L(0), S(0)));
    EXPECT_EQ(Run(main, 5), c.phases) << int(c.noiseMode) << " kind " << int(c.kind);
  }
}

TEST_F(RadioPlayersTest, PostDelayAndTheOneSecondWaitOfAnEndedConversation) {
  SRadioLine line = Line(0);
  line.postDelay = 0.5f;
  Load(1, {line});
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0), S(0)));
  // Four updates lead through start noise, voice and end noise into the delay, which is phase 8.
  Run(main, 4);
  EXPECT_EQ(main.phase, 8);
  // The delay of 0.5 s is 30 frames. The line must still be busy after 28 and done by 31, which
  // leaves room for rounding in the summed frame times.
  Run(main, 28);
  EXPECT_TRUE(main.IsBusy());
  Run(main, 3);
  EXPECT_FALSE(main.IsBusy()) << "ends 0.5 s after the end noise";

  ASSERT_TRUE(main.Play(L(0), S(0)));
  Run(main, 4);
  // Asked for during the delay, this replaces the line's own 0.5 s with 1 s, or 60 frames: busy
  // after 58, idle by 61.
  main.EndAfterLine();
  Run(main, 58);
  EXPECT_TRUE(main.IsBusy());
  Run(main, 3);
  EXPECT_FALSE(main.IsBusy()) << "ends 1 s after the end noise";
}

TEST_F(RadioPlayersTest, ALineWithTheLastTagFinishesAtOnceAndItsConversationGoesOn) {
  SRadioLine first = Line(0), second = Line(1), plain = Line(2);
  first.tag = 7;
  first.nextLine = 1;
  plain.tag = 0;
  Load(1, {first, second, plain});
  m_radio.m_nLastTagCode = 7;
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0), S(0)));
  EXPECT_EQ(main.line, &L(1)) << "the tagged line ended as it started";
  // firstLine still names the line the conversation began with, although the player has already
  // moved on to the next one.
  EXPECT_EQ(main.firstLine, &L(0));
  EXPECT_EQ(S(0).finished, 1);
  EXPECT_EQ(main.phase, 1);
  main.Stop();
  m_radio.m_nLastTagCode = 0;  // a tag of 0 never matches
  ASSERT_TRUE(main.Play(L(2), S(2)));
  EXPECT_EQ(main.line, &L(2));
  EXPECT_EQ(main.phase, 1);
}

TEST_F(RadioPlayersTest, ALoopingChainOfTaggedLinesEnds) {
  SRadioLine loop = Line(0);
  loop.tag = 3;
  // The line follows itself and its tag matches, so each start would end at once and start it
  // again. Play must break out of that chain by itself; the test passes if the call returns and
  // Stop leaves the player idle.
  loop.nextLine = 0;
  Load(1, {loop});
  m_radio.m_nLastTagCode = 3;
  COrv7RadioPlayBase& main = m_radio.Player(0);
  EXPECT_TRUE(main.Play(L(0), S(0)));
  main.Stop();
  EXPECT_FALSE(main.IsBusy());
}

TEST_F(RadioPlayersTest, SubtitleModes) {
  SRadioLine line = Line(0);
  line.talker = kRadioPlayersWing;
  Load(1, {line});
  // Lets the test change the loaded line in place. The player keeps pointing at the same line and
  // sees each new mode without a reload or restart.
  SRadioLine& l = const_cast<SRadioLine&>(L(0));
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0), S(0)));
  // The languages live in the shared save record and are put back at the end. Three characters
  // hold a two-letter code and its terminator.
  char acVoice[3] = {}, acCaption[3] = {};
  COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  setting.GetVoiceLanguage(acVoice);
  setting.GetCaptionLanguage(acCaption);
  // With a Japanese voice, mode 3 follows the option like mode 0. The case where it ignores the
  // option needs both languages set to US and comes after the table.
  setting.SetVoiceLanguage("JP", false);
  struct Case {
    uint8_t mode;
    int32_t option;
    bool allowed;
  };
  // Each entry is a mode, the value of option 200 and the expected answer. Modes 0 and 3 follow
  // the option and mode 1 shows without it. Modes 2 and 4 are tried with the option on, since a
  // refusal with it off would prove nothing.
  const Case cases[] = {{0, 1, true}, {0, 0, false}, {1, 0, true}, {2, 1, false}, {3, 1, true}, {3, 0, false}, {4, 1, false}};
  for (const Case& c : cases) {
    l.subtitleMode = c.mode;
    GetCurrentSettingParamList().SetValue(200, c.option);
    EXPECT_EQ(main.IsSubtitleAllowed(kSelf), c.allowed) << int(c.mode) << " " << c.option;
  }
  // Mode 3 with a US voice and a US caption always shows.
  setting.SetVoiceLanguage("US", false);
  setting.SetCaptionLanguage("US", false);
  l.subtitleMode = 3;
  GetCurrentSettingParamList().SetValue(200, 0);
  EXPECT_TRUE(main.IsSubtitleAllowed(kSelf));
  // Another player's own line never shows.
  l.ownTalkerMode = 1;
  l.subtitleMode = 1;
  EXPECT_FALSE(main.IsSubtitleAllowed(kSelf));
  EXPECT_TRUE(main.IsSubtitleAllowed(kRadioPlayersWing));
  setting.SetVoiceLanguage(acVoice, false);
  setting.SetCaptionLanguage(acCaption, false);
}

TEST_F(RadioPlayersTest, MainTakesTheForegroundFromSub) {
  SRadioLine subLine = Line(0), mainLine = Line(1);
  // Kind 1 sends the line to sub; the other line keeps the default kind and goes to main.
  subLine.kind = 1;
  subLine.talker = kRadioPlayersWing;
  mainLine.talker = kTower;
  mainLine.volume = 90;
  Load(1, {subLine, mainLine});
  COrv7RadioPlayBase& main = m_radio.Player(0);
  COrv7RadioPlayBase& sub = m_radio.Player(1);
  ASSERT_TRUE(m_radio.TryPlay(L(0), S(0)));
  EXPECT_EQ(sub.line, &L(0));
  EXPECT_EQ(sub.foreground, 1);
  // Under mission rules main waits while sub shows a subtitle; outside them it starts.
  EXPECT_FALSE(m_radio.TryPlay(L(1), S(1)));
  COrv7PlayMode::Set(false, true, false);  // versus
  ASSERT_TRUE(m_radio.TryPlay(L(1), S(1)));
  EXPECT_EQ(main.foreground, 1);
  // The line's volume is a percentage, so 90 becomes 0.9.
  EXPECT_FLOAT_EQ(main.volume, 0.9f);
  // Only one of the two holds the foreground. Sub loses it in the same call that starts main, and
  // its volume drops from full to at most 0.75 so that main can be heard over it.
  EXPECT_EQ(sub.foreground, 0);
  EXPECT_LE(sub.volume, 0.75f);
}

TEST_F(RadioPlayersTest, ALineWaitsWhileItsTalkerSpeaksElsewhereUnlessItsQueueModeIsThree) {
  SRadioLine talk = Line(0), again = Line(1), urgent = Line(2);
  talk.talker = again.talker = urgent.talker = kRadioPlayersWing;
  talk.kind = 1;
  urgent.queueMode = 3;
  Load(1, {talk, again, urgent});
  ASSERT_TRUE(m_radio.TryPlay(L(0), S(0)));
  EXPECT_FALSE(m_radio.TryPlay(L(1), S(1)));
  // A refused TryPlay leaves the player idle, so the line can be tried again later.
  EXPECT_FALSE(m_radio.Player(0).IsBusy());
  EXPECT_TRUE(m_radio.TryPlay(L(2), S(2)));
  EXPECT_EQ(m_radio.Player(0).line, &L(2));
  m_radio.StopAll();
  // The line refused before now starts, because nobody is speaking any more.
  EXPECT_TRUE(m_radio.TryPlay(L(1), S(1)));
}

TEST_F(RadioPlayersTest, StopTalkerStopsOnlyTheConversationsWithThatTalker) {
  SRadioLine a = Line(0), b = Line(1), c = Line(2);
  a.talker = kTower;
  a.nextLine = 1;
  b.talker = kRadioPlayersWing;  // later in main's conversation
  c.kind = 1;
  c.talker = kSelf;
  Load(1, {a, b, c});
  // Under versus rules main and sub can both be talking, which this test needs.
  COrv7PlayMode::Set(false, true, false);  // versus
  ASSERT_TRUE(m_radio.TryPlay(L(0), S(0)));
  ASSERT_TRUE(m_radio.TryPlay(L(2), S(2)));
  // Main is still on the tower's line and the wing speaks only in the next one. The search covers
  // the whole conversation, so main stops all the same, while sub has no line of that talker and
  // goes on.
  m_radio.StopTalker(kRadioPlayersWing);
  EXPECT_FALSE(m_radio.Player(0).IsBusy());
  EXPECT_TRUE(m_radio.Player(1).IsBusy());
  EXPECT_EQ(S(0).playing, 0);
  EXPECT_GT(S(0).endTime + 1.0f, 0.0f);
}

TEST_F(RadioPlayersTest, MachineVoiceAndControlRules) {
  SRadioLine low = Line(0), high = Line(1), ctl = Line(2), after = Line(3);
  // Kind 4 goes to player 2 and kind 3 to player 3.
  low.kind = high.kind = 4;
  low.priority = 5;
  high.priority = 3;
  low.voiceCue = 4;
  high.noiseMode = 3;
  ctl.kind = 3;
  ctl.nextLine = 3;
  after.kind = 3;
  Load(1, {low, high, ctl, after});
  COrv7RadioPlayBase& machine = m_radio.Player(2);
  ASSERT_TRUE(m_radio.TryPlay(L(0), S(0)));
  EXPECT_EQ(machine.line, &L(0));
  EXPECT_EQ(machine.foreground, 1);
  // Here the larger number wins, the reverse of the queue, where the lowest value leads. Priority
  // 3 cannot replace 5, but it can replace the 1 set below.
  EXPECT_FALSE(machine.Play(L(1), S(1))) << "a smaller priority is refused";
  SRadioLine& lowRef = const_cast<SRadioLine&>(L(0));
  lowRef.priority = 1;
  ASSERT_TRUE(machine.Play(L(1), S(1)));
  EXPECT_EQ(machine.line, &L(1));
  // Play already took the first step, where main would still be waiting in phase 1. With noise
  // mode 3 there is no start noise, so that step lands in the voice phase.
  EXPECT_EQ(machine.phase, 6) << "its first step ran at once";
  EXPECT_EQ(machine.foreground, 0);
  EXPECT_EQ(S(0).playing, 0);

  COrv7RadioPlayBase& control = m_radio.Player(3);
  ASSERT_TRUE(m_radio.TryPlay(L(2), S(2)));
  EXPECT_EQ(control.phase, 6);
  control.Update(kRadioPlayersFrame);
  EXPECT_EQ(control.line, &L(3)) << "chained";
  control.Update(kRadioPlayersFrame);
  EXPECT_FALSE(control.IsBusy());
  EXPECT_EQ(S(2).finished, 1);
  EXPECT_EQ(S(3).finished, 1);
}

TEST_F(RadioPlayersTest, MutedStatesPauseTheVoiceAndTheReplaySpeedStopsIt) {
  StartSound();
  SRadioLine line = Line(0);
  line.noiseMode = 3;
  line.voiceCue = 20;
  Load(1, {line});
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0), S(0)));
  Run(main, 3);
  ASSERT_EQ(main.phase, 6);
  ASSERT_NE(main.voice.GetVoice(), nullptr);
  // Mission phase 4 only pauses the voice. The player keeps its line and voice, and the same voice
  // goes on when the phase returns to 2.
  m_mission.m_state.m_nPhase = 4;
  Run(main, 1);
  EXPECT_EQ(main.voice.GetVoice()->m_nState, kVoicePaused);
  m_mission.m_state.m_nPhase = 2;
  Run(main, 1);
  EXPECT_EQ(main.voice.GetVoice()->m_nState, kVoicePlaying);
  // The replay at a changed speed stops it at once.
  m_mission.m_state.m_nPhase = 3;
  m_world.bSpeedChanged = true;
  m_radio.Update(kRadioPlayersFrame);
  EXPECT_FALSE(main.IsBusy());
  EXPECT_EQ(S(0).playing, 0);
  // While the replay speed is changed, a replay request is turned away before it reaches the
  // queue.
  m_radio.ReplayLine(1, 0);
  EXPECT_EQ(m_radio.QueueCount(), 0);
}

TEST_F(RadioPlayersTest, AVoiceThatNeverEndsIsCutAfterTwelveSeconds) {
  StartSound();
  std::vector<audiokit::CueDesc> cues = {{30, "endless", -1, 0, 0, 0}};
  m_sheet = audiokit::WriteCueSheet(cues);
  // Voices are taken from bank 8, so replacing that bank alone is enough to make cue 30 endless.
  ASSERT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), 8), 1);
  SRadioLine line = Line(0);
  line.noiseMode = 3;
  line.voiceCue = 30;
  Load(1, {line});
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0), S(0)));
  // 720 frames are 12 s, and at that point the voice still holds the line. Three more frames carry
  // it past the limit, where it is cut although it has not ended.
  Run(main, 60 * 12);
  EXPECT_TRUE(main.IsBusy());
  EXPECT_EQ(main.phase, 6);
  Run(main, 3);
  EXPECT_FALSE(main.IsBusy());
}

TEST_F(RadioPlayersTest, AnOnlineMessageFindsItsLineTakesTheSendersTalkerAndPlays) {
  COrv7PlayMode::Set(true, true, true);
  m_world.nGroup = 2;  // no team check
  SRadioLine message = Line(0);
  message.kind = 5;
  message.noiseMode = 0;
  Load(2, {message});
  // One talker row: column 1 names text 77 and name call 5.
  std::vector<uint8_t> table(4 + COrv7RadioTalkerTable::kRowSize, 0);
  table[0] = 2;
  // Columns take 8 bytes each, so column 1 begins at 4 + 8 = 12, with its text first and its name
  // call 4 bytes later. The world maps slot 3 to this column. Only the low byte is written, which
  // is enough for values below 256.
  table[4 + 8] = 77;
  table[4 + 8 + 4] = 5;
  ASSERT_TRUE(m_radio.LoadTalkerTable(table.data(), table.size()));
  EXPECT_EQ(m_radio.FindOnlineMessageLine(1, 3), 0xFFFF) << "no online container before the objects are bound";
  m_radio.BindObjects();
  EXPECT_EQ(m_radio.FindOnlineMessageLine(1, 3), 0);
  // 0xFFFF is what the search returns when it finds no line, and 9 is past the end of the set.
  // Both are ignored, so a failed search can be passed straight on.
  m_radio.RequestOnlineMessage(3, 1, 0xFFFF);
  m_radio.RequestOnlineMessage(3, 1, 9);
  EXPECT_EQ(m_radio.QueueCount(), 0);
  m_radio.RequestOnlineMessage(3, 1, 0);
  ASSERT_EQ(m_radio.QueueCount(), 1);
  const SRadioLineState& st = *m_radio.Set(2).State(0);
  // The request copies the sender's talker data into the line's state, so one scripted line can
  // speak for whichever member sent it.
  EXPECT_EQ(st.senderSlot, 3);
  EXPECT_EQ(st.talkerText, 77);
  EXPECT_EQ(st.talkerTextAlt, 77);
  EXPECT_EQ(st.preCue, 5);
  EXPECT_EQ(st.requestMode, 1);
  // Starts the line directly instead of through Update, so the player has not taken a step yet and
  // the phases below can be checked one frame at a time.
  m_radio.ProcessQueue(kRadioPlayersFrame);
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_EQ(main.line, &L(0, 2));
  main.Update(kRadioPlayersFrame);
  EXPECT_EQ(main.phase, 4) << "another member's message plays its noise";
  main.Update(kRadioPlayersFrame);
  EXPECT_EQ(main.phase, 5) << "then the sender's name call";
  main.Update(kRadioPlayersFrame);
  // The sender's name text is published on the frame after the name call, for the texts that
  // mention the speaker.
  EXPECT_EQ(m_radio.m_auNameTextId[0], 77u);
  EXPECT_EQ(m_radio.m_auNameTextId[1], 77u);
}

TEST_F(RadioPlayersTest, CommitAndEndSetTheLinesMissionFlags) {
  MissionFlagListFake flags;
  flags.Add(0x51).Add(0x52);
  COrv7FlightMissionControl flight;
  flight.m_missionFlag.Build(flags.Build(), 1);
  flight.m_missionFlag.Reset();
  // The radio reaches the mission flags through this global pointer. The control object is local
  // to the test, so the pointer has to be cleared before it goes out of scope.
  COrv7FlightMissionControl::SetCurrent(&flight);
  SRadioLine line = Line(0);
  line.startFlagKey = 0x51;
  line.startFlagValue = 3;
  line.endFlagKey = 0x52;
  line.endFlagValue = -2;
  Load(1, {line});
  m_radio.Update(kRadioPlayersFrame);
  EXPECT_EQ(flight.m_missionFlag.GetValueByHash(0x51), 3);
  // The start flag is set on the frame the line is taken, while the end flag waits until the line
  // has finished.
  EXPECT_EQ(flight.m_missionFlag.GetValueByHash(0x52), 0);
  // Without sound each phase lasts one frame, so five more updates bring the line to its end.
  for (int i = 0; i < 5; ++i) m_radio.Update(kRadioPlayersFrame);
  EXPECT_EQ(S(0).finished, 1);
  EXPECT_EQ(flight.m_missionFlag.GetValueByHash(0x52), -2);
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(RadioPlayersTest, ReleasingTheSetsDropsAPlayingLineWithoutItsEndFlag) {
  MissionFlagListFake flags;
  flags.Add(0x52);
  COrv7FlightMissionControl flight;
  flight.m_missionFlag.Build(flags.Build(), 1);
  flight.m_missionFlag.Reset();
  COrv7FlightMissionControl::SetCurrent(&flight);
  SRadioLine line = Line(0);
  line.endFlagKey = 0x52;
  line.endFlagValue = 7;
  Load(1, {line});
  m_radio.Update(kRadioPlayersFrame);
  ASSERT_TRUE(m_radio.Player(0).IsBusy());
  // Unlike the normal end of a line, this drops it from the player without running its end
  // effects.
  m_radio.ReleaseSets();
  EXPECT_FALSE(m_radio.Player(0).IsBusy());
  EXPECT_EQ(flight.m_missionFlag.GetValueByHash(0x52), 0) << "the mission is over: the line's end has no effect";
  // One more update shows that the player has kept nothing from the released set.
  m_radio.Update(kRadioPlayersFrame);
  EXPECT_FALSE(m_radio.Player(0).IsBusy());
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(RadioPlayersTest, AnObjectiveStartUnmutesWhileThePlayerLives) {
  struct Case {
    bool online, player;
    uint32_t life;
    int32_t state;
    bool unmuted;
  };
  // Each of the four refused cases changes one thing in the first: no player object, the life bit
  // set, mission state 5, mission state 8. The last one has no player and state 5 as well, but is
  // online, where these checks do not apply.
  const Case cases[] = {{false, true, 0, 2, true},       {false, false, 0, 2, false}, {false, true, 0x1, 2, false},
                        {false, true, 0, 5, false},      {false, true, 0, 8, false},  {true, false, 0, 5, true}};
  for (const Case& c : cases) {
    COrv7PlayMode::Set(true, true, c.online);
    m_world.bPlayer = c.player;
    m_world.uPlayerLife = c.life;
    m_mission.m_state.m_nPhase = c.state;
    // All kinds are muted first, so a 0 afterwards must come from the call, and kind 3 can be
    // shown to stay muted.
    for (int32_t& k : m_radio.m_anKindMuted) k = 1;
    m_radio.OnObjectivesStart();
    EXPECT_EQ(m_radio.m_anKindMuted[0] == 0 && m_radio.m_anKindMuted[2] == 0, c.unmuted) << c.online << c.player << c.state;
    EXPECT_EQ(m_radio.m_anKindMuted[3], 1);
  }
}

TEST_F(RadioPlayersTest, OnlineCoopRadioWaitsForTheMemberToBeInTheGame) {
  struct CMember : COrv7MissionServices {
    int32_t GetLocalMemberGameState() override { return nState; }
    int32_t nState = 3;
  } member;
  // The services object is local to the test, so the global pointer is cleared again before it
  // goes away.
  COrv7MissionServices::SetInstance(&member);
  COrv7PlayMode::Set(true, true, true);
  EXPECT_TRUE(m_radio.IsSuspended());
  EXPECT_TRUE(m_radio.IsMuted());
  // In state 3 the member is not yet in the game and the radio is both suspended and muted; state
  // 6 lifts both.
  member.nState = 6;
  EXPECT_FALSE(m_radio.IsSuspended());
  EXPECT_FALSE(m_radio.IsMuted());
  COrv7PlayMode::Set(true, true, false);
  member.nState = 3;
  EXPECT_FALSE(m_radio.IsSuspended()) << "offline the member state is not read";
  COrv7MissionServices::SetInstance(nullptr);
}

TEST_F(RadioPlayersTest, AnUrgentLineOfAnotherSetReplacesMainsLineWhichCanPlayAgain) {
  // Both lines have index 0 in their own sets, so the checks below compare addresses to tell them
  // apart.
  SRadioLine common = Line(0), urgent = Line(0);
  urgent.queueMode = 3;
  Load(0, {common});
  Load(4, {urgent});
  COrv7RadioPlayBase& main = m_radio.Player(0);
  ASSERT_TRUE(main.Play(L(0, 0), S(0, 0)));
  ASSERT_TRUE(main.Play(L(0, 4), S(0, 4)));
  EXPECT_EQ(main.line, &L(0, 4));
  EXPECT_EQ(main.firstLine, &L(0, 4));
  EXPECT_EQ(S(0, 0).playing, 0) << "the replaced line is free to play again";
  EXPECT_EQ(S(0, 0).finished, 0) << "without its effects";
  // A set-1 line of queue mode 3 stops the current one first, with its effects.
  SRadioLine own = Line(0);
  own.queueMode = 3;
  Load(1, {own});
  ASSERT_TRUE(main.Play(L(0, 1), S(0, 1)));
  // Set 4's line was ended properly and counts as finished, unlike the line of set 0 before it,
  // which was merely let go.
  EXPECT_EQ(S(0, 4).finished, 1);
  EXPECT_EQ(main.firstLine, &L(0, 1));
}

namespace {
// The start and end noises of noise cues 0..4, and the subtitle colours of the local talker, a
// friend and an enemy.
TEST_F(RadioPlayersTest, NoiseCuesAndSubtitleColours) {
  StartSound();
  // Expected cue numbers by noise cue: 0, 1 and 2 share the pair 17 and 18, 3 gives 4 and 5, and 4
  // gives 2 and 3.
  const int32_t kStart[5] = {17, 17, 17, 4, 2}, kEnd[5] = {18, 18, 18, 5, 3};
  for (uint8_t uCue = 0; uCue < 5; ++uCue) {
    SRadioLine line = Line(0);
    line.noiseCue = uCue;
    // The set is loaded again for each noise cue. The loop below has run the previous line to its
    // end by then.
    Load(1, {line});
    COrv7RadioPlayBase& main = m_radio.Player(0);
    ASSERT_TRUE(main.Play(L(0), S(0)));
    int32_t nStart = -1, nEnd = -1;
    for (int i = 0; i < 120 && main.IsBusy(); ++i) {
      // The same member holds both noises, one after the other. Its cue goes to nEnd in phase 7
      // and to nStart otherwise, and -1 remains if a noise was not heard.
      if (const COrv7SoundPlayer* v = main.noise.GetVoice()) (main.phase == 7 ? nEnd : nStart) = v->m_nCue;
      Run(main, 1);
    }
    EXPECT_EQ(nStart, kStart[uCue]) << int(uCue);
    EXPECT_EQ(nEnd, kEnd[uCue]) << int(uCue);
  }
  constexpr uint32_t kLocal = 0x51, kFriend = 0x52, kEnemy = 0x53;
  m_radio.SetPlayerTalkerName(kLocal, false);
  // The second argument marks the side: 1 for a friend, 0 for an enemy.
  m_radio.SetExtraTalker(kFriend, 1);
  m_radio.SetExtraTalker(kEnemy, 0);
  std::vector<SRadioLine> lines = {Line(0), Line(1), Line(2)};
  lines[0].talker = kLocal;
  lines[1].talker = kFriend;
  lines[2].talker = kEnemy;
  Load(1, lines);
  // Written as RGBA with the alpha last, in the order local, friend, enemy.
  const uint32_t kColours[3] = {0x00FE61A0u, 0x00FFFFFFu, 0xFE4B4BFFu};
  for (uint32_t i = 0; i < 3; ++i) {
    COrv7RadioPlayBase& main = m_radio.Player(0);
    // Clears the previous line so that each colour is worked out on an idle player.
    main.StopAndReset();
    ASSERT_TRUE(main.Play(L(i), S(i))) << i;
    EXPECT_EQ(main.subtitleColour, kColours[i]) << i;
  }
}
}  // namespace
