// The menu basis controller's messages, sent as movie messages through the UI manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/platform/Presence.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "steam/apps.h"
#include "steam/sim_apps.h"
#include "steam/sim_matchmaking.h"
#include "steam/steam_api.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UiInputLevel.h"
#include "ui/UiTestPackages.h"
#include "ui/VexilData.h"
#include "ui/VexilMovie.h"
#include "vxbmovie/VxbWriter.h"
#include "game/object/info/AircraftInformation.h"
#include "save/ProfileManager.h"

namespace {

// The language source is a plain function without arguments, so a test hands it the wanted number
// through this global.
int32_t g_nLanguage = 0;
int32_t Language() { return g_nLanguage; }

// Display lists of named entries; the tried and committed sizes are indexes here.
class FakeDisplay : public IOrv7UIDisplayServices {
public:
  // Element 1 is the full-screen list and element 0 the windowed one.
  std::vector<std::string> lists[2];
  // Trying and committing are recorded apart, with -1 for not yet done, so a test can see that a
  // choice is pending but not applied.
  int32_t nTried[2] = {-1, -1};
  int32_t nCommitted[2] = {-1, -1};
  // n & 1 keeps any list number within the two elements.
  int32_t GetModeCount(int32_t n) override { return static_cast<int32_t>(lists[n & 1].size()); }
  bool GetModeName(int32_t n, int32_t i, char* psz, uint32_t u) override {
    // Refuses an index outside the list before the caller's text is touched; within it, snprintf
    // cuts to the buffer and terminates.
    if (i < 0 || i >= GetModeCount(n)) return false;
    std::snprintf(psz, u, "%s", lists[n & 1][static_cast<size_t>(i)].c_str());
    return true;
  }
  // Clamps at the upper end: index 5 in a list of two becomes 1. An empty list gives -1.
  void TryMode(int32_t n, int32_t i) override { nTried[n & 1] = std::min(i, GetModeCount(n) - 1); }
  int32_t GetCurrentModeIndex(int32_t n) override { return nTried[n & 1]; }
  int32_t GetStartupModeIndex() override { return 0; }
  void CommitSizes() override {
    nCommitted[0] = nTried[0];
    nCommitted[1] = nTried[1];
  }
  int32_t GetFullScreenInit() override { return 1; }
  void RequestAntialias(float) override {}
  float GetAntialias() override { return 1.0f; }
  void RequestVsync(int32_t) override {}
  int32_t GetVsync() override { return 1; }
  void RequestAspect(int32_t) override {}
};

// Each message is sent as if a movie had called it, and the effect is looked up in the answer, the
// movie record or the fake display. The basis controller keeps its display services, list choice
// and last trace in static members, so they are shared beyond one UI manager.
class UICtrlBasisTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    // The 3 is the render target, which messages 5 and 130 report back.
    movie = ui.LoadMovie(4200, 3, nullptr, 1);
    ASSERT_NE(movie, 0u);
    COrv7UICtrlBasis::SetDisplayServices(&display);
  }
  void TearDown() override {
    ui.Finalize();
    // The display is a member of the fixture and ends with it, so the static pointer to it is
    // cleared. The list choice, language source and accumulator go back to their neutral values
    // for the next test.
    COrv7UICtrlBasis::SetDisplayServices(nullptr);
    COrv7UICtrlBasis::SetFullScreenList(0);
    COrv7Property::SetLanguageSource(nullptr);
    COrv7UIManager::SetAccumulator(0.0f);
  }
  // Number and text both start with known contents, 77 and "untouched", so a message that answers
  // nothing can be told from one that answers 0 or "". The buffer has just 32 bytes, which the cut
  // of a long display list depends on, and the next Send overwrites it.
  SUIMovieValue Send(uint32_t uFrom, int32_t nId, std::vector<SUIMovieValue> args, int32_t nStart = 77) {
    SUIMovieValue answer{nStart};
    answer.pszAnswer = m_szText;
    answer.uAnswerSize = sizeof(m_szText);
    std::strcpy(m_szText, "untouched");
    ui.DispatchMovieMessage(uFrom, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    return answer;
  }
  SUIMovieValue Send(int32_t nId, std::vector<SUIMovieValue> args = {}) { return Send(movie, nId, std::move(args)); }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  static SUIMovieValue S(const char* psz) { return SUIMovieValue::String(psz); }
  COrv7UIManager ui;
  uint32_t movie = 0;
  FakeDisplay display;
  char m_szText[32] = {};
};

