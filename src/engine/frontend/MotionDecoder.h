// The engine's motion decoder interface: a decoder tells how many frames a motion block holds and
// how many values (atoms) each frame carries, and decodes frame values into floats. The base class
// only reports that it was reached; DecoderGyb reads blocks of plain 16-bit integers. The game's
// packed-motion codec is separate and does not go through this interface.
#pragma once
#include <cstdint>

namespace QX::Motion {

class Decoder {
public:
  Decoder() = default;
  // Slot order: destructor, DecodeNbAtom, DecodeNbFrame, DecodeAtom, DecodeFrame.
  virtual ~Decoder();
  // Values per frame; the base prints its name and the block address to standard output and
  // returns 0, which callers read as a block without values.
  virtual int32_t DecodeNbAtom(const void* pData);
  // Frames in the block; the base prints like DecodeNbAtom and returns 0.
  virtual int32_t DecodeNbFrame(const void* pData);
  // Value nIndex of frame nFrame into *pOut; the base does nothing.
  virtual void DecodeAtom(float* pOut, const void* pData, int32_t nFrame, int32_t nIndex);
  // nCount consecutive values from value 0 of frame nFrame into pOut[0..nCount-1]; returns the
  // position after the last value read. The base does nothing and returns null.
  virtual const void* DecodeFrame(float* pOut, const void* pData, int32_t nFrame, int32_t nCount);
};

// Gyb block, little-endian, 2-byte aligned: int16 frame count F, int16 group count G, then
// F x 3G int16 values frame after frame. Values convert exactly, without scale or offset.
// Nothing is checked: the caller keeps frame, index and count inside the block. The frame
// stride 3G is formed in 16-bit signed arithmetic, so G must stay at or below 10922.
class DecoderGyb : public Decoder {
public:
  DecoderGyb() = default;
  ~DecoderGyb() override;
  int32_t DecodeNbAtom(const void* pData) override;
  int32_t DecodeNbFrame(const void* pData) override;
  void DecodeAtom(float* pOut, const void* pData, int32_t nFrame, int32_t nIndex) override;
  const void* DecodeFrame(float* pOut, const void* pData, int32_t nFrame, int32_t nCount) override;

  // A Gyb decoder lives in static storage: deleting one never frees memory.
  static void operator delete(void*) {}
};

}  // namespace QX::Motion

// Makes the engine's static decoder a Gyb decoder and sets the installed flag; the last step of
// the engine's module start. Calling it again leaves the same state.
void QxMotionInitialize();
// Does what QxMotionInitialize does and returns the static decoder.
QX::Motion::Decoder* QxMotionGetDecoder();
// Clears the installed flag and resets the static decoder to the base class.
void QxMotionFinalize();
// The installed flag: 0 at load, 1 once installed, 0 again after QxMotionFinalize.
int32_t QxMotionIsInstalled();
