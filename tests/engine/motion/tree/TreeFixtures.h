// An actor over a skeleton of n nodes with motion sets for the motion tree tests, and a node
// that writes a known pose.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../MotionSets.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionTrack.h"
#include "engine/motion/tree/MotionNode.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"

namespace treetest {

// Node data of n nodes: binding key i + 1, attach key from the list (else 0), parent from the
// list (else root); entry bytes 6 and 7 hold the given parent too. A bind-pose skeleton.
inline std::vector<uint8_t> Nodes(int n, const std::vector<uint16_t>& attach = {},
                                  const std::vector<uint16_t>& parents = {}) {
  const size_t keys = 48, index = keys + 4 * n, par = (index + 2 * n + 3) & ~size_t{3}, ent = (par + 2 * n + 3) & ~size_t{3};
  std::vector<uint8_t> b(ent + 20 * n, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, ORV::COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, static_cast<uint16_t>(n));
  put32(16, 1);  // bind pose: clips bind by key
  put32(24, static_cast<uint32_t>(keys));
  put32(28, static_cast<uint32_t>(index));
  put32(32, static_cast<uint32_t>(par));
  put32(36, static_cast<uint32_t>(ent));
  for (int i = 0; i < n; ++i) {
    put32(keys + 4 * i, static_cast<uint32_t>(i + 1));
    put16(index + 2 * i, static_cast<uint16_t>(i + 1));
    const uint16_t p = i < static_cast<int>(parents.size()) ? parents[i] : 0xFFFF;
    put16(par + 2 * i, p);
    put16(ent + 20 * i, static_cast<uint16_t>(i));
    put16(ent + 20 * i + 6, p);
    put16(ent + 20 * i + 14, i < static_cast<int>(attach.size()) ? attach[i] : 0);
  }
  return b;
}

// A clip whose node-0 translation x is the frame (keys at 0 and length - 1), y = fY.
inline motiontest::ClipSpec Ramp(uint16_t length, float fY = 0.0f) {
  motiontest::ClipSpec c;
  c.length = length;
  const uint16_t last = length ? static_cast<uint16_t>(length - 1) : 0;
  c.animated = {{1, ORV::TrackPosition, 3, 0, 4}};
  c.segmentStarts = {0};
  c.segmentKeys = {{{{0, last}, motiontest::Floats({0, fY, 0, static_cast<float>(last), fY, 0}), {}, 2}}};
  return c;
}

// One actor slot over a skeleton, a player bound to it, and motion sets kept alive.
struct Rig {
  explicit Rig(int n = 4, const std::vector<uint16_t>& attach = {}, const std::vector<uint16_t>& parents = {})
      : nodes(Nodes(n, attach, parents)) {
    skeleton = ORV::COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
    state.m_pSkeleton = skeleton;
    slot.m_pState = &state;
    slot.m_uFlags = ORV::COrv7ActorModel::kOwnState;
    actor.m_apSlots[0] = &slot;
    actor.m_auSlotFlags[0] = ORV::COrv7ActorModel::kDrawn;
  }
  ~Rig() {
    player.Release();
    actor.m_apSlots[0] = nullptr;
    state.m_pSkeleton = nullptr;
    ORV::COrv7ActorSkeleton::Destroy(skeleton);
  }
  ORV::MotionSet* AddSet(const std::vector<std::pair<std::string, motiontest::ClipSpec>>& clips) {
    sets.push_back(std::make_unique<std::vector<uint8_t>>(motiontest::BuildSet(clips)));
    return ORV::MotionSet::Prepare(sets.back()->data(), sets.back()->size());
  }
  void Bind() { player.Bind(&actor); }

  std::vector<uint8_t> nodes;
  ORV::COrv7ActorSkeleton* skeleton = nullptr;
  ORV::COrv7ActorModelState state;
  ORV::COrv7ActorModel slot;
  ORV::COrv7Actor actor;
  ORV::COrv7MotionPlayer player;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> sets;
};

// Writes translation x = value on every node (the delta: x = delta); counts its calls.
class Fake : public ORV::COrv7MotionNode {
public:
  explicit Fake(float v = 0.0f) : fValue(v) {}
  void Evaluate(ORV::COrv7PoseBuffer& pose) override {
    ++nEvaluated;
    for (int32_t i = 0; i < pose.m_nCount; ++i) {
      pose.m_pTransforms[i].qRotation = qRotation;
      pose.m_pTransforms[i].vTranslation = {fValue, 0.0f, 0.0f, 1.0f};
    }
  }
  void EvaluateDelta(ORV::COrv7PoseBuffer& pose) override {
    ++nDelta;
    for (int32_t i = 0; i < pose.m_nCount; ++i) {
      pose.m_pTransforms[i].qRotation = qDelta;
      pose.m_pTransforms[i].vTranslation = {fDelta, 0.0f, 0.0f, 0.0f};
    }
  }
  void GetRootTransform(ORV::LocalTransform* p) override { p->vTranslation = {fValue, 0.0f, 0.0f, 1.0f}; }
  void GetRootMotion(ORV::LocalTransform* p) override { p->vTranslation = {fValue, 0.0f, 0.0f, 1.0f}; }
  void Advance(float f) override {
    fAdvanced += f;
    if (bAdvanceMoves) fValue += f;
  }
  float GetProgress() override { return fProgress; }
  bool HasReached(float f) override { return !bLoop && fProgress >= f - 0.01f; }
  bool CanSkipEvaluate() override { return bSkip; }

  float fValue;
  float fDelta = 0.0f;
  zylib::Vector4 qRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 qDelta = {0.0f, 0.0f, 0.0f, 1.0f};
  int nEvaluated = 0;
  int nDelta = 0;
  float fAdvanced = 0.0f;
  bool bAdvanceMoves = false;
  float fProgress = 0.0f;
  bool bLoop = false;
  bool bSkip = false;
};

}  // namespace treetest
