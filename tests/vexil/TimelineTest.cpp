/*
 * Drives a five-frame test movie through its player and checks how clips behave along the timeline
 * and under script: jumps, placement, script-made clips, target paths, depth swaps, loads and clip
 * events. The fixture hands over a fresh player whose root has not run a frame, so tests that need
 * placed children call Advance first. Actions queued by a direct GotoFrame or OnPress wait until
 * RunQueue, and their traces are counters on a clip's script object. In the load tests the stream
 * owner just records requests, and the test itself reports progress or failure on the recorded
 * LoadEvent.
 */
#include <gtest/gtest.h>

#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/TimelineFixture.h"
#include "vexil/builtin/NameTable.h"

using namespace vexil;
using vexil_test::TimelineTest;

namespace {

using VexilTimeline = TimelineTest;

// A handler body without effect, for tests where it matters just that a function is set.
// FrameNative adapts this five-argument form to what SetNative takes.
void Nothing(InterpreterContext*, const Value&, const Value*, int, Value& result) { result.SetUndefined(); }

// GetCurrentFrame counts from 0 and gives -1 before the first step, while GotoFrame counts from 1.
// GotoFrame(3) therefore ends with GetCurrentFrame() at 2 throughout these tests.
TEST_F(VexilTimeline, RootRunsFrameOneAtTheFirstAdvance) {
  EXPECT_EQ(root->GetCurrentFrame(), -1);
  EXPECT_EQ(Child("kid"), nullptr);
  player->Advance();
  EXPECT_EQ(root->GetCurrentFrame(), 0);
  EXPECT_NE(Child("kid"), nullptr);
  ASSERT_NE(Child("a"), nullptr);
  EXPECT_EQ(Child("a")->GetType(), kDisplayButton);
  EXPECT_EQ(Counter("n"), 1);
  // The child clip ran its own frame at its placement: the shape is in its slot.
  auto* kid = static_cast<Sprite*>(Child("kid"));
  // The slot must be known to be filled before the next line reads its type.
  ASSERT_NE(kid->Children().GetSlot(0), nullptr);
  EXPECT_EQ(kid->Children().GetSlot(0)->GetType(), kDisplayShape);
}

TEST_F(VexilTimeline, GotoOutsideTheFramesGoesToFrameOneAndTheCurrentFrameRunsNothing) {
  player->Advance();
  // The movie has five frames, so 0, 6, 1000 and -3 lie outside and mean frame one, the same as 1.
  // The root already stands there, so no action block is queued and n stays at 1 through all five
  // rounds.
  for (int32_t n : {0, 1, 6, 1000, -3}) {
    root->GotoFrame(n);
    RunQueue();
    EXPECT_EQ(root->GetCurrentFrame(), 0) << n;
    EXPECT_EQ(Counter("n"), 1) << n;
  }
  root->GotoFrame(3);
  RunQueue();
  EXPECT_EQ(Counter("m"), 1);
  // This time the root stands on frame 3, so the out-of-range 0 is a real move back to frame one.
  // Its actions run again and n goes from 1 to 2.
  root->GotoFrame(0);
  RunQueue();
  EXPECT_EQ(root->GetCurrentFrame(), 0);
  EXPECT_EQ(Counter("n"), 2);
}

TEST_F(VexilTimeline, LoopingRerunsFrameOneThroughARebuild) {
  player->Advance();
  DisplayObject* kid = Child("kid");
  // Four more steps go from index 0 to 4, the last frame, without touching n. The fifth wraps to
  // index 0 and runs frame one's actions a second time.
  for (int i = 0; i < 4; ++i) player->Advance();
  EXPECT_EQ(root->GetCurrentFrame(), 4);
  EXPECT_EQ(Counter("n"), 1);
  player->Advance();
  EXPECT_EQ(root->GetCurrentFrame(), 0);
  EXPECT_EQ(Counter("n"), 2);
  // Same placement, same object.
  EXPECT_EQ(Child("kid"), kid);
}

TEST_F(VexilTimeline, BackwardJumpKeepsSamePlacementChildrenWithTheirScriptState) {
  player->Advance();
  DisplayObject* kid = Child("kid");
  // Moving the clip from script ends the timeline's hold on its position, so neither the forward
  // jump nor the rebuild on the way back may reset the 40.
  kid->SetX(40.0f);
  root->GotoFrame(3);
  // The modify record of frame 2 leaves a script-moved clip alone.
  EXPECT_EQ(kid->GetX(), 40.0f);
  DisplayObject* text = Child("b");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetType(), kDisplayDynamicText);
  // Going back to frame one keeps the child whose placement matches one made by then and removes
  // "b", which was placed later. The object is the same one as before, with its script-set
  // position intact.
  root->GotoFrame(1);
  EXPECT_EQ(Child("kid"), kid);
  EXPECT_EQ(kid->GetX(), 40.0f);
  EXPECT_EQ(Child("b"), nullptr);
  EXPECT_TRUE(text->m_bRemoved);
}

