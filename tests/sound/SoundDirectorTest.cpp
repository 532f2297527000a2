// The music director over the real sound manager and stream banks bound through the kit's binder;
// the volume object's settings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SoundTestFixture.h"
#include "audiokit/archive.h"
#include "core/Clock.h"
#include "core/NameHash.h"
#include "sound/SoundDirector.h"

namespace {
using namespace soundtest;

// A readable form of one table entry, turned into bytes by MusicTable. The position in play or
// prepare is the place of the name, so an empty string keeps a place free. At most seven names fit
// in play: 16 + 7 * 20 = 156, where prepare begins.
struct SEntryDesc {
  std::string name;
  int32_t nKey = 0;
  int32_t nValue = 0;
  uint8_t nKind = 2;
  std::vector<std::string> play;
  std::vector<std::string> prepare;
};

// Writes the lowest byte first, so 0x11223344 becomes 44 33 22 11. The four bytes must already
// exist in v; nothing is grown or checked.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t u) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// Builds the binary table: a header of 4 bytes with the entry count in bytes 2 and 3, low byte
// first, then entries of kEntrySize. Everything starts as 0, so unused names read as empty.
std::vector<uint8_t> MusicTable(const std::vector<SEntryDesc>& entries) {
  std::vector<uint8_t> v(4 + entries.size() * COrv7MusicTable::kEntrySize, 0);
  v[2] = static_cast<uint8_t>(entries.size());
  v[3] = static_cast<uint8_t>(entries.size() >> 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    const SEntryDesc& e = entries[i];
    const size_t at = 4 + i * COrv7MusicTable::kEntrySize;
    // An entry holds the checksum of its name, taken over at most 20 characters, and not the name
    // itself.
    Put32(v, at, CalcCrc32N(e.name.c_str(), 20));
    Put32(v, at + 4, static_cast<uint32_t>(e.nKey));
    Put32(v, at + 8, static_cast<uint32_t>(e.nValue));
    v[at + 12] = e.nKind;
    // A name over 20 characters is cut and has no NUL in its field; a shorter one is ended by the
    // zeros already there.
    for (size_t t = 0; t < e.play.size(); ++t)
      std::memcpy(&v[at + 16 + t * 20], e.play[t].data(), std::min<size_t>(20, e.play[t].size()));
    for (size_t t = 0; t < e.prepare.size(); ++t)
      std::memcpy(&v[at + 156 + t * 20], e.prepare[t].data(), std::min<size_t>(20, e.prepare[t].size()));
  }
  return v;
}

std::vector<uint8_t> Archive(uint32_t uSheet, uint32_t uWave, const std::vector<audiokit::CueDesc>& cues) {
  return audiokit::WriteArchive({{uSheet, audiokit::kArchiveSheet, audiokit::WriteCueSheet(cues)},
                                 {uWave, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank({0, 0})}});
}

// The names are those the table entries and built-in events ask for. Cues 114 to 117 get a length
// of 2000 ms, which the objective flag test waits out; the others get 0.
std::vector<audiokit::CueDesc> MusicCues() {
  std::vector<audiokit::CueDesc> c;
  const std::map<int32_t, std::string> names = {
      {2, "BGM_ms14_b"}, {5, "BGM_ms03"}, {10, "cap08"},   {11, "bat11"},    {12, "amb_a"},   {13, "prep_b"},
      {20, "kind3"},     {62, "BGM_ms12_02"}, {64, "s64"}, {114, "s114"},    {115, "s115"},   {116, "s116"},
      {117, "s117"},     {118, "s118"},   {140, "s140"},   {67, "s67"},      {68, "s68"},     {69, "s69"}};
  for (const auto& [id, name] : names) c.push_back({id, name, -1, 0, 0, id >= 114 && id <= 117 ? 2000u : 0u});
  return c;
}

// The hooks are lambdas without captures and cannot reach the fixture, so what they read and write
// is global. SetUp resets all of it, or one test's records would show up in the next.
int32_t g_anSettings[1000];
int32_t g_nVoiceCode = -1;
int32_t g_nProgramLanguage = 0;
std::vector<std::pair<int32_t, int32_t>> g_records;
std::map<std::string, int32_t> g_flags;

// Stands in for the files and the game's settings. The volume object is left to the tests, because
// it reads language and settings when it is created, and some tests must change these first.
class DirectorFixture : public SoundFixture {
protected:
  void SetUp() override {
    audiokitsim::ClearFiles();
    audiokitsim::AddFile("target\\DATA10.PAC", Archive(1, 0, MusicCues()));
    // Voice sheets 2i + 1 with waves 2i; voice waves i.
    std::vector<audiokit::ArchiveEntry> voice, waves;
    // Seven languages, 0 to 6. Language 2, for example, has sheet 5 and waves 4 in the first
    // archive and waves 2 in the second.
    for (uint32_t i = 0; i < 7; ++i) {
      voice.push_back({2 * i + 1, audiokit::kArchiveSheet, audiokit::WriteCueSheet({{1, "v" + std::to_string(i), -1, 0, 0, 0}})});
      voice.push_back({2 * i, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank({0})});
      waves.push_back({i, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank({0, 0, 0})});
    }
    audiokitsim::AddFile("target\\DATA11.PAC", audiokit::WriteArchive(voice));
    audiokitsim::AddFile("target\\DATA12.PAC", audiokit::WriteArchive(waves));
    // 0x7FFFFFFF marks a setting as absent; 0 would be a real volume.
    for (int32_t& n : g_anSettings) n = 0x7FFFFFFF;
    g_nVoiceCode = -1;
    g_nProgramLanguage = 0;
    g_records.clear();
    g_flags.clear();
    SSoundDirectorHooks h;
    h.pfnGetSetting = [](int32_t k) { return k >= 0 && k < 1000 ? g_anSettings[k] : 0x7FFFFFFF; };
    h.pfnGetVoiceLanguage = [] { return g_nVoiceCode; };
    h.pfnIsLanguageEnabled = [](int32_t i) { return i != 4; };
    h.pfnGetLanguageIndex = [] { return g_nProgramLanguage; };
    h.pfnSetMissionFlag = [](const char* psz, int32_t n) { g_flags[psz] = n; };
    // Asks count first, because g_flags[psz] on an unknown name would insert it, and a test checks
    // that a flag was not set.
    h.pfnGetMissionFlag = [](const char* psz) { return g_flags.count(psz) ? g_flags[psz] : -1; };
    h.pfnRecordBgm = [](int32_t a, int32_t b) {
      g_records.emplace_back(a, b);
      return true;
    };
    SetSoundDirectorHooks(h);
    SoundFixture::SetUp();
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
  }
  void TearDown() override {
    // Comes before the sound manager goes, since the stream banks released here are held by it.
    // The director ends with the volume object. Calling it again is fine for a test that has
    // already destroyed its own.
    COrv7SoundVolume::Destroy();
    EXPECT_EQ(COrv7SoundDirector::Get(), nullptr);
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    SoundFixture::TearDown();
    SetSoundDirectorHooks(SSoundDirectorHooks());
    audiokitsim::ClearFiles();
  }
  // Creating the volume object also creates the director. The table bytes are kept in m_table, so
  // they stay in place while the director works with them.
  COrv7SoundDirector& Start(const std::vector<SEntryDesc>& entries) {
    COrv7SoundVolume::Create();
    COrv7SoundDirector* d = COrv7SoundDirector::Get();
    EXPECT_NE(d, nullptr);
    m_table = MusicTable(entries);
    d->BindTable(m_table.data(), m_table.size());
    return *d;
  }
  const char* Main(const COrv7SoundDirector& d) { return d.GetMusicTrack(0).szName; }
  std::vector<uint8_t> m_table;
  float m_fSavedDelta = 0.0f;
};

TEST_F(DirectorFixture, OnlineBattleNamesFallBack) {
  COrv7SoundDirector& d = Start({{"on_cap08", 0, 0, 2, {"cap08"}}, {"on_bat11", 0, 0, 2, {"bat11"}}});
  struct Case {
    const char* pszName;
    int32_t nResult;
    const char* pszMain;
  };
  // A missing "on_cap" name falls back to "on_cap08", other names with "on_" in them to
  // "on_bat11". "Xon_x" shows that the "on_" need not be at the start; "title" has none and fails.
  for (const Case& c : {Case{"on_cap50", 1, "cap08"}, Case{"on_dom77", 1, "bat11"}, Case{"Xon_x", 1, "bat11"},
                        Case{"title", 0, ""}, Case{"on_cap08", 1, "cap08"}}) {
    // Without this stop, the row that expects an empty name would still find the music of the row
    // before it.
    d.StopAllNow();
    EXPECT_EQ(d.PlayMusic(c.pszName, 0, 1), c.nResult) << c.pszName;
    EXPECT_STREQ(Main(d), c.pszMain) << c.pszName;
  }
  EXPECT_TRUE(d.GetMusicTrack(0).handle.IsPlaying());
  // Without "on_bat11" a name that only has "on_" fails.
  COrv7SoundDirector& d2 = d;
  m_table = MusicTable({{"on_cap08", 0, 0, 2, {"cap08"}}});
  d2.BindTable(m_table.data(), m_table.size());
  EXPECT_EQ(d2.PlayMusic("on_bat03", 0, 1), 0);
  EXPECT_EQ(d2.PlayMusic("on_dom50", 0, 1), 0) << "its fallback has no entry either";
}

TEST_F(DirectorFixture, ExactAndMaskLookups) {
  COrv7SoundDirector& d = Start({{"m", 3, 1, 2}, {"m", -1, 2, 2}, {"m", -1, 3, 2}, {"k", 0x6, 4, 2}});
  // The last argument chooses the match. With 1 the keys are compared, and an entry of key -1
  // serves when none is equal. With 0 the entry's key is a mask: 0x6 accepts 2 but neither 0 nor
  // 40. GetEntryValue gives 0 when nothing matches, FindEntry null.
  EXPECT_EQ(d.GetEntryValue("m", 3, 1), 1);
  EXPECT_EQ(d.GetEntryValue("m", 9, 1), 3) << "the last entry of key -1";
  EXPECT_EQ(d.GetEntryValue("k", 2, 0), 4);
  EXPECT_EQ(d.GetEntryValue("k", 0, 0), 0);
  EXPECT_EQ(d.FindEntry("k", 40, 0), nullptr);
}

TEST_F(DirectorFixture, AnEventEqualToTheStateDoesNothing) {
  COrv7SoundDirector& d = Start({});
  d.OnMusicEvent(21);
  ASSERT_STREQ(Main(d), "BGM_ms12_02");
  EXPECT_EQ(d.GetState(), 21);
  // The id belongs to one start of a voice. Finding the same id later proves that the music was
  // not started again.
  const uint32_t uSerial = d.GetMusicTrack(0).handle.m_auId[0];
  d.OnMusicEvent(5);
  EXPECT_EQ(d.GetState(), 5);
  d.OnMusicEvent(21);
  EXPECT_EQ(d.GetState(), 21);
  EXPECT_EQ(d.GetMusicTrack(0).handle.m_auId[0], uSerial) << "cue 62 still plays: only the state changes";
  // Stops the voice behind the director's back, hence the cast: the state stays 21 while the track
  // is silent. That is what separates "equal state, do nothing" from "still playing, do nothing".
  const_cast<COrv7SoundTrack&>(d.GetMusicTrack(0)).handle.Stop(0);
  Frames(2);
  d.OnMusicEvent(21);
  EXPECT_FALSE(d.GetMusicTrack(0).handle.IsPlaying()) << "the event equals the state: nothing is played";
  // A fade event stops track 0, records (1001, fade) and leaves state -1.
  d.OnMusicEvent(11);
  // Emptied so that the last record can come from nothing but the fade event.
  g_records.clear();
  d.OnMusicEvent(31);
  EXPECT_EQ(d.GetState(), -1);
  ASSERT_FALSE(g_records.empty());
  EXPECT_EQ(g_records.back(), std::make_pair(1001, 3000));
  EXPECT_FALSE(d.GetMusicTrack(0).HasName());
}

// The danger switches of the first mission's playlist are recorded as their built-in names, and the
// record played back (a replay) switches again.
TEST_F(DirectorFixture, TheSeamlessSwitchesAreRecordedAndPlayedBack) {
  // An empty table is enough, since these events bring their cues with them.
  COrv7SoundDirector& d = Start({});
  g_records.clear();
  d.OnMusicEvent(0);
  EXPECT_EQ(d.GetState(), 0);
  ASSERT_FALSE(g_records.empty());
  EXPECT_EQ(g_records.back().first, 1005) << "SeamlessMs01_2";
  d.OnMusicEvent(1);
  EXPECT_EQ(d.GetState(), 1);
  EXPECT_EQ(g_records.back().first, 1006) << "SeamlessMs01_3";
  // Numbers such as 1005 stand for built-in names and not cues of the bank. Playing the record
  // back also restores the state that went with it, here 0 after 1.
  d.PlayCueOnMainTrack(1005, g_records.front().second);
  EXPECT_EQ(d.GetState(), 0);
  EXPECT_STREQ(Main(d), "SeamlessMs01_2");
}

TEST_F(DirectorFixture, AReplayWithin200MsLeavesTheMusicAlone) {
  COrv7SoundDirector& d = Start({{"k3", 0, 30000, 3, {"kind3"}}});
  d.PlayCueOnMainTrack(5, 30000);
  ASSERT_STREQ(Main(d), "BGM_ms03");
  COrv7SoundPlayer* p = d.GetMusicTrack(0).handle.GetVoice();
  ASSERT_NE(p, nullptr);
  Frames(3);
  const int nStarts = audiokitsim::View(p->m_pPlayer).nStarts;
  // The track began at 30000 and has run for three frames, about 50 ms. 30100 is about 50 ms from
  // there, inside the 200 ms, so the start count must not move.
  d.PlayCueOnMainTrack(5, 30100);
  EXPECT_EQ(audiokitsim::View(p->m_pPlayer).nStarts, nStarts);
  // A kind-3 entry: within 200 ms of its value nothing changes, further away it starts again there.
  ASSERT_EQ(d.PlayMusic("k3", 0, 1), 1);
  Frames(2);
  p = d.GetMusicTrack(0).handle.GetVoice();
  ASSERT_NE(p, nullptr);
  int64_t t = 0;
  d.GetMusicTrack(0).handle.GetTime(&t);
  EXPECT_GE(t, 30000);
  const int nAfter = audiokitsim::View(p->m_pPlayer).nStarts;
  // The repeated call leaves the music running, so its time goes on from the first start: about
  // 130 ms past 30000 now, and over 300 after the next twelve frames. That is beyond 200, so it
  // starts again at 30000.
  Frames(6);  // 100 ms
  ASSERT_EQ(d.PlayMusic("k3", 0, 1), 1);
  EXPECT_EQ(audiokitsim::View(p->m_pPlayer).nStarts, nAfter);
  Frames(12);  // 300 ms in all
  ASSERT_EQ(d.PlayMusic("k3", 0, 1), 1);
  EXPECT_EQ(audiokitsim::View(p->m_pPlayer).nStarts, nAfter + 1);
  EXPECT_EQ(audiokitsim::View(p->m_pPlayer).nStartTime, 30000);
}

TEST_F(DirectorFixture, StreamBanksFollowTheVoiceLanguage) {
  struct Case {
    int32_t nCode, nProgram, nIndex;
  };
  // The code packs two letters, the first in the high byte. For US the program language decides
  // between 6 and 0; with no code, -1, the result is 1.
  for (const Case& c : {Case{-1, 0, 1}, Case{'F' << 8 | 'R', 0, 2}, Case{'U' << 8 | 'S', 1, 6},
                        Case{'U' << 8 | 'S', 0, 0}, Case{'R' << 8 | 'U', 2, 6}}) {
    g_nVoiceCode = c.nCode;
    g_nProgramLanguage = c.nProgram;
    // Made anew for each row, because the language is read and the banks are bound on creation.
    // For index 6 slot 1 gets waves 12 and sheet 13, slot 2 waves 6.
    COrv7SoundVolume::Create();
    const COrv7SoundDirector* d = COrv7SoundDirector::Get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetVoiceLanguage(), c.nIndex) << c.nCode;
    const uint32_t i = static_cast<uint32_t>(c.nIndex);
    const COrv7SoundStreamBank* b0 = m_pSound->GetStreamBank(0);
    const COrv7SoundStreamBank* b1 = m_pSound->GetStreamBank(1);
    const COrv7SoundStreamBank* b2 = m_pSound->GetStreamBank(2);
    EXPECT_NE(b0->pSheet, nullptr);
    EXPECT_EQ(b0->uWaveBankId, 0);
    EXPECT_EQ(b0->uCueSheetId, 1);
    EXPECT_NE(b1->pSheet, nullptr);
    EXPECT_EQ(b1->uWaveBankId, 2 * i);
    EXPECT_EQ(b1->uCueSheetId, 2 * i + 1);
    EXPECT_NE(b2->pWaveBank, nullptr);
    EXPECT_EQ(b2->uWaveBankId, i);
    EXPECT_EQ(b2->uCueSheetId, 0xFFFF);
    COrv7SoundVolume::Destroy();
    EXPECT_EQ(m_pSound->GetStreamBank(0)->pSheet, nullptr) << "released with the volume object";
  }
}

