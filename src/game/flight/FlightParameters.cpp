/*
 * Fills a flight-tuning record from built-in defaults, from a binary blob in one of two layouts,
 * or from keyed text. The constructor sets the defaults; each loader then works on a copy of the
 * current record, overwrites the fields its source holds and assigns the copy back only if it
 * passes the checks, so a failed load leaves the record as it was. Speeds in km/h and most angles
 * in degrees become m/s and radians on the way in. BlobReader gathers errors in one flag tested at
 * the end, while the text path checks the finished copy with IsFinite.
 */
#include "game/flight/FlightParameters.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "file/param/Orv6Txtio.h"

namespace ORV {

namespace {

constexpr float kKmh = FlightParameters::kKmhToMs;
constexpr float kDeg = FlightParameters::kDegToRad;

// Leaves v.w alone; in the constructor it is already 0 from the memset.
void SetV3(zylib::Vector4& v, float x, float y, float z, float scale = 1.0f) {
  v.x = x * scale;
  v.y = y * scale;
  v.z = z * scale;
}

// Little-endian fields of a blob at fixed offsets; every offset is checked against the size, and
// a float that is not finite marks the blob bad.
class BlobReader {
public:
  // Keeps the caller's pointer without copying, so the blob has to outlive the reader.
  BlobReader(const void* pBlob, size_t nSize) : m_p(static_cast<const uint8_t*>(pBlob)), m_n(nSize) {}

  // Nothing clears the flag once it is set, so a loader can read the whole blob and test once at
  // the end.
  bool Bad() const { return m_bBad; }