// The counterpart of the script-moved case: nothing has touched the clip here, so the second step
// applies frame 2's record and puts it at (5, 6).
TEST_F(VexilTimeline, ModifyRecordMovesATimelineControlledClip) {
  player->Advance();
  player->Advance();
  EXPECT_EQ(Child("kid")->GetX(), 5.0f);
  EXPECT_EQ(Child("kid")->GetY(), 6.0f);
}

TEST_F(VexilTimeline, PrevFrameOnTheFirstFrameGoesToTheLastAndStops) {
  player->Advance();
  // Stepping back from index 0 wraps to index 4 and stops the clip. NextFrame wraps the other way,
  // from 4 to 0.
  root->PrevFrame();
  EXPECT_EQ(root->GetCurrentFrame(), 4);
  EXPECT_FALSE(root->IsPlaying());
  root->NextFrame();
  EXPECT_EQ(root->GetCurrentFrame(), 0);
}

TEST_F(VexilTimeline, LabelsAndRemoveRecords) {
  player->Advance();
  ASSERT_EQ(root->GetLabelCount(), 1u);
  // The argument is a label index and the answer a frame counted from 1, so 3 here matches index 2
  // after GotoLabel. An index past the last label gives -1.
  EXPECT_EQ(root->GetLabelFrame(0), 3);
  EXPECT_EQ(root->GetLabelFrame(1), -1);
  EXPECT_TRUE(root->GotoLabel(sys->InternName("lbl")));
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  // An unknown label reports false, and "b", on show at the labelled frame, is still there
  // afterwards. Frame 4 then takes it away.
  EXPECT_FALSE(root->GotoLabel(sys->InternName("nope")));
  EXPECT_NE(Child("b"), nullptr);
  root->GotoFrame(4);
  EXPECT_EQ(Child("b"), nullptr);
}

TEST_F(VexilTimeline, UndefinedIdsAndDepthsPastTheSlotsPlaceNothing) {
  player->Advance();
  root->GotoFrame(4);
  // The object count is taken on frame 4, so that the comparison covers frame 5's records alone.
  // An equal count shows that a refused placement leaves no object behind, which the empty slot
  // alone would not prove.
  const uint32_t nBefore = player->m_pState->nObjects;
  root->GotoFrame(5);
  EXPECT_EQ(root->Children().GetSlot(3), nullptr);
  EXPECT_EQ(player->m_pState->nObjects, nBefore);
}

TEST_F(VexilTimeline, OnPressMakesASpriteAPermanentMouseTarget) {
  Sprite* c = root->CreateEmptyMovieClip(sys->InternName("c"), 3);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->m_bActsAsButton);
  Value fn;
  fn.SetNative(FrameNative<Nothing>);
  c->SetEventHandler(fn, kNameOnPress);
  EXPECT_TRUE(c->m_bActsAsButton);
  // An integer is not callable, so setting it clears the handler. The two mouse flags stay on all
  // the same: once a sprite has had an onPress it remains a mouse target.
  Value none;
  none.SetInteger(3);
  c->SetEventHandler(none, kNameOnPress);
  EXPECT_EQ(c->GetEventHandler(kNameOnPress), nullptr);
  EXPECT_TRUE(c->m_bActsAsButton);
  EXPECT_TRUE(c->m_bHasMouseHandlers);
}

