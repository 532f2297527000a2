// Small shared functions of the sound objects and the mission sound.
#pragma once
#include <cstdint>

namespace zylib {
struct Vector4;
}

// The two points match within 1/65536 on every axis, or lie at most fRange apart.
bool SoundIsWithin(const zylib::Vector4& a, const zylib::Vector4& b, float fRange);
// The length of b - a over x, y, z.
float SoundDistance(const zylib::Vector4& a, const zylib::Vector4& b);
// From the project's 15-bit generator (0..32767): truncate(r * n / 32767), r / 32767,
// r / 32767 * x, r / 32767 * 2x - (x + 0.0001).
int32_t SoundRandomInt(int32_t n);
float SoundRandom01();
float SoundRandomScaled(float x);
float SoundRandomSigned(float x);