  uint32_t Word(size_t off) {
    // The first test keeps the unsigned m_n - off from wrapping; the form off + 4 > m_n could
    // itself overflow for a huge offset. With 806 bytes, offset 802 passes and 803 fails.
    if (off > m_n || m_n - off < 4) {
      m_bBad = true;
      return 0;
    }
    // Built from single bytes, so neither host byte order nor alignment matters; V90 has floats at
    // offsets such as 738.
    return static_cast<uint32_t>(m_p[off]) | static_cast<uint32_t>(m_p[off + 1]) << 8 |
           static_cast<uint32_t>(m_p[off + 2]) << 16 | static_cast<uint32_t>(m_p[off + 3]) << 24;
  }
  float F(size_t off, float scale = 1.0f) {
    const uint32_t u = Word(off);
    float f;
    std::memcpy(&f, &u, 4);
    // The test looks at the stored value, before scaling. An out-of-range read arrives here as 0,
    // which is finite, but Word has set the flag by then.
    if (!std::isfinite(f)) m_bBad = true;
    return f * scale;
  }
  int32_t I(size_t off) { return static_cast<int32_t>(Word(off)); }
  bool B(size_t off) {
    if (off >= m_n) {
      m_bBad = true;
      return false;
    }
    // Any non-zero byte counts as true, while the writer stores exactly 1.
    return m_p[off] != 0;
  }
  void V3(size_t off, zylib::Vector4& v, float scale = 1.0f) {
    v.x = F(off, scale);
    v.y = F(off + 4, scale);
    v.z = F(off + 8, scale);
  }
  // n consecutive floats.
  void Floats(size_t off, float* p, int n, float scale = 1.0f) {
    for (int i = 0; i < n; ++i) p[i] = F(off + 4 * static_cast<size_t>(i), scale);
  }

private:
  const uint8_t* m_p;
  size_t m_n;
  bool m_bBad = false;
};

// Offsets 4 to 323, the same in both layouts: speed-rotation and gravity graphs, graph speeds
// and nose-velocity graph.
void ReadGraphs(BlobReader& r, FlightParameters& p) {
  // Ten vectors of 12 bytes fill 4 to 123 and ten more 124 to 243; the two runs of ten floats then
  // fill 244 to 283 and 284 to 323.
  for (int i = 0; i < 10; ++i) r.V3(4 + 12 * static_cast<size_t>(i), p.speedRot[i], kDeg);
  for (int i = 0; i < 10; ++i) r.V3(124 + 12 * static_cast<size_t>(i), p.rotGravR[i], kDeg);
  r.Floats(244, p.speedGraph, 10, kKmh);
  r.Floats(284, p.diffNoseVelocityR, 10);
}

// Takes 48 bytes. The start is 336 in V90 and 324 in V71, because V90 places the 12 bytes of
// speedRotBiasASM in front.
void ReadRotRates(BlobReader& r, size_t off, FlightParameters& p) {
  r.V3(off, p.addRotR);
  r.V3(off + 12, p.addRotRStdDFM);
  r.V3(off + 24, p.addRotRClsDFM);
  r.V3(off + 36, p.decRotR);
}

// In both layouts this group starts 24 bytes after the rotation rates end: 384 to 408 in V90, 372
// to 396 in V71. The bytes between are not read.
void ReadYawAndStall(BlobReader& r, size_t off, FlightParameters& p) {
  p.standardYawNormal = r.F(off);
  p.standardYawDfm = r.F(off + 4);
  p.rotStallR = r.F(off + 8);
  p.pitchUpDownR = r.F(off + 12);
}

// Takes 20 bytes. V90 follows them with the gear limits, which LoadBlobV90 reads itself; the V71
// loader goes straight on to the DFM group at 432.
void ReadLimits(BlobReader& r, size_t off, FlightParameters& p) {
  p.stdArtificialRoll = r.F(off, kDeg);
  p.pitchLimitPre = r.F(off + 4, kDeg);
  p.pitchLimitMax = r.F(off + 8, kDeg);
  p.rollLimitPre = r.F(off + 12, kDeg);
  p.rollLimitMax = r.F(off + 16, kDeg);
}

void ReadDfmAccel(BlobReader& r, size_t off, FlightParameters& p) {
  p.dfmInputThrustRate = r.F(off);
  p.dfmRotBiasAccele = r.F(off + 4);
  p.dfmRotBiasDecele = r.F(off + 8);
}

// Takes 24 bytes. V90 goes on with the takeoff speed and two drag values; in V71 the 12 bytes
// after the group, 496 to 507, are left unread.
void ReadSpeeds(BlobReader& r, size_t off, FlightParameters& p) {
  p.speedBreak = r.F(off, kKmh);
  p.speedMax = r.F(off + 4, kKmh);
  p.speedCrusing = r.F(off + 8, kKmh);
  p.speedBuffet = r.F(off + 12, kKmh);
  p.speedStall = r.F(off + 16, kKmh);
  p.speedMin = r.F(off + 20, kKmh);
}

// 36 bytes: spring and damper constants, time, impact angles and damages.
void ReadStagger(BlobReader& r, size_t off, FlightParameters& p) {
  p.springConstRotX = r.F(off);
  p.springConstRotZ = r.F(off + 4);
  p.damperConstRotX = r.F(off + 8);
  p.damperConstRotZ = r.F(off + 12);
  p.timeMax = r.F(off + 16);
  p.impactRotXMax = r.F(off + 20, kDeg);
  p.impactRotZMax = r.F(off + 24, kDeg);
  p.impactDamageMax = r.F(off + 28);
  p.impactDamageMin = r.F(off + 32);
}

// 24 bytes of six signed ratings, then 8 bytes of hit points and stealth.
void ReadSelectAndMisc(BlobReader& r, size_t off, FlightParameters& p) {
  p.selectSpeed = r.I(off);
  p.selectMobility = r.I(off + 4);
  p.selectStability = r.I(off + 8);
  p.selectDefence = r.I(off + 12);
  p.selectAir2Air = r.I(off + 16);
  p.selectAir2Ground = r.I(off + 20);
  p.maxHp = r.F(off + 24);
  p.stealth = r.F(off + 28);
}

// 36 bytes of drift motion, 16 of drift start and end, the flag byte and its padding, then the
// 32-byte buffet group.
void ReadDriftAndBuffet(BlobReader& r, size_t off, FlightParameters& p) {
  // driftExtra is not read from either layout and keeps the value the record had.
  FlightDriftParams& d = p.drift;
  d.addRadStartingPitch = r.F(off, kDeg);
  d.addPitchR = r.F(off + 4);
  d.pitchRate = r.F(off + 8);
  d.yawRate = r.F(off + 12);
  d.radLimit = r.F(off + 16, kDeg);
  d.radDecR = r.F(off + 20);
  d.speedStartDec = r.F(off + 24, kKmh);
  d.speedDecR = r.F(off + 28, kKmh);
  d.speedDecMax = r.F(off + 32, kKmh);
  d.startInputTime = r.F(off + 36);
  d.speedMinStart = r.F(off + 40, kKmh);
  d.speedEnd = r.F(off + 44, kKmh);
  d.stopDiffRadian = r.F(off + 48, kDeg);
  d.isEndReleaseThrottle = r.B(off + 52);
  // The flag byte and its padding put this group at an offset that is not a multiple of 4: 684 +
  // 54 = 738 in V90, 576 + 54 = 630 in V71.
  const size_t b = off + 54;
  p.buffetRecoverySpeedRate = r.F(b);
  p.buffetRotX = r.F(b + 4, kDeg);
  p.buffetRotY = r.F(b + 8, kDeg);
  p.buffetRotXFreq = r.F(b + 12);
  p.buffetRotYFreq = r.F(b + 16);
  p.buffetOffset = r.F(b + 20);
  p.buffetRotBiasForGun = r.F(b + 24);
  p.buffetRotBiasForReticle = r.F(b + 28);
  // The two altitudes close the block at 94 bytes, so V90 continues at 778. In V71 the block ends
  // at 670, and 28 bytes go unread before npcSphereRadius at 698.
  p.altStall0 = r.F(b + 32);
  p.altStall1 = r.F(b + 36);
}

bool IsFiniteFloats(const float* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i])) return false;
  }
  return true;
}

// Tests x, y and z; w is left out because the readers do not write it.
bool IsFiniteV3(const zylib::Vector4* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z)) return false;
  }
  return true;
}

