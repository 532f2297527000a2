/*
 * Plays small test movies and judges them by the messages a recording listener receives and by the
 * script variables read back from the movie's root. The path is: movie bytes go into a package, a
 * data item loads the package, the list creates a movie from the item, and stepping the list lets
 * the script send its message. The message passes through the list's handler to the listeners in
 * the order they were added, and their answer returns to the script. The fixture holds this chain
 * and restores the static id counter after each test. The tests outside the fixture check the
 * parsing, conversion and function table helpers without a movie.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UICtrl.h"
#include "ui/UIMemory.h"
#include "ui/UIStatisticsGraph.h"
#include "ui/UiTestPackages.h"
#include "ui/VexilData.h"
#include "ui/VexilListener.h"
#include "ui/VexilMessage.h"
#include "ui/VexilMovie.h"
#include "ui/VexilTestMovie.h"
#include "vexil/HostAccess.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vxbmovie/VxbWriter.h"

using uitest::Item;
using uitest::LoadedPackage;
using uitest::Package;

namespace {

// A failed build only records a test failure and still returns the buffer, because this runs as a
// member initializer of the fixture, before SetUp.
std::vector<uint8_t> MovieBytes() {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(vxbmovie::BuildMovie(uitest::kSendMsgMovie, out, &error)) << error;
  return out;
}

// Builds a 24-byte item header: four magic characters without the terminator, then five 32-bit
// words in parameter order. nMovie and nAtlas are indices of items in the same package, and the
// tests pass -1 for no atlas.
uitest::Bytes Header(const char* pszMagic, int32_t nValue, int32_t nUpdate, int32_t nDraw, int32_t nMovie,
                     int32_t nAtlas) {
  uitest::Bytes b(pszMagic, pszMagic + 4);
  for (int32_t v : {nValue, nUpdate, nDraw, nMovie, nAtlas}) uitest::Put32(b, static_cast<uint32_t>(v));
  return b;
}

// One delivered message, with the parameters as text so that integers and strings compare alike.
// nMovieId is 0 when the message came without a movie.
struct Message {
  int32_t nId;
  int32_t nGroups;
  std::vector<std::string> args;
  int32_t nMovieId;
};

// Answers 2600 with 9 (integer) or "ok" (string), and records every message.
class RecordingListener : public COrv7VexilListener {
public:
  void OnMovieMessage(COrv7VexilMovie* pMovie, int32_t nId, COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                      COrv7VexilListenerValue* pArgs) override {
    Message m{nId, nGroups, {}, pMovie ? pMovie->GetId() : 0};
    // Reads every parameter slot whatever nGroups says, so pArgs must hold kMaxParameters entries.
    // Slots that are neither integer nor string add nothing, which is why args can be shorter than
    // ten.
    for (int32_t i = 0; i < VexilMessage::kMaxParameters; ++i) {
      switch (pArgs[i].GetKind()) {
        case COrv7VexilListenerValue::kInteger: m.args.push_back(std::to_string(pArgs[i].GetInt())); break;
        case COrv7VexilListenerValue::kString: m.args.push_back(pArgs[i].GetString()); break;
        default: break;
      }
    }
    messages.push_back(m);
    // The message is already recorded here, so ids such as 77 or -1 show up in messages although
    // they get no answer.
    if (nId != 2600) return;
    if (pAnswer->GetKind() == COrv7VexilListenerValue::kInteger) pAnswer->SetInt(9);
    // Runs for an integer answer too. The tests that read 9 back rely on this call leaving that
    // integer alone.
    pAnswer->WriteString("ok");
  }
  std::vector<Message> messages;
};

// Tests create movies through Data() and list.Create(), then step the list. The members'
// declaration order matters, since they are destroyed in reverse: first the list, then the
// listeners, the data items and last the packages they were loaded from.
class VexilMovieTest : public ::testing::Test {
protected:
  // UI memory must exist before the list is bound to it. The recording listener is added first, so
  // a listener that a test adds later sees the answer this one gave.
  void SetUp() override {
    COrv7UIMemory::Initialize();
    // The next id is a static counter shared by all lists. It is saved here so that a test which
    // moves it does not affect later tests.
    nSavedId = COrv7VexilMovie::GetNextId();
    list.SetMemory(GetUIMemoryBinding());
    listeners.Add(&listener);
    list.SetMessageHandler(&COrv7VexilListenerList::Handler, &listeners);
  }
  // The movies go before the UI memory they were bound to is released.
  void TearDown() override {
    list.DestroyAll();
    COrv7VexilMovie::SetNextId(nSavedId);
    COrv7UIMemory::Release();
  }
  // A loaded movie data item with the priorities.
  COrv7VexilData& Data(int32_t nUpdate, int32_t nDraw) {
    // Item 0 is the header and item 1 the movie, matching the index 1 written in the header. The
    // bytes come from the member movie, so a test that wants another movie must replace it before
    // calling Data(). Holding packages by pointer keeps each node's address stable while the
    // vector grows.
    auto& pkg = packages.emplace_back(std::make_unique<LoadedPackage>(
        Package({Item(Header("VXR ", 11, nUpdate, nDraw, 1, -1)), Item(movie)})));
    EXPECT_TRUE(pkg->ok);
    auto& d = data.emplace_back(std::make_unique<COrv7VexilData>());
    EXPECT_EQ(d->Load(&pkg->node, -1), 0);
    return *d;
  }
  static std::string RootString(COrv7VexilMovie* p, const char* pszName) {
    vexil::Player* pPlayer = p->GetPlayer();
    vexil::InterpreterContext* c = pPlayer->m_pLibrary->m_pInterpreter;
    vexil::Object* o = static_cast<vexil::Object*>(vexil::GetScriptObject(c, pPlayer->GetRootObject()).u.pObject);
    bool bFound = false;
    const vexil::Value v = o->GetMember(c->Names().Intern(pszName), &bFound);
    if (!bFound) return "<none>";
    // The value is passed as an argument list of length one. The index counts from 1, so 1 selects
    // it.
    vexil::ExternalValue e = vexil::GetNativeArgument(&v, 1, 1);
    if (e.nType == vexil::ExternalValue::kInteger) return std::to_string(e.i);
    return e.nType == vexil::ExternalValue::kString ? e.pString : "<other>";
  }

  int32_t nSavedId = 1;
  std::vector<uint8_t> movie = MovieBytes();
  std::vector<std::unique_ptr<LoadedPackage>> packages;
  std::vector<std::unique_ptr<COrv7VexilData>> data;
  RecordingListener listener;
  COrv7VexilListenerList listeners;
  COrv7VexilMovieList list;
};

TEST_F(VexilMovieTest, LoadKeepsTheHeaderAndRefusesOtherItems) {
  COrv7VexilData& d = Data(3, -4);
  EXPECT_EQ(d.GetType(), 2);
  EXPECT_EQ(d.GetValue(), 11);
  EXPECT_EQ(d.GetUpdatePriority(), 3);
  EXPECT_EQ(d.GetDrawPriority(), -4);
  EXPECT_EQ(d.GetMovieSize(), movie.size());
  struct Case {
    const char* pszWhat;
    uitest::Bytes header;
  };
  // The package built for each case has two items. Index 7 is therefore out of range, and atlas
  // index 1 names the movie item, which is not a package. The short header has 6 bytes instead of
  // 24.
  const Case cases[] = {
      {"wrong magic", Header("VAR ", 0, 0, 0, 1, -1)},
      {"short", uitest::Bytes{'V', 'X', 'R', ' ', 0, 0}},
      {"no movie item", Header("VXR ", 0, 0, 0, 7, -1)},
      {"negative movie item", Header("VXR ", 0, 0, 0, -1, -1)},
      {"atlas not a package", Header("VXR ", 0, 0, 0, 1, 1)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pszWhat);
    LoadedPackage pkg(Package({Item(k.header), Item(movie)}));
    ASSERT_TRUE(pkg.ok);
    COrv7VexilData bad;
    EXPECT_EQ(bad.Load(&pkg.node, -1), 1);
    EXPECT_EQ(bad.GetMovieBytes(), nullptr);
    // An item that failed to load is refused with -1 and leaves no entry behind, as the count of 0
    // at the end confirms.
    EXPECT_EQ(list.Create(&bad, 1, 0, nullptr), -1);
  }
  COrv7VexilData none;
  EXPECT_EQ(none.Load(nullptr, -1), 1);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(VexilMovieTest, CreateRunsTheMovieAndItsMessageReachesTheListeners) {
  // 42 is the caller's own number for the movie, separate from the id that Create returns. Both
  // can be used to find it.
  const int32_t nId = list.Create(&Data(0, 0), 42, 3, nullptr);
  ASSERT_GT(nId, 0);
  COrv7VexilMovie* p = list.FindById(nId);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(list.FindByNumber(42), p);
  EXPECT_EQ(list.FindByPlayer(p->GetPlayer()), p);
  list.StepAll();
  ASSERT_EQ(listener.messages.size(), 1u);
  EXPECT_EQ(listener.messages[0].nId, 2600);
  EXPECT_EQ(listener.messages[0].nGroups, 1);
  EXPECT_EQ(listener.messages[0].nMovieId, nId);
  EXPECT_EQ(listener.messages[0].args, std::vector<std::string>{"7"});
  // The script stored the listener's answer in its root variable r, so this checks the return path
  // as well as the delivery.
  EXPECT_EQ(RootString(p, "r"), "9");
}

// A menu controller's own handler: the message's count, first argument and the answer it found.
class AddingCtrl : public COrv7UICtrl {
public:
  AddingCtrl() : COrv7UICtrl(3) {}
  void OnMovieMessage(void* pMovie, int32_t nId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override {
    if (nId != 2600) return;
    nSeenArgs = nArgs;
    // pArgs is read only when there is at least one argument, and -1 marks a message without any.
    nSeenFirst = nArgs > 0 ? pArgs[0].AsInt() : -1;
    nSeenAnswer = pAnswer->AsInt();
    pSeenMovie = pMovie;
    // Changes the answer in place, so it builds on the earlier listener's value: 9 + 7 = 16.
    pAnswer->nValue += nSeenFirst;
  }
  int32_t nSeenArgs = -1, nSeenFirst = -1, nSeenAnswer = -1;
  // Starts as a non-null pointer, so finding nullptr afterwards proves that the handler ran and
  // wrote it.
  void* pSeenMovie = this;
};

// A controller is a movie listener: listed as one, it gets the movie's message through the
// listener slot as message records (the argument, the answer the listener before it gave) and
// its answer returns to the movie's script. Without a UI manager it sees no movie record.
TEST_F(VexilMovieTest, AControllerListedAsAListenerAnswersTheMoviesMessage) {
  AddingCtrl ctrl;
  listeners.Add(&ctrl);
  const int32_t nId = list.Create(&Data(0, 0), 42, 3, nullptr);
  ASSERT_GT(nId, 0);
  list.StepAll();
  // The controller is a local object, so it leaves the listener list before it goes out of scope.
  listeners.Remove(&ctrl);
  EXPECT_EQ(ctrl.nSeenArgs, 1);
  EXPECT_EQ(ctrl.nSeenFirst, 7);
  EXPECT_EQ(ctrl.nSeenAnswer, 9);
  EXPECT_EQ(ctrl.pSeenMovie, nullptr);
  EXPECT_EQ(RootString(list.FindById(nId), "r"), "16");
}

// The sink is installed as a lambda without captures, so the lines it collects have to live at
// namespace scope.
std::vector<std::string> g_traceLines;

// The movie's trace action and the end of its run by the step budget reach the game's sink, one
// line each with the movie's number.
TEST_F(VexilMovieTest, TracesAndLimitEndsReachTheInstalledSink) {
  // trace("r"); then a jump to itself.
  std::string text = uitest::kSendMsgMovie;
  const std::string block = "  block 96 03 00 00 04 00 26 99 02 00 fb ff 00\n";
  const size_t at = text.find("  block ");
  // Swaps the first block line, including its newline, for the new one. The length runs from the
  // line's start to one past the newline, since the replacement brings its own.
  text.replace(at, text.find('\n', at) + 1 - at, block);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vxbmovie::BuildMovie(text, bytes, &error)) << error;
  // Must come before Data(), which packs whatever this member holds at that moment.
  movie = bytes;
  g_traceLines.clear();
  // The sink is static and outlives the test, so the previous one is kept and put back after each
  // step that changes it.
  const COrv7VexilMovie::TraceSink pfnSaved = COrv7VexilMovie::GetTraceSink();
  COrv7VexilMovie::SetTraceSink([](const char* psz) { g_traceLines.push_back(psz); });
  const int32_t nId = list.Create(&Data(0, 0), 42, 3, nullptr);
  ASSERT_GT(nId, 0);
  // The script never ends by itself. The step returns because the budget stops it, which produces
  // the second line expected below.
  list.StepAll();
  COrv7VexilMovie::SetTraceSink(pfnSaved);
  EXPECT_EQ(g_traceLines, (std::vector<std::string>{"[ui] movie 42: r\n",
                                                    "[ui] movie 42: action limit: step budget in movie 42\n"}));
  // Without a sink the lines go nowhere.
  COrv7VexilMovie::SetTraceSink(nullptr);
  g_traceLines.clear();
  list.StepAll();
  COrv7VexilMovie::SetTraceSink(pfnSaved);
  EXPECT_TRUE(g_traceLines.empty());
}

TEST_F(VexilMovieTest, ForceCloseAllCallsTheScriptFunctionOfEveryMovie) {
  const int32_t a = list.Create(&Data(0, 0), 1, 0, nullptr);
  const int32_t b = list.Create(&Data(1, 0), 2, 0, nullptr);
  list.StepAll();
  // Drops the messages the movies sent during their first step, so the indices below count only
  // the replies to the forced close.
  listener.messages.clear();
  // The number is handed to each movie's ctrl_cmnForceClose function, which sends it back as the
  // argument of message 77. Update priorities 0 and 1 put movie a before movie b.
  list.ForceCloseAll(-12);
  ASSERT_EQ(listener.messages.size(), 2u);
  EXPECT_EQ(listener.messages[0].nId, 77);
  EXPECT_EQ(listener.messages[0].nMovieId, a);
  EXPECT_EQ(listener.messages[0].args, std::vector<std::string>{"-12"});
  EXPECT_EQ(listener.messages[1].nMovieId, b);
  char szResult[8] = "x";
  list.FindById(a)->CallFunction("ctrl_cmnForceClose", nullptr, szResult, sizeof(szResult));
  EXPECT_STREQ(szResult, "5");
  // An unknown function leaves the buffer as it was, so the "5" of the previous call is still
  // there.
  list.FindById(a)->CallFunction("no_such_function", "1", szResult, sizeof(szResult));
  EXPECT_STREQ(szResult, "5");  // nothing written
}

TEST_F(VexilMovieTest, ListsOrderByPriorityWithTiesInCreationOrder) {
  const int32_t a = list.Create(&Data(5, 2), 1, 1, nullptr);
  const int32_t b = list.Create(&Data(1, 2), 2, 0, nullptr);
  const int32_t c = list.Create(&Data(5, 1), 3, 1, nullptr);
  const int32_t d = list.Create(&Data(1, 2), 4, 1, nullptr);
  // Updates sort by update priority alone: b and d have 1, a and c have 5. Drawing sorts by
  // Create's third argument first, then by draw priority: b has 0, and of the rest c has priority
  // 1 before a and d with 2. Equal keys keep creation order.
  const int32_t update[] = {b, d, a, c}, draw[] = {b, c, a, d};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetUpdateAt(i)->GetId(), update[i]) << i;
    EXPECT_EQ(list.GetDrawAt(i)->GetId(), draw[i]) << i;
  }
}

TEST_F(VexilMovieTest, IdsWrapAfterTheLastOne) {
  // The last id is 0x7FFFFFFE and the one after it is 1. Ids thus stay positive, clear of the 0
  // recorded for no movie and the -1 of a failed Create.
  COrv7VexilMovie::SetNextId(COrv7VexilMovie::kLastId);
  EXPECT_EQ(list.Create(&Data(0, 0), 1, 0, nullptr), 0x7FFFFFFE);
  EXPECT_EQ(list.Create(&Data(0, 0), 2, 0, nullptr), 1);
}

TEST_F(VexilMovieTest, CloseHidesAtOnceAndTheNextStepDestroys) {
  const int32_t a = list.Create(&Data(0, 0), 1, 0, nullptr);
  const int32_t b = list.Create(&Data(0, 0), 2, 0, list.FindById(a));
  // An unknown id also returns 1 and changes nothing, so the result does not tell whether a movie
  // was closed.
  EXPECT_EQ(list.Close(12345), 1);
  EXPECT_EQ(list.GetDrawCount(), 2);
  EXPECT_EQ(list.Close(a), 1);
  EXPECT_EQ(list.GetDrawCount(), 1);
  EXPECT_FALSE(list.FindById(a)->IsVisible());
  // The closed movie has left the draw list but still counts and can still be found until the next
  // step frees it.
  EXPECT_EQ(list.GetCount(), 2);
  list.StepAll();
  EXPECT_EQ(list.FindById(a), nullptr);
  ASSERT_NE(list.FindById(b), nullptr);
  EXPECT_EQ(list.FindById(b)->GetParent(), nullptr);  // no pointer to the freed parent
  EXPECT_EQ(list.Close(a), 1);
}

TEST_F(VexilMovieTest, GroupsFollowIdsParentsOrAll) {
  const int32_t a = list.Create(&Data(0, 0), 1, 0, nullptr);
  const int32_t b = list.Create(&Data(0, 0), 2, 0, list.FindById(a));
  const int32_t c = list.Create(&Data(0, 0), 3, 0, nullptr);
  COrv7UIStatisticsGraph graph;
  list.FindById(b)->AttachGraph(&graph);
  // Naming a movie by id also takes its children: b was created with a as its parent and is hidden
  // too, while c is untouched. The graph attached to b follows its visibility.
  list.HideGroup(a);
  EXPECT_FALSE(list.FindById(a)->IsVisible());
  EXPECT_FALSE(list.FindById(b)->IsActive());
  EXPECT_EQ(graph.m_nVisible, 0);
  EXPECT_TRUE(list.FindById(c)->IsVisible());
  graph.m_fDuration = graph.m_fCounter = 4.0f;
  list.StepAll();
  EXPECT_EQ(graph.m_fCounter, 4.0f);  // a hidden graph does not glide
  // -1 stands for every movie.
  list.ShowGroup(-1);
  EXPECT_TRUE(list.FindById(a)->IsVisible() && list.FindById(b)->IsVisible());
  EXPECT_EQ(graph.m_nVisible, 1);
}

TEST_F(VexilMovieTest, VariableStringsSetRootVariables) {
  const int32_t nId = list.Create(&Data(0, 0), 1, 6, nullptr);
  COrv7VexilMovie* p = list.FindById(nId);
  // Covers the odd pieces: b has an empty value, "=3" has no name and is dropped, and the second
  // equals sign in "c=x=y" is left out of the value, giving "xy".
  const char* psz = "a=1&b=&=3&c=x=y";
  p->SetVariables(psz, static_cast<int32_t>(std::strlen(psz)));
  // SetVariables only stores the text. The root variables change when it is applied.
  p->ApplyVariables();
  EXPECT_EQ(RootString(p, "a"), "1");
  EXPECT_EQ(RootString(p, "b"), "");
  EXPECT_EQ(RootString(p, "c"), "xy");
  EXPECT_EQ(RootString(p, ""), "<none>");
  // Replaces the stored text with the movie's id and Create's third argument, here 6.
  p->SetCommonVariables();
  EXPECT_EQ(std::string(p->GetVariables()), "g_cmnMovieId=" + std::to_string(nId) + "&g_cmnRenderTgtId=6");
  p->ApplyVariables();
  EXPECT_EQ(RootString(p, "g_cmnMovieId"), std::to_string(nId));
  // This movie has no parent, so the stored text becomes empty.
  p->SetParentVariables();
  EXPECT_STREQ(p->GetVariables(), "");
  p->SetStartParameters(nullptr, nullptr);
  EXPECT_EQ(p->GetStartParameters(), nullptr);
  p->SetStartParameters("go", nullptr);
  p->UseStartParameters();
  // A null parameter next to a given label is written as an empty value, whereas two nulls above
  // leave no start parameters at all.
  EXPECT_STREQ(p->GetVariables(), "g_cmnCtrlStartLabel=go&g_cmnCtrlStartParam=");
  const std::string longText(3000, 'z');
  p->SetStartParameters(longText.c_str(), "p");
  // Start parameters are cut to 1024 characters instead of being refused.
  EXPECT_EQ(std::strlen(p->GetStartParameters()), 1024u);
  p->SetVariables(nullptr, 4);
  p->SetVariables("q=1", 0);
  p->UseStartParameters();
  // The same limit holds for the whole variable text, names included.
  EXPECT_EQ(std::strlen(p->GetVariables()), 1024u);
}

TEST(VexilMovieVariables, PiecesAreReadToTheLimit) {
  std::vector<std::pair<std::string, std::string>> seen;
  auto collect = [](void* u, const char* n, const char* v) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(u)->push_back({n, v});
  };
  // The empty piece between the two ampersands is skipped, and "d" without an equals sign is
  // reported with an empty value.
  ForEachMovieVariable("a=1&b=&=3&c=x=y&&d", collect, &seen);
  const std::vector<std::pair<std::string, std::string>> expect = {{"a", "1"}, {"b", ""}, {"c", "xy"}, {"d", ""}};
  EXPECT_EQ(seen, expect);
  seen.clear();
  std::string text = "k=" + std::string(3000, 'v');
  ForEachMovieVariable(text.c_str(), collect, &seen);
  ASSERT_EQ(seen.size(), 1u);
  // The name and equals sign take 2 characters and the value keeps 2046, so a piece is read up to
  // 2048 characters and the rest is lost.
  EXPECT_EQ(seen[0].second.size(), 2046u);
}

}  // namespace

namespace {

// Keeps the pointer without copying, so the text must outlive the value. The callers pass
// literals.
vexil::ExternalValue Str(const char* p) {
  vexil::ExternalValue v;
  v.nType = vexil::ExternalValue::kString;
  v.pString = p;
  return v;
}
vexil::ExternalValue Num(float f) {
  vexil::ExternalValue v;
  v.nType = vexil::ExternalValue::kNumber;
  v.f = f;
  return v;
}
vexil::ExternalValue Int(int32_t n) {
  vexil::ExternalValue v;
  v.nType = vexil::ExternalValue::kInteger;
  v.i = n;
  return v;
}
vexil::ExternalValue Bool(bool b) {
  vexil::ExternalValue v;
  v.nType = vexil::ExternalValue::kBoolean;
  v.b = b;
  return v;
}

TEST(VexilMessageChannel, MessageIdsAndParameterConversions) {
  struct IdCase {
    vexil::ExternalValue v;
    int32_t nId;
  };
  // An id is an M followed by five digits. "M12" is too short, text after the fifth digit is
  // ignored, and a value that is not a string gives -1 even if it is the right number.
  const IdCase ids[] = {{Str("M02600"), 2600}, {Str("M12"), -1},      {Str("M99999x"), 99999},
                        {Str("X02600"), -1},   {Int(2600), -1},       {vexil::ExternalValue{}, -1}};
  for (const IdCase& k : ids) EXPECT_EQ(VexilMessage::ParseMessageId(k.v), k.nId) << (k.v.pString ? k.v.pString : "");

  struct Case {
    char cKind;
    vexil::ExternalValue v;
    const char* pszExpect;
  };
  // Integers are cut toward zero (-2.9 gives -2) and held at 2147483647 when too large, and NaN
  // gives 0. Strings are read up to the first character that does not fit. Floats turned into text
  // have six decimals, and a missing value becomes 0 or an empty string.
  const Case cases[] = {
      {'I', Str("12abc"), "12"},  {'I', Num(2.9f), "2"},      {'I', Num(-2.9f), "-2"},
      {'I', Bool(true), "1"},     {'I', Num(NAN), "0"},       {'I', Num(1e20f), "2147483647"},
      {'I', Str("99999999999"), "2147483647"}, {'I', vexil::ExternalValue{}, "0"},
      {'F', Str("2.5x"), "2.500000"}, {'F', Int(3), "3.000000"}, {'F', Bool(true), "1.000000"},
      {'S', Int(-4), "-4"},       {'S', Num(0.5f), "0.500000"}, {'S', Bool(false), "0"},
      {'S', Str("hi"), "hi"},     {'S', vexil::ExternalValue{}, ""},
  };
  for (const Case& k : cases) {
    COrv7VexilListenerValue out;
    VexilMessage::ConvertParameter(k.cKind, k.v, out);
    std::string text;
    // Comparing as text also checks integer against float, since a 3 of the wrong kind would print
    // as "3" and not "3.000000".
    if (out.GetKind() == COrv7VexilListenerValue::kInteger) text = std::to_string(out.GetInt());
    else if (out.GetKind() == COrv7VexilListenerValue::kFloat) {
      char b[64];
      std::snprintf(b, sizeof(b), "%f", static_cast<double>(out.GetFloat()));
      text = b;
    } else text = out.GetString();
    EXPECT_EQ(text, k.pszExpect) << k.cKind << " case " << (&k - cases);
  }
}

TEST(VexilMessageChannel, FunctionTableGroupsAndKinds) {
  size_t n = 0;
  const VexilMessage::SFunction* f = VexilMessage::GetFunctions(&n);
  ASSERT_EQ(n, 36u);
  EXPECT_STREQ(f[0].pszName, "SendMsgV");
  EXPECT_STREQ(f[35].pszName, "SendMsgSISS8");
  for (size_t i = 0; i < n; ++i) {
    const std::string name = f[i].pszName;
    // Functions with a string parameter use two groups and the others one. SendMsgIS is the
    // exception, with one group whatever its kinds are.
    const bool bSingle = name == "SendMsgIS" || std::strchr(f[i].pszKinds, 'S') == nullptr;
    EXPECT_EQ(f[i].nGroups, bSingle ? 1 : 2) << name;
    // The letter right after the seven characters of "SendMsg" names the answer's kind, such as V
    // for none.
    EXPECT_EQ(f[i].cAnswer, name[7]) << name;
    EXPECT_LE(std::strlen(f[i].pszKinds), 10u) << name;
  }
  EXPECT_STREQ(f[27].pszName, "SendMsgSIS2");
  EXPECT_STREQ(f[28].pszName, "SendMsgSISS");
  EXPECT_STREQ(f[27].pszKinds, f[28].pszKinds);
  EXPECT_STREQ(f[35].pszKinds, "ISSSSSSSSS");
}

TEST_F(VexilMovieTest, NativesConvertAtMostTenParametersAndAnswerByKind) {
  const int32_t nId = list.Create(&Data(0, 0), 1, 0, nullptr);
  COrv7VexilMovie* p = list.FindById(nId);
  vexil::Player* pPlayer = p->GetPlayer();
  vexil::InterpreterContext* c = pPlayer->m_pLibrary->m_pInterpreter;
  // The natives find their movie through the interpreter's current player, so it is set for the
  // direct calls and the previous one is put back afterwards.
  vexil::Player* pPrevious = c->MakeCurrent(pPlayer);
  size_t n = 0;
  const VexilMessage::SFunction* f = VexilMessage::GetFunctions(&n);
  auto call = [&](size_t i, std::vector<vexil::Value> args) {
    vexil::Value self, result;
    vexil::CallNative(c, f[i].pfn, self, args.data(), static_cast<int>(args.size()), result);
    return vexil::GetNativeArgument(&result, 1, 1);
  };
  auto str = [&](const char* psz) {
    vexil::String* s = vexil::NewString(c, psz);
    vexil::Value v;
    v.AdoptObject(s->Type(), s);
    return v;
  };
  std::vector<vexil::Value> args{str("M02600")};
  // Twelve parameters follow the id, two more than are delivered, so "10" and "11" must not reach
  // the listener.
  for (int32_t i = 0; i < 12; ++i) args.push_back(str(std::to_string(i).c_str()));
  vexil::ExternalValue r = call(35, args);  // SendMsgSISS8
  ASSERT_EQ(r.nType, vexil::ExternalValue::kString);
  EXPECT_STREQ(r.pString, "ok");
  ASSERT_EQ(listener.messages.size(), 1u);
  EXPECT_EQ(listener.messages[0].nGroups, 2);
  const std::vector<std::string> ten{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  EXPECT_EQ(listener.messages[0].args, ten);
  r = call(8, {str("M02600")});  // SendMsgII with its parameter missing
  EXPECT_EQ(r.nType, vexil::ExternalValue::kInteger);
  EXPECT_EQ(r.i, 9);
  // The missing integer arrives as 0, and the message is sent all the same.
  EXPECT_EQ(listener.messages[1].args, std::vector<std::string>{"0"});
  r = call(1, {str("M2600")});  // SendMsgVI: short id, delivered as -1, no answer
  EXPECT_EQ(r.nType, vexil::ExternalValue::kNone);
  EXPECT_EQ(listener.messages[2].nId, -1);
  c->MakeCurrent(pPrevious);
  // A player no list plays: the message is dropped.
  c->MakeCurrent(nullptr);
  r = call(8, {str("M02600")});
  // With no current player the integer answer is 0, and the count below stays at 3 because nothing
  // was delivered.
  EXPECT_EQ(r.i, 0);
  EXPECT_EQ(listener.messages.size(), 3u);
  c->MakeCurrent(pPrevious);
}

TEST_F(VexilMovieTest, ThousandTwentyFifthMovieIsRefused) {
  // One data item serves all the movies here, so the limit reached is that of the list's pool and
  // not of the data.
  COrv7VexilData& d = Data(0, 0);
  for (int32_t i = 0; i < COrv7VexilMovieList::kPoolSize; ++i) ASSERT_GT(list.Create(&d, i, 0, nullptr), 0) << i;
  EXPECT_EQ(list.Create(&d, 9999, 0, nullptr), -1);
  EXPECT_EQ(list.GetCount(), COrv7VexilMovieList::kPoolSize);
  // TearDown calls this again on the emptied list, so a second call has to be harmless.
  list.DestroyAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetDrawCount(), 0);
}

}  // namespace
