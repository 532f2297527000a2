// The aircraft state payloads (types 6 to 11): four plain forms, the 144-bit serialised stream of
// one aircraft, and the host's batch of five serialised states. The game reads an aircraft into
// SForecastAircraft (after its situation's overrides) and the forms are built from that; the
// decoders give what the receiving forecast extrapolates.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV::OnlineGame {

constexpr float kForecastPi = 3.14159265f;
constexpr float kForecastTiny = 1.0f / 65536.0f;

// An aircraft as read for encoding. Rows r[i][j]: element j of row i.
struct SForecastAircraft {
  uint32_t uHandle = 0xFFFFu;  // id -1, generation 255
  float afPosition[3] = {0, 0, 0};
  float aafRotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float afVelocity[3] = {0, 0, 0};
  // The serialised form's angles when the situation replaces the matrix's (the display matrix,
  // the flight transform, the gunner view); the matrix's own angles otherwise.
  bool bAnglesGiven = false;
  float afAngles[3] = {0, 0, 0};
  // The state kind 0..3 and tail selector 0..5 (ChooseStateKind) and the tail's inputs.
  int32_t nStateKind = 0;
  int32_t nTailSelector = 0;
  float fPlayerValue = 0.0f;         // selector 2: -1..1
  float afLook[3] = {0, 0, 1};       // selector 3: the look vector
  float fDfmValue = 0.0f;            // selector 4: 0..60
  float fSyncTimer = 0.0f;           // selectors 0, 1, 5
};

// What decides the state kind and tail selector of a serialised state.
struct SForecastSituation {
  bool bModeFive = false;       // the aircraft is in mode 5 (gunner view)
  bool bToggle = false;         // the sender's dogfight marker asks for the dogfight part
  bool bPlayer = false;         // the local player's aircraft
  bool bPlayerDfmActive = false;  // either of the player's DFM active bits
  bool bBotOrRole = false;      // a bot, or bit 0 of the rule-role word
  bool bDfmFlag1 = false;       // bit 1 of the DFM component's state flags
  bool bRulesOnlinePathEntry = false;  // mission rules, online and on the path-entry leg
};
void ChooseStateKind(const SForecastSituation& s, int32_t* pnKind, int32_t* pnTail);

// Pitch, yaw, roll of a rotation: pitch = -asin(r2[1]), yaw = atan2(r2[0], r2[2]),
// roll = atan2(r0[1], r1[1]); a pair of arguments both below 2^-16 gives 0.
void MatrixToEulerAnglesClamped(const float (*r)[3], float* pfPitch, float* pfYaw, float* pfRoll);

// code = clamp(value / range, 0, 1) times 2^w - 1, truncated; w = 0 leaves the code.
void QuantizeUnsigned(uint32_t* puCode, const float* pfValue, const uint32_t* puBits, const float* pfRange);
// Writes w bits of value (already below 2^w) at stream bit position p, least significant first.
void WriteBits(uint8_t* pStream, const uint32_t* puBitPos, const uint32_t* puValue, const uint32_t* puBits);
// The w bits at pFirst[0..] shifted right, as code times range / (2^w - 1); bytes at or past
// pEnd read as zero.
void ReadScaledBits(float* pfOut, const uint8_t* pFirst, const uint8_t* pEnd, const uint32_t* puShift,
                    const uint32_t* puBits, const float* pfRange);

struct SObjForecastData {  // type 6, 40 bytes
  uint32_t uHandle = 0xFFFFu;
  float afPosition[3] = {0, 0, 0};
  float afAngles[3] = {0, 0, 0};
  float afVelocity[3] = {0, 0, 0};
  void Set(const SForecastAircraft& a);
};
static_assert(sizeof(SObjForecastData) == 40);

