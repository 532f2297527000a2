/*
 * Pulls the tree settings out of a packed byte record whose fields follow no regular alignment, so
 * small helpers copy the bytes instead of casting pointers. Two independent entry points share the
 * same size check and write nothing when it fails. One fills the listed parameter words as raw
 * bits; the other converts the lighting values into two optional structures.
 */
#include "game/map/trees/TreeParameters.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t U32(const uint8_t* r, uint32_t o) {
  uint32_t u;
  std::memcpy(&u, r + o, 4);
  return u;
}
float F32(const uint8_t* r, uint32_t o) {
  float f;
  std::memcpy(&f, r + o, 4);
  return f;
}
int16_t I16(const uint8_t* r, uint32_t o) {
  int16_t n;
  std::memcpy(&n, r + o, 2);
  return n;
}
void PutF(uint32_t* w, int32_t n, float f) { std::memcpy(&w[n], &f, 4); }
// Nearest integer; values outside the 32-bit range (and NaN) give 0.
int32_t Round(float f) {
  // Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2.
  const float r = std::nearbyint(f);
  if (!(r > -2147483648.0f && r < 2147483648.0f)) return 0;
  return static_cast<int32_t>(r);
}

}  // namespace

bool FillTreeParameterRecord(const uint8_t* r, uint32_t uSize, uint32_t* w) {
  if (!r || !w || uSize < kTreeEnvironmentSize) return false;
  PutF(w, 0, F32(r, 0x554));
  PutF(w, 1, F32(r, 0x558));
  PutF(w, 2, F32(r, 0x59A));
  for (int32_t i = 0; i < 48; ++i) PutF(w, 3 + i, F32(r, 0x5B6 + 4 * static_cast<uint32_t>(i)));
  for (int32_t k = 0; k < 4; ++k) PutF(w, 51 + k, F32(r, 0x696 + 4 * static_cast<uint32_t>(k)));
  // Words 55 to 58 are skipped here and stay as the caller left them.
  for (int32_t k = 0; k < 8; ++k) PutF(w, 59 + k, F32(r, 0x676 + 4 * static_cast<uint32_t>(k)));
  w[67] = I16(r, 0x59E) == 0 ? 2u : 1u;
  w[68] = 1;
  w[69] = 1;
  w[70] = I16(r, 0x560) != 0 ? 1u : 0u;
  for (int32_t k = 0; k < 4; ++k) PutF(w, 71 + k, F32(r, 0x5A2 + 4 * static_cast<uint32_t>(k)));
  for (int32_t k = 0; k < 4; ++k) PutF(w, 75 + k, 0.0f);
  PutF(w, 79, F32(r, 0x566));
  PutF(w, 80, F32(r, 0x56A));
  PutF(w, 81, F32(r, 0x56E));
  PutF(w, 82, F32(r, 0x5B2));
  return true;
}

bool ReadTreeLight(const uint8_t* r, uint32_t uSize, STreeLightBlock* pLight, STreeModelLight* pModel) {
  if (!r || uSize < kTreeEnvironmentSize) return false;
  if (pModel) {
    pModel->fD = F32(r, 0x58A);
    pModel->nC = Round(F32(r, 0x58E));
    pModel->nB = Round(F32(r, 0x592));
    pModel->nA = Round(F32(r, 0x596));
  }
  if (!pLight) return true;
  static constexpr uint32_t kLight[6] = {0x6CA, 0x6B6, 0x6BE, 0x6BA, 0x6C2, 0x6C6};
  // The furthest read, for word 0, ends at 0x6CA + 4 = 0x6CE, exactly the size checked above.
  for (int32_t n = 0; n < 6; ++n) pLight->auLight[n] = U32(r, kLight[n]);
  pLight->auLight[6] = pLight->auLight[7] = 0;
  auto colour = [&](float* p, uint32_t a, uint32_t b, uint32_t c, float w) {
    p[0] = F32(r, a) / 255.0f;
    p[1] = F32(r, b) / 255.0f;
    p[2] = F32(r, c) / 255.0f;
    p[3] = w;
  };
  // The three components are taken from descending offsets, and 255 becomes 1.0.
  colour(pLight->afColour3, 0x57A, 0x576, 0x572, 1.0f);
  colour(pLight->afColour2, 0x586, 0x582, 0x57E, 1.0f);
  colour(pLight->afColour1, 0x6AE, 0x6AA, 0x6A6, F32(r, 0x6B2));
  return true;
}
