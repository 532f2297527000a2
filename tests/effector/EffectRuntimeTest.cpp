// The effect runtime over the library's own objects: generators of a small test kind in the
// generator heap, instances and nodes of the worker, the construction jobs and the batch tasks.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "core/JobManager.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectJobs.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/EffectRandom.h"
#include "effector/EffectTasks.h"
#include "effector/TestGeneratorKind.h"
#include "effector/Worker.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "render/CameraSet.h"

namespace {

using namespace effecttest;
using Effector::CGenerator;
using Effector::CObserver;

constexpr int32_t kTestKind = 3;       // a kind without continuous rule
constexpr int32_t kFollowingKind = 16;  // continuous: the node keeps following its owner
// Several expected counts rest on this step: six frames make about 0.1 s, four about 0.067 s, so
// changing it changes the emission and stop results below.
constexpr float kEffectRuntimeFrame = 1.0f / 60.0f;

// An owner the node hooks read.
struct FakeOwner {
  int32_t nKind = 7;
  // w stays 1 because the pose hook copies this vector whole into the translation row of a matrix.
  zylib::Vector4 position{0, 0, 0, 1};
  uint32_t uReuse = 1;
};
// Stands in for an attachment point. A node gets its address as an untyped pointer, and the
// attachment hook copies `a` out of it.
struct FakePoint {
  Effector::SNodeAttachment a;
};

// The lambdas capture nothing, so they can serve as plain function pointers. They cast the untyped
// pointer without a check: while these hooks are set, an owner given to a node has to be a
// FakeOwner and an attachment point a FakePoint.
Effector::SNodeHooks FakeHooks() {
  Effector::SNodeHooks h;
  h.pfnOwnerKind = [](const void* p) { return static_cast<const FakeOwner*>(p)->nKind; };
  h.pfnOwnerPosition = [](const void* p) { return static_cast<const FakeOwner*>(p)->position; };
  // The pose has no rotation, only the owner's position in row 3. An attachment offset of 5 on x
  // therefore adds straight to the owner's x.
  h.pfnOwnerPose = [](const void* p, bool, zylib::Matrix44* m) {
    m->SetIdentity();
    m->row[3] = static_cast<const FakeOwner*>(p)->position;
  };
  h.pfnReuseNumber = [](const void* p) { return static_cast<const FakeOwner*>(p)->uReuse; };
  h.pfnReadAttachment = [](const void* p, Effector::SNodeAttachment* out) {
    *out = static_cast<const FakePoint*>(p)->a;
    return true;
  };
  return h;
}

// Builds small effect files in m_block, loads them and drives the worker of a library that lives
// as long as the test. Tests call Load, may then patch bytes through Def, and call Commit before
// starting anything.
class EffectRuntime : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can use the worker
    // without checking for it.
    ASSERT_TRUE(m_library.IsOwn());
    Effector::CBFX::Get().Reset();
    // Restarts the random sequence, so seeds and group choices do not depend on which tests ran
    // before.
    Effector::EffectRandom::Get().Init();
    Effector::SetNodeHooks(FakeHooks());
    // The camera set is a process-wide object, so it is copied before being changed. With the
    // identity view an owner at z -100 lies at depth 100, and without frustum planes only the
    // depth limit can hide it.
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    m_savedCamera = set;
    set.m_aCameras[0].mtxView.SetIdentity();
    ClearFrustums(set);
  }
  void TearDown() override {
    // The loaded file is dropped while m_block still exists, since its entries are used in place
    // inside that block.
    Effector::CBFX::Get().Reset();
    Effector::SetNodeHooks({});
    COrv7CameraSet::GetInstance() = m_savedCamera;
  }

  // One entry per element of `entries`; definition i of kind kinds[i].
  void Load(const std::vector<BfxEntry>& entries, const std::vector<uint8_t>& kinds, const std::vector<BfxLink>& links) {
    // An entry's second to fourth numbers are its first link, its link count and the generator
    // blocks it asks for: {2, 1, 2, 2} uses links 1 and 2 and two blocks. A link starts with
    // delay, definition index and choice group, where group 0 means ungrouped.
    m_block = BuildBfx(entries, kinds, links);
    m_nEntries = entries.size();
    for (size_t i = 0; i < kinds.size(); ++i) Def(i)[4] = 0;  // layer byte 0: render layer 1
  }
  // A failed assertion leaves only this helper, not the calling test, which goes on and fails at
  // its next use of the file.
  void Commit() { ASSERT_TRUE(Effector::CBFX::Get().Load(m_block.data(), m_block.size(), 0)); }
  // Definitions lie behind the entries, so the address depends on the entry count that Load
  // stored. The pointer is good until the next Load replaces the block.
  uint8_t* Def(size_t i) { return m_block.data() + BfxDefinitionAt(m_nEntries, i); }
  // Gives the same address as Def, for reading after Commit. The effect code works on these very
  // bytes, so a seed written back shows up here and a generator's m_pEntry can be compared with
  // it.
  const uint8_t* LoadedDef(size_t i) { return m_block.data() + BfxDefinitionAt(m_nEntries, i); }

  // The handle is 100 plus the entry, so two requests for one entry share a handle unless the test
  // changes it.
  Effector::EffectRequest Request(int32_t nEntry, const void* pObject = nullptr) {
    Effector::EffectRequest r;
    r.pDefinition = Effector::CBFX::Get().GetEntry(nEntry);
    r.pObject = pObject;
    r.nHandle = 100 + nEntry;
    return r;
  }
  Effector::CWorker& W() { return m_library.Worker(); }
  // Returns the first generator of the instance's list; others follow through m_pNext. The cast is
  // unchecked and relies on the started kinds making TestGenerators.
  TestGenerator* Gen(int32_t nInstance) {
    return static_cast<TestGenerator*>(W().GetObserver(nInstance).GetGenerators());
  }

  // Declared first so that it is built before the other members and destroyed after them: the
  // generator kinds and the block come and go while the library exists.
  ScopedEffectLibrary m_library;
  ScopedGeneratorKind m_kind{kTestKind};
  ScopedGeneratorKind m_following{kFollowingKind};
  ScopedGeneratorKind m_missile{1};
  std::vector<uint8_t> m_block;
  size_t m_nEntries = 0;
  COrv7CameraSet m_savedCamera;
};

