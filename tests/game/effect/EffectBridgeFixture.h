// The bridge over a small effect data package: definitions, composites, paths and assign file 0
// built in memory and loaded through the bridge's own ten passes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effector/MissileSmokePalette.h"
#include "effector/SmokeGenerators.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/TestGeneratorKind.h"
#include "effector/Worker.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"
#include "game/effect/Effect.h"
#include "game/object/core/ObjBase.h"

namespace effecttest {

constexpr uint32_t kKeyPlain = 0xA000, kKeyEmpty = 0xA001, kKeyVariant = 0xA002, kKeyLoop = 0xA003;
constexpr uint32_t kKeyFailing = 0xC000, kKeyPair = 0xC001;
// Effect numbers of the demo assign file.
constexpr int32_t kNumPlain = 5, kNumEmpty = 6, kNumFailing = 7, kNumPair = 8, kNumLoop = 9;
constexpr uint32_t kWeaponType = 1, kAircraftType = 7, kViewerType = 1449;

// Records every request and stop; answers bStart.
class RecordingWorker : public Effector::IRequestWorker {
public:
  bool StartEffect(const Effector::EffectRequest& r) override {
    requests.push_back(r);
    return bStart;
  }
  void StopEffect(int32_t h) override { calls.push_back({"stop", h}); }
  void StopEmission(int32_t h) override { calls.push_back({"emission", h}); }
  void KillEffect(int32_t h) override { calls.push_back({"kill", h}); }
  void StopObjectEffects(const void*, bool bKill) override { calls.push_back({bKill ? "kill object" : "stop object", 0}); }
  void StopPointGroupEffects(const void*, int32_t g, bool bKill) override {
    calls.push_back({bKill ? "kill group" : "stop group", g});
  }
  void StopPointNumberEffects(const void*, int32_t n) override { calls.push_back({"stop number", n}); }
  void ReleaseAll(bool bKeep) override { calls.push_back({"release", bKeep ? 1 : 0}); }
  bool MakeRoom() override {
    calls.push_back({"make room", 0});
    return true;
  }
  bool IsOverBudget() const override { return bOverBudget; }
  void Update(float) override { calls.push_back({"update", 0}); }
  void ResetObservers() override { calls.push_back({"reset", 0}); }

  struct Call {
    std::string what;
    int32_t n;
  };
  std::vector<Effector::EffectRequest> requests;
  std::vector<Call> calls;
  bool bStart = true;
  bool bOverBudget = false;
};

// Skill answers and one point group of two points for every object and group.
class TestWorld : public IEffectWorld {
public:
  bool GetPointGroup(const ORV::COrv7Obj*, int32_t nGroup, SEffectPointGroup* pOut) override {
    if (!bPoints) return false;
    pOut->pPoints = aPoints;
    pOut->nCount = 2;
    pOut->nNumberOffset = 10;
    groups.push_back(nGroup);
    return true;
  }
  bool CheckSkillEffect(int32_t nSkill) override { return nSkill == nSkillOn; }
  bool CheckPilotSkillEffect(int32_t, int32_t nSkill) override { return nSkill == nSkillOn; }
  int32_t GetPlayerWeaponSkill() override { return nPlayerSkill; }
  int32_t GetPilotWeaponSkill(int32_t) override { return nPilotSkill; }
  bool MapExists() override { return bMap; }
  uint8_t GetSceneResetByte() override { return uSceneReset; }
  zylib::Vector4 GetCameraPosition() override { return camera; }
  int32_t GetOnlineRuleKind() override { return nRuleKind; }
  int32_t GetCurrentMapId() override { return nMapId; }
  bool MissionManagerExists() override { return bMissionManager; }

