// Gyb motion blocks through the engine's static decoder: the input is the block, copied into a
// buffer of exactly its size. The decoder checks nothing, so the target keeps to what its caller
// must: a header, a group count the 16-bit stride holds and every frame inside the buffer. Each
// frame is decoded whole and value by value; both give the block's own integers, and the frame
// decode ends where the next frame starts. The frame buffers are sized from a frame the block
// holds, so no input makes the target allocate more than its own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/frontend/MotionDecoder.h"

namespace {

int16_t At(const uint8_t* p, size_t uOffset) {
  int16_t n;
  std::memcpy(&n, p + uOffset, sizeof n);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 4) return 0;
  // A 16-bit-aligned copy of exactly the input's size.
  std::unique_ptr<uint16_t[]> block(new uint16_t[(nSize + 1) / 2]);
  std::memcpy(block.get(), pData, nSize);
  const auto* p = reinterpret_cast<const uint8_t*>(block.get());

  QX::Motion::Decoder* pDecoder = QxMotionGetDecoder();
  if (!QxMotionIsInstalled()) std::abort();
  const int32_t nFrames = pDecoder->DecodeNbFrame(p);
  const int32_t nAtoms = pDecoder->DecodeNbAtom(p);
  if (nFrames != At(p, 0) || nAtoms != 3 * At(p, 2)) std::abort();
  if (nFrames < 0 || nAtoms < 0 || At(p, 2) > 10922) return 0;
  const size_t uFrameBytes = 2 * static_cast<size_t>(nAtoms);
  if (uFrameBytes && static_cast<size_t>(nFrames) > (nSize - 4) / uFrameBytes) return 0;

  if (nFrames == 0 || nAtoms == 0) {
    // No values to read: the frame decode returns the frame's start and writes nothing.
    float fUntouched = 0.5f;
    if (nFrames > 0 && pDecoder->DecodeFrame(&fUntouched, p, nFrames - 1, 0) != p + 4) std::abort();
    if (fUntouched != 0.5f) std::abort();
    return 0;
  }
  const int32_t nPart = nAtoms / 2;
  std::vector<float> frame(static_cast<size_t>(nAtoms));
  std::vector<float> part(static_cast<size_t>(nPart));
  for (int32_t f = 0; f < nFrames; ++f) {
    const size_t uStart = 4 + static_cast<size_t>(f) * uFrameBytes;
    const void* pEnd = pDecoder->DecodeFrame(frame.data(), p, f, nAtoms);
    if (pEnd != p + uStart + uFrameBytes) std::abort();
    for (int32_t i = 0; i < nAtoms; ++i) {
      float fAtom = 0.0f;
      pDecoder->DecodeAtom(&fAtom, p, f, i);
      const float fWant = static_cast<float>(At(p, uStart + 2 * static_cast<size_t>(i)));
      if (fAtom != fWant || frame[static_cast<size_t>(i)] != fWant) std::abort();
    }
    // A part of the frame from its start reads the same values.
    pDecoder->DecodeFrame(part.data(), p, f, nPart);
    for (int32_t i = 0; i < nPart; ++i)
      if (part[static_cast<size_t>(i)] != frame[static_cast<size_t>(i)]) std::abort();
  }
  return 0;
}