// --- generator life cycle ---

TEST_F(EffectRuntime, ANegativeDelayPreRollsEveryEmissionOfTheFirstUpdate) {
  // A duration of 10 s is far beyond the 0.5 s pre-roll, so the generator is still emitting when
  // the update ends and the count depends on the interval alone.
  g_testKind.nMode = 1;
  g_testKind.fInterval = 0.1f;
  g_testKind.fDuration = 10.0f;
  Load({{1, 0, 1, 1, 0, 0}}, {kTestKind}, {{-0.5f, 0, 0, 0}});
  Commit();
  ASSERT_TRUE(W().StartEffect(Request(0)));
  // The negative delay is not waited for: the generator is running at once, and 0.5 s is stored to
  // be added to its first update.
  TestGenerator* g = Gen(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_eState, CGenerator::kRunning);
  EXPECT_FLOAT_EQ(g->m_fPendingAdvance, 0.5f);
  W().Update(kEffectRuntimeFrame);
  // 0.5 + 1/60 s covers the emissions at 0, 0.1, ..., 0.5, each with its own age.
  ASSERT_EQ(g->nEmits, 6);
  // Emission i was due at 0.1 * i, so its age is what remains of the 0.5167 s: 0.5167 for the
  // first, 0.0167 for the sixth. A seventh would be due at 0.6, after the update's end.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g->ages[i], 0.5f + kEffectRuntimeFrame - 0.1f * static_cast<float>(i), 1e-5f) << i;
}

TEST_F(EffectRuntime, EmissionSchedulesByMode) {
  struct Case {
    int32_t nMode;
    float fInterval, fDuration;
    int32_t nFrames, nEmits, nContinues;
    CGenerator::EState eState;
  };
  // Four frames (0.067 s) pass the 0.05 s duration and two (0.033 s) do not; three would land on
  // the limit itself, where rounding decides. In the last row the continue count is 6, one for
  // each frame, while the mode 1 rows expect none.
  const Case cases[] = {
      {0, 0.0f, 0.0f, 1, 1, 0, CGenerator::kStopping},          // one burst, then stopping
      {1, 0.00005f, 0.05f, 4, 0, 0, CGenerator::kStopping},     // no emission below 0.0001, stops after 0.05 s
      {1, 0.00005f, 0.05f, 2, 0, 0, CGenerator::kRunning},
      {1, 0.05f, 1.0f, 6, 2, 0, CGenerator::kRunning},          // 0.1 s: emissions at 0 and 0.05
      {2, 0.00005f, 0.0f, 5, 0, 0, CGenerator::kRunning},       // neither emits nor continues
      {2, 0.05f, 0.0f, 6, 2, 6, CGenerator::kRunning},          // never stops by itself
  };
  for (const Case& c : cases) {
    // g_testKind is shared by the test generators, so each case writes all three values instead of
    // inheriting those of the case before.
    g_testKind.nMode = c.nMode;
    g_testKind.fInterval = c.fInterval;
    g_testKind.fDuration = c.fDuration;
    Effector::SGeneratorRequest q;
    std::vector<uint8_t> def(352, 0);
    def[0] = kTestKind;
    // A nonzero byte 3 says the definition brings its own seed, the 16-bit value at offset 8, here
    // 0. No random seed is drawn for these generators.
    def[3] = 1;
    q.pDefinition = def.data();
    // The generator lives on the stack, outside the worker and its heap, so nothing but the loop
    // below advances it.
    TestGenerator g(q);
    for (int i = 0; i < c.nFrames; ++i) g.Update(kEffectRuntimeFrame);
    EXPECT_EQ(g.nEmits, c.nEmits) << c.nMode << " " << c.fInterval;
    EXPECT_EQ(g.nContinues, c.nContinues) << c.nMode << " " << c.fInterval;
    EXPECT_EQ(g.m_eState, c.eState) << c.nMode << " " << c.fInterval;
  }
}

TEST_F(EffectRuntime, StopInStoppingChangesNothingAndStopAndDetachFreezesOnce) {
  Effector::SGeneratorRequest q;
  std::vector<uint8_t> def(352, 0);
  def[0] = kTestKind;
  // The node is declared before the generator that points at it and so outlives it.
  Effector::CNode node;
  FakeOwner owner;
  owner.position = {4, 5, 6, 1};
  node.Setup(nullptr, &owner, false, nullptr, nullptr, nullptr, 0, 0);
  q.pDefinition = def.data();
  q.pNode = &node;
  q.fDelay = 0.25f;
  TestGenerator g(q);
  EXPECT_EQ(g.m_eState, CGenerator::kDelayed);
  // Stopping a generator that is still waiting out its delay takes it straight to kStopping
  // without a burst, and freezes its position at the node's current point, x = 4.
  g.Stop(0.0f);
  EXPECT_EQ(g.m_eState, CGenerator::kStopping);
  EXPECT_EQ(g.m_bDetached, 1);
  EXPECT_FLOAT_EQ(g.GetPosition().x, 4.0f);
  owner.position = {7, 8, 9, 1};
  // The refresh reads the moved owner and the transform then builds the pose from it. Without both
  // steps the node would still be at x = 4 and the last check would prove nothing.
  node.RefreshOwner();
  node.UpdateTransform(0.0f);
  g.Stop(0.0f);
  // Both calls find the generator already stopping, so neither may take the node's new x of 7.
  g.StopAndDetach(0.0f);
  EXPECT_EQ(g.m_eState, CGenerator::kStopping);
  EXPECT_FLOAT_EQ(g.GetPosition().x, 4.0f);
}

