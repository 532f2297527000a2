// Loads arbitrary bytes as a UI movie the way the player library does: a copy of the image,
// the header check with byte-order conversion, then the in-memory loader; a loaded movie has
// every byte it hands out read. The image lies in a block of its exact size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexil/ByteOrder.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/MovieTouch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::AllocWrapper allocator(functions);
  vexil::MemoryContext ctx(&allocator);

  // Straight from the backing allocator, so that the block ends where the image does.
  auto* pBlock = static_cast<uint8_t*>(allocator.Allocate(nSize + vexil::kBlockHeaderSize));
  if (!pBlock) return 0;
  vexil::MemoryAllocator* pOwner = &allocator;
  std::memcpy(pBlock, &pOwner, sizeof pOwner);
  uint8_t* pImage = pBlock + vexil::kBlockHeaderSize;
  if (nSize) std::memcpy(pImage, pData, nSize);
  vexil::ChunkIterator it;
  it.pImage = pImage;
  it.nImageSize = nSize;
  const int nCode = vexil::PrepareMovieImage(it);
  if (nCode == vexil::kHeaderValid && it.bSwapped) vexil::SwapMovieChunks(it);
  vexil::MovieData* pMovie = vexil::LoadMovieData(&ctx, pImage, nSize);
  if (!pMovie) {
    vexil::Free(pImage);
    return 0;
  }
  pMovie->pImage = pImage;
  pMovie->nImageSize = nSize;
  volatile uint32_t sink = vexil_fuzz::TouchMovie(*pMovie);
  (void)sink;
  vexil::DestroyMovieData(pMovie);
  vexil::Free(pMovie);
  return 0;
}
