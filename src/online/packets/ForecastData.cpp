// Built without contracted multiply-adds (see CMakeLists.txt) so both ends quantise alike.
#include "online/packets/ForecastData.h"

#include <cmath>
#include <cstring>

namespace ORV::OnlineGame {

namespace {

constexpr float kPi = kForecastPi;
constexpr float kThirdPi = 1.0471976f;
constexpr float kTwoThirdsPi = 2.0943952f;

// One fixed-point field of the stream: first bit, width, span of values, and the amount added
// before packing so that the lowest value becomes 0.
struct SField {
  uint32_t uPos;
  uint32_t uBits;
  float fRange;
  float fOffset;
};

// The fields lie end to end, 0 to 127 here, then two kind bits and fourteen tail bits, 144 bits or
// 18 bytes in all. Widening one shifts those after it and must be matched on both ends. X and Z
// cover -50500 to 50500 in steps of about 0.024, Y covers 0 to 30000 in steps of about 0.11.
constexpr SField kPosX{0, 22, 101000.0f, 50500.0f};
constexpr SField kPosY{22, 18, 30000.0f, 0.0f};
constexpr SField kPosZ{40, 22, 101000.0f, 50500.0f};
// Eight bits over a full turn give steps of about 0.025 radians, roughly 1.4 degrees.
constexpr SField kPitch{62, 8, 2.0f * kPi, kPi};
constexpr SField kYaw{70, 8, 2.0f * kPi, kPi};
constexpr SField kRoll{78, 8, 2.0f * kPi, kPi};
constexpr SField kDirX{86, 9, 2.0f, 1.0f};
constexpr SField kDirY{95, 9, 2.0f, 1.0f};
constexpr SField kDirZ{104, 9, 2.0f, 1.0f};
constexpr SField kSpeed{113, 15, 1000.0f, 0.0f};
constexpr uint32_t kKindPos = 128;
constexpr uint32_t kTailPos = 130;
// With tail selector 3 the fourteen tail bits split into two 7-bit values, the second starting
// here.
constexpr uint32_t kTailSecondPos = 137;

// When both arguments are close to zero the angle is only rounding noise, so it is fixed at 0.
float Atan2Clamped(float a, float b) {
  if (std::fabs(a) < kForecastTiny && std::fabs(b) < kForecastTiny) return 0.0f;
  return std::atan2(a, b);
}

// A NaN fails both comparisons and passes through, so callers that need a finite result must check
// for it themselves.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Truncated toward zero and saturated; a non-finite value gives 0.
int16_t ToInt16(float f) {
  // The range tests precede the cast because converting an out-of-range or non-finite float to an
  // integer is undefined.
  if (!std::isfinite(f)) return 0;
  if (f >= 32767.0f) return 32767;
  if (f <= -32768.0f) return -32768;
  return static_cast<int16_t>(f);
}

// For X = 0 the sum is 50500, half the span, so the code is 2097151.5 cut to 2097151, and Read
// returns about -0.01. Values outside the span stick at its ends.
void Write(uint8_t* pStream, const SField& f, float fValue) {
  const float v = fValue + f.fOffset;
  uint32_t uCode = 0;
  QuantizeUnsigned(&uCode, &v, &f.uBits, &f.fRange);
  WriteBits(pStream, &f.uPos, &uCode, &f.uBits);
}

void WriteRaw(uint8_t* pStream, uint32_t uPos, uint32_t uBits, float fValue, float fRange) {
  uint32_t uCode = 0;
  QuantizeUnsigned(&uCode, &fValue, &uBits, &fRange);
  WriteBits(pStream, &uPos, &uCode, &uBits);
}

// Reads a stream field of the type-10 payload at byte 4 + p / 8, shift p % 8.
float ReadRaw(const uint8_t* pPayload, uint32_t uPos, uint32_t uBits, float fRange) {
  // The end is that of the whole 22-byte state. The tail at bit 130 starts in byte 20 with shift
  // 2, so only bytes 20 and 21 are there to read.
  const uint8_t* pEnd = pPayload + sizeof(SObjForecastSerialize);
  const uint32_t uShift = uPos % 8;
  float f = 0.0f;
  ReadScaledBits(&f, pPayload + 4 + uPos / 8, pEnd, &uShift, &uBits, &fRange);
  return f;
}

float Read(const uint8_t* pPayload, const SField& f) { return ReadRaw(pPayload, f.uPos, f.uBits, f.fRange) - f.fOffset; }

// Fills pitch, yaw, roll in that order, preferring angles the caller supplied over those worked
// out from the matrix.
void AnglesOf(const SForecastAircraft& a, float* pf) {
  if (a.bAnglesGiven) {
    for (int i = 0; i < 3; ++i) pf[i] = a.afAngles[i];
    return;
  }
  MatrixToEulerAnglesClamped(a.aafRotation, &pf[0], &pf[1], &pf[2]);
}

bool Finite(const float* p, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

float GetF32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// The first matching condition wins, so the order is the priority. The kind alone does not fix how
// the tail is read: kind 2 goes with tail 2 or 4, and kind 3 with 3 or 5. Either output pointer
// may be null.
void ChooseStateKind(const SForecastSituation& s, int32_t* pnKind, int32_t* pnTail) {
  int32_t k = 0, t = 0;
  if (s.bModeFive) {
    k = 3, t = 3;
  } else if (s.bToggle) {
    k = 2, t = 2;
  } else if (s.bPlayer) {
    // A player without this flag stays at 0, 0; being in this branch also keeps the later
    // conditions from applying.
    if (s.bPlayerDfmActive) k = 1, t = 1;
  } else if (s.bBotOrRole && s.bDfmFlag1) {
    k = 2, t = 4;
  } else if (s.bRulesOnlinePathEntry) {
    k = 3, t = 5;
  }
  if (pnKind) *pnKind = k;
  if (pnTail) *pnTail = t;
}

// The clamp keeps a matrix element that rounding pushed just past 1 from making asin return NaN.
void MatrixToEulerAnglesClamped(const float (*r)[3], float* pfPitch, float* pfYaw, float* pfRoll) {
  *pfPitch = -std::asin(Clamp(r[2][1], -1.0f, 1.0f));
  *pfYaw = Atan2Clamped(r[2][0], r[2][2]);
  *pfRoll = Atan2Clamped(r[0][1], r[1][1]);
}

// Scales a value from 0 to range onto 0 to 2^bits - 1, cutting the fraction: 250 of 1000 in 15
// bits gives 8191.75, stored as 8191. A width of 0 leaves the output untouched, so callers set it
// to 0 first.
void QuantizeUnsigned(uint32_t* puCode, const float* pfValue, const uint32_t* puBits, const float* pfRange) {
  const uint32_t w = *puBits;
  if (w == 0) return;
  const uint32_t uTop = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1u;
  float x = *pfValue / *pfRange;
  // A non-finite value (or range) reads as the bottom of the field.
  if (!std::isfinite(x) || x < 0.0f) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  const float fTop = static_cast<float>(uTop);
  const float fCode = x * fTop;
  // At 32 bits the top code rounds up to 2^32 as a float, which no longer fits the integer;
  // comparing first avoids that cast.
  uint32_t uCode = fCode >= fTop ? uTop : static_cast<uint32_t>(fCode);
  if (uCode > uTop) uCode = uTop;
  *puCode = uCode;
}

// Lowest bits first, by OR, so the target bits must be zero beforehand and the value must fit its
// width or it spills into the next field. Eighteen bits at position 22 put two bits in byte 2,
// then the recursion puts eight each in bytes 3 and 4.
void WriteBits(uint8_t* pStream, const uint32_t* puBitPos, const uint32_t* puValue, const uint32_t* puBits) {
  const uint32_t uPos = *puBitPos;
  const uint32_t uValue = *puValue;
  const uint32_t w = *puBits;
  if (w == 0) return;
  const uint32_t b = uPos % 8;
  const uint32_t uRoom = 8 - b;
  if (uRoom < w) {
    // The upper bits go on from the next byte; this byte takes the lower ones.
    const uint32_t uUpper = uValue >> uRoom;
    const uint32_t uUpperBits = w - uRoom;
    const uint32_t uNext = uPos + uRoom;
    WriteBits(pStream, &uNext, &uUpper, &uUpperBits);
  }
  pStream[uPos / 8] |= static_cast<uint8_t>((uValue << b) & 0xFFu);
}

// The inverse of QuantizeUnsigned followed by WriteBits. Up to eight bytes are gathered, and those
// at or beyond pEnd count as zero, so shift plus width must stay within 64 bits.
void ReadScaledBits(float* pfOut, const uint8_t* pFirst, const uint8_t* pEnd, const uint32_t* puShift,
                    const uint32_t* puBits, const float* pfRange) {
  const uint32_t w = *puBits;
  if (w == 0) {
    *pfOut = 0.0f;
    return;
  }
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) {
    const uint8_t* p = pFirst + i;
    if (p >= pEnd) break;
    u |= static_cast<uint64_t>(*p) << (8 * i);
  }
  u = *puShift >= 64 ? 0 : u >> *puShift;
  const uint64_t uTop = w >= 64 ? ~0ull : (1ull << w) - 1ull;
  const uint64_t uCode = u & uTop;
  *pfOut = static_cast<float>(uCode) * *pfRange / static_cast<float>(uTop);
}

// Full-precision form: angles, position and velocity are kept as floats and only the rotation
// matrix is reduced.
void SObjForecastData::Set(const SForecastAircraft& a) {
  uHandle = a.uHandle;
  MatrixToEulerAnglesClamped(a.aafRotation, &afAngles[0], &afAngles[1], &afAngles[2]);
  for (int i = 0; i < 3; ++i) {
    afPosition[i] = a.afPosition[i];
    afVelocity[i] = a.afVelocity[i];
  }
}

// Position is cut to whole units and sticks at the int16 limits. Angles are in ten-thousandths of
// a radian, so pi becomes 31415 and still fits. Velocity stays in floats.
void SObjForecastDataShort::Set(const SForecastAircraft& a) {
  uHandle = a.uHandle;
  float af[3];
  MatrixToEulerAnglesClamped(a.aafRotation, &af[0], &af[1], &af[2]);
  for (int i = 0; i < 3; ++i) {
    anPosition[i] = ToInt16(a.afPosition[i]);
    anAngles[i] = ToInt16(af[i] * 10000.0f);
    afVelocity[i] = a.afVelocity[i];
  }
}

// Each angle becomes a 10-bit two's complement number, with pi at about 511. An angle of -1 radian
// gives -162, stored as 862; the type 8 reader sees bit 9 set, subtracts 1024 and gets about
// -0.996.
void SObjForecastData4ByteRot::Set(const SForecastAircraft& a) {
  uHandle = a.uHandle;
  float af[3];
  MatrixToEulerAnglesClamped(a.aafRotation, &af[0], &af[1], &af[2]);
  uint32_t au[3];
  for (int i = 0; i < 3; ++i) {
    const float f = af[i] * 162.65636f;
    au[i] = static_cast<uint32_t>(std::isfinite(f) ? static_cast<int32_t>(f) : 0) & 0x3FFu;
    afPosition[i] = a.afPosition[i];
    afVelocity[i] = a.afVelocity[i];
  }
  uRotation = (au[0] << 20) | (au[1] << 10) | au[2];
}

void SObjForecastDataPosOnly::Set(const SForecastAircraft& a) {
  uHandle = a.uHandle;
  for (int i = 0; i < 3; ++i) anPosition[i] = ToInt16(a.afPosition[i]);
}

// Builds the 18-byte stream. Velocity is split into direction and speed, so a speed over 1000 is
// capped without turning the vector.
void SObjForecastSerialize::Set(const SForecastAircraft& a, const int32_t* pnToggle) {
  uHandle = a.uHandle;
  float afAngle[3];
  AnglesOf(a, afAngle);
  float afPos[3] = {a.afPosition[0], a.afPosition[1], a.afPosition[2]};
  if (afPos[1] < 0.0f) afPos[1] = 0.0f;
  float fSpeed = 0.0f;
  float afDir[3] = {0, 0, 0};
  const float* v = a.afVelocity;
  // A nearly still aircraft keeps zero speed and direction, which avoids dividing by zero.
  // Otherwise (300, 0, 400) becomes speed 500 and direction (0.6, 0, 0.8).
  if (std::fabs(v[0]) >= kForecastTiny || std::fabs(v[1]) >= kForecastTiny || std::fabs(v[2]) >= kForecastTiny) {
    fSpeed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) afDir[i] = v[i] / fSpeed;
  }
  // WriteBits only sets bits, so leftovers from an earlier Set would mix into the new codes
  // without this.
  std::memset(auStream, 0, sizeof(auStream));
  Write(auStream, kPosX, afPos[0]);
  Write(auStream, kPosY, afPos[1]);
  Write(auStream, kPosZ, afPos[2]);
  Write(auStream, kPitch, afAngle[0]);
  Write(auStream, kYaw, afAngle[1]);
  Write(auStream, kRoll, afAngle[2]);
  Write(auStream, kDirX, afDir[0]);
  Write(auStream, kDirY, afDir[1]);
  Write(auStream, kDirZ, afDir[2]);
  Write(auStream, kSpeed, fSpeed);