TEST_F(EffectRuntime, PassMasksByKindAndLayerByte) {
  struct Case {
    uint8_t kind;
    int8_t layer;
    uint32_t at, value;
    uint32_t mask;
  };
  // For kind 3 the layer byte picks the bits: 0 gives 0x2, 1 gives 0x4, 2 gives both (0x6), and 3
  // or -1 give none. Kind 15 goes by the word at 140 instead, so layer byte 3 with word 3 still
  // gives 0x6. Kind 20 gives 0x8 even with layer byte 5, and kind 22 chooses between 0x100 and
  // 0x80 by the word at 72.
  const Case cases[] = {
      {3, 0, 0, 0, 0x2},   {3, 1, 0, 0, 0x4},    {3, 2, 0, 0, 0x6},   {3, 3, 0, 0, 0},     {3, -1, 0, 0, 0},
      {15, 3, 140, 3, 0x6}, {15, 0, 140, 1, 0x2}, {20, 5, 0, 0, 0x8},  {21, 0, 0, 0, 0x10}, {25, 0, 0, 0, 0x10},
      {22, 0, 72, 0, 0x100}, {22, 0, 72, 1, 0x80}, {28, 0, 0, 0, 0x20},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> def(352, 0);
    def[0] = c.kind;
    def[4] = static_cast<uint8_t>(c.layer);
    // Offset 0 means the case has no extra word; writing there would overwrite the kind byte.
    if (c.at) Put32(&def, c.at, c.value);
    EXPECT_EQ(Effector::PassMaskOf(def.data()), c.mask) << int(c.kind) << " " << int(c.layer);
  }
}

// A layer byte of 3 or more: the generator lives and updates but nothing is queued for drawing.
TEST_F(EffectRuntime, AnEntryLayerByteOfThreeIsNeverQueued) {
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack();
  ASSERT_NE(pLayers, nullptr);
  // Only layer 2 is given room, since the second entry is the one expected to queue.
  pLayers->ReserveLayer(2, 64);
  Load({{1, 0, 1, 1, 0, 0}, {2, 1, 1, 1, 0, 0}}, {kTestKind, kTestKind}, {{0, 0, 0, 0}, {0, 1, 0, 0}});
  Def(0)[4] = 3;
  Def(1)[4] = 1;  // render layer 2
  Commit();
  FakeOwner owner;
  owner.position = {0, 0, -100, 1};
  ASSERT_TRUE(W().StartEffect(Request(0, &owner)));
  ASSERT_TRUE(W().StartEffect(Request(1, &owner)));
  // Adds up both records of every layer, so an item that landed in the wrong layer would be
  // counted too.
  auto queued = [&] {
    int32_t n = 0;
    for (uint32_t l = 0; l < VirtualGPU::kLayerCount; ++l)
      n += pLayers->GetLayerRecord(l, 0).nCount + pLayers->GetLayerRecord(l, 1).nCount;
    return n;
  };
  for (int frame = 0; frame < 2; ++frame) {
    pLayers->ResetFrame();
    W().Update(kEffectRuntimeFrame);
    W().BeginFrame();
    W().SortStep();
    W().NodeWaitStep();
    // Taken directly before the submit step, so the difference below counts only what that step
    // queued.
    const int32_t nBefore = queued();
    W().SubmitStep();
    // Equal, nonzero emission counts show that the undrawn generator is updated just like the
    // drawn one.
    EXPECT_EQ(Gen(0)->nEmits, Gen(1)->nEmits);
    EXPECT_GT(Gen(0)->nEmits, 0);
    EXPECT_EQ(Gen(0)->m_uPassMask, 0u);
    EXPECT_EQ(queued() - nBefore, 1) << frame;  // the layer-2 generator only
  }
  pLayers->ResetFrame();
}

TEST_F(EffectRuntime, AnEntryWithoutASeedWritesEachNewSeedBack) {
  // Both links of the first entry point to definition 0, so two generators share one seed field.
  // The second entry uses link 2 alone, which points to definition 1.
  Load({{1, 0, 2, 2, 0, 0}, {2, 2, 1, 1, 0, 0}}, {kTestKind, kTestKind}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}});
  Def(1)[3] = 1;
  // The seed is a signed 16-bit value: the bytes of -1234 must come back as -1234.0, not as a
  // large positive number.
  Put16(&m_block, BfxDefinitionAt(m_nEntries, 1) + 8, static_cast<uint16_t>(-1234));
  Commit();
  ASSERT_TRUE(W().StartEffect(Request(0)));
  const TestGenerator* a = Gen(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->m_pNext, nullptr);
  const auto* b = static_cast<const TestGenerator*>(a->m_pNext);
  EXPECT_EQ(a->m_bFixedSeed, 0);
  EXPECT_GE(a->m_fSeed, 0.0f);
  // The upper bound matters for the write-back: a value below 10000 fits a signed 16-bit field,
  // which keeps the whole part and drops the fraction.
  EXPECT_LT(a->m_fSeed, 10000.0f);
  // The links were built from the last down, each drawing its own seed: the second one built is
  // the one left in the entry.
  EXPECT_EQ(Effector::ReadI16(LoadedDef(0) + 8), static_cast<int16_t>(b->m_fSeed));
  EXPECT_NE(a->m_fSeed, b->m_fSeed);
  ASSERT_TRUE(W().StartEffect(Request(1)));
  EXPECT_EQ(Gen(1)->m_bFixedSeed, 1);
  EXPECT_FLOAT_EQ(Gen(1)->m_fSeed, -1234.0f);
}

// --- nodes ---

TEST_F(EffectRuntime, APointListAttachmentIgnoresItsOffset) {
  FakeOwner owner;
  owner.position = {10, 20, 30, 1};
  struct Case {
    int32_t nKind;
    float fExpectX;
  };
  // Kind 2 leaves the node at the owner's x of 10; kind 0 adds the offset, 10 + 5 = 15.
  for (const Case c : {Case{2, 10.0f}, Case{0, 15.0f}}) {
    FakePoint point;
    point.a.nKind = c.nKind;
    point.a.afOffset[0] = 5.0f;
    point.a.uPackedRotation = 0;  // omitted part w: the identity
    Effector::CNode node;
    node.Setup(nullptr, &owner, false, &point, nullptr, nullptr, 0, 0);
    node.RefreshOwner();
    node.UpdateTransform(0.0f);
    node.UpdateTransform(0.0f);  // a second update in the frame gives the same pose
    EXPECT_FLOAT_EQ(node.GetPosition().x, c.fExpectX) << c.nKind;
    EXPECT_FLOAT_EQ(node.GetPosition().y, 20.0f) << c.nKind;
  }
}

