// Steam stand-in: peer-to-peer messages between users. Users are 64-bit ids; the sending user is
// the current user (SteamUser). Reliable sends arrive in order and whole; unreliable sends are
// subject to the loss, delay and duplication knobs of sim_networking.h.
#pragma once
#include <cstdint>

enum EP2PSend {
  k_EP2PSendUnreliable = 0,
  k_EP2PSendUnreliableNoDelay = 1,
  k_EP2PSendReliable = 2,
  k_EP2PSendReliableWithBuffering = 3,
};

enum EP2PSessionError {
  k_EP2PSessionErrorNone = 0,
  k_EP2PSessionErrorNotRunningApp = 1,
  k_EP2PSessionErrorNoRightsToApp = 2,
  k_EP2PSessionErrorDestinationNotLoggedIn = 3,
  k_EP2PSessionErrorTimeout = 4,
};

struct P2PSessionState_t {
  uint8_t m_bConnectionActive;
  uint8_t m_bConnecting;
  uint8_t m_eP2PSessionError;
  uint8_t m_bUsingRelay;
  int32_t m_nBytesQueuedForSend;
  int32_t m_nPacketsQueuedForSend;
  uint32_t m_nRemoteIP;
  uint16_t m_nRemotePort;
};

// Notification: a user sent first and waits for the session to be accepted.
struct P2PSessionRequest_t {
  enum { k_iCallback = 1202 };
  uint64_t m_steamIDRemote;
};

// Notification: a session could not be kept up.
struct P2PSessionConnectFail_t {
  enum { k_iCallback = 1203 };
  uint64_t m_steamIDRemote;
  uint8_t m_eP2PSessionError;
};

class ISteamNetworking {
public:
  virtual ~ISteamNetworking() = default;
  // Queues the bytes for the user on the channel; false for an invalid user or more than 1 MiB.
  virtual bool SendP2PPacket(uint64_t uRemote, const void* pData, uint32_t nSize, EP2PSend eType,
                             int nChannel = 0) = 0;
  // True when a message for the current user waits on the channel; its size goes to *pnSize.
  virtual bool IsP2PPacketAvailable(uint32_t* pnSize, int nChannel = 0) = 0;
  // Takes the next message of the channel: copies at most nCapacity bytes, the message's full
  // size goes to *pnSize and its sender to *puRemote. False when nothing waits.
  virtual bool ReadP2PPacket(void* pDest, uint32_t nCapacity, uint32_t* pnSize, uint64_t* puRemote,
                             int nChannel = 0) = 0;
  // Accepts the session a user asked for by sending first.
  virtual bool AcceptP2PSessionWithUser(uint64_t uRemote) = 0;
  // Closes the session with the user on every channel: the user's waiting messages are dropped.
  virtual bool CloseP2PSessionWithUser(uint64_t uRemote) = 0;
  // The session with the user; false when there is none. A peer process that went away shows
  // as an inactive session with k_EP2PSessionErrorTimeout.
  virtual bool GetP2PSessionState(uint64_t uRemote, P2PSessionState_t* pState) = 0;
};

ISteamNetworking* SteamNetworking();
