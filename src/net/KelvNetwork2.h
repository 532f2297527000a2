// The networking library's session facade, as far as the process shell uses it.
#pragma once
#include <cstdint>

namespace KELV {

#pragma pack(push, 1)
// Lobby-join request: a flag byte (1) followed directly by the 64-bit lobby id.
struct SLobbyJoinRecord {
  uint8_t nFlag;
  uint64_t nLobbyId;
};
#pragma pack(pop)
static_assert(sizeof(SLobbyJoinRecord) == 9, "the join record has no padding");

}  // namespace KELV

class CKelvNetwork2 {
public:
  // Asks the session's system object to join the lobby. Without the networking library
  // the request is only kept (LastJoinRequest) and reported on the debugger output.
  void JoinLobbyById(const KELV::SLobbyJoinRecord* pRecord);
  bool HasJoinRequest() const { return m_bJoinRequested; }
  // The room state: 2 and 3 while in a room; no room is ever entered yet.
  int32_t GetRoomState() const { return m_nRoomState; }
  // Forgets the session (no session exists yet: only counted).
  void ResetSession() { ++m_nSessionResets; }
  // Asks the session to close (no session is open: only counted).
  void CloseSession() { ++m_nCloseRequests; }
  int32_t m_nCloseRequests = 0;
  int32_t m_nRoomState = 0;
  int32_t m_nSessionResets = 0;
  uint64_t LastJoinRequest() const { return m_nJoinLobbyId; }

private:
  bool m_bJoinRequested = false;
  uint64_t m_nJoinLobbyId = 0;
};