TEST_F(UICtrlBasisTest, CommonSetUpGivesTheMovieItsIdAndTarget) {
  Send(5, {S("common")});
  const std::string want = "g_cmnMovieId=" + std::to_string(movie) + "&g_cmnRenderTgtId=3";
  EXPECT_STREQ(ui.FindMovie(movie)->szApplied, want.c_str());
  // A child loaded by message 100 gets its parent for "comp_common".
  const int32_t nChild = Send(100, {I(2000), I(0)}).nValue;
  ASSERT_GT(nChild, 0);
  Send(static_cast<uint32_t>(nChild), 5, {S("comp_common")});
  const std::string parent = "g_ParentMovieId=" + std::to_string(movie) + "&g_AnimEnd=false";
  EXPECT_STREQ(ui.FindMovie(static_cast<uint32_t>(nChild))->szApplied, parent.c_str());
  EXPECT_EQ(Send(130).nValue, 3);
  // Sent by the child, 111 removes its parent, so the handle in movie is no longer valid and this
  // has to be the last step.
  Send(static_cast<uint32_t>(nChild), 111, {});
  EXPECT_EQ(ui.FindMovie(movie), nullptr);
}

TEST_F(UICtrlBasisTest, KeptValues) {
  EXPECT_EQ(Send(921).nValue, -1);
  EXPECT_EQ(Send(911).nValue, 0);
  EXPECT_EQ(Send(931).nValue, 0);
  Send(910, {I(42)});
  const uint32_t other = ui.LoadMovie(4200, 0, nullptr, 1);
  // The value set through one movie is read through another, so the controller keeps it and not
  // the movie. Reading takes it out: the second 911 answers 0.
  EXPECT_EQ(Send(other, 911, {}).nValue, 42);
  EXPECT_EQ(Send(other, 911, {}).nValue, 0);
  Send(930, {I(4200), I(8)});
  EXPECT_EQ(Send(931).nValue, 8);
}

TEST_F(UICtrlBasisTest, OverlayMovieFollowsItsMode) {
  Send(350, {I(0)});
  COrv7UICtrlBasis* pBasis = static_cast<COrv7UICtrlBasis*>(ui.FindCtrl(1));
  // The handle is kept aside because the controller's own handle changes with the mode, and the
  // test has to look for the old movie afterwards.
  const uint32_t h0 = static_cast<uint32_t>(pBasis->GetCtrlMovieHandle());
  ASSERT_NE(ui.FindMovie(h0), nullptr);
  EXPECT_EQ(ui.FindMovie(h0)->nMovieId, 100410);
  EXPECT_STREQ(ui.FindMovie(h0)->GetCall(0)->szFunction, "ctrl_Init");
  Send(350, {I(1)});
  // Changing the mode removes the former overlay before its handle is lost.
  EXPECT_EQ(ui.FindMovie(h0), nullptr);
  const uint32_t h1 = static_cast<uint32_t>(pBasis->GetCtrlMovieHandle());
  EXPECT_EQ(ui.FindMovie(h1)->nMovieId, 100411);
  Send(351);
  EXPECT_EQ(pBasis->GetCtrlMovieHandle(), 0);
  // Ending is not removal: the controller forgets the handle at once, while the movie stays and is
  // told "end" through its variables.
  EXPECT_STREQ(ui.FindMovie(h1)->szPending, "larg0=end");
  // A second 351 finds no overlay and has to leave things as they are.
  Send(351);
  EXPECT_EQ(pBasis->GetCtrlMovieHandle(), 0);
}