// The text reader's own heap record over the process heap, bound on first use.
CProgramHeap& TextHeap() {
  // The heap object is a static inside the initialiser, so InitUnlisted runs once, before the
  // pointer is first handed out. C++ holds back a second thread that arrives while this is going
  // on.
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

// The 16-byte alignment belongs to this default; a replacement allocator is given the size alone.
void* ProgramHeapTextAlloc(size_t nSize) { return TextHeap().AllocAligned(nSize, 16); }
void ProgramHeapTextFree(void* p) { TextHeap().Free(p); }

// LoadText takes its buffer from the first pointer and returns it through the second, so the two
// have to belong to the same heap.
FlightTextAlloc g_pfnTextAlloc = ProgramHeapTextAlloc;
FlightTextFree g_pfnTextFree = ProgramHeapTextFree;

// Reads a text key: plain keys keep the current value as their default; converted keys are
// written only when the value read is below the largest float.
class TextKeys {
public:
  explicit TextKeys(COrv6Txtio& store) : m_store(store) {}

  void Plain(const char* pszKey, float& f) { f = m_store.get(pszKey, f); }
  // The current value cannot be the default here: f is already in m/s or radians, and a missing
  // key would scale it a second time. FLT_MAX stands for a missing key instead. A NaN fails the
  // comparison as well and keeps the old value, while minus infinity gets through and is left to
  // IsFinite.
  void Converted(const char* pszKey, float& f, float scale) {
    const float v = m_store.get(pszKey, FLT_MAX);
    if (v < FLT_MAX) f = v * scale;
  }
  // The axes fall back separately, so text that holds just the .Y key changes v.y and leaves x and
  // z alone.
  void PlainV3(const char* pszKey, zylib::Vector4& v) {
    // Holds the longest key the 128-byte buffer in ReadTextKeys can pass, 127 characters, plus a
    // two-character suffix and the terminator, 130 in all.
    char sz[144];
    std::snprintf(sz, sizeof(sz), "%s.X", pszKey);
    Plain(sz, v.x);
    std::snprintf(sz, sizeof(sz), "%s.Y", pszKey);
    Plain(sz, v.y);
    std::snprintf(sz, sizeof(sz), "%s.Z", pszKey);
    Plain(sz, v.z);
  }
  void ConvertedV3(const char* pszKey, zylib::Vector4& v, float scale) {
    char sz[144];
    std::snprintf(sz, sizeof(sz), "%s.X", pszKey);
    Converted(sz, v.x, scale);
    std::snprintf(sz, sizeof(sz), "%s.Y", pszKey);
    Converted(sz, v.y, scale);
    std::snprintf(sz, sizeof(sz), "%s.Z", pszKey);
    Converted(sz, v.z, scale);
  }
  void Int(const char* pszKey, int32_t& n) { n = m_store.get(pszKey, n); }
  void Bool(const char* pszKey, bool& b) {
    // The flag travels as a 16-bit number whose low byte decides: 1 and 255 read as true, 0 and
    // 256 as false.
    const uint16_t u = m_store.get(pszKey, static_cast<uint16_t>(b ? 1 : 0));
    b = (u & 0xFF) != 0;
  }

private:
  COrv6Txtio& m_store;
};

// Converted is for keys in km/h or degrees; reading such a key with Plain would store the raw
// number as m/s or radians. Fields without a key, such as throttleFollowR, inputAddR, driftExtra
// and miscFlag, keep what the record held.
void ReadTextKeys(TextKeys& k, FlightParameters& p) {
  k.Converted(".move.speed.speedBreak", p.speedBreak, kKmh);
  k.Converted(".move.speed.speedMax", p.speedMax, kKmh);
  k.Converted(".move.speed.speedCrusing", p.speedCrusing, kKmh);
  k.Converted(".move.speed.speedBuffet", p.speedBuffet, kKmh);
  k.Converted(".move.speed.speedStall", p.speedStall, kKmh);
  k.Converted(".move.speed.speedMin", p.speedMin, kKmh);
  k.Plain(".move.accel.powerAfterBurnerR", p.powerAfterBurnerR);
  k.Plain(".move.accel.thrustMinWait", p.thrustMinWait);
  k.Plain(".move.accel.afterburnerWait", p.afterburnerWait);
  k.Plain(".move.accel.thrustMaxWait", p.thrustMaxWait);
  k.Plain(".move.accel.acceleR", p.acceleR);
  k.Plain(".move.accel.deceleR", p.deceleR);
  k.Plain(".move.accel.speedUpperR", p.speedUpperR);
  k.Plain(".move.accel.speedDownerR", p.speedDownerR);
  k.Plain(".move.accel.speedRollDownerR", p.speedRollDownerR);
  k.Plain(".move.accel.dfm.inputThrustRate", p.dfmInputThrustRate);
  k.Plain(".move.accel.dfm.rotBiasAccele", p.dfmRotBiasAccele);
  k.Plain(".move.accel.dfm.rotBiasDecele", p.dfmRotBiasDecele);
  k.Converted(".move.gndSpeedTakeoff", p.gndSpeedTakeoff, kKmh);
  // Has to follow the read of gndSpeedTakeoff. It runs whether or not that key was present, so the
  // High and Mid speeds are replaced either way: from the constructor's 220 km/h they become 275
  // and 239.8 km/h.
  p.DeriveTakeoffSpeeds();
  k.Plain(".move.gndDrag0", p.gndDrag0);
  k.Plain(".move.gndDrag1", p.gndDrag1);
  k.Plain(".stall.altStall0", p.altStall0);
  k.Plain(".stall.altStall1", p.altStall1);
  k.Plain(".stall.buffetRecoverySpeedRate", p.buffetRecoverySpeedRate);
  k.Converted(".stall.buffetRotX", p.buffetRotX, kDeg);
  k.Plain(".stall.buffetRotXFreq", p.buffetRotXFreq);
  k.Converted(".stall.buffetRotY", p.buffetRotY, kDeg);
  k.Plain(".stall.buffetRotYFreq", p.buffetRotYFreq);
  k.Plain(".stall.buffetOffset", p.buffetOffset);
  k.Plain(".stall.buffetRotBiasForGun", p.buffetRotBiasForGun);
  k.Plain(".stall.buffetRotBiasForReticle", p.buffetRotBiasForReticle);
  k.Plain(".rot.rotStallR", p.rotStallR);
  k.Plain(".rot.pitchUpDownR", p.pitchUpDownR);
  k.PlainV3(".rot.addRotR", p.addRotR);
  k.PlainV3(".rot.addRotRStdDFM", p.addRotRStdDFM);
  k.PlainV3(".rot.addRotRClsDFM", p.addRotRClsDFM);
  k.PlainV3(".rot.decRotR", p.decRotR);
  k.Plain(".rot.standardyaw.normal", p.standardYawNormal);
  k.Plain(".rot.standardyaw.dfm", p.standardYawDfm);
  k.Converted(".rot.stdArtificialRoll", p.stdArtificialRoll, kDeg);
  k.Converted(".rot.pitchLimitPre", p.pitchLimitPre, kDeg);
  k.Converted(".rot.pitchLimitMax", p.pitchLimitMax, kDeg);
  k.Converted(".rot.rollLimitPre", p.rollLimitPre, kDeg);
  k.Converted(".rot.rollLimitMax", p.rollLimitMax, kDeg);
  k.Converted(".rot.pitchLimitPreGear", p.pitchLimitPreGear, kDeg);
  k.Converted(".rot.pitchLimitMaxGear", p.pitchLimitMaxGear, kDeg);
  k.Converted(".rot.rollLimitPreGear", p.rollLimitPreGear, kDeg);
  k.Converted(".rot.rollLimitMaxGear", p.rollLimitMaxGear, kDeg);
  char sz[128];
  for (int i = 0; i < 10; ++i) {
    // The buffer is reused by the four loops, each key being looked up before the next one
    // overwrites it. Index 3 gives .rotgraph.speed.speedGraph3.
    std::snprintf(sz, sizeof(sz), ".rotgraph.speed.speedGraph%d", i);
    k.Converted(sz, p.speedGraph[i], kKmh);
  }
  for (int i = 0; i < 10; ++i) {
    std::snprintf(sz, sizeof(sz), ".rotgraph.nosevelocity.diffNoseVelocityR%d", i);
    k.Plain(sz, p.diffNoseVelocityR[i]);
  }
  for (int i = 0; i < 10; ++i) {
    std::snprintf(sz, sizeof(sz), ".rotgraph.speedrot.speedRot%d", i);
    // ConvertedV3 appends the axis, so entry 3 comes from .rotgraph.speedrot.speedRot3.X, .Y and
    // .Z.
    k.ConvertedV3(sz, p.speedRot[i], kDeg);
  }
  k.PlainV3(".rotgraph.speedRotBiasASM", p.speedRotBiasASM);
  for (int i = 0; i < 10; ++i) {
    std::snprintf(sz, sizeof(sz), ".rotgraph.gravity.rotGravR%d", i);
    k.ConvertedV3(sz, p.rotGravR[i], kDeg);
  }
  k.Plain(".misc.maxHp", p.maxHp);
  k.Plain(".misc.stealth", p.stealth);
  k.Int(".misc.select.m_speed", p.selectSpeed);
  k.Int(".misc.select.m_mobility", p.selectMobility);
  k.Int(".misc.select.m_stability", p.selectStability);
  k.Int(".misc.select.m_defence", p.selectDefence);
  k.Int(".misc.select.m_air2air", p.selectAir2Air);
  k.Int(".misc.select.m_air2ground", p.selectAir2Ground);
  FlightDriftParams& d = p.drift;
  k.Plain(".drift.startend.startInputTime", d.startInputTime);
  k.Converted(".drift.startend.speedMinStart", d.speedMinStart, kKmh);
  k.Converted(".drift.startend.speedEnd", d.speedEnd, kKmh);
  k.Converted(".drift.startend.stopDiffRadian", d.stopDiffRadian, kDeg);
  k.Converted(".drift.move.addRadStartingPitch", d.addRadStartingPitch, kDeg);
  k.Plain(".drift.move.addPitchR", d.addPitchR);
  k.Converted(".drift.move.radLimit", d.radLimit, kDeg);
  k.Plain(".drift.move.pitchRate", d.pitchRate);
  k.Plain(".drift.move.yawRate", d.yawRate);
  k.Plain(".drift.move.radDecR", d.radDecR);
  k.Converted(".drift.move.speedStartDec", d.speedStartDec, kKmh);
  k.Converted(".drift.move.speedDecR", d.speedDecR, kKmh);
  k.Converted(".drift.move.speedDecMax", d.speedDecMax, kKmh);
  k.Bool(".drift.startend.isEndReleaseThrottle", d.isEndReleaseThrottle);
  k.Converted(".dfm.offence.startAngle", p.startAngle, kDeg);
  k.Plain(".dfm.offence.headOnSphereDist", p.headOnSphereDist);
  // Taken over unscaled, unlike startAngle; the blob reader and writer treat it the same way, so
  // the three have to change together.
  k.Plain(".dfm.offence.headOnAngle", p.headOnAngle);
  k.Plain(".dfm.defence.player.sphereRadius", p.playerSphereRadius);
  k.Plain(".dfm.defence.player.sphereDist", p.playerSphereDist);
  k.Plain(".dfm.defence.npc.sphereRadius", p.npcSphereRadius);
  k.Plain(".dfm.defence.npc.sphereDist", p.npcSphereDist);
  k.Plain(".misc.stagger.springConstRotX", p.springConstRotX);
  k.Plain(".misc.stagger.springConstRotZ", p.springConstRotZ);
  k.Plain(".misc.stagger.damperConstRotX", p.damperConstRotX);
  k.Plain(".misc.stagger.damperConstRotZ", p.damperConstRotZ);
  k.Plain(".misc.stagger.timeMax", p.timeMax);
  k.Converted(".misc.stagger.impactRotXMax", p.impactRotXMax, kDeg);
  k.Converted(".misc.stagger.impactRotZMax", p.impactRotZMax, kDeg);
  k.Plain(".misc.stagger.impactDamageMax", p.impactDamageMax);
  k.Plain(".misc.stagger.impactDamageMin", p.impactDamageMin);
  // Bay indices are 1 for gun, 2 for bomb and 3 for spmissile, the same numbering as in the V90
  // blob. Entry 0 has no key and keeps its value, 1 on each axis by default.
  k.PlainV3(".weaponbay.gun.addrotRBias", p.addrotRBias[1]);
  k.PlainV3(".weaponbay.bomb.addrotRBias", p.addrotRBias[2]);
  k.PlainV3(".weaponbay.spmissile.addrotRBias", p.addrotRBias[3]);
  k.PlainV3(".weaponbay.gun.speedRotBias", p.speedRotBias[1]);
  k.PlainV3(".weaponbay.bomb.speedRotBias", p.speedRotBias[2]);
  k.PlainV3(".weaponbay.spmissile.speedRotBias", p.speedRotBias[3]);
}

}  // namespace

