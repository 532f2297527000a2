// The bases of every property and save record. A save record writes and reads
// a fixed number of bytes at a 32-bit offset the caller holds; a null buffer
// makes a size pass that advances the offset exactly as a real write does.
#pragma once
#include <cstdint>

class COrv7PropertyBase {
public:
  virtual ~COrv7PropertyBase() = default;
  virtual void Reset() {}
  virtual void Release() {}
};

class COrv7SavePropertyBase : public COrv7PropertyBase {
public:
  virtual bool Write(void* pBuffer, uint32_t* puOffset) = 0;
  // False when a stored count does not fit its list; the caller then drops the
  // whole read. The container checks the buffer holds the full layout first.
  virtual bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) = 0;

  static void WriteBytes(void* pBuffer, uint32_t* puOffset, const void* pSource, uint32_t uCount);
  static void ReadBytes(void* pDestination, uint32_t uCount, const void* pBuffer, uint32_t* puOffset);
  static void WriteU32(void* pBuffer, uint32_t* puOffset, uint32_t uValue) { WriteBytes(pBuffer, puOffset, &uValue, 4); }
  // 0 when the buffer is null.
  static uint32_t ReadU32(const void* pBuffer, uint32_t* puOffset);
};
