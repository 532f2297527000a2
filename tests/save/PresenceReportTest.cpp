/*
 * Checks the data that leaves the game for outside services: rich presence records, the on-screen
 * keyboard answers, and the JSON statistics report with its uploader. Presence codes go through
 * the process-wide holder to a recording controller, and the tests compare what it logged. The
 * report tests fill the global save record, build the text and search it; with the JSON library
 * present they also parse it for key order and sizes. The holder, save record, sequence mode and
 * report world are shared, so the fixtures put them back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
// Without the library the substring checks still run, and just the checks on structure and key
// order drop out.
#define ORV_HAVE_JSON 1
#endif

#include "save/OnScreenKeyboard.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SettingParamList.h"
#include "save/platform/Presence.h"
#include "save/platform/StatsReport.h"
#include "save/platform/StatsUploader.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/UnlockList.h"
#include "win32/misc.h"

namespace {

// ---- rich presence ----

struct RecordingCtrl : COrv7PresenceCtrl {
  std::vector<std::vector<int32_t>>* pLog;
  explicit RecordingCtrl(std::vector<std::vector<int32_t>>* p) : pLog(p) {}
  void Apply(const Orv7PresenceRecords& records) override {
    std::vector<int32_t> v;
    // Each record is flattened to four numbers in this order: user index, flag, context id, value.
    // So {0, 0, 1, 3} is user 0, flag 0, context 1, value 3.
    for (const SOrv7PresenceRecord& r : records) v.insert(v.end(), {r.userIndex, r.flag, r.contextId, r.value});
    pLog->push_back(v);
  }
};

class PresenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    holder.SetController(new RecordingCtrl(&log));
    // The holder outlives the tests. A code left applied by an earlier one would make the same
    // request here look like no change.
    holder.ResetCodes();
  }
  void TearDown() override {
    // The controller writes to this fixture's log through a pointer, so it has to be out of the
    // holder before the log is destroyed.
    GetPresenceHolder().SetController(nullptr);
    GetPresenceHolder().ResetCodes();
  }
  std::vector<int32_t> Apply(int32_t nCode) {
    // Clearing the log first lets an empty answer mean that the controller was not called for this
    // code.
    log.clear();
    holder.SetPresence(nCode);
    holder.UpdatePresence();
    return log.empty() ? std::vector<int32_t>{} : log.back();
  }
  COrv7PresenceHolder& holder = GetPresenceHolder();
  std::vector<std::vector<int32_t>> log;
};

TEST_F(PresenceTest, CodesBecomeTheirRecordsOnce) {
  EXPECT_EQ(Apply(0), std::vector<int32_t>{}) << "code 0 first: the applied code is already 0";
  const struct {
    int32_t nCode;
    std::vector<int32_t> records;
  } kCases[] = {
      {9, {0, 0, 1, 3, 0, 0, 18, 3, 0, 0, 0, 3}},
      {30, {0, 0, 17, 7, 0, 0, 19, 7, 0, 0, 0, 4}},
      {2, {0, 0, 0, 1}},
      {5, {0, 0, 1, 17, 0, 0, 18, 17, 0, 0, 0, 3}},
      {66, {0, 0, 1, 13, 0, 0, 18, 13, 0, 0, 0, 3}},
      {21, {0, 0, 1, 16, 0, 0, 18, 16, 0, 0, 0, 3}},
      {22, {0, 0, 17, 40, 0, 0, 19, 40, 0, 0, 0, 4}},
      {61, {0, 0, 17, 39, 0, 0, 19, 39, 0, 0, 0, 4}},
      {65, {0, 0, 0, 9}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0}},  // its row has context id 0
  };
  // The cases share one holder and run in order, and each code differs from the one before. Code 0
  // stands last for that reason: after 65 it is a change and gives its two records, while as the
  // first request it gave none.
  for (const auto& c : kCases) EXPECT_EQ(Apply(c.nCode), c.records) << c.nCode;
  // The same code twice is applied once; a code no row holds changes nothing.
  Apply(9);
  EXPECT_EQ(Apply(9), std::vector<int32_t>{});
  EXPECT_EQ(Apply(68), std::vector<int32_t>{});
  // The two codes part here: 68 is remembered as requested, while 9 is still what the controller
  // last received.
  EXPECT_EQ(holder.GetAppliedCode(), 9);
  EXPECT_EQ(holder.GetRequestedCode(), 68);
}

TEST_F(PresenceTest, TheTableHas68RowsEndingWithCodeZero) {
  const SOrv7PresenceRow* t = COrv7PresenceHolder::GetTable();
  std::vector<int32_t> codes;
  for (int32_t i = 0; i < COrv7PresenceHolder::kRows; ++i) codes.push_back(t[i].code);
  // With 68 rows and each code from 0 to 67 found exactly once, the table can hold no duplicate
  // and no other code.
  for (int32_t c = 0; c <= 67; ++c) EXPECT_EQ(std::count(codes.begin(), codes.end(), c), 1) << c;
  EXPECT_EQ(t[COrv7PresenceHolder::kRows - 1].code, 0);
  EXPECT_EQ(t[0].code, 1);
  // Without a controller nothing is applied; start-up makes this platform's one.
  holder.SetController(nullptr);
  // The request survives the missing controller. Code 2 stays requested and unapplied, so the
  // first update after a controller exists applies it without a second SetPresence.
  holder.SetPresence(2);
  holder.UpdatePresence();
  EXPECT_EQ(holder.GetAppliedCode(), 0);
  holder.CreatePresenceController();
  ASSERT_NE(dynamic_cast<COrv7X360PresenceCtrl*>(holder.GetController()), nullptr);
  holder.UpdatePresence();
  EXPECT_EQ(holder.GetAppliedCode(), 2);
}

// ---- the on-screen keyboard ----

TEST(OnScreenKeyboard, ThisPlatformHasNone) {
  COnScreenKeyboardSteam keyboard;
  EXPECT_EQ(keyboard.GetResult(), -2) << "never opened";
  EXPECT_EQ(keyboard.Open(10, u"Name", u"", 0, 0x60001), -1);
  EXPECT_EQ(keyboard.GetResult(), -2) << "Open changes nothing";
  EXPECT_EQ(keyboard.GetText()[0], 0);
  // An open keyboard (result 0) fails at the next poll.
  struct Opened : COnScreenKeyboardSteam {
    // Open refuses on this platform and never brings the result to 0, so a derived type sets the
    // protected member itself.
    Opened() { m_nResult = 0; }
  } opened;
  EXPECT_EQ(opened.GetResult(), -1);
  EXPECT_EQ(COrv7OnScreenKeyboard::GetInstance().GetResult(), -2);
  EXPECT_NE(dynamic_cast<COnScreenKeyboardSteam*>(&COrv7OnScreenKeyboard::GetInstance()), nullptr);
}

// ---- the statistics report ----

class StatsReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetSaveRecord().Reset();
    COrv7Property::GetInstance().m_nSequenceMode = 2;
  }
  void TearDown() override {
    GetSaveRecord().Reset();
    COrv7Property::GetInstance().m_nSequenceMode = 0;
    // An empty world takes out the functions a test installed, so the next report does not call
    // them.
    SetStatsReportWorld({});
    COrv7StatsUploader::SetClockSource(nullptr);
  }
};

const char* const kSections[] = {"campaign",       "setting",         "aircraft",      "skill",
                                 "call-sign",      "unlock",          "stats-kind",    "result-details",
                                 "result-airframe", "result-online", "session"};

#ifdef ORV_HAVE_JSON
// The ordered JSON type keeps keys as they were written. The default type sorts them by name,
// which would make the order checks meaningless.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
  std::vector<std::string> v;
  for (auto it = j.begin(); it != j.end(); ++it) v.push_back(it.key());
  return v;
}
#endif

TEST_F(StatsReportTest, AResetRecordGivesElevenSectionsWithEmptyLists) {
  const std::string s = ORV::StatsReport::Build(1, GetSaveRecord());
  EXPECT_NE(s.find("\"aircraft\":[]"), std::string::npos);
  EXPECT_NE(s.find("\"result-airframe\":[]"), std::string::npos);
  EXPECT_NE(s.find("\"airframe\":[],\"mission\":[]}"), std::string::npos);
  // The first space in the whole text must be the one after the caption-language key. The length
  // added stops just behind the colon, which is exactly where that space stands.
  EXPECT_EQ(s.find(' '), s.find("\"caption-language\": ") + std::strlen("\"caption-language\":"));
  EXPECT_NE(s.find("\"aircraft-viewr\":0"), std::string::npos);
  EXPECT_NE(s.find("\"mvp-survivo-num\":0"), std::string::npos);
#ifdef ORV_HAVE_JSON
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(s);
  EXPECT_EQ(Keys(j), std::vector<std::string>(std::begin(kSections), std::end(kSections)));
  // There are 47 counters, named by the kind table in its order, followed by the airframe and
  // mission lists.
  ASSERT_EQ(j["stats-kind"].size(), 47u + 2u);
  const COrv7SavePropertyStats::KindName* pNames = COrv7SavePropertyStats::GetKindNames();
  std::vector<std::string> expected;
  for (int32_t i = 0; i < COrv7SavePropertyStats::kKindCount; ++i) expected.push_back(pNames[i].pszName);
  expected.push_back("airframe");
  expected.push_back("mission");
  EXPECT_EQ(Keys(j["stats-kind"]), expected);
  EXPECT_EQ(j["stats-kind"]["play-second"], 0);
  EXPECT_EQ(j["result-details"].size(), 36u);
  EXPECT_EQ(Keys(j["setting"]),
            (std::vector<std::string>{"flight-assist", "vibration", "ctrl-aircraft", "ctrl-heli", "ctrl-gunner",
                                      "display-brightness", "hud-scale", "draw-caption", "caption-language",
                                      "voice-language", "sound"}));
  // The unlock lists keep their full length on a reset record, unlike the aircraft and
  // result-airframe lists, which are empty.
  EXPECT_EQ(j["unlock"]["free-mission"].size(), 16u);
  EXPECT_EQ(j["unlock"]["aircraft"].size(), 30u);
  EXPECT_EQ(j["unlock"]["coop"].size(), 7u);
  EXPECT_EQ(j["result-online"]["play-mode"], 2);
  EXPECT_EQ(Keys(j["session"]).back(), "dlc-map");
#endif
}

TEST_F(StatsReportTest, ValuesComeFromTheRecordsByKey) {
  COrv7SaveProperty& save = GetSaveRecord();
  // An absent setting is written as 2147483647; an absent language as sixteen ones.
  COrv7SettingParamList kept;
  // The settings are copied aside because the test empties them. They go back right after Build,
  // ahead of the checks, so a failed ASSERT cannot leave them cleared.
  save.GetSetting().GetCurrent().CopyTo(kept);
  save.GetSetting().GetCurrent().Clear();
  save.GetSetting().GetCurrent().SetValue(300, 7);
  save.GetSetting().SetCaptionLanguage("en", false);
  // Unlocks by key, whatever their place in the list.
  save.GetUnlockList().Raise(18, 2);
  save.GetUnlockList().Raise(2, 1);
  save.GetStats().SetCounter(4007, 5);
  save.GetStats().AddAircraftCounter(26, 3);
  const std::string s = ORV::StatsReport::Build(0, save);
  kept.CopyTo(save.GetSetting().GetCurrent());
  EXPECT_NE(s.find("\"flight-assist\":2147483647"), std::string::npos);
  EXPECT_NE(s.find("\"display-brightness\":7"), std::string::npos);
  // Each letter becomes its eight bits, first letter in front: 'e' is 0x65, 01100101, and 'n' is
  // 0x6E, 01101110.
  EXPECT_NE(s.find("\"caption-language\": \"0110010101101110\""), std::string::npos);
  EXPECT_NE(s.find("\"voice-language\": \"1111111111111111\""), std::string::npos);
  EXPECT_NE(s.find("\"mvp-survivo-num\":5"), std::string::npos);
#ifdef ORV_HAVE_JSON
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(s);
  EXPECT_EQ(j["unlock"]["aircraft-viewr"], 2);
  EXPECT_EQ(j["unlock"]["free-mission"][0], 1);
  EXPECT_EQ(j["unlock"]["mission-select"], 0);
  // One counter added for one aircraft makes one row, and that row still carries all of its 29
  // keys.
  ASSERT_EQ(j["result-airframe"].size(), 1u);
  EXPECT_EQ(Keys(j["result-airframe"][0]).size(), 29u);
  EXPECT_EQ(j["result-airframe"][0]["game-exp-online"], 3);
  EXPECT_TRUE(j["result-airframe"][0].contains("attack-counter-destroy_num"));
#endif
}

TEST_F(StatsReportTest, TheOnlineBattleAndSessionComeFromTheInstalledWorld) {
  SOrv7StatsReportWorld w;
  w.pfnOwnMember = [] { return 3; };
  w.pfnBattleResult = [](SOrv7StatsReportWorld::BattleResult* p) {
    // The joined flag is set to 9 on purpose: the report writes it as 1 in exist-late-player.
    p->nStartKind = 4, p->nPlayerCount = 6, p->nPresenceExtra = 2, p->bPlayerJoined = 9;
    p->nMemberLimit = 8, p->nSecondRoomValue = 1;
    return true;
  };
  w.pfnRoomBlock = [](uint8_t* p) {
    // Pairs of byte offset and value for the room block. Offset 20 comes out as time-limit, 52 as
    // vs-rule, 56 as vs-shoot-num, 84 as heli-limit and 68 as dlc-map. The block is raw bytes, so
    // the four-byte values are copied in with memcpy.
    const int32_t anAt[][2] = {{20, 15}, {52, 2}, {56, 40}, {84, 3}, {68, 11}};
    for (const auto& a : anAt) std::memcpy(p + a[0], &a[1], 4);
    return true;
  };
  w.pfnSessionMission = [] { return 61; };
  SetStatsReportWorld(w);
  // The first argument is the same 3 that pfnOwnMember answers, so this result belongs to the own
  // member.
  GetSaveRecord().GetStats().SetResult(3, 36, 2);
  GetSaveRecord().GetStats().m_anSlotKind[0] = 1;
  GetSaveRecord().GetStats().m_anSlotKind[5] = 3;
  GetSaveRecord().GetStats().m_anSlotKind[6] = 2;
  const std::string s = ORV::StatsReport::Build(0, GetSaveRecord());
  for (const char* p : {"\"battle-royal-rank\":2", "\"start-my-state\":4", "\"end-player-num\":2",
                        "\"exist-late-player\":1", "\"mission-id\":61,\"time-limit\":15,\"total-slot\":8",
                        "\"vs-rule\":2,\"vs-point\":0,\"vs-shoot-num\":40", "\"heli-limit\":3", "\"dlc-map\":11}"})
    EXPECT_NE(s.find(p), std::string::npos) << p;
}

TEST_F(StatsReportTest, TheUploaderSendsNothingAndBuildsOnce) {
  // Kinds 3 and 0xFFFFFFFF have no sections and give an empty object, which is still valid JSON.
  EXPECT_EQ(ORV::StatsReport::Build(3, GetSaveRecord()), "{}");
  EXPECT_EQ(ORV::StatsReport::Build(0xFFFFFFFFu, GetSaveRecord()), "{}");
  COrv7StatsUploader menu(3);
  EXPECT_STREQ(menu.GetTitleTag(), "orv7");
  EXPECT_TRUE(menu.BeginConnect());
  EXPECT_EQ(menu.GetConnectState(), 1);
  EXPECT_EQ(menu.PollSend(), -1) << "no request yet";
  // The return value speaks of the send, not of the body. It is false here although the body has
  // been written, and PollSend then goes from -1 to 0.
  EXPECT_FALSE(menu.BuildAndSend()) << "the service never answers the send";
  ASSERT_NE(menu.GetRequestBody(), nullptr);
  EXPECT_EQ(*menu.GetRequestBody(), "{}");
  EXPECT_FALSE(menu.IsSending());
  EXPECT_EQ(menu.PollSend(), 0);

  COrv7StatsUploader result(1);
  EXPECT_FALSE(result.BuildAndSend());
  const std::string first = *result.GetRequestBody();
  EXPECT_EQ(first, ORV::StatsReport::Build(1, GetSaveRecord()));
  // The record changes between the two calls, yet the body must stay the text of the first one.
  GetSaveRecord().GetStats().SetCounter(1001, 5);
  EXPECT_FALSE(result.BuildAndSend()) << "a second call writes no body";
  EXPECT_EQ(*result.GetRequestBody(), first);

  // The service connection job runs on the worker and fails: no login session exists.
  ASSERT_TRUE(menu.StartServiceConnect());
  int32_t n = 0;
  // Zero means the job is still running. The loop gives the worker up to 2000 waits of a
  // millisecond and keeps the last answer in n, so a job that hangs fails the check below instead
  // of blocking the run.
  for (int i = 0; i < 2000 && (n = menu.GetServiceConnectResult()) == 0; ++i) Sleep(1);
  EXPECT_EQ(n, -1);
  char16_t aText[8];
  // The size goes in as the buffer's bytes, 16, and comes back as the length of the message, 0.
  // The array starts uninitialised, so the zero in its first element was written by the call.
  uint32_t nSize = sizeof aText;
  menu.GetServiceMessage(aText, &nSize);
  EXPECT_EQ(nSize, 0u);
  EXPECT_EQ(aText[0], 0);
}

TEST(StatsUploaderText, OptionDigitsAndServiceTextConversion) {
  const struct {
    const char* psz;
    // Only the first character counts. A digit 0, 1 or 2 gives itself plus one, so "2x" gives 3;
    // "9", the empty text and null give 0, and the byte 0x8F is taken like "0".
    int32_t n;
  } kCases[] = {{"0", 1}, {"\x8F", 1}, {"1", 2}, {"2x", 3}, {"9", 0}, {"", 0}, {nullptr, 0}};
  for (const auto& c : kCases) EXPECT_EQ(COrv7StatsUploader::ParseOptionDigit(c.psz), c.n) << (c.psz ? c.psz : "null");
  // At most the first 20 bytes, bounded by the buffer; the length is the text's.
  const std::string s = "Service \xE2\x9C\x88 message that is longer than twenty bytes";
  char16_t a[32];
  uint32_t n = sizeof a;
  COrv7StatsUploader::ConvertServiceMessage(s.data(), s.size(), a, &n);
  // The length is that of the whole source, not of what was converted. "Service " is 8 bytes, the
  // symbol 3 and " message " 9, which makes the 20 bytes taken, and these become 18 UTF-16 units.
  EXPECT_EQ(n, s.size());
  EXPECT_EQ(std::u16string(a), u"Service \u2708 message ");
  char16_t small[4] = {1, 1, 1, 1};
  // Six bytes are room for three units, and text fills all of them with no terminator. The string
  // below is therefore built with an explicit length, and the fourth element keeps its 1 as a
  // guard.
  n = 6;
  COrv7StatsUploader::ConvertServiceMessage(s.data(), s.size(), small, &n);
  EXPECT_EQ(small[3], 1) << "nothing past the buffer";
  EXPECT_EQ(std::u16string(small, 3), u"Ser");
}

}  // namespace