TEST_F(EffectRuntime, ACameraFixedNodeIsAtTheCameraOriginAndANodeWithoutOwnerStays) {
  FakeOwner owner;
  owner.position = {10, 20, 30, 1};
  Effector::CNode node;
  // The third argument fixes the node to the camera. The owner at (10, 20, 30) is passed all the
  // same, to show that its position is not used.
  node.Setup(nullptr, &owner, true, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(node.IsCameraFixed());
  const zylib::Vector4 p = node.GetPosition();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  EXPECT_EQ(p.w, 1.0f);
  Effector::CNode still;
  still.Setup(nullptr, nullptr, false, nullptr, nullptr, nullptr, 0, 0);
  // With no owner to follow, the 3 s step changes nothing: the position stays at the origin and
  // the pose stays the identity rather than zeros.
  still.UpdateTransform(3.0f);
  EXPECT_EQ(still.GetPosition().x, 0.0f);
  EXPECT_EQ(still.GetPose().row[0].x, 1.0f);
}

TEST_F(EffectRuntime, AWeaponOwnerReusedForAnotherObjectKillsItsInstance) {
  Load({{1, 0, 1, 1, 0, 0}}, {kFollowingKind}, {{0, 0, 0, 0}});
  Commit();
  FakeOwner weapon;
  // For this owner kind the reuse number tells whether the same address now holds a different
  // object. The node compares the owner's current number with the one it had at the start.
  weapon.nKind = 32;
  weapon.uReuse = 7;
  ASSERT_TRUE(W().StartEffect(Request(0, &weapon)));
  // The pointer is still read after the instance has ended: the node belongs to the worker's
  // storage and is not freed with the instance.
  Effector::CNode* pNode = W().GetObserver(0).GetNode();
  EXPECT_FALSE(pNode->OwnerReplaced());
  // With the number unchanged an update leaves the instance alone, so its end below comes from the
  // new number.
  W().Update(kEffectRuntimeFrame);
  EXPECT_EQ(W().GetInUseCount(), 1);
  weapon.uReuse = 8;
  EXPECT_TRUE(pNode->OwnerReplaced());
  W().Update(kEffectRuntimeFrame);
  EXPECT_EQ(W().GetInUseCount(), 0);
  EXPECT_FALSE(pNode->OwnerReplaced());  // detached
}

// --- construction ---

TEST_F(EffectRuntime, AChoiceGroupBuildsOneMemberPickedEvenly) {
  // Links 0..2 in group 2 (definitions 0..2), link 3 ungrouped (definition 3).
  Load({{1, 0, 4, 2, 0, 0}}, {kTestKind, kTestKind, kTestKind, kTestKind},
       {{0, 0, 2, 0}, {0, 1, 2, 0}, {0, 2, 2, 0}, {0, 3, 0, 0}});
  Commit();
  // The generators are made directly, without the worker, so this test has to release them and
  // give their blocks back itself. Two blocks are enough for four links because the group fills
  // only one.
  Effector::CGeneratorHeap& heap = *Effector::CLibrary::GetGeneratorHeap();
  const uint32_t nFree = heap.GetFreeBytes();
  int32_t anPicked[4] = {};
  constexpr int32_t kStarts = 3000;
  for (int32_t i = 0; i < kStarts; ++i) {
    Effector::EffectRequest r = Request(0);
    CGenerator* g = Effector::CreateEffectGenerators(heap, r);
    int32_t n = 0;
    while (g) {
      for (int32_t d = 0; d < 4; ++d)
        if (g->m_pEntry == LoadedDef(d)) ++anPicked[d];
      // The link is read before the release, because the block that holds it goes back to the heap
      // two lines later.
      CGenerator* next = g->m_pNext;
      g->Release();
      heap.FreeBlock(g);
      g = next;
      ++n;
    }
    // One generator for the group and one for the ungrouped link, at every start.
    ASSERT_EQ(n, 2);
  }
  EXPECT_EQ(heap.GetFreeBytes(), nFree);
  EXPECT_EQ(anPicked[3], kStarts);
  // The expectation is 1000 picks each, give or take 250. The spread of an even choice over 3000
  // starts is about 26, so only a real bias can fail this.
  for (int32_t d = 0; d < 3; ++d) EXPECT_NEAR(anPicked[d], kStarts / 3, kStarts / 12) << d;
}

TEST_F(EffectRuntime, UnusedAndFailedBlocksGoBackToTheHeap) {
  // Three blocks for one link; then a link whose kind has no generator.
  Load({{1, 0, 1, 3, 0, 0}, {2, 1, 2, 2, 0, 0}}, {kTestKind, 37}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}});
  Commit();
  Effector::CGeneratorHeap& heap = *Effector::CLibrary::GetGeneratorHeap();
  const uint32_t nFree = heap.GetFreeBytes();
  ASSERT_TRUE(W().StartEffect(Request(0)));
  EXPECT_EQ(W().GetObserver(0).GetGeneratorCount(), 1);
  // The entry asked for three blocks and used one; the other two are free again as soon as the
  // start returns.
  EXPECT_EQ(heap.GetFreeBytes(), nFree - Effector::CGeneratorHeap::kBlockSize);
  // Links 1 and 2 of this entry lead to kind 37, which makes no generator, and to the test kind.
  // The start still succeeds with the one generator it got, and the failed link's block is
  // returned.
  ASSERT_TRUE(W().StartEffect(Request(1)));
  EXPECT_EQ(W().GetObserver(1).GetGeneratorCount(), 1);
  EXPECT_EQ(heap.GetFreeBytes(), nFree - 2 * Effector::CGeneratorHeap::kBlockSize);
  EXPECT_EQ(Effector::CLibrary::GetCounter()->GetCurrent(Effector::kCounterGenerators), 2);
  // Only kinds without a generator: no instance.
  Load({{1, 0, 1, 1, 0, 0}}, {25}, {{0, 0, 0, 0}});
  // Ends both instances and frees their two blocks, so the last check can compare against the
  // count taken at the beginning.
  W().ClearAll(false);
  Commit();
  // A start that yields no generator at all fails and leaves neither an instance nor a block
  // behind.
  EXPECT_FALSE(W().StartEffect(Request(0)));
  EXPECT_EQ(W().GetInUseCount(), 0);
  EXPECT_EQ(heap.GetFreeBytes(), nFree);
}

