// Input: one byte of binding (bit 0 half conversion, bit 1 mode 1), then a "MOP2" motion set,
// copied into a buffer of exactly its size. A refused set stays untouched; an accepted one is
// bound, evaluated at several times through every evaluation, converted to half floats and
// evaluated again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/motion/LocalTransform.h"
#include "engine/motion/MotionSet.h"

namespace {

using namespace ORV;

constexpr int32_t kNodes = 8;
volatile float g_sink;

void EvaluateAll(MotionSet* set) {
  static const float times[] = {-3.0f, 0.0f, 1.0f, 2.5f, 17.0f, 1e9f, NAN};
  for (uint32_t c = 0; c < MotionSet::GetCount(set); ++c) {
    MotionClip* clip = MotionSet::GetClip(set, c);
    const uint32_t channels = MotionClip::GetChannelCount(clip);
    std::vector<float> floats(channels + 1);
    uint16_t tracks[2];
    std::memcpy(tracks, reinterpret_cast<const uint8_t*>(clip) + 18, 4);
    std::vector<float> triples(3 * (size_t{tracks[0]} + tracks[1]) + 1);
    LocalTransform pose[kNodes] = {};
    for (float t : times) {
      MotionClip::EvaluatePose(clip, t, pose, kNodes);
      MotionClip::EvaluateNode(clip, t, pose, kNodes, 1);
      MotionClip::EvaluateChannels(clip, t, floats.data(), channels);
      MotionClip::EvaluateTranslations(clip, t, triples.data());
      g_sink = pose[0].qRotation.x + floats[0] + triples[0];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> buf(data + 1, data + size);
  const std::vector<uint8_t> original = buf;
  MotionSet* set = MotionSet::Prepare(buf.data(), buf.size());
  if (set == nullptr) {
    if (buf != original) std::abort();
    return 0;
  }
  static const uint32_t keys[kNodes] = {0, 1, 2, 3, 4, 5, 6, 7};
  static const uint16_t numbers[kNodes] = {1, 2, 3, 4, 5, 6, 9, 0};
  for (uint32_t c = 0; c < MotionSet::GetCount(set); ++c) {
    MotionClip::BindTracks(MotionSet::GetClip(set, c), kNodes, keys, numbers, (mode & 2) ? 1 : 0);
  }
  EvaluateAll(set);
  if (mode & 1) {
    if (MotionSet::PrepareHalf(buf.data(), buf.size()) != set) std::abort();
    EvaluateAll(set);
  }
  return 0;
}
