// The player's lock-on as the player object and plane call it. Least form: the target handle,
// counts of its steps and the candidate table the HUD reads, which nothing fills yet (a cycle
// finds no next target).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7Obj_Seeker;

class COrv7Obj_Lockon {
public:
  static constexpr int32_t kMaxCandidates = 8;
  // One lock-on candidate: lock progress 0..1, locked, and its screen position when placed.
  struct Candidate {
    float fProgress = 0.0f;
    uint8_t bLocked = 0;
    uint8_t bPlaced = 0;
    zylib::Vector2 screen = {0.0f, 0.0f};
  };
  int32_t GetCandidateCount() const {
    return m_nCandidates < 0 ? 0 : (m_nCandidates > kMaxCandidates ? kMaxCandidates : m_nCandidates);
  }
  // Index below GetCandidateCount.
  const Candidate& GetCandidate(int32_t i) const { return m_aCandidates[i]; }
  // 1 with the screen position when the candidate is placed on the screen.
  int32_t GetScreenPosition(int32_t i, zylib::Vector2* pOut) const {
    if (i < 0 || i >= GetCandidateCount() || !m_aCandidates[i].bPlaced) return 0;
    *pOut = m_aCandidates[i].screen;
    return 1;
  }
  // A seeker of this component gained its lock.
  void OnSeekerLocked(COrv7Obj_Seeker* /*pSeeker*/) { m_pLastStartedSeeker = nullptr; }

  void Reset() { m_target = COrv7ObjHandle(); }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void IdleStep() { ++m_nIdleSteps; }
  void SelectStep(float /*fDelta*/, const zylib::Vector4& /*forward*/) { ++m_nSelectSteps; }
  void CycleNext() { ++m_nCycles; }
  void UpdateMovement() {}
  void SetModeFlag(bool bOn) { m_bModeFlag = bOn ? 1 : 0; }

  COrv7ObjHandle m_target;
  int32_t m_nUpdates = 0;
  int32_t m_nIdleSteps = 0;
  int32_t m_nSelectSteps = 0;
  int32_t m_nCycles = 0;
  uint8_t m_bModeFlag = 0;
  Candidate m_aCandidates[kMaxCandidates];
  int32_t m_nCandidates = 0;
  COrv7Obj_Seeker* m_pLastStartedSeeker = nullptr;
};

}  // namespace ORV