TEST_F(EffectRuntime, ResetObserversReleasesHeldGeneratorsFirst) {
  Load({{1, 0, 1, 1, 0, 0}}, {kTestKind}, {{0, 0, 0, 0}});
  Commit();
  const uint32_t nFree = Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes();
  ASSERT_TRUE(W().StartEffect(Request(0)));
  ASSERT_TRUE(W().StartEffect(Request(0)));
  // The two instances still hold generators. These have to go back to the heap and off the counter
  // before the records are reset, or the blocks would be lost with them.
  W().ResetObservers();
  const Effector::CCounter* c = Effector::CLibrary::GetCounter();
  EXPECT_EQ(c->GetCurrent(Effector::kCounterInstances), 0);
  EXPECT_EQ(c->GetCurrent(Effector::kCounterGenerators), 0);
  EXPECT_FALSE(c->IsOverBudget());
  EXPECT_EQ(Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes(), nFree);
  EXPECT_EQ(W().GetObserver(0).m_nHandle, -1);
  // No instance is left, so there is nothing to end.
  EXPECT_FALSE(W().MakeRoom());
}

// --- worker requests ---

TEST_F(EffectRuntime, MakeRoomKillsClassThreeFirstThenClassOne) {
  Load({{1, 0, 1, 1, 0, 0}}, {kTestKind}, {{0, 0, 0, 0}});
  Commit();
  // Instances 0 to 3 get classes 1, 3, 1 and 0 in this order.
  for (int32_t nClass : {1, 3, 1, 0}) {
    Effector::EffectRequest r = Request(0);
    r.nCullClass = nClass;
    ASSERT_TRUE(W().StartEffect(r));
  }
  // One instance is ended per call: first number 1, the only one of class 3, then the class 1
  // instances by rising index, 0 and 2. Class 0 is not a candidate, so the fourth call returns
  // false.
  EXPECT_TRUE(W().MakeRoom());
  EXPECT_EQ(W().GetObserver(1).m_eState, CObserver::kEnding);
  EXPECT_EQ(W().GetObserver(0).m_eState, CObserver::kStarted);
  EXPECT_TRUE(W().MakeRoom());
  EXPECT_EQ(W().GetObserver(0).m_eState, CObserver::kEnding);
  EXPECT_TRUE(W().MakeRoom());
  EXPECT_EQ(W().GetObserver(2).m_eState, CObserver::kEnding);
  EXPECT_FALSE(W().MakeRoom());
  // MakeRoom only marks its victims as ending; the update is what frees their records, leaving the
  // class 0 instance.
  W().Update(kEffectRuntimeFrame);
  EXPECT_EQ(W().GetInUseCount(), 1);
}

TEST_F(EffectRuntime, ClearAllKeepsHoldKeyAndKindEightInstancesOnRequest) {
  Load({{1, 0, 1, 1, 0, 0}}, {kTestKind}, {{0, 0, 0, 0}});
  Commit();
  Effector::EffectRequest held = Request(0), online = Request(0), plain = Request(0);
  held.uHoldKey = 5;
  online.uRequestKind = 8;
  // The plain request is started in the middle, so clearing it also shows that the kept instances
  // on both sides stay at their indices.
  for (auto* r : {&held, &plain, &online}) ASSERT_TRUE(W().StartEffect(*r));
  W().ClearAll(true);
  EXPECT_EQ(W().GetInUseCount(), 2);
  EXPECT_TRUE(W().GetObserver(0).IsInUse());
  EXPECT_FALSE(W().GetObserver(1).IsInUse());
  EXPECT_TRUE(W().GetObserver(2).IsInUse());
  W().ClearAll(false);
  EXPECT_EQ(W().GetInUseCount(), 0);
}