  SEffectPoint aPoints[2] = {{0, 0, 1, 0, 0.25f, nullptr}, {0, 2, 11, 2, 0.5f, nullptr}};
  std::vector<int32_t> groups;
  bool bPoints = true;
  int32_t nSkillOn = -1;
  int32_t nPlayerSkill = 0, nPilotSkill = 0;
  bool bMap = false;
  uint8_t uSceneReset = 0;
  zylib::Vector4 camera{0, 0, 0, 1};
  int32_t nRuleKind = 0, nMapId = 0;
  bool bMissionManager = false;
};

struct AssignEntry {
  uint32_t hash;
  uint16_t subKind;
  uint32_t key;
};

// "BSN " "12": eight sections of 12-byte entries.
inline std::vector<uint8_t> BuildAssign(const std::vector<std::vector<AssignEntry>>& sections) {
  std::vector<uint8_t> b(72, 0);
  std::memcpy(b.data(), "BSN 12", 6);
  uint32_t at = 0;
  for (size_t s = 0; s < sections.size(); ++s) {
    Put32(&b, 8 + 4 * s, static_cast<uint32_t>(sections[s].size()));
    Put32(&b, 40 + 4 * s, at);
    at += static_cast<uint32_t>(sections[s].size());
  }
  for (const auto& sec : sections)
    for (const AssignEntry& e : sec) {
      const size_t o = b.size();
      b.resize(o + 12, 0);
      Put32(&b, o, e.hash);
      Put32(&b, o + 4, e.subKind | 0xFFFF0000u);
      Put32(&b, o + 8, e.key);
    }
  return b;
}

inline ORV::DplBuildItem DataItem(const std::vector<uint8_t>& d) {
  ORV::DplBuildItem it;
  it.data = d;
  return it;
}
inline ORV::DplBuildItem EmptyItem() {
  ORV::DplBuildItem it;
  it.bPackage = true;
  return it;
}

// A package loaded into memory from a build tree.
class LoadedPackage {
public:
  explicit LoadedPackage(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, built);
    blocks = std::make_unique<TestBlocks>(built.blocks);
    EXPECT_EQ(node.Begin(&built.header, blocks->desc.data()), 0);
    EXPECT_EQ(node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())), 0);
  }
  CDplPackage* Get() { return &node; }

private:
  ORV::DplBuiltPackage built;
  std::unique_ptr<TestBlocks> blocks;
  CDplPackage node;
};

inline std::vector<uint8_t> DemoDefinitions() {
  // Entries: plain, no links, variant, continuous (a type-1 generator).
  return BuildBfx({{kKeyPlain, 0, 1, 1, 0, 0}, {kKeyEmpty, 0, 0, 0, 0, 0}, {kKeyVariant, 1, 1, 1, 0, 0},
                   {kKeyLoop, 2, 1, 1, 0, 0}},
                  {3, 3, 1}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}});
}

inline std::vector<uint8_t> DemoComposites() {
  const uint32_t id = PackRotation(512, 512, 512, 3);
  return BuildBcf({{kKeyFailing, 1.0f, 0, {{0, 0, 0, id}}, {{0, 0, 0xDEAD, 0}, {0, 1, kKeyPlain, 0}, {0, 0, kKeyEmpty, 0}}},
                   {kKeyPair, 1.0f, 0, {{0, 0, 0, id}}, {{0, 0, kKeyPlain, 0}, {0, 1, kKeyPlain, 0}, {0, 0, kKeyVariant, 0}}}});
}

inline std::vector<uint8_t> DemoAssign() {
  std::vector<AssignEntry> aircraft;
  for (uint32_t type : {kAircraftType, kViewerType})
    for (int e = 0; e < 11; ++e) aircraft.push_back({kKeyPlain, 0, type});
  std::vector<AssignEntry> weapons(22, AssignEntry{0, 0, 0});
  for (int e = 0; e < 11; ++e) weapons[11 * kWeaponType + e] = {kKeyPlain, 0, 0};
  std::vector<AssignEntry> numbers(100, AssignEntry{0, 0, 0});
  numbers[kNumPlain] = {kKeyPlain, 0, 0};
  numbers[kNumEmpty] = {kKeyEmpty, 0, 0};
  numbers[kNumFailing] = {kKeyFailing, 1, 0};
  numbers[kNumPair] = {kKeyPair, 1, 0};
  numbers[kNumLoop] = {kKeyLoop, 0, 0};
  for (int n = 0; n <= 3; ++n) numbers[n] = {kKeyPlain, 0, 0};
  for (int n = 70; n <= 83; ++n) numbers[n] = {kKeyVariant, 0, 0};
  std::vector<AssignEntry> demo(3, AssignEntry{0, 0, 0});
  demo[1] = {kKeyPlain, 0, 0};
  return BuildAssign({aircraft, weapons, numbers, demo, {}, {}, {}, {}});
}

