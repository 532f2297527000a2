#include "engine/motion/MotionSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/motion/LocalTransform.h"
#include "engine/motion/MotionTrack.h"
#include "engine/motion/MotionSets.h"

using namespace ORV;
using namespace motiontest;

namespace {

std::vector<uint8_t> Packed64Keys(int n) {
  std::vector<uint8_t> b;
  for (int i = 0; i < n; ++i) {
    const uint64_t field = 0x7FFFF + 0x8000 * i;
    const uint64_t v = field << 42 | 0x7FFFFull << 22 | 0x7FFFFull << 2 | 3;
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 8);
  }
  return b;
}

// Constant tracks: key 1 a position (channels 0-2), key 2 a quaternion (3-6). Animated tracks:
// key 3 a position (7-10) keyed at 0, 10, 20, 30 | 30, 59 with x = the frame; key 4 a 64-bit
// packed rotation (11-14).
ClipSpec Walk() {
  ClipSpec c;
  c.constants = {{1, TrackPosition, 4, 0, 3}, {2, TrackQuaternion, 4, 3, 4}};
  c.constantKeys = {{{}, Floats({1, 2, 3, 99}), {}, 1}, {{}, Floats({0, 0, 0, 1}), {}, 1}};
  c.animated = {{3, TrackPosition, 3, 7, 4}, {4, TrackQuatPacked64, 2, 11, 4}};
  c.segmentStarts = {0, 30};
  c.segmentKeys = {{{{0, 10, 20, 30}, Floats({0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0}), {}, 4},
                    {{0, 10, 20, 30}, Packed64Keys(4), {}, 4}},
                   {{{30, 59}, Floats({30, 0, 0, 59, 0, 0}), {}, 2}, {{30, 59}, Packed64Keys(2), {}, 2}}};
  return c;
}

struct Fixture {
  std::vector<uint8_t> bytes;
  MotionSet* set = nullptr;
  MotionClip* walk = nullptr;

  explicit Fixture(ClipSpec spec = Walk()) {
    bytes = BuildSet({{"walk", spec}, {"walk_fast", spec}});
    set = MotionSet::Prepare(bytes.data(), bytes.size());
    walk = MotionSet::GetClip(set, 0);
  }
};

const uint32_t kKeys[4] = {1, 3, 4, 7};

}  // namespace

TEST(MotionSetTest, PrepareRefusesBadHeadersAndShortBlocks) {
  Fixture f;
  ASSERT_NE(f.set, nullptr);
  EXPECT_EQ(MotionSet::CountOrInvalid(f.bytes.data(), f.bytes.size()), 2);
  EXPECT_EQ(MotionClip::GetFlags(f.walk) & 2, 2);
  EXPECT_EQ(MotionClip::GetLength(f.walk), 60);

  std::vector<uint8_t> b = f.bytes;
  b[3] = '1';
  EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr);
  EXPECT_EQ(MotionSet::CountOrInvalid(b.data(), b.size()), -1);
  b = f.bytes;
  b[12] = 0;
  EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr);
  EXPECT_EQ(MotionSet::Prepare(f.bytes.data(), f.bytes.size() - 1), nullptr);
  EXPECT_EQ(MotionSet::Prepare(nullptr, 100), nullptr);
  EXPECT_EQ(MotionSet::GetCount(nullptr), 0u);
  EXPECT_EQ(MotionSet::GetClip(f.set, 2), nullptr);
}

TEST(MotionSetTest, PrepareRefusesTablesOutsideTheClip) {
  Fixture f;
  uint32_t at;
  std::memcpy(&at, f.bytes.data() + 32, 4);  // first clip table entry
  uint32_t blocks;
  std::memcpy(&blocks, f.bytes.data() + at + 32, 4);
  uint32_t seg0;
  std::memcpy(&seg0, f.bytes.data() + at + blocks + 8 + 4, 4);
  const struct {
    size_t offset;
    uint16_t value;
  } damage[] = {
      {at + seg0 + 8, 400},     // key count of track 0 far past the data
      {at + seg0 + 14, 0xFFF0},  // key data offset
      {at + seg0 + 2, 0xFFF0},   // key-frame table
      {at + 22, 0},              // block count
      {at + 52, 0xFF},           // descriptor stride
  };
  std::vector<uint8_t> b = f.bytes;
  const uint32_t name = at + 6;  // a name on the flags byte that initialisation writes
  uint32_t names;
  std::memcpy(&names, f.bytes.data() + 28, 4);
  std::memcpy(b.data() + names, &name, 4);
  EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr);
  for (const auto& d : damage) {
    std::vector<uint8_t> b = f.bytes;
    std::memcpy(b.data() + d.offset, &d.value, d.offset == at + 52 ? 1 : 2);
    EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr) << d.offset - at;
  }
}