FlightParameters::FlightParameters() {
  // Zeroes the w components and any member not set below. It overwrites the whole object, so
  // members have to stay plain data: one with a constructor of its own, such as a std::string,
  // would be corrupted here.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  SetV3(addRotR, 8.5f, 8.0f, 6.5f);
  SetV3(addRotRStdDFM, 2.0f, 8.0f, 4.5f);
  SetV3(addRotRClsDFM, 4.0f, 20.0f, 12.5f);
  SetV3(decRotR, 3.0f, 2.5f, 3.5f);
  SetV3(inputAddR, 2.2f, 2.7f, 2.0f);
  SetV3(inputDecR, 1.6f, 1.9f, 1.4f);
  SetV3(inputAddR2, 2.2f, 2.7f, 2.0f);
  SetV3(inputDecR2, 1.6f, 1.9f, 1.4f);
  // Degrees as x, y and z, one row for each entry of kGraph.
  static constexpr float kSpeedRot[10][3] = {{0, 0, 0},       {140, 30, 170}, {160, 50, 190}, {250, 75, 255},
                                             {255, 80, 260}, {260, 85, 265}, {260, 85, 265}, {255, 80, 260},
                                             {250, 75, 255}, {245, 70, 250}};
  static constexpr float kGravity[10][3] = {{0, 0, 0},  {13, 4, 0},   {12, 3, 0},   {12, 3, 0},   {12, 3, 0},
                                            {12, 3, 0}, {11, 2.5f, 0}, {11, 2.5f, 0}, {11, 2.5f, 0}, {11, 2, 0}};
  // In km/h, rising from 0 to 3000. Entry 2 is 346 km/h, about 96.1 m/s once scaled, and shares
  // its index with the speedRot row of 160, 50 and 190 degrees.
  static constexpr float kGraph[10] = {0, 168, 346, 599, 1000, 1400, 1800, 2200, 2750, 3000};
  for (int i = 0; i < 10; ++i) {
    SetV3(speedRot[i], kSpeedRot[i][0], kSpeedRot[i][1], kSpeedRot[i][2], kDeg);
    SetV3(rotGravR[i], kGravity[i][0], kGravity[i][1], kGravity[i][2], kDeg);
    speedGraph[i] = kGraph[i] * kKmh;
    diffNoseVelocityR[i] = 0.0f;
  }
  for (int i = 0; i < 4; ++i) {
    SetV3(addrotRBias[i], 1.0f, 1.0f, 1.0f);
    // Entry 0 stays at 1 on each axis, while the three bay entries lower z to 0.3.
    SetV3(speedRotBias[i], 1.0f, 1.0f, i == 0 ? 1.0f : 0.3f);
  }
  SetV3(speedRotBiasASM, 0.4f, 1.0f, 1.0f);
  speedBreak = 3200.0f * kKmh;
  speedMax = 3050.0f * kKmh;
  // This speed and the next two, 599, 346 and 168 km/h, equal entries 3, 2 and 1 of kGraph. The
  // numbers are repeated, not linked, so changing one leaves the other as it is.
  speedCrusing = 599.0f * kKmh;
  speedBuffet = 346.0f * kKmh;
  speedStall = 168.0f * kKmh;
  speedMin = 150.0f * kKmh;
  throttleFollowR = 6.0f;
  brakeFollowR = 6.0f;
  powerAfterBurnerR = 1.2f;
  thrustMinWait = 3.0f;
  afterburnerWait = 5.0f;
  thrustMaxWait = 6.0f;
  acceleR = 1.85f;
  deceleR = 10.0f;
  speedUpperR = 0.5f;
  speedDownerR = -0.4f;
  speedRollDownerR = 17.0f;
  dfmInputThrustRate = 0.4f;
  dfmRotBiasAccele = 0.5f;
  dfmRotBiasDecele = 1.3f;
  altStall0 = 12000.0f;
  altStall1 = 13000.0f;
  gndSpeedTakeoff = 220.0f * kKmh;
  // Set directly, not through DeriveTakeoffSpeeds, which would give 275 and 239.8 km/h from 220.
  // The two values here last until a V90 blob or a text loads; a V71 blob leaves them alone.
  gndSpeedTakeoffHigh = 300.0f * kKmh;
  gndSpeedTakeoffMid = 270.0f * kKmh;
  buffetRecoverySpeedRate = 1.2f;
  buffetRotX = 0.5f * kDeg;
  buffetRotXFreq = 0.0025f;
  buffetRotY = 0.8f * kDeg;
  buffetRotYFreq = 0.004f;
  buffetOffset = 0.2f;
  buffetRotBiasForGun = 7.0f;
  buffetRotBiasForReticle = 2.0f;
  rotStallR = 5.0f;
  pitchUpDownR = 0.6f;
  standardYawNormal = 0.5f;
  standardYawDfm = 0.3f;
  stdArtificialRoll = 34.0f * kDeg;
  pitchLimitPre = 360.0f * kDeg;
  pitchLimitMax = 360.0f * kDeg;
  rollLimitPre = 360.0f * kDeg;
  rollLimitMax = 360.0f * kDeg;
  pitchLimitPreGear = 10.0f * kDeg;
  pitchLimitMaxGear = 40.0f * kDeg;
  rollLimitPreGear = 1.0f * kDeg;
  rollLimitMaxGear = 15.0f * kDeg;
  maxHp = 100.0f;
  stealth = 0.0f;
  miscFlag = true;
  drift.startInputTime = 0.216f;
  drift.speedMinStart = 200.0f * kKmh;
  drift.speedEnd = 200.0f * kKmh;
  drift.stopDiffRadian = 3.0f * kDeg;
  drift.addRadStartingPitch = 0.0f;
  drift.addPitchR = 1.333f;
  drift.radLimit = 55.0f * kDeg;
  drift.pitchRate = 1.6f;
  drift.yawRate = 1.7f;
  drift.radDecR = 0.133f;
  drift.driftExtra = 1.0f;
  drift.speedStartDec = 50.0f * kKmh;
  drift.speedDecR = 85.0f * kKmh;
  drift.speedDecMax = 1500.0f * kKmh;
  drift.isEndReleaseThrottle = true;
  startAngle = 20.0f * kDeg;
  headOnSphereDist = 0.0f;
  headOnAngle = 0.0f;
  playerSphereRadius = 600.0f;
  playerSphereDist = 150.0f;
  npcSphereRadius = 1000.0f;
  npcSphereDist = 1000.0f;
  springConstRotX = 5.0f;
  springConstRotZ = 2.0f;
  damperConstRotX = 0.4f;
  damperConstRotZ = 0.4f;
  timeMax = 1.2f;
  impactRotXMax = 18.0f * kDeg;
  impactRotZMax = 42.0f * kDeg;
  impactDamageMax = 25.0f;
  impactDamageMin = 5.0f;
}

