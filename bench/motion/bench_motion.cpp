/*
 * Times three parts of motion playback: evaluating a pose of 64 rotation tracks in several key
 * encodings, turning half floats into floats, and blending two small poses. The track runs build a
 * clip in memory, prepare it, bind its tracks and then evaluate it at a moving time. The
 * half-float and blend runs each have a counterpart that does the same job another way, with
 * processor instructions or a plain loop. Rates are reported as tracks, values or nodes a second.
 */
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/Locator.h"
#include "engine/motion/LocalTransform.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionTrack.h"
#include "engine/motion/PoseBlend.h"
#include "engine/motion/MotionSets.h"

namespace {

using namespace ORV;
using namespace motiontest;

constexpr int kTracks = 64;
constexpr int kKeys = 16;

// One clip of kTracks animated rotation tracks of one kind, 16 keys each, every track bound.
std::vector<uint8_t> RotationSet(uint8_t kind) {
  ClipSpec c;
  c.length = 120;
  std::vector<KeyRun> runs;
  for (int t = 0; t < kTracks; ++t) {
    c.animated.push_back({static_cast<uint32_t>(t), kind, static_cast<uint8_t>(kind == TrackQuatHalf4 ? 4 : 4),
                          static_cast<uint16_t>(4 * t), 4});
    KeyRun r;
    r.keys = kKeys;
    for (int k = 0; k < kKeys; ++k) {
      // The 16 keys fall on frames 0, 8, 16 and so on up to 120, which is the clip's length.
      r.frames.push_back(static_cast<uint16_t>(8 * k));
      const float a = 0.1f * k + 0.01f * t;
      // The axis (0.6, 0.8, 0) has length 1, so sine and cosine of one angle give a unit
      // quaternion. The angle depends on key and track, so no two keys of a track are equal.
      const float q[4] = {std::sin(a) * 0.6f, std::sin(a) * 0.8f, 0.0f, std::cos(a)};
      if (kind == TrackQuaternion) {
        r.data.insert(r.data.end(), reinterpret_cast<const uint8_t*>(q), reinterpret_cast<const uint8_t*>(q) + 16);
      } else if (kind == TrackQuatHalf4) {
        uint16_t h[4];
        FloatToHalf4(q, h);
        r.data.insert(r.data.end(), reinterpret_cast<const uint8_t*>(h), reinterpret_cast<const uint8_t*>(h) + 8);
      } else {  // 64-bit packed: the three smallest x, y, z with w in slot 3
        auto field = [](float v) { return static_cast<uint64_t>(std::lround(v / 1.34870038e-6f + 524287.53125f)); };
        const uint64_t v = field(q[0]) << 42 | field(q[1]) << 22 | field(q[2]) << 2 | 3;
        r.data.insert(r.data.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 8);
      }
    }
    runs.push_back(r);
  }
  // One segment starting at frame 0 holds the keys of all tracks.
  c.segmentStarts = {0};
  c.segmentKeys = {runs};
  return BuildSet({{"bench", c}});
}

// The set and the clip are obtained from the buffer in bytes, which stays alive and unresized for
// the whole run. Preparing and binding happen once, outside the timing.
void Tracks(benchmark::State& state, uint8_t kind, bool half) {
  std::vector<uint8_t> bytes = RotationSet(kind);
  MotionSet* set = MotionSet::Prepare(bytes.data(), bytes.size());
  MotionClip* clip = MotionSet::GetClip(set, 0);
  std::vector<uint32_t> keys(kTracks);
  std::vector<uint16_t> numbers(kTracks);
  // The keys repeat the ids 0 to 63 that RotationSet gave the tracks, so each track finds its
  // node; the node numbers count from 1.
  for (int i = 0; i < kTracks; ++i) keys[i] = i, numbers[i] = static_cast<uint16_t>(i + 1);
  MotionClip::BindTracks(clip, kTracks, keys.data(), numbers.data(), 0);
  // This step runs on the same bytes after the tracks have been bound, and is the only difference
  // between the two packed runs.
  if (half) MotionSet::PrepareHalf(bytes.data(), bytes.size());
  std::vector<LocalTransform> pose(kTracks);
  float t = 0.0f;
  for (auto _ : state) {
    MotionClip::EvaluatePose(clip, t, pose.data(), kTracks);
    benchmark::DoNotOptimize(pose.data());
    // The step of 0.37 makes most samples fall between keys and moves through the clip. The time
    // restarts once it reaches 110, so it stays below 110.37 and never passes the end at 120.
    t = t >= 110.0f ? 0.0f : t + 0.37f;
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}

void BM_TracksQuaternion(benchmark::State& s) { Tracks(s, TrackQuaternion, false); }
void BM_TracksPacked64(benchmark::State& s) { Tracks(s, TrackQuatPacked64, false); }
void BM_TracksPacked64Half(benchmark::State& s) { Tracks(s, TrackQuatPacked64, true); }
void BM_TracksHalf4(benchmark::State& s) { Tracks(s, TrackQuatHalf4, false); }
BENCHMARK(BM_TracksQuaternion);
BENCHMARK(BM_TracksPacked64);
BENCHMARK(BM_TracksPacked64Half);
BENCHMARK(BM_TracksHalf4);

std::vector<uint16_t> Halves() {
  std::vector<uint16_t> h(4096);
  // Patterns run from 0x3000 (0.125) to 0xFFF3 without wrapping. They take in infinity and NaN
  // encodings, negative numbers and tiny subnormal ones, so the special cases of a conversion are
  // timed too.
  for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint16_t>(i * 13 + 0x3000);
  return h;
}

void BM_HalfToFloat(benchmark::State& state) {
  const std::vector<uint16_t> h = Halves();
  std::vector<float> out(h.size());
  for (auto _ : state) {
    for (size_t i = 0; i < h.size(); ++i) out[i] = HalfToFloat(h[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * h.size());
}
BENCHMARK(BM_HalfToFloat);

// The attribute enables the F16C instructions for this function alone, so the rest of the program
// still runs on a processor without them. The caller has to check for support first. It converts
// one value at a time, as the software loop does.
__attribute__((target("f16c"))) void ProcessorHalves(const std::vector<uint16_t>& h, std::vector<float>& out) {
  for (size_t i = 0; i < h.size(); ++i) out[i] = _cvtsh_ss(h[i]);
}

void BM_HalfToFloatProcessor(benchmark::State& state) {
  const std::vector<uint16_t> h = Halves();
  std::vector<float> out(h.size());
  // Without this check the conversion would stop the program with an illegal instruction on
  // processors that lack it.
  if (!__builtin_cpu_supports("f16c")) {
    state.SkipWithError("no half-float instructions");
    return;
  }
  for (auto _ : state) {
    ProcessorHalves(h, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * h.size());
}
BENCHMARK(BM_HalfToFloatProcessor);

struct Poses {
  LocalTransform a[4], b[4], out[4];
  Poses() {
    for (int i = 0; i < 4; ++i) {
      // Node i turns by 0.2 * i radians about z in one pose and by 0.4 * i about x in the other,
      // since a quaternion holds half the angle. Node 0 is the identity in both, so the blend also
      // meets two equal rotations.
      a[i] = {{0, 0, std::sin(0.1f * i), std::cos(0.1f * i)}, {float(i), 0, 0, 1}};
      b[i] = {{std::sin(0.2f * i), 0, 0, std::cos(0.2f * i)}, {0, float(i), 0, 1}};
    }
  }
};

void BM_BlendPoses4(benchmark::State& state) {
  Poses p;
  for (auto _ : state) {
    BlendPoses(p.a, p.b, p.out, 4, 0.3f);
    benchmark::DoNotOptimize(p.out);
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_BlendPoses4);

// The same blend written as one plain loop over the nodes.
void BM_BlendPlainLoop4(benchmark::State& state) {
  Poses p;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      const float w = 0.3f;
      zylib::Vector4 q = zylib::QuaternionSlerp(p.a[i].qRotation, p.b[i].qRotation, w);
      const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      // The interpolated rotation is scaled back to unit length, so rounding in the slerp does not
      // reach the result.
      p.out[i].qRotation = {q.x / len, q.y / len, q.z / len, q.w / len};
      const zylib::Vector4 ta = p.a[i].vTranslation, tb = p.b[i].vTranslation;
      // Translations mix linearly: node 2 goes from (2, 0, 0) and (0, 2, 0) to (1.4, 0.6, 0) at
      // weight 0.3. The fourth component is set to 1 and not blended.
      p.out[i].vTranslation = {ta.x * (1 - w) + tb.x * w, ta.y * (1 - w) + tb.y * w, ta.z * (1 - w) + tb.z * w, 1};
    }
    benchmark::DoNotOptimize(p.out);
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_BlendPlainLoop4);

}  // namespace

BENCHMARK_MAIN();