TEST_F(VexilTimeline, ASpriteThatPlacesItselfNestsOnlyToTheFixedDepth) {
  Sprite* s = root->AttachMovie(sys->InternName("self"), sys->InternName("s"), 0);
  ASSERT_NE(s, nullptr);
  // Counting begins at 1 for s itself and follows slot 0 down to the first empty one. The cast in
  // the loop relies on each child in this chain being a sprite, since the symbol places itself.
  // With the root added, the total must be kMaxNesting.
  int nDepth = 1;
  for (DisplayObject* p = s; (p = static_cast<Sprite*>(p)->Children().GetSlot(0)) != nullptr;) ++nDepth;
  // The root is one level; the chain stops at the limit.
  EXPECT_EQ(nDepth + 1, kMaxNesting);
  // Stepping twice takes the player through the full-depth chain, not just its construction.
  player->Advance();
  player->Advance();
}

TEST_F(VexilTimeline, ClipCreationAttachAndDuplicate) {
  player->Advance();
  EXPECT_EQ(root->AttachMovie(sys->InternName("none"), sys->InternName("x"), 1), nullptr);
  Sprite* a = root->AttachMovie(sys->InternName("lnk"), sys->InternName("x"), 1);
  ASSERT_NE(a, nullptr);
  // A placement id of -1 marks a child that no timeline record placed. RemoveMovieClip goes by
  // this difference further down: it removes the duplicate but leaves "kid" alone.
  EXPECT_EQ(a->m_nPlacementId, -1);
  EXPECT_EQ(root->Children().FindAtDepth(1), a);
  EXPECT_NE(a->Children().GetSlot(0), nullptr);
  // The copy is a sibling of its source, sharing its definition, and goes into the source's
  // parent. The root has no parent, so duplicating it gives null.
  Sprite* d = a->DuplicateMovieClip(sys->InternName("y"), 2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_pParent, root);
  EXPECT_EQ(d->m_pDefinition, a->m_pDefinition);
  EXPECT_EQ(root->DuplicateMovieClip(sys->InternName("z"), 3), nullptr);
  // removeMovieClip takes script children only.
  DisplayObject* kid = Child("kid");
  RemoveMovieClip(kid);
  EXPECT_FALSE(kid->m_bRemoved);
  RemoveMovieClip(d);
  EXPECT_TRUE(d->m_bRemoved);
  EXPECT_EQ(root->Children().FindAtDepth(2), nullptr);
  EXPECT_EQ(Child("y"), nullptr);
  // RemoveChild, unlike RemoveMovieClip, also takes a child that the timeline placed.
  RemoveChild(root, kid);
  EXPECT_TRUE(kid->m_bRemoved);
  // The counter is returned before it is advanced, so the first two calls give 0 and 1.
  EXPECT_EQ(root->TakeCounter(), 0);
  EXPECT_EQ(root->TakeCounter(), 1);
}

TEST_F(VexilTimeline, TargetPaths) {
  player->Advance();
  DisplayObject* kid = Child("kid");
  DisplayObject* a = Child("a");
  // ResolvePath takes a pointer and a length, so the length has to be worked out for these
  // literals.
  auto resolve = [](DisplayObject* from, const char* p) { return ResolvePath(from, p, std::strlen(p)); };
  EXPECT_EQ(resolve(root, ""), root);
  // The root has no parent, so a path that climbs above it gives null, whatever follows the "..".
  EXPECT_EQ(resolve(root, ".."), nullptr);
  EXPECT_EQ(resolve(root, "../kid"), nullptr);
  EXPECT_EQ(resolve(kid, ".."), root);
  EXPECT_EQ(resolve(kid, "../a"), a);
  // ".." means the parent just as a whole segment; "..x" is not read as a step up followed by a
  // name.
  EXPECT_EQ(resolve(kid, "..x"), nullptr);
  // A leading slash starts from the root, so the path finds kid even when asked from kid itself.
  EXPECT_EQ(resolve(kid, "/kid"), kid);
  EXPECT_EQ(resolve(root, "kid"), kid);
  EXPECT_EQ(resolve(root, "never.interned.name"), nullptr);
  // "a" is a button: "a.b" is looked up whole.
  EXPECT_EQ(resolve(root, "a.b"), nullptr);
  // Once a child is really named "a.b", the same text finds it. In "kid.in" the dot separates two
  // steps instead, because kid is a sprite that can hold children.
  Sprite* ab = root->CreateEmptyMovieClip(sys->InternName("a.b"), 4);
  EXPECT_EQ(resolve(root, "a.b"), ab);
  Sprite* inner = static_cast<Sprite*>(kid)->CreateEmptyMovieClip(sys->InternName("in"), 0);
  EXPECT_EQ(resolve(root, "kid.in"), inner);
  EXPECT_EQ(resolve(root, "/kid/in"), inner);
}

