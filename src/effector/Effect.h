// The effect library object. The Init worker creates it; until then it does not exist.
#pragma once

class CEffect {
public:
  static bool Exists();
  // The object, null while it does not exist.
  static CEffect* GetInstance();
  // Starts the per-frame jobs at the end of a rendered frame.
  void KickFrameJobs();
};
