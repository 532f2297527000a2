// Test-built flight-parameter blobs: little-endian fields written at their offsets.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace flighttest {

struct Blob {
  std::vector<uint8_t> bytes;
  explicit Blob(size_t n, uint32_t uWord) : bytes(n, 0) { Word(0, uWord); }
  void Word(size_t off, uint32_t u) {
    for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  void F(size_t off, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Word(off, u);
  }
  void FloatsFrom(size_t off, size_t n, float first, float step = 1.0f) {
    for (size_t i = 0; i < n; ++i) F(off + 4 * i, first + step * static_cast<float>(i));
  }
  const void* data() const { return bytes.data(); }
  size_t size() const { return bytes.size(); }
};

// Layout B (806 bytes) with every read field set: graphs 1.., the rest from 100 on in offset
// order, the ratings 7..12 and the flag byte 0.
inline Blob MakeV90() {
  Blob b(806, 0x50410090u);
  b.FloatsFrom(4, 80, 1.0f);       // speedRot, rotGravR, speedGraph, diffNoseVelocityR
  b.FloatsFrom(324, 15, 100.0f);   // speedRotBiasASM, addRotR .. decRotR
  b.FloatsFrom(408, 16, 200.0f);   // standard yaw .. rotBiasDecele
  b.FloatsFrom(472, 18, 300.0f);   // accel group, speeds, take-off, drag
  b.FloatsFrom(544, 18, 400.0f);   // weapon bays
  b.FloatsFrom(616, 9, 500.0f);    // stagger
  for (int i = 0; i < 6; ++i) b.Word(652 + 4 * i, static_cast<uint32_t>(7 + i));
  b.FloatsFrom(676, 15, 600.0f);   // maxHp, stealth, drift move, drift start/end
  b.bytes[736] = 0;
  b.FloatsFrom(738, 10, 700.0f);   // buffet, stall altitudes
  b.FloatsFrom(778, 7, 800.0f);    // spheres, start angle, head-on
  return b;
}

// Layout A (710 bytes) the same way.
inline Blob MakeV71() {
  Blob b(710, 0x50410071u);
  b.FloatsFrom(4, 80, 1.0f);
  b.FloatsFrom(324, 12, 100.0f);   // addRotR .. decRotR
  b.FloatsFrom(396, 25, 200.0f);   // standard yaw .. speeds
  b.FloatsFrom(508, 9, 500.0f);    // stagger
  for (int i = 0; i < 6; ++i) b.Word(544 + 4 * i, static_cast<uint32_t>(7 + i));
  b.FloatsFrom(568, 15, 600.0f);
  b.bytes[628] = 0;
  b.FloatsFrom(630, 10, 700.0f);
  b.FloatsFrom(698, 3, 800.0f);    // npc sphere, start angle
  return b;
}

}  // namespace flighttest
