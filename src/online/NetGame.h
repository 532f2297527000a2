// The online-play manager as the process shell calls it.
#pragma once
#include <cstdint>

class CKelvNetwork2;

class COrv7NetGame {
public:
  // Creates the network session facade.
  static void Start();
  static void Update();
  static void RunSessionStateMachine();
  // The facade, null before Start.
  static CKelvNetwork2* GetNetwork();
  static bool HasNetwork();

  // Leaving the session: no session is ever joined yet, so the leave is done at once (status 0;
  // 2 would mean in progress) and the session always reports gone.
  static void BeginLeave();
  static int32_t StepLeave();
  static void EndNetworkSide();
  static bool IsSessionGone();
  static void StepSession();
  // Clears the three session flags and the session data, then resets the network session.
  static void ResetSession();
  // Non-zero once the network session is closed (1 closed; other values a failure), after
  // which the online game is reset. No session is ever open: it reads closed at once.
  static int32_t PollSessionClosed();
  // Connecting to the online service: no service exists, so a connection fails at once
  // (result 0 pending, 1 connected, 2 failed; once non-zero it stays until the next begin).
  static void BeginConnect();
  static void StepConnect();
  static int32_t GetConnectResult();
  // Set when a network error was reported to the flow.
  static uint8_t& ErrorReported();

  struct SessionState {
    uint8_t abFlag[3] = {};
    int32_t anData[8] = {};
    int32_t nLeaves = 0;
  };
  static SessionState& GetSessionState();
  // This peer's session player index; 0 while no session exists.
  static int32_t GetOwnPlayerNo();
  // Tells the session that this peer is slow to load (no session: only counted).
  static void NotifySlowLoad();
  static int32_t GetSlowLoadNotices();
};
