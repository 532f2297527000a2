// Two blobs from one fuzz input: the first four bytes give the first blob's length (cut to what
// is there), the rest follows. Each is copied into 4-byte aligned storage, as the resource
// system hands out its data.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzzsplit {

struct Blobs {
  std::vector<uint32_t> first, second;
  uint32_t uFirstSize = 0, uSecondSize = 0;
};

// False when the input is too short to hold the length.
inline bool Split(const uint8_t* pData, size_t nSize, Blobs* pOut) {
  if (nSize < 4) return false;
  uint32_t uSplit;
  std::memcpy(&uSplit, pData, 4);
  const size_t nRest = nSize - 4;
  if (uSplit > nRest) uSplit = static_cast<uint32_t>(nRest);
  pOut->uFirstSize = uSplit;
  pOut->uSecondSize = static_cast<uint32_t>(nRest - uSplit);
  pOut->first.assign(uSplit / 4 + 1, 0);
  pOut->second.assign(pOut->uSecondSize / 4 + 1, 0);
  std::memcpy(pOut->first.data(), pData + 4, uSplit);
  std::memcpy(pOut->second.data(), pData + 4 + uSplit, pOut->uSecondSize);
  return true;
}

}  // namespace fuzzsplit
