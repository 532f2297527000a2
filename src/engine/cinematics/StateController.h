// The sequencer's planner: a path of up to 13 states, performed top first, planned depth-first
// through the transition table.
#pragma once
#include <cstdint>

#include "engine/cinematics/Sequencer.h"

namespace QX::FW::IngameCinematics {

enum PlannerState : int32_t {
  kStateNone = 0,
  kStateInitialized = 1,
  kStateLocated = 2,
  kStateNormalMode = 3,
  kStateNormalSpeed = 4,
  kStatePlaying = 5,
  kStateStopped = 6,
  kStatePaused = 7,
  kStateVariableMode = 8,
  kStateForwardSpeed = 9,
  kStatePlayingForward = 10,
  kStateBackwardSpeed = 11,
  kStatePlayingBackward = 12,
};

struct StatePath {
  static constexpr int32_t kMax = 13;
  int32_t Top = -1;             // index of the top entry, -1 when empty
  int32_t Entries[kMax] = {};   // bottom first
  void Clear();
  void Push(int32_t n) { Entries[++Top] = n; }
  bool Contains(int32_t n) const;
};

class StateController : public Base {
 public:
  StateController();  // path {Initialized}
  StateController(const StateController&) = delete;
  StateController& operator=(const StateController&) = delete;

  void Reset();  // back to {Initialized}
  int32_t GetCurrent() const;
  // Plans from the current state to the target; false leaves the path unchanged.
  bool RequestState(int32_t nTarget);
  // Pops the top unless it is the last entry.
  void Advance();
  const StatePath& GetPath() const { return m_path; }

 private:
  static bool FindPath(int32_t nTarget, int32_t n, StatePath* pPath);
  StatePath m_path;
};

}  // namespace QX::FW::IngameCinematics