// Items 0 to 10 of the effect data package; a fixed block of a wrong size when asked.
inline ORV::DplBuildItem DemoDataPackage(bool bWrongBlocks = false) {
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(DataItem(BuildBso({{0xB0, 1, 2}})));
  root.children.push_back(DataItem(DemoDefinitions()));
  root.children.push_back(EmptyItem());
  root.children.push_back(DataItem(DemoComposites()));
  root.children.push_back(DataItem(DemoAssign()));
  const uint32_t sizes[] = {36, 0, 36, 32, 228, 264};
  for (int i = 0; i < 6; ++i) {
    if (sizes[i] == 0) {
      root.children.push_back(EmptyItem());
      continue;
    }
    root.children.push_back(DataItem(std::vector<uint8_t>(sizes[i] + (bWrongBlocks ? 4 : 0), 1)));
  }
  return root;
}

// The demo effect data with its continuous definition a missile smoke that can be built: fLife s
// of life, a key every fStep m.
inline ORV::DplBuildItem MissileSmokeDataPackage(float fLife, float fStep) {
  ORV::DplBuildItem root = DemoDataPackage();
  std::vector<uint8_t> d = DemoDefinitions();
  const size_t g = BfxDefinitionAt(4, 2);
  PutF(&d, g + Effector::missiledef::kLife, fLife);
  PutF(&d, g + Effector::missiledef::kStep, fStep);
  root.children[1].data = d;
  return root;
}

// Empties the effect blocks, makes the assign table when there is none, then makes a new effect
// bridge over the worker and world and loads the package's effect data. A bridge left by an
// earlier test (the Init worker makes one) has finished its load steps and would load nothing.
inline void StartEffect(Effector::IRequestWorker* pWorker, IEffectWorld* pWorld, LoadedPackage& data) {
  CEffect::Destroy();
  Effector::CBFX::Get().Reset();
  Effector::CBCF::Get().Reset();
  Effector::CBSO::Get().Reset();
  if (!ORV::COrv7GlobalAssignTable::Exists()) ORV::COrv7GlobalAssignTable::Create();
  CEffect::Create();
  CEffect::SetWorker(pWorker);
  CEffect::SetWorld(pWorld);
  CEffect::GetInstance()->LoadEffectData(data.Get());
}

// Ends the bridge, lets go of the worker, world and assign file, and empties the effect blocks
// and the missile smoke palette.
inline void StopEffect() {
  CEffect::Destroy();
  CEffect::SetWorker(nullptr);
  CEffect::SetWorld(nullptr);
  ORV::COrv7GlobalAssignTable::GetInstance()->AttachFile(0, nullptr, 0);
  Effector::CBFX::Get().Reset();
  Effector::CBCF::Get().Reset();
  Effector::CBSO::Get().Reset();
  Effector::CMissileSmokePalette::Get().Clear();
}

class EffectBridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    package = std::make_unique<LoadedPackage>(DemoDataPackage());
    StartEffect(&worker, &world, *package);
  }
  void TearDown() override {
    StopEffect();
    package.reset();
  }
  CEffect& Bridge() { return *CEffect::GetInstance(); }

  RecordingWorker worker;
  TestWorld world;
  std::unique_ptr<LoadedPackage> package;
};

}  // namespace effecttest
