/*
 * Serialises one tuning record into a byte vector by writing each field to a fixed offset.
 * BlobWriter allocates the whole zeroed buffer up front, so the writes may come in any order and
 * gaps need no code. Floats pass through F, which undoes the unit conversion the loader applies,
 * and Word, which fixes the byte order. Offsets and scales have to match LoadBlobV90 and its
 * helpers field by field, so a change on one side needs the same change on the other.
 */
#include "game/flight/FlightParameterWriter.h"

#include <cstring>

#include "game/flight/FlightParameters.h"

namespace ORV {

namespace {

constexpr float kKmh = FlightParameters::kKmhToMs;
constexpr float kDeg = FlightParameters::kDegToRad;

class BlobWriter {
public:
  explicit BlobWriter(size_t n) : m_bytes(n, 0) {}
  // Lowest byte first, whatever the host order: 0x50410090 is stored as 90 00 41 50. The offset is
  // not checked here, so callers keep off + 4 within the size.
  void Word(size_t off, uint32_t u) {
    for (size_t i = 0; i < 4; ++i) m_bytes[off + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  // The record's value in the blob's unit: divided by the reader's conversion factor.
  void F(size_t off, float f, float scale = 1.0f) {
    // With kKmh, a speed held as 27.78 m/s goes out as about 100. The loader multiplies again, so
    // a round trip can differ in the last bits.
    const float v = f / scale;
    uint32_t u;
    std::memcpy(&u, &v, 4);
    Word(off, u);
  }
  void I(size_t off, int32_t n) { Word(off, static_cast<uint32_t>(n)); }
  void B(size_t off, bool b) { m_bytes[off] = b ? 1 : 0; }
  void V3(size_t off, const zylib::Vector4& v, float scale = 1.0f) {
    F(off, v.x, scale);
    F(off + 4, v.y, scale);
    F(off + 8, v.z, scale);
  }
  void Floats(size_t off, const float* p, int n, float scale = 1.0f) {
    for (int i = 0; i < n; ++i) F(off + 4 * static_cast<size_t>(i), p[i], scale);
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace

std::vector<uint8_t> WriteFlightParameterBlobV90(const FlightParameters& p) {
  BlobWriter w(FlightParameters::kSizeV90);
  w.Word(0, FlightParameters::kLayoutV90);
  for (int i = 0; i < 10; ++i) w.V3(4 + 12 * static_cast<size_t>(i), p.speedRot[i], kDeg);
  for (int i = 0; i < 10; ++i) w.V3(124 + 12 * static_cast<size_t>(i), p.rotGravR[i], kDeg);
  w.Floats(244, p.speedGraph, 10, kKmh);
  w.Floats(284, p.diffNoseVelocityR, 10);
  w.V3(324, p.speedRotBiasASM);
  w.V3(336, p.addRotR);
  w.V3(348, p.addRotRStdDFM);
  w.V3(360, p.addRotRClsDFM);
  w.V3(372, p.decRotR);
  // decRotR ends at 384, so 24 bytes are passed over before this field; ReadYawAndStall starts at
  // 408 to match.
  w.F(408, p.standardYawNormal);
  w.F(412, p.standardYawDfm);
  w.F(416, p.rotStallR);
  w.F(420, p.pitchUpDownR);
  w.F(424, p.stdArtificialRoll, kDeg);
  w.F(428, p.pitchLimitPre, kDeg);
  w.F(432, p.pitchLimitMax, kDeg);
  w.F(436, p.rollLimitPre, kDeg);
  w.F(440, p.rollLimitMax, kDeg);
  w.F(444, p.pitchLimitPreGear, kDeg);
  w.F(448, p.pitchLimitMaxGear, kDeg);
  w.F(452, p.rollLimitPreGear, kDeg);
  w.F(456, p.rollLimitMaxGear, kDeg);
  w.F(460, p.dfmInputThrustRate);
  w.F(464, p.dfmRotBiasAccele);
  w.F(468, p.dfmRotBiasDecele);
  w.F(472, p.acceleR);
  w.F(476, p.deceleR);
  w.F(480, p.thrustMinWait);
  w.F(484, p.afterburnerWait);
  w.F(488, p.thrustMaxWait);
  w.F(492, p.powerAfterBurnerR);
  w.F(496, p.speedUpperR);
  w.F(500, p.speedDownerR);
  w.F(504, p.speedRollDownerR);
  w.F(508, p.speedBreak, kKmh);
  w.F(512, p.speedMax, kKmh);
  w.F(516, p.speedCrusing, kKmh);
  w.F(520, p.speedBuffet, kKmh);
  w.F(524, p.speedStall, kKmh);
  w.F(528, p.speedMin, kKmh);
  w.F(532, p.gndSpeedTakeoff, kKmh);
  w.F(536, p.gndDrag0);
  w.F(540, p.gndDrag1);
  for (int bay = 1; bay <= 3; ++bay) {
    // A bay takes two vectors of 12 bytes: bay 1 starts at 544, bay 2 at 568 and bay 3 at 592,
    // ending at 616 where springConstRotX follows. Entry 0 of both arrays has no place in the
    // blob.
    const size_t off = 544 + 24 * static_cast<size_t>(bay - 1);
    w.V3(off, p.addrotRBias[bay]);
    w.V3(off + 12, p.speedRotBias[bay]);
  }
  w.F(616, p.springConstRotX);
  w.F(620, p.springConstRotZ);
  w.F(624, p.damperConstRotX);
  w.F(628, p.damperConstRotZ);
  w.F(632, p.timeMax);
  w.F(636, p.impactRotXMax, kDeg);
  w.F(640, p.impactRotZMax, kDeg);
  w.F(644, p.impactDamageMax);
  w.F(648, p.impactDamageMin);
  w.I(652, p.selectSpeed);
  w.I(656, p.selectMobility);
  w.I(660, p.selectStability);
  w.I(664, p.selectDefence);
  w.I(668, p.selectAir2Air);
  w.I(672, p.selectAir2Ground);
  w.F(676, p.maxHp);
  w.F(680, p.stealth);
  const FlightDriftParams& d = p.drift;
  w.F(684, d.addRadStartingPitch, kDeg);
  w.F(688, d.addPitchR);
  w.F(692, d.pitchRate);
  w.F(696, d.yawRate);
  w.F(700, d.radLimit, kDeg);
  w.F(704, d.radDecR);
  w.F(708, d.speedStartDec, kKmh);
  w.F(712, d.speedDecR, kKmh);
  w.F(716, d.speedDecMax, kKmh);
  w.F(720, d.startInputTime);
  w.F(724, d.speedMinStart, kKmh);
  w.F(728, d.speedEnd, kKmh);
  w.F(732, d.stopDiffRadian, kDeg);
  w.B(736, d.isEndReleaseThrottle);
  // The flag takes one byte at 736 and 737 is padding, so the floats from here on sit at offsets
  // that are not multiples of 4. Word stores byte by byte and copes with that.
  w.F(738, p.buffetRecoverySpeedRate);
  w.F(742, p.buffetRotX, kDeg);
  w.F(746, p.buffetRotY, kDeg);
  w.F(750, p.buffetRotXFreq);
  w.F(754, p.buffetRotYFreq);
  w.F(758, p.buffetOffset);
  w.F(762, p.buffetRotBiasForGun);
  w.F(766, p.buffetRotBiasForReticle);
  w.F(770, p.altStall0);
  w.F(774, p.altStall1);
  w.F(778, p.npcSphereRadius);
  w.F(782, p.npcSphereDist);
  w.F(786, p.playerSphereRadius);
  w.F(790, p.playerSphereDist);
  w.F(794, p.startAngle, kDeg);
  w.F(798, p.headOnSphereDist);
  w.F(802, p.headOnAngle);
  // Bytes returns an lvalue reference, so without std::move the vector would be copied on return.
  return std::move(w.Bytes());
}

}  // namespace ORV