TEST_F(EffectRuntime, StopsByHandleFollowOrLeaveTheObject) {
  Load({{1, 0, 1, 1, 0, 0}}, {kFollowingKind}, {{0, 0, 0, 0}});
  Commit();
  FakeOwner owner;
  owner.position = {1, 2, 3, 1};
  ASSERT_TRUE(W().StartEffect(Request(0, &owner)));
  Effector::EffectRequest other = Request(0, &owner);
  other.nHandle = 7;
  ASSERT_TRUE(W().StartEffect(other));
  W().StopByHandle(100, 1);  // keeps following
  W().StopByHandle(7, 0);    // left where the object was
  // The owner moves only after both stops, so a node that still follows it ends at x = 50 and one
  // that let go stays at 1.
  owner.position = {50, 2, 3, 1};
  W().Update(kEffectRuntimeFrame);
  // Both emit no more and keep the point where they stopped; only the first one's node still
  // follows the object.
  EXPECT_EQ(Gen(0)->m_eState, CGenerator::kStopping);
  EXPECT_FLOAT_EQ(Gen(0)->GetPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(W().GetObserver(0).GetNode()->GetPosition().x, 50.0f);
  EXPECT_EQ(Gen(1)->m_eState, CGenerator::kStopping);
  EXPECT_FLOAT_EQ(Gen(1)->GetPosition().x, 1.0f);
  EXPECT_EQ(W().GetObserver(1).GetNode()->GetOwner(), nullptr);
  EXPECT_FLOAT_EQ(W().GetObserver(1).GetNode()->GetPosition().x, 1.0f);
}

// --- visibility ---

TEST_F(EffectRuntime, ADepthOfRadiusPlus24000IsNotVisible) {
  // The fixture's view has no frustum planes, so depth alone decides here.
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  struct Case {
    float z, r;
    bool bVisible;
  };
  // With radius 10 the limit is 24010: that depth is already out and 24009 is still in.
  for (const Case c : {Case{-(10.0f + 24000.0f), 10.0f, false}, Case{-(10.0f + 23999.0f), 10.0f, true},
                       Case{-100.0f, 0.0f, true}}) {
    Effector::CSortPoint p;
    // The sort position carries the radius in its fourth component; the view position carries the
    // depth as a negative z.
    const float s[4] = {0, 0, c.z, c.r};
    std::copy(s, s + 4, p.m_afSortPosition);
    const float v[4] = {0, 0, c.z, 0};
    std::copy(v, v + 4, p.m_afViewPosition);
    Effector::ClipSortPoint(set, &p);
    EXPECT_EQ(p.m_bEnabled != 0, c.bVisible) << c.z;
    // A hidden point gets the depth -1, a value no point in front of the camera has.
    EXPECT_FLOAT_EQ(p.m_fSortDepth, c.bVisible ? -c.z : -1.0f) << c.z;
  }
}

// --- construction jobs ---

class JobRequesterTest : public EffectRuntime {
protected:
  void SetUp() override {
    EffectRuntime::SetUp();
    // The recorder's list and result are static, because a lambda used as a function pointer
    // cannot capture. They outlive a test and must be reset here.
    s_pushed.clear();
    s_nResult = 0;
    // The recorder notes the job and returns s_nResult without running it: 0 counts as accepted,
    // -1 as refused.
    Effector::CJobRequester::SetPushFunction([](CX360Job* p) {
      s_pushed.push_back(p);
      return s_nResult;
    });
    m_def.assign(352, 0);
    m_def[0] = kTestKind;
    m_def[3] = 1;
    Effector::SGeneratorRequest q;
    q.pDefinition = m_def.data();
    // Sixteen generators, one more than a batch holds. They share m_def, which is declared before
    // them and so is destroyed after them.
    for (auto& g : m_gens) g = std::make_unique<TestGenerator>(q);
  }
  void TearDown() override {
    Effector::CJobRequester::SetPushFunction(nullptr);
    EffectRuntime::TearDown();
  }
  static inline std::vector<CX360Job*> s_pushed;
  static inline int32_t s_nResult = 0;
  std::vector<uint8_t> m_def;
  std::unique_ptr<TestGenerator> m_gens[16];
};

TEST_F(JobRequesterTest, TheSixteenthGeneratorGoesToTheSecondBatchAndThe3841stDoesNothing) {
  Effector::CJobRequester& jobs = *Effector::CLibrary::GetJobRequester();
  jobs.BeginFrame();
  // The fifteenth generator fills batch 0, which is pushed at once without a flush, and filling
  // goes on in batch 1.
  for (int i = 0; i < 15; ++i) jobs.AddGenerator(m_gens[i].get());
  ASSERT_EQ(s_pushed.size(), 1u);
  EXPECT_EQ(s_pushed[0], &jobs.GetJob(0));
  EXPECT_EQ(jobs.GetCurrent(), 1);
  jobs.Flush();  // batch 1 is empty
  EXPECT_EQ(s_pushed.size(), 1u);
  jobs.AddGenerator(m_gens[15].get());
  EXPECT_EQ(jobs.GetBatch(1).nCount, 1);
  EXPECT_EQ(jobs.GetBatch(1).aEntries[0].pGenerator, m_gens[15].get());
  EXPECT_EQ(jobs.GetBatch(1).aEntries[0].pParticles, nullptr);
  EXPECT_EQ(jobs.GetBatch(1).aEntries[0].pVertices, nullptr);
  EXPECT_EQ(jobs.GetBatch(1).aEntries[0].nDrawRecordSize, 192u);
  jobs.Flush();
  EXPECT_EQ(s_pushed.size(), 2u);
  EXPECT_EQ(jobs.GetJob(1).GetInput(0).nSize, 592u);
  EXPECT_EQ(jobs.GetJob(1).GetInput(1).nSize, 25664u);
  EXPECT_EQ(jobs.GetJob(1).GetInput(2).nSize, 2832u);
  // A frame holds 256 x 15 generators.
  jobs.BeginFrame();
  s_pushed.clear();
  // Reusing the same sixteen generators does no harm, because the recorder never runs a job. 3840
  // / 15 = 256 batches are pushed.
  for (int i = 0; i < 3840; ++i) jobs.AddGenerator(m_gens[i % 16].get());
  EXPECT_EQ(s_pushed.size(), 256u);
  EXPECT_EQ(jobs.GetCurrent(), 256);
  // The current index is now 256, one past the last batch, so this generator must be dropped
  // rather than written there, and the flush has nothing to push.
  jobs.AddGenerator(m_gens[0].get());
  jobs.Flush();
  EXPECT_EQ(s_pushed.size(), 256u);
  EXPECT_EQ(jobs.GetBatch(255).nCount, 15);
}

// The jobs read the view current when the frame starts: after the worker's update, the main
// view it took of the camera set; on a thread running a batch, that batch's view.
TEST_F(JobRequesterTest, TheJobsReadTheViewCurrentAtTheFramesStart) {
  // The main view is global. Restoring it in a destructor also covers the early return of a failed
  // assertion.
  struct KeepMainView {
    Effector::SNodeView saved = Effector::GetMainNodeView();
    ~KeepMainView() { Effector::GetMainNodeView() = saved; }
  } keep;
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  set.m_mtxCamera.SetIdentity();
  set.m_mtxCamera.row[3] = {5.0f, 60.0f, -700.0f, 1.0f};
  W().Update(kEffectRuntimeFrame);
  W().SubmitStep();
  Effector::CJobRequester& jobs = *Effector::CLibrary::GetJobRequester();
  const auto* pView = static_cast<const Effector::SNodeView*>(jobs.GetJob(0).GetInput(2).pAddress);
  // The jobs keep the address of the view, not a copy, so the view has to live until they have
  // run.
  ASSERT_EQ(pView, &Effector::GetMainNodeView());
  EXPECT_FLOAT_EQ(pView->mtxCamera.row[3].y, 60.0f);
  EXPECT_FLOAT_EQ(pView->mtxCamera.row[3].z, -700.0f);
  EXPECT_EQ(jobs.GetJob(255).GetInput(2).pAddress, pView);
  Effector::SNodeView batch;
  Effector::SetCurrentNodeView(&batch);
  // The view is picked up in this call: job 0 still points at `batch` after the current view is
  // cleared on the next line.
  jobs.BeginFrame();
  Effector::SetCurrentNodeView(nullptr);
  EXPECT_EQ(jobs.GetJob(0).GetInput(2).pAddress, &batch);
}

// A job the full queue refuses runs at once on the calling thread.
TEST_F(JobRequesterTest, AJobTheQueueRefusesRunsAtOnce) {
  Effector::CJobRequester& jobs = *Effector::CLibrary::GetJobRequester();
  s_nResult = -1;
  // 48 floats are 192 bytes, the draw record size a batch entry states for these generators.
  float afRecord[48] = {};
  m_gens[0]->m_pDrawRecord = afRecord;
  m_gens[0]->m_nEmitCount = 0;
  // The build writes this count into the record at index 4, so the 3 found there shows that the
  // job ran for this generator with this record.
  m_gens[0]->nEmits = 3;
  // The build counter runs on across tests, so only the difference is checked.
  const int32_t nBuilds = g_nBuilds.load();
  jobs.BeginFrame();
  jobs.AddGenerator(m_gens[0].get());
  jobs.Flush();
  EXPECT_EQ(g_nBuilds.load(), nBuilds + 1);
  EXPECT_EQ(afRecord[4], 3.0f);
}

// --- the frame ---

// Slots 4 to 8 for one visible drawable instance.
TEST_F(EffectRuntime, TheFrameOfSlotsFourToEightForOneInstance) {
  g_testKind.bDrawable = true;
  g_testKind.nVertexBytes = 64;
  Load({{1, 0, 1, 1, 0, 0}}, {kFollowingKind}, {{0, 0, 0, 0}});
  Commit();
  FakeOwner owner;
  owner.position = {0, 0, -100, 1};
  ASSERT_TRUE(W().StartEffect(Request(0, &owner)));
  const int32_t nBuilds = g_nBuilds.load();
  std::vector<std::string> trace;
  // The steps are noted as text and compared in one go, so a failure shows the whole sequence with
  // the values around the wrong one.
  auto note = [&](const char* what, int32_t n) { trace.push_back(std::string(what) + " " + std::to_string(n)); };
  W().Update(kEffectRuntimeFrame);
  CObserver& o = W().GetObserver(0);
  note("state", o.m_eState);
  W().BeginFrame();  // slot 4
  note("clip tasks", W().GetClipTaskCount());
  W().SortStep();  // slot 5
  note("enabled", o.m_bEnabled);
  note("depth", static_cast<int32_t>(o.m_fSortDepth));
  note("sorted", W().GetOrderingTable().GetCount(0));
  note("record", Gen(0)->m_pDrawRecord != nullptr);
  note("vertices", Gen(0)->m_pVertexData != nullptr);
  // The sort step has started the node task and it is still counted; the wait step brings the
  // count to 0 before the submit step reads the node's results.
  note("node tasks", W().GetNodeTaskCount());
  W().NodeWaitStep();  // slot 6
  note("node tasks", W().GetNodeTaskCount());
  W().SubmitStep();  // slot 7
  note("builds", g_nBuilds.load() - nBuilds);
  note("fills", Gen(0)->nFills);
  const auto* pRecord = static_cast<const float*>(Gen(0)->m_pDrawRecord);
  note("record z", static_cast<int32_t>(pRecord[2]));
  note("record fade", static_cast<int32_t>(pRecord[3]));
  W().NodeRepeatStep();  // slot 8
  note("node tasks", W().GetNodeTaskCount());
  const std::vector<std::string> golden = {"state 2",       "clip tasks 1", "enabled 1",      "depth 100",
                                           "sorted 1",      "record 1",     "vertices 1",     "node tasks 1",
                                           "node tasks 0",  "builds 1",     "fills 1",        "record z -100",
                                           "record fade 1", "node tasks 0"};
  EXPECT_EQ(trace, golden);
  // Nothing visible: no task is started and nothing is waited for.
  owner.position = {0, 0, -100000, 1};
  // The owner is now 100000 away, beyond the 24000 limit plus any small radius, so the instance is
  // clipped and its node needs no task.
  W().Update(kEffectRuntimeFrame);
  W().BeginFrame();
  W().SortStep();
  EXPECT_EQ(W().GetNodeTaskCount(), 0);
}

// The node updates on the task threads give the same records as on the calling thread.
TEST_F(EffectRuntime, ParallelNodesGiveTheSameRecords) {
  g_testKind.bDrawable = true;
  Load({{1, 0, 1, 1, 0, 0}}, {kFollowingKind}, {{0, 0, 0, 0}});
  Commit();
  constexpr int32_t kCount = 64, kFrames = 4;
  // Sized once, because the requests keep pointers to the elements and growing the vector would
  // move them.
  std::vector<FakeOwner> owners(kCount);
  auto run = [&](bool bParallel) {
    std::vector<float> out;
    // Clearing first makes instance i belong to owner i again, which the Gen(i) lookups below rely
    // on. The random sequence is restarted too, so both runs draw the same seeds.
    W().ClearAll(false);
    Effector::EffectRandom::Get().Init();
    W().SetParallelNodes(bParallel);
    for (int32_t i = 0; i < kCount; ++i) {
      // The positions are set anew because the run before has moved the owners.
      owners[i].position = {static_cast<float>(i), 0, -50.0f - static_cast<float>(i), 1};
      EXPECT_TRUE(W().StartEffect(Request(0, &owners[i])));
    }
    for (int32_t f = 0; f < kFrames; ++f) {
      // Each owner moves by its own amount, 2.5 for owner 3 in frame 2, so results swapped between
      // nodes would show.
      for (int32_t i = 0; i < kCount; ++i) owners[i].position.x += 0.5f * static_cast<float>(f + i);
      W().Update(kEffectRuntimeFrame);
      W().BeginFrame();
      W().SortStep();
      // Waits for the node tasks; without it the records and positions could be read while other
      // threads still write them.
      W().NodeWaitStep();
      W().SubmitStep();
      W().NodeRepeatStep();
      for (int32_t i = 0; i < kCount; ++i) {
        const auto* p = static_cast<const float*>(Gen(i)->m_pDrawRecord);
        if (!p) {
          out.push_back(-1.0f);
          continue;
        }
        out.insert(out.end(), p, p + 6);
        const zylib::Vector4 n = W().GetObserver(i).GetNode()->GetPosition();
        out.insert(out.end(), {n.x, n.y, n.z});
      }
    }
    W().SetParallelNodes(false);
    return out;
  };
  const std::vector<float> serial = run(false);
  const std::vector<float> parallel = run(true);
  // Nine values per instance and frame: six from the record and three from the position. A missing
  // record adds only one, so the full size proves that two equal runs are not just two runs
  // without records.
  ASSERT_EQ(serial.size(), static_cast<size_t>(kCount * kFrames * 9));
  // The comparison is exact, with no tolerance: threading may not change a single result.
  EXPECT_EQ(serial, parallel);
}

}  // namespace