TEST_F(VexilTimeline, SwapDepthsToAFreeDepthLosesThePlacement) {
  player->Advance();
  DisplayObject* kid = Child("kid");
  // Depth 5 is free, so kid simply moves there. It gives up its placement id and leaves its
  // timeline slot empty.
  SwapDepths(kid, 5);
  EXPECT_EQ(kid->m_nDepth, 5);
  EXPECT_EQ(kid->m_nPlacementId, -1);
  EXPECT_EQ(root->Children().FindAtDepth(5), kid);
  EXPECT_EQ(root->Children().GetSlot(0), nullptr);
  // Returning to frame one finds no child with the old placement, so the record makes a new clip
  // in slot 0. The moved kid now counts as a script child and survives the rebuild.
  root->GotoFrame(3);
  root->GotoFrame(1);
  DisplayObject* again = root->Children().GetSlot(0);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, kid);
  EXPECT_FALSE(kid->m_bRemoved);
  // Exchanging with an occupied depth swaps depth and placement and ends timeline control.
  SwapDepths(again, 5);
  EXPECT_EQ(again->m_nDepth, 5);
  // The exchange hands kid what the newer clip got from the timeline, depth -16383 and placement
  // 1. Although kid has a placement again, the timeline no longer controls it.
  EXPECT_EQ(kid->m_nDepth, -16383);
  EXPECT_EQ(kid->m_nPlacementId, 1);
  EXPECT_FALSE(kid->m_bTimelineControlled);
}

TEST_F(VexilTimeline, HitTestNeedsStrictOverlap) {
  Sprite* a = root->CreateEmptyMovieClip(sys->InternName("p"), 1);
  Sprite* b = root->CreateEmptyMovieClip(sys->InternName("q"), 2);
  // The bounds are written directly as left, top, right, bottom. The two boxes meet at x = 10
  // without overlapping, so there is no hit; moving b's left edge to 9.5 gives an overlap of half
  // a unit and a hit.
  const float ab[4] = {0, 0, 10, 10};
  std::memcpy(a->m_afBounds, ab, sizeof(ab));
  const float bb[4] = {10, 0, 20, 10};
  std::memcpy(b->m_afBounds, bb, sizeof(bb));
  EXPECT_FALSE(HitTestObject(a, b));
  b->m_afBounds[0] = 9.5f;
  EXPECT_TRUE(HitTestObject(a, b));
  // Without bounds tracking the test answers false even though the stored boxes still overlap.
  player->SetBoundsTracking(false);
  EXPECT_FALSE(HitTestObject(a, b));
}

// The listener's load notices, as texts.
std::vector<std::string> g_notices;
// Arguments 1 and 2 are the bytes loaded and the total. A call with fewer than three arguments is
// recorded as -1 for both, so it shows up as a wrong text instead of reading past the array.
void OnProgress(InterpreterContext*, const Value&, const Value* a, int n, Value& r) {
  g_notices.push_back("progress " + std::to_string(n > 2 ? ToInteger(a[1]) : -1) + " " +
                      std::to_string(n > 2 ? ToInteger(a[2]) : -1));
  r.SetUndefined();
}
void OnComplete(InterpreterContext*, const Value&, const Value*, int, Value& r) {
  g_notices.push_back("complete");
  r.SetUndefined();
}
void OnError(InterpreterContext*, const Value&, const Value*, int, Value& r) {
  g_notices.push_back("error");
  r.SetUndefined();
}

