/*
 * Proves that a parameter blob written from a record reads back as an equal record. A test lets
 * WriteFlightParameterBlobV90 turn a record into bytes, loads those bytes into a second record and
 * hands both to ExpectSameRecord, which compares them in groups through two small array helpers.
 * One test starts from the built-in defaults, another from a test blob with different values, so a
 * field the reader skips cannot pass just because it already held the right number.
 */
#include "game/flight/FlightParameterWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/flight/FlightBlobs.h"
#include "game/flight/FlightParameters.h"

using ORV::FlightParameters;

namespace {

// Compares x, y and z and leaves w out, so a difference in the fourth component does not fail a
// test.
void ExpectV3(const zylib::Vector4* pGot, const zylib::Vector4* pWant, int n, const char* pszName) {
  for (int i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(pGot[i].x, pWant[i].x) << pszName << " " << i;
    EXPECT_FLOAT_EQ(pGot[i].y, pWant[i].y) << pszName << " " << i;
    EXPECT_FLOAT_EQ(pGot[i].z, pWant[i].z) << pszName << " " << i;
  }
}

void ExpectFloats(const float* pGot, const float* pWant, size_t n, const char* pszName) {
  for (size_t i = 0; i < n; ++i) EXPECT_FLOAT_EQ(pGot[i], pWant[i]) << pszName << " " << i;
}

// Every field the blob carries, and the fields derived from it.
void ExpectSameRecord(const FlightParameters& got, const FlightParameters& want) {
  // Reads eight vectors in a row from the address of addRotR, so the count depends on the
  // declaration order in the record. A member inserted into that run would shift what is compared.
  ExpectV3(&got.addRotR, &want.addRotR, 8, "rotation rates");
  ExpectV3(got.speedRot, want.speedRot, 10, "speedRot");
  ExpectV3(got.rotGravR, want.rotGravR, 10, "rotGravR");
  ExpectV3(got.addrotRBias, want.addrotRBias, 4, "addrotRBias");
  ExpectV3(got.speedRotBias, want.speedRotBias, 4, "speedRotBias");
  ExpectV3(&got.speedRotBiasASM, &want.speedRotBiasASM, 1, "speedRotBiasASM");
  // speedBreak .. rollLimitMaxGear are consecutive.
  ExpectFloats(&got.speedBreak, &want.speedBreak, static_cast<size_t>(&want.rollLimitMaxGear - &want.speedBreak) + 1,
               "scalars");
  ExpectFloats(got.diffNoseVelocityR, want.diffNoseVelocityR, 10, "diffNoseVelocityR");
  ExpectFloats(got.speedGraph, want.speedGraph, 10, "speedGraph");
  EXPECT_FLOAT_EQ(got.maxHp, want.maxHp);
  EXPECT_FLOAT_EQ(got.stealth, want.stealth);
  const int32_t aGot[] = {got.selectSpeed, got.selectMobility, got.selectStability, got.selectDefence,
                          got.selectAir2Air, got.selectAir2Ground};
  const int32_t aWant[] = {want.selectSpeed, want.selectMobility, want.selectStability, want.selectDefence,
                           want.selectAir2Air, want.selectAir2Ground};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(aGot[i], aWant[i]) << "rating " << i;
  const ORV::FlightDriftParams& a = got.drift;
  const ORV::FlightDriftParams& b = want.drift;
  // Lists the members by name because driftExtra, which the blob does not carry, has to stay out.
  // The order must match driftWant, and the 13 below must match the length of both lists.
  const float driftGot[] = {a.startInputTime, a.speedMinStart, a.speedEnd, a.stopDiffRadian, a.addRadStartingPitch,
                            a.addPitchR, a.radLimit, a.pitchRate, a.yawRate, a.radDecR, a.speedStartDec,
                            a.speedDecR, a.speedDecMax};
  const float driftWant[] = {b.startInputTime, b.speedMinStart, b.speedEnd, b.stopDiffRadian, b.addRadStartingPitch,
                             b.addPitchR, b.radLimit, b.pitchRate, b.yawRate, b.radDecR, b.speedStartDec,
                             b.speedDecR, b.speedDecMax};
  ExpectFloats(driftGot, driftWant, 13, "drift");
  EXPECT_EQ(a.isEndReleaseThrottle, b.isEndReleaseThrottle);
  const float tailGot[] = {got.startAngle, got.headOnSphereDist, got.headOnAngle, got.playerSphereRadius,
                           got.playerSphereDist, got.npcSphereRadius, got.npcSphereDist, got.springConstRotX,
                           got.springConstRotZ, got.damperConstRotX, got.damperConstRotZ, got.timeMax,
                           got.impactRotXMax, got.impactRotZMax, got.impactDamageMax, got.impactDamageMin};
  const float tailWant[] = {want.startAngle, want.headOnSphereDist, want.headOnAngle, want.playerSphereRadius,
                            want.playerSphereDist, want.npcSphereRadius, want.npcSphereDist, want.springConstRotX,
                            want.springConstRotZ, want.damperConstRotX, want.damperConstRotZ, want.timeMax,
                            want.impactRotXMax, want.impactRotZMax, want.impactDamageMax, want.impactDamageMin};
  ExpectFloats(tailGot, tailWant, 16, "tail");
}

TEST(FlightParameterWriterTest, DefaultsBlobIsLayoutBOfItsSize) {
  const std::vector<uint8_t> blob = WriteFlightParameterBlobV90(FlightParameters());
  // Stops the test on a wrong size, so the four-byte copy below reads inside the blob.
  ASSERT_EQ(blob.size(), FlightParameters::kSizeV90);
  uint32_t uWord;
  std::memcpy(&uWord, blob.data(), 4);
  EXPECT_EQ(uWord, FlightParameters::kLayoutV90);
  EXPECT_FALSE(FlightParameters::IsRejectedBlob(blob.data(), blob.size()));
}

// A record whose every blob field differs from the defaults reads the defaults back; the two
// take-off speeds are derived from the blob's take-off speed, as for every blob.
TEST(FlightParameterWriterTest, ReaderReadsBackTheDefaults) {
  FlightParameters defaults;
  const std::vector<uint8_t> blob = WriteFlightParameterBlobV90(defaults);
  FlightParameters p;
  const flighttest::Blob other = flighttest::MakeV90();
  ASSERT_TRUE(p.LoadBlobV90(other.data(), other.size()));
  // Confirms that the record really left the defaults. Without this, the comparison at the end
  // could succeed with a reader that stores nothing.
  ASSERT_NE(p.speedMax, defaults.speedMax);
  ASSERT_TRUE(ORV::LoadFlightParameterBlob(p, {blob.data(), blob.size()}));
  // The built-in upper take-off speed is 300 km/h, but a load derives it as 220 * 1.25 = 275 km/h.
  // The expected record needs the same derivation before the two can match.
  defaults.DeriveTakeoffSpeeds();
  ExpectSameRecord(p, defaults);
}

// Another record, written and read, gives the same record (the writer is the reader's mirror at
// every offset, not only at the defaults).
TEST(FlightParameterWriterTest, AnyRecordRoundTrips) {
  FlightParameters want;
  const flighttest::Blob other = flighttest::MakeV90();
  ASSERT_TRUE(want.LoadBlobV90(other.data(), other.size()));
  const std::vector<uint8_t> blob = WriteFlightParameterBlobV90(want);
  FlightParameters got;
  ASSERT_TRUE(got.LoadBlobV90(blob.data(), blob.size()));
  // No derivation is needed here, since both records came out of LoadBlobV90.
  ExpectSameRecord(got, want);
}

}  // namespace
