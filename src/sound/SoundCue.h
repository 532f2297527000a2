// A cue of a bank played at a world position, with a voice handle whose position can follow.
// The bank is the sound manager's bank slot; without a manager, or with no such cue in the
// slot, no voice starts and the handle stays invalid. The last request is kept for tests.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "sound/Sound.h"

class COrv7SoundCue {
public:
  // Owns one count of its voice's handles; a moved-from handle holds nothing.
  struct Handle {
    COrv7SoundHandle voice;
    Handle() = default;
    Handle(const Handle& o) = default;
    Handle(Handle&& o) noexcept : voice(o.voice) { o.voice.Release(); }
    Handle& operator=(const Handle& o) {
      voice = o.voice;
      return *this;
    }
    Handle& operator=(Handle&& o) noexcept {
      if (this != &o) {
        voice = o.voice;
        o.voice.Release();
      }
      return *this;
    }
    bool IsValid() const { return voice.IsValid(); }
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
    Handle h;
    COrv7Sound* pSound = GetSoundManager();
    if (pSound && nBank >= 0) {
      const zylib::Vector4 v{r.afPosition[0], r.afPosition[1], r.afPosition[2], 1.0f};
      pSound->PlayAt(&h.voice, static_cast<uint32_t>(nBank), nCue, pPosition ? &v : nullptr, nPriority);
    }
    return h;
  }
  static void SetPosition(const Handle& handle, const float* pPosition) {
    if (pPosition && handle.IsValid()) {
      COrv7SoundHandle voice = handle.voice;
      voice.SetPosition(pPosition[0], pPosition[1], pPosition[2]);
      voice.Release();
    }
  }
  static void Release(Handle& handle) { handle.voice.Release(); }
  static Request& LastRequest() {
    static Request s;
    return s;
  }
};