TEST_F(UICtrlBasisTest, CallsWithArgumentsUseAndReturnAHeapBlock) {
  const uint32_t target = ui.LoadMovie(2000, 0, nullptr, 1);
  // Remaining heap and class-list bytes are compared as a sum, because a returned block may be
  // held in a class list instead of going back to the general heap.
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  const uint32_t uClassBytes = COrv7UIMemory::GetClassListBytes();
  // After the handle and the function name, the remaining arguments become larg0, larg1 and larg2
  // in the order given.
  Send(153, {I(static_cast<int32_t>(target)), S("ctrl_Set"), S("a"), S("b"), S("c")});
  COrv7UIMovie* p = ui.FindMovie(target);
  EXPECT_STREQ(p->szPending, "larg0=a&larg1=b&larg2=c");
  ASSERT_EQ(p->GetCallCount(), 1u);
  EXPECT_STREQ(p->GetCall(0)->szFunction, "ctrl_Set");
  EXPECT_EQ(COrv7UIMemory::GetRemaining() + COrv7UIMemory::GetClassListBytes(), uRemaining + uClassBytes);
  // An unknown handle leaves the answer as it was.
  Send(150, {I(9999), S("ctrl_X"), S("")});
  EXPECT_STREQ(m_szText, "untouched");
  Send(160, {I(static_cast<int32_t>(target)), S("x=1")});
  // 160 takes the text as it stands, without larg names, and it replaces the variables set by the
  // call before.
  EXPECT_STREQ(p->szPending, "x=1");
}

TEST_F(UICtrlBasisTest, ControllersAndTraces) {
  Send(300, {I(9)});
  ASSERT_NE(ui.FindCtrl(9), nullptr);
  Send(310, {I(9)});
  EXPECT_EQ(ui.FindCtrl(9), nullptr);
  // Releasing the basis controller from its own message waits until the message went round.
  Send(310, {I(1)});
  EXPECT_EQ(ui.FindCtrl(1), nullptr);
  EXPECT_NE(ui.FindCtrl(2), nullptr);
  // The messages below are answered by the basis controller, so it has to be made again after its
  // release.
  ui.CreateCtrl(1);
  const SUIMovieValue v = Send(11111, {I(7), S("hello")});
  (void)v;
  // The text comes first and the number after the mark, although the number is the first argument.
  // The answer lacks the prefix and line end that the kept trace has.
  EXPECT_STREQ(m_szText, "hello # 7");
  EXPECT_STREQ(COrv7UICtrlBasis::GetLastTrace(), "BRIX debug: hello # 7\n");
  EXPECT_EQ(Send(99999).nValue, 77);  // unknown: untouched
  Send(180);
  EXPECT_TRUE(COrv7UIManager::GetModalInputFlag());
}

TEST_F(UICtrlBasisTest, LanguageGroups) {
  COrv7Property::SetLanguageSource(Language);
  // Indexed by language number: 1 and 2 form group 2, language 3 is group 0 and the others are
  // group 1. Message 623 singles out language 3 and message 99200 language 0.
  const int32_t want[9] = {1, 2, 2, 0, 1, 1, 1, 1, 1};
  for (int32_t i = 0; i < 9; ++i) {
    g_nLanguage = i;
    EXPECT_EQ(Send(99203).nValue, want[i]) << i;
    EXPECT_EQ(Send(623).nValue, i == 3 ? 1 : 0) << i;
    EXPECT_EQ(Send(99200).nValue, i == 0 ? 1 : 0) << i;
  }
}

