// Recording stand-ins of what the player flight engine's ground and collision code calls: the
// sound manager's one-shot cues, the effect starts and the plane's damage.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Vector.h"
#include "game/effect/Effect.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/ObjPlayerPlane.h"
#include "sound/Sound.h"

namespace fakes {

class RecordingSound : public ::COrv7Sound {
public:
  struct Cue {
    int32_t nBank, nCue, nVolume;
  };
  RecordingSound() { SetSoundManager(this); }
  ~RecordingSound() override { SetSoundManager(nullptr); }
  RecordingSound(const RecordingSound&) = delete;
  RecordingSound& operator=(const RecordingSound&) = delete;
  int32_t PlatformShutdown() override { return -1; }
  void ResolvePath(std::string* pOut, const char* pszIn) override { *pOut = pszIn ? pszIn : ""; }
  int32_t PlayOneShot(int32_t nBank, int32_t nCue, int32_t nVolume) override {
    cues.push_back({nBank, nCue, nVolume});
    return 1;
  }
  std::vector<Cue> cues;
};

class RecordingEffects : public ::CEffectStarter {
public:
  struct Start {
    int32_t nNumber;
    zylib::Vector4 position;
  };
  RecordingEffects() { SetInstance(this); }
  ~RecordingEffects() override { SetInstance(nullptr); }
  RecordingEffects(const RecordingEffects&) = delete;
  RecordingEffects& operator=(const RecordingEffects&) = delete;
  int32_t StartEffect(int32_t nNumber, const void* pObj) override {
    const auto* pAnchor = static_cast<const ORV::COrv7Obj*>(pObj);
    starts.push_back({nNumber, pAnchor ? pAnchor->m_current.m_vPosition : zylib::Vector4{0, 0, 0, 0}});
    return 1;
  }
  std::vector<Start> starts;
};

// A player plane that keeps the impacts it is handed.
class RecordingPlane : public ORV::COrv7ObjPlayerPlane {
public:
  int32_t OnDamage(ORV::SArmsImpactData* pImpact, int32_t nWord, int32_t /*nSender*/) override {
    if (pImpact) impacts.push_back(*pImpact);
    words.push_back(nWord);
    return 1;
  }
  std::vector<ORV::SArmsImpactData> impacts;
  std::vector<int32_t> words;
};

}  // namespace fakes
