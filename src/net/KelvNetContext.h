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
  // Received packets refused for their sender or their form, by sender and reason.
  struct SRefusal {
    uint64_t nFrom;
    const char* pszReason;
    uint64_t nCount;
  };
  static constexpr int32_t kRefusalRows = 32;
  SRefusal aRefusal[kRefusalRows] = {};
  int32_t nRefusalRows = 0;
  uint64_t nRefused = 0;
};

// The context of the current user, created on first use; it lives as long as the process.
SKelvNetContext& KelvNetContext();
// Every context back to its start values (tests).
void KelvNetResetContexts();

// Counts a received packet of the current machine refused for its sender or its form (the
// reason a fixed text) and reports it on standard error,
// "online: refused N packets from member M user U (REASON)", at the first refusal of a sender and
// reason and then at every power of two. Member -1: the sender is no member of the room. The
// table keeps 32 sender and reason pairs; further pairs share its last row.
void KelvNetRefuse(uint64_t nFrom, int32_t nMember, const char* pszReason);
// The current machine's refused packets: all of them (null) or those of one reason text.
uint64_t KelvNetRefusedCount(const char* pszReason = nullptr);

// The library's 32-bit millisecond tick; a test may install its own source (null restores).
using PFN_KELV_TICK = uint32_t (*)();
void KelvSetTickSource(PFN_KELV_TICK pfn);
uint32_t KelvTickMs();

}  // namespace KELV