TEST_F(DirectorFixture, AMissingVoiceBankLeavesItsSlotEmptyAndTheMusicPlays) {
  // Replaced before Start, since the banks are bound there. The broken archive must cost slot 1
  // alone; slots 0 and 2 are still bound.
  audiokitsim::AddFile("target\\DATA11.PAC", {'P', 'A', 'K', '1', 9, 9, 9, 9});
  COrv7SoundDirector& d = Start({{"on_bat11", 0, 0, 2, {"bat11"}}});
  EXPECT_EQ(m_pSound->GetStreamBank(1)->pSheet, nullptr);
  EXPECT_NE(m_pSound->GetStreamBank(2)->pWaveBank, nullptr);
  EXPECT_EQ(d.PlayMusic("on_bat11", 0, 1), 1);
  EXPECT_TRUE(d.GetMusicTrack(0).handle.IsPlaying());
}

TEST_F(DirectorFixture, ATableThatDoesNotFitItsItemSetsUpNoMusic) {
  COrv7SoundDirector& d = Start({{"on_bat11", 0, 0, 2, {"bat11"}}});
  std::vector<uint8_t> bad = MusicTable({{"on_bat11", 0, 0, 2, {"bat11"}}});
  // One byte less than the count in the header calls for. The whole table is refused, not just its
  // last entry, so the count reads 0 and lookups find nothing.
  bad.pop_back();
  d.BindTable(bad.data(), bad.size());
  EXPECT_EQ(d.GetTable().GetCount(), 0u);
  EXPECT_EQ(d.PlayMusic("on_bat11", 0, 1), 0);
  // Three bytes are shorter than the header itself, so not even the count can be read.
  d.BindTable(bad.data(), 3);
  EXPECT_EQ(d.PlayMusic("on_bat11", 0, 1), 0);
  // A name of 20 characters without its NUL is read as those 20.
  std::vector<uint8_t> full = MusicTable({{"n", 0, 0, 2, {"abcdefghijklmnopqrstuvwxyz"}}});
  d.BindTable(full.data(), full.size());
  COrv7MusicTable::Entry e;
  ASSERT_TRUE(d.GetTable().GetEntry(0, &e));
  // The 26 letters were cut to 20 and fill their field to the last byte. Reading must stop there
  // and not run on into the next name.
  EXPECT_STREQ(e.aszPlay[0], "abcdefghijklmnopqrst");
  EXPECT_STREQ(e.aszPlay[1], "");
}

