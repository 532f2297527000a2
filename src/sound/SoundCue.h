// A cue of a bank played at a world position, with a voice handle whose position can follow.
// Least form: no bank is loaded, so no voice starts (the handle stays invalid); the last request
// is kept for tests.
#pragma once
#include <cstdint>

class COrv7SoundCue {
public:
  struct Handle {
    int32_t nVoice = -1;
    bool IsValid() const { return nVoice >= 0; }
  };
  struct Request {
    int32_t nBank = -1;
    int32_t nCue = -1;
    float afPosition[3] = {};
    int32_t nPriority = 0;
    int32_t nCount = 0;
  };

  static Handle PlayAt(int32_t nBank, int32_t nCue, const float* pPosition, int32_t nPriority) {
    Request& r = LastRequest();
    r.nBank = nBank;
    r.nCue = nCue;
    for (int32_t i = 0; i < 3; ++i) r.afPosition[i] = pPosition ? pPosition[i] : 0.0f;
    r.nPriority = nPriority;
    ++r.nCount;
    return Handle();
  }
  static void SetPosition(const Handle& /*handle*/, const float* /*pPosition*/) {}
  static void Release(Handle& handle) { handle.nVoice = -1; }
  static Request& LastRequest() {
    static Request s;
    return s;
  }
};