TEST(MotionSetTest, WrapTime) {
  Fixture f;
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, 80.0f), 59.0f);
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, NAN), 59.0f);
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, -5.0f), -5.0f);
  MotionSet::SetClipFlags(f.set, 1);
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, 125.5f), 5.5f);
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, -5.0f), -5.0f);
  MotionClip::SetLength(f.walk, 100);
  EXPECT_EQ(MotionClip::GetLength(f.walk), 60);
  MotionClip::SetLength(f.walk, 30);
  EXPECT_FLOAT_EQ(MotionClip::WrapTime(f.walk, 45.0f), 15.0f);
}

TEST(MotionSetTest, FindIndexIsExact) {
  Fixture f;
  EXPECT_EQ(MotionSet::FindIndex(f.set, "walk"), 0);
  EXPECT_EQ(MotionSet::FindIndex(f.set, "walk_fast"), 1);
  EXPECT_EQ(MotionSet::FindIndex(f.set, "Walk"), -1);
  EXPECT_EQ(MotionSet::FindIndex(f.set, "wal"), -1);
  EXPECT_EQ(MotionSet::FindClip(f.set, "walk_fast"), MotionSet::GetClip(f.set, 1));
}

TEST(MotionSetTest, BindingAndPoseEvaluation) {
  Fixture f;
  EXPECT_EQ(MotionClip::GetChannelCount(f.walk), 15u);
  EXPECT_EQ(MotionClip::GetRotationKind(f.walk), 7u);
  const uint16_t numbers[4] = {1, 2, 9, 3};  // key 4 names node 8, beyond the four nodes
  MotionClip::BindTracks(f.walk, 4, kKeys, numbers, 0);

  LocalTransform pose[4] = {};
  MotionClip::EvaluatePose(f.walk, 10.0f, pose, 4);
  EXPECT_EQ(pose[0].vTranslation.x, 1.0f);
  EXPECT_EQ(pose[0].vTranslation.w, 1.0f);  // not the stored 99
  EXPECT_FLOAT_EQ(pose[1].vTranslation.x, 10.0f);  // exactly on a key: fraction 1 from the previous
  EXPECT_EQ(pose[2].qRotation.w, 0.0f);
  EXPECT_EQ(pose[3].qRotation.w, 0.0f);

  MotionClip::EvaluatePose(f.walk, -5.0f, pose, 4);
  EXPECT_FLOAT_EQ(pose[1].vTranslation.x, -5.0f);  // negative fraction passed through
  MotionClip::EvaluatePose(f.walk, 45.0f, pose, 4);
  EXPECT_NEAR(pose[1].vTranslation.x, 45.0f, 1e-4f);
  MotionClip::EvaluatePose(f.walk, 15.0f, pose, 1);  // node 1 beyond the count given
  EXPECT_NEAR(pose[1].vTranslation.x, 45.0f, 1e-4f);
  LocalTransform one[4] = {};
  MotionClip::EvaluateNode(f.walk, 15.0f, one, 4, 1);
  EXPECT_FLOAT_EQ(one[1].vTranslation.x, 15.0f);
  EXPECT_EQ(one[0].vTranslation.x, 0.0f);

  float out[6 * 3];
  MotionClip::EvaluateTranslations(f.walk, 25.0f, out);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_FLOAT_EQ(out[6], 25.0f);

  MotionClip::BindTracks(f.walk, 2, kKeys, numbers, 1);  // node 1 is not below 2? it is: stays
  MotionClip::EvaluateNode(f.walk, 20.0f, one, 2, 1);
  EXPECT_FLOAT_EQ(one[1].vTranslation.x, 20.0f);
  MotionClip::BindTracks(f.walk, 1, kKeys, numbers, 1);
  MotionClip::EvaluateNode(f.walk, 30.0f, one, 4, 1);
  EXPECT_FLOAT_EQ(one[1].vTranslation.x, 20.0f);
}