TEST_F(UICtrlBasisTest, PlayStateOfTheProperty) {
  COrv7Property& property = COrv7Property::GetInstance();
  // Property and campaign record belong to the process, so the values changed here are noted now
  // and written back at the end.
  const int32_t nMode = property.m_nSequenceMode;
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  const int32_t nClears = campaign.m_nClearCount, nLevel = campaign.m_mission.m_nLevel;
  // 701 stores the sequence mode. Mode 1 makes the level messages 708 and 707 work on the
  // campaign's mission, which is why the test looks there.
  Send(701, {I(1)});
  EXPECT_EQ(Send(700).nValue, 1);
  campaign.m_nClearCount = 0;
  EXPECT_EQ(Send(620).nValue, 0);
  // Two clears still answer 1: 620 reports whether there is a clear, not how many.
  campaign.m_nClearCount = 2;
  EXPECT_EQ(Send(620).nValue, 1);
  campaign.m_mission.m_nLevel = 3;
  EXPECT_EQ(Send(708).nValue, 3);
  // Sequence mode 1 plays the campaign's record.
  Send(707, {I(4)});
  EXPECT_EQ(campaign.m_mission.m_nLevel, 4);
  EXPECT_EQ(Send(500).nValue, 0);
  // The stand-in's user is signed in: 502 answers 1 and queues no dialog.
  EXPECT_EQ(Send(502).nValue, 1);
  EXPECT_EQ(ui.GetDlgCtrl()->GetCount(), 0);
  EXPECT_EQ(Send(625).nValue, 1);
  property.m_nSequenceMode = nMode;
  campaign.m_nClearCount = nClears;
  campaign.m_mission.m_nLevel = nLevel;
}

TEST_F(UICtrlBasisTest, DisplayListsAndTheirTexts) {
  display.lists[1] = {"A", "B"};
  display.lists[0] = {"W0", "W1", "W2", "W3"};
  Send(10017, {I(0)});  // the full-screen list
  Send(10013);
  // Each entry is index#name followed by a comma, the last one included.
  EXPECT_STREQ(m_szText, "0#A,1#B,");
  EXPECT_EQ(Send(10015).nValue, 2);
  Send(10016, {I(5)});
  EXPECT_STREQ(m_szText, "B");  // clamped to the last entry
  display.lists[1] = {"F0", "F1", "F2", "F3"};
  // The argument packs two values: the high byte picks the list and the low byte the index. 0x0103
  // is full-screen entry 3, 0x0003 windowed entry 3, and 0x0009 lies past the four entries and
  // gives an empty text.
  Send(11016, {I(0x0103)});
  EXPECT_STREQ(m_szText, "F3");
  Send(11016, {I(0x0003)});
  EXPECT_STREQ(m_szText, "W3");
  Send(11016, {I(0x0009)});
  EXPECT_STREQ(m_szText, "");
  Send(10025, {I(2)});
  // 10025 tries the mode without applying it; the committed index stays -1 until 10058.
  EXPECT_EQ(display.nCommitted[1], -1);
  Send(10058);
  EXPECT_EQ(display.nCommitted[1], 2);
  EXPECT_EQ(Send(10026).nValue, 2);
  // A long list is cut at the answer buffer, NUL-terminated.
  display.lists[1].assign(400, "1920x1080 60Hz");
  Send(10013);
  // 31 characters and the NUL fill the 32 bytes of m_szText.
  EXPECT_EQ(std::strlen(m_szText), sizeof(m_szText) - 1);
}

TEST_F(UICtrlBasisTest, PlatformPages) {
  ASSERT_TRUE(SteamAPI_Init());
  // Clears the overlay calls recorded by the simulation, so the count of two openings below
  // belongs to the two messages sent here.
  steamsim::ResetMatchmaking();
  Send(10029);
  EXPECT_EQ(steamsim::LastOverlayPage(), "store");
  EXPECT_EQ(steamsim::LastOverlayStoreApp(), steamsim::kAppId);
  EXPECT_EQ(steamsim::LastOverlayStoreFlag(), 0);
  Send(10032);
  EXPECT_EQ(steamsim::LastOverlayPage(), "Stats");
  EXPECT_EQ(steamsim::OverlayOpenings(), 2);
  steamsim::ResetMatchmaking();
  SteamAPI_Shutdown();
}

