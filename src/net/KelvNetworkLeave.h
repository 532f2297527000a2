// Takes a session down: withdraws a pending lobby join, stops the voice chat, lets the
// application prepare, tells the other members, closes the network modes and the UDP
// endpoints, closes the lobby and resets the room. Every wait has a limit, so the procedure
// also ends when it is stepped in a loop without frames.
#pragma once
#include <cstdint>

namespace KELV {

class CKelvNetwork0;

class CKelvNetworkLeave {
public:
  // Waits end after this many seconds or this many steps, whichever comes first.
  static constexpr double kWaitLimit = 15.0;
  static constexpr double kVoiceLimit = 5.0;
  static constexpr int32_t kStepLimit = 100000;

  explicit CKelvNetworkLeave(CKelvNetwork0* pCore) : m_pCore(pCore) {}
  bool Begin();
  void Step();
  int32_t GetStep() const { return m_nStep; }
  int32_t GetOutcome() const { return m_nOutcome; }
  // 1 at the success step (19), 2 at the failure step (20), else 0.
  int32_t GetResult() const { return m_nStep == 19 ? 1 : m_nStep == 20 ? 2 : 0; }

private:
  bool WaitOver(double fSeconds) const;
  void Go(int32_t nStep);

  CKelvNetwork0* m_pCore;
  int32_t m_nStep = 0;
  int32_t m_nOutcome = 0;
  uint32_t m_nWaitStartMs = 0;
  int32_t m_nWaitSteps = 0;
};

}  // namespace KELV