TEST(MotionSetTest, ChannelsIgnoreBindingAndStayInTheCount) {
  Fixture f;
  float floats[16];
  std::fill(std::begin(floats), std::end(floats), -1.0f);
  MotionClip::EvaluateChannels(f.walk, 10.0f, floats, 14);
  EXPECT_EQ(floats[2], 3.0f);
  EXPECT_EQ(floats[6], 1.0f);
  EXPECT_FLOAT_EQ(floats[7], 10.0f);
  EXPECT_FLOAT_EQ(floats[10], 1.0f);
  EXPECT_EQ(floats[11], -1.0f);  // 11 + 4 > 14
  MotionClip::EvaluateChannels(f.walk, 10.0f, floats, 15);
  EXPECT_NE(floats[11], -1.0f);
  EXPECT_EQ(floats[15], -1.0f);

  ClipSpec three = Walk();
  three.animated[0].chCount = 3;  // a keyed plain track of three values writes nothing
  Fixture g(three);
  ASSERT_NE(g.set, nullptr);
  std::fill(std::begin(floats), std::end(floats), -1.0f);
  MotionClip::EvaluateChannels(g.walk, 10.0f, floats, 16);
  EXPECT_EQ(floats[7], -1.0f);
}

TEST(MotionSetTest, HalfConversionOfBoundTracks) {
  Fixture f;
  const uint16_t numbers[4] = {1, 2, 4, 3};
  MotionClip::BindTracks(f.walk, 4, kKeys, numbers, 0);
  float before[16], after[16];
  MotionClip::EvaluateChannels(f.walk, 15.0f, before, 16);
  ASSERT_NE(MotionSet::PrepareHalf(f.bytes.data(), f.bytes.size()), nullptr);
  MotionClip::EvaluateChannels(f.walk, 15.0f, after, 16);
  // The converted track now writes at channel 12; the values agree to half precision.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[12 + i], before[11 + i], 2e-3f) << i;
  const std::vector<uint8_t> once = f.bytes;
  ASSERT_NE(MotionSet::PrepareHalf(f.bytes.data(), f.bytes.size()), nullptr);
  EXPECT_EQ(f.bytes, once);
}

TEST(MotionSetTest, InertClipsAreSkipped) {
  ClipSpec c = Walk();
  c.version = 1;
  Fixture f(c);
  ASSERT_NE(f.set, nullptr);
  EXPECT_EQ(MotionClip::GetFlags(f.walk) & 2, 0);
  EXPECT_EQ(MotionClip::GetChannelCount(f.walk), 0u);
  EXPECT_EQ(MotionClip::GetRotationKind(f.walk), 26u);
}

TEST(MotionCursorTest, Advance) {
  MotionCursor c{0, 58.0f, 0.0f, 60.0f};
  MotionCursor::Advance(&c, 5.0f, false);
  EXPECT_EQ(c.m_fTime, 59.0f);
  MotionCursor::Advance(&c, 5.0f, true);
  EXPECT_EQ(c.m_fTime, 0.0f);
  MotionCursor::Advance(&c, -1.0f, true);
  EXPECT_EQ(c.m_fTime, 59.0f);
  c = {1, 0.0f, 0.0f, 60.0f};
  MotionCursor::Advance(&c, 30.0f, false);
  EXPECT_FLOAT_EQ(c.m_fTime, 1.0f);
}

namespace {

// One clip placed at byte `at` of a set whose clip table is then moved to `table` (an offset
// relative to the clip).
std::vector<uint8_t> SetWithClipAt(size_t at, const ClipSpec& spec) {
  Bytes s;
  s.Zeros(32);
  std::memcpy(s.b.data(), "MOP2", 4);
  s.Put<uint32_t>(12, 1);
  s.Put<uint32_t>(16, 1);
  s.Put<uint32_t>(24, 32);
  s.Put<uint32_t>(28, 36);
  s.Zeros(8);
  s.Put<uint32_t>(36, static_cast<uint32_t>(s.Append("walk", 5)));
  s.Zeros(at - s.Size());
  const std::vector<uint8_t> c = BuildClip(spec);
  s.Put<uint32_t>(32, static_cast<uint32_t>(s.Append(c.data(), c.size())));
  return s.b;
}

size_t DescriptorAt(const std::vector<uint8_t>& b, size_t clip, uint32_t i) {
  uint32_t table;
  std::memcpy(&table, b.data() + clip + 24, 4);
  return clip + table + 16 * i;
}

}  // namespace