// For a positive takeoff speed the order is takeoff, Mid, High. LoadBlobV90 and ReadTextKeys call
// this after setting gndSpeedTakeoff; other code that changes that field has to do the same to
// keep the three in step.
void FlightParameters::DeriveTakeoffSpeeds() {
  gndSpeedTakeoffHigh = gndSpeedTakeoff * 1.25f;
  gndSpeedTakeoffMid = gndSpeedTakeoff * 1.09f;
}

// Tests the whole record, not just what a load changed, so a non-finite value that was there
// before also makes LoadText fail. A float member added outside the runs and arrays below goes
// unchecked until it is listed here.
bool FlightParameters::IsFinite() const {
  const FlightDriftParams& d = drift;
  const float driftFloats[] = {d.startInputTime, d.speedMinStart, d.speedEnd, d.stopDiffRadian,
                               d.addRadStartingPitch, d.addPitchR, d.radLimit, d.pitchRate,
                               d.yawRate, d.radDecR, d.driftExtra, d.speedStartDec,
                               d.speedDecR, d.speedDecMax};
  const float tail[] = {startAngle, headOnSphereDist, headOnAngle, playerSphereRadius, playerSphereDist,
                        npcSphereRadius, npcSphereDist, springConstRotX, springConstRotZ, damperConstRotX,
                        damperConstRotZ, timeMax, impactRotXMax, impactRotZMax, impactDamageMax,
                        impactDamageMin, maxHp, stealth};
  // The floats from speedBreak to rollLimitMaxGear are consecutive members.
  const size_t nScalars = static_cast<size_t>(&rollLimitMaxGear - &speedBreak) + 1;
  // addRotR and the seven vectors after it are read as one run of 8, so this check, like the
  // scalar run, depends on the order of declaration in the struct. The counts 14 and 18 have to
  // match the two local arrays.
  return IsFiniteV3(&addRotR, 8) && IsFiniteV3(speedRot, 10) && IsFiniteV3(rotGravR, 10) &&
         IsFiniteV3(addrotRBias, 4) && IsFiniteV3(speedRotBias, 4) && IsFiniteV3(&speedRotBiasASM, 1) &&
         IsFiniteFloats(&speedBreak, nScalars) && IsFiniteFloats(diffNoseVelocityR, 10) &&
         IsFiniteFloats(speedGraph, 10) && IsFiniteFloats(driftFloats, 14) && IsFiniteFloats(tail, 18);
}