// A movie of one empty frame, listed as movie data 4201.
const char* const kEmptyMovie = R"(header
chunk StringTable
  u32 1
  str ""
chunk ActionTable
  u32 1
  block 00
chunk ContentBegin
  u32 0
chunk MovieProperties
  u32 0 0 0
  u32 1
  u32 0
  u32 1
  u16 0 0
  f32 30 0 0 640 480
chunk DefinitionCounts
  u32 0 0 1 0 0 0 0 0
chunk DefineSprite
  u32 1 0 0 0 1 0
  u16 0 0
chunk ShowFrame
  u32 0 1
chunk DoAction
  u32 0
  u8 0
chunk End
)";

// Key registration reaches the key input of the player movie the UI manager made from the data.
class UICtrlBasisKeysTest : public UICtrlBasisTest {
protected:
  void SetUp() override {
    // Loading a movie takes an id from this counter, so it is read before the base SetUp loads its
    // first one.
    nSavedId = COrv7VexilMovie::GetNextId();
    UICtrlBasisTest::SetUp();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbmovie::BuildMovie(kEmptyMovie, bytes, &error)) << error;
    // The item that lists the movie: a four-character tag followed by five 32-bit numbers, the
    // first being the movie id 4201.
    uitest::Bytes header{'V', 'X', 'R', ' '};
    for (int32_t v : {4201, 0, 0, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
    pkg = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(bytes)})}));
    ASSERT_TRUE(pkg->ok);
    // The data has to be loaded before LoadMovie(4201). Without it the record would get no player
    // movie, which is what the check of nVexilId looks for.
    ASSERT_EQ(ui.LoadUIData(&pkg->node, 3), 1);
    keyMovie = ui.LoadMovie(4201, 0, nullptr, 1);
    ASSERT_NE(keyMovie, 0u);
    ASSERT_GT(ui.FindMovie(keyMovie)->nVexilId, 0);
    // The key input belongs to the player movie, so this pointer ends with DestroyAll. It is then
    // fed from the fixture's state, which lets a test press inputs by setting bits.
    keys = &ui.GetMovieList().FindById(ui.FindMovie(keyMovie)->nVexilId)->GetKeyInput();
    keys->SetInputState(&state);
  }
  // The player movies go before the UI manager is finalized and before the package they were built
  // from, which lives until the fixture is destroyed. The id counter is set back last, when no
  // movie holds an id any more.
  void TearDown() override {
    GetUiInputLevelGlobals().nMenuLevel = 0;
    ui.GetMovieList().DestroyAll();
    UICtrlBasisTest::TearDown();
    COrv7VexilMovie::SetNextId(nSavedId);
  }
  int32_t nSavedId = 1;
  SUIMovieValue Keys(int32_t nId, std::vector<SUIMovieValue> args = {}) { return Send(keyMovie, nId, std::move(args)); }
  std::unique_ptr<uitest::LoadedPackage> pkg;
  uint32_t keyMovie = 0;
  COrv7VexilKeyInput* keys = nullptr;
  MenuInputState state;
};

