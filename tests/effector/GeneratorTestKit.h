// What the generator kind tests share: a definition block of one kind loaded as effect entry 0,
// owners the node hooks read and the worker's frame at 60 Hz.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/Worker.h"
#include "render/CameraSet.h"

namespace gentest {

constexpr float kFrame = 1.0f / 60.0f;

// The hooks get this back through a const void pointer and cast it, so whatever Start passes as
// the object must really be an Owner. It must also outlive the effect, because the hooks read it
// live: a test can flip bActive or move position between frames.
struct Owner {
  int32_t nKind = 7;
  zylib::Vector4 position{0, 0, 0, 1};
  uint32_t uReuse = 1;
  float afValues[2] = {0.0f, 0.0f};
  bool bActive = false;
};

inline Effector::SNodeHooks OwnerHooks() {
  Effector::SNodeHooks h;
  h.pfnOwnerKind = [](const void* p) { return static_cast<const Owner*>(p)->nKind; };
  h.pfnOwnerPosition = [](const void* p) { return static_cast<const Owner*>(p)->position; };
  // The pose is unrotated, so the owner's axes are the world axes and only row 3, the translation,
  // differs from identity.
  h.pfnOwnerPose = [](const void* p, bool, zylib::Matrix44* m) {
    m->SetIdentity();
    m->row[3] = static_cast<const Owner*>(p)->position;
  };
  h.pfnReuseNumber = [](const void* p) { return static_cast<const Owner*>(p)->uReuse; };
  return h;
}

inline Effector::SGeneratorOwnerHooks ValueHooks() {
  Effector::SGeneratorOwnerHooks h;
  // Indices other than 0 and 1 read as 0, which keeps a lookup of another value from running past
  // the array.
  h.pfnFloatValue = [](const void* p, int32_t k) { return k >= 0 && k < 2 ? static_cast<const Owner*>(p)->afValues[k] : 0.0f; };
  h.pfnDemoActive = [](const void* p) { return static_cast<const Owner*>(p)->bActive; };
  return h;
}

// One effect entry with generators of the kinds; the definitions are edited before Commit.
template <class Base = ::testing::Test>
class KindTestOn : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    m_library.emplace();
    ASSERT_TRUE(m_library->IsOwn());
    Effector::CBFX::Get().Reset();
    Effector::EffectRandom::Get().Init();
    Effector::SetNodeHooks(OwnerHooks());
    Effector::SetGeneratorOwnerHooks(ValueHooks());
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    // The camera set is a process-wide singleton, so it is copied before the edits below and put
    // back in TearDown; otherwise the identity view would leak into later tests.
    m_savedCamera = set;
    set.m_aCameras[0].mtxView.SetIdentity();
    ClearFrustums(set);
  }
  void TearDown() override {
    // Effects are cleared first, while their definitions, the hooks and the library still exist.
    // The check covers a SetUp that ended before the library was built.
    if (m_library) m_library->Worker().ClearAll(false);
    Effector::CBFX::Get().Reset();
    Effector::SetNodeHooks({});
    Effector::SetGeneratorOwnerHooks({});
    COrv7CameraSet::GetInstance() = m_savedCamera;
    m_library.reset();
    Base::TearDown();
  }
  void Load(uint8_t nKind) { LoadKinds({nKind}); }
  // Definition i of kind i, all linked from entry 0.
  void LoadKinds(const std::vector<uint8_t>& kinds) {
    std::vector<effecttest::BfxLink> links;
    // Each link ties entry 0 to definition i, so one Start brings up all the kinds together.
    for (size_t i = 0; i < kinds.size(); ++i) links.push_back({0, static_cast<int16_t>(i), 0, 0});
    const auto n = static_cast<int16_t>(kinds.size());
    m_block = effecttest::BuildBfx({{1, 0, n, n, 0, 0}}, kinds, links);
    for (size_t i = 0; i < kinds.size(); ++i) Def(i)[4] = 0;  // render layer 1
  }
  // The pointer goes into m_block, so a later Load invalidates it. The 1 is the number of entries
  // LoadKinds builds.
  uint8_t* Def(size_t i = 0) { return m_block.data() + effecttest::BfxDefinitionAt(1, i); }
  void PutF(uint32_t at, float f, size_t i = 0) { effecttest::PutF(&m_block, effecttest::BfxDefinitionAt(1, i) + at, f); }
  void Put32(uint32_t at, uint32_t v, size_t i = 0) {
    effecttest::Put32(&m_block, effecttest::BfxDefinitionAt(1, i) + at, v);
  }
  // A curve that is 1 over the whole life.
  void FlatCurve(uint32_t at, size_t i = 0) {
    // A curve takes 32 bytes: 16 values, then their 16 positions. Positions step by 17 so that the
    // last, 15 * 17 = 255, lands exactly on the end of the byte range.
    for (int k = 0; k < 16; ++k) {
      Def(i)[at + k] = 255;
      Def(i)[at + 16 + k] = static_cast<uint8_t>(k * 17);
    }
  }
  void Commit() { ASSERT_TRUE(Effector::CBFX::Get().Load(m_block.data(), m_block.size(), 0)); }
  // Needs a Commit first, since the request points at entry 0. A null owner is allowed and starts
  // an effect without an object.
  bool Start(const Owner* pOwner, int32_t nSkill = 0) {
    Effector::EffectRequest r;
    r.pDefinition = Effector::CBFX::Get().GetEntry(0);
    r.pObject = pOwner;
    r.nHandle = 100;
    r.nSkillLevel = nSkill;
    return W().StartEffect(r);
  }
  Effector::CWorker& W() { return m_library->Worker(); }
  Effector::CGenerator* Gen() { return W().GetObserver(0).GetGenerators(); }
  // The render side of one frame: slots 4 to 8.
  void RenderSlots() {
    W().BeginFrame();
    W().SortStep();
    W().NodeWaitStep();
    W().SubmitStep();
    W().NodeRepeatStep();
  }

  // Optional so that the library is built after Base::SetUp and destroyed before Base::TearDown,
  // not with the fixture object.
  std::optional<effecttest::ScopedEffectLibrary> m_library;
  std::vector<uint8_t> m_block;
  COrv7CameraSet m_savedCamera;
};
using KindTest = KindTestOn<>;

}  // namespace gentest