bool FlightParameters::LoadBlobV90(const void* pBlob, size_t nSize) {
  // A longer blob is accepted and the bytes past kSizeV90 are ignored.
  if (!pBlob || nSize < kSizeV90) return false;
  BlobReader r(pBlob, nSize);
  if (r.Word(0) != kLayoutV90) return false;
  // Starting from the current record lets fields without a place in the blob, such as
  // throttleFollowR and miscFlag, carry over.
  FlightParameters p = *this;
  ReadGraphs(r, p);
  r.V3(324, p.speedRotBiasASM);
  ReadRotRates(r, 336, p);
  ReadYawAndStall(r, 408, p);
  ReadLimits(r, 424, p);
  p.pitchLimitPreGear = r.F(444, kDeg);
  p.pitchLimitMaxGear = r.F(448, kDeg);
  p.rollLimitPreGear = r.F(452, kDeg);
  p.rollLimitMaxGear = r.F(456, kDeg);
  ReadDfmAccel(r, 460, p);
  p.acceleR = r.F(472);
  p.deceleR = r.F(476);
  p.thrustMinWait = r.F(480);
  p.afterburnerWait = r.F(484);
  p.thrustMaxWait = r.F(488);
  p.powerAfterBurnerR = r.F(492);
  p.speedUpperR = r.F(496);
  p.speedDownerR = r.F(500);
  p.speedRollDownerR = r.F(504);
  ReadSpeeds(r, 508, p);
  p.gndSpeedTakeoff = r.F(532, kKmh);
  p.gndDrag0 = r.F(536);
  p.gndDrag1 = r.F(540);
  for (int bay = 1; bay <= 3; ++bay) {
    // Same stride as in the writer: bay 2 has its addrotRBias at 568 and its speedRotBias at 580.
    const size_t off = 544 + 24 * static_cast<size_t>(bay - 1);
    r.V3(off, p.addrotRBias[bay]);
    r.V3(off + 12, p.speedRotBias[bay]);
  }
  ReadStagger(r, 616, p);
  ReadSelectAndMisc(r, 652, p);
  ReadDriftAndBuffet(r, 684, p);
  p.npcSphereRadius = r.F(778);
  p.npcSphereDist = r.F(782);
  p.playerSphereRadius = r.F(786);
  p.playerSphereDist = r.F(790);
  p.startAngle = r.F(794, kDeg);
  p.headOnSphereDist = r.F(798);
  p.headOnAngle = r.F(802);
  // The blob holds just the base takeoff speed, so the other two are computed from the value read
  // at 532.
  p.DeriveTakeoffSpeeds();
  // One test covers every read above. Up to here only the local copy has changed, so returning now
  // leaves the record untouched.
  if (r.Bad()) return false;
  *this = p;
  return true;
}