// Adds listeners that write their notices to g_notices. The natives are plain functions without
// state of their own, so the list is global and must be emptied before each test.
class VexilLoadMovie : public TimelineTest {
protected:
  Object* NewListener() {
    Object* o = NewObject(Context());
    Value self;
    self.AdoptObject(o->Type(), o);
    // self takes over the reference that NewObject returned and drops it when it goes out of
    // scope. This extra one keeps the object alive for the caller, who has to Release it.
    Retain(o);
    Value fn;
    fn.SetNative(FrameNative<OnProgress>);
    SetMemberOfValue(Context(), self, sys->InternName("onLoadProgress"), fn);
    fn.SetNative(FrameNative<OnComplete>);
    SetMemberOfValue(Context(), self, sys->InternName("onLoadComplete"), fn);
    fn.SetNative(FrameNative<OnError>);
    SetMemberOfValue(Context(), self, sys->InternName("onLoadError"), fn);
    return o;
  }
  void SetUp() override {
    TimelineTest::SetUp();
    g_notices.clear();
  }
};

TEST_F(VexilLoadMovie, UnloadResetsTheClipAndClearsItsScriptMembers) {
  player->Advance();
  Sprite* kid = static_cast<Sprite*>(Child("kid"));
  Value w = GetScriptObject(Context(), kid);
  Value v;
  v.SetInteger(4);
  SetMemberOfValue(Context(), w, sys->InternName("zz"), v);
  // Hiding and emptying the clip happen at once. The members are looked at after the next step,
  // through the wrapper value taken before the unload, so the same wrapper must have lost "zz".
  kid->UnloadMovie();
  EXPECT_FALSE(kid->m_bVisible);
  EXPECT_EQ(kid->Children().GetSlot(0), nullptr);
  player->Advance();
  EXPECT_EQ(GetMemberOfValue(Context(), w, sys->InternName("zz")).Code(), kTypeUndefined);
  EXPECT_EQ(kid->GetFrameCount(), 0);
  EXPECT_EQ(kid->GetCurrentFrame(), -1);
  EXPECT_FALSE(kid->IsPlaying());
}

TEST_F(VexilLoadMovie, RootRefusesAndARefusedLoadLeavesTheClipEmpty) {
  Object* l = NewListener();
  // The root refuses a load outright, even while the owner would accept it.
  EXPECT_FALSE(root->LoadMovie(sys->InternName("x.vxb"), l));
  Sprite* c = root->CreateEmptyMovieClip(sys->InternName("c"), 1);
  owner.bAccept = false;
  EXPECT_FALSE(c->LoadMovie(sys->InternName("x.vxb"), l));
  // After the owner's refusal the pending event stays on the clip, but it has let go of the
  // listener.
  ASSERT_NE(c->GetPendingLoad(), nullptr);
  EXPECT_EQ(c->GetPendingLoad()->m_pListener, nullptr);
  Release(l);
}