TEST_F(DirectorFixture, PreparedTracksStartOnThePlayAndReportPrepared) {
  COrv7SoundDirector& d = Start({{"a", 0, 0, 2, {"cap08", "", "", "", "v1"}, {"", "prep_b"}},
                                 {"b", 0, 0, 2, {"", "prep_b"}}});
  // Buffering now takes several steps, so the prepared track is not ready at once and the test can
  // see IsAllPrepared go from 0 to 1.
  audiokitsim::SetBufferingExecutions(3);
  ASSERT_EQ(d.PlayMusic("a", 0, 1), 1);
  EXPECT_TRUE(d.GetAmbientTrack(4).handle.IsPlaying()) << "ambient track 4 on mono voice 4 of slot 1";
  // State 2 is a track that plays, 1 one that is being prepared. Playing "b" takes track 1 from 1
  // to 2.
  EXPECT_EQ(d.GetMusicTrack(0).nState, 2);
  EXPECT_EQ(d.GetMusicTrack(1).nState, 1);
  EXPECT_EQ(d.IsAllPrepared(), 0);
  Frames(4);
  EXPECT_EQ(d.IsAllPrepared(), 1);
  const uint32_t uSerial = d.GetMusicTrack(1).handle.m_auId[0];
  ASSERT_EQ(d.PlayMusic("b", 0, 1), 1);
  EXPECT_EQ(d.GetMusicTrack(1).nState, 2);
  EXPECT_TRUE(d.GetMusicTrack(1).handle.IsPlaying());
  EXPECT_EQ(d.GetMusicTrack(1).handle.m_auId[0], uSerial) << "the prepared voice is started, not bound again";
  EXPECT_FALSE(d.GetMusicTrack(0).HasName()) << "an empty name stops the track";
  d.StopAll();
  EXPECT_EQ(d.GetState(), -1);
  EXPECT_FALSE(d.GetMusicTrack(0).HasName());
}

