#include "engine/frontend/MotionDecoder.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace QX::Motion {
namespace {

int16_t ReadInt16(const uint8_t* p) {
  int16_t n;
  std::memcpy(&n, p, sizeof(n));
  return n;
}

// Start of frame nFrame; the stride 3G wraps as a 16-bit signed value.
const uint8_t* FrameStart(const void* pData, int32_t nFrame) {
  const auto* p = static_cast<const uint8_t*>(pData);
  const int16_t nStride = static_cast<int16_t>(3 * ReadInt16(p + 2));
  return p + 4 + 2 * static_cast<intptr_t>(nFrame) * nStride;
}

// The format's 32-bit address field takes the low half of a native address.
uint32_t AddressWord(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

Decoder::~Decoder() = default;

int32_t Decoder::DecodeNbAtom(const void* pData) {
  std::printf("QX::Motion::Decoder::DecodeNbAtom( 0x%08x )\n", AddressWord(pData));
  return 0;
}

int32_t Decoder::DecodeNbFrame(const void* pData) {
  std::printf("QX::Motion::Decoder::DecodeNbFrame( 0x%08x )\n", AddressWord(pData));
  return 0;
}

void Decoder::DecodeAtom(float*, const void*, int32_t, int32_t) {}

const void* Decoder::DecodeFrame(float*, const void*, int32_t, int32_t) { return nullptr; }

DecoderGyb::~DecoderGyb() = default;

int32_t DecoderGyb::DecodeNbAtom(const void* pData) {
  return 3 * static_cast<int32_t>(ReadInt16(static_cast<const uint8_t*>(pData) + 2));
}

int32_t DecoderGyb::DecodeNbFrame(const void* pData) { return ReadInt16(static_cast<const uint8_t*>(pData)); }

void DecoderGyb::DecodeAtom(float* pOut, const void* pData, int32_t nFrame, int32_t nIndex) {
  *pOut = static_cast<float>(ReadInt16(FrameStart(pData, nFrame) + 2 * static_cast<intptr_t>(nIndex)));
}

const void* DecoderGyb::DecodeFrame(float* pOut, const void* pData, int32_t nFrame, int32_t nCount) {
  const uint8_t* pSrc = FrameStart(pData, nFrame);
  int32_t nLeft = nCount;
  for (; nLeft >= 4; nLeft -= 4, pSrc += 8, pOut += 4) {
    pOut[0] = static_cast<float>(ReadInt16(pSrc));
    pOut[1] = static_cast<float>(ReadInt16(pSrc + 2));
    pOut[2] = static_cast<float>(ReadInt16(pSrc + 4));
    pOut[3] = static_cast<float>(ReadInt16(pSrc + 6));
  }
  for (; nLeft > 0; --nLeft, pSrc += 2) *pOut++ = static_cast<float>(ReadInt16(pSrc));
  return pSrc;
}

namespace {

// The engine's one decoder. Its storage holds a Gyb decoder or, once finalised, a base decoder;
// switching replaces the object in place, so the address callers hold stays valid.
static_assert(sizeof(DecoderGyb) == sizeof(Decoder));
alignas(Decoder) unsigned char s_aDecoderStorage[sizeof(DecoderGyb)];
int32_t s_nInstalled = 0;

Decoder* StaticDecoder() { return std::launder(reinterpret_cast<Decoder*>(s_aDecoderStorage)); }

template <class T>
void ReplaceStaticDecoder() {
  StaticDecoder()->~Decoder();
  ::new (static_cast<void*>(s_aDecoderStorage)) T();
}

// Built as a Gyb decoder at load time; reset to the base class at exit, nothing else.
struct StaticDecoderLifetime {
  StaticDecoderLifetime() { ::new (static_cast<void*>(s_aDecoderStorage)) DecoderGyb(); }
  ~StaticDecoderLifetime() { ReplaceStaticDecoder<Decoder>(); }
} s_decoderLifetime;

}  // namespace
}  // namespace QX::Motion

void QxMotionInitialize() {
  QX::Motion::ReplaceStaticDecoder<QX::Motion::DecoderGyb>();
  QX::Motion::s_nInstalled = 1;
}

QX::Motion::Decoder* QxMotionGetDecoder() {
  QxMotionInitialize();
  return QX::Motion::StaticDecoder();
}

void QxMotionFinalize() {
  QX::Motion::s_nInstalled = 0;
  QX::Motion::ReplaceStaticDecoder<QX::Motion::Decoder>();
}

int32_t QxMotionIsInstalled() { return QX::Motion::s_nInstalled; }