TEST_F(VexilLoadMovie, ASecondLoadCancelsTheFirstAndATotalOfZeroNeverCompletes) {
  player->Advance();
  Sprite* c = root->CreateEmptyMovieClip(sys->InternName("c"), 1);
  Object* l1 = NewListener();
  Object* l2 = NewListener();
  ASSERT_TRUE(c->LoadMovie(sys->InternName("one"), l1));
  ASSERT_TRUE(c->LoadMovie(sys->InternName("two"), l2));
  ASSERT_EQ(owner.requests.size(), 2u);
  ASSERT_EQ(owner.cancels.size(), 1u);
  // The cancelled event is compared by address and not read through.
  EXPECT_EQ(owner.cancels[0], owner.requests[0]);
  EXPECT_EQ(owner.urls[1], "two");
  LoadEvent* pLoad = owner.requests[1];
  EXPECT_EQ(pLoad->GetPlayer(), player);
  // With a total of 0 the load is not complete, though 10 and then 20 bytes exceed it. Progress is
  // reported each time, and "complete" comes after 30 of 30.
  pLoad->SetProgress(movie, 10, 0);
  player->Advance();
  pLoad->SetProgress(movie, 20, 0);
  player->Advance();
  EXPECT_EQ((std::vector<std::string>{"progress 10 0", "progress 20 0"}), g_notices);
  EXPECT_EQ(c->GetBytesLoaded(), 20);
  EXPECT_EQ(c->GetBytesTotal(), 0);
  // Delivered in full, the movie is installed and plays its root timeline in the clip.
  pLoad->SetProgress(movie, 30, 30);
  player->Advance();
  EXPECT_EQ(g_notices.back(), "complete");
  EXPECT_EQ(c->GetPendingLoad(), nullptr);
  EXPECT_EQ(c->m_pMovie, movie->GetMovieData());
  EXPECT_EQ(c->GetFrameCount(), 5);
  EXPECT_TRUE(c->m_bVisible);
  // The previous step installed the movie and reported completion; this one lets its first frame
  // place "kid".
  player->Advance();
  EXPECT_NE(c->Children().FindByName(sys->InternName("kid")), nullptr);
  // A failure reports the error.
  Sprite* d = root->CreateEmptyMovieClip(sys->InternName("d"), 2);
  ASSERT_TRUE(d->LoadMovie(sys->InternName("three"), l1));
  // Progress may come before any movie exists, hence the null. The failure must still be the last
  // notice.
  owner.requests.back()->SetProgress(nullptr, 5, 100);
  owner.requests.back()->Fail();
  player->Advance();
  EXPECT_EQ(g_notices.back(), "error");
  Release(l1);
  Release(l2);
}

}  // namespace

namespace {

using VexilClipEvents = vexil_test::TimelineTest;

// Counters of a clip, started at 0.
void ZeroCounters(vexil::System* sys, vexil::DisplayObject* o) {
  vexil::Value w = vexil::GetScriptObject(sys->m_pInterpreter, o);
  for (const char* p : {"n", "p", "q"}) {
    vexil::Value zero;
    zero.SetInteger(0);
    vexil::SetMemberOfValue(sys->m_pInterpreter, w, sys->InternName(p), zero);
  }
}
// Unlike the fixture's Counter, this gives no -1 for a member that was never set, so ZeroCounters
// has to run on the clip first.
int CounterOf(vexil::System* sys, vexil::DisplayObject* o, const char* pName) {
  vexil::Value w = vexil::GetScriptObject(sys->m_pInterpreter, o);
  return vexil::ToInteger(vexil::GetMemberOfValue(sys->m_pInterpreter, w, sys->InternName(pName)));
}

TEST_F(VexilClipEvents, ClipActionsRunForTheirEventsAndKeys) {
  vexil::Sprite* host = root->AttachMovie(sys->InternName("host"), sys->InternName("h"), 0);
  ASSERT_NE(host, nullptr);
  auto* ev = static_cast<vexil::Sprite*>(host->Children().FindByName(sys->InternName("ev")));
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_nClipActions, 3u);
  EXPECT_TRUE(ev->m_bHasMouseHandlers);
  EXPECT_TRUE(ev->m_bActsAsButton);  // a press action, event number above 8
  // Attaching has queued the load action but not run it. The counters must be zeroed before
  // RunQueue, or the action would have no number to add to.
  ZeroCounters(sys, ev);
  RunQueue();
  EXPECT_EQ(CounterOf(sys, ev, "n"), 1);  // the load event ran
  ev->OnPress();
  RunQueue();
  EXPECT_EQ(CounterOf(sys, ev, "p"), 1);
  // No key is held yet, so the key action does not match and the call reports false. With 13 held
  // it matches, reports true and queues its block.
  EXPECT_FALSE(ev->OnKeyPress());
  keys.nDown = 13;
  EXPECT_TRUE(ev->OnKeyPress());
  RunQueue();
  EXPECT_EQ(CounterOf(sys, ev, "q"), 1);
  // A disabled clip takes neither keys nor presses, so p keeps the 1 from the first press.
  ev->m_bEnabled = false;
  EXPECT_FALSE(ev->OnKeyPress());
  ev->OnPress();
  RunQueue();
  EXPECT_EQ(CounterOf(sys, ev, "p"), 1);
}

