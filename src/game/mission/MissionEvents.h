// The game framework as the mission event hub reaches it: restarts and the mission's end code.
#pragma once
#include <cstdint>

class IOrv7GameFramework {
public:
  virtual ~IOrv7GameFramework() = default;
  virtual void RequestRestart() = 0;
  virtual void RequestCheckpointRestart() = 0;
  virtual void ResetSubsystems() = 0;
  virtual void SetEndCode(int32_t nCode) = 0;

  // Bit 0 end requested, 1 paused, 2 phase changed this frame, 3 restart requested, 4 restart
  // from checkpoint.
  uint32_t m_uFlags = 0;
  // 0 running, 1 mission ended normally, 2 quit, 3 retry.
  int32_t m_nEndCode = 0;
};