// Fields this loader does not read, among them the gear limits, thrustMinWait, thrustMaxWait, the
// takeoff speeds, the drag values and the bay biases, keep what the record held. The result
// therefore depends on what was loaded before.
bool FlightParameters::LoadBlobV71(const void* pBlob, size_t nSize) {
  if (!pBlob || nSize < kSizeV71) return false;
  BlobReader r(pBlob, nSize);
  if (r.Word(0) != kLayoutV71) return false;
  FlightParameters p = *this;
  ReadGraphs(r, p);
  ReadRotRates(r, 324, p);
  ReadYawAndStall(r, 396, p);
  ReadLimits(r, 412, p);
  ReadDfmAccel(r, 432, p);
  p.acceleR = r.F(444);
  p.deceleR = r.F(448);
  // The order differs from V90 here: the afterburner power comes before afterburnerWait, and there
  // are no minimum and maximum thrust waits around it.
  p.powerAfterBurnerR = r.F(452);
  p.afterburnerWait = r.F(456);
  p.speedUpperR = r.F(460);
  p.speedDownerR = r.F(464);
  p.speedRollDownerR = r.F(468);
  ReadSpeeds(r, 472, p);
  ReadStagger(r, 508, p);
  ReadSelectAndMisc(r, 544, p);
  ReadDriftAndBuffet(r, 576, p);
  p.npcSphereRadius = r.F(698);
  p.npcSphereDist = r.F(702);
  p.startAngle = r.F(706, kDeg);
  // V71 supplies one sphere, so the player's radius and distance are copied from the NPC pair.
  // This has to come after both NPC reads.
  p.playerSphereRadius = p.npcSphereRadius;
  p.playerSphereDist = p.npcSphereDist;
  if (r.Bad()) return false;
  *this = p;
  return true;
}

