// The library's process-wide state, kept once per machine: the machine is the platform's current
// user, so a host and its clients can share one process (each steps with its own user current).
#pragma once
#include <cstdint>

namespace KELV {

// One row of the player node table (indexed by player number).
struct SKelvPlayerNodeInfo {
  float fSendTime;
  float fSendInterval;
  float fRecvTime;
  float fRecvInterval;
  uint32_t nValue;
  uint16_t nNodeId;
  uint16_t nPort;
};

struct SKelvNetContext {
  uint64_t nUser = 0;
  uint16_t anPortIndex[16] = {};
  uint32_t nPacketSequence = 0;
  uint32_t nSteamPacketSequence = 0;
  SKelvPlayerNodeInfo aPlayerNode[16] = {};
  int32_t nSendItemLimit = 0;
  uint32_t nDebugFlags = 0xFFFF;
};

// The context of the current user, created on first use; it lives as long as the process.
SKelvNetContext& KelvNetContext();
// Every context back to its start values (tests).
void KelvNetResetContexts();

// The library's 32-bit millisecond tick; a test may install its own source (null restores).
using PFN_KELV_TICK = uint32_t (*)();
void KelvSetTickSource(PFN_KELV_TICK pfn);
uint32_t KelvTickMs();

}  // namespace KELV
