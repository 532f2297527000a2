/*
 * Tests the path of a camera pass from raw bytes to a sampled pose: a record is bound to its
 * bytes, fixed up in place, found through the database and sampled at a time. Bind must come
 * before Fixup and Fixup before Sample, and a record that fails a step is refused by the later
 * ones. The tables, assign files and records work on the caller's buffers, so the tests keep those
 * alive and compare them to see what was written. The last test covers the camera parameters,
 * whose loaded values are converted from focal lengths and degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "CameraPassTestData.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "file/dpl/AssignTable.h"
#include "save/CurrentSetup.h"
#include "save/SettingParamList.h"

using ORV::COrv7CameraPassDataBase;
using passdata::MakeRecord;
using passdata::Options;

namespace {

// Returns a record that points into bytes, so the vector must outlive it and must not be resized.
// Fixup writes into the buffer, hence the non-const reference. The checks are EXPECT because
// gtest's ASSERT macros need a function that returns void.
CameraPassRecord Fixed(std::vector<uint8_t>& bytes) {
  CameraPassRecord r;
  EXPECT_TRUE(r.Bind(bytes.data(), bytes.size()));
  EXPECT_TRUE(r.Fixup());
  return r;
}

}  // namespace

TEST(CameraPassSampling, KeysAndResultsAlongThePass) {
  Options o;
  o.bLens = o.bTimeScale = true;
  o.nTargetMode = 1;
  std::vector<uint8_t> bytes = MakeRecord(4, o);  // d = 0.5, keys at 0, 0.5, 1.0, 1.5
  const CameraPassRecord r = Fixed(bytes);
  // Key i has x = i and a field of view of 40 + i, so 0.75 s is 1.5 keys along and gives 1.5 and
  // 41.5. Times before the first interval ends read key 0, so 0.4 s gives x 0. The frame goes up
  // by 15 per whole key: 1.25 s is past key 2 and gives 31. The result says whether the pass goes
  // on in the chosen direction, so it is false at 1.5 s forwards and at 0 s in reverse. NaN and
  // negative times read as 0, and 99 stops at the last key.
  const struct {
    float t;
    bool bReverse, bResult;
    float x, fov;
    int32_t nFrame;
  } cases[] = {
      {0.0f, false, true, 0.0f, 40.0f, 1},     {0.0f, true, false, 0.0f, 40.0f, 1},
      {0.4f, false, true, 0.0f, 40.0f, 1},     {0.75f, false, true, 1.5f, 41.5f, 16},
      {1.25f, false, true, 2.5f, 42.5f, 31},   {1.5f, false, false, 3.0f, 43.0f, 46},
      {1.5f, true, true, 3.0f, 43.0f, 46},     {99.0f, false, false, 3.0f, 43.0f, 46},
      {-5.0f, false, true, 0.0f, 40.0f, 1},    {NAN, false, true, 0.0f, 40.0f, 1},
  };
  for (const auto& c : cases) {
    CameraPassSample s;
    EXPECT_EQ(COrv7CameraPassDataBase::Sample(&r, c.t, c.bReverse, &s), c.bResult) << c.t;
    EXPECT_FLOAT_EQ(s.vPosition.x, c.x) << c.t;
    EXPECT_FLOAT_EQ(s.fFieldOfView, c.fov) << c.t;
    EXPECT_EQ(s.nFrame, c.nFrame) << c.t;
    EXPECT_FLOAT_EQ(s.qRotation.w, 1.0f);
  }
  // Between keys 1 and 2: lens and time scale of entry 1, the target interpolated.
  CameraPassSample s;
  ASSERT_TRUE(COrv7CameraPassDataBase::Sample(&r, 0.75f, false, &s));
  // Position 1.5 lies between entries 1 and 2. Lens and time scale are taken from entry 1 without
  // blending, while the target is halfway between 10 and 20.
  EXPECT_EQ(s.lens.nEnable, 1);
  EXPECT_FLOAT_EQ(s.lens.afValue[0], 1.0f);
  EXPECT_FLOAT_EQ(s.timeScale.fTimeScale, 0.2f);
  EXPECT_EQ(s.timeScale.bTimeScale, 1);
  EXPECT_FLOAT_EQ(s.vTarget.x, 15.0f);
}

TEST(CameraPassSampling, OneKeyZeroIntervalsAndAbsentArrays) {
  std::vector<uint8_t> single = MakeRecord(1, Options{});
  const CameraPassRecord one = Fixed(single);
  // With a single key there is no neighbour to blend with, so each time gives key 0 and frame 1.
  for (float t : {0.0f, 0.5f, 100.0f}) {
    CameraPassSample s;
    COrv7CameraPassDataBase::Sample(&one, t, false, &s);
    EXPECT_EQ(s.vPosition.x, 0.0f);
    EXPECT_EQ(s.nFrame, 1) << t;
  }
  // Time divided by an interval of 0 or NaN gives no usable key index, so Sample must fall back to
  // key 0 and still report success.
  for (float d : {0.0f, NAN}) {
    Options o;
    o.fInterval = d;
    std::vector<uint8_t> bytes = MakeRecord(3, o);
    const CameraPassRecord r = Fixed(bytes);
    CameraPassSample s;
    EXPECT_TRUE(COrv7CameraPassDataBase::Sample(&r, 1.0f, false, &s));
    EXPECT_EQ(s.vPosition.x, 0.0f) << "key 0";
    EXPECT_EQ(s.nFrame, 1);
  }
  // Without lens, time-scale or target arrays: the defaults.
  CameraPassSample s;
  // The flag is set beforehand so that reading 0 afterwards proves Sample wrote the default
  // instead of leaving the field alone.
  s.timeScale.bTimeScale = 1;
  COrv7CameraPassDataBase::Sample(&one, 0.0f, false, &s);
  EXPECT_EQ(s.lens.nEnable, 0);
  EXPECT_FLOAT_EQ(s.lens.afValue[1], 20.0f);
  EXPECT_EQ(s.timeScale.bTimeScale, 0);
  EXPECT_EQ(s.vTarget.x, 0.0f);
}

TEST(CameraPassSampling, BadRecordsAreNeverSampled) {
  CameraPassSample s;
  // 77 is a marker: as long as it stays, a refused Sample has not touched the output.
  s.nFrame = 77;
  EXPECT_FALSE(COrv7CameraPassDataBase::Sample(nullptr, 0.0f, false, &s));
  std::vector<uint8_t> good = MakeRecord(2, Options{});
  CameraPassRecord r;
  ASSERT_TRUE(r.Bind(good.data(), good.size()));
  // A record that is bound but not fixed up is refused, since its array positions are not yet in
  // their final form.
  EXPECT_FALSE(COrv7CameraPassDataBase::Sample(&r, 0.0f, false, &s)) << "not fixed up";
  EXPECT_FALSE(COrv7CameraPassDataBase::Sample(&r, 0.0f, true, nullptr));

  const struct {
    const char* what;
    size_t uAt;
    uint32_t uValue;
    size_t uTrim;
  } cases[] = {{"version 4", 12, 0x04000000u, 0}, {"version 0", 12, 0u, 0}, {"no keys", 4, 0u, 0},
               {"negative keys", 4, 0xFFFFFFFFu, 0}, {"keys past the end", 4, 3u, 0}, {"short", 0, 0x1234u, 1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = MakeRecord(2, Options{});
    passdata::PutU32(bytes, c.uAt, c.uValue);
    // The copy is taken before Bind, so the comparison covers both Bind and the Fixup that follows
    // its failure.
    const std::vector<uint8_t> before = bytes;
    CameraPassRecord bad;
    EXPECT_FALSE(bad.Bind(bytes.data(), bytes.size() - c.uTrim)) << c.what;
    EXPECT_FALSE(bad.Fixup()) << c.what;
    EXPECT_EQ(bytes, before) << c.what << ": nothing written";
    EXPECT_FALSE(COrv7CameraPassDataBase::Sample(&bad, 0.0f, false, &s)) << c.what;
    EXPECT_EQ(s.nFrame, 77) << "output untouched";
  }
}

TEST(CameraPassKeys, OmittedPartIsNeverNaNAndNonFiniteKeysAreRefused) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  // Builds a 32-byte key: position, three of the four quaternion parts, field of view, and at byte
  // 28 the index of the part that was left out.
  const auto Key = [](std::initializer_list<float> f, int32_t nOmitted) {
    std::vector<uint8_t> k(32, 0);
    size_t at = 0;
    for (float v : f) {
      std::memcpy(&k[at], &v, 4);
      at += 4;
    }
    std::memcpy(&k[28], &nOmitted, 4);
    return k;
  };
  zylib::Vector4 p, q;
  float fFov;
  // Stored parts whose squares add up to just over 1: the rebuilt part is 0, never NaN.
  for (int32_t nOmitted : {0, 1, 2, 3}) {
    // 0.36 + 0.36 + 0.28005 is slightly more than 1, so the part to rebuild would be the square
    // root of a negative number. Clamping that to 0 keeps NaN out of the rotation.
    const std::vector<uint8_t> k = Key({1, 2, 3, 0.6f, 0.6f, 0.5292f, 30.0f}, nOmitted);
    DecodeCameraPassKey(k.data(), &p, &q, &fFov);
    EXPECT_EQ((&q.x)[nOmitted], 0.0f) << nOmitted;
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(fFov, 30.0f);
  }
  // Only 0.6 is stored, so the omitted w is the square root of 1 - 0.36, which is 0.8.
  std::vector<uint8_t> k = Key({0, 0, 0, 0.6f, 0, 0, 30.0f}, 3);
  DecodeCameraPassKey(k.data(), &p, &q, &fFov);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
  for (float fBad : {fNan, fInf, -fInf}) {
    // One bad number discards its whole group: y was stored as 2 but reads 0, the rotation becomes
    // the identity, and the field of view falls back to 46.
    k = Key({fBad, 2, 3, 0, fBad, 0, fBad}, 3);
    DecodeCameraPassKey(k.data(), &p, &q, &fFov);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(fFov, 46.0f);
  }
}

TEST(CameraPassRecords, FixupIsIdempotentAndVersionOneMovesItsLensWord) {
  Options o;
  o.nVersion = 1;
  o.bLens = true;
  std::vector<uint8_t> bytes = MakeRecord(2, o);
  CameraPassRecord r = Fixed(bytes);
  EXPECT_EQ(passdata::GetU32(bytes, 20), 0u) << "the lens word reads 0 after fix-up";
  EXPECT_TRUE(r.HasLens());
  EXPECT_FALSE(r.HasTimeScale());
  const std::vector<uint8_t> once = bytes;
  // A new record bound to the same bytes must recognise that they are already fixed up; handling
  // the lens word a second time would lose or shift the lens array.
  CameraPassRecord again;
  ASSERT_TRUE(again.Bind(bytes.data(), bytes.size()));
  ASSERT_TRUE(again.Fixup());
  EXPECT_EQ(bytes, once) << "a second fix-up changes nothing";
  // Version 1 has a 32-byte header, and its two keys take 64 bytes, so the lens blocks start at
  // 96.
  EXPECT_EQ(again.GetLensBlocks(), bytes.data() + 32 + 64);

  for (int32_t nVersion : {2, 3}) {
    Options v;
    v.nVersion = nVersion;
    v.bLens = v.bTimeScale = true;
    v.nTargetMode = 2;
    std::vector<uint8_t> b = MakeRecord(3, v);
    CameraPassRecord p = Fixed(b);
    // The header is 40 bytes in version 3 and 32 in version 2. For three keys the arrays follow in
    // order: 96 bytes of keys, 72 of lens blocks, 12 of time scales, then the targets, which start
    // at 220 in version 3.
    const size_t uKeys = nVersion == 3 ? 40 : 32;
    EXPECT_EQ(p.GetKeys(), b.data() + uKeys);
    EXPECT_EQ(p.GetLensBlocks(), b.data() + uKeys + 96);
    EXPECT_EQ(p.GetTimeScales(), b.data() + uKeys + 96 + 72);
    EXPECT_EQ(p.GetTargets(), nVersion == 3 ? b.data() + uKeys + 96 + 72 + 12 : nullptr);
    // Version 2 has no targets, so the requested mode 2 reads as 0 and the pointer is null.
    EXPECT_EQ(p.GetTargetMode(), nVersion == 3 ? 2 : 0);
    const std::vector<uint8_t> first = b;
    ASSERT_TRUE(p.Fixup());
    EXPECT_EQ(b, first);
  }
}

// A record shorter than its header reads as kind -1 with no keys; nothing past it is read.
TEST(CameraPassRecords, AShortHeaderReadsAsNothing) {
  std::vector<uint8_t> bytes = {0x03, 0xC0, 0x02, 0xE0, 0x0D, 0x03, 0x00, 0x00, 0xC0};
  CameraPassRecord r;
  // Bind refuses the bytes, but the getters may still be called on the record and answer with the
  // fallback values below.
  EXPECT_FALSE(r.Bind(bytes.data(), bytes.size()));
  EXPECT_EQ(r.GetKind(), -1);
  EXPECT_EQ(r.GetKindGroup(), 0);
  EXPECT_EQ(r.GetKeyCount(), 0);
  EXPECT_EQ(r.GetVersion(), 0);
  EXPECT_EQ(r.GetKeys(), nullptr);
}

TEST(CameraPassRecords, KindQueries) {
  // The group does not decide whether an object is needed: kinds 3 and 7 are both in group 2, but
  // only kind 3 needs one. Kind -1 belongs to no group and still needs an object.
  const struct {
    int32_t nKind, nGroup;
    bool bNeedsObject;
  } cases[] = {{0, 1, true},   {1, 2, false}, {3, 2, true},  {7, 2, false}, {15, 2, false}, {16, 1, true},
               {22, 2, true},  {23, 0, false}, {25, 1, true}, {26, 0, false}, {-1, 0, true}};
  for (const auto& c : cases) {
    Options o;
    o.nKind = c.nKind;
    std::vector<uint8_t> b = MakeRecord(1, o);
    const CameraPassRecord r = Fixed(b);
    EXPECT_EQ(r.GetKindGroup(), c.nGroup) << c.nKind;
    EXPECT_EQ(r.NeedsObject(), c.bNeedsObject) << c.nKind;
    EXPECT_EQ(r.IsKind15Or16(), c.nKind == 15 || c.nKind == 16);
    EXPECT_EQ(r.IsKind23Or26(), c.nKind == 23 || c.nKind == 26);
    // Kind 20 is left out of the expected value because no row has it.
    EXPECT_EQ(r.IsKind0Or16Or20(), c.nKind == 0 || c.nKind == 16);
  }
}

TEST(CameraPassSamples, Blends) {
  TimeScaleRequest flagged, unflagged, out;
  flagged.fTimeScale = 0.5f;
  flagged.bTimeScale = 1;
  // A side without the flag counts as time scale 1, so halfway between 0.5 and 1 is 0.75. The
  // result is flagged if either side is.
  TimeScaleRequest::Blend(flagged, unflagged, 0.5f, &out);
  EXPECT_FLOAT_EQ(out.fTimeScale, 0.75f);
  EXPECT_EQ(out.bTimeScale, 1);
  TimeScaleRequest::Blend(unflagged, flagged, 2.0f, &out);
  EXPECT_FLOAT_EQ(out.fTimeScale, 0.5f) << "t clamped";
  TimeScaleRequest::Blend(unflagged, unflagged, 0.5f, &out);
  EXPECT_EQ(out.bTimeScale, 0);
  // With neither side flagged there is no request, and the value is written as 0 instead of the
  // neutral 1.
  EXPECT_EQ(out.fTimeScale, 0.0f);

  LensBlock a, b, lens;
  a.nFlag = 5;
  b.nEnable = 2;
  b.afValue[0] = 4.4f;
  LensBlock::Blend(a, b, 0.5f, &lens);
  // Both integer fields come out as 0 or 1, so an enable of 2 and a flag of 5 each become 1. The
  // value is halfway between the default 2.4 of a and the 4.4 of b.
  EXPECT_EQ(lens.nEnable, 1);
  EXPECT_EQ(lens.nFlag, 1);
  EXPECT_FLOAT_EQ(lens.afValue[0], 3.4f);

  CameraPassSample sa, sb, s;
  sa.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  sb.vPosition = {10.0f, 0.0f, 0.0f, 7.0f};
  sa.fFieldOfView = 40.0f;
  sb.fFieldOfView = 50.0f;
  s.nFrame = 9;
  // The factor 1.5 separates the two rules: position runs on to 15, while the field of view is
  // held at 50 rather than reaching 55. The w of the position is copied from the second sample,
  // not blended.
  CameraPassSample::Blend(sa, sb, 1.5f, &s);
  EXPECT_FLOAT_EQ(s.vPosition.x, 15.0f) << "position t unclamped";
  EXPECT_EQ(s.vPosition.w, 7.0f);
  EXPECT_FLOAT_EQ(s.fFieldOfView, 50.0f);
  EXPECT_EQ(s.nFrame, 9) << "frame not written";
}

TEST(CameraPassDataBaseTest, TablesSpecialPassesAndLookups) {
  COrv7CameraPassDataBase* db = COrv7CameraPassDataBase::Create();
  ASSERT_EQ(COrv7CameraPassDataBase::GetInstance(), db);
  EXPECT_EQ(db->GetPassCount(), 0);
  EXPECT_EQ(db->GetPass(63), nullptr) << "no table: null";
  EXPECT_EQ(db->FindInFirstTable(0x1234u), -1);

  Options a, b;
  a.uKey = 0xAAu;
  b.uKey = 0xBBu;
  // Version 9 is outside the accepted range, so this record gets no entry, but it keeps its index:
  // the count stays 3 and 0xCC is still found at 2.
  b.nVersion = 9;  // refused, the others stay
  Options c;
  c.uKey = 0xCCu;
  std::vector<uint8_t> table = passdata::MakeTable({MakeRecord(2, a), MakeRecord(2, b), MakeRecord(3, c)});
  ASSERT_TRUE(db->LoadCommonTable(table.data(), table.size()));
  EXPECT_EQ(db->GetPassCount(), 3);
  EXPECT_EQ(db->FindInFirstTable(0xCCu), 2);
  EXPECT_EQ(db->FindPassIndex(0xBBu), -1);
  EXPECT_NE(db->GetCommonPass(0), nullptr);
  EXPECT_EQ(db->GetCommonPass(1), nullptr);
  EXPECT_EQ(db->GetCommonPass(3), nullptr);
  const std::vector<uint8_t> loaded = table;
  // The first load has already fixed up these bytes in place, so loading them again relies on the
  // fix-up being repeatable.
  ASSERT_TRUE(db->LoadCommonTable(table.data(), table.size()));
  EXPECT_EQ(table, loaded) << "loading again changes nothing";

  std::vector<uint8_t> special = MakeRecord(2, c);
  db->SetSpecialPass(4, special.data(), special.size());
  // Pass number 63 is answered by special slot 4, and the record points at the caller's own bytes,
  // not at a copy.
  EXPECT_EQ(db->GetPass(63)->GetData(), special.data());
  db->ClearSpecialPasses();
  EXPECT_EQ(db->GetPass(63), nullptr);

  // Bad headers and counts: no table.
  std::vector<uint8_t> bad = table;
  passdata::PutU32(bad, 8, 1000u);
  EXPECT_FALSE(db->LoadCommonTable(bad.data(), bad.size()));
  // A failed load does not fall back to the table loaded before: the count drops from 3 to 0.
  EXPECT_EQ(db->GetPassCount(), 0);
  EXPECT_FALSE(db->LoadCommonTable(bad.data(), 19));
  COrv7CameraPassDataBase::Destroy();
  EXPECT_EQ(COrv7CameraPassDataBase::GetInstance(), nullptr);
}

namespace {
// An assign image of 12-byte entries: header, the section counts, then one hash per entry.
std::vector<uint8_t> AssignImage(const uint32_t (&auCounts)[8], const std::vector<uint32_t>& hashes) {
  // The 72 bytes before the entries are 8 for the signature, 32 for eight counts and 32 for eight
  // start indexes.
  std::vector<uint8_t> v(72 + 12 * hashes.size(), 0);
  std::memcpy(v.data(), "BSN 12", 6);
  uint32_t uStart = 0;
  for (uint32_t s = 0; s < 8; ++s) {
    passdata::PutU32(v, 8 + 4 * s, auCounts[s]);
    // Each section starts where the previous one ended. With counts of 16 and then zeros, section
    // 0 starts at entry 0 and the others at 16.
    passdata::PutU32(v, 40 + 4 * s, uStart);
    uStart += auCounts[s];
  }
  for (size_t i = 0; i < hashes.size(); ++i) passdata::PutU32(v, 72 + 12 * i, hashes[i]);
  return v;
}
}  // namespace

// Pass numbers reach the common table through assign file 1 and the player aircraft's slots
// reach the aircraft table through file 2, both resolved by the database's own lookups.
TEST(CameraPassDataBaseTest, PassNumbersAndAircraftSlotsGoThroughTheAssignTable) {
  COrv7CameraPassDataBase* db = COrv7CameraPassDataBase::Create();
  Options a, b, c;
  a.uKey = 0xA0u;
  b.uKey = 0xB0u;
  c.uKey = 0xC0u;
  // Hash 0xA0 is in both tables, at index 0 here and at index 1 in the aircraft table, so a lookup
  // in the wrong table would return a different record.
  std::vector<uint8_t> common = passdata::MakeTable({MakeRecord(2, a), MakeRecord(2, b)});
  std::vector<uint8_t> aircraft = passdata::MakeTable({MakeRecord(2, c), MakeRecord(2, a)});
  ASSERT_TRUE(db->LoadCommonTable(common.data(), common.size()));
  ASSERT_TRUE(db->LoadAircraftTable(aircraft.data(), aircraft.size()));
  ORV::COrv7GlobalAssignTable* pAssign = ORV::COrv7GlobalAssignTable::Create();
  EXPECT_EQ(db->GetPass(0), nullptr) << "no assign file";
  // Pass 0 names b, pass 1 a hash the table lacks, pass 2 a.
  std::vector<uint8_t> file1 = AssignImage({0, 0, 0, 0, 0, 0, 0, 3}, {0xB0u, 0x77u, 0xA0u});
  // Aircraft 2's slots 0 and 2 (its group is entries 8 to 15).
  std::vector<uint32_t> grid(16, 0);
  // Each aircraft has eight slots and numbering starts at 1, so aircraft 2 owns entries 8 to 15.
  // Slot 0 is entry 8 and slot 2 is entry 10.
  grid[8] = 0xA0u;
  grid[10] = 0xC0u;
  std::vector<uint8_t> file2 = AssignImage({16, 0, 0, 0, 0, 0, 0, 0}, grid);
  ASSERT_TRUE(pAssign->SetFile(1, file1.data(), file1.size()));
  ASSERT_TRUE(pAssign->SetFile(2, file2.data(), file2.size()));
  EXPECT_EQ(db->GetPass(0), db->GetCommonPass(1));
  EXPECT_EQ(db->GetPass(1), nullptr);
  EXPECT_EQ(db->GetPass(2), db->GetCommonPass(0));
  EXPECT_EQ(db->GetPass(3), nullptr);
  EXPECT_EQ(db->GetPass(-1), nullptr);
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  // The setup record is shared with other tests, so the old word is kept and put back at the end.
  const int32_t nOld = setup.anWord[5];
  // The aircraft number is in the upper 16 bits of this word.
  setup.anWord[5] = (2 << 16) | 1;
  EXPECT_EQ(db->GetAircraftPass(0), db->GetAircraftPassByIndex(1));
  EXPECT_EQ(db->GetAircraftPass(2), db->GetAircraftPassByIndex(0));
  EXPECT_EQ(db->GetAircraftPass(1), nullptr);
  // Slot 8 would be the first entry of the next aircraft's group, so it must be refused and not
  // read on.
  EXPECT_EQ(db->GetAircraftPass(8), nullptr);
  // The group of aircraft 5 would start at entry 32, but the file holds only 16 entries.
  setup.anWord[5] = (5 << 16) | 1;
  EXPECT_EQ(db->GetAircraftPass(0), nullptr) << "an aircraft outside the file";
  setup.anWord[5] = nOld;
  ORV::COrv7GlobalAssignTable::Destroy();
  // The database asks the assign table anew at each lookup, so once that is gone a pass number no
  // longer resolves even though the common table is still loaded.
  EXPECT_EQ(db->GetPass(0), nullptr);
  COrv7CameraPassDataBase::Destroy();
}

TEST(CameraParameterTest, DefaultsLoadAndBlocks) {
  COrv7CameraParameter* p = COrv7CameraParameter::Create();
  // Built-in focal lengths are kept in degrees, as a load converts them.
  EXPECT_FLOAT_EQ(p->GetFloat(148), FocalLengthToFov(45.0f));
  EXPECT_FLOAT_EQ(p->GetFloat(876), FocalLengthToFov(37.8492f));
  EXPECT_EQ(p->GetInt(712), 1);
  EXPECT_EQ(p->GetInt(736), 1);
  EXPECT_FLOAT_EQ(p->GetFloat(740), 1.0f);
  EXPECT_FLOAT_EQ(p->GetFloat(900), 0.0f);
  EXPECT_FLOAT_EQ(p->GetFloat(684), 12.4532f);
  // Without a loaded record: the target look 29.9 degrees, the gunship zoom 106 degrees.
  EXPECT_NEAR(p->GetFloat(148), 29.87f, 0.01f);
  EXPECT_NEAR(p->GetFloat(260), 106.3f, 0.1f);
  EXPECT_NEAR(p->GetFloat(164), FocalLengthToFov(2.0f), 1e-4f);
  EXPECT_NEAR(p->GetFloat(880), FocalLengthToFov(37.8492f), 1e-4f);
  EXPECT_NEAR(p->GetLook()[15], 47.9f, 0.1f);
  EXPECT_FLOAT_EQ(p->GetLookBlock(5)[2], 40.0f);
  // Look blocks are numbered from 1 to 11, so 0 and 12 are the nearest numbers outside the range.
  EXPECT_EQ(p->GetLookBlock(0), nullptr);
  EXPECT_EQ(p->GetLookBlock(12), nullptr);
  // Setting 110 absent: the block at 540.
  GetCurrentSettingParamList().Clear();
  // The block pointer counts floats, so byte offset 540 becomes 135.
  EXPECT_EQ(p->GetCameraTypeBlock(), p->GetLookBlock(1) + 540 / 4);

  std::vector<float> record(904 / 4, 0.0f);
  // The value at 148 is a focal length and becomes degrees: 110 gives about 12.45. The other three
  // are angles in degrees and become radians, so 180 gives pi.
  record[148 / 4] = 110.0f;
  record[248 / 4] = 180.0f;
  record[168 / 4] = 90.0f;
  record[232 / 4] = 45.0f;
  p->Load(record.data(), 903);
  // A record one byte short is ignored as a whole, so no field is partly overwritten.
  EXPECT_FLOAT_EQ(p->GetFloat(148), FocalLengthToFov(45.0f)) << "a short record keeps the defaults";
  p->Load(record.data(), 904);
  EXPECT_NEAR(p->GetFloat(148), 12.4532f, 1e-3f);
  EXPECT_FLOAT_EQ(p->GetFloat(248), 3.1415927f);
  EXPECT_FLOAT_EQ(p->GetFloat(168), 3.1415927f * 0.5f);
  EXPECT_FLOAT_EQ(p->GetFloat(232), 3.1415927f * 0.25f);
  EXPECT_EQ(p->GetFloat(164), 0.0f) << "focal length 0 stays 0";

  // A look block is 27 floats, or 108 bytes, so 107 bytes are refused and the default at index 15
  // stays.
  std::vector<float> look(27, 3.0f);
  p->LoadLookBlock(look.data(), 107);
  EXPECT_FLOAT_EQ(p->GetLook()[15], FocalLengthToFov(27.0f));
  p->LoadLookBlock(look.data(), 108);
  // Index 25 was loaded as 3 but reads 0.5, while index 0 keeps the 3 it was given.
  EXPECT_FLOAT_EQ(p->GetLook()[25], 0.5f);
  EXPECT_FLOAT_EQ(p->GetLook()[0], 3.0f);
  COrv7CameraParameter::Destroy();
}
