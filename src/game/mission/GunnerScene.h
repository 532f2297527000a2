// The gunner scene: the in-game cinema a gunner mission's carrier follows, as the gunner
// sequencer drives it (sections, frames, bindings of mission objects to its tracks). One global
// scene exists while a gunner mission runs. The cinematics install the maker of the real scene;
// until then the scene made is this class itself: a timeline of frames with an optional table of
// section start frames and of object names per section, binding nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"

namespace ORV {
class COrv7ObjBase;
}

class COrv7GunnerScene {
public:
  struct Binding {
    int32_t nTrackGroup = 0;
    int32_t nTrack = 0;
    int32_t nSlot = 0;
    int32_t nOrder = 0;
    const ORV::COrv7ObjBase* pObject = nullptr;
    bool bMark = false;
  };
  using Maker = COrv7GunnerScene* (*)();
  // The maker of the scene Create makes; null restores this class.
  static void SetMaker(Maker pfnMaker);
  // Makes the global scene (a former one is destroyed first).
  static COrv7GunnerScene* Create();
  static COrv7GunnerScene* Get();
  static void Destroy();

  virtual ~COrv7GunnerScene() = default;
  // The variant of the mission and the second hash kept in the scene.
  virtual void SelectVariant(uint32_t uVariant, uint32_t uSecond) {
    m_uVariant = uVariant;
    m_uSecondHash = uSecond;
  }
  // The scene's three per-frame operations with 0 elapsed time while it loads.
  virtual void StepLoad() {}
  virtual bool IsLoaded() const { return true; }
  virtual bool IsPlayReady() const { return true; }
  // The scene's current section (1 from the start).
  virtual int32_t GetSection() const;
  virtual void SetSection(int32_t nSection) { m_nSection = nSection; }
  // Seeking towards a section; a scene without a section table stands in any section sought.
  virtual void BeginSeek(int32_t nSection) {
    m_bSeeking = true;
    m_nSeekTarget = nSection;
  }
  virtual void EndSeek() { m_bSeeking = false; }
  // The player's speed and the cinema's rate.
  virtual void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  // One frame of the player in its speed's direction; false in its end state (nothing moved).
  virtual bool StepPlayerFrame();
  virtual float GetPlayerPosition() const { return static_cast<float>(m_nFrame); }
  virtual int32_t GetFrameNumber() const { return m_nFrame; }
  // The sub-frame fraction the player draws with.
  virtual void SetFraction(float fFraction) { m_fFraction = fFraction; }
  // The sequence takes one frame; one step without a frame.
  virtual void TakeFrame();
  virtual void TakeStep() { ++m_nSteps; }
  virtual bool IsSequenceEnded() const { return m_bEnded; }
  virtual void ClearEnded() { m_bEnded = false; }
  virtual void ResetTimeline() { m_fCinemaTime = 0.0f; }
  virtual void AdvanceCinema(float fDelta) { m_fCinemaTime += fDelta; }
  virtual void Bind(const Binding& binding) { m_bindings.push_back(binding); }
  virtual void ReleaseBindings() { m_bindings.clear(); }
  // The 1-based place of the name among the objects the scene lists for the section; 0 none.
  virtual int32_t FindObjectName(int32_t nSection, NameHash uName) const;

  // The least form's timeline: the frame count (0 endless), the first frame of sections 1, 2,
  // ... and the object names of each section.
  int32_t m_nFrameCount = 0;
  std::vector<int32_t> m_sectionStarts;
  std::vector<std::vector<NameHash>> m_sectionNames;
  int32_t m_nFrame = 0;
  int32_t m_nSteps = 0;
  int32_t m_nSection = 1;
  int32_t m_nSeekTarget = 1;
  bool m_bSeeking = false;
  bool m_bEnded = false;
  float m_fSpeed = 1.0f;
  float m_fFraction = 0.0f;
  float m_fCinemaTime = 0.0f;
  uint32_t m_uVariant = 0;
  uint32_t m_uSecondHash = 0;
  std::vector<Binding> m_bindings;
};