struct SObjForecastDataShort {  // type 7, 28 bytes
  uint32_t uHandle = 0xFFFFu;
  int16_t anPosition[3] = {0, 0, 0};
  int16_t anAngles[3] = {0, 0, 0};
  float afVelocity[3] = {0, 0, 0};
  void Set(const SForecastAircraft& a);
};
static_assert(sizeof(SObjForecastDataShort) == 28);

struct SObjForecastData4ByteRot {  // type 8, 32 bytes
  uint32_t uHandle = 0xFFFFu;
  float afPosition[3] = {0, 0, 0};
  uint32_t uRotation = 0;
  float afVelocity[3] = {0, 0, 0};
  void Set(const SForecastAircraft& a);
};
static_assert(sizeof(SObjForecastData4ByteRot) == 32);

#pragma pack(push, 1)
struct SObjForecastDataPosOnly {  // type 9, 10 bytes
  uint32_t uHandle = 0xFFFFu;
  int16_t anPosition[3] = {0, 0, 0};
  void Set(const SForecastAircraft& a);
};
static_assert(sizeof(SObjForecastDataPosOnly) == 10);

constexpr size_t kForecastStreamBytes = 18;

struct SObjForecastSerialize {  // type 10, 22 bytes
  uint32_t uHandle = 0xFFFFu;
  uint8_t auStream[kForecastStreamBytes] = {};
  // pnToggle non-zero: state kind 2 with tail selector 2 (unless the aircraft is in mode 5).
  void Set(const SForecastAircraft& a, const int32_t* pnToggle = nullptr);
  void GetPosition(float* pOut) const;
  void GetRotation(float* pOut) const;
  void GetVelocity(float* pOut) const;
  int32_t GetKind() const;
  // The tail read with selector nSelector: one value, or two for selector 3.
  void GetTail(int32_t nSelector, float* pOut) const;
  // The same from a state's 22 bytes where they lie.
  static void ReadTail(const uint8_t* pBytes, int32_t nSelector, float* pOut);
};
static_assert(sizeof(SObjForecastSerialize) == 22);

constexpr int32_t kForecastBatchEntries = 5;

struct SObjForecastHostAllControlNpc {  // type 11, 110 bytes
  SObjForecastSerialize aEntry[kForecastBatchEntries];
  SObjForecastHostAllControlNpc() {
    for (SObjForecastSerialize& e : aEntry) e.uHandle = 0xFFFFu;
  }
};
static_assert(sizeof(SObjForecastHostAllControlNpc) == 110);
#pragma pack(pop)

// The handle id of an entry (-1 when empty).
inline int16_t ForecastHandleId(uint32_t uHandle) { return static_cast<int16_t>(uHandle & 0xFFFFu); }

// A received state in one form for the receiving forecast: position, angles (pitch, yaw, roll),
// velocity direction and speed, and for type 10 the state kind and its tail.
struct SForecastDecoded {
  int32_t nType = 0;
  uint32_t uHandle = 0xFFFFu;
  float afPosition[3] = {0, 0, 0};
  float afAngles[3] = {0, 0, 0};
  float afVelocity[3] = {0, 0, 0};
  bool bHasVelocity = false;
  bool bHasAngles = false;
  int32_t nKind = 0;
};
// Decodes the payload of type 6 to 10 (nSize its payload size); false for another type or size.
// Every decoded value is finite when the function answers true.
bool DecodeForecast(int32_t nType, const uint8_t* pPayload, size_t nSize, SForecastDecoded* pOut);
// The same read where the payload lies straight into the receiver's fields: position, angles
// (pitch, yaw, roll) and velocity, three each (type 9: angles and velocity 0), and the state kind
// (type 10; 0 for the others). False for another type or size, or a value that is not finite; the
// outputs are then partly written.
bool ReadForecastState(int32_t nType, const uint8_t* pPayload, size_t nSize, float* pfPosition, float* pfAngles,
                       float* pfVelocity, int32_t* pnKind);
// The handle of a state payload (its first four bytes).
uint32_t ReadForecastHandle(const uint8_t* pPayload);

}  // namespace ORV::OnlineGame