TEST_F(VexilClipEvents, AButtonShowingItselfNestsOnlyToTheFixedDepth) {
  vexil::DisplayObject* b = vexil::CreateCharacter(player, player->GetMovieData(), root, 11, -1, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(root->Children().InsertAtDepth(b, 0));
  int nDepth = 1;
  // The same count as for the self-placing sprite, but down through buttons: b is 1, each filled
  // slot 0 adds one, and the root makes up the rest.
  for (vexil::DisplayObject* p = b; (p = static_cast<vexil::Button*>(p)->Children().GetSlot(0)) != nullptr;) ++nDepth;
  EXPECT_EQ(nDepth + 1, vexil::kMaxNesting);
  root->UpdateTransform();
  root->Render(&renderer);
}

TEST_F(VexilClipEvents, DuplicateAndRemoveActions) {
  player->Advance();
  // duplicateMovieClip("kid", "lnk", 3); removeMovieClip("lnk") as action bytes.
  const std::vector<uint8_t> dup = {0x96, 0x03, 0x00, 0x00, 0x03, 0x00, 0x96, 0x03, 0x00, 0x00, 0x04, 0x00,
                                    0x96, 0x05, 0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0x24};
  // Running actions directly bypasses the player's step, so the player must be made current by
  // hand. The previous one is put back afterwards, here and for the second block.
  vexil::Player* pPrevious = Context()->MakeCurrent(player);
  vexil::RunFrameActions(Context(), player->GetMovieData(), dup.data(), uint32_t(dup.size()), root);
  Context()->MakeCurrent(pPrevious);
  vexil::DisplayObject* copy = root->Children().FindAtDepth(3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetInstanceName(), sys->InternName("lnk"));
  EXPECT_EQ(copy->m_nCharacterId, 3);
  const std::vector<uint8_t> rm = {0x96, 0x03, 0x00, 0x00, 0x04, 0x00, 0x25};
  pPrevious = Context()->MakeCurrent(player);
  vexil::RunFrameActions(Context(), player->GetMovieData(), rm.data(), uint32_t(rm.size()), root);
  Context()->MakeCurrent(pPrevious);
  EXPECT_TRUE(copy->m_bRemoved);
}

}  // namespace

namespace {

TEST_F(VexilClipEvents, LongPathsEndAtTheStepLimit) {
  player->Advance();
  std::string path;
  for (int i = 0; i < 300; ++i) path += "kid/../";
  // Each "kid/../" ends where it began, so without a limit these 600 steps would give the root.
  // Null shows that the lookup gave up, while the 21 steps of the short path still reach kid.
  EXPECT_EQ(vexil::ResolvePath(root, path.data(), path.size()), nullptr);
  std::string shortPath;
  for (int i = 0; i < 10; ++i) shortPath += "kid/../";
  shortPath += "kid";
  EXPECT_EQ(vexil::ResolvePath(root, shortPath.data(), shortPath.size()), Child("kid"));
  // A long dotted text is tried only at separators as far as the longest child name.
  std::string dotted;
  while (dotted.size() < (1u << 16)) dotted += "ab.";
  EXPECT_EQ(vexil::ResolvePath(root, dotted.data(), dotted.size()), nullptr);
}

}  // namespace

namespace {

TEST_F(VexilClipEvents, FrameCommandsStopAtTheStepBudget) {
  player->Advance();
  // The jump needs the commands of frames 2 and 3, but one step is allowed. The frame number still
  // arrives at index 2, with the later placement left out.
  player->m_pState->nCommandBudget = 1;
  root->GotoFrame(3);
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  EXPECT_EQ(Child("b"), nullptr);  // frame 3's placement was past the budget
  EXPECT_EQ(Child("kid")->GetX(), 5.0f);  // frame 2's modify record was within it
  // Back on frame one, two steps go through frames 2 and 3 with a renewed budget, so "b" appears
  // this time.
  root->GotoFrame(1);
  player->Advance();  // a new step, a new budget
  player->Advance();
  EXPECT_NE(Child("b"), nullptr);
}

}  // namespace
