// The recolour job over fuzzed texture blocks: the input gives the six colours (24 bytes, as the
// colour settings hold them), a block count byte, then the destination's explicit-alpha blocks
// and the two masks' interpolated-alpha blocks, each in a buffer of exactly the run's size. The
// job decodes, blends and re-encodes in place as the blender's work items do: the masks never
// change, nothing past the run's bytes is written, and blocks after the last full step of a long
// run stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/model/PlayerTextureBlender.h"

namespace {

using Job = ORV::COrv7BlendColorEditTextureJob;
constexpr size_t kBlock = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  constexpr size_t kHead = 24 + 1;
  if (nSize < kHead) return 0;
  uint32_t auColours[6];
  std::memcpy(auColours, pData, sizeof auColours);
  float afParams[ORV::COrv7PlayerTextureBlender::kParamFloats];
  ORV::COrv7PlayerTextureBlender::MakeColourParameters(auColours, afParams);

  // Blocks in the run: at most what the input holds for all three textures.
  const size_t nHeld = (nSize - kHead) / (3 * kBlock);
  const size_t nBlocks = pData[24] < nHeld ? pData[24] : nHeld;
  if (nBlocks == 0) return 0;
  const size_t nBytes = nBlocks * kBlock;
  const uint8_t* pSource = pData + kHead;
  std::unique_ptr<uint8_t[]> dest(new uint8_t[nBytes]), mask1(new uint8_t[nBytes]), mask2(new uint8_t[nBytes]);
  std::memcpy(dest.get(), pSource, nBytes);
  std::memcpy(mask1.get(), pSource + nBytes, nBytes);
  std::memcpy(mask2.get(), pSource + 2 * nBytes, nBytes);

  ORV::SOrv7BlendWorkItem item{};
  item.pDestination = dest.get();
  item.pMask1 = mask1.get();
  item.pMask2 = mask2.get();
  item.nBytes = static_cast<uint32_t>(nBytes);
  item.pParams = afParams;
  item.nParamSize = 96;
  item.nBlocks = static_cast<uint32_t>(nBlocks);
  item.nOne = 1;
  Job job;
  job.Set(item);
  job.Run();

  if (std::memcmp(mask1.get(), pSource + nBytes, nBytes) != 0 ||
      std::memcmp(mask2.get(), pSource + 2 * nBytes, nBytes) != 0)
    std::abort();
  const size_t nDone = nBlocks >= Job::kStepBlocks ? nBlocks / Job::kStepBlocks * Job::kStepBlocks : nBlocks;
  if (std::memcmp(dest.get() + nDone * kBlock, pSource + nDone * kBlock, nBytes - nDone * kBlock) != 0) std::abort();
  // A pixel blended twice from the same decoded values gives the same bytes.
  uint8_t a[4] = {pSource[0], pSource[1], pSource[2], pSource[3]}, b[4];
  std::memcpy(b, a, 4);
  Job::BlendPixel(a, pSource + 4, pSource + 8, afParams);
  Job::BlendPixel(b, pSource + 4, pSource + 8, afParams);
  if (std::memcmp(a, b, 4) != 0) std::abort();
  return 0;
}