// False for a null or very short blob means just that the rejected layout word was not found, not
// that the blob can be loaded.
bool FlightParameters::IsRejectedBlob(const void* pBlob, size_t nSize) {
  if (!pBlob || nSize < 4) return false;
  BlobReader r(pBlob, nSize);
  return r.Word(0) == kLayoutRejected;
}

bool FlightParameters::LoadText(const char* pText, size_t nSize) {
  // The limit also makes the narrowing to 32 bits below lossless.
  if (!pText || nSize > 0x7FFFFFFFu) return false;
  const uint32_t uText = static_cast<uint32_t>(nSize);
  void* pBuffer = nullptr;
  bool bOk = false;
  {
    // The store is loaded into pBuffer, so the inner block ends its life before the buffer is
    // freed. Freeing inside the block would leave the store pointing at released memory.
    COrv6Txtio store;
    const uint32_t n = store.getLoadSize(pText, uText);
    // This return and the one after the allocation happen while no buffer is held, so there is
    // nothing to release.
    if (n == 0) return false;
    // The extra byte is zeroed by the memset and lies beyond the n bytes passed to load, so a 0
    // follows the loaded data.
    pBuffer = g_pfnTextAlloc(static_cast<size_t>(n) + 1);
    if (!pBuffer) return false;
    std::memset(pBuffer, 0, static_cast<size_t>(n) + 1);
    store.load(pText, uText, pBuffer, n);
    FlightParameters p = *this;
    TextKeys keys(store);
    ReadTextKeys(keys, p);
    bOk = p.IsFinite();
    if (bOk) *this = p;
  }
  g_pfnTextFree(pBuffer);
  return bOk;
}

// One record shared by all callers and built on the first call. The reference is not const, so a
// load into it changes the defaults that later callers see.
FlightParameters& GetDefaultFlightParameters() {
  static FlightParameters s_defaults;
  return s_defaults;
}

// The layout word picks the loader. A failed V90 attempt leaves params unchanged, so the V71
// attempt starts from the same values.
bool LoadFlightParameterBlob(FlightParameters& params, const FlightBlobItem& item) {
  if (!item.pData || FlightParameters::IsRejectedBlob(item.pData, item.nSize)) return false;
  return params.LoadBlobV90(item.pData, item.nSize) || params.LoadBlobV71(item.pData, item.nSize);
}

// The second item is a fallback, not an overlay: it is tried when the first fails and ignored when
// the first loads.
bool LoadFlightParameterSources(FlightParameters& params, const FlightBlobItem& first,
                                const FlightBlobItem& second) {
  return LoadFlightParameterBlob(params, first) || LoadFlightParameterBlob(params, second);
}

// A null argument restores the default for that half alone, so pass both or neither to keep the
// pair on one heap. Do not switch during a LoadText call, which reads the two pointers at
// different moments.
void SetFlightTextAllocator(FlightTextAlloc pfnAlloc, FlightTextFree pfnFree) {
  g_pfnTextAlloc = pfnAlloc ? pfnAlloc : ProgramHeapTextAlloc;
  g_pfnTextFree = pfnFree ? pfnFree : ProgramHeapTextFree;
}

}  // namespace ORV
