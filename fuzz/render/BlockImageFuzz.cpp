// The block encoder's sized image entry: a pitch, a block count and the two buffer sizes from the
// first bytes, the pixels from the rest, each buffer allocated at exactly its stated size. The
// entry either refuses (writing nothing) or writes exactly count blocks; it never reads or
// writes past either buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/CompressBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 7) return 0;
  const uint32_t pitch = pData[0] | (pData[1] & 0x3) << 8;  // up to 1023 bytes
  const uint32_t count = pData[2];
  const size_t nBlockBytes = pData[3] | (pData[4] & 0xF) << 8;
  const uint32_t flags = pData[5] & 1;
  const size_t nPixelBytes = nSize - 6;
  std::vector<uint8_t> pixels(pData + 6, pData + nSize);
  std::vector<uint8_t> blocks(nBlockBytes + 1, 0xA5);
  const bool bDone = CBlockCompressor::CompressImageDxt3(blocks.data(), nBlockBytes, pixels.data(), nPixelBytes, pitch,
                                                         count, flags);
  const size_t nWritten = bDone ? static_cast<size_t>(count) * 16 : 0;
  if (bDone && nWritten > nBlockBytes) std::abort();
  for (size_t i = nWritten; i < blocks.size(); ++i)
    if (blocks[i] != 0xA5) std::abort();
  return 0;
}