TEST_F(UICtrlBasisKeysTest, PackedRegistrationSplitsItsDigits) {
  struct Case {
    // Its decimal digits from the thousands down are level, trigger, sources and axes. 1203 is
    // level 1, trigger 2, no source, both axes. 3061 is level 3, trigger 0, source digit 6 for two
    // devices and axis digit 1 for up-down, so each of the two directions is bound twice.
    int32_t nPacked;
    int32_t nKeys;  // a1: key numbers, lowest pair first
    std::vector<std::pair<int32_t, int32_t>> want;  // key code, group
    uint32_t uTrigger, uLevel;
  };
  const Case cases[] = {
      // Both axes, no source: only the keys, trigger bits 2 and level 1.
      {1203, 8750, {{50, 0}, {87, 0}}, 2, 1},
      // Left-right from the left stick: left and right once each, trigger bits 1, level 0.
      {112, 0, {{37, 3}, {39, 4}}, 1, 0},
      // Up-down from the pad and the right stick, trigger digit 0 gives 1 for the directions.
      {3061, 0, {{38, 1}, {38, 1}, {40, 2}, {40, 2}}, 1, 3},
  };
  for (const Case& c : cases) {
    // Clears the bindings of the case before, so that the count below belongs to this case.
    Keys(173);
    // The key numbers come off in pairs of digits: 8750 gives 50 first and then 87.
    Keys(170, {I(c.nPacked), I(c.nKeys), I(0), I(0), I(0), I(0)});
    // Has to be fatal, since the loop below reads as many bindings as the case wants.
    ASSERT_EQ(keys->GetBindingCount(), static_cast<int32_t>(c.want.size())) << c.nPacked;
    for (size_t i = 0; i < c.want.size(); ++i) {
      const COrv7VexilKeyInput::SBinding& b = keys->GetBinding(static_cast<int32_t>(i));
      EXPECT_EQ(b.nKeyCode, c.want[i].first) << c.nPacked;
      EXPECT_EQ(b.nGroup, c.want[i].second) << c.nPacked;
      EXPECT_EQ(b.uTrigger, c.uTrigger) << c.nPacked;
      EXPECT_EQ(b.uLevel, c.uLevel) << c.nPacked;
      EXPECT_EQ(b.uNameId, 0u);
    }
  }
  Keys(173);
  EXPECT_EQ(keys->GetBindingCount(), 0);
}

TEST_F(UICtrlBasisKeysTest, SingleKeysDirectionsAndWhatTheyReport) {
  Keys(174, {I(50), I(1), I(2)});
  Keys(175, {I(87), I(1), I(2), S("ctrl_OnKey")});
  // An unknown key number is dropped without an entry, so the count stays 2.
  Keys(174, {I(99), I(1), I(2)});  // not in the key table
  ASSERT_EQ(keys->GetBindingCount(), 2);
  EXPECT_EQ(keys->GetBinding(0).uNameId, 0u);
  EXPECT_NE(keys->GetBinding(1).uNameId, 0u);
  // Directions: only the first of 177 carries the function name.
  Keys(177, {I(0x101), I(0x201), I(0), I(2), S("ctrl_OnDir")});
  ASSERT_EQ(keys->GetBindingCount(), 4);
  EXPECT_NE(keys->GetBinding(2).uNameId, 0u);
  EXPECT_EQ(keys->GetBinding(3).uNameId, 0u);
  // The trigger argument is 0, and as in the packed form it is stored as 1.
  EXPECT_EQ(keys->GetBinding(2).uTrigger, 1u);

  // Key 50 fires through input 8 with a held value of 0.25 s.
  state.uTrigger = 1u << 8;
  state.afValue[8] = 0.25f;
  // Poll takes the state over into the bindings; 172 reports what was recorded there.
  keys->Poll();
  // The held time is answered in thousandths: 0.25 s is 250.
  EXPECT_EQ(Keys(172, {I(50)}).nValue, 250);
  EXPECT_EQ(Keys(172, {I(38)}).nValue, 0);
  EXPECT_EQ(Keys(172, {I(51)}).nValue, 0);  // no registration
  // The down direction (key 40, left stick input 9) is down: bit 2.
  state.uTrigger = 1u << 9;
  // The bit number equals the group that the packed test shows for key 40, so down is 1 << 2 = 4.
  EXPECT_EQ(Keys(178).nValue, 1 << 2);
  // A movie with no player movie answers 0 and registers nothing.
  EXPECT_EQ(Send(172, {I(50)}).nValue, 0);
  EXPECT_EQ(Send(178).nValue, 0);
  // The global input level: a0 modulo 10; bindings below it no longer fire.
  Keys(171, {I(13)});
  // 13 modulo 10 is 3. The directions were registered with level 2, which is below it, so 178
  // answers 0 although the input is still down.
  EXPECT_EQ(GetUiInputLevelGlobals().nMenuLevel, 3);
  EXPECT_EQ(Keys(178).nValue, 0);
}

