// Cinema sounds on the real sound manager: emitters, the frame keys that start and stop cue
// entries, and the bank slot each cue name plays from.
#include <gtest/gtest.h>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "SoundTestFixture.h"
#include "cinefile/CinemaWriter.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/CinemaSoundManager.h"
#include "render/CinemaShadowControl.h"
#include "sound/Sound.h"
#include "sound/SoundDirector.h"

namespace {

using cinematest::CueTable;

// Adds two cue sheets to the sound fixture. The voice cues are in both sheets and CD_10_SE is in
// the cinema sheet alone, so the slot a voice plays from shows which bank was preferred. The
// sheets are members, so their bytes outlive the sound managers that the tests set up with them.
class CinemaSoundTest : public soundtest::SoundFixture {
protected:
  void SetUp() override {
    // The base fixture goes first, since the tests rely on the sound manager it provides through
    // m_pSound.
    soundtest::SoundFixture::SetUp();
    m_cinemaSheet = audiokit::WriteCueSheet({{1, "CD_10_VO_A"}, {2, "CD_10_SE"}, {3, "DD_05_VO_B"}});
    m_voiceSheet = audiokit::WriteCueSheet({{1, "CD_10_VO_A"}, {3, "DD_05_VO_B"}});
  }
  // The bank slot the emitter's handle k plays from, -1 when it holds no voice.
  static int32_t SlotOf(COrv7CinemaSoundManager::SEmitter* e, int32_t k) {
    COrv7SoundPlayer* v = e->aHandles[k].GetVoice();
    return v ? v->m_nBank : -1;
  }
  std::vector<uint8_t> m_cinemaSheet;
  std::vector<uint8_t> m_voiceSheet;
};

TEST_F(CinemaSoundTest, VoiceCuesOfCinemaNamesPlayFromSlotSix) {
  // The first entry starts on key 10 and stops on key 20, the second starts on key 12. Both match
  // on "pilot", while the emitter is registered as "pilot_01", so the emitter's name need not
  // equal the match text.
  const std::vector<uint8_t> cues = CueTable({{"pilot", {"CD_10_VO_A", "CD_10_SE", "endless"}, 10, 20},
                                              {"pilot", {"DD_05_VO_B", "", ""}, 12, 0}});
  COrv7CinemaSoundManager sounds;
  ASSERT_TRUE(sounds.Setup(m_cinemaSheet.data(), static_cast<uint32_t>(m_cinemaSheet.size()), m_voiceSheet.data(),
                           static_cast<uint32_t>(m_voiceSheet.size()), cues.data(), cues.size(), 1));
  ASSERT_TRUE(sounds.Register("pilot_01"));
  COrv7CinemaSoundManager::SEmitter* e = sounds.FindEmitter("pilot_01");
  ASSERT_NE(e, nullptr);
  // One key starts all three cues of the entry, each on the handle with its own index, so handles
  // 0 to 2 can be checked one by one.
  sounds.FrameKey(10);
  EXPECT_EQ(SlotOf(e, 0), 6) << "a CD_ voice";
  EXPECT_EQ(SlotOf(e, 1), 5) << "a CD_ effect";
  EXPECT_EQ(SlotOf(e, 2), 0) << "any other name: the first of slots 0 to 4 that has it";
  // anPlaying holds the index of the cue entry being played, here entry 0, and -1 when there is
  // none.
  EXPECT_EQ(e->anPlaying[0], 0);
  EXPECT_EQ(e->bActive, 1);
  sounds.FrameKey(20);
  // The emitter's state is read only after the sound manager has run two frames past the stop key.
  Frames(2);
  EXPECT_EQ(e->anPlaying[0], -1);
  EXPECT_EQ(e->bActive, 0);
  sounds.FrameKey(12);
  EXPECT_EQ(SlotOf(e, 0), 6) << "a DD_ voice";
  // Teardown empties both cinema bank slots and the emitter pool, so every name has to be
  // registered again before it can be used.
  sounds.Teardown();
  EXPECT_FALSE(m_pSound->HasBank(5));
  EXPECT_FALSE(m_pSound->HasBank(6));
  EXPECT_EQ(sounds.GetEmitterCount(), 0u);
}

TEST_F(CinemaSoundTest, WithoutTheVoiceBankVoicesPlayFromSlotFive) {
  // CD_10_VO_A is in the cinema sheet as well as the voice sheet, which is what makes playing it
  // from slot 5 possible.
  const std::vector<uint8_t> cues = CueTable({{"pilot", {"CD_10_VO_A", "", ""}, 3, 0}});
  COrv7CinemaSoundManager sounds;
  // Not the cut-scene mode: slot 6 stays empty.
  ASSERT_TRUE(sounds.Setup(m_cinemaSheet.data(), static_cast<uint32_t>(m_cinemaSheet.size()), m_voiceSheet.data(),
                           static_cast<uint32_t>(m_voiceSheet.size()), cues.data(), cues.size(), 0));
  ASSERT_FALSE(m_pSound->HasBank(6));
  sounds.Register("pilot");
  sounds.FrameKey(3);
  EXPECT_EQ(SlotOf(sounds.FindEmitter("pilot"), 0), 5);
  sounds.Teardown();
}

TEST_F(CinemaSoundTest, EmittersAreRegisteredOnceAndThePoolIsBounded) {
  COrv7CinemaSoundManager sounds;
  EXPECT_TRUE(sounds.Register("a"));
  // Registering a known name succeeds without taking another place in the pool.
  EXPECT_TRUE(sounds.Register("a"));
  EXPECT_EQ(sounds.GetEmitterCount(), 1u);
  // The count starts at 1 because "a" already holds a place. With e1 up to e(kEmitters - 1) the
  // pool is exactly full, and the next new name is refused and cannot be found.
  for (uint32_t i = 1; i < COrv7CinemaSoundManager::kEmitters; ++i)
    ASSERT_TRUE(sounds.Register(("e" + std::to_string(i)).c_str()));
  EXPECT_FALSE(sounds.Register("one_too_many"));
  EXPECT_EQ(sounds.FindEmitter("one_too_many"), nullptr);
  sounds.SetStartedMark("e5", 1);
  EXPECT_EQ(sounds.FindEmitter("e5")->nStarted, 1);
  sounds.Teardown();
}

TEST_F(CinemaSoundTest, ACueTableLongerThanItsItemIsNotKept) {
  std::vector<uint8_t> cues = CueTable({{"pilot", {"CD_10_SE", "", ""}, 1, 2}});
  // A table is a 12-byte header and 120 bytes per entry, so this one is 12 + 120 = 132 bytes long
  // and is refused at 131.
  EXPECT_TRUE(COrv7CinemaSoundManager::CheckCueTable(cues.data(), cues.size()));
  EXPECT_FALSE(COrv7CinemaSoundManager::CheckCueTable(cues.data(), cues.size() - 1));
  // 0x02222223 is 35791395, and times 120 that is 4294967400, which leaves 104 in 32 bits. With
  // the header this would be 116, less than the 132 bytes present, so a 32-bit product would let
  // the huge count through.
  cinematest::PutU32(cues, 8, 0x02222223u);  // count * 120 wraps in 32 bits
  EXPECT_FALSE(COrv7CinemaSoundManager::CheckCueTable(cues.data(), cues.size()));
  cues = CueTable({{"pilot", {"", "", ""}, 1, 2}});
  // The first cue name starts 17 bytes into the entry and its field is 33 bytes wide, 32
  // characters and a terminator. Filling all 33 leaves no end to the string inside the field.
  std::memset(cues.data() + 12 + 17, 'x', 33);  // an unterminated cue name
  EXPECT_FALSE(COrv7CinemaSoundManager::CheckCueTable(cues.data(), cues.size()));
  COrv7CinemaSoundManager sounds;
  EXPECT_FALSE(sounds.Setup(nullptr, 0, nullptr, 0, cues.data(), cues.size(), 1));
  EXPECT_FALSE(sounds.HasCueTable());
  // Emitters can be registered even though Setup returned false. With no cue table kept, a frame
  // key finds no entry to start and the emitter stays inactive.
  sounds.Register("pilot");
  sounds.FrameKey(1);  // nothing to play
  EXPECT_EQ(sounds.FindEmitter("pilot")->bActive, 0);
  sounds.Teardown();
}

// A cut-scene's package with a sound bank (item 2) and a cue table (item 3): its load sets the
// cinema's sounds up with them, and, being a cut-scene's, applies the user's volumes again.
TEST_F(CinemaSoundTest, ACutscenesLoadSetsItsSoundsUpAndAppliesTheVolumeSettings) {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
  ASSERT_NE(pGroup, nullptr);
  const std::vector<uint8_t> cues = CueTable({{"pilot", {"CD_10_SE", "", ""}, 1, 0}});
  const std::string name = "cd_05";
  maptest::AddPackageTo(pGroup, ORV::MakeDplResourceKey(cinematest::CinemaId(name)),
                        maptest::Package({maptest::Data(cinematest::TrackScene({{11}})),
                                          maptest::Data({name.begin(), name.end()}), maptest::Data(m_cinemaSheet),
                                          maptest::Data(cues)}));
  // The cut has ten frames and no records. It only has to load, because the test looks at the
  // sounds and volumes and not at playback.
  cinefile::Cut cut;
  cut.ID = 11;
  cut.Name = "cut11";
  for (uint32_t f = 1; f <= 10; ++f) cut.Frames.push_back(f);
  cut.Parameters.push_back({2, "length", {10, 0, 0, 0}});
  ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
      pGroup, name, {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}), maptest::Data(cinefile::WriteCut(cut))}));
  SSoundDirectorHooks hooks;
  hooks.pfnGetSetting = [](int32_t nKey) { return nKey == 402 ? 10 : 2147483647; };
  // The hooks are global, so the present ones are copied before they are replaced and put back at
  // the end for the tests that follow.
  const SSoundDirectorHooks saved = GetSoundDirectorHooks();
  SetSoundDirectorHooks(hooks);
  {
    // The inner block destroys the cut-scene while the test's hooks and resource groups are still
    // in place.
    COrv7Cutscene c;
    c.SetResourceGroup(pGroup);
    c.SetCinemaId(cinematest::CinemaId(name));
    // m_nFirstLoad drops to 0 when the first load is done. Twenty full frames, each with begin,
    // update and end in that order, are the limit, and the assertion after the loop tells a
    // finished load from one that ran out of frames.
    for (int i = 0; i < 20 && c.m_nFirstLoad; ++i) {
      c.BeginFrame();
      c.Update();
      c.EndFrame();
    }
    ASSERT_EQ(c.m_nFirstLoad, 0);
    EXPECT_TRUE(c.GetCinemaManager()->GetSoundManager().HasCueTable());
    EXPECT_TRUE(m_pSound->HasBank(5));
    // The hook answers 10 for key 402, so the expected volume is 10 * 0.05 * 0.75 = 0.375.
    EXPECT_FLOAT_EQ(audiokitsim::Category(0).fVolume, 10 * 0.05f * 0.75f) << "key 402 into category 0";
    // The sounds are torn down while both the cut-scene that owns their manager and the fixture's
    // sound manager still exist.
    c.GetCinemaManager()->GetSoundManager().Teardown();
  }
  SetSoundDirectorHooks(saved);
  // The shadow control is a shared instance that does not go away with the cut-scene, so it is
  // ended separately.
  CinemaShadowControl::GetInstance().End();
  maptest::ClearAll();
}

}  // namespace