namespace {

// Missile smoke sorts by its emit point and takes no start-time pre-roll.
TEST_F(EffectRuntime, AMissileSmokeGeneratorIsTheMainGenerator) {
  Load({{1, 0, 1, 1, 0, 0}, {2, 1, 1, 1, 0, 0}}, {1, kFollowingKind}, {{0, 0, 0, 0}, {0, 1, 0, 0}});
  Commit();
  FakeOwner owner;
  owner.position = {0, 0, -100, 1};
  for (int32_t e = 0; e < 2; ++e) {
    Effector::EffectRequest r = Request(e, &owner);
    r.fStartTime = 0.75f;
    ASSERT_TRUE(W().StartEffect(r));
  }
  // Both instances ask for a start time of 0.75 s. The one with a main generator discards it, the
  // other keeps it for its first update.
  EXPECT_EQ(W().GetObserver(0).m_pMainGenerator, W().GetObserver(0).GetGenerators());
  EXPECT_EQ(W().GetObserver(0).m_fPendingTime, 0.0f);
  EXPECT_EQ(W().GetObserver(1).m_pMainGenerator, nullptr);
  EXPECT_EQ(W().GetObserver(1).m_fPendingTime, 0.75f);
  W().Update(kEffectRuntimeFrame);
  EXPECT_NEAR(Gen(1)->m_fElapsed, 0.75f + kEffectRuntimeFrame, 1e-6f);
  W().BeginFrame();
  W().SortStep();
  EXPECT_EQ(W().GetObserver(0).m_afViewPosition[2], 0.0f);  // the test kind emits at the origin
  // Without a main generator the instance sorts by its owner's position, z = -100.
  EXPECT_EQ(W().GetObserver(1).m_afViewPosition[2], -100.0f);
  // The sort step may have started node tasks that read `owner`, so they are finished before it
  // goes out of scope.
  W().NodeWaitStep();
}

}  // namespace