  // The mask keeps the kind within its two bits; a larger value would run into the tail.
  int32_t nKind = a.nStateKind & 3;
  int32_t nTail = a.nTailSelector;
  // A set toggle replaces the caller's choice except for the 3, 3 pair, the same precedence
  // ChooseStateKind gives mode five over the toggle.
  if (pnToggle && *pnToggle != 0 && !(nKind == 3 && nTail == 3)) nKind = 2, nTail = 2;
  const uint32_t uKind = static_cast<uint32_t>(nKind), uKindBits = 2;
  WriteBits(auStream, &kKindPos, &uKind, &uKindBits);

  // The selector itself is not in the stream, so the reader has to know it and pass the same one
  // to ReadTail.
  switch (nTail) {
    case 2: {
      // Moves -1 to 1 onto 0 to 2. The clamp lets a NaN through, so the next line replaces it with
      // 1, which stands for a value of 0.
      const float f = Clamp(a.fPlayerValue + 1.0f, kForecastTiny, 1.9999847f);
      WriteRaw(auStream, kTailPos, 14, std::isfinite(f) ? f : 1.0f, 2.0f);
      break;
    }
    case 3: {
      const float* L = a.afLook;
      // L[1] enters with its sign turned, so ReadTail gives back its negative in the first output.
      WriteRaw(auStream, kTailPos, 7, kThirdPi - L[1], kTwoThirdsPi);
      // The look vector in the aircraft's own frame (the rotation's inverse is its transpose).
      const float (*r)[3] = a.aafRotation;
      const float lx = L[0] * r[0][0] + L[1] * r[0][1] + L[2] * r[0][2];
      const float lz = L[0] * r[2][0] + L[1] * r[2][1] + L[2] * r[2][2];
      float fYaw = 0.0f;
      if (!(std::fabs(lx) < kForecastTiny && std::fabs(lz) < kForecastTiny)) fYaw = std::atan2(lx, lz);
      // Yaw is held within 60 degrees either side of the nose, the span that seven bits cover in
      // steps of about 0.016 radians.
      fYaw = Clamp(fYaw, -(kThirdPi - kForecastTiny), kThirdPi - kForecastTiny);
      WriteRaw(auStream, kTailSecondPos, 7, fYaw + kThirdPi, kTwoThirdsPi);
      break;
    }
    case 4:
      WriteRaw(auStream, kTailPos, 14, a.fDfmValue, 60.0f);
      break;
    default:
      // Selectors 0, 1 and 5 from ChooseStateKind all end up here.
      WriteRaw(auStream, kTailPos, 14, Clamp(a.fSyncTimer, 0.0f, 99.999985f), 100.0f);
      break;
  }
}

namespace {

// The stream's fields read from a type 10 state's 22 bytes where they lie.
void StreamPosition(const uint8_t* p, float* pOut) {
  pOut[0] = Read(p, kPosX);
  pOut[1] = Read(p, kPosY);
  pOut[2] = Read(p, kPosZ);
}

void StreamRotation(const uint8_t* p, float* pOut) {
  pOut[0] = Read(p, kPitch);
  pOut[1] = Read(p, kYaw);
  pOut[2] = Read(p, kRoll);
}

// Each direction component carries its own rounding, so the result is close to the sent velocity,
// not equal to it. At speed 0 the products are zero even though a zero direction decodes to about
// -0.002.
void StreamVelocity(const uint8_t* p, float* pOut) {
  const float fSpeed = ReadRaw(p, kSpeed.uPos, kSpeed.uBits, kSpeed.fRange);
  pOut[0] = Read(p, kDirX) * fSpeed;
  pOut[1] = Read(p, kDirY) * fSpeed;
  pOut[2] = Read(p, kDirZ) * fSpeed;
}

// Needs no shift because bit 128 starts a byte, byte 20 of the state; moving the kind to another
// bit would require one.
int32_t StreamKind(const uint8_t* p) { return p[4 + kKindPos / 8] & 3; }

}  // namespace

// Treats the object as its own wire image, which relies on the stream starting right after the
// 4-byte handle.
void SObjForecastSerialize::GetPosition(float* pOut) const {
  StreamPosition(reinterpret_cast<const uint8_t*>(this), pOut);
}

void SObjForecastSerialize::GetRotation(float* pOut) const {
  StreamRotation(reinterpret_cast<const uint8_t*>(this), pOut);
}

void SObjForecastSerialize::GetVelocity(float* pOut) const {
  StreamVelocity(reinterpret_cast<const uint8_t*>(this), pOut);
}

int32_t SObjForecastSerialize::GetKind() const { return StreamKind(reinterpret_cast<const uint8_t*>(this)); }

void SObjForecastSerialize::GetTail(int32_t nSelector, float* pOut) const {
  ReadTail(reinterpret_cast<const uint8_t*>(this), nSelector, pOut);
}

// Undoes the offsets added in Set. Selector 3 writes two floats and the others one, so pOut must
// have room for two. Nothing in the 22 bytes reveals a wrong selector; it merely gives a wrong
// value.
void SObjForecastSerialize::ReadTail(const uint8_t* p, int32_t nSelector, float* pOut) {
  switch (nSelector) {
    case 2: pOut[0] = ReadRaw(p, kTailPos, 14, 2.0f) - 1.0f; break;
    case 3:
      pOut[0] = ReadRaw(p, kTailPos, 7, kTwoThirdsPi) - kThirdPi;
      pOut[1] = ReadRaw(p, kTailSecondPos, 7, kTwoThirdsPi) - kThirdPi;
      break;
    case 4: pOut[0] = ReadRaw(p, kTailPos, 14, 60.0f); break;
    default: pOut[0] = ReadRaw(p, kTailPos, 14, 100.0f); break;
  }
}

uint32_t ReadForecastHandle(const uint8_t* p) { return GetU32(p); }

// Sizes must match exactly, and kind stays 0 except for type 10. On false the outputs may already
// be partly written, so they must not be used.
bool ReadForecastState(int32_t nType, const uint8_t* p, size_t nSize, float* pfPosition, float* pfAngles,
                       float* pfVelocity, int32_t* pnKind) {
  if (!p || !pfPosition || !pfAngles || !pfVelocity || !pnKind) return false;
  *pnKind = 0;
  switch (nType) {
    case 6:
      if (nSize != sizeof(SObjForecastData)) return false;
      for (int i = 0; i < 3; ++i) {
        pfPosition[i] = GetF32(p + 4 + 4 * i);
        pfAngles[i] = GetF32(p + 16 + 4 * i);
        pfVelocity[i] = GetF32(p + 28 + 4 * i);
      }
      break;
    case 7:
    case 9:
      if (nSize != (nType == 7 ? sizeof(SObjForecastDataShort) : sizeof(SObjForecastDataPosOnly))) return false;
      for (int i = 0; i < 3; ++i) {
        pfPosition[i] = GetI16(p + 4 + 2 * i);
        // Type 9 carries a position only; its angles and velocity are filled with zeros here and
        // DecodeForecast marks them as absent.
        pfAngles[i] = nType == 7 ? static_cast<float>(GetI16(p + 10 + 2 * i)) * 0.0001f : 0.0f;
        pfVelocity[i] = nType == 7 ? GetF32(p + 16 + 4 * i) : 0.0f;
      }
      break;
    case 8: {
      if (nSize != sizeof(SObjForecastData4ByteRot)) return false;
      const uint32_t u = GetU32(p + 16);
      const uint32_t au[3] = {(u >> 20) & 0x3FFu, (u >> 10) & 0x3FFu, u & 0x3FFu};
      for (int i = 0; i < 3; ++i) {
        pfPosition[i] = GetF32(p + 4 + 4 * i);
        // Extends the sign of the 10-bit angle: codes 512 to 1023 stand for -512 to -1.
        const int32_t n = (au[i] & 0x200u) ? static_cast<int32_t>(au[i]) - 1024 : static_cast<int32_t>(au[i]);
        pfAngles[i] = static_cast<float>(n) * 0.006147931f;
        pfVelocity[i] = GetF32(p + 20 + 4 * i);
      }
      break;
    }
    case 10:
      if (nSize != sizeof(SObjForecastSerialize)) return false;
      StreamPosition(p, pfPosition);
      StreamRotation(p, pfAngles);
      StreamVelocity(p, pfVelocity);
      *pnKind = StreamKind(p);
      break;
    default: return false;
  }
  // Types 6, 7 and 8 carry raw floats that may hold a NaN or infinity; one such value rejects the
  // whole state.
  return Finite(pfPosition, 3) && Finite(pfAngles, 3) && Finite(pfVelocity, 3);
}

bool DecodeForecast(int32_t nType, const uint8_t* p, size_t nSize, SForecastDecoded* pOut) {
  if (!p || !pOut) return false;
  // Decoding into a local leaves the caller's structure untouched on failure.
  SForecastDecoded d;
  d.nType = nType;
  if (!ReadForecastState(nType, p, nSize, d.afPosition, d.afAngles, d.afVelocity, &d.nKind)) return false;
  d.bHasAngles = d.bHasVelocity = nType != 9;
  // Read only after ReadForecastState has confirmed the size, so the four handle bytes are known
  // to be there.
  d.uHandle = GetU32(p);
  *pOut = d;
  return true;
}

}  // namespace ORV::OnlineGame