// A clip table on bytes that initialisation clears would move clip 0 onto unchecked bytes.
TEST(MotionSetTest, ClipTableOnTheClipAddressWordIsRefused) {
  const size_t at = 0x230;
  std::vector<uint8_t> b = SetWithClipAt(at, Walk());
  ASSERT_NE(MotionSet::Prepare(std::vector<uint8_t>(b).data(), b.size()), nullptr);
  // Bytes 50-53 of the clip read as its own offset: stride byte 0 (16 bytes), byte 53 zero.
  const uint16_t self = static_cast<uint16_t>(at);
  std::memcpy(b.data() + at + 50, &self, 2);
  b[at + 52] = 0;
  b[at + 53] = 0;
  const uint32_t table = static_cast<uint32_t>(at + 50);
  std::memcpy(b.data() + 24, &table, 4);
  const std::vector<uint8_t> original = b;
  EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr);
  EXPECT_EQ(b, original);
}

// A clip table on the kind and stride bytes of a 64-bit packed track, which the half conversion
// rewrites, would move clip 0 once the track is bound and converted.
TEST(MotionSetTest, ClipTableOnAConvertedKindIsRefused) {
  const size_t at = 9 + 256 * 1;  // kind 9, stride byte 1, two zero bytes
  std::vector<uint8_t> b = SetWithClipAt(at, Walk());
  const size_t d = DescriptorAt(b, at, 3);  // the animated packed rotation
  ASSERT_EQ(b[d + 8], TrackQuatPacked64);
  b[d + 9] = 1;
  b[d + 10] = b[d + 11] = 0;
  const uint32_t table = static_cast<uint32_t>(d + 8);
  std::memcpy(b.data() + 24, &table, 4);
  EXPECT_EQ(MotionSet::Prepare(b.data(), b.size()), nullptr);
  EXPECT_EQ(MotionSet::PrepareHalf(b.data(), b.size()), nullptr);

  // The same track with its table elsewhere is converted in place and stays sound.
  std::vector<uint8_t> ok = SetWithClipAt(at, Walk());
  MotionSet* set = MotionSet::Prepare(ok.data(), ok.size());
  ASSERT_NE(set, nullptr);
  const uint16_t numbers[4] = {1, 2, 4, 3};
  MotionClip::BindTracks(MotionSet::GetClip(set, 0), 4, kKeys, numbers, 0);
  ASSERT_EQ(MotionSet::PrepareHalf(ok.data(), ok.size()), set);
  EXPECT_EQ(ok[DescriptorAt(ok, at, 3) + 8], TrackQuatHalf4);
  EXPECT_EQ(MotionSet::Prepare(ok.data(), ok.size()), set);
}

// Clip table entries that name one clip share its check; clips that together span more than the
// set are refused.
TEST(MotionSetTest, SharedClipsAreCheckedOnceAndClipsSpanAtMostTheSet) {
  const uint32_t kEntries = 20000;
  std::vector<uint8_t> b = BuildSet({{"walk", Walk()}});
  uint32_t clip, name;
  std::memcpy(&clip, b.data() + 32, 4);
  std::memcpy(&name, b.data() + 36, 4);
  const uint32_t table = static_cast<uint32_t>(b.size());
  b.resize(b.size() + 8 * kEntries);
  for (uint32_t i = 0; i < kEntries; ++i) {
    std::memcpy(b.data() + table + 4 * i, &clip, 4);
    std::memcpy(b.data() + table + 4 * kEntries + 4 * i, &name, 4);
  }
  const uint32_t names = table + 4 * kEntries;
  std::memcpy(b.data() + 16, &kEntries, 4);
  std::memcpy(b.data() + 24, &table, 4);
  std::memcpy(b.data() + 28, &names, 4);
  MotionSet* set = MotionSet::Prepare(b.data(), b.size());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(MotionSet::GetClip(set, kEntries - 1), MotionSet::GetClip(set, 0));

  // Two clips whose stated sizes together pass the set's size.
  std::vector<uint8_t> two = BuildSet({{"a", Walk()}, {"b", Walk()}});
  uint32_t second;
  std::memcpy(&second, two.data() + 36, 4);  // clip table entry 1
  const uint32_t whole = static_cast<uint32_t>(two.size() - second);
  uint32_t first;
  std::memcpy(&first, two.data() + 32, 4);
  const uint32_t grown = second - first + whole / 2 + 1;  // runs into the second clip
  std::vector<uint8_t> c = two;
  std::memcpy(c.data() + first + 8, &grown, 4);
  EXPECT_EQ(MotionSet::Prepare(c.data(), c.size()), nullptr);
}
