// The online-play manager as the process shell calls it.
#pragma once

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
};
