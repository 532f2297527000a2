// The replay viewer's input words as the replay cameras read them: edge and held words, the
// zoom axis, two look axes, two zoom axes. Nothing fills them yet (the replay map's bindings do
// not name these controls), so they read 0 until the owner writes them.
#pragma once
#include <cstdint>

struct ReplayInputWords {
  uint32_t uEdge = 0;  // 0x2/0x4 mode, 0x10/0x20 table entry, 0x4000 event 15, 0x20000 re-choose
  uint32_t uHeld = 0;  // 0x10000 holds the shot
  float fZoomAxis = 0.0f;
  float afLookAxis[2] = {0.0f, 0.0f};
  float afZoomAxis[2] = {0.0f, 0.0f};
};

inline ReplayInputWords& GetReplayInputWords() {
  static ReplayInputWords s_words;
  return s_words;
}