TEST_F(UICtrlBasisKeysTest, PlayerMoviesShareTheirRecordsHandleAndTexts) {
  COrv7VexilMovie* pPlayer = ui.GetPlayerMovie(ui.FindMovie(keyMovie));
  ASSERT_NE(pPlayer, nullptr);
  // Record and player movie carry the same number, so a handle from a message can be used to look
  // up either of them.
  EXPECT_EQ(static_cast<uint32_t>(pPlayer->GetId()), keyMovie);
  Keys(5, {S("common")});
  const std::string want = "g_cmnMovieId=" + std::to_string(keyMovie) + "&g_cmnRenderTgtId=0";
  EXPECT_STREQ(pPlayer->GetVariables(), want.c_str());
  // Setting variables through the manager reaches the player movie too and replaces the earlier
  // text.
  ui.SetMovieVariables(keyMovie, "larg0=1");
  EXPECT_STREQ(pPlayer->GetVariables(), "larg0=1");
  // A child loaded with a start text by message 101 plays under the caller's player movie.
  const int32_t nChild = Keys(101, {I(4201), I(2), S("start"), S("7")}).nValue;
  ASSERT_GT(nChild, 0);
  COrv7VexilMovie* pChild = ui.GetPlayerMovie(ui.FindMovie(static_cast<uint32_t>(nChild)));
  ASSERT_NE(pChild, nullptr);
  // The caller of 101 becomes the parent, and the second argument of the message, 2, becomes the
  // render target.
  EXPECT_EQ(pChild->GetParent(), pPlayer);
  EXPECT_EQ(pChild->GetRenderTarget(), 2);
  EXPECT_STREQ(pChild->GetStartParameters(), "g_cmnCtrlStartLabel=start&g_cmnCtrlStartParam=7");
  Send(static_cast<uint32_t>(nChild), 5, {S("comp_common")});
  const std::string parent = "g_ParentMovieId=" + std::to_string(keyMovie) + "&g_AnimEnd=false";
  EXPECT_STREQ(pChild->GetVariables(), parent.c_str());
  // Records without a player movie take ids of the same counter: no handle is used twice.
  const uint32_t uRecord = ui.LoadMovie(9999, 0, nullptr, 0);
  // Movie 9999 has no data loaded, so it gets a record without a player movie. Its number still
  // comes from the shared counter, which is why looking it up among the player movies must find
  // nothing.
  EXPECT_EQ(ui.GetPlayerMovie(ui.FindMovie(uRecord)), nullptr);
  EXPECT_NE(uRecord, keyMovie);
  EXPECT_NE(uRecord, static_cast<uint32_t>(nChild));
  EXPECT_EQ(ui.GetMovieList().FindById(static_cast<int32_t>(uRecord)), nullptr);
}

