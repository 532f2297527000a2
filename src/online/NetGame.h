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
  // This peer's session player index; 0 while no session exists.
  static int32_t GetOwnPlayerNo();
  // Tells the session that this peer is slow to load (no session: only counted).
  static void NotifySlowLoad();
  static int32_t GetSlowLoadNotices();
};
