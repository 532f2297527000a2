// The break-up parameter table: seven 252-byte rows that the mission set-up fills from game data
// before any actor breaks up. Rows are read in place through their accessors.
#pragma once
#include <cstdint>
#include <cstring>

struct BreakUpRow {
  static constexpr int32_t kRowSize = 252;
  uint8_t m_abBytes[kRowSize];

  float F(int32_t nAt) const {
    float v;
    std::memcpy(&v, m_abBytes + nAt, 4);
    return v;
  }
  int32_t I(int32_t nAt) const {
    int32_t v;
    std::memcpy(&v, m_abBytes + nAt, 4);
    return v;
  }
  void SetF(int32_t nAt, float v) { std::memcpy(m_abBytes + nAt, &v, 4); }
  void SetI(int32_t nAt, int32_t v) { std::memcpy(m_abBytes + nAt, &v, 4); }

  // Pair (base, range) of break-up kind 0, 1 or 2.
  float GetBase(int32_t nKind) const { return F(8 + 8 * nKind); }
  float GetRange(int32_t nKind) const { return F(12 + 8 * nKind); }
  int32_t GetBaseCount() const { return I(104); }
  int32_t GetCountRange() const { return I(108); }
  float GetKey244Chance() const { return F(240); }
  float GetKey244Delay() const { return F(244); }
  float GetSecondDelay() const { return F(248); }

  float GetKeyFactor(uint32_t uKey) const {
    int32_t e = 0;
    switch (uKey) {
      case 5: case 6: e = 1; break;
      case 10: case 11: e = 2; break;
      case 237: case 238: e = 3; break;
      case 239: case 240: e = 4; break;
      case 241: case 242: e = 5; break;
      case 243: case 245: case 246: e = 6; break;
      case 244: e = 7; break;
      case 247: case 248: e = 8; break;
      case 249: case 250: case 251: e = 9; break;
      case 259: e = 10; break;
      case 278: e = 11; break;
      default: e = (uKey >= 280 && uKey <= 287) ? 12 : 0; break;
    }
    return F(188 + 4 * e);
  }
};
static_assert(sizeof(BreakUpRow) == 252);

// The global table (zero until the mission set-up fills it).
inline BreakUpRow g_aBreakUpRows[7] = {};