TEST_F(UICtrlBasisTest, ProgressAndPresenceMessages) {
  COrv7Property& property = COrv7Property::GetInstance();
  // These are copies by value of process-wide state; all of them are written back at the end of
  // the test.
  const COrv7PropertySeq savedSeq = property.m_seq;
  const uint8_t bConsole = property.m_console.m_bSecondFlag;
  const int32_t nMode = property.m_nSequenceMode;
  const COrv7SavePropertyMission savedPlay = property.GetStandaloneMission(1);
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  const int32_t nHard = campaign.m_nClearedHard;
  property.m_seq.SetMenuReturnCode(4);
  EXPECT_EQ(Send(2000).nValue, 4);
  Send(2001);
  // 2001 clears the return code, so the same query now answers 0.
  EXPECT_EQ(Send(2000).nValue, 0);
  property.m_console.m_bSecondFlag = 1;
  EXPECT_EQ(Send(612).nValue, 1);
  campaign.m_nClearedHard = 0;
  EXPECT_EQ(Send(624).nValue, 0);
  campaign.m_nClearedHard = 1;
  EXPECT_EQ(Send(624).nValue, 1);
  // 705 stores the mission key and the map id of the mission information (none listed: 0).
  property.m_nSequenceMode = 2;
  // Set to a value other than 0 beforehand, so the 0 found afterwards shows that 705 wrote the map
  // id.
  property.GetPlayRecord().m_nStageId = 9;
  Send(705, {I(1234)});
  EXPECT_EQ(Send(704).nValue, 1234);
  EXPECT_EQ(property.GetPlayRecord().m_nStageId, 0);
  // 950 and 951 set the rich-presence state.
  COrv7PresenceHolder& presence = GetPresenceHolder();
  Send(950);
  EXPECT_EQ(presence.GetRequestedCode(), 63);
  Send(951);
  EXPECT_EQ(presence.GetRequestedCode(), 2);
  // The presence holder is shared by the process; the codes requested here must not stay behind.
  presence.ResetCodes();
  // No user-interface resource group holds the nested package.
  EXPECT_EQ(Send(503).nValue, 0);
  campaign.m_nClearedHard = nHard;
  property.m_seq = savedSeq;
  property.m_console.m_bSecondFlag = bConsole;
  property.m_nSequenceMode = nMode;
  property.GetStandaloneMission(1) = savedPlay;
}

TEST_F(UICtrlBasisTest, AircraftListTests) {
  COrv7SavePropertyAircraft& list = GetSaveRecord().GetAircraft();
  // Both records are copied whole, since the test resets them and has to give back what they held
  // before.
  const auto pSavedList = std::make_unique<COrv7SavePropertyAircraft>(list);
  COrv7PropertyDlc& dlc = COrv7Property::GetInstance().m_dlc;
  const auto pSavedDlc = std::make_unique<COrv7PropertyDlc>(dlc);
  // A table image of one aircraft: 16 bytes of header and one record behind it. The alignment is
  // needed because the record is written through a cast pointer at byte 16.
  alignas(8) uint8_t block[16 + sizeof(ORV::SAircraftInfoRecord)] = {};
  block[8] = 1;
  auto* pRecord = reinterpret_cast<ORV::SAircraftInfoRecord*>(block + 16);
  pRecord->nAircraftId = static_cast<int32_t>(ORV::COrv7AircraftInformation::MakeAircraftId(5, 1));
  ORV::COrv7AircraftInformation table(block, sizeof(block));
  // The table is a local variable, so the former instance is noted here and must be set again
  // before the test returns.
  ORV::COrv7AircraftInformation* pSaved = ORV::COrv7AircraftInformation::GetInstance();
  ORV::COrv7AircraftInformation::SetInstance(&table);
  list.Reset();
  dlc.Reset();
  EXPECT_EQ(Send(2506).nValue, 0);  // an empty list
  EXPECT_EQ(Send(611).nValue, 0);
  list.SetAircraftUnlock(pRecord->nAircraftId, 1);
  EXPECT_EQ(Send(2506).nValue, 0);  // all known
  EXPECT_EQ(Send(611).nValue, 0);
  dlc.AddContent(1, pRecord->nAircraftId);
  EXPECT_EQ(Send(2506).nValue, 0);
  // The two messages differ here: 2506 looks for aircraft that the table does not know, while 611
  // also answers 1 for a known one installed as content.
  EXPECT_EQ(Send(611).nValue, 1);  // known but installed as content
  // Removes the content again, so the 1 from 611 below has the unknown aircraft as its cause.
  dlc.Reset();
  list.SetAircraftUnlock(static_cast<int32_t>(ORV::COrv7AircraftInformation::MakeAircraftId(7, 2)), 1);  // unknown
  EXPECT_EQ(Send(2506).nValue, 1);
  EXPECT_EQ(Send(611).nValue, 1);
  ORV::COrv7AircraftInformation::SetInstance(pSaved);
  list = *pSavedList;
  dlc = *pSavedDlc;
}

}  // namespace