TEST_F(DirectorFixture, TheObjectiveFlagFollowsThePeriodOfCue117) {
  COrv7SoundDirector& d = Start({});
  d.OnMusicEvent(2);
  Frames(2);
  d.OnMusicEvent(3);
  ASSERT_EQ(d.GetState(), 3);
  d.UpdateObjectiveFlag();
  // count is used because g_flags[...] would create the flag by asking for it.
  EXPECT_EQ(g_flags.count("00_flag_objc06_BGM"), 0u) << "before cue 116's length";
  Frames(130);  // about 2.1 s: 116 is 2000 ms
  d.UpdateObjectiveFlag();
  EXPECT_EQ(g_flags["00_flag_objc06_BGM"], 1);
}

TEST_F(DirectorFixture, VolumesFromTheSettings) {
  // Setting 402 feeds category 0, 403 category 2 and 405 category 1. The volume numbers cross over
  // in the same way: volume 1 is category 2 and volume 2 is category 1. The scales differ too, as
  // level 10 gives 0.45 in category 2 but 0.375 in category 1.
  g_anSettings[402] = 20;
  g_anSettings[403] = 10;
  g_anSettings[405] = 0;
  COrv7SoundVolume::Create();
  EXPECT_FLOAT_EQ(audiokitsim::Category(0).fVolume, 0.75f);
  EXPECT_FLOAT_EQ(audiokitsim::Category(2).fVolume, 0.45f);
  EXPECT_FLOAT_EQ(audiokitsim::Category(1).fVolume, 0.0f);
  EXPECT_FLOAT_EQ(COrv7SoundVolume::GetVolume(1), 0.45f);
  COrv7SoundVolume::SetVolume(2, 10);
  EXPECT_FLOAT_EQ(audiokitsim::Category(1).fVolume, 0.375f);
  // An absent key leaves its category as it is.
  g_anSettings[403] = 0x7FFFFFFF;
  COrv7SoundVolume::ApplySettings();
  EXPECT_FLOAT_EQ(audiokitsim::Category(2).fVolume, 0.45f);
  // No table was bound in this test: creating the volume object is enough to bind the music bank.
  EXPECT_EQ(m_pSound->GetStreamBank(0)->uCueSheetId, 1);
}
}  // namespace