namespace {

// A hostile pre-roll does not emit for ever: the newest 1024 emissions of the update are made,
// and a schedule beyond what the count holds stops.
TEST_F(EffectRuntime, AHugePreRollEmitsOnlyTheNewestEmissions) {
  struct Case {
    float fPreRoll;
    int32_t nEmits;
    CGenerator::EState eState;
  };
  // 1000 s at an interval of 0.0001 s makes ten million emissions due, of which 1024 are made.
  // 1e30 s makes about 1e34 due, more than an integer count can hold, so nothing is emitted and
  // the generator stops.
  for (const Case c : {Case{1000.0f, 1024, CGenerator::kRunning}, Case{1e30f, 0, CGenerator::kStopping}}) {
    // Mode 2 does not end by itself, so the stop in the second case can only come from the
    // oversized schedule.
    g_testKind.nMode = 2;
    g_testKind.fInterval = 0.0001f;
    std::vector<uint8_t> def(352, 0);
    def[0] = kTestKind;
    def[3] = 1;
    Effector::SGeneratorRequest q;
    q.pDefinition = def.data();
    TestGenerator g(q);
    g.m_fPendingAdvance = c.fPreRoll;
    g.Update(kEffectRuntimeFrame);
    EXPECT_EQ(g.nEmits, c.nEmits) << c.fPreRoll;
    EXPECT_EQ(g.m_eState, c.eState) << c.fPreRoll;
    if (c.nEmits > 0) {
      // The ages are kept in 16 slots used in turn, so the last of 1024 emissions is in slot 1023
      // % 16 = 15. Its age of under a millisecond shows that the newest emissions were kept and
      // the oldest skipped.
      EXPECT_LT(g.ages[(c.nEmits - 1) % 16], 0.001f);
    }
  }
}

}  // namespace

#include "effector/EffectDrawSets.h"

namespace {

// Element words: stream, type, vertices per instance, geometry flag, size, 4; stream -1 ends.
TEST(EffectDeclarations, ElementsFollowTheTable) {
  using Effector::CDeclarationSet;
  struct Case {
    int32_t n;
    std::vector<std::vector<int32_t>> elements;
  };
  const Case cases[] = {
      {0, {{0, 0, 4, 1, 16, 4}}},
      {2, {{0, 0, 2, 1, 16, 4}, {3, 0, 2, 0, 16, 4}}},
      {7, {{0, 0, 2, 1, 16, 4}, {4, 0, 4, 0, 32, 4}, {5, 0, 4, 0, 32, 4}, {10, 0, 4, 1, 16, 4}}},
      {10, {{0, 0, 4, 1, 16, 4}, {4, 0, 2, 0, 32, 4}, {5, 0, 2, 0, 32, 4}, {6, 0, 2, 0, 32, 4}, {7, 0, 2, 0, 32, 4},
            {8, 0, 2, 0, 16, 4}}},
      {20, {{11, 0, 2, 0, 48, 4}, {12, 0, 2, 0, 48, 4}, {13, 0, 2, 0, 48, 4}}},
      {27, {{0, 0, 12, 1, 32, 4}, {1, 0, 12, 1, 32, 4}, {11, 0, 12, 0, 48, 4}, {12, 0, 12, 0, 48, 4},
            {13, 0, 12, 0, 48, 4}}},
      {34, {{0, 0, 0, 1, 16, 4}}},
  };
  for (const Case& c : cases) {
    // The description is one flat run of integers, read six at a time. For number 0 that is one
    // element, after which w points at the -1 that ends it.
    const int32_t* w = CDeclarationSet::GetDescription(c.n);
    ASSERT_NE(w, nullptr);
    for (const auto& e : c.elements) {
      EXPECT_EQ(std::vector<int32_t>(w, w + 6), e) << c.n;
      w += 6;
    }
    EXPECT_EQ(w[0], -1) << c.n;
  }
  // Past the end of the table the answer is null rather than an empty description.
  EXPECT_EQ(CDeclarationSet::GetDescription(35), nullptr);
  ScopedEffectLibrary library;
  ASSERT_TRUE(library.IsOwn());
  ASSERT_NE(Effector::CLibrary::GetDeclarationSet(), nullptr);
}

}  // namespace
