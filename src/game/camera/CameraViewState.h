// The state a view saves on a camera switch and loads back in replay playback. The bytes come
// from replay files: readers check every size and value before they change anything.
//
// Layout (little-endian): the camera number, then words of the view's own.
#pragma once
#include <cstdint>
#include <cstring>

struct CameraViewState {
  static constexpr uint32_t kCapacity = 64;
  uint32_t uSize = 0;  // bytes used of abData
  uint8_t abData[kCapacity] = {};

  void Clear() { uSize = 0; }
  // False (nothing written) when the word does not fit.
  bool PutI32(int32_t n) {
    if (uSize > kCapacity || kCapacity - uSize < 4) return false;
    std::memcpy(abData + uSize, &n, 4);
    uSize += 4;
    return true;
  }
  // The word at byte uAt when it lies inside the used bytes.
  bool GetI32(uint32_t uAt, int32_t* pOut) const {
    if (uSize > kCapacity || uAt > uSize || uSize - uAt < 4) return false;
    std::memcpy(pOut, abData + uAt, 4);
    return true;
  }
};
