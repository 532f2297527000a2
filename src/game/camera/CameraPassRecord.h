// A recorded camera move as it lies in package data, and one sampled key of it.
//
// Record layout (little-endian): key hash, key count N, key interval (s), has-lens byte,
// has-time-scale byte, a reserved byte, format version (1 to 3), pass kind, then a
// version-dependent tail of flag and slot words and the arrays (N keys of 32 bytes, then N lens
// blocks of 24, N time scales of 4, N target vectors of 12, each only when present). The slot
// words hold self-relative offsets to the arrays once fixed up; absent arrays are told by the
// flags, never by their slots.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/RelOffset.h"
#include "core/math/Vector.h"
#include "game/camera/Camera.h"

struct alignas(16) CameraPassSample {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vTarget = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 qRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  float fFieldOfView = 0.0f;  // degrees
  int32_t nFrame = 0;         // 1-based, 30 a second
  LensBlock lens;
  TimeScaleRequest timeScale;

  // Position lerp (t unclamped, w from b), rotation slerp, field of view (t clamped), lens and
  // time-scale blends; the frame number and target vector are not written.
  static void Blend(const CameraPassSample& a, const CameraPassSample& b, float t, CameraPassSample* pOut);

  // this := a - b: vectors, degrees, frame and lens floats subtracted; rotation inverse(b) x a;
  // flags ORed (the time-scale flag a's, set when b's is 1).
  void Subtract(const CameraPassSample& a, const CameraPassSample& b);
  // this += d: rotation this x d (Hamilton); flags ORed.
  void Add(const CameraPassSample& d);
  // Blend, and the target vector (raw t) and frame number (t clamped, truncated) too.
  void Lerp(const CameraPassSample& a, const CameraPassSample& b, float t);
};

class CameraPassRecord {
public:
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kLensSize = 24;
  static constexpr size_t kTimeScaleSize = 4;
  static constexpr size_t kTargetSize = 12;
  static constexpr size_t kHeaderSize = 20;

  // Binds the record to the bytes [p, p + uSize) it may use. Valid when the version is 1 to 3,
  // the key count is at least 1 and every present array ends inside those bytes.
  bool Bind(uint8_t* p, size_t uSize);
  bool IsValid() const { return m_bValid; }
  bool IsFixedUp() const { return m_bFixedUp; }

  // Writes the array slots (and, for version 1, moves the lens word into the has-lens flag).
  // Doing it again changes nothing. False, with nothing written, for an invalid record.
  bool Fixup();

  uint32_t GetKey() const;
  int32_t GetKeyCount() const;
  float GetKeyInterval() const;
  int32_t GetVersion() const;
  int32_t GetKind() const;
  bool HasLens() const;
  bool HasTimeScale() const;
  // The target mode word of version 3 records, 0 for older ones.
  int32_t GetTargetMode() const;

  bool IsKind15Or16() const;
  bool IsKind0Or16Or20() const;
  bool IsKind2Or3Or23() const;
  bool IsKind17Or18() const;
  bool IsKind19Or20() const;
  bool IsKind6To8() const;
  bool IsKind23Or26() const;
  bool NeedsObject() const;
  // 2 for kinds 1, 3, 6, 7, 15, 18, 19 and 22; 0 for 23 and outside 0 to 25; else 1.
  int32_t GetKindGroup() const;

  // The arrays through their slots (null when absent, not fixed up or not inside the record).
  const uint8_t* GetKeys() const;
  const uint8_t* GetLensBlocks() const;
  const uint8_t* GetTimeScales() const;
  const uint8_t* GetTargets() const;

  const uint8_t* GetData() const { return m_p; }
  bool HasHeader() const { return m_p && m_uSize >= kHeaderSize; }

private:
  struct Layout {
    size_t uKeySlot, uLensSlot, uTimeScaleSlot, uTargetSlot, uKeys;
  };
  Layout GetLayout() const;
  const uint8_t* Resolve(size_t uSlot, size_t uNeed) const;

  uint8_t* m_p = nullptr;
  size_t m_uSize = 0;
  bool m_bValid = false;
  bool m_bFixedUp = false;
};

// One key: position, rotation rebuilt from its three stored components, field of view (degrees).
void DecodeCameraPassKey(const uint8_t* pKey, zylib::Vector4* pPosition, zylib::Vector4* pRotation,
                         float* pFieldOfView);
