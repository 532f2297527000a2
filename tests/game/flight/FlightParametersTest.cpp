/*
 * Tests how a flight parameter record is filled from its defaults, from two binary layouts (B with
 * 806 bytes, A with 710) and from a keyed text. The test blobs hold distinct numbers, so a value
 * read from a wrong offset shows up as a wrong number, and the expected values are written in km/h
 * or degrees and converted by the two constants below. Refused input is checked by comparing the
 * whole record with a copy taken before the call. LoadFlightParameterSources is tested on top of
 * the single loaders, with a second source that steps in when the first fails.
 */
#include "game/flight/FlightParameters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/flight/FlightBlobs.h"

using ORV::FlightBlobItem;
using ORV::FlightParameters;
using flighttest::Blob;

namespace {

// Turns km/h into the metres per second that the record stores: 300 km/h becomes about 83.33.
constexpr float kFlightParametersKmh = FlightParameters::kKmhToMs;
constexpr float kFlightParametersDeg = FlightParameters::kDegToRad;

// One row of a comparison table. The name goes into the failure message, as a table is checked by
// a loop and the source line alone would not tell which field was wrong.
struct Expect {
  const char* pszName;
  float fGot;
  float fWant;
};

// Uses EXPECT rather than ASSERT, so one wrong field is reported and the rows after it are still
// compared.
void ExpectAll(const std::vector<Expect>& list) {
  for (const Expect& e : list) EXPECT_FLOAT_EQ(e.fGot, e.fWant) << e.pszName;
}

// Compares the raw bytes of the whole record, so a change in a field that no test names is caught
// too. It is also stricter than a float comparison: 0 and -0 count as different here.
bool SameBytes(const FlightParameters& a, const FlightParameters& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Wraps the entries in the header and the end mark that the text reader expects. nEntries has to
// equal the number of lines in body, and body has to end with a newline because the end mark is
// appended directly after it.
std::string Text(const std::string& body, int nEntries) {
  return "# system\nu16\tlistNum : " + std::to_string(nEntries) + "\nu16\tchildNum : 0\n# data\n" + body + "eof\n";
}

}  // namespace

TEST(FlightParameters, DefaultsAreTheConvertedValues) {
  const FlightParameters p;
  // 847.22223 m/s is 3050 km/h, and the pitch limit below is a full turn, 360 degrees, in radians.
  EXPECT_FLOAT_EQ(p.speedMax, 847.22223f);
  EXPECT_FLOAT_EQ(p.pitchLimitMax, 6.2831855f);
  // Speeds and angles are compared after conversion, while ratios such as speedRotBias and
  // speedDownerR are stored as they are.
  ExpectAll({{"speedRot5.x", p.speedRot[5].x, 260 * kFlightParametersDeg},
             {"speedRot5.y", p.speedRot[5].y, 85 * kFlightParametersDeg},
             {"rotGravR6.y", p.rotGravR[6].y, 2.5f * kFlightParametersDeg},
             {"speedRotBias1.z", p.speedRotBias[1].z, 0.3f},
             {"speedRotBias0.z", p.speedRotBias[0].z, 1.0f},
             {"speedGraph9", p.speedGraph[9], 3000 * kFlightParametersKmh},
             {"gndSpeedTakeoffHigh", p.gndSpeedTakeoffHigh, 300 * kFlightParametersKmh},
             {"speedDownerR", p.speedDownerR, -0.4f},
             {"drift.speedDecMax", p.drift.speedDecMax, 1500 * kFlightParametersKmh},
             {"impactRotZMax", p.impactRotZMax, 42 * kFlightParametersDeg}});
  EXPECT_TRUE(p.miscFlag);
  EXPECT_TRUE(p.drift.isEndReleaseThrottle);
  EXPECT_TRUE(p.IsFinite());
  // The shared default record must be byte for byte what the constructor builds, so code may use
  // either as its starting point.
  EXPECT_TRUE(SameBytes(ORV::GetDefaultFlightParameters(), p));
}

TEST(FlightParameters, LayoutBFillsEveryFieldItNames) {
  const Blob b = flighttest::MakeV90();
  FlightParameters p;
  ASSERT_TRUE(p.LoadBlobV90(b.data(), b.size()));
  // The numbers run on through the arrays: speedRot takes 1 to 30 as ten vectors of three,
  // rotGravR starts at 31, speedGraph at 61 and diffNoseVelocityR ends at 80. Two rows are derived
  // rather than read: a take-off speed of 315 km/h gives 315 * 1.25 = 393.75 for the high speed
  // and 315 * 1.09 = 343.35 for the middle one.
  ExpectAll({{"speedRot0.x", p.speedRot[0].x, 1 * kFlightParametersDeg},
             {"speedRot9.z", p.speedRot[9].z, 30 * kFlightParametersDeg},
             {"rotGravR0.x", p.rotGravR[0].x, 31 * kFlightParametersDeg},
             {"speedGraph0", p.speedGraph[0], 61 * kFlightParametersKmh},
             {"diffNoseVelocityR9", p.diffNoseVelocityR[9], 80},
             {"speedRotBiasASM.x", p.speedRotBiasASM.x, 100},
             {"addRotR.x", p.addRotR.x, 103},
             {"decRotR.z", p.decRotR.z, 114},
             {"standardYawNormal", p.standardYawNormal, 200},
             {"pitchUpDownR", p.pitchUpDownR, 203},
             {"stdArtificialRoll", p.stdArtificialRoll, 204 * kFlightParametersDeg},
             {"rollLimitMaxGear", p.rollLimitMaxGear, 212 * kFlightParametersDeg},
             {"dfmRotBiasDecele", p.dfmRotBiasDecele, 215},
             {"acceleR", p.acceleR, 300},
             {"thrustMinWait", p.thrustMinWait, 302},
             {"thrustMaxWait", p.thrustMaxWait, 304},
             {"powerAfterBurnerR", p.powerAfterBurnerR, 305},
             {"speedRollDownerR", p.speedRollDownerR, 308},
             {"speedBreak", p.speedBreak, 309 * kFlightParametersKmh},
             {"speedMin", p.speedMin, 314 * kFlightParametersKmh},
             {"gndSpeedTakeoff", p.gndSpeedTakeoff, 315 * kFlightParametersKmh},
             {"gndSpeedTakeoffHigh", p.gndSpeedTakeoffHigh, 315 * kFlightParametersKmh * 1.25f},
             {"gndSpeedTakeoffMid", p.gndSpeedTakeoffMid, 315 * kFlightParametersKmh * 1.09f},
             {"gndDrag1", p.gndDrag1, 317},
             {"gun addrotRBias.x", p.addrotRBias[1].x, 400},
             {"gun speedRotBias.x", p.speedRotBias[1].x, 403},
             {"spmissile speedRotBias.z", p.speedRotBias[3].z, 417},
             {"springConstRotX", p.springConstRotX, 500},
             {"impactRotXMax", p.impactRotXMax, 505 * kFlightParametersDeg},
             {"impactDamageMin", p.impactDamageMin, 508},
             {"maxHp", p.maxHp, 600},
             {"drift.addRadStartingPitch", p.drift.addRadStartingPitch, 602 * kFlightParametersDeg},
             {"drift.radLimit", p.drift.radLimit, 606 * kFlightParametersDeg},
             {"drift.speedDecMax", p.drift.speedDecMax, 610 * kFlightParametersKmh},
             {"drift.startInputTime", p.drift.startInputTime, 611},
             {"drift.stopDiffRadian", p.drift.stopDiffRadian, 614 * kFlightParametersDeg},
             {"buffetRecoverySpeedRate", p.buffetRecoverySpeedRate, 700},
             {"buffetRotY", p.buffetRotY, 702 * kFlightParametersDeg},
             {"buffetRotXFreq", p.buffetRotXFreq, 703},
             {"altStall1", p.altStall1, 709},
             {"npcSphereRadius", p.npcSphereRadius, 800},
             {"playerSphereDist", p.playerSphereDist, 803},
             {"startAngle", p.startAngle, 804 * kFlightParametersDeg},
             {"headOnAngle", p.headOnAngle, 806}});
  // The ratings are plain integers without a unit and run from 7 to 12 in this blob.
  EXPECT_EQ(p.selectSpeed, 7);
  EXPECT_EQ(p.selectAir2Ground, 12);
  // The default is true, so false proves that the flag was taken from the blob.
  EXPECT_FALSE(p.drift.isEndReleaseThrottle);
  // Keyless fields keep their defaults.
  const FlightParameters d;
  // Entry 0 comes before the gun, bomb and spmissile entries 1 to 3 and has no value in the blob,
  // so it has to equal a fresh record.
  EXPECT_FLOAT_EQ(p.addrotRBias[0].x, d.addrotRBias[0].x);
  EXPECT_FLOAT_EQ(p.throttleFollowR, d.throttleFollowR);
  EXPECT_FLOAT_EQ(p.drift.driftExtra, d.drift.driftExtra);
  EXPECT_FLOAT_EQ(p.inputDecR.x, d.inputDecR.x);
}

TEST(FlightParameters, LayoutACopiesTheNpcSphereAndKeepsWhatItDoesNotName) {
  const Blob b = flighttest::MakeV71();
  FlightParameters p;
  // These four fields get values by hand before the load. Finding the same values afterwards shows
  // that the loader neither overwrites them nor resets the record to its defaults first.
  p.thrustMinWait = 9.0f;
  p.speedRotBias[2].y = 0.7f;
  p.addrotRBias[3].x = 0.9f;
  p.headOnAngle = 4.0f;
  // Layout A leaves this speed alone, whereas layout B replaces it with 1.25 times
  // gndSpeedTakeoff. The old value is kept here to compare after the load.
  const float fTakeoffHigh = p.gndSpeedTakeoffHigh;
  ASSERT_TRUE(p.LoadBlobV71(b.data(), b.size()));
  // This layout has one sphere for both sides: npcSphereRadius 800 and npcSphereDist 801 appear
  // again in the player fields. The start angle therefore follows at 802, while layout B has
  // separate player values and reaches it at 804.
  ExpectAll({{"addRotR.x", p.addRotR.x, 100},
             {"decRotR.z", p.decRotR.z, 111},
             {"rollLimitMax", p.rollLimitMax, 208 * kFlightParametersDeg},
             {"dfmInputThrustRate", p.dfmInputThrustRate, 209},
             {"acceleR", p.acceleR, 212},
             {"powerAfterBurnerR", p.powerAfterBurnerR, 214},
             {"afterburnerWait", p.afterburnerWait, 215},
             {"speedBreak", p.speedBreak, 219 * kFlightParametersKmh},
             {"speedMin", p.speedMin, 224 * kFlightParametersKmh},
             {"timeMax", p.timeMax, 504},
             {"stealth", p.stealth, 601},
             {"altStall0", p.altStall0, 708},
             {"npcSphereRadius", p.npcSphereRadius, 800},
             {"npcSphereDist", p.npcSphereDist, 801},
             {"playerSphereRadius", p.playerSphereRadius, 800},
             {"playerSphereDist", p.playerSphereDist, 801},
             {"startAngle", p.startAngle, 802 * kFlightParametersDeg},
             {"thrustMinWait", p.thrustMinWait, 9.0f},
             {"bomb speedRotBias.y", p.speedRotBias[2].y, 0.7f},
             {"spmissile addrotRBias.x", p.addrotRBias[3].x, 0.9f},
             {"headOnAngle", p.headOnAngle, 4.0f},
             {"gndSpeedTakeoffHigh", p.gndSpeedTakeoffHigh, fTakeoffHigh},
             {"pitchLimitMaxGear", p.pitchLimitMaxGear, 40 * kFlightParametersDeg}});
  EXPECT_EQ(p.selectDefence, 10);
}

// Each refused blob leaves the record as it was.
TEST(FlightParameters, RefusedBlobsChangeNothing) {
  const Blob b90 = flighttest::MakeV90();
  const Blob b71 = flighttest::MakeV71();
  // Works on a copy, because the intact blob is still needed for the size and layout cases.
  Blob nan90 = b90;
  nan90.F(512, std::numeric_limits<float>::quiet_NaN());
  Blob inf71 = b71;
  // Offset 706 is the last float of the 710 bytes. A loader that stored values while reading in
  // offset order would have changed most of the record before meeting this one, so the values must
  // be checked before the record is touched.
  inf71.F(706, std::numeric_limits<float>::infinity());
  Blob inf90Bay = b90;
  inf90Bay.F(560, -std::numeric_limits<float>::infinity());
  // The size is kept apart from the blob, so a complete blob can be presented as a shorter one
  // without building another.
  struct Case {
    const char* pszName;
    const Blob* pBlob;
    size_t nSize;
    bool bV90;
  };
  // The cases cover a missing pointer, the wrong layout, a size one byte below 806 or 710, a blob
  // cut down to its first word, and values that are not finite. The last kind has the right word
  // and size, so the refusal must come from the values themselves.
  const Case cases[] = {
      {"null", nullptr, 806, true},
      {"layout A word to B", &b71, 710, true},
      {"layout B word to A", &b90, 806, false},
      {"one byte short of B", &b90, 805, true},
      {"one byte short of A", &b71, 709, false},
      {"word only", &b90, 4, true},
      {"NaN speed", &nan90, 806, true},
      {"infinite start angle", &inf71, 710, false},
      {"infinite bay bias", &inf90Bay, 806, true},
  };
  for (const Case& c : cases) {
    // A fresh record for each case keeps one failing case from spoiling the comparison of the
    // next.
    FlightParameters p;
    const FlightParameters before = p;
    const void* pData = c.pBlob ? c.pBlob->data() : nullptr;
    // The null case still passes a size of 806, so the pointer has to be tested on its own and not
    // through the size.
    EXPECT_FALSE(c.bV90 ? p.LoadBlobV90(pData, c.nSize) : p.LoadBlobV71(pData, c.nSize)) << c.pszName;
    EXPECT_TRUE(SameBytes(p, before)) << c.pszName;
  }
  // Reserved areas are not read: a NaN there is harmless.
  Blob reserved = b90;
  reserved.F(384, std::numeric_limits<float>::quiet_NaN());
  FlightParameters p;
  EXPECT_TRUE(p.LoadBlobV90(reserved.data(), reserved.size()));
}

TEST(FlightParameters, RejectedWordMovesOnToTheSecondSource) {
  Blob rejected = flighttest::MakeV90();
  // Replaces the layout word at the start and leaves the other bytes intact, so this word alone
  // causes the rejection.
  rejected.Word(0, 0x5041FF00u);
  EXPECT_TRUE(FlightParameters::IsRejectedBlob(rejected.data(), rejected.size()));
  // Three bytes cannot hold the four-byte word. False from IsRejectedBlob means that no rejecting
  // word was found, not that the blob can be loaded: a null pointer gives false as well.
  EXPECT_FALSE(FlightParameters::IsRejectedBlob(rejected.data(), 3));
  EXPECT_FALSE(FlightParameters::IsRejectedBlob(nullptr, 806));
  Blob second = flighttest::MakeV71();
  // 1000 differs from the 219 that this blob normally holds and from the 309 of the layout B blob,
  // so the result tells which source was used.
  second.F(472, 1000.0f);  // speedBreak
  FlightParameters p;
  ASSERT_TRUE(ORV::LoadFlightParameterSources(p, {rejected.data(), rejected.size()}, {second.data(), second.size()}));
  EXPECT_FLOAT_EQ(p.speedBreak, 1000 * kFlightParametersKmh);
  // A short first item moves on too; nothing loads when both fail.
  const Blob first = flighttest::MakeV90();
  FlightParameters q;
  // 700 of the 806 bytes are offered, so the first loader refuses the size and the second source
  // is tried although the first word is not a rejecting one.
  ASSERT_TRUE(ORV::LoadFlightParameterSources(q, {first.data(), 700}, {second.data(), second.size()}));
  EXPECT_FLOAT_EQ(q.speedBreak, 1000 * kFlightParametersKmh);
  FlightParameters r;
  const FlightParameters before = r;
  // The first source is absent and the second carries the rejecting word. The call reports failure
  // and the record keeps its bytes, so a caller can go on with the values it had.
  EXPECT_FALSE(ORV::LoadFlightParameterSources(r, {nullptr, 0}, {rejected.data(), rejected.size()}));
  EXPECT_TRUE(SameBytes(r, before));
  // The first source wins when it loads.
  FlightParameters s;
  ASSERT_TRUE(ORV::LoadFlightParameterSources(s, {first.data(), first.size()}, {second.data(), second.size()}));
  // 309 is the value of the first blob; 1000 here would mean that the second source had been
  // loaded over it.
  EXPECT_FLOAT_EQ(s.speedBreak, 309 * kFlightParametersKmh);
}

TEST(FlightParameters, TextRecomputesTakeoffSpeedsWithoutTheKey) {
  const std::string text = Text("float\t.misc.maxHp : 250.0\n", 1);
  FlightParameters p;
  // Zeroed so that the values checked below must have been computed by LoadText and cannot be left
  // over from the constructor.
  p.gndSpeedTakeoffHigh = 0.0f;
  p.gndSpeedTakeoffMid = 0.0f;
  ASSERT_TRUE(p.LoadText(text.c_str(), text.size()));
  EXPECT_FLOAT_EQ(p.maxHp, 250.0f);
  // The text has no take-off key, so the default of 220 km/h is the base: 220 * 1.25 = 275 and 220
  // * 1.09 = 239.8.
  EXPECT_FLOAT_EQ(p.gndSpeedTakeoffHigh, 220 * kFlightParametersKmh * 1.25f);
  EXPECT_FLOAT_EQ(p.gndSpeedTakeoffMid, 220 * kFlightParametersKmh * 1.09f);
  // Dividing back to km/h adds rounding, so these two lines allow a small tolerance instead of
  // asking for the nearest float.
  EXPECT_NEAR(p.gndSpeedTakeoffHigh / kFlightParametersKmh, 275.0f, 1e-3f);
  EXPECT_NEAR(p.gndSpeedTakeoffMid / kFlightParametersKmh, 239.8f, 1e-3f);
}

TEST(FlightParameters, TextConvertsAndTakesTheLargestFloatAsAbsent) {
  // The first value is the largest finite float, which the reader treats as no value, so speedMax
  // keeps its default. The flag is given as 256, which is 0x100 with a low byte of 0. As the flag
  // defaults to true, false shows that the line was read. The final 7 is the number of lines.
  const std::string text = Text(
      "float\t.move.speed.speedMax : 3.4028235e38\n"
      "float\t.move.speed.speedMin : 180.0\n"
      "float\t.rotgraph.speedrot.speedRot5.Z : 180.0\n"
      "float\t.move.accel.acceleR : 2.5\n"
      "S32\t.misc.select.m_air2air : -4\n"
      "u16\t.drift.startend.isEndReleaseThrottle : 256\n"
      "float\t.weaponbay.bomb.speedRotBias.Z : 0.75\n",
      7);
  FlightParameters p;
  const FlightParameters d;
  ASSERT_TRUE(p.LoadText(text.c_str(), text.size()));
  // The x of speedRot5 is checked next to the z that was set, since writing one component must
  // leave its neighbours alone.
  ExpectAll({{"speedMax", p.speedMax, d.speedMax},
             {"speedMin", p.speedMin, 180 * kFlightParametersKmh},
             {"speedRot5.z", p.speedRot[5].z, 180 * kFlightParametersDeg},
             {"speedRot5.x", p.speedRot[5].x, d.speedRot[5].x},
             {"acceleR", p.acceleR, 2.5f},
             {"bomb speedRotBias.z", p.speedRotBias[2].z, 0.75f}});
  EXPECT_EQ(p.selectAir2Air, -4);
  EXPECT_FALSE(p.drift.isEndReleaseThrottle);  // only the low byte counts
}

TEST(FlightParameters, TextRefusals) {
  const std::string good = Text("float\t.misc.maxHp : 250.0\n", 1);
  const std::string inf = Text("float\t.move.accel.acceleR : inf\nfloat\t.misc.maxHp : 250.0\n", 2);
  const std::string negInf = Text("float\t.move.speed.speedMin : -inf\n", 1);
  FlightParameters p;
  const FlightParameters before = p;
  // The size of 10 is not zero, so the null pointer itself has to cause the refusal.
  EXPECT_FALSE(p.LoadText(nullptr, 10));
  // Whether the text reader takes "inf" as a float or not, no infinite value gets in.
  p.LoadText(inf.c_str(), inf.size());
  EXPECT_TRUE(p.IsFinite());
  p.LoadText(negInf.c_str(), negInf.size());
  EXPECT_TRUE(p.IsFinite());
  // A failed buffer allocation refuses the text.
  FlightParameters q;
  // The allocator is shared by all text loads, so the failing one is taken out again right after
  // the single call that needs it. Left in place, it would make later loads fail too.
  ORV::SetFlightTextAllocator([](size_t) -> void* { return nullptr; }, [](void*) {});
  EXPECT_FALSE(q.LoadText(good.c_str(), good.size()));
  ORV::SetFlightTextAllocator(nullptr, nullptr);
  // Both records were default-built and nothing was loaded into q, so equal bytes show that the
  // refused load wrote nothing.
  EXPECT_TRUE(SameBytes(q, before));
  // Loads the very text that was refused above. This shows that the allocation caused the refusal
  // and that passing two null pointers brings a working allocator back.
  EXPECT_TRUE(q.LoadText(good.c_str(), good.size()));
  EXPECT_FLOAT_EQ(q.maxHp, 250.0f);
}

// Every one of the 195 keys reaches a field: a text holding all of them, each with value 3,
// leaves no keyed field at its default.
TEST(FlightParameters, TextReadsAllKeys) {
  std::vector<std::string> keys;
  auto add = [&](const std::string& k) { keys.push_back(k); };
  // A vector has three separate keys in the text, with capital component letters, so one call adds
  // three entries to the count.
  auto addV3 = [&](const std::string& k) {
    add(k + ".X");
    add(k + ".Y");
    add(k + ".Z");
  };
  for (const char* k : {"speedBreak", "speedMax", "speedCrusing", "speedBuffet", "speedStall", "speedMin"})
    add(std::string(".move.speed.") + k);
  for (const char* k : {"powerAfterBurnerR", "thrustMinWait", "afterburnerWait", "thrustMaxWait", "acceleR",
                        "deceleR", "speedUpperR", "speedDownerR", "speedRollDownerR", "dfm.inputThrustRate",
                        "dfm.rotBiasAccele", "dfm.rotBiasDecele"})
    add(std::string(".move.accel.") + k);
  for (const char* k : {".move.gndSpeedTakeoff", ".move.gndDrag0", ".move.gndDrag1", ".stall.altStall0",
                        ".stall.altStall1", ".stall.buffetRecoverySpeedRate", ".stall.buffetRotX",
                        ".stall.buffetRotXFreq", ".stall.buffetRotY", ".stall.buffetRotYFreq", ".stall.buffetOffset",
                        ".stall.buffetRotBiasForGun", ".stall.buffetRotBiasForReticle", ".rot.rotStallR",
                        ".rot.pitchUpDownR"})
    add(k);
  for (const char* k : {".rot.addRotR", ".rot.addRotRStdDFM", ".rot.addRotRClsDFM", ".rot.decRotR"}) addV3(k);
  for (const char* k : {"standardyaw.normal", "standardyaw.dfm", "stdArtificialRoll", "pitchLimitPre",
                        "pitchLimitMax", "rollLimitPre", "rollLimitMax", "pitchLimitPreGear", "pitchLimitMaxGear",
                        "rollLimitPreGear", "rollLimitMaxGear"})
    add(std::string(".rot.") + k);
  for (int i = 0; i < 10; ++i) add(".rotgraph.speed.speedGraph" + std::to_string(i));
  for (int i = 0; i < 10; ++i) add(".rotgraph.nosevelocity.diffNoseVelocityR" + std::to_string(i));
  for (int i = 0; i < 10; ++i) addV3(".rotgraph.speedrot.speedRot" + std::to_string(i));
  addV3(".rotgraph.speedRotBiasASM");
  for (int i = 0; i < 10; ++i) addV3(".rotgraph.gravity.rotGravR" + std::to_string(i));
  for (const char* k : {".misc.maxHp", ".misc.stealth", ".drift.startend.startInputTime",
                        ".drift.startend.speedMinStart", ".drift.startend.speedEnd", ".drift.startend.stopDiffRadian",
                        ".drift.move.addRadStartingPitch", ".drift.move.addPitchR", ".drift.move.radLimit",
                        ".drift.move.pitchRate", ".drift.move.yawRate", ".drift.move.radDecR",
                        ".drift.move.speedStartDec", ".drift.move.speedDecR", ".drift.move.speedDecMax",
                        ".dfm.offence.startAngle", ".dfm.offence.headOnSphereDist", ".dfm.offence.headOnAngle",
                        ".dfm.defence.player.sphereRadius", ".dfm.defence.player.sphereDist",
                        ".dfm.defence.npc.sphereRadius", ".dfm.defence.npc.sphereDist"})
    add(k);
  for (const char* k : {"springConstRotX", "springConstRotZ", "damperConstRotX", "damperConstRotZ", "timeMax",
                        "impactRotXMax", "impactRotZMax", "impactDamageMax", "impactDamageMin"})
    add(std::string(".misc.stagger.") + k);
  for (const char* k : {".weaponbay.gun.addrotRBias", ".weaponbay.bomb.addrotRBias", ".weaponbay.spmissile.addrotRBias",
                        ".weaponbay.gun.speedRotBias", ".weaponbay.bomb.speedRotBias",
                        ".weaponbay.spmissile.speedRotBias"})
    addV3(k);
  // Taken before the ratings and the flag are appended, because those go into body directly and
  // not into keys. The lists give 188 float keys.
  const size_t nFloats = keys.size();
  std::string body;
  // 3.25 has an exact binary form, so the values stored without conversion can be compared with ==
  // further down.
  for (const std::string& k : keys) body += "float\t" + k + " : 3.25\n";
  for (const char* k : {"m_speed", "m_mobility", "m_stability", "m_defence", "m_air2air", "m_air2ground"})
    body += std::string("S32\t.misc.select.") + k + " : 3\n";
  // The flag defaults to true and is therefore set to 0; with 1 it would not count as changed.
  body += "u16\t.drift.startend.isEndReleaseThrottle : 0\n";
  // 188 floats, 6 ratings and 1 flag make 195. A key added to the reader needs an entry in the
  // lists above, or this line stops the test.
  ASSERT_EQ(nFloats + 7, static_cast<size_t>(FlightParameters::kTextKeyCount));
  const std::string text = Text(body, FlightParameters::kTextKeyCount);
  FlightParameters p;
  ASSERT_TRUE(p.LoadText(text.c_str(), text.size()));
  // Each key lands in a field of its own: 195 changed words, plus the two derived take-off
  // speeds; every changed float reads 3.25 in its unit.
  const FlightParameters d;
  const uint8_t* pGot = reinterpret_cast<const uint8_t*>(&p);
  const uint8_t* pDef = reinterpret_cast<const uint8_t*>(&d);
  int nChanged = 0;
  // Walks the record in four-byte words. A word counts once however many keys wrote to it, so two
  // keys that land in the same field make the total too small.
  for (size_t i = 0; i + 4 <= sizeof(p); i += 4) {
    if (std::memcmp(pGot + i, pDef + i, 4) == 0) continue;
    ++nChanged;
    float f;
    std::memcpy(&f, pGot + i, 4);
    // These words changed but do not hold 3.25 in any unit: the two derived speeds, the ratings
    // and the flag. They count towards nChanged and skip the float comparison.
    const bool bWord = pGot + i == reinterpret_cast<const uint8_t*>(&p.gndSpeedTakeoffHigh) ||
                       pGot + i == reinterpret_cast<const uint8_t*>(&p.gndSpeedTakeoffMid) ||
                       (pGot + i >= reinterpret_cast<const uint8_t*>(&p.selectSpeed) &&
                        pGot + i <= reinterpret_cast<const uint8_t*>(&p.selectAir2Ground)) ||
                       pGot + i == reinterpret_cast<const uint8_t*>(&p.drift.isEndReleaseThrottle);
    if (!bWord) {
      // The loop does not know a field's unit and accepts the plain value, the speed or the angle.
      // The units of single fields are checked by the other tests.
      EXPECT_TRUE(f == 3.25f || f == 3.25f * kFlightParametersKmh || f == 3.25f * kFlightParametersDeg) << "offset " << i << ": " << f;
    }
  }
  // 195 keyed words plus the two derived take-off speeds make 197.
  EXPECT_EQ(nChanged, FlightParameters::kTextKeyCount + 2);
  EXPECT_EQ(p.selectAir2Ground, 3);
  EXPECT_FALSE(p.drift.isEndReleaseThrottle);
  EXPECT_FLOAT_EQ(p.gndSpeedTakeoffHigh, 3.25f * kFlightParametersKmh * 1.25f);
}
