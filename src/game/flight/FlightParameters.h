// The player aircraft's flight-tuning record: built-in defaults, the two packed blob layouts of
// the aircraft package and the parameter text. Speeds are m/s and angles radians inside the
// record; blobs and texts carry km/h and degrees.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

// The drift group, handed to the drift model as one block.
struct alignas(16) FlightDriftParams {
  float startInputTime;
  float speedMinStart;
  float speedEnd;
  float stopDiffRadian;
  float addRadStartingPitch;
  float addPitchR;
  float radLimit;
  float pitchRate;
  float yawRate;
  float radDecR;
  float driftExtra;
  float speedStartDec;
  float speedDecR;
  float speedDecMax;
  bool isEndReleaseThrottle;
};

struct FlightParameters {
  static constexpr float kKmhToMs = 0.2777778f;
  static constexpr float kDegToRad = 0.017453292f;
  static constexpr uint32_t kLayoutV90 = 0x50410090u;
  static constexpr uint32_t kLayoutV71 = 0x50410071u;
  static constexpr uint32_t kLayoutRejected = 0x5041FF00u;
  static constexpr uint32_t kSizeV90 = 806;
  static constexpr uint32_t kSizeV71 = 710;
  static constexpr int kTextKeyCount = 195;

  // Clears the record, then writes the defaults.
  FlightParameters();

  // Layout B (0x50410090, 806 bytes). False for a null blob, another word, fewer bytes than the
  // layout or a non-finite float; the record is then unchanged.
  bool LoadBlobV90(const void* pBlob, size_t nSize);
  // Layout A (0x50410071, 710 bytes), the same way; the npc spheres are copied to the player's.
  bool LoadBlobV71(const void* pBlob, size_t nSize);
  // A present blob of at least 4 bytes whose word is 0x5041FF00.
  static bool IsRejectedBlob(const void* pBlob, size_t nSize);
  // The parameter text by its 195 keys. False for a null or unparsable text, when the parse
  // buffer cannot be allocated, or when a value read is not finite; the record is then unchanged.
  bool LoadText(const char* pText, size_t nSize);

  // Take-off speeds derived from gndSpeedTakeoff (x 1.25 and x 1.09).
  void DeriveTakeoffSpeeds();
  // Every float of the record is finite.
  bool IsFinite() const;

  zylib::Vector4 addRotR;
  zylib::Vector4 addRotRStdDFM;
  zylib::Vector4 addRotRClsDFM;
  zylib::Vector4 decRotR;
  zylib::Vector4 inputAddR;
  zylib::Vector4 inputDecR;
  zylib::Vector4 inputAddR2;
  zylib::Vector4 inputDecR2;
  zylib::Vector4 speedRot[10];
  zylib::Vector4 rotGravR[10];
  // Indexed by weapon-bay kind: 0 none, 1 gun, 2 bomb, 3 special missile.
  zylib::Vector4 addrotRBias[4];
  zylib::Vector4 speedRotBias[4];
  zylib::Vector4 speedRotBiasASM;
  float speedBreak;
  float speedMax;
  float speedCrusing;
  float speedBuffet;
  float speedStall;
  float speedMin;
  float throttleFollowR;
  float brakeFollowR;
  float powerAfterBurnerR;
  float thrustMinWait;
  float afterburnerWait;
  float thrustMaxWait;
  float acceleR;
  float deceleR;
  float speedUpperR;
  float speedDownerR;
  float speedRollDownerR;
  float dfmInputThrustRate;
  float dfmRotBiasAccele;
  float dfmRotBiasDecele;
  float altStall0;
  float altStall1;
  float gndSpeedTakeoff;
  float gndSpeedTakeoffHigh;
  float gndSpeedTakeoffMid;
  float gndDrag0;
  float gndDrag1;
  float gndExtra[3];
  float buffetRecoverySpeedRate;
  float buffetRotX;
  float buffetRotXFreq;
  float buffetRotY;
  float buffetRotYFreq;
  float buffetOffset;
  float buffetRotBiasForGun;
  float buffetRotBiasForReticle;
  float rotStallR;
  float pitchUpDownR;
  float standardYawNormal;
  float standardYawDfm;
  float stdArtificialRoll;
  float pitchLimitPre;
  float pitchLimitMax;
  float rollLimitPre;
  float rollLimitMax;
  float pitchLimitPreGear;
  float pitchLimitMaxGear;
  float rollLimitPreGear;
  float rollLimitMaxGear;
  float diffNoseVelocityR[10];
  float speedGraph[10];
  float maxHp;
  float stealth;
  uint32_t miscExtra;
  int32_t selectSpeed;
  int32_t selectMobility;
  int32_t selectStability;
  int32_t selectDefence;
  int32_t selectAir2Air;
  int32_t selectAir2Ground;
  int32_t selectExtra[6];
  bool miscFlag;
  FlightDriftParams drift;
  float startAngle;
  float headOnSphereDist;
  float headOnAngle;
  float playerSphereRadius;
  float playerSphereDist;
  float npcSphereRadius;
  float npcSphereDist;
  float springConstRotX;
  float springConstRotZ;
  float damperConstRotX;
  float damperConstRotZ;
  float timeMax;
  float impactRotXMax;
  float impactRotZMax;
  float impactDamageMax;
  float impactDamageMin;
};

// The process-wide record, holding the defaults from the first use on.
FlightParameters& GetDefaultFlightParameters();

// One data item of a package: its bytes and size (null and 0 when absent).
struct FlightBlobItem {
  const void* pData;
  size_t nSize;
};

// A present, not rejected blob that layout B or else layout A accepts.
bool LoadFlightParameterBlob(FlightParameters& params, const FlightBlobItem& item);
// The first item, else the second; false when neither loads (the record keeps what it had).
bool LoadFlightParameterSources(FlightParameters& params, const FlightBlobItem& first,
                                const FlightBlobItem& second);

// Allocator of the text reader's parse buffer (16-byte aligned), and its free. Tests replace it
// to see a failed allocation; null puts the program-heap pair back.
using FlightTextAlloc = void* (*)(size_t nSize);
using FlightTextFree = void (*)(void* p);
void SetFlightTextAllocator(FlightTextAlloc pfnAlloc, FlightTextFree pfnFree);

}  // namespace ORV
